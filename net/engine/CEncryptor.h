#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace VRAX::Engine::NetworkCommon {

// Raised when the cipher rejects the data being decrypted (bad padding, a length that is not a whole
// number of blocks). Its text holds the cipher's message and the data as hexadecimal pairs.
class CDecryptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// AES-128/192/256 (chosen by the key length) in CBC mode with PKCS #7 padding and an all-zero IV, the
// form the game server and the resource server speak. The IV is fixed by the peers' format: the cipher
// text is deterministic and carries no integrity check, so confidentiality rests on TLS, not on this.
class CEncryptor {
public:
    // Byte forms: the key is used as given (16, 24 or 32 bytes; any other length throws
    // std::invalid_argument).
    static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> sharedKey,
                                             std::span<const std::uint8_t> data);
    static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> sharedKey,
                                             std::span<const std::uint8_t> data);
    // The same passes into `out`, which is only ever grown, so that a buffer kept from message to
    // message is neither reallocated nor cleared; the answer is the result's part of `out`.
    static std::span<const std::uint8_t> Encrypt(std::span<const std::uint8_t> sharedKey,
                                                 std::span<const std::uint8_t> data,
                                                 std::vector<std::uint8_t>& out);
    static std::span<const std::uint8_t> Decrypt(std::span<const std::uint8_t> sharedKey,
                                                 std::span<const std::uint8_t> data,
                                                 std::vector<std::uint8_t>& out);

    // The length of the cipher text of `length` plain bytes: the padding always adds up to a whole
    // block, at least one byte.
    [[nodiscard]] static constexpr std::size_t EncryptedSize(std::size_t length) noexcept {
        return (length / 16 + 1) * 16;
    }
    // Encrypts into `out`, which must hold EncryptedSize(data.size()) bytes (std::invalid_argument
    // otherwise), so that a caller can place the cipher text inside a buffer of its own; the answer is
    // that length.
    static std::size_t Encrypt(std::span<const std::uint8_t> sharedKey, std::span<const std::uint8_t> data,
                               std::span<std::uint8_t> out);

    // The room that decrypting `length` bytes into a caller's buffer needs: the plain text is shorter
    // than the cipher text, but the cipher may write a block past it before it takes the padding off.
    [[nodiscard]] static constexpr std::size_t DecryptRoom(std::size_t length) noexcept {
        return length + 16;
    }
    // Decrypts into `out`, which must hold DecryptRoom(data.size()) bytes (std::invalid_argument
    // otherwise); the answer is the plain text's length.
    static std::size_t DecryptInto(std::span<const std::uint8_t> sharedKey,
                                   std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

    // Text forms of the resource-server exchange. The key is the UTF-16LE encoding of a 16-character
    // pass phrase (32 bytes, AES-256). Empty text is returned unchanged.
    // Encrypt: UTF-8 bytes of the text -> AES -> Base64.
    static std::string Encrypt(std::string_view dataString, std::string_view passPhrase);
    // Decrypt: spaces back to '+' (a form decoder may have turned them into spaces) -> Base64 -> AES
    // -> UTF-8 text.
    static std::string Decrypt(std::string_view encrytString, std::string_view passPhrase);

    // The 32-byte key of a pass phrase given as UTF-8; throws std::invalid_argument unless it has
    // exactly 16 UTF-16 code units. The phrase itself never appears in the error text.
    static std::vector<std::uint8_t> TextKey(std::string_view passPhrase);
};

}  // namespace VRAX::Engine::NetworkCommon
