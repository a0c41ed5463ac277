/*
 * Makes a key pair in one of three fixed groups, writes its public value as DER and turns a peer's
 * DER key into a shared key. Both constructors pick the group by bit size, settle on a private
 * value x and compute g^x mod p. PublicKey wraps that result with PutTlv, while DeriveSharedKey
 * unwraps the peer's key with DerReader, checks it against the same group and raises its value to
 * x. The groups live in one static table, so a key pair only points at its own.
 */
#include "net/engine/CDiffieHellman.h"

#include <openssl/bn.h>
#include <openssl/err.h>

#include <array>
#include <stdexcept>
#include <string>

#include "platform/bytes/Hex.h"

namespace VRAX::Engine::NetworkCommon {

namespace {

// BN_clear_free wipes the digits before releasing them, so a private value or agreement number
// does not linger in freed memory.
struct BnFree {
    void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
struct BnCtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using BnCtx = std::unique_ptr<BN_CTX, BnCtxFree>;

Bn NewBn() {
    Bn n(BN_new());
    if (!n) throw std::bad_alloc();
    return n;
}

BnCtx NewCtx() {
    BnCtx c(BN_CTX_new());
    if (!c) throw std::bad_alloc();
    return c;
}

// One of the fixed groups; built once and only read afterwards.
struct Group {
    int bits = 0;
    Bn p;
    Bn g;
    Bn pMinusOne;
    std::size_t sharedKeyLength = 0;
};

Bn FromHex(std::string_view hex) {
    BIGNUM* raw = nullptr;
    const std::string text(hex);
    if (BN_hex2bn(&raw, text.c_str()) == 0) throw std::logic_error("bad group constant");
    return Bn(raw);
}

Group MakeGroup(int bits, std::string_view p, std::string_view g) {
    Group group;
    group.bits = bits;
    group.p = FromHex(p);
    group.g = FromHex(g);
    group.pMinusOne.reset(BN_dup(group.p.get()));
    BN_sub_word(group.pMinusOne.get(), 1);
    // 24 and 32 bytes are lengths that CipherFor in CEncryptor.cpp accepts, for AES-192 and
    // AES-256.
    group.sharedKeyLength = bits == 256 ? 24 : 32;
    return group;
}

// The first call builds all three groups. They stay in place until static destruction, which lets
// CKeyPair keep a bare pointer to one.
const Group& GroupFor(int keySize) {
    static const std::array<Group, 3> groups = {
        MakeGroup(1024, CDiffieHellman::P_1024, CDiffieHellman::G_1024),
        MakeGroup(512, CDiffieHellman::P_512, CDiffieHellman::G_512),
        MakeGroup(256, CDiffieHellman::P_256, CDiffieHellman::G_256),
    };
    for (const Group& group : groups)
        if (group.bits == keySize) return group;
    throw std::invalid_argument("Invalid key size: " + std::to_string(keySize));
}

// base^exponent mod p. Odd moduli take the constant-time Montgomery path; an even modulus (the
// 512-bit group) cannot, and OpenSSL falls back to its reciprocal method.
Bn ModExp(const BIGNUM* base, const BIGNUM* exponent, const Group& group) {
    BnCtx ctx = NewCtx();
    Bn result = NewBn();
    int ok = 0;
    if (BN_is_odd(group.p.get())) {
        ok = BN_mod_exp_mont_consttime(result.get(), base, exponent, group.p.get(), ctx.get(), nullptr);
    } else {
        ok = BN_mod_exp(result.get(), base, exponent, group.p.get(), ctx.get());
    }
    if (ok != 1) {
        // OpenSSL queues errors per thread, and LastCipherError in CEncryptor.cpp takes the
        // oldest, so one left here would be reported as the cause of a later cipher failure.
        ERR_clear_error();
        throw std::runtime_error("modular exponentiation failed");
    }
    return result;
}

// Big-endian without leading zeros: 256 gives 01 00, and zero gives an empty vector.
std::vector<std::uint8_t> ToBytes(const BIGNUM* n) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(BN_num_bytes(n)));
    BN_bn2bin(n, bytes.data());
    return bytes;
}

// ---- DER, just the shapes a SubjectPublicKeyInfo of a PKCS #3 key needs ----

constexpr std::uint8_t kTagInteger = 0x02;
constexpr std::uint8_t kTagBitString = 0x03;
constexpr std::uint8_t kTagOid = 0x06;
constexpr std::uint8_t kTagSequence = 0x30;
// 1.2.840.113549.1.3.1, dhKeyAgreement.
constexpr std::array<std::uint8_t, 9> kDhKeyAgreementOid = {0x2a, 0x86, 0x48, 0x86, 0xf7,
                                                            0x0d, 0x01, 0x03, 0x01};

// Writes the length in its shortest form: 100 bytes give 64, 200 give 81 C8, 300 give 82 01 2C.
// Content must stay within 65535 bytes, and it must not be a view into out, whose storage may
// move.
void PutTlv(std::vector<std::uint8_t>& out, std::uint8_t tag, std::span<const std::uint8_t> content) {
    out.push_back(tag);
    const std::size_t n = content.size();
    if (n < 0x80) {
        out.push_back(static_cast<std::uint8_t>(n));
    } else if (n <= 0xFF) {
        out.push_back(0x81);
        out.push_back(static_cast<std::uint8_t>(n));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(n));
    }
    out.insert(out.end(), content.begin(), content.end());
}

// Zero becomes 02 01 00, since an INTEGER needs at least one content byte, and 128 becomes 02 02
// 00 80, since 80 alone would read as negative.
std::vector<std::uint8_t> DerInteger(const BIGNUM* n) {
    std::vector<std::uint8_t> magnitude = ToBytes(n);
    // A positive INTEGER whose top bit is set takes a zero byte in front.
    if (magnitude.empty() || (magnitude.front() & 0x80) != 0) magnitude.insert(magnitude.begin(), 0);
    std::vector<std::uint8_t> out;
    PutTlv(out, kTagInteger, magnitude);
    return out;
}

// A cursor over borrowed bytes, which must outlive it. Read returns a view of one element's
// content and moves past it; a nested structure is read by opening another reader on that view.
class DerReader {
public:
    explicit DerReader(std::span<const std::uint8_t> data) : m_Data(data) {}

    std::span<const std::uint8_t> Read(std::uint8_t tag, const char* what) {
        if (m_Data.size() < 2 || m_Data[0] != tag) Fail(std::string("expected ") + what);
        std::size_t length = m_Data[1];
        std::size_t header = 2;
        if (length >= 0x80) {
            // The low seven bits count the length bytes that follow. 0 is the indefinite form,
            // which DER forbids, and two bytes are the most that PutTlv writes.
            const std::size_t lengthBytes = length & 0x7F;
            if (lengthBytes == 0 || lengthBytes > 2 || m_Data.size() < 2 + lengthBytes)
                Fail(std::string("bad length of ") + what);
            length = 0;
            for (std::size_t i = 0; i < lengthBytes; ++i)
                length = length << 8 | m_Data[2 + i];
            // DER: the short form below 128, no leading zero length byte.
            if (length < 0x80 || (lengthBytes == 2 && length <= 0xFF))
                Fail(std::string("non-minimal length of ") + what);
            header += lengthBytes;
        }
        // The checks above ensure that header is no larger than the data, so this subtraction
        // cannot wrap.
        if (m_Data.size() - header < length) Fail(std::string(what) + " runs past the end");
        const std::span<const std::uint8_t> content = m_Data.subspan(header, length);
        m_Data = m_Data.subspan(header + length);
        return content;
    }

    Bn ReadUnsignedInteger(const char* what) {
        const std::span<const std::uint8_t> content = Read(kTagInteger, what);
        if (content.empty()) Fail(std::string("empty ") + what);
        if ((content[0] & 0x80) != 0) Fail(std::string("negative ") + what);
        // A leading zero is accepted only where it keeps the number positive: 00 80 passes, 00 7F
        // is refused, and a lone 00 is zero.
        if (content.size() > 1 && content[0] == 0 && (content[1] & 0x80) == 0)
            Fail(std::string("non-minimal ") + what);
        Bn n(BN_bin2bn(content.data(), static_cast<int>(content.size()), nullptr));
        if (!n) throw std::bad_alloc();
        return n;
    }

    [[nodiscard]] bool AtEnd() const { return m_Data.empty(); }

    void ExpectEnd(const char* what) const {
        if (!AtEnd()) Fail(std::string("trailing bytes after ") + what);
    }

    [[noreturn]] static void Fail(const std::string& message) { throw std::runtime_error(message); }

private:
    std::span<const std::uint8_t> m_Data;
};

// The peer's public value from its SubjectPublicKeyInfo; the group must be ours.
Bn ParsePublicValue(std::span<const std::uint8_t> der, const Group& group) {
    // The layout is a sequence of the algorithm (OID, then p and g) and a bit string holding the
    // INTEGER y. Each of the five readers ends in ExpectEnd, so bytes left over at any level
    // refuse the key.
    DerReader outer(der);
    DerReader info(outer.Read(kTagSequence, "SubjectPublicKeyInfo"));
    outer.ExpectEnd("SubjectPublicKeyInfo");

    DerReader algorithm(info.Read(kTagSequence, "AlgorithmIdentifier"));
    const std::span<const std::uint8_t> oid = algorithm.Read(kTagOid, "algorithm OID");
    if (!std::equal(oid.begin(), oid.end(), kDhKeyAgreementOid.begin(), kDhKeyAgreementOid.end()))
        DerReader::Fail("algorithm is not dhKeyAgreement");
    DerReader parameters(algorithm.Read(kTagSequence, "DH parameters"));
    algorithm.ExpectEnd("AlgorithmIdentifier");
    const Bn p = parameters.ReadUnsignedInteger("prime");
    const Bn g = parameters.ReadUnsignedInteger("base");
    // PKCS #3 allows an optional privateValueLength; it does not concern the peer.
    if (!parameters.AtEnd()) parameters.ReadUnsignedInteger("privateValueLength");
    parameters.ExpectEnd("DH parameters");
    if (BN_cmp(p.get(), group.p.get()) != 0 || BN_cmp(g.get(), group.g.get()) != 0)
        DerReader::Fail("the key belongs to another group");

    const std::span<const std::uint8_t> bits = info.Read(kTagBitString, "public key bit string");
    info.ExpectEnd("SubjectPublicKeyInfo");
    // A BIT STRING starts with the count of unused bits in its last byte; a DER INTEGER fills
    // whole bytes, so the count must be 0.
    if (bits.empty() || bits[0] != 0) DerReader::Fail("public key bit string has unused bits");
    DerReader value(bits.subspan(1));
    Bn y = value.ReadUnsignedInteger("public value");
    value.ExpectEnd("public value");
    return y;
}

}  // namespace

struct CDiffieHellman::CKeyPair {
    const Group* group = nullptr;
    Bn privateValue;
    Bn publicValue;
};

CDiffieHellman::CDiffieHellman(int keySize) : m_Cipher(std::make_unique<CKeyPair>()), m_KeySize(keySize) {
    const Group& group = GroupFor(keySize);
    // A private value in [2, P-2], from the CSPRNG.
    Bn range(BN_dup(group.p.get()));
    if (!range) throw std::bad_alloc();
    // BN_priv_rand_range draws from 0 up to but not including its bound. With P = 23 the bound is
    // 20, the draw is 0 to 19, and adding 2 gives 2 to 21, which is P-2.
    BN_sub_word(range.get(), 3);
    Bn x = NewBn();
    if (BN_priv_rand_range(x.get(), range.get()) != 1 || BN_add_word(x.get(), 2) != 1) {
        ERR_clear_error();
        throw std::runtime_error("secure random source failed");
    }
    m_Cipher->group = &group;
    m_Cipher->publicValue = ModExp(group.g.get(), x.get(), group);
    m_Cipher->privateValue = std::move(x);
}

CDiffieHellman::CDiffieHellman(int keySize, std::span<const std::uint8_t> privateValue)
    : m_Cipher(std::make_unique<CKeyPair>()), m_KeySize(keySize) {
    const Group& group = GroupFor(keySize);
    Bn x(BN_bin2bn(privateValue.data(), static_cast<int>(privateValue.size()), nullptr));
    if (!x) throw std::bad_alloc();
    // 0 would make the public value 1 and every shared key the same; at or above P it is not a value
    // of the group.
    if (BN_is_zero(x.get()) || BN_cmp(x.get(), group.p.get()) >= 0)
        throw std::invalid_argument("Invalid private value: it must lie in (0, P)");
    m_Cipher->group = &group;
    m_Cipher->publicValue = ModExp(group.g.get(), x.get(), group);
    m_Cipher->privateValue = std::move(x);
}

// Defaulted here, where CKeyPair is complete, because unique_ptr must be able to delete it. A
// moved-from object has no key pair, so PublicKey and DeriveSharedKey must not be called on it.
CDiffieHellman::CDiffieHellman(CDiffieHellman&&) noexcept = default;
CDiffieHellman& CDiffieHellman::operator=(CDiffieHellman&&) noexcept = default;
CDiffieHellman::~CDiffieHellman() = default;

// DER puts the length ahead of the content, so the innermost elements are built first and wrapped
// outwards.
std::vector<std::uint8_t> CDiffieHellman::PublicKey() const {
    const Group& group = *m_Cipher->group;

    std::vector<std::uint8_t> parameters = DerInteger(group.p.get());
    const std::vector<std::uint8_t> g = DerInteger(group.g.get());
    parameters.insert(parameters.end(), g.begin(), g.end());

    std::vector<std::uint8_t> algorithm;
    PutTlv(algorithm, kTagOid, kDhKeyAgreementOid);
    PutTlv(algorithm, kTagSequence, parameters);

    std::vector<std::uint8_t> bits = {0};  // no unused bits
    const std::vector<std::uint8_t> y = DerInteger(m_Cipher->publicValue.get());
    bits.insert(bits.end(), y.begin(), y.end());

    std::vector<std::uint8_t> info;
    PutTlv(info, kTagSequence, algorithm);
    PutTlv(info, kTagBitString, bits);

    std::vector<std::uint8_t> out;
    PutTlv(out, kTagSequence, info);
    return out;
}

// The empty check stands outside the try block so that its std::invalid_argument reaches the
// caller unwrapped.
void CDiffieHellman::DeriveSharedKey(std::span<const std::uint8_t> otherPartyPublicKey) {
    if (otherPartyPublicKey.empty()) throw std::invalid_argument("Public key is null or empty");
    const Group& group = *m_Cipher->group;
    try {
        const Bn y = ParsePublicValue(otherPartyPublicKey, group);
        // 0, 1 and P-1 (and anything not reduced) would give a guessable agreement value.
        if (BN_cmp(y.get(), BN_value_one()) <= 0 || BN_cmp(y.get(), group.pMinusOne.get()) >= 0)
            throw std::runtime_error("public value is outside (1, P-1)");
        const Bn agreement = ModExp(y.get(), m_Cipher->privateValue.get(), group);
        std::vector<std::uint8_t> value = ToBytes(agreement.get());
        if (value.size() > group.sharedKeyLength) value.resize(group.sharedKeyLength);
        // Assigned last, so a refused key leaves an earlier shared key in place.
        m_SharedKey = std::move(value);
    } catch (const std::exception& e) {
        // Any std::exception from the try block, a failed allocation included, becomes one
        // runtime_error that carries the peer's key in hex and its length.
        throw std::runtime_error("Invalid public key: " + ::bytes::ToHex(otherPartyPublicKey, '-') + "(" +
                                 std::to_string(otherPartyPublicKey.size()) + "). Exception: " + e.what());
    }
}

}  // namespace VRAX::Engine::NetworkCommon
