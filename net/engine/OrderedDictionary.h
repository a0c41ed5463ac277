#pragma once
// The wire's dictionary kind: unique keys, enumerated in insertion order (the order in which its entries
// are encoded). Lookups go through a hash index so that a decoded map of any size stays linear.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace VRAX::Engine::NetworkCommon {

template <class K, class V>
class OrderedDictionary {
public:
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = typename std::vector<value_type>::iterator;

    OrderedDictionary() = default;
    OrderedDictionary(std::initializer_list<value_type> items) {
        for (const auto& item : items)
            Add(item.first, item.second);
    }

    /// Adds a new entry; a key that is already present is an error.
    void Add(K key, V value) {
        if (!TryAdd(std::move(key), std::move(value)))
            throw std::invalid_argument("An item with the same key has already been added.");
    }

    /// Adds a new entry unless the key is present; returns whether it was added.
    bool TryAdd(K key, V value) {
        auto [it, inserted] = m_Index.try_emplace(key, m_Items.size());
        if (!inserted) return false;
        m_Items.emplace_back(std::move(key), std::move(value));
        return true;
    }

    /// Sets the value under a key, adding the entry at the end when the key is new.
    void Set(const K& key, V value) {
        if (V* existing = Find(key)) {
            *existing = std::move(value);
            return;
        }
        Add(key, std::move(value));
    }

    bool Remove(const K& key) {
        auto it = m_Index.find(key);
        if (it == m_Index.end()) return false;
        m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(it->second));
        m_Index.clear();
        for (std::size_t i = 0; i < m_Items.size(); ++i)
            m_Index.emplace(m_Items[i].first, i);
        return true;
    }

    [[nodiscard]] V* Find(const K& key) {
        auto it = m_Index.find(key);
        return it == m_Index.end() ? nullptr : &m_Items[it->second].second;
    }
    [[nodiscard]] const V* Find(const K& key) const {
        auto it = m_Index.find(key);
        return it == m_Index.end() ? nullptr : &m_Items[it->second].second;
    }
    [[nodiscard]] bool ContainsKey(const K& key) const { return m_Index.contains(key); }

    void clear() {
        m_Items.clear();
        m_Index.clear();
    }
    void reserve(std::size_t n) {
        m_Items.reserve(n);
        m_Index.reserve(n);
    }
    [[nodiscard]] std::size_t size() const noexcept { return m_Items.size(); }
    [[nodiscard]] bool empty() const noexcept { return m_Items.empty(); }
    [[nodiscard]] const_iterator begin() const noexcept { return m_Items.begin(); }
    [[nodiscard]] const_iterator end() const noexcept { return m_Items.end(); }

    friend bool operator==(const OrderedDictionary& a, const OrderedDictionary& b) {
        return a.m_Items == b.m_Items;
    }

private:
    std::vector<value_type> m_Items;
    std::unordered_map<K, std::size_t> m_Index;
};

}  // namespace VRAX::Engine::NetworkCommon
