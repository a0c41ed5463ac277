/*
 * Runs a chest from set-up to emptied: Initialize stores its identity and opening delay, opening
 * and closing only raise animation events, and SetEmptyChest ends its use. Initialize has to come
 * first, since the events and the collider lookup go through Entity.
 */
#include "simulation/ItemBox.h"

#include "platform/lockstep/PhysicsCollider3D.h"
#include "simulation/Frame.h"
#include "simulation/ItemManager.h"

namespace sim {

void ItemBox::Initialize(Frame& f, EntityRef entity, uint8_t roomId, int32_t itemId, int16_t itemIndex,
                         uint8_t chestIndex, QInGameItemType itemType, int32_t chestId) {
    Entity = entity;
    RoomID = roomId;
    ItemID = itemId;
    UniqueItemIndex = itemIndex;
    UniqueChestIndex = chestIndex;
    InGameItemType = itemType;
    ChestID = chestId;
    SpawnItemBox(f);
}

void ItemBox::SpawnItemBox(Frame& f) {
    // Without an ItemManager the delay keeps its previous value.
    if (const ItemManager* items = f.TryGetSingleton<ItemManager>()) DelayTime = items->ChestDelayTime;
}

void ItemBox::ChestOpen(Frame& f, EntityRef player) {
    f.Events.ItemBoxAnimation(Entity, player, true);
}

void ItemBox::ChestClose(Frame& f, EntityRef player) {
    f.Events.ItemBoxAnimation(Entity, player, false);
}

void ItemBox::SetEmptyChest(Frame& f, EntityRef player) {
    // A chest that is already complete returns here, so the completion event is not raised again.
    if (IsComplete()) return;
    State = QInteractionState::Complete;
    UniqueItemIndex = 0;
    SetCollider(f, false);
    f.Events.InteractionObject(player, QInteractionType::Box, QInteractionState::Complete, Entity, 0, RoomID);
}

void ItemBox::SetCollider(Frame& f, bool enabled) {
    // An entity without a collider is simply skipped.
    if (auto* collider = f.TryGet<lockstep::PhysicsCollider3D>(Entity)) collider->SetEnabled(enabled);
}

}  // namespace sim
