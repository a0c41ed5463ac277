#include "net/engine/CCompressor.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/net/engine/TestBytes.h"

using VRAX::Engine::NetworkCommon::CCompressor;

namespace {

std::vector<std::uint8_t> Repetitive(std::size_t n) {
    std::vector<std::uint8_t> data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<std::uint8_t>("party game "[i % 11]);
    return data;
}

std::vector<std::uint8_t> Noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> data(n);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(random());
    return data;
}

std::uint32_t Field(const std::vector<std::uint8_t>& block, std::size_t offset) {
    return block[offset] | block[offset + 1] << 8 | block[offset + 2] << 16 |
           static_cast<std::uint32_t>(block[offset + 3]) << 24;
}

}  // namespace

TEST(CCompressor, EmptyDataIsEightZeroBytesAndBack) {
    const auto block = CCompressor::Compress({});
    EXPECT_EQ(block, std::vector<std::uint8_t>(8, 0));
    EXPECT_TRUE(CCompressor::Decompress(block).empty());
}

TEST(CCompressor, CompressibleDataStoresAShorterBlockAndRoundTrips) {
    for (std::size_t n : {std::size_t{64}, std::size_t{10000}, std::size_t{65536}, std::size_t{300000}}) {
        const auto data = Repetitive(n);
        const auto block = CCompressor::Compress(data);
        EXPECT_EQ(Field(block, 0), n);
        EXPECT_LT(Field(block, 4), n);
        EXPECT_EQ(block.size(), 8 + Field(block, 4));
        EXPECT_EQ(CCompressor::Decompress(block), data) << n;
    }
}

TEST(CCompressor, IncompressibleDataIsStoredRawWithBothLengthsEqual) {
    for (std::size_t n : {std::size_t{1}, std::size_t{7}, std::size_t{1024}, std::size_t{20000}}) {
        const auto data = Noise(n, static_cast<unsigned>(n));
        const auto block = CCompressor::Compress(data);
        ASSERT_EQ(block.size(), 8 + n);
        EXPECT_EQ(Field(block, 0), n);
        EXPECT_EQ(Field(block, 4), n);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), block.begin() + 8));
        EXPECT_EQ(CCompressor::Decompress(block), data);
    }
}

TEST(CCompressor, StoredLengthNotBelowUncompressedMeansRawBytes) {
    // Hand-made raw blocks, including one whose stored length exceeds the declared length, and
    // trailing bytes after the stored ones, which are not part of the result.
    EXPECT_EQ(CCompressor::Decompress(HexBytes("03000000 03000000 616263 ff")), Utf8Bytes("abc"));
    EXPECT_EQ(CCompressor::Decompress(HexBytes("01000000 03000000 616263")), Utf8Bytes("abc"));
}

TEST(CCompressor, RefusesMalformedHeadersWithTheirTexts) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
        const char* text;
    };
    const Case cases[] = {
        {"empty", {}, "inputBuffer size is invalid"},
        {"seven bytes", HexBytes("00000000 000000"), "inputBuffer size is invalid"},
        {"stored past the end", HexBytes("04000000 04000000 616263"),
         "inputBuffer size is invalid or has been corrupted"},
        {"huge stored length", HexBytes("ffffffff ffffff7f 00"),
         "inputBuffer size is invalid or has been corrupted"},
    };
    for (const Case& c : cases) {
        try {
            (void)CCompressor::Decompress(c.block);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.text) << c.name;
        }
    }
}

TEST(CCompressor, RefusesAnOversizedDeclaredLengthBeforeAllocating) {
    // 4 GiB - 1 declared, 4 stored bytes: must fail on the cap, not try the allocation.
    EXPECT_THROW((void)CCompressor::Decompress(HexBytes("ffffffff 04000000 11223344")), std::runtime_error);
    // The cap is a parameter: a legal block above it is refused as well.
    const auto block = CCompressor::Compress(Repetitive(5000));
    EXPECT_THROW((void)CCompressor::Decompress(block, 4999), std::runtime_error);
    EXPECT_EQ(CCompressor::Decompress(block, 5000).size(), 5000u);
}

TEST(CCompressor, RefusesCorruptOrInexactBlocks) {
    auto block = CCompressor::Compress(Repetitive(4096));
    ASSERT_LT(Field(block, 4), 4096u);

    auto longer = block;  // declares more than the block decodes to
    longer[0] = 0x01;
    longer[1] = 0x20;  // 8193
    EXPECT_THROW((void)CCompressor::Decompress(longer), std::runtime_error);

    auto shorter = block;  // declares less than the block decodes to
    shorter[1] = 0x0F;     // 3840
    EXPECT_THROW((void)CCompressor::Decompress(shorter), std::runtime_error);

    auto cut = block;  // last byte of the block dropped, stored length adjusted
    cut.pop_back();
    const std::uint32_t stored = Field(cut, 4) - 1;
    cut[4] = static_cast<std::uint8_t>(stored);
    cut[5] = static_cast<std::uint8_t>(stored >> 8);
    EXPECT_THROW((void)CCompressor::Decompress(cut), std::runtime_error);

    // A zero-length block for a non-empty declared length.
    EXPECT_THROW((void)CCompressor::Decompress(HexBytes("10000000 00000000")), std::runtime_error);
}

TEST(CCompressor, DecompressingIntoAKeptBufferAgreesWithTheOneShotForm) {
    // Large blocks before small ones and stored blocks between them: the answer is exactly the data,
    // whatever the buffer held; a stored block is answered from the block itself.
    std::vector<std::uint8_t> kept;
    for (const auto& data :
         {Repetitive(70000), Repetitive(100), Noise(500, 3), Repetitive(0), Repetitive(20000)}) {
        const auto block = CCompressor::Compress(data);
        const auto answer = CCompressor::Decompress(block, kept);
        EXPECT_EQ(std::vector<std::uint8_t>(answer.begin(), answer.end()), data) << data.size();
        const bool stored = Field(block, 4) >= Field(block, 0);
        EXPECT_EQ(answer.data() == block.data() + 8, stored) << data.size();
    }
    EXPECT_THROW((void)CCompressor::Decompress(HexBytes("0a 00 00 00 05 00 00 00 ff"), kept),
                 std::runtime_error);
}

TEST(CCompressor, CompressingIntoAKeptBufferAgreesWithTheOneShotForm) {
    // Large blocks before small ones, stored blocks and empty data between them: the answer is exactly
    // the one-shot block, whatever the buffer held before.
    std::vector<std::uint8_t> kept;
    for (const auto& data :
         {Repetitive(70000), Repetitive(100), Noise(500, 4), Repetitive(0), Noise(3, 5), Repetitive(20000)}) {
        const auto answer = CCompressor::Compress(data, kept);
        EXPECT_EQ(std::vector<std::uint8_t>(answer.begin(), answer.end()), CCompressor::Compress(data))
            << data.size();
        EXPECT_EQ(answer.data(), kept.data()) << data.size();
        EXPECT_EQ(CCompressor::Decompress(answer), data) << data.size();
    }
}

TEST(CCompressor, DecompressesIntoACallersBufferOfTheAnnouncedSize) {
    for (const auto& data : {Repetitive(3000), Noise(500, 7), std::vector<std::uint8_t>{}}) {
        const std::vector<std::uint8_t> block = CCompressor::Compress(data);
        const std::size_t size = CCompressor::DecompressedSize(block);
        EXPECT_EQ(size, data.size());
        std::vector<std::uint8_t> out(size + 3, 0xCC);
        EXPECT_EQ(CCompressor::DecompressInto(block, out), data.size());
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size)),
                  data);
        EXPECT_EQ(out.back(), 0xCC);  // nothing written past the result
        // A header read once and decompressed later gives the same bytes.
        const CCompressor::CBlock parsed = CCompressor::ParseBlock(block);
        EXPECT_EQ(parsed.Size(), size);
        EXPECT_EQ(parsed.IsLz4, data.size() == 3000);
        std::vector<std::uint8_t> again(size);
        EXPECT_EQ(CCompressor::DecompressInto(parsed, again), size);
        EXPECT_EQ(again, data);
        if (size != 0) {
            std::vector<std::uint8_t> tooSmall(size - 1);
            EXPECT_THROW((void)CCompressor::DecompressInto(block, tooSmall), std::invalid_argument);
            EXPECT_THROW((void)CCompressor::DecompressInto(parsed, tooSmall), std::invalid_argument);
        }
    }
    // The header is checked as Decompress checks it.
    const std::vector<std::uint8_t> huge = {0, 0, 0, 0x10, 1, 0, 0, 0, 0};
    EXPECT_THROW((void)CCompressor::DecompressedSize(huge), std::runtime_error);
    EXPECT_THROW((void)CCompressor::DecompressedSize(std::vector<std::uint8_t>(7)), std::runtime_error);
    EXPECT_THROW((void)CCompressor::ParseBlock(huge), std::runtime_error);
    EXPECT_THROW((void)CCompressor::ParseBlock(std::vector<std::uint8_t>(7)), std::runtime_error);
}
