#pragma once
// Triple DES in cipher block chaining mode with PKCS #7 padding (OpenSSL's DES-EDE3-CBC), the mode a
// Triple DES cipher of the platform takes by default; the utility's text cipher uses it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace client {

class TripleDES {
public:
    static constexpr std::size_t KeySize = 24;
    static constexpr std::size_t BlockSize = 8;

    // The cipher text of `data` under the 24-byte key and the 8-byte initialisation vector; nothing
    // on a cipher error (a key or vector of another length, a failure of OpenSSL).
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> Encrypt(std::span<const std::uint8_t> key,
                                                                   std::span<const std::uint8_t> iv,
                                                                   std::span<const std::uint8_t> data) const;
    // The plain bytes; nothing on a cipher error, which includes cipher text that is not whole
    // blocks or whose padding is wrong.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> key,
                                                                   std::span<const std::uint8_t> iv,
                                                                   std::span<const std::uint8_t> data) const;
};

}  // namespace client
