#pragma once
// A chest.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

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

    void Initialize(Frame& f, EntityRef entity, uint8_t roomId, int32_t itemId, int16_t itemIndex,
                    uint8_t chestIndex, QInGameItemType itemType, int32_t chestId);
    // Takes the match's opening time.
    void SpawnItemBox(Frame& f);
    // The views' open and close animations; the chest itself does not change.
    void ChestOpen(Frame& f, EntityRef player);
    void ChestClose(Frame& f, EntityRef player);
    // The item was taken: the chest stays, empty, without its trigger.
    void SetEmptyChest(Frame& f, EntityRef player);
    bool IsComplete() const { return State == QInteractionState::Complete; }
    void SetCollider(Frame& f, bool enabled);
};

}  // namespace sim
