#pragma once
// A list of bytes that a received message can keep without a copy: on the wire the same as a list of
// bytes (int32 count, then the bytes), but decoded into a message that holds its received data, it
// refers to those bytes instead of copying them. Built by a sender, it owns its bytes.
//
// A ByteList that refers to a message's data is valid while that message lives. Copying or moving it
// out of the message gives a ByteList that owns a copy of the bytes, so no ByteList outlives the
// bytes it shows.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace VRAX::Engine::NetworkCommon {

class ByteList {
public:
    ByteList() = default;
    // Owns `bytes`.
    ByteList(std::vector<std::uint8_t> bytes) noexcept  // NOLINT(google-explicit-constructor): a list
        : m_Owned(std::move(bytes)), m_Bytes(m_Owned) {}
    ByteList(std::initializer_list<std::uint8_t> bytes) : ByteList(std::vector<std::uint8_t>(bytes)) {}

    ByteList(const ByteList& other) : ByteList(other.ToVector()) {}
    ByteList(ByteList&& other) : ByteList(other.TakeOrCopy()) {}  // NOLINT: copies a borrowed list
    ByteList& operator=(const ByteList& other) {
        if (this != &other) Assign(other.m_Bytes);
        return *this;
    }
    ByteList& operator=(ByteList&& other) {  // NOLINT: copies a borrowed list
        if (this != &other) *this = ByteList(other.TakeOrCopy());
        return *this;
    }
    ByteList& operator=(std::vector<std::uint8_t> bytes) noexcept {
        m_Owned = std::move(bytes);
        m_Bytes = m_Owned;
        return *this;
    }
    ~ByteList() = default;

    // Owns a copy of `bytes`.
    void Assign(std::span<const std::uint8_t> bytes) {
        m_Owned.assign(bytes.begin(), bytes.end());
        m_Bytes = m_Owned;
    }
    // Refers to `bytes`, which the caller keeps for the life of this list (a message's own data).
    void Borrow(std::span<const std::uint8_t> bytes) noexcept {
        m_Owned.clear();
        m_Bytes = bytes;
    }
    void clear() noexcept {
        m_Owned.clear();
        m_Bytes = {};
    }
    // True when the list refers to bytes it does not own.
    [[nodiscard]] bool IsBorrowed() const noexcept {
        return !m_Bytes.empty() && m_Bytes.data() != m_Owned.data();
    }

    [[nodiscard]] const std::uint8_t* data() const noexcept { return m_Bytes.data(); }
    [[nodiscard]] std::size_t size() const noexcept { return m_Bytes.size(); }
    [[nodiscard]] bool empty() const noexcept { return m_Bytes.empty(); }
    [[nodiscard]] auto begin() const noexcept { return m_Bytes.begin(); }
    [[nodiscard]] auto end() const noexcept { return m_Bytes.end(); }
    [[nodiscard]] std::uint8_t operator[](std::size_t index) const noexcept { return m_Bytes[index]; }
    [[nodiscard]] std::span<const std::uint8_t> Bytes() const noexcept { return m_Bytes; }
    [[nodiscard]] std::vector<std::uint8_t> ToVector() const { return {m_Bytes.begin(), m_Bytes.end()}; }

    friend bool operator==(const ByteList& a, const ByteList& b) noexcept {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    // The owned bytes, taken; or a copy of borrowed ones.
    std::vector<std::uint8_t> TakeOrCopy() {
        if (IsBorrowed()) return ToVector();
        std::vector<std::uint8_t> owned = std::move(m_Owned);
        m_Owned.clear();
        m_Bytes = {};
        return owned;
    }

    std::vector<std::uint8_t> m_Owned;
    std::span<const std::uint8_t> m_Bytes;
};

}  // namespace VRAX::Engine::NetworkCommon
