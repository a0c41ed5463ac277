#pragma once
// A little-endian binary reader over a byte range that it does not own, the source of the field decoder.
// Every read checks the bytes that remain; the tolerant reads of CExtensionMethod build on it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace VRAX::Engine::NetworkCommon {

class CBinaryReader {
public:
    CBinaryReader() = default;
    explicit CBinaryReader(std::span<const uint8_t> bytes) noexcept : m_Bytes(bytes) {}
    /// `bytesStay`: the bytes stay valid and unchanged as long as the object decoded from them, which
    /// holds them, so its byte lists may refer to them instead of copying.
    CBinaryReader(std::span<const uint8_t> bytes, bool bytesStay) noexcept
        : m_Bytes(bytes), m_BytesStay(bytesStay) {}

    [[nodiscard]] bool BytesStay() const noexcept { return m_BytesStay; }

    [[nodiscard]] std::size_t Position() const noexcept { return m_Position; }
    [[nodiscard]] std::size_t Length() const noexcept { return m_Bytes.size(); }
    [[nodiscard]] std::size_t Remaining() const noexcept { return m_Bytes.size() - m_Position; }

    /// Reads a value of its own width when that many bytes remain; else consumes nothing.
    template <class T>
    requires std::is_arithmetic_v<T>
    [[nodiscard]] bool TryRead(T& value) noexcept {
        static_assert(std::endian::native == std::endian::little, "the reader assumes a little-endian host");
        if (Remaining() < sizeof(T)) return false;
        std::memcpy(&value, m_Bytes.data() + m_Position, sizeof(T));
        m_Position += sizeof(T);
        return true;
    }

    /// The next `count` bytes, consumed; an empty span and nothing consumed when fewer remain.
    [[nodiscard]] std::span<const uint8_t> TryReadBytes(std::size_t count) noexcept {
        if (Remaining() < count) return {};
        auto bytes = m_Bytes.subspan(m_Position, count);
        m_Position += count;
        return bytes;
    }

    /// The bytes that remain, not consumed.
    [[nodiscard]] std::span<const uint8_t> Rest() const noexcept { return m_Bytes.subspan(m_Position); }

    /// The next byte without consuming it; -1 at the end.
    [[nodiscard]] int Peek(std::size_t offset = 0) const noexcept {
        return Remaining() > offset ? m_Bytes[m_Position + offset] : -1;
    }

    void Skip(std::size_t count) noexcept { m_Position += count < Remaining() ? count : Remaining(); }

private:
    std::span<const uint8_t> m_Bytes;
    std::size_t m_Position = 0;
    bool m_BytesStay = false;
};

}  // namespace VRAX::Engine::NetworkCommon
