#pragma once
// Typed references to the game's settings assets: each holds the asset's 64-bit id, 0 meaning none.

#include <cstdint>
#include <string>
#include <type_traits>

#include "simulation/Fields.h"

namespace sim {

class GamePlaySettings;
class DynamicCreateObject;
class InGameItemData;
class AIConfigData;

// The framework's text form of an asset reference.
std::string AssetText(int64_t id);
inline std::string AssetText(AssetId id) {
    return AssetText(id.Id);
}

template <class Asset, int32_t HashConstant>
struct TypedAssetRef {
    static constexpr int32_t HASH_CONSTANT = HashConstant;
    int64_t Id = 0;

    constexpr bool IsNone() const { return Id == 0; }
    int32_t GetHashCode() const {
        return static_cast<int32_t>(static_cast<uint32_t>(HashInt64(Id)) +
                                    static_cast<uint32_t>(HashConstant));
    }
    std::string ToString() const { return AssetText(Id); }
    constexpr AssetId Untyped() const { return AssetId{Id}; }

    friend constexpr bool operator==(TypedAssetRef, TypedAssetRef) = default;
};

using AssetRefGamePlaySettings = TypedAssetRef<GamePlaySettings, 307>;
using AssetRefDynamicCreateObject = TypedAssetRef<DynamicCreateObject, 311>;
using AssetRefInGameItemData = TypedAssetRef<InGameItemData, 313>;
using AssetRefAIConfigData = TypedAssetRef<AIConfigData, 317>;

// Equality as an untyped comparison gives it: a reference of another type is never equal.
template <class A, class B>
constexpr bool AssetRefEquals(const A& a, const B& b) {
    if constexpr (std::is_same_v<A, B>)
        return a == b;
    else
        return false;
}

}  // namespace sim
