#pragma once
// Little-endian readers and writers of the relay's wire format. Every message has one templated
// `Serialize(Stream&)` that both classes drive, so that reading and writing cannot drift apart.
// A read past the end, a length above its cap or a count above its cap sets a sticky error; the
// reader then yields zeros and empty values and never reads outside its buffer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace relay {

class WireWriter {
public:
    static constexpr bool kReading = false;

    template <class T>
    requires std::is_integral_v<T>
    void Value(const T& value) {
        using U = std::make_unsigned_t<T>;
        const U raw = static_cast<U>(value);
        for (size_t i = 0; i < sizeof(T); ++i)
            m_bytes.push_back(static_cast<uint8_t>(raw >> (8 * i)));
    }
    void Bool(const bool& value) { m_bytes.push_back(value ? 1 : 0); }
    /// A 16-bit length, then the bytes; a value above `cap` marks the writer failed.
    void Bytes(const std::vector<uint8_t>& value, size_t cap) {
        if (value.size() > cap || value.size() > 0xFFFF) {
            m_error = true;
            return;
        }
        Value(static_cast<uint16_t>(value.size()));
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    }
    void Text(const std::string& value, size_t cap) {
        if (value.size() > cap || value.size() > 0xFFFF) {
            m_error = true;
            return;
        }
        Value(static_cast<uint16_t>(value.size()));
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    }
    /// A 16-bit count, then each element through `item(stream, element)`.
    template <class T, class F>
    void List(const std::vector<T>& list, size_t cap, F&& item) {
        if (list.size() > cap || list.size() > 0xFFFF) {
            m_error = true;
            return;
        }
        Value(static_cast<uint16_t>(list.size()));
        for (const T& element : list)
            item(*this, const_cast<T&>(element));
    }

    [[nodiscard]] bool Error() const noexcept { return m_error; }
    [[nodiscard]] std::vector<uint8_t>& Data() noexcept { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_error = false;
};

class WireReader {
public:
    static constexpr bool kReading = true;

    explicit WireReader(std::span<const uint8_t> bytes) noexcept : m_bytes(bytes) {}

    template <class T>
    requires std::is_integral_v<T>
    void Value(T& value) {
        using U = std::make_unsigned_t<T>;
        if (!Need(sizeof(T))) {
            value = 0;
            return;
        }
        U raw = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            raw = static_cast<U>(raw | static_cast<U>(static_cast<U>(m_bytes[m_pos + i]) << (8 * i)));
        m_pos += sizeof(T);
        value = static_cast<T>(raw);
    }
    void Bool(bool& value) {
        uint8_t raw = 0;
        Value(raw);
        if (raw > 1) m_error = true;
        value = raw == 1;
    }
    void Bytes(std::vector<uint8_t>& value, size_t cap) {
        value.clear();
        uint16_t size = 0;
        Value(size);
        if (size > cap || !Need(size)) {
            m_error = true;
            return;
        }
        value.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos),
                     m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos + size));
        m_pos += size;
    }
    void Text(std::string& value, size_t cap) {
        value.clear();
        uint16_t size = 0;
        Value(size);
        if (size > cap || !Need(size)) {
            m_error = true;
            return;
        }
        value.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), size);
        m_pos += size;
    }
    template <class T, class F>
    void List(std::vector<T>& list, size_t cap, F&& item) {
        list.clear();
        uint16_t count = 0;
        Value(count);
        if (count > cap) {
            m_error = true;
            return;
        }
        for (uint16_t i = 0; i < count && !m_error; ++i) {
            T element{};
            item(*this, element);
            list.push_back(std::move(element));
        }
    }

    [[nodiscard]] bool Error() const noexcept { return m_error; }
    /// True when every byte was read and nothing failed.
    [[nodiscard]] bool Complete() const noexcept { return !m_error && m_pos == m_bytes.size(); }

private:
    bool Need(size_t n) {
        if (m_error || m_bytes.size() - m_pos < n) {
            m_error = true;
            return false;
        }
        return true;
    }
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_error = false;
};

}  // namespace relay
