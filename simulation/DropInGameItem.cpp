/*
 * Fills in a floor item's component and destroys the item's entity on pick-up, using the handle
 * that Initialize stored.
 */
#include "simulation/DropInGameItem.h"

#include "simulation/Frame.h"

namespace sim {

void DropInGameItem::Initialize(Frame& f, EntityRef entity, int32_t itemId, int16_t itemIndex,
                                QInGameItemType itemType, FP identifyTime, uint8_t roomId) {
    (void)f;
    Entity = entity;
    ItemID = itemId;
    UniqueIndex = itemIndex;
    InGameItemType = itemType;
    IdentifyTime = identifyTime;
    RoomID = roomId;
}

void DropInGameItem::OnGetItem(Frame& f, EntityRef player) {
    (void)player;
    // A pick-up whose entity is already gone does nothing.
    if (f.Exists(Entity)) f.Destroy(Entity);
}

}  // namespace sim
