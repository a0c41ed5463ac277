#pragma once
// One item record of the match (a value type that is also registered as a component).

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"
#include "simulation/ItemEffectGroup.h"

namespace sim {

struct EquipInGameItem;

struct InGameItemInfo {
    static constexpr int32_t HASH_START = 257;

    uint8_t ChestIndex{};
    uint8_t RoomIndex{};
    QInGameItemType ItemType{};
    int16_t UniqueIndex{};
    int32_t ChestID{};
    int32_t ItemID{};
    int64_t UserPID{};
    ItemEffectGroup itemEffectGroup{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("ChestIndex", self.ChestIndex);
        v("RoomIndex", self.RoomIndex);
        v("ItemType", self.ItemType);
        v("UniqueIndex", self.UniqueIndex);
        v("ChestID", self.ChestID);
        v("ItemID", self.ItemID);
        v("UserPID", self.UserPID);
        v("itemEffectGroup", self.itemEffectGroup);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<InGameItemInfo*>(p), s);
    }

    // The item leaves its chest and the record takes the item's effects with their current values.
    void UpdateInfo(const EquipInGameItem& item);
    // Whether no entry has a current first value above 0.
    static bool IsAllGroupItemEmpty(const ItemEffectGroup& effects);
};

}  // namespace sim
