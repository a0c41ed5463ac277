/*
 * Checks the byte and text codecs against literal results and against input they must refuse. Bad
 * input is answered differently by each codec: gzip decompression returns no value, Base64
 * decoding throws, and UTF-8 decoding writes U+FFFD for a flaw and carries on. The UTF-8 tests all
 * rest on one rule, how many bytes make up a sequence or a single flaw, and a slow reference
 * decoder built on that rule is compared with the real one. The tests share no state, only two
 * helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes/Base64.h"
#include "platform/bytes/Gzip.h"
#include "platform/bytes/Hex.h"
#include "platform/bytes/Utf8.h"

namespace {

// A view made from a string literal ends at the first NUL, so this suits text without embedded
// zeros; a std::string argument keeps its full length.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Gzip, RoundTripsWithAGzipHeaderAndHonoursTheCapExactly) {
    // 5000 repeated bytes plus four others make 5004, so the cap is tried at 5004, where it must
    // pass, and at 5003, where it must fail.
    const std::vector<uint8_t> raw = Bytes(std::string(5000, 'a') + "tail");
    const auto packed = bytes::GzipCompress(raw);
    ASSERT_TRUE(packed);
    // The size has to be asserted before the two magic bytes are indexed, since a shorter vector
    // would be read past its end.
    ASSERT_GE(packed->size(), 2u);
    EXPECT_EQ((*packed)[0], 0x1f);
    EXPECT_EQ((*packed)[1], 0x8b);
    EXPECT_EQ(bytes::GzipDecompress(*packed, raw.size()), raw) << "a stream that fills the cap exactly";
    EXPECT_FALSE(bytes::GzipDecompress(*packed, raw.size() - 1));

    // Empty input still packs to a real stream. Unpacking it must give a present but empty vector,
    // which callers can tell apart from a refusal.
    const auto empty = bytes::GzipCompress({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(bytes::GzipDecompress(*empty, 100), std::vector<uint8_t>{});
}

TEST(Gzip, RefusesWhatIsNotExactlyOneCompleteStream) {
    const auto packed = *bytes::GzipCompress(Bytes("some text that compresses"));
    // A gzip stream ends in a CRC and a four-byte length. Dropping three bytes leaves the
    // compressed body whole and cuts only that length, so a decoder that stops at the end of the
    // body would miss it.
    std::vector<uint8_t> cut(packed.begin(), packed.end() - 3);
    std::vector<uint8_t> trailing = packed;
    trailing.push_back(0);
    std::vector<uint8_t> damaged = packed;
    // The fixed gzip header takes 10 bytes, so with no optional fields after it index 12 lies in
    // the compressed body. Flipping all its bits leaves the magic bytes and the stream size as
    // they were.
    damaged[12] ^= 0xFF;
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        size_t cap;
    } cases[] = {
        {"empty", {}, 100},
        {"cut", cut, 100},
        {"trailing byte", trailing, 100},
        {"damaged body", damaged, 100},
        {"garbage", {1, 2, 3, 4}, 100},
        {"longer than the cap", packed, packed.size() - 1},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(bytes::GzipDecompress(c.data, c.cap)) << c.name;
}

TEST(Utf8, DecodeReplacesEachMaximalSubpartOfAFlawWithOneReplacementCharacter) {
    // U+FFFD in UTF-8, the three bytes written for one flaw.
    const std::string r = "\xEF\xBF\xBD";
    // The number of replacements follows from how far a sequence was still valid. F0 9F 98 is a
    // proper start of a four-byte sequence, so it is one flaw. After ED only 80 to 9F may follow,
    // so in ED A0 80 the lead fails alone and the two continuations fail after it, which makes
    // three.
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain ascii text", "plain ascii text"},
        {"\xC3\xA4rger \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA4rger \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\x80z", "a" + r + "z"},  // lone continuation
        {"\xC0\x80", r + r},        // overlong lead is never valid
        {"\xE2\x82", r},            // cut sequence: one subpart
        {"\xE2\x82z", r + "z"},
        {"\xED\xA0\x80", r + r + r},          // surrogate: second byte out of range
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"\xF0\x9F\x98", r},
        {"\xFF", r},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bytes::Utf8::Decode(Bytes(c.in)), c.out) << c.in;
}

// The text of `bytes` as the sequence rule gives it, one sequence or flaw at a time.
std::string DecodeSequenceBySequence(const std::vector<uint8_t>& bytes) {
    std::string out;
    // The header has no increment because each branch advances by what it used up. The loop ends
    // only if SequenceLength reports a subpart of at least one byte whenever it returns 0.
    for (size_t i = 0; i < bytes.size();) {
        size_t subpart = 0;
        // Passing the whole remainder, not a fixed window, lets the rule see where the text ends
        // and treat a sequence cut there as a flaw.
        const size_t length = bytes::Utf8::SequenceLength({bytes.data() + i, bytes.size() - i}, subpart);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            i += subpart;
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), length);
            i += length;
        }
    }
    return out;
}

TEST(Utf8, DecodeAgreesWithTheSequenceRuleWhereverANonAsciiSequenceStands) {
    // ASCII is passed over in blocks of 64 and 16 bytes, and short texts in words: a sequence or a
    // flaw at every position of texts up to 80 bytes meets each block's first and last byte, and
    // sequences cut by the end of the text or straddling two blocks.
    const std::vector<std::vector<uint8_t>> sequences = {
        {0xC3, 0xA9},              // two bytes
        {0xE2, 0x82, 0xAC},        // three
        {0xF0, 0x9F, 0x98, 0x80},  // four
        {0x80},                    // lone continuation
        {0xE2, 0x82, 0x41},        // cut sequence, then ASCII
        {0xC0, 0x80},              // overlong
        {0xED, 0xA0, 0x80},        // surrogate
        {0xFF},
    };
    for (const auto& sequence : sequences) {
        // Sizes 1 to 80 with every start position give 3240 texts for each sequence, or 25920
        // comparisons over the eight sequences.
        for (size_t size = 1; size <= 80; ++size) {
            for (size_t at = 0; at < size; ++at) {
                std::vector<uint8_t> text(size, 'a');
                // The second condition drops the bytes that would fall past the end. With size 2
                // and position 1, the three-byte euro sign leaves only E2 in the text, and the
                // result must be 'a' and one replacement.
                for (size_t k = 0; k < sequence.size() && at + k < size; ++k)
                    text[at + k] = sequence[k];
                // An ASSERT ends the test at the first mismatch, so one broken block boundary does
                // not print thousands of failures.
                ASSERT_EQ(bytes::Utf8::Decode(text), DecodeSequenceBySequence(text))
                    << "size " << size << ", at " << at << ", lead " << int(sequence[0]);
            }
        }
    }
    // Two flaws in one text, in different blocks, and a whole text of sequences.
    std::vector<uint8_t> twice(150, 'b');
    // Offset 20 is in the first 64-byte block and offset 100 in the second, so decoding has to
    // return to ASCII after a flaw and then find the next one. The C3 is flawed because a 'b'
    // follows it.
    twice[20] = 0xFF;
    twice[100] = 0xC3;
    EXPECT_EQ(bytes::Utf8::Decode(twice), DecodeSequenceBySequence(twice));
    // Forty three-byte sequences make 120 bytes. As 3 does not divide 64, the one starting at byte
    // 63 crosses the block boundary. The text is valid and must come back unchanged.
    std::vector<uint8_t> euros;
    for (int i = 0; i < 40; ++i)
        euros.insert(euros.end(), {0xE2, 0x82, 0xAC});
    EXPECT_EQ(bytes::Utf8::Decode(euros), std::string(euros.begin(), euros.end()));
}

TEST(Utf8, ShortAsciiTestLooksOnlyAtTheTextsOwnBytes) {
    // A window of 15 readable bytes; a high byte counts only inside the first `size` of them.
    for (size_t size = 0; size <= 15; ++size) {
        // The buffer keeps 15 bytes even when size is smaller, so a test that loads a whole word
        // and masks it stays inside the allocation.
        std::vector<uint8_t> window(15, 'x');
        EXPECT_TRUE(bytes::Utf8::IsShortAscii(window.data(), size)) << size;
        for (size_t high = 0; high < 15; ++high) {
            // Refilling clears the high byte of the previous round; otherwise earlier positions
            // would decide the result.
            window.assign(15, 'x');
            window[high] = 0x80;
            // With size 4, a high byte at index 3 makes the answer false, while one at index 4 is
            // outside the text and leaves it true. Size 0 is true for every position.
            EXPECT_EQ(bytes::Utf8::IsShortAscii(window.data(), size), high >= size)
                << "size " << size << ", high byte at " << high;
        }
    }
}

TEST(Utf8, NextCodePointReadsStrictlyAndLeavesThePositionOnAFlaw) {
    const struct {
        std::string in;
        std::vector<char32_t> points;  // read before the first flaw
        bool clean;
    } cases[] = {
        {"A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", {U'A', U'\u00E4', U'\u20AC', U'\U0001F600'}, true},
        {"a\xC0\x80", {U'a'}, false},
        {"\xED\xA0\x80", {}, false},
        {"x\xE2\x82", {U'x'}, false},
        {"\xF4\x90\x80\x80", {}, false},
    };
    for (const auto& c : cases) {
        size_t pos = 0;
        std::vector<char32_t> read;
        // The loop stops both at the end of the text and at a flaw, because NextCodePoint returns
        // nothing in either case. Only the position tells the two apart.
        while (auto cp = bytes::Utf8::NextCodePoint(c.in, pos))
            read.push_back(*cp);
        EXPECT_EQ(read, c.points) << c.in;
        // For 'a' followed by C0 80 the position must stay short of the size of 3, which marks the
        // text as flawed; a clean text is read up to its size.
        EXPECT_EQ(pos == c.in.size(), c.clean) << c.in;
    }
}

TEST(Utf8, AppendAndEncodeCharWriteTheShortestFormAndRefuseSurrogates) {
    std::string out;
    // The surrogate and the value past U+10FFFF are written as braced numbers because C++ does not
    // accept them as universal character names. Both must come out as U+FFFD.
    for (char32_t cp : {U'A', U'\u00E4', U'\u20AC', U'\U0001F600', char32_t{0xD800}, char32_t{0x110000}})
        bytes::Utf8::Append(out, cp);
    EXPECT_EQ(out, "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");

    // A single UTF-16 unit needs at most three UTF-8 bytes, so this buffer fits any result.
    uint8_t buffer[3] = {};
    EXPECT_EQ(bytes::Utf8::EncodeChar(u'\u20AC', buffer), 3u);
    EXPECT_EQ(buffer[0], 0xE2);
    EXPECT_EQ(bytes::Utf8::EncodeChar(u'\u00E4', buffer), 2u);
    // Unlike Append, EncodeChar writes no replacement for a surrogate; it returns 0 and the caller
    // must handle that.
    EXPECT_EQ(bytes::Utf8::EncodeChar(char16_t{0xDC00}, buffer), 0u);
}

TEST(Utf8, CharactersCountEachFlawAsOneAsItIsDrawn) {
    // The count equals the number of code points that Decode gives: what the font draws.
    struct Case {
        const char* name;
        std::string text;
        size_t characters;
        bool wellFormed;
        // A flaw counts as one character but may span several bytes: in EB 8B 'z' the cut sequence
        // takes two bytes and the letter one, so two characters end at byte 3.
        size_t prefixOfTwo;  // bytes of the first two characters
    };
    const Case cases[] = {
        {"empty", "", 0, true, 0},
        {"ascii", "abc", 3, true, 2},
        {"hangul", "\xEB\x8B\x89\xEB\x84\xA4", 2, true, 6},
        {"four-byte", "\xF0\x9F\x98\x80x", 2, true, 5},
        {"lone continuation",
         "a\x80"
         "b",
         3, false, 2},
        {"cut three-byte at the end", "ab\xEB\x8B", 3, false, 2},
        {"cut three-byte in the middle", "\xEB\x8Bz", 2, false, 3},
        {"overlong", "\xC0\xAFx", 3, false, 2},
        {"surrogate", "\xED\xA0\x80", 3, false, 2},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 4, false, 2},
        {"invalid lead", "\xFFz", 2, false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytes::Utf8::CountCharacters(c.text), c.characters) << c.name;
        // Decoding first must not change the count, since each flaw turns into exactly one code
        // point.
        EXPECT_EQ(bytes::Utf8::CountCharacters(bytes::Utf8::Decode(Bytes(c.text))), c.characters) << c.name;
        EXPECT_EQ(bytes::Utf8::IsWellFormed(c.text), c.wellFormed) << c.name;
        EXPECT_EQ(bytes::Utf8::PrefixLength(c.text, 2), c.prefixOfTwo) << c.name;
        // Asking for more characters than the text holds gives its whole length, flawed bytes
        // included.
        EXPECT_EQ(bytes::Utf8::PrefixLength(c.text, 100), c.text.size()) << c.name;
    }
}

TEST(Base64, EncodesTheRfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(bytes::Base64::Encode(Bytes(plain)), encoded);
        EXPECT_EQ(bytes::Base64::Decode(encoded), Bytes(plain));
    }
    // These 24 bits split into the six-bit values 62, 63, 63, 62, which reach the last two
    // characters of the standard alphabet, '+' and '/', and not the URL variant.
    EXPECT_EQ(bytes::Base64::Encode(std::vector<uint8_t>{0xFB, 0xFF, 0xFE}), "+//+");
}

TEST(Base64, RefusesMalformedText) {
    // The list covers missing, excess and misplaced padding, whitespace, a foreign character, and
    // two padded texts joined together. Decoding is strict, so line-wrapped Base64 has to be
    // unwrapped by the caller.
    for (const char* bad :
         {"Zg=", "Zg", "Z===", "Zm9v YmFy", "Zm9v\nYmFy", "Zm=v", "Zm9*", "=Zm9", "Zg==Zg=="}) {
        EXPECT_THROW((void)bytes::Base64::Decode(bad), std::invalid_argument) << bad;
    }
}

TEST(Hex, UpperCasePairsWithAnOptionalSeparator) {
    const std::vector<uint8_t> data{0x0A, 0xFF, 0x10};
    EXPECT_EQ(bytes::ToHex(data), "0AFF10");
    // The separator stands only between pairs, so three bytes get two and empty input gets none.
    EXPECT_EQ(bytes::ToHex(data, '-'), "0A-FF-10");
    EXPECT_EQ(bytes::ToHex({}, '-'), "");
    std::string text = "key ";
    // AppendHex adds to the string and keeps what it already holds.
    bytes::AppendHex(text, std::vector<uint8_t>{0x01});
    EXPECT_EQ(text, "key 01");
    // Stored keys and hash texts were written in lower case and must stay readable.
    EXPECT_EQ(bytes::ToHex(data, '\0', bytes::HexCase::Lower), "0aff10");
    EXPECT_EQ(bytes::ToHex(data, ':', bytes::HexCase::Lower), "0a:ff:10");
}

}  // namespace
