#pragma once
// The 128-bit content hash of a bundle: MD5 of its bytes, written as 32 lower-case hex digits. It keys
// a bundle in the bundle cache and is checked on every download; all zero means "no hash".

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Hash128 {
public:
    Hash128() = default;

    // The hash of `bytes`.
    [[nodiscard]] static Hash128 Compute(std::span<const std::uint8_t> bytes);
    [[nodiscard]] static Hash128 Compute(std::string_view bytes);
    // 32 hex digits in either case; none for any other text.
    [[nodiscard]] static std::optional<Hash128> Parse(std::string_view text);

    [[nodiscard]] bool IsValid() const noexcept;  // not all zero
    [[nodiscard]] std::string ToString() const;   // 32 lower-case hex digits
    [[nodiscard]] const std::array<std::uint8_t, 16>& Bytes() const noexcept { return m_bytes; }

    friend bool operator==(const Hash128&, const Hash128&) = default;

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

}  // namespace engine
