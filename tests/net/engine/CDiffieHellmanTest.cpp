/*
 * Exercises finite-field Diffie-Hellman key agreement: building a pair, exporting its public key
 * as DER, and deriving a shared key from a peer's export. Fixed private values enter through
 * KeyAgreementTestAccess and make the results comparable with literal vectors, while the public
 * constructors give fresh pairs for which only agreement can be checked. Refusals are read as text
 * through ErrorOf, and Spki256WithY builds peer keys with chosen public values. In both kinds of
 * agreement test each side's PublicKey goes into the other's derivation before the SharedKey
 * results are compared.
 */
#include "net/engine/CDiffieHellman.h"

#include <gtest/gtest.h>

#include <openssl/asn1.h>

#include <cstring>

#include "net/engine/CCryptographicKey.h"
#include "tests/net/engine/TestBytes.h"

namespace VRAX::Engine::NetworkCommon {

// The fixed private values of the test vectors, which the product's key types keep to themselves.
struct KeyAgreementTestAccess {
    static CCryptographicKey Key(ECryptographicKeySize size, std::span<const std::uint8_t> x) {
        return CCryptographicKey(size, x);
    }
    static CDiffieHellman Pair(int bits, std::span<const std::uint8_t> x) { return CDiffieHellman(bits, x); }
};

}  // namespace VRAX::Engine::NetworkCommon

using VRAX::Engine::NetworkCommon::CCryptographicKey;
using VRAX::Engine::NetworkCommon::CDiffieHellman;
using VRAX::Engine::NetworkCommon::ECryptographicKeySize;
using VRAX::Engine::NetworkCommon::KeyAgreementTestAccess;

namespace {

// Private values of the fixed test vector.
const std::vector<std::uint8_t> kClientX(16, 0x1f);
// Both private values are 128 bits long, far below the smallest modulus of 256 bits, so the same
// two serve in each group.
const std::vector<std::uint8_t> kServerX(16, 0x2e);

// The outer length 0x7a is 122, so the key is 124 bytes. The public value starts with 0x8b, whose
// high bit is set, so its INTEGER is 0x21 bytes long with a leading 00.
constexpr const char* kClientSpki =
    "307a305206092a864886f70d0103013045022100e08abc64c2f4d4e60fcdbc3aa0053836850621105698ff8c08269c6281ffef0f"
    "0220240ecd6658216b239fe44730f6703cd4ecaca48f29bedfe070d1c4b4ee970bfe0324000221008b55eeec6c5744e1e109010f"
    "bb9c30aeb204030d240af2688a6d3fdb2edf14ec";

// Returns the refusal's text, or an empty string when the peer key was accepted. On acceptance the
// key object now holds a shared key, which matters to later checks on the same object.
std::string ErrorOf(CDiffieHellman& key, const std::vector<std::uint8_t>& peer) {
    try {
        key.DeriveSharedKey(peer);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// A SubjectPublicKeyInfo of the 256-bit group carrying the public value `y` (hex, minimal).
std::vector<std::uint8_t> Spki256WithY(const std::string& yHex) {
    auto y = HexBytes(yHex);
    // A DER INTEGER is signed, so a value with the high bit set needs a 00 in front or it would
    // read as negative: P-1 starts with 0xe0 and grows from 32 to 33 bytes. Testing for empty
    // first keeps y[0] in bounds.
    if (y.empty() || (y[0] & 0x80) != 0) y.insert(y.begin(), 0);
    std::vector<std::uint8_t> integer = {0x02, static_cast<std::uint8_t>(y.size())};
    integer.insert(integer.end(), y.begin(), y.end());
    // The extra one in the length counts the 00 after it, which gives the number of unused bits in
    // the BIT STRING.
    std::vector<std::uint8_t> bits = {0x03, static_cast<std::uint8_t>(integer.size() + 1), 0x00};
    bits.insert(bits.end(), integer.begin(), integer.end());
    auto algorithm = HexBytes(
        "305206092a864886f70d0103013045022100e08abc64c2f4d4e60fcdbc3aa0053836850621105698ff8c08269c6281ffef0f"
        "0220240ecd6658216b239fe44730f6703cd4ecaca48f29bedfe070d1c4b4ee970bfe");
    std::vector<std::uint8_t> body = algorithm;
    body.insert(body.end(), bits.begin(), bits.end());
    // A single length byte is enough only up to 127. For a padded 32-byte value the body is 84 +
    // 38 = 122 bytes; a larger group would need the long form.
    std::vector<std::uint8_t> out = {0x30, static_cast<std::uint8_t>(body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

TEST(CDiffieHellman, FixedVectorOfThe256BitGroup) {
    CCryptographicKey client = KeyAgreementTestAccess::Key(ECryptographicKeySize::KS256, kClientX);
    CCryptographicKey server = KeyAgreementTestAccess::Key(ECryptographicKeySize::KS256, kServerX);
    EXPECT_EQ(LowerHex(client.PublicKey()), kClientSpki);
    const auto serverKey = server.PublicKey();
    // One byte less than the client's key, because this public value starts with 0x04 and needs no
    // sign byte.
    EXPECT_EQ(serverKey.size(), 123u);
    EXPECT_NE(LowerHex(serverKey).find("049170a1523ccd3c134e58ec0b65962d038048f5ae7321045167ac661d8fe53c"),
              std::string::npos);

    client.DeriveSharedKey(serverKey);
    // The two sides use different entry points on purpose: GenerateSharedKey must arrive at the
    // same key as DeriveSharedKey.
    server.GenerateSharedKey(client.PublicKey());
    // The agreement value is 48b8...d204 (32 bytes); the 256-bit group keeps its first 24 (AES-192).
    EXPECT_EQ(LowerHex(client.SharedKey()), "48b8ceed4c859d2705105c315f4433c55e43bd19c8766665");
    EXPECT_EQ(server.SharedKey(), client.SharedKey());
}

TEST(CDiffieHellman, FixedVectorsOfEveryGroupMatchAnIndependentModExp) {
    // Public values and keys for the private values 0x1f..1f and 0x2e..2e (16 bytes each), computed
    // independently with arbitrary-precision pow(G, x, P).
    struct Case {
        int bits;
        const char* clientY;
        const char* serverY;
        const char* sharedKey;
    };
    const Case cases[] = {
        {256, "8b55eeec6c5744e1e109010fbb9c30aeb204030d240af2688a6d3fdb2edf14ec",
         "049170a1523ccd3c134e58ec0b65962d038048f5ae7321045167ac661d8fe53c",
         "48b8ceed4c859d2705105c315f4433c55e43bd19c8766665"},
        {512,
         "a9303a69271dba4eb7c7646fdfd793c71db7e3c710c1e32477bab562f32c3c45519aa7dcfc471186c9090d3affbfdb64cc4"
         "898e9edd71fb5ff"
         "a889ecbb955f75",
         "cc0d08bfe028dfbdcbdd14b64f6185404fc35bc1833446c0c7dffb7dd1629edd423ddd395032ac7e8cb95d783ed726f7a4f"
         "25c18389e56def0"
         "d19af08ecd4905",
         "d670392b5779a3d84a659c3203b8e84cf57f170ceae8ce70c5ab3a42fd395f82"},
        {1024,
         "81a020bb619a14fdf2457e01bc19d5bf55f49f574576203a6e440b5a3e85ba0e26d5ce042bf547b28b52abf773123f3307e"
         "aa8c14747468a88"
         "5ce8a1f750b9d01823b0e01a938859db87a57a187318453da595902d128d9bb91168fe49df0e3cb7e70e2a092e4bf662b1b"
         "7cbfe84e5d81832"
         "35c99c75b1aae146ddd8aa2c2234",
         "494b7bfbd3939700a01227985415c12d9fdbded1b8036b720498201233c19c8a31dd7ce792f3f4d7d8866a1c77051ebf92e"
         "8c703d454a70710"
         "0a931a990a191db13265f32d7b4c2f5b244962fd05d86632873df8aa96e35f8286f659399d5cb2d04de8a271d5ae2f0b788"
         "b5eaaee98519958"
         "10739224b3fe316f639701f8a30e",
         "9ac9d62c3170a172a90f6cfe81aefe0976ed077ed409ce5082a555ca0907e751"},
    };
    for (const Case& c : cases) {
        CDiffieHellman client = KeyAgreementTestAccess::Pair(c.bits, kClientX);
        CDiffieHellman server = KeyAgreementTestAccess::Pair(c.bits, kServerX);
        // The tail is cut by the length of the expected hex, two digits a byte: for the 256-bit
        // client, 248 - 64 = 184 is where it starts. Comparing from the end avoids the sign byte
        // and the headers, whose sizes vary.
        const std::string clientKey = LowerHex(client.PublicKey());
        const std::string serverKey = LowerHex(server.PublicKey());
        // The public value is the last INTEGER of the key.
        EXPECT_EQ(clientKey.substr(clientKey.size() - std::strlen(c.clientY)), c.clientY) << c.bits;
        EXPECT_EQ(serverKey.substr(serverKey.size() - std::strlen(c.serverY)), c.serverY) << c.bits;
        client.DeriveSharedKey(server.PublicKey());
        server.DeriveSharedKey(client.PublicKey());
        EXPECT_EQ(LowerHex(client.SharedKey()), c.sharedKey) << c.bits;
        EXPECT_EQ(server.SharedKey(), client.SharedKey()) << c.bits;
    }
}

TEST(CDiffieHellman, IndependentPairsAgreeInEveryGroup) {
    struct Case {
        ECryptographicKeySize code;
        int bits;
        std::size_t keyLength;
    };
    for (const Case c :
         {Case{ECryptographicKeySize::KS256, 256, 24}, Case{ECryptographicKeySize::KS512, 512, 32},
          Case{ECryptographicKeySize::KS1024, 1024, 32}}) {
        // The private values are fresh in each round, so several rounds cover more than one pair
        // per group.
        for (int round = 0; round < 4; ++round) {
            CCryptographicKey a(c.code);
            CDiffieHellman b(c.bits);
            // The enum constructor and the bit-count constructor must select the same group, or
            // the two objects could not agree.
            EXPECT_EQ(a.KeySize(), c.bits);
            EXPECT_NE(a.PublicKey(), b.PublicKey());
            a.DeriveSharedKey(b.PublicKey());
            b.DeriveSharedKey(a.PublicKey());
            EXPECT_EQ(a.SharedKey(), b.SharedKey()) << c.bits;
            // All of the value when it is shorter; a leading zero byte is rare but possible.
            EXPECT_LE(a.SharedKey().size(), c.keyLength);
            EXPECT_GE(a.SharedKey().size(), c.keyLength - 1) << c.bits;
        }
    }
}

TEST(CDiffieHellman, FreshKeyPairsDiffer) {
    CDiffieHellman a(256);
    CDiffieHellman b(256);
    // Both keys carry the same group parameters, so a difference can only come from the public
    // value and thus from the private one.
    EXPECT_NE(a.PublicKey(), b.PublicKey());
}

TEST(CDiffieHellman, RefusesUndeclaredSizes) {
    for (int bits : {0, 128, 2048, -1}) {
        try {
            CDiffieHellman key(bits);
            // A non-fatal failure, so the remaining sizes are still tried.
            ADD_FAILURE() << bits;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid key size: " + std::to_string(bits));
        }
    }
    try {
        CCryptographicKey key(static_cast<ECryptographicKeySize>(3));
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        // The text shows the enum's numeric code, not a size in bits.
        EXPECT_STREQ(e.what(), "Invalid key size: 3");
    }
}

TEST(CDiffieHellman, OpenSslReadsThePublicKeyAsStandardDer) {
    // Decode with OpenSSL's own ASN.1 reader to check the encoding is the standard one.
    CDiffieHellman key(1024);
    const auto der = key.PublicKey();
    const unsigned char* cursor = der.data();
    // With a null first argument the reader allocates the result, which the caller must free. It
    // also moves the cursor past the bytes it consumed.
    ASN1_TYPE* parsed = d2i_ASN1_TYPE(nullptr, &cursor, static_cast<long>(der.size()));
    ASSERT_NE(parsed, nullptr);
    // A cursor at the very end proves that the outer length covers the whole buffer. This check is
    // non-fatal, so the free below is still reached.
    EXPECT_EQ(cursor, der.data() + der.size());
    EXPECT_EQ(ASN1_TYPE_get(parsed), V_ASN1_SEQUENCE);
    ASN1_TYPE_free(parsed);
}

TEST(CDiffieHellman, RefusesDegenerateOrForeignPeerKeys) {
    CCryptographicKey client = KeyAgreementTestAccess::Key(ECryptographicKeySize::KS256, kClientX);
    const auto valid = KeyAgreementTestAccess::Key(ECryptographicKeySize::KS256, kServerX).PublicKey();

    EXPECT_EQ(ErrorOf(client, {}), "Public key is null or empty");

    const std::string pMinusOne = "e08abc64c2f4d4e60fcdbc3aa0053836850621105698ff8c08269c6281ffef0e";
    const std::string p = "e08abc64c2f4d4e60fcdbc3aa0053836850621105698ff8c08269c6281ffef0f";
    auto trailing = valid;
    trailing.push_back(0);
    // The outer length still promises the removed byte.
    const std::vector<std::uint8_t> cut(valid.begin(), valid.end() - 1);
    auto wrongOid = valid;
    // The object identifier's content occupies bytes 6 to 14, after the headers 30 79 30 52 06 09,
    // so this alters the algorithm and leaves the DER structure intact.
    wrongOid[12] ^= 0x01;
    auto otherGroup = valid;
    // Byte 19 is the modulus's sign byte and byte 20 its top byte, which turns from 0xe0 into
    // 0xe1: well-formed DER, but a different P.
    otherGroup[20] ^= 0x01;

    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"y = 0", Spki256WithY("00")},        {"y = 1", Spki256WithY("01")},
        {"y = P-1", Spki256WithY(pMinusOne)}, {"y = P", Spki256WithY(p)},
        {"trailing byte", trailing},          {"cut short", cut},
        {"other algorithm", wrongOid},        {"other group", otherGroup},
        {"garbage", HexBytes("0102030405")},  {"other size", CDiffieHellman(512).PublicKey()},
    };
    for (const auto& [name, peer] : cases) {
        const std::string error = ErrorOf(client, peer);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind("Invalid public key: ", 0), 0u) << name << ": " << error;
        EXPECT_NE(error.find("(" + std::to_string(peer.size()) + "). Exception: "), std::string::npos)
            << name;
        // The same client serves all the cases and has derived nothing yet, so a refused key must
        // leave it without a shared key. The accepted y = 2 therefore has to come after the loop.
        EXPECT_TRUE(client.SharedKey().empty()) << name;
    }
    // y = 2 is inside the range and accepted.
    EXPECT_EQ(ErrorOf(client, Spki256WithY("02")), "");
}

TEST(CDiffieHellman, ErrorTextShowsThePeerKeyAsHyphenatedHex) {
    CDiffieHellman key(256);
    const std::string error = ErrorOf(key, HexBytes("0aff10"));
    // The number in parentheses counts bytes, not hex digits. Only the prefix is compared, as the
    // text after it depends on the underlying error.
    EXPECT_EQ(error.rfind("Invalid public key: 0A-FF-10(3). Exception: ", 0), 0u) << error;
}

TEST(CDiffieHellman, RefusesAPrivateValueOfZeroOrAtOrAboveTheModulus) {
    const auto p256 = HexBytes(std::string(CDiffieHellman::P_256));
    auto pMinusOne = p256;
    --pMinusOne.back();  // P ends in 0x0f
    auto pPlusOne = p256;
    // 0x0f becomes 0x10 with no carry, so changing the last byte alone gives exactly P + 1.
    ++pPlusOne.back();
    const std::pair<const char*, std::vector<std::uint8_t>> refused[] = {
        {"empty", {}}, {"zero", {0}},       {"zeros", std::vector<std::uint8_t>(32, 0)},
        {"P", p256},   {"P + 1", pPlusOne}, {"all ones", std::vector<std::uint8_t>(33, 0xff)},
    };
    for (const auto& [name, x] : refused)
        EXPECT_THROW((void)KeyAgreementTestAccess::Pair(256, x), std::invalid_argument) << name;
    // Both ends of the accepted range, 1 and P-1, plus a value shorter than the modulus, which
    // shows that no fixed length is required.
    for (const auto& x : {std::vector<std::uint8_t>{1}, pMinusOne, kClientX})
        EXPECT_NO_THROW((void)KeyAgreementTestAccess::Pair(256, x));
}
