#pragma once
// A chest.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct ItemBox {
    static constexpr int32_t HASH_START = 263;

    uint8_t RoomID{};
    uint8_t UniqueChestIndex{};
    QInGameItemType InGameItemType{};
    QInteractionState State{};
    int16_t UniqueItemIndex{};
    int32_t ChestID{};
    int32_t ItemID{};
    EntityRef Entity{};
    FP DelayTime{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("RoomID", self.RoomID);
        v("UniqueChestIndex", self.UniqueChestIndex);
        v("InGameItemType", self.InGameItemType);
        v("State", self.State);
        v("UniqueItemIndex", self.UniqueItemIndex);
        v("ChestID", self.ChestID);
        v("ItemID", self.ItemID);
        v("Entity", self.Entity);
        v("DelayTime", self.DelayTime);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<ItemBox*>(p), s);
    }
};

}  // namespace sim
