#pragma once
// The assets of a run by 64-bit id. The game flow fills it before the run starts, identically on every
// peer; the simulation only reads it. A lookup of a missing id, or of an id holding another kind of
// asset, answers null.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/lockstep/TypeKey.h"

namespace lockstep {

class AssetDatabase {
public:
    template <class T>
    void Add(int64_t id, std::shared_ptr<const T> asset) {
        m_assets[id] = Entry{TypeKey<T>(), std::move(asset)};
    }
    template <class T>
    [[nodiscard]] const T* Find(int64_t id) const {
        auto it = m_assets.find(id);
        if (it == m_assets.end() || it->second.Key != TypeKey<T>()) return nullptr;
        return static_cast<const T*>(it->second.Asset.get());
    }
    [[nodiscard]] size_t Count() const noexcept { return m_assets.size(); }

private:
    struct Entry {
        uint32_t Key = 0;
        std::shared_ptr<const void> Asset;
    };
    std::unordered_map<int64_t, Entry> m_assets;
};

}  // namespace lockstep
