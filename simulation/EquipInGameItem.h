#pragma once
// The item in one equipment slot of an agent; an empty slot is all zero.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"
#include "simulation/ItemEffectGroup.h"

namespace sim {

struct EquipInGameItem {
    static constexpr int32_t HASH_START = 179;

    QInGameItemType InGameItemType{};
    int16_t ItemUniqueIndex{};
    int32_t ItemID{};
    ItemEffectGroup itemEffectGroup{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("InGameItemType", self.InGameItemType);
        v("ItemUniqueIndex", self.ItemUniqueIndex);
        v("ItemID", self.ItemID);
        v("itemEffectGroup", self.itemEffectGroup);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<EquipInGameItem*>(p), s);
    }
};

}  // namespace sim
