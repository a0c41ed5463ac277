/*
 * Checks unpacking the first entry of a ZIP archive, from raw bytes and from Base64 text, along
 * with the Base64 and UTF-16 decoding beneath it. MakeZip builds real archives, and ToBase64 turns
 * them into the input of the text overload.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>

#include "client/foundation/Encryption.h"
#include "tests/platform/engine/TempDir.h"

namespace client {
namespace {

// A ZIP archive with the given entries, made on disk with libzip and read back as bytes.
std::vector<std::uint8_t> MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    engine::testing::TempDir dir;
    const auto path = dir.Path() / "a.zip";
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : entries) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it only in
        // zip_close, so the entries must outlive that call.
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ToBase64(const std::vector<std::uint8_t>& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each three bytes become four characters, with '=' for the missing ones. 'M','a' gives n =
    // 0x4D6100, then the indexes 19, 22 and 4, so "TWE=".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

TEST(Encryption, FirstEntryOfAnArchiveInMemory) {
    const auto zip = MakeZip({{"first.txt", "hello"}, {"second.txt", "world"}});
    const auto first = Encryption::UnzipDataOneFile(std::span<const std::uint8_t>(zip));
    ASSERT_TRUE(first);
    EXPECT_EQ(std::string(first->begin(), first->end()), "hello");
    EXPECT_EQ(Encryption::UnzipDataOneFile(std::span<const std::uint8_t>()), std::nullopt)
        << "an empty array";
    // An archive with no entry: only the end-of-directory record.
    std::vector<std::uint8_t> empty{'P', 'K', 5, 6};
    empty.resize(22, 0);
    EXPECT_EQ(Encryption::UnzipDataOneFile(std::span<const std::uint8_t>(empty)), std::nullopt);
    auto damaged = zip;
    // The directory sits at the archive's end, so half the file has none. That raises, while no
    // data or no entry gives nullopt.
    damaged.resize(damaged.size() / 2);
    EXPECT_THROW(Encryption::UnzipDataOneFile(std::span<const std::uint8_t>(damaged)), std::runtime_error);
}

TEST(Encryption, Base64FormGivesUtf16Text) {
    // The explicit length 6 keeps the embedded zero bytes. 5C D5 is U+D55C in little-endian order.
    const std::string utf16le("h\0i\0\x5C\xD5", 6);  // "hi한"
    const std::string text = ToBase64(MakeZip({{"t", utf16le}}));
    EXPECT_EQ(Encryption::UnzipDataOneFile(std::string_view(text)), "hi\xED\x95\x9C");
    EXPECT_THROW(Encryption::UnzipDataOneFile(std::string_view("not*base64")), std::invalid_argument);
    EXPECT_EQ(Encryption::FromBase64("TWE="), (std::vector<std::uint8_t>{'M', 'a'}));
    // White space is skipped, but a foreign character or a length that is no multiple of four
    // raises.
    EXPECT_EQ(Encryption::FromBase64("T W\r\nE="), (std::vector<std::uint8_t>{'M', 'a'}));
    EXPECT_THROW((void)Encryption::FromBase64("TW*="), std::invalid_argument);
    EXPECT_THROW((void)Encryption::FromBase64("TWE"), std::invalid_argument);
    // A high surrogate with no partner, then half a unit: each becomes one U+FFFD.
    const std::uint8_t lone[] = {0x00, 0xD8, 0x41};
    EXPECT_EQ(Encryption::Utf16LeToUtf8(lone), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace client
