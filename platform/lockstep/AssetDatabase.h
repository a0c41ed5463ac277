#pragma once
// The assets of a run by 64-bit id. The game flow fills it before the run starts, identically on every
// peer; the simulation only reads it. A lookup of a missing id, or of an id holding another kind of
// asset, answers null.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>

#include "platform/lockstep/Asset.h"
#include "platform/lockstep/TypeKey.h"

namespace lockstep {

class AssetDatabase {
public:
    // Adds or replaces the asset under id with the checksum of its content; an Asset brings its own.
    template <class T>
    void Add(int64_t id, std::shared_ptr<const T> asset) {
        uint64_t checksum = 0;
        if constexpr (std::is_base_of_v<Asset, T>) checksum = asset ? asset->ContentChecksum : 0;
        Add<T>(id, std::move(asset), checksum);
    }
    template <class T>
    void Add(int64_t id, std::shared_ptr<const T> asset, uint64_t contentChecksum) {
        m_assets[id] = Entry{TypeKey<T>(), contentChecksum, std::move(asset)};
    }
    // The checksum of the content of the asset under id; 0 for none or when not known.
    [[nodiscard]] uint64_t ContentChecksum(int64_t id) const {
        auto it = m_assets.find(id);
        return it == m_assets.end() ? 0 : it->second.Checksum;
    }
    template <class T>
    [[nodiscard]] const T* Find(int64_t id) const {
        auto it = m_assets.find(id);
        if (it == m_assets.end() || it->second.Key != TypeKey<T>()) return nullptr;
        return static_cast<const T*>(it->second.Asset.get());
    }
    [[nodiscard]] size_t Count() const noexcept { return m_assets.size(); }
    /// Whether some asset of type T satisfies `test` (asked in no particular order).
    template <class T, class Test>
    [[nodiscard]] bool Any(Test&& test) const {
        for (const auto& [id, entry] : m_assets) {
            if (entry.Key == TypeKey<T>() && test(*static_cast<const T*>(entry.Asset.get()))) return true;
        }
        return false;
    }

private:
    struct Entry {
        uint32_t Key = 0;
        uint64_t Checksum = 0;
        std::shared_ptr<const void> Asset;
    };
    std::unordered_map<int64_t, Entry> m_assets;
};

}  // namespace lockstep
