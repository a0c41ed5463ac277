#pragma once
// Bit-packed stream that one Serialize function per type uses both to write and to read. Bits are
// stored least significant first within each byte, values least significant bit first, so byte-aligned
// integers read as little-endian. The written size rounds up to whole bytes.
//
// Errors are sticky: reading past the end, a string longer than what remains, or writing beyond the
// capacity sets Error(), yields zero values and never throws or touches memory out of bounds.
//
// Widths: byte 8, bool 1, int16 16, int32 32, int64 64, FP 64 (raw), double 64 (IEEE bits),
// entity 32 + 32 (index, version), asset ref 64, string: 1-bit null flag, 16-bit UTF-8 byte count,
// then the bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/lockstep/EntityRef.h"
#include "platform/lockstep/FP.h"
#include "platform/lockstep/FPQuaternion.h"
#include "platform/lockstep/FPVector2.h"
#include "platform/lockstep/FPVector3.h"

namespace lockstep {

class BitStream {
public:
    static constexpr size_t kUnlimited = SIZE_MAX;

    /// A stream in write mode that grows up to `capacityBytes`.
    explicit BitStream(size_t capacityBytes = kUnlimited) : m_capacityBits(ToBits(capacityBytes)) {}
    /// A stream in read mode over bytes that the caller keeps alive.
    explicit BitStream(std::span<const uint8_t> data) noexcept
        : m_reading(true), m_read(data.data()), m_capacityBits(ToBits(data.size())) {}

    [[nodiscard]] bool IsWriting() const noexcept { return !m_reading; }
    [[nodiscard]] bool IsReading() const noexcept { return m_reading; }
    [[nodiscard]] bool Error() const noexcept { return m_error; }
    /// Marks the stream as failed (a decoder found a value it refuses).
    void SetError() noexcept { m_error = true; }

    [[nodiscard]] size_t BitPosition() const noexcept { return m_bit; }
    [[nodiscard]] size_t BytesUsed() const noexcept { return (m_bit + 7) / 8; }
    [[nodiscard]] size_t BitsRemaining() const noexcept { return m_capacityBits - m_bit; }
    /// The bytes written so far (write mode).
    [[nodiscard]] std::span<const uint8_t> Written() const noexcept { return {m_write.data(), BytesUsed()}; }
    [[nodiscard]] std::vector<uint8_t> ToArray() const {
        return {m_write.begin(), m_write.begin() + BytesUsed()};
    }
    /// Empties a write stream and clears its error, keeping its buffer.
    void Reset() noexcept;

    /// Writes the low `bits` bits of `value` (1 to 64).
    void WriteBits(uint64_t value, int bits) noexcept;
    /// Reads `bits` bits (1 to 64); 0 with Error() set when fewer remain.
    uint64_t ReadBits(int bits) noexcept;
    /// Writes or reads an unsigned value of `bits` bits.
    void SerializeBits(uint64_t& value, int bits) noexcept;

    void Serialize(uint8_t& v) noexcept { SerializeUnsigned(v, 8); }
    void Serialize(int8_t& v) noexcept { SerializeSigned(v, 8); }
    void Serialize(bool& v) noexcept;
    void Serialize(int16_t& v) noexcept { SerializeSigned(v, 16); }
    void Serialize(uint16_t& v) noexcept { SerializeUnsigned(v, 16); }
    void Serialize(int32_t& v) noexcept { SerializeSigned(v, 32); }
    void Serialize(uint32_t& v) noexcept { SerializeUnsigned(v, 32); }
    void Serialize(int64_t& v) noexcept { SerializeSigned(v, 64); }
    void Serialize(uint64_t& v) noexcept { SerializeUnsigned(v, 64); }
    void Serialize(double& v) noexcept;
    void Serialize(FP& v) noexcept { Serialize(v.RawValue); }
    void Serialize(FPVector2& v) noexcept;
    void Serialize(FPVector3& v) noexcept;
    void Serialize(FPQuaternion& v) noexcept;
    void Serialize(EntityRef& v) noexcept;
    void Serialize(PlayerRef& v) noexcept { Serialize(v.Index); }
    void Serialize(AssetRef& v) noexcept { Serialize(v.Id); }
    template <class T>
    void Serialize(AssetRefOf<T>& v) noexcept {
        Serialize(v.Id);
    }
    /// A string that is never null (a null read gives the empty string).
    void Serialize(std::string& v);
    /// A string that may be null.
    void Serialize(std::optional<std::string>& v);
    /// `size` raw bytes, 8 bits each.
    void SerializeBytes(uint8_t* data, size_t size) noexcept;

private:
    static constexpr size_t ToBits(size_t bytes) noexcept {
        return bytes > SIZE_MAX / 8 ? SIZE_MAX : bytes * 8;
    }
    template <class T>
    void SerializeUnsigned(T& v, int bits) noexcept {
        if (m_reading) {
            v = static_cast<T>(ReadBits(bits));
        } else {
            WriteBits(static_cast<uint64_t>(v), bits);
        }
    }
    template <class T>
    void SerializeSigned(T& v, int bits) noexcept {
        if (m_reading) {
            v = static_cast<T>(ReadBits(bits));  // two's complement narrowing (defined in C++20)
        } else {
            WriteBits(static_cast<uint64_t>(static_cast<int64_t>(v)), bits);
        }
    }

    bool m_reading = false;
    bool m_error = false;
    const uint8_t* m_read = nullptr;
    std::vector<uint8_t> m_write;
    size_t m_bit = 0;
    size_t m_capacityBits;
};

}  // namespace lockstep
