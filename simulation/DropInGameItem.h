/*
 * Holds a floor item's data as a frame component, with one field list that visitors walk and entry
 * points for hashing and serialising it.
 */
#pragma once
// An item lying on the floor.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

struct DropInGameItem {
    static constexpr int32_t HASH_START = 253;

    uint8_t RoomID{};
    QInGameItemType InGameItemType{};
    int16_t UniqueIndex{};
    int32_t ItemID{};
    // The item's own entity, which OnGetItem destroys; it must be set through Initialize first.
    EntityRef Entity{};
    FP IdentifyTime{};

    // Self is deduced, so one list serves const and mutable items. A visitor sees the fields in
    // this order.
    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("RoomID", self.RoomID);
        v("InGameItemType", self.InGameItemType);
        v("UniqueIndex", self.UniqueIndex);
        v("ItemID", self.ItemID);
        v("Entity", self.Entity);
        v("IdentifyTime", self.IdentifyTime);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    // The cast is unchecked, so p must point to a DropInGameItem.
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<DropInGameItem*>(p), s);
    }

    void Initialize(Frame& f, EntityRef entity, int32_t itemId, int16_t itemIndex, QInGameItemType itemType,
                    FP identifyTime, uint8_t roomId);
    // A confirmed pick-up: the item leaves the floor.
    void OnGetItem(Frame& f, EntityRef player);
};

}  // namespace sim
