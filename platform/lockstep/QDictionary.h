#pragma once
// A small dictionary of plain keys and values in the frame heap, kept as an array in insertion order
// (lookups are linear: these maps hold a handful of entries). Iteration is in insertion order, which is
// the same on every peer. Like QList, the view holds the owner's `Ptr` and updates it on growth.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/lockstep/QList.h"

namespace lockstep {

template <class K, class V>
class QDictionary {
public:
    struct Entry {
        K Key;
        V Value;
    };
    static_assert(std::is_trivially_copyable_v<Entry>, "frame-heap dictionaries hold plain values");

    QDictionary(FrameHeap& heap, Ptr& owner) noexcept : m_entries(heap, owner) {}

    [[nodiscard]] static Ptr Allocate(FrameHeap& heap, int32_t capacity) noexcept {
        return QList<Entry>::Allocate(heap, capacity);
    }
    void Free() noexcept { m_entries.Free(); }

    [[nodiscard]] bool IsNone() const noexcept { return m_entries.IsNone(); }
    [[nodiscard]] int32_t Count() const noexcept { return m_entries.Count(); }

    /// The value of `key` in place, or null.
    [[nodiscard]] V* GetPointer(const K& key) noexcept {
        int32_t i = Find(key);
        return i < 0 ? nullptr : &m_entries.GetPointer(i)->Value;
    }
    bool TryGetValue(const K& key, V* out) noexcept {
        V* v = GetPointer(key);
        if (v == nullptr) return false;
        if (out) *out = *v;
        return true;
    }
    [[nodiscard]] bool ContainsKey(const K& key) noexcept { return Find(key) >= 0; }
    /// Adds a new key; false when the key is already there (its value is kept) or the heap is full.
    bool Add(const K& key, const V& value) noexcept {
        if (Find(key) >= 0) return false;
        return m_entries.Add(Entry{key, value});
    }
    /// Adds or replaces.
    bool Set(const K& key, const V& value) noexcept {
        if (V* v = GetPointer(key)) {
            *v = value;
            return true;
        }
        return m_entries.Add(Entry{key, value});
    }
    /// Removes a key, keeping the order of the others.
    bool Remove(const K& key) noexcept { return m_entries.RemoveAt(Find(key)); }
    void Clear() noexcept { m_entries.Clear(); }

    Entry* begin() noexcept { return m_entries.begin(); }
    Entry* end() noexcept { return m_entries.end(); }

private:
    int32_t Find(const K& key) noexcept {
        int32_t n = m_entries.Count();
        for (int32_t i = 0; i < n; ++i) {
            if (m_entries.GetPointer(i)->Key == key) return i;
        }
        return -1;
    }

    QList<Entry> m_entries;
};

}  // namespace lockstep
