#pragma once
// The effects of an item: ten entries, those beyond the item's effects all zero.

#include <cstdint>

#include <array>
#include "simulation/Enums.h"
#include "simulation/Fields.h"
#include "simulation/ItemEffect.h"

namespace sim {

struct ItemEffectGroup {
    static constexpr int32_t HASH_START = 173;

    std::array<ItemEffect, 10> groupArray{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("groupArray", self.groupArray);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<ItemEffectGroup*>(p), s);
    }
};

}  // namespace sim
