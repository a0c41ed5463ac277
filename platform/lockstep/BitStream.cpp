/*
 * Packs values into a bit buffer and unpacks them again, with one cursor, m_bit, for both
 * directions. The Serialize overloads here end in WriteBits or ReadBits, which check mode, width
 * and remaining capacity before they touch memory or move the cursor. No type or field marks go
 * into the stream, so a reader must make the same calls with the same widths in the same order as
 * the writer.
 */
#include "platform/lockstep/BitStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lockstep {

// A read stream has an empty m_write but a moving cursor, hence the min; for it this only rewinds
// to the start.
void BitStream::Reset() noexcept {
    // Only the used bytes can be non-zero: writes OR into zeroed bytes.
    std::fill(m_write.begin(),
              m_write.begin() + static_cast<std::ptrdiff_t>(std::min(BytesUsed(), m_write.size())),
              uint8_t{0});
    // Cleared after the fill, because BytesUsed() is computed from it.
    m_bit = 0;
    m_error = false;
}

void BitStream::WriteBits(uint64_t value, int bits) noexcept {
    if (m_reading || m_error || bits <= 0 || bits > 64) {
        m_error = true;
        return;
    }
    // Subtracting keeps the test free of overflow even at unlimited capacity; m_bit never passes
    // m_capacityBits.
    if (static_cast<size_t>(bits) > m_capacityBits - m_bit) {
        m_error = true;
        return;
    }
    // Drops the sign extension of negative values, which would otherwise spill into the following
    // bits: an int16 of -1 arrives as 64 ones and leaves as 0xFFFF. A shift by 64 would be
    // undefined, so full width skips it.
    if (bits < 64) value &= (uint64_t{1} << bits) - 1;
    size_t byte = m_bit / 8;
    int offset = static_cast<int>(m_bit % 8);
    // Bytes touched, partial ones included: offset 5 with 12 bits ends at bit 17, so 3 bytes.
    size_t count = (static_cast<size_t>(offset + bits) + 7) / 8;
    if (m_write.size() < byte + count) m_write.resize(std::max(byte + count, m_write.size() * 2 + 64), 0);
    if constexpr (std::endian::native == std::endian::little) {
        if (offset == 0 && bits % 8 == 0) {  // the common case: whole bytes on a byte boundary
            std::memcpy(m_write.data() + byte, &value, static_cast<size_t>(bits / 8));
            m_bit += static_cast<size_t>(bits);
            return;
        }
    }
    // The value shifted to its bit offset spans at most nine bytes.
    UInt128 v = static_cast<UInt128>(value) << offset;
    uint8_t* out = m_write.data() + byte;
    // OR keeps the earlier bits of the first byte. At offset 3, the 3-bit value 5 becomes 40 and
    // fills bits 3 to 5.
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(out[i] | static_cast<uint8_t>(v >> (8 * i)));
    m_bit += static_cast<size_t>(bits);
}

uint64_t BitStream::ReadBits(int bits) noexcept {
    if (!m_reading || m_error || bits <= 0 || bits > 64 ||
        static_cast<size_t>(bits) > m_capacityBits - m_bit) {
        m_error = true;
        return 0;
    }
    size_t byte = m_bit / 8;
    int offset = static_cast<int>(m_bit % 8);
    size_t count = (static_cast<size_t>(offset + bits) + 7) / 8;
    const uint8_t* in = m_read + byte;
    if constexpr (std::endian::native == std::endian::little) {
        if (offset == 0 && bits % 8 == 0) {
            uint64_t value = 0;
            std::memcpy(&value, in, static_cast<size_t>(bits / 8));
            m_bit += static_cast<size_t>(bits);
            return value;
        }
    }
    // 64 bits at offset 7 reach bit 71, too wide for a uint64_t.
    UInt128 v = 0;
    for (size_t i = 0; i < count; ++i)
        v |= static_cast<UInt128>(in[i]) << (8 * i);
    m_bit += static_cast<size_t>(bits);
    // The shift removes earlier values' bits, the mask below those of later ones.
    uint64_t value = static_cast<uint64_t>(v >> offset);
    return bits < 64 ? value & ((uint64_t{1} << bits) - 1) : value;
}

void BitStream::SerializeBits(uint64_t& value, int bits) noexcept {
    if (m_reading) {
        value = ReadBits(bits);
    } else {
        WriteBits(value, bits);
    }
}

void BitStream::Serialize(bool& v) noexcept {
    if (m_reading) {
        v = ReadBits(1) != 0;
    } else {
        WriteBits(v ? 1 : 0, 1);
    }
}

void BitStream::Serialize(double& v) noexcept {
    uint64_t bits = std::bit_cast<uint64_t>(v);
    Serialize(bits);
    if (m_reading) v = std::bit_cast<double>(bits);
}

void BitStream::Serialize(FPVector2& v) noexcept {
    Serialize(v.X);
    Serialize(v.Y);
}

void BitStream::Serialize(FPVector3& v) noexcept {
    Serialize(v.X);
    Serialize(v.Y);
    Serialize(v.Z);
}

void BitStream::Serialize(FPQuaternion& v) noexcept {
    Serialize(v.X);
    Serialize(v.Y);
    Serialize(v.Z);
    Serialize(v.W);
}

void BitStream::Serialize(EntityRef& v) noexcept {
    Serialize(v.Index);
    Serialize(v.Version);
}

void BitStream::Serialize(std::optional<std::string>& v) {
    bool isNull = !v.has_value();
    Serialize(isNull);
    // A failed flag read gives false, so the length check below is what catches it and resets v.
    if (isNull) {
        if (m_reading) v.reset();
        return;
    }
    if (m_reading) {
        uint64_t length = ReadBits(16);
        // Tested before allocating, so a corrupt length never sizes the string.
        if (m_error || length * 8 > BitsRemaining()) {
            m_error = true;
            v.reset();
            return;
        }
        std::string s(static_cast<size_t>(length), '\0');
        for (auto& c : s)
            c = static_cast<char>(ReadBits(8));
        v = std::move(s);
    } else {
        if (v->size() > 0xFFFF) {
            m_error = true;
            return;
        }
        WriteBits(v->size(), 16);
        for (char c : *v)
            WriteBits(static_cast<uint8_t>(c), 8);
    }
}

void BitStream::Serialize(std::string& v) {
    std::optional<std::string> o;
    // When writing, the text is only lent to o and moved back below, so the caller's string
    // survives.
    if (!m_reading) o = std::move(v);
    Serialize(o);
    v = o ? std::move(*o) : std::string{};
}

void BitStream::SerializeBytes(uint8_t* data, size_t size) noexcept {
    if (m_reading) {
        // Checked as a whole, so a short stream yields all zeros instead of a partly filled
        // buffer.
        if (size * 8 > BitsRemaining()) {
            m_error = true;
            std::memset(data, 0, size);
            return;
        }
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(ReadBits(8));
    } else {
        for (size_t i = 0; i < size; ++i)
            WriteBits(data[i], 8);
    }
}

}  // namespace lockstep
