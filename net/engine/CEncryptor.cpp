#include "net/engine/CEncryptor.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "platform/bytes/Base64.h"
#include "platform/bytes/Hex.h"
#include "platform/bytes/Utf8.h"

namespace VRAX::Engine::NetworkCommon {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const EVP_CIPHER* CipherFor(std::size_t keyLength) {
    switch (keyLength) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            throw std::invalid_argument("Specified key is not a valid size for this algorithm.");
    }
}

std::string LastCipherError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "cipher failure";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// The cipher context of the thread with the key and direction it was last set up for. Setting up a
// context looks the cipher up and expands the key, which for a short message costs more than the
// cipher itself; a message with the same key and direction only starts again from the zero IV.
struct ThreadCipher {
    CipherContext Context{EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free};
    std::array<std::uint8_t, 32> Key{};
    std::size_t KeyLength = 0;  // 0: not set up
    int Encrypt = -1;
};

ThreadCipher& Cipher() {
    thread_local ThreadCipher cipher;
    return cipher;
}

// After a failed pass the context is set up in full again.
void ForgetThreadCipher() noexcept {
    Cipher().KeyLength = 0;
}

EVP_CIPHER_CTX* CipherContextFor(std::span<const std::uint8_t> key, bool encrypt) {
    static constexpr unsigned char kZeroIv[16] = {};
    ThreadCipher& cipher = Cipher();
    EVP_CIPHER_CTX* context = cipher.Context.get();
    if (context == nullptr) throw std::runtime_error("cipher initialisation failed: " + LastCipherError());
    const int direction = encrypt ? 1 : 0;
    const bool same = cipher.KeyLength == key.size() && cipher.Encrypt == direction &&
                      std::equal(key.begin(), key.end(), cipher.Key.begin());
    if (same && EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, kZeroIv, direction) == 1)
        return context;
    const EVP_CIPHER* type = CipherFor(key.size());
    cipher.KeyLength = 0;
    if (EVP_CipherInit_ex(context, type, nullptr, key.data(), kZeroIv, direction) != 1)
        throw std::runtime_error("cipher initialisation failed: " + LastCipherError());
    std::copy(key.begin(), key.end(), cipher.Key.begin());
    cipher.KeyLength = key.size();
    cipher.Encrypt = direction;
    return context;
}

// Refuses a key of the wrong length and data beyond the cipher's int lengths, before anything else.
void CheckPass(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
    CipherFor(key.size());
    if (data.size() > static_cast<std::size_t>(INT32_MAX - 32))
        throw std::invalid_argument("data is too large for the cipher");
}

// The thread's decryption context for received messages, which runs on from message to message
// without being set up again: the library's IV reset costs about as much as decrypting a message of
// 1 KiB. Without padding, the context decrypts whole blocks and chains each message's first block to
// the last cipher block of the one before, which Chain keeps; a plain text block is the cipher's
// output of its block XOR the cipher block before it (the IV, zero, for the first), so XOR-ing the
// first block with Chain gives exactly what a context started from the zero IV gives.
struct ThreadDecipher {
    CipherContext Context{EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free};
    std::array<std::uint8_t, 32> Key{};
    std::size_t KeyLength = 0;  // 0: not set up
    std::array<std::uint8_t, 16> Chain{};
};

ThreadDecipher& Decipher() {
    thread_local ThreadDecipher decipher;
    return decipher;
}

// Decrypts whole blocks with the thread's running context and takes the PKCS #7 padding off. No
// answer when the data is not a whole number of blocks, the padding is broken or the library fails:
// the caller then takes the plain path, which fails with the library's own message.
std::optional<std::size_t> DecryptRunning(std::span<const std::uint8_t> key,
                                          std::span<const std::uint8_t> data, std::uint8_t* out) {
    constexpr std::size_t kBlock = 16;
    if (data.empty() || data.size() % kBlock != 0) return std::nullopt;
    ThreadDecipher& decipher = Decipher();
    EVP_CIPHER_CTX* context = decipher.Context.get();
    if (context == nullptr) return std::nullopt;
    const bool same =
        decipher.KeyLength == key.size() && std::equal(key.begin(), key.end(), decipher.Key.begin());
    if (!same) {
        static constexpr unsigned char kZeroIv[16] = {};
        decipher.KeyLength = 0;
        if (EVP_CipherInit_ex(context, CipherFor(key.size()), nullptr, key.data(), kZeroIv, 0) != 1 ||
            EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
            ERR_clear_error();
            return std::nullopt;
        }
        std::copy(key.begin(), key.end(), decipher.Key.begin());
        decipher.KeyLength = key.size();
        decipher.Chain.fill(0);
    }
    int written = 0;
    if (EVP_CipherUpdate(context, out, &written, data.data(), static_cast<int>(data.size())) != 1 ||
        static_cast<std::size_t>(written) != data.size()) {
        ERR_clear_error();
        decipher.KeyLength = 0;
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kBlock; ++i)
        out[i] ^= decipher.Chain[i];
    std::copy(data.end() - kBlock, data.end(), decipher.Chain.begin());
    const std::uint8_t pad = out[data.size() - 1];
    if (pad == 0 || pad > kBlock) return std::nullopt;
    std::uint8_t differ = 0;
    for (std::size_t i = data.size() - pad; i < data.size(); ++i)
        differ |= static_cast<std::uint8_t>(out[i] ^ pad);
    if (differ != 0) return std::nullopt;
    return data.size() - pad;
}

// One whole-buffer pass of the cipher, on a key and data that CheckPass accepted, into `out`, which
// has room for data.size() + 16 bytes when decrypting and for EncryptedSize(data.size()) when
// encrypting; `encrypt` picks the direction. The answer is the result's length.
std::size_t TransformChecked(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                             bool encrypt, std::uint8_t* out) {
    if (!encrypt) {
        if (const std::optional<std::size_t> length = DecryptRunning(key, data, out)) return *length;
    }
    EVP_CIPHER_CTX* context = CipherContextFor(key, encrypt);

    int written = 0;
    int finalWritten = 0;
    const bool ok =
        EVP_CipherUpdate(context, out, &written, data.data(), static_cast<int>(data.size())) == 1 &&
        EVP_CipherFinal_ex(context, out + written, &finalWritten) == 1;
    if (!ok) {
        const std::string reason = LastCipherError();
        ForgetThreadCipher();
        if (encrypt) throw std::runtime_error("encryption failed: " + reason);
        throw CDecryptionError(reason + " Data: " + ::bytes::ToHex(data, '-'));
    }
    return static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten);
}

// The same into `out`, grown when it is too small.
std::size_t Transform(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data, bool encrypt,
                      std::vector<std::uint8_t>& out) {
    CheckPass(key, data);
    if (out.size() < data.size() + 16) out.resize(data.size() + 16);
    return TransformChecked(key, data, encrypt, out.data());
}

std::vector<std::uint8_t> Transform(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                                    bool encrypt) {
    std::vector<std::uint8_t> out;
    out.resize(Transform(key, data, encrypt, out));
    return out;
}

// UTF-8 to UTF-16LE code units; malformed input throws.
std::vector<std::uint8_t> Utf8ToUtf16Le(std::string_view text) {
    std::vector<std::uint8_t> out;
    auto put = [&out](std::uint32_t unit) {
        out.push_back(static_cast<std::uint8_t>(unit));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> next = ::bytes::Utf8::NextCodePoint(text, i);
        if (!next) throw std::invalid_argument("pass phrase is not valid UTF-8");
        std::uint32_t codePoint = *next;
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            put(0xD800 + (codePoint >> 10));
            put(0xDC00 + (codePoint & 0x3FF));
        } else {
            put(codePoint);
        }
    }
    return out;
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<std::uint8_t> CEncryptor::Encrypt(std::span<const std::uint8_t> sharedKey,
                                              std::span<const std::uint8_t> data) {
    return Transform(sharedKey, data, true);
}

std::vector<std::uint8_t> CEncryptor::Decrypt(std::span<const std::uint8_t> sharedKey,
                                              std::span<const std::uint8_t> data) {
    return Transform(sharedKey, data, false);
}

std::span<const std::uint8_t> CEncryptor::Encrypt(std::span<const std::uint8_t> sharedKey,
                                                  std::span<const std::uint8_t> data,
                                                  std::vector<std::uint8_t>& out) {
    const std::size_t length = Transform(sharedKey, data, true, out);  // may move out's bytes
    return {out.data(), length};
}

std::span<const std::uint8_t> CEncryptor::Decrypt(std::span<const std::uint8_t> sharedKey,
                                                  std::span<const std::uint8_t> data,
                                                  std::vector<std::uint8_t>& out) {
    const std::size_t length = Transform(sharedKey, data, false, out);  // may move out's bytes
    return {out.data(), length};
}

std::size_t CEncryptor::Encrypt(std::span<const std::uint8_t> sharedKey, std::span<const std::uint8_t> data,
                                std::span<std::uint8_t> out) {
    CheckPass(sharedKey, data);
    if (out.size() < EncryptedSize(data.size()))
        throw std::invalid_argument("the buffer has no room for the cipher text");
    return TransformChecked(sharedKey, data, true, out.data());
}

std::size_t CEncryptor::DecryptInto(std::span<const std::uint8_t> sharedKey,
                                    std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
    CheckPass(sharedKey, data);
    if (out.size() < DecryptRoom(data.size()))
        throw std::invalid_argument("the buffer has no room for the plain text");
    return TransformChecked(sharedKey, data, false, out.data());
}

std::vector<std::uint8_t> CEncryptor::TextKey(std::string_view passPhrase) {
    std::vector<std::uint8_t> key = Utf8ToUtf16Le(passPhrase);
    if (key.size() != 32) throw std::invalid_argument("the pass phrase must have exactly 16 characters");
    return key;
}

std::string CEncryptor::Encrypt(std::string_view dataString, std::string_view passPhrase) {
    if (dataString.empty()) return std::string(dataString);
    return bytes::Base64::Encode(Encrypt(TextKey(passPhrase), AsBytes(dataString)));
}

std::string CEncryptor::Decrypt(std::string_view encrytString, std::string_view passPhrase) {
    if (encrytString.empty()) return std::string(encrytString);
    std::string text(encrytString);
    for (char& c : text)
        if (c == ' ') c = '+';
    const std::vector<std::uint8_t> plain = Decrypt(TextKey(passPhrase), bytes::Base64::Decode(text));
    return {plain.begin(), plain.end()};
}

}  // namespace VRAX::Engine::NetworkCommon
