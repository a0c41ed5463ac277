#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace VRAX::Engine::NetworkCommon {

// The key agreement's group size, as sent in the handshake (KS256 is the one the client uses).
enum class ECryptographicKeySize : std::int32_t { KS1024 = 0, KS512 = 1, KS256 = 2 };

// Diffie-Hellman over the three fixed groups the game server speaks. The moduli are not prime (the
// 256-bit one is divisible by 5, the 512-bit one is even), so OpenSSL's DH API refuses them and the
// arithmetic is done with plain big numbers. The agreement interoperates but is weak: it only keys the
// (unused) frame encryption, and the connection's security rests on TLS.
class CDiffieHellman {
public:
    static constexpr std::string_view P_1024 =
        "e5610d2a567b5f222becde23f5939348613cadb3e767bc206629397996f72caa001fed5147fae313c863ec59c30298af0795"
        "d0"
        "989a3ecf2f34ee09aedfb59d0d63ced533a23ac8175f29f2a3f957e44d9e2821b9e7477890e8138c3e4b887729f4f5a5ca9c"
        "bd"
        "7fc7b938b86dde817841f6932ff1c2bb9be0052912db440dfc17";
    static constexpr std::string_view G_1024 =
        "778c88fec177f61727a34c6a7e50885a1548fcc1205237546851d879d47249c8c9f216e243e31edfb3fab397c26884f0f450"
        "d6"
        "d59db8b2f1583ab213d6b396763621ecb0084b7fb83db06371dd6b26bc9c9e91eb7acb3599c7aa77b9b1ad1f9692829a61f7"
        "02"
        "f36102b668f90d28b43bbe171a74966c389e4bf474f079cc7ade";
    static constexpr std::string_view P_512 =
        "e988597e9dd403164281686a7f9ab75e0958f522f88191217ed0d25fbcf5c644181acf03a336ce7694a15ae449a7ddd72866"
        "84"
        "e18c7df8ca959c297639c3319c";
    static constexpr std::string_view G_512 =
        "d2f6f744a29bc16a559984a8683f3df02af5d053038f4fdfa1098bcb5095228ef168ea673c27aaa0c42c574a79b358a74c01"
        "21"
        "8689d1f26804710351994ea7cd";
    static constexpr std::string_view P_256 =
        "e08abc64c2f4d4e60fcdbc3aa0053836850621105698ff8c08269c6281ffef0f";
    static constexpr std::string_view G_256 =
        "240ecd6658216b239fe44730f6703cd4ecaca48f29bedfe070d1c4b4ee970bfe";

    // A fresh key pair in the group of `keySize` bits (256, 512 or 1024); any other size throws
    // std::invalid_argument "Invalid key size: {0}".
    explicit CDiffieHellman(int keySize);
    CDiffieHellman(CDiffieHellman&&) noexcept;
    CDiffieHellman& operator=(CDiffieHellman&&) noexcept;
    virtual ~CDiffieHellman();

    // The public value as a DER X.509 SubjectPublicKeyInfo of a PKCS #3 (dhKeyAgreement) key.
    [[nodiscard]] std::vector<std::uint8_t> PublicKey() const;

    // Parses the peer's key (same DER form, same group) and derives SharedKey: the leading 24 bytes
    // (256-bit group) or 32 bytes (larger groups) of the agreement value as a minimal unsigned
    // big-endian number. A peer value outside (1, P-1) is refused. Throws std::invalid_argument
    // "Public key is null or empty" or std::runtime_error "Invalid public key: {0}({1}). Exception: {2}".
    void DeriveSharedKey(std::span<const std::uint8_t> otherPartyPublicKey);

    [[nodiscard]] const std::vector<std::uint8_t>& SharedKey() const { return m_SharedKey; }
    [[nodiscard]] int KeySize() const { return m_KeySize; }

protected:
    // A key pair with a given private value (unsigned big-endian) in (0, P), for reproducible test
    // vectors; any other value throws std::invalid_argument. Tests reach it through
    // KeyAgreementTestAccess, which only they define.
    CDiffieHellman(int keySize, std::span<const std::uint8_t> privateValue);
    friend struct KeyAgreementTestAccess;

    struct CKeyPair;
    std::unique_ptr<CKeyPair> m_Cipher;
    int m_KeySize = 0;
    std::vector<std::uint8_t> m_SharedKey;
};

}  // namespace VRAX::Engine::NetworkCommon
