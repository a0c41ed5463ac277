#pragma once
// A growable list of plain values in the frame heap. A component or the globals block holds the list's
// `Ptr`; the QList view holds the address of that field, so when the list grows and its block moves the
// field is updated in place. Adding to a list that is none allocates it. Order is kept by RemoveAt and
// Remove. An index outside the list reads as a zero value and a write to it is discarded (and logged),
// so game code never touches memory outside the block.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/Log.h"

namespace lockstep {

namespace detail {
struct CollectionHeader {
    int32_t Count;
    int32_t Capacity;
};
}  // namespace detail

template <class T>
class QList {
    static_assert(std::is_trivially_copyable_v<T>, "frame-heap lists hold plain values");
    static_assert(alignof(T) <= FrameHeap::kAlignment, "element alignment above the heap's");

public:
    static constexpr int32_t kDefaultCapacity = 4;

    QList(FrameHeap& heap, Ptr& owner) noexcept : m_heap(&heap), m_owner(&owner) {}

    /// A new empty list with room for `capacity` elements; none when the heap is full.
    [[nodiscard]] static Ptr Allocate(FrameHeap& heap, int32_t capacity) noexcept {
        if (capacity < 1) capacity = 1;
        uint32_t offset =
            heap.Allocate(sizeof(detail::CollectionHeader) + sizeof(T) * static_cast<size_t>(capacity));
        if (offset != 0) Header(heap.Resolve(offset))->Capacity = capacity;
        return Ptr{offset};
    }
    /// Frees the list and sets the owner to none.
    void Free() noexcept {
        m_heap->Free(m_owner->Offset);
        *m_owner = Ptr{};
    }

    [[nodiscard]] bool IsNone() const noexcept { return Block() == nullptr; }
    [[nodiscard]] int32_t Count() const noexcept {
        auto* b = Block();
        return b ? Header(b)->Count : 0;
    }
    [[nodiscard]] int32_t Capacity() const noexcept {
        auto* b = Block();
        return b ? Header(b)->Capacity : 0;
    }

    [[nodiscard]] T* GetPointer(int32_t index) noexcept {
        uint8_t* b = Block();
        if (b == nullptr || index < 0 || index >= Header(b)->Count) return nullptr;
        return Items(b) + index;
    }
    T& operator[](int32_t index) noexcept {
        if (T* p = GetPointer(index)) return *p;
        Log::Error("QList index {0} out of range (count {1})", index, Count());
#if LOCKSTEP_STRICT_CHECKS
        // Developer builds stop here, so that a test meets the fault where it happens.
        std::fprintf(stderr, "QList index %d out of range (count %d)\n", index, Count());
        std::abort();
#endif
        // Release builds keep the match going: the write lands in a scratch value and is lost.
        static thread_local T scratch;
        scratch = T{};
        return scratch;
    }
    [[nodiscard]] T Get(int32_t index) const noexcept {
        const uint8_t* b = Block();
        if (b == nullptr || index < 0 || index >= Header(b)->Count) return T{};
        return Items(b)[index];
    }

    /// Appends; grows (doubling) when full. False only when the heap is full.
    bool Add(const T& value) noexcept {
        uint8_t* b = Block();
        if (b == nullptr) {
            *m_owner = Allocate(*m_heap, kDefaultCapacity);
            b = Block();
            if (b == nullptr) return false;
        }
        if (Header(b)->Count == Header(b)->Capacity && !Grow(Header(b)->Capacity * 2)) return false;
        b = Block();
        Items(b)[Header(b)->Count++] = value;
        return true;
    }
    /// Removes the element at `index`, keeping the order of the others.
    bool RemoveAt(int32_t index) noexcept {
        uint8_t* b = Block();
        if (b == nullptr || index < 0 || index >= Header(b)->Count) return false;
        T* items = Items(b);
        int32_t tail = Header(b)->Count - index - 1;
        if (tail > 0) std::memmove(items + index, items + index + 1, sizeof(T) * static_cast<size_t>(tail));
        --Header(b)->Count;
        return true;
    }
    /// Removes the first element equal to `value`.
    bool Remove(const T& value) noexcept {
        return RemoveAt(IndexOf(value));
    }
    [[nodiscard]] int32_t IndexOf(const T& value) const noexcept {
        const uint8_t* b = Block();
        if (b == nullptr) return -1;
        for (int32_t i = 0; i < Header(b)->Count; ++i) {
            if (Items(b)[i] == value) return i;
        }
        return -1;
    }
    [[nodiscard]] bool Contains(const T& value) const noexcept {
        return IndexOf(value) >= 0;
    }
    void Clear() noexcept {
        if (uint8_t* b = Block()) Header(b)->Count = 0;
    }

    T* begin() noexcept {
        uint8_t* b = Block();
        return b ? Items(b) : nullptr;
    }
    T* end() noexcept {
        uint8_t* b = Block();
        return b ? Items(b) + Header(b)->Count : nullptr;
    }

private:
    static detail::CollectionHeader* Header(uint8_t* b) noexcept {
        return reinterpret_cast<detail::CollectionHeader*>(b);
    }
    static const detail::CollectionHeader* Header(const uint8_t* b) noexcept {
        return reinterpret_cast<const detail::CollectionHeader*>(b);
    }
    static T* Items(uint8_t* b) noexcept {
        return reinterpret_cast<T*>(b + sizeof(detail::CollectionHeader));
    }
    static const T* Items(const uint8_t* b) noexcept {
        return reinterpret_cast<const T*>(b + sizeof(detail::CollectionHeader));
    }
    uint8_t* Block() const noexcept {
        uint8_t* b = m_heap->Resolve(m_owner->Offset);
        // A block too small for its own header counts is corrupt; treat it as none.
        if (b != nullptr) {
            auto* h = Header(b);
            size_t room = (m_heap->BlockSize(m_owner->Offset) - sizeof(detail::CollectionHeader)) / sizeof(T);
            if (h->Capacity < 0 || static_cast<size_t>(h->Capacity) > room || h->Count < 0 ||
                h->Count > h->Capacity) {
                return nullptr;
            }
        }
        return b;
    }
    bool Grow(int32_t capacity) noexcept {
        Ptr grown = Allocate(*m_heap, capacity);
        if (grown.IsNone()) return false;
        uint8_t* from = Block();
        uint8_t* to = m_heap->Resolve(grown.Offset);
        int32_t count = Header(from)->Count;
        std::memcpy(Items(to), Items(from), sizeof(T) * static_cast<size_t>(count));
        Header(to)->Count = count;
        m_heap->Free(m_owner->Offset);
        *m_owner = grown;
        return true;
    }

    FrameHeap* m_heap;
    Ptr* m_owner;
};

}  // namespace lockstep
