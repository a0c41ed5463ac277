#include "net/engine/CEncryptor.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes/Base64.h"
#include "tests/net/engine/TestBytes.h"

using bytes::Base64;
using VRAX::Engine::NetworkCommon::CDecryptionError;
using VRAX::Engine::NetworkCommon::CEncryptor;

namespace {
constexpr std::string_view kPassPhrase = "0123456789abcdef";

// The library's own AES-CBC with PKCS #7 padding from the zero IV, a fresh context for every call:
// the reference the engine's cipher must match. Null for a failed decryption.
std::unique_ptr<std::vector<std::uint8_t>> Reference(const std::vector<std::uint8_t>& key,
                                                     const std::vector<std::uint8_t>& data, bool encrypt) {
    const EVP_CIPHER* type = key.size() == 16   ? EVP_aes_128_cbc()
                             : key.size() == 24 ? EVP_aes_192_cbc()
                                                : EVP_aes_256_cbc();
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  &EVP_CIPHER_CTX_free);
    static constexpr unsigned char kIv[16] = {};
    auto out = std::make_unique<std::vector<std::uint8_t>>(data.size() + 16);
    int written = 0;
    int last = 0;
    if (EVP_CipherInit_ex(context.get(), type, nullptr, key.data(), kIv, encrypt ? 1 : 0) != 1 ||
        EVP_CipherUpdate(context.get(), out->data(), &written, data.data(), static_cast<int>(data.size())) !=
            1 ||
        EVP_CipherFinal_ex(context.get(), out->data() + written, &last) != 1)
        return nullptr;
    out->resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}
}  // namespace

TEST(CEncryptor, MatchesTheAesCbcZeroIvKnownAnswer) {
    // NIST SP 800-38A F.2.1 first block is with a non-zero IV; with a zero IV the first cipher block
    // of CBC equals the ECB encryption of the plain block (F.1.1, AES-128).
    const auto key = HexBytes("2b7e151628aed2a6abf7158809cf4f3c");
    const auto plain = HexBytes("6bc1bee22e409f96e93d7e117393172a");
    const auto cipher = CEncryptor::Encrypt(key, plain);
    ASSERT_EQ(cipher.size(), 32u);  // one block of data plus a whole block of padding
    EXPECT_EQ(LowerHex({cipher.begin(), cipher.begin() + 16}), "3ad77bb40d7a3660a89ecaf32466ef97");
}

TEST(CEncryptor, RoundTripsForEveryKeyLengthAndSize) {
    for (std::size_t keyLength : {16u, 24u, 32u}) {
        const std::vector<std::uint8_t> key(keyLength, 0x5A);
        for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 1000u}) {
            std::vector<std::uint8_t> data(n);
            for (std::size_t i = 0; i < n; ++i)
                data[i] = static_cast<std::uint8_t>(i * 7);
            const auto cipher = CEncryptor::Encrypt(key, data);
            EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16);
            EXPECT_EQ(CEncryptor::Decrypt(key, cipher), data) << keyLength << "/" << n;
        }
    }
}

TEST(CEncryptor, DecryptionFailuresNameTheDataInHex) {
    const std::vector<std::uint8_t> key(24, 1);
    try {
        (void)CEncryptor::Decrypt(key, HexBytes("0a0b0c"));  // not a whole block
        FAIL() << "no error";
    } catch (const CDecryptionError& e) {
        EXPECT_NE(std::string(e.what()).find("0A-0B-0C"), std::string::npos) << e.what();
    }
    // A whole block under the wrong key almost surely has bad padding.
    const auto cipher = CEncryptor::Encrypt(std::vector<std::uint8_t>(24, 2), Utf8Bytes("secret data"));
    EXPECT_THROW((void)CEncryptor::Decrypt(key, cipher), CDecryptionError);
}

TEST(CEncryptor, AKeyOfAWrongLengthIsNotADecryptionError) {
    for (std::size_t keyLength : {0u, 8u, 20u, 33u}) {
        const std::vector<std::uint8_t> key(keyLength, 1);
        EXPECT_THROW((void)CEncryptor::Encrypt(key, Utf8Bytes("x")), std::invalid_argument) << keyLength;
        EXPECT_THROW((void)CEncryptor::Decrypt(key, std::vector<std::uint8_t>(16)), std::invalid_argument);
    }
}

TEST(CEncryptor, TextKeyIsTheUtf16LeOfSixteenCharacters) {
    const auto key = CEncryptor::TextKey("AbCdEfGh12345678");
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key[0], 'A');
    EXPECT_EQ(key[1], 0);
    EXPECT_EQ(key[30], '8');
    // Non-ASCII characters count as UTF-16 units: 15 ASCII + "é" is 16 characters.
    EXPECT_EQ(CEncryptor::TextKey("0123456789abcde\xc3\xa9").size(), 32u);
    for (const char* bad : {"", "short", "0123456789abcdef0", "0123456789abcde\xff"}) {
        try {
            (void)CEncryptor::TextKey(bad);
            ADD_FAILURE() << "accepted a phrase of " << std::string_view(bad).size() << " bytes";
        } catch (const std::invalid_argument& e) {
            // The phrase must never be echoed in an error.
            if (*bad != 0) {
                EXPECT_EQ(std::string(e.what()).find(bad), std::string::npos);
            }
        }
    }
}

TEST(CEncryptor, TextFormsRoundTripAndLeaveEmptyTextAlone) {
    EXPECT_EQ(CEncryptor::Encrypt("", kPassPhrase), "");
    EXPECT_EQ(CEncryptor::Decrypt("", kPassPhrase), "");
    for (const char* text : {"a", "{\"ErrorCode\":0}", "h\xc3\xa9llo w\xc3\xb6rld, 16 bytes!!"}) {
        const std::string encrypted = CEncryptor::Encrypt(text, kPassPhrase);
        EXPECT_NE(encrypted, text);
        EXPECT_EQ(encrypted.size() % 4, 0u);
        EXPECT_EQ(CEncryptor::Decrypt(encrypted, kPassPhrase), text);
    }
}

TEST(CEncryptor, TextFormIsAes256OverTheUtf8Bytes) {
    const std::string text = "{\"StoreType\":1}";
    const auto cipher = CEncryptor::Encrypt(CEncryptor::TextKey(kPassPhrase), Utf8Bytes(text));
    EXPECT_EQ(CEncryptor::Encrypt(text, kPassPhrase), Base64::Encode(cipher));
}

TEST(CEncryptor, PlusSignsThatArrivedAsSpacesDecrypt) {
    // Find a text whose Base64 form holds a '+', then hand it over with spaces instead.
    for (int i = 0; i < 1000; ++i) {
        const std::string text = "message " + std::to_string(i);
        const std::string encrypted = CEncryptor::Encrypt(text, kPassPhrase);
        if (encrypted.find('+') == std::string::npos) continue;
        std::string spaced = encrypted;
        for (char& c : spaced)
            if (c == '+') c = ' ';
        EXPECT_EQ(CEncryptor::Decrypt(spaced, kPassPhrase), text);
        return;
    }
    FAIL() << "no Base64 text with '+' found";
}

TEST(CEncryptor, BadTextFailsAndAWrongPassPhraseDoesNotReadBack) {
    EXPECT_THROW((void)CEncryptor::Decrypt("not base64!", kPassPhrase), std::invalid_argument);
    const std::string encrypted =
        CEncryptor::Encrypt("{\"ErrorCode\":0,\"ServerURL\":\"wss://x\"}", kPassPhrase);
    // The cipher is deterministic, so the outcome under the wrong pass phrase is fixed: this text's
    // last block fails the padding check.
    EXPECT_THROW((void)CEncryptor::Decrypt(encrypted, "fedcba9876543210"), CDecryptionError);
}

TEST(CEncryptor, PassesIntoAKeptBufferAgreeWithTheOneShotFormsWhateverCameBefore) {
    // One buffer and one thread for a sequence of keys, directions and sizes, large before small, with
    // a failed pass in the middle: every answer must be what the one-shot form gives.
    const std::vector<std::uint8_t> keyA(24, 0x11), keyB(24, 0x22), keyC(16, 0x33);
    struct Step {
        const std::vector<std::uint8_t>* Key;
        std::size_t Size;
        bool Encrypt;
    };
    const Step steps[] = {
        {&keyA, 5000, true}, {&keyA, 17, true},  {&keyA, 5000, false}, {&keyB, 17, false},
        {&keyB, 0, true},    {&keyC, 31, false}, {&keyA, 1, true},     {&keyA, 1, false},
    };
    std::vector<std::uint8_t> kept;
    for (const Step& step : steps) {
        std::vector<std::uint8_t> plain(step.Size);
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<std::uint8_t>(i * 13 + step.Size);
        const std::vector<std::uint8_t> sealed = CEncryptor::Encrypt(*step.Key, plain);
        if (step.Encrypt) {
            const auto answer = CEncryptor::Encrypt(*step.Key, plain, kept);
            EXPECT_EQ(std::vector<std::uint8_t>(answer.begin(), answer.end()), sealed) << step.Size;
        } else {
            const auto answer = CEncryptor::Decrypt(*step.Key, sealed, kept);
            EXPECT_EQ(std::vector<std::uint8_t>(answer.begin(), answer.end()), plain) << step.Size;
        }
        // A pass that fails under another key leaves nothing behind for the next one.
        EXPECT_THROW((void)CEncryptor::Decrypt(keyB, CEncryptor::Encrypt(keyA, Utf8Bytes("x")), kept),
                     CDecryptionError);
    }
}

TEST(CEncryptor, EncryptingIntoACallersBufferGivesTheOneShotCipherText) {
    // The cipher text lands at the given place of a larger buffer, exactly EncryptedSize long, and
    // nothing around it is touched; a buffer without that room is refused before the cipher runs.
    const std::vector<std::uint8_t> key(24, 0x5a);
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16},
                                   std::size_t{17}, std::size_t{1000}}) {
        std::vector<std::uint8_t> plain(size);
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 7 + 1);
        const std::vector<std::uint8_t> sealed = CEncryptor::Encrypt(key, plain);
        ASSERT_EQ(CEncryptor::EncryptedSize(size), sealed.size()) << size;

        std::vector<std::uint8_t> buffer(17 + sealed.size() + 3, 0xCC);
        const std::span<std::uint8_t> room = std::span(buffer).subspan(17, sealed.size());
        EXPECT_EQ(CEncryptor::Encrypt(key, plain, room), sealed.size()) << size;
        EXPECT_TRUE(std::equal(sealed.begin(), sealed.end(), buffer.begin() + 17)) << size;
        EXPECT_TRUE(
            std::all_of(buffer.begin(), buffer.begin() + 17, [](std::uint8_t b) { return b == 0xCC; }));
        EXPECT_TRUE(std::all_of(buffer.end() - 3, buffer.end(), [](std::uint8_t b) { return b == 0xCC; }));

        EXPECT_THROW((void)CEncryptor::Encrypt(key, plain, room.first(room.size() - 1)),
                     std::invalid_argument);
    }
    std::vector<std::uint8_t> room(16);
    EXPECT_THROW((void)CEncryptor::Encrypt(std::vector<std::uint8_t>(20), Utf8Bytes("x"), std::span(room)),
                 std::invalid_argument);
}

TEST(CEncryptor, DecryptsIntoACallersBufferWithRoomForTheCipherText) {
    const std::vector<std::uint8_t> key(24, 0x21);
    for (std::size_t n : {0u, 15u, 16u, 1000u}) {
        const std::vector<std::uint8_t> data(n, 0x7E);
        const auto cipher = CEncryptor::Encrypt(key, data);
        std::vector<std::uint8_t> out(CEncryptor::DecryptRoom(cipher.size()));
        const std::size_t length = CEncryptor::DecryptInto(key, cipher, out);
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length)),
                  data)
            << n;
        std::vector<std::uint8_t> tooSmall(cipher.size());
        EXPECT_THROW((void)CEncryptor::DecryptInto(key, cipher, tooSmall), std::invalid_argument) << n;
    }
    std::vector<std::uint8_t> out(64);
    EXPECT_THROW((void)CEncryptor::DecryptInto(key, std::vector<std::uint8_t>(17), out), CDecryptionError);
}

// Many messages in a row on one thread, with keys changing now and then, odd sizes, data tampered with
// in the middle (which decrypts, as CBC carries no check) or in its padding (which fails), through
// each form of Decrypt: every answer is the library's own from a fresh start at the zero IV.
TEST(CEncryptor, DecryptionsInARowMatchTheLibraryFromAFreshStartEachTime) {
    const std::vector<std::vector<std::uint8_t>> keys = {std::vector<std::uint8_t>(16, 0x11),
                                                         std::vector<std::uint8_t>(24, 0x22),
                                                         std::vector<std::uint8_t>(32, 0x33)};
    std::uint32_t state = 99;
    auto next = [&state](std::uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    std::vector<std::uint8_t> room;
    for (int i = 0; i < 120; ++i) {
        const auto& key = keys[(i / 7 + (i % 3 == 0 ? 1 : 0)) % keys.size()];
        std::vector<std::uint8_t> plain(next(300));
        for (auto& b : plain)
            b = static_cast<std::uint8_t>(next(256));
        std::vector<std::uint8_t> cipher = *Reference(key, plain, true);
        ASSERT_EQ(CEncryptor::Encrypt(key, plain), cipher) << i;
        if (i % 11 == 5 && cipher.size() > 16)
            cipher[next(static_cast<std::uint32_t>(cipher.size()) - 16)] ^= 0x40;
        if (i % 13 == 8) cipher.back() ^= 0x5A;
        const std::unique_ptr<std::vector<std::uint8_t>> expected = Reference(key, cipher, false);
        auto decrypt = [&]() -> std::vector<std::uint8_t> {
            switch (i % 3) {
                case 0:
                    return CEncryptor::Decrypt(key, cipher);
                case 1: {
                    const auto out = CEncryptor::Decrypt(key, cipher, room);
                    return {out.begin(), out.end()};
                }
                default: {
                    std::vector<std::uint8_t> out(CEncryptor::DecryptRoom(cipher.size()));
                    out.resize(CEncryptor::DecryptInto(key, cipher, out));
                    return out;
                }
            }
        };
        if (expected == nullptr) {
            EXPECT_THROW((void)decrypt(), CDecryptionError) << i;
        } else {
            EXPECT_EQ(decrypt(), *expected) << i;
        }
    }
}
