// The Triple DES cipher and the utility's text cipher over it: known answers, the key made from the
// device identifier, and what gives nothing and what raises.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/foundation/TripleDES.h"
#include "client/foundation/Utility.h"
#include "platform/engine/Application.h"
#include "platform/engine/HeadlessDriver.h"

namespace client {
namespace {

// Reads two digits per byte, so "0102" gives 1 and 2. An odd last digit is dropped, and a pair
// that does not start with a hex digit makes std::stoi raise.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(TripleDES, MatchesKnownAnswersAndRoundTrips) {
    const TripleDES cipher;
    // Three different 8-byte parts make up the 24-byte key, so the known answer depends on each of
    // the three DES stages using its own part.
    const auto key = FromHex("0123456789ABCDEFFEDCBA987654321089ABCDEF01234567");
    const auto iv = FromHex("1234567890ABCDEF");
    // A whole number of blocks gains a block of padding.
    EXPECT_EQ(cipher.Encrypt(key, iv, Bytes("Now is the time for all ")),
              FromHex("204011f986e35647199e47af391620c5bb9a5bcfc86db0bb374648322553e9ca"));
    // Three bytes are padded to one block of eight.
    EXPECT_EQ(cipher.Encrypt(FromHex("303132333435363738393031323334353637383930313233"),
                             FromHex("0000000000000000"), Bytes("abc")),
              FromHex("a3179305ced0208e"));
    for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 100u}) {
        const std::vector<std::uint8_t> plain(size, 0x5A);
        const auto sealed = cipher.Encrypt(key, iv, plain);
        ASSERT_TRUE(sealed);
        // Padding is added in every case, so the size goes up to the next multiple of 8: 0 and 7
        // give 8, 8 and 9 give 16, 100 gives 104.
        EXPECT_EQ(sealed->size(), (size / 8 + 1) * 8);
        EXPECT_EQ(cipher.Decrypt(key, iv, *sealed), plain) << size;
    }
}

TEST(TripleDES, CipherErrorsGiveNothing) {
    const TripleDES cipher;
    const auto key = FromHex("0123456789ABCDEFFEDCBA987654321089ABCDEF01234567");
    const auto iv = FromHex("1234567890ABCDEF");
    const auto sealed = *cipher.Encrypt(key, iv, Bytes("some text"));
    auto damaged = sealed;
    // Nine bytes of text make two blocks. Flipping a bit in the last one garbles that block on
    // decryption, and with it the padding.
    damaged.back() ^= 0x01;
    const std::vector<std::uint8_t> partBlock(sealed.begin(), sealed.end() - 1);
    // The cipher takes neither a two-part key nor a vector longer than its 8-byte block. It
    // reports both through an empty result, not an exception.
    EXPECT_FALSE(cipher.Encrypt(std::vector<std::uint8_t>(16, 1), iv, Bytes("x"))) << "a 16-byte key";
    EXPECT_FALSE(cipher.Encrypt(key, std::vector<std::uint8_t>(16, 1), Bytes("x"))) << "a 16-byte vector";
    EXPECT_FALSE(cipher.Decrypt(key, iv, damaged)) << "bad padding";
    EXPECT_FALSE(cipher.Decrypt(key, iv, partBlock)) << "not whole blocks";
}

// The utility derives its key from the device identifier, which is shared by the whole process.
// The fixture therefore saves it and puts it back, so that the tests can change it freely.
class TextCipher : public ::testing::Test {
protected:
    void SetUp() override { saved = engine::Application::Device().deviceUniqueIdentifier; }
    void TearDown() override { engine::Application::Device().deviceUniqueIdentifier = saved; }
    static void Identifier(std::string id) {
        engine::Application::Device().deviceUniqueIdentifier = std::move(id);
    }
    engine::HeadlessDriver driver;
    std::string saved;
    const std::vector<std::uint8_t> iv = FromHex("0102030405060708");
};

TEST_F(TextCipher, KeysComeFromTheDeviceIdentifier) {
    Identifier("ABC");
    // GetKey repeats the identifier, one byte per character, until 24 bytes are filled: 41 42 43
    // eight times. GetKeyOpt writes UTF-16 little-endian units instead and leaves the rest zero.
    EXPECT_EQ(Utility::GetKey(), FromHex("414243414243414243414243414243414243414243414243"));
    EXPECT_EQ(Utility::GetKeyOpt(), FromHex("410042004300000000000000000000000000000000000000"));
    Identifier("0123456789abcdefghijklmnopqrstuvwxyz");
    // Twelve units of two bytes fill the key, so only "0123456789ab" counts and the rest of the
    // identifier is ignored.
    EXPECT_EQ(Utility::GetKeyOpt(), FromHex("300031003200330034003500360037003800390061006200"));
    Identifier("\xC3\xA9");  // U+00E9 fits in a byte
    EXPECT_EQ(Utility::GetKey(), std::vector<std::uint8_t>(24, 0xE9));
    EXPECT_EQ(Utility::GetKeyOpt()[0], 0xE9);
    EXPECT_EQ(Utility::GetKeyOpt()[1], 0x00);

    Identifier("\xE2\x82\xAC");  // U+20AC does not
    // The one-byte form raises above 0xFF and does not cut the value short. The two-byte form
    // holds it as AC 20.
    EXPECT_THROW(Utility::GetKey(), std::overflow_error);
    EXPECT_EQ(Utility::GetKeyOpt()[0], 0xAC);
    EXPECT_EQ(Utility::GetKeyOpt()[1], 0x20);
    Identifier("");
    // An empty identifier has no character to repeat.
    EXPECT_THROW(Utility::GetKey(), std::invalid_argument);
    EXPECT_EQ(Utility::GetKeyOpt(), std::vector<std::uint8_t>(24, 0));
}

TEST_F(TextCipher, EncryptsTheTextsBytesAndDecryptsToUtf8) {
    Identifier("ABC");
    // One byte per UTF-16 unit for the plain form, UTF-8 for the task form.
    EXPECT_EQ(Utility::EncryptTextToMemory(u"hello", iv), FromHex("18f31a9f148fc5a4"));
    EXPECT_EQ(Utility::EncryptTextToMemory(u"h\u00e9llo", iv), FromHex("94ed389db2e67a3b"));
    // The same word encrypts differently here: é is the two bytes C3 A9, against the single E9
    // above. Decryption reads UTF-8, so this is the form whose accented text comes back.
    EXPECT_EQ(Utility::EncryptTextToMemoryAsync("h\xC3\xA9llo", iv).get(), FromHex("c86de841f9fa433d"));
    EXPECT_EQ(Utility::DecryptTextFromMemory(FromHex("c86de841f9fa433d"), iv), "h\xC3\xA9llo");
    // Both decryptors open the same ciphertext, so they must use the same key, although GetKey and
    // GetKeyOpt differ for this identifier.
    EXPECT_EQ(Utility::DecryptTextFromMemoryOpt(FromHex("c86de841f9fa433d"), iv), "h\xC3\xA9llo");
    // ASCII text has the same bytes in both forms, so the plain form's output decrypts as well.
    EXPECT_EQ(Utility::DecryptTextFromMemory(FromHex("18f31a9f148fc5a4"), iv), "hello");

    // Cipher errors give nothing; other errors pass on.
    EXPECT_FALSE(Utility::EncryptTextToMemory(u"hello", FromHex("0102"))) << "a short vector";
    EXPECT_FALSE(Utility::DecryptTextFromMemory(FromHex("18f31a9f148fc5a5"), iv)) << "bad padding";
    EXPECT_FALSE(Utility::DecryptTextFromMemoryOpt(FromHex("18f31a"), iv)) << "not whole blocks";
    // The text fails while being turned into bytes, before any encryption, so the error is not
    // swallowed as a cipher error.
    EXPECT_THROW((void)Utility::EncryptTextToMemory(u"\u20ac", iv), std::overflow_error);
    Identifier("");
    // The ciphertext is a valid one from above; the exception comes from making the key.
    EXPECT_THROW((void)Utility::DecryptTextFromMemory(FromHex("18f31a9f148fc5a4"), iv),
                 std::invalid_argument);
}

}  // namespace
}  // namespace client
