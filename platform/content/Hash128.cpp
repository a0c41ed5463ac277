/*
 * Computes, parses and prints the 16-byte MD5 value. Parse and ToString are inverses except for
 * letter case, as Parse accepts both and ToString writes lower case.
 */
#include "platform/content/Hash128.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "platform/bytes/Hex.h"

namespace engine {

Hash128 Hash128::Compute(std::span<const std::uint8_t> bytes) {
    Hash128 hash;
    unsigned int length = 0;
    // Both the return code and the written length are checked, so a digest that fails or does not
    // fill all 16 bytes throws instead of giving a partial hash.
    if (EVP_Digest(bytes.data(), bytes.size(), hash.m_bytes.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != hash.m_bytes.size())
        throw std::runtime_error("content hash: digest failed");
    return hash;
}

Hash128 Hash128::Compute(std::string_view bytes) {
    return Compute(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<Hash128> Hash128::Parse(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Hash128 hash;
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        // One bad digit rejects the whole text. Otherwise each pair makes a byte: "a7" is 10 * 16
        // + 7 = 167.
        if (high < 0 || low < 0) return std::nullopt;
        hash.m_bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return hash;
}

// Parse accepts 32 zeros, so a parsed hash can still count as no hash here.
bool Hash128::IsValid() const noexcept {
    for (std::uint8_t b : m_bytes)
        if (b != 0) return true;
    return false;
}

std::string Hash128::ToString() const {
    return bytes::ToHex(m_bytes, '\0', bytes::HexCase::Lower);
}

}  // namespace engine
