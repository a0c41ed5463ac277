#pragma once
// The frame heap: lists and small insertion-ordered dictionaries of trivially copyable values,
// addressed by 32-bit offsets (0 is none). Part of the frame's state: copied with the frame and
// serialised by content, so the checksum never depends on where a block sits.

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "simulation/FieldTypes.h"

namespace sim {

class FrameHeap {
public:
    template <class T>
    ListPtr<T> AllocateList(int32_t capacity) {
        static_assert(std::is_trivially_copyable_v<T>);
        ListPtr<T> ptr;
        ptr.Offset = NewBlock();
        m_Blocks[ptr.Offset].reserve(static_cast<size_t>(capacity > 0 ? capacity : 0) * sizeof(T));
        return ptr;
    }

    template <class K, class V>
    DictPtr<K, V> AllocateDictionary(int32_t capacity) {
        DictPtr<K, V> ptr;
        ptr.Offset = NewBlock();
        m_Blocks[ptr.Offset].reserve(static_cast<size_t>(capacity > 0 ? capacity : 0) * sizeof(Entry<K, V>));
        return ptr;
    }

    // Frees the block and sets the reference to none; a none reference is left alone.
    template <class P>
    requires IsHeapPtr<P>
    void Free(P& ptr) {
        if (ptr.IsNone()) return;
        m_Blocks.erase(ptr.Offset);
        ptr.Offset = 0;
    }

    bool Exists(HeapPtr ptr) const { return !ptr.IsNone() && m_Blocks.count(ptr.Offset) != 0; }

    // The list's elements; empty for none or an unknown offset.
    template <class T>
    std::span<T> List(ListPtr<T> ptr) {
        auto it = m_Blocks.find(ptr.Offset);
        if (ptr.IsNone() || it == m_Blocks.end()) return {};
        return {reinterpret_cast<T*>(it->second.data()), it->second.size() / sizeof(T)};
    }

    // Appends; false when the reference is none or unknown.
    template <class T>
    bool ListAdd(ListPtr<T> ptr, const T& value) {
        auto it = m_Blocks.find(ptr.Offset);
        if (ptr.IsNone() || it == m_Blocks.end()) return false;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        it->second.insert(it->second.end(), bytes, bytes + sizeof(T));
        return true;
    }

    template <class T>
    bool ListContains(ListPtr<T> ptr, const T& value) {
        for (const T& e : List(ptr))
            if (std::memcmp(&e, &value, sizeof(T)) == 0) return true;
        return false;
    }

    // Removes the element at index, keeping the order of the rest; false when out of range.
    template <class T>
    bool ListRemoveAt(ListPtr<T> ptr, size_t index) {
        auto it = m_Blocks.find(ptr.Offset);
        if (ptr.IsNone() || it == m_Blocks.end() || index >= it->second.size() / sizeof(T)) return false;
        auto first = it->second.begin() + static_cast<std::ptrdiff_t>(index * sizeof(T));
        it->second.erase(first, first + static_cast<std::ptrdiff_t>(sizeof(T)));
        return true;
    }

    // Empties the list, keeping its block.
    template <class T>
    void ListClear(ListPtr<T> ptr) {
        auto it = m_Blocks.find(ptr.Offset);
        if (!ptr.IsNone() && it != m_Blocks.end()) it->second.clear();
    }

    template <class K, class V>
    struct Entry {
        K Key;
        V Value;
    };

    template <class K, class V>
    std::span<Entry<K, V>> Dictionary(DictPtr<K, V> ptr) {
        auto it = m_Blocks.find(ptr.Offset);
        if (ptr.IsNone() || it == m_Blocks.end()) return {};
        return {reinterpret_cast<Entry<K, V>*>(it->second.data()), it->second.size() / sizeof(Entry<K, V>)};
    }

    // Adds or replaces; false when the reference is none or unknown.
    template <class K, class V>
    bool DictionarySet(DictPtr<K, V> ptr, const K& key, const V& value) {
        for (auto& e : Dictionary(ptr)) {
            if (e.Key == key) {
                e.Value = value;
                return true;
            }
        }
        auto it = m_Blocks.find(ptr.Offset);
        if (ptr.IsNone() || it == m_Blocks.end()) return false;
        Entry<K, V> entry{key, value};
        const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
        it->second.insert(it->second.end(), bytes, bytes + sizeof(entry));
        return true;
    }

    // The value under key in place, or null. Valid until the dictionary changes.
    template <class K, class V>
    V* DictionaryFind(DictPtr<K, V> ptr, const K& key) {
        for (auto& e : Dictionary(ptr))
            if (e.Key == key) return &e.Value;
        return nullptr;
    }

    // Removes the entry under key, keeping the order of the rest; false when there is none.
    template <class K, class V>
    bool DictionaryRemove(DictPtr<K, V> ptr, const K& key) {
        auto entries = Dictionary(ptr);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!(entries[i].Key == key)) continue;
            auto& block = m_Blocks.find(ptr.Offset)->second;
            auto first = block.begin() + static_cast<std::ptrdiff_t>(i * sizeof(Entry<K, V>));
            block.erase(first, first + static_cast<std::ptrdiff_t>(sizeof(Entry<K, V>)));
            return true;
        }
        return false;
    }

    // Total bytes held, for the dump.
    size_t BytesUsed() const {
        size_t n = 0;
        for (const auto& [offset, block] : m_Blocks)
            n += block.size();
        return n;
    }
    size_t BlockCount() const { return m_Blocks.size(); }

private:
    uint32_t NewBlock() {
        uint32_t offset = m_Next++;
        m_Blocks[offset];
        return offset;
    }

    std::map<uint32_t, std::vector<uint8_t>> m_Blocks;
    uint32_t m_Next = 1;
};

}  // namespace sim
