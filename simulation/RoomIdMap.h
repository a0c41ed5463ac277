#pragma once
// A small map keyed by room id (a byte) for the room registry.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace sim {

// A map from room id to V that iterates in insertion order; replacing a value keeps its place.
template <class V>
class RoomIdMap {
public:
    RoomIdMap() { m_Slot.fill(-1); }

    V* Find(uint8_t id) {
        const int16_t slot = m_Slot[id];
        return slot < 0 ? nullptr : &m_Entries[static_cast<size_t>(slot)].second;
    }
    const V* Find(uint8_t id) const {
        const int16_t slot = m_Slot[id];
        return slot < 0 ? nullptr : &m_Entries[static_cast<size_t>(slot)].second;
    }
    bool Contains(uint8_t id) const { return m_Slot[id] >= 0; }
    // The value under id, made empty on first use.
    V& operator[](uint8_t id) {
        if (m_Slot[id] < 0) {
            m_Slot[id] = static_cast<int16_t>(m_Entries.size());
            m_Entries.emplace_back(id, V{});
        }
        return m_Entries[static_cast<size_t>(m_Slot[id])].second;
    }
    void Remove(uint8_t id) {
        const int16_t slot = m_Slot[id];
        if (slot < 0) return;
        m_Entries.erase(m_Entries.begin() + slot);
        m_Slot[id] = -1;
        for (size_t i = static_cast<size_t>(slot); i < m_Entries.size(); ++i)
            m_Slot[m_Entries[i].first] = static_cast<int16_t>(i);
    }
    void Clear() {
        m_Entries.clear();
        m_Slot.fill(-1);
    }
    size_t Count() const { return m_Entries.size(); }
    auto begin() const { return m_Entries.begin(); }
    auto end() const { return m_Entries.end(); }

private:
    std::array<int16_t, 256> m_Slot;
    std::vector<std::pair<uint8_t, V>> m_Entries;
};

}  // namespace sim
