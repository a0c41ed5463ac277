#pragma once
// A little-endian binary writer into a growing byte buffer, the target of the field encoder.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace VRAX::Engine::NetworkCommon {

class CBinaryWriter {
public:
    CBinaryWriter() = default;
    explicit CBinaryWriter(std::size_t initialCapacity) { m_Buffer.resize(initialCapacity); }

    /// Writes an integer or floating-point value in little-endian order at its own width.
    template <class T>
    requires std::is_arithmetic_v<T>
    void Write(T value) {
        static_assert(std::endian::native == std::endian::little, "the writer assumes a little-endian host");
        std::memcpy(Reserve(sizeof(T)), &value, sizeof(T));
    }

    void WriteBytes(std::span<const uint8_t> bytes) {
        if (!bytes.empty()) std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
    }
    void WriteBytes(const void* data, std::size_t size) {
        if (size != 0) std::memcpy(Reserve(size), data, size);
    }

    [[nodiscard]] std::size_t Size() const noexcept { return m_Size; }
    [[nodiscard]] std::span<const uint8_t> Bytes() const noexcept { return {m_Buffer.data(), m_Size}; }

    /// Hands the written bytes over; the writer is empty afterwards.
    [[nodiscard]] std::vector<uint8_t> TakeBytes() {
        m_Buffer.resize(m_Size);
        m_Size = 0;
        return std::move(m_Buffer);
    }

    /// Forgets the written bytes but keeps the buffer's memory for the next message.
    void Clear() noexcept { m_Size = 0; }

private:
    uint8_t* Reserve(std::size_t count) {
        if (m_Buffer.size() - m_Size < count) Grow(count);
        uint8_t* at = m_Buffer.data() + m_Size;
        m_Size += count;
        return at;
    }
    void Grow(std::size_t count);

    std::vector<uint8_t> m_Buffer;
    std::size_t m_Size = 0;
};

}  // namespace VRAX::Engine::NetworkCommon
