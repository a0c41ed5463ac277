// The agent's interactions with chests, dropped items and doors: noticing them in reach, the timed
// interaction the input starts, the offered item list, the pick-up request to the game server and the
// confirmed pick-up that changes the equipment.
#include <string>

#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/DropInGameItem.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/ItemBox.h"
#include "simulation/ItemManager.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"
#include "simulation/TeleportRoom.h"

namespace sim {

namespace {

// Compares squared distances, which avoids a square root. The raw reach 0x50000 is 327680, or 5
// with 16 fractional bits, so the limit is 25. The edge is included: an offset of (3, 0, 4) gives
// 9 + 16 = 25 and passes. Height counts like the other axes.
bool WithinOffer(FPVector3 a, FPVector3 b) {
    const FP reach = FP::FromRaw(Agent::OFFER_DISTANCE_RAW);
    return FPVector3::DistanceSquared(a, b) <= reach * reach;
}

// Entities without an AIUnit, such as human players, are passed over, so callers need not check
// who is acting.
void ReportToBot(Frame& f, EntityRef entity, bool success) {
    if (AIUnit* unit = f.TryGet<AIUnit>(entity)) unit->ExecutedInteraction(f, success);
}

}  // namespace

// The first match in the listed order wins, and the caller gets a copy, so changing the result
// does not change the worn item.
EquipInGameItem Agent::GetItem(int16_t uniqueIndex) const {
    for (const EquipInGameItem* item :
         {&RHandEquipInfo, &LHandEquipInfo, &CapeEquipInfo, &HeadEquipInfo, &FeetEquipInfo})
        if (item->ItemUniqueIndex == uniqueIndex) return *item;
    return {};
}

// EquipSlot has no const form, hence the cast. The pointer is only read and copied here, which
// keeps the const promise; writing through it would break that.
EquipInGameItem Agent::GetItem(QInGameItemType itemType) const {
    const EquipInGameItem* item = const_cast<Agent*>(this)->EquipSlot(itemType);
    return item ? *item : EquipInGameItem{};
}

// All three parts must be idle. A timer of -1 passes, and a set type or target blocks a new
// interaction even when no time is running.
bool Agent::IsAbleInteraction() const {
    return InteractionType == QInteractionType::None && InteractionEntity == EntityRef::None &&
           InteractionTimer <= FP::Zero;
}

// The flag falls even when there is no list yet. The list is emptied in place, so the handle stays
// the same and can be filled again.
void Agent::InitViewItemList(Frame& f) {
    ViewInteractionItemList = false;
    if (!ListInteractionItemPtr.IsNone()) f.List(ListInteractionItemPtr).Clear();
}

// The time must be above zero for UpdateInteraction to count it down and complete the interaction.
void Agent::SetInteractionTime(Frame& f, EntityRef entity, FP time, bool keepControl) {
    InteractionTimer = time;
    if (keepControl) return;
    if (PlayerMove* move = f.TryGet<PlayerMove>(entity)) move->SetInteraction(f, time);
}

// Sorts the input by sign. A choice of 17 asks for the item with unique index 17, and 0 returns at
// once and leaves an open offer standing. Negative choices withdraw the offer before they are
// looked at, since a new interaction replaces it.
void Agent::OnInteraction(Frame& f, AgentFilter& filter, int16_t choice) {
    if (choice > 0) {
        SendGetItem(f, filter, choice);
        return;
    }
    if (choice == 0) return;
    InitViewItemList(f);
    const EntityRef self = filter.Entity;
    if (choice == USE_DOOR) {
        // Also covers an empty reference or an entity that is no longer a door. The return comes
        // before any interaction field is written, so the agent stays as it was apart from the
        // emptied list.
        if (!f.Has<TeleportRoom>(ViewInteractionObject)) return;
        InteractionType = QInteractionType::TeleportRoom;
        InteractionTimer = -FP::_1;
        InteractionEntity = ViewInteractionObject;
        SetInteractionTime(f, self, f.Run().Common.DoorOpenTime, false);
        f.Events.InteractionObject(self, QInteractionType::TeleportRoom, QInteractionState::Start,
                                   InteractionEntity, 0, RoomID);
        InitViewInteraction();
        return;
    }
    // Other negative values, such as -3, end here too, having only cleared the offer.
    if (choice != USE_ITEM_IN_REACH || ViewInteractionItem == EntityRef::None) return;
    QInteractionType type = QInteractionType::None;
    FP time{};
    // The kind of the entity decides both the interaction type and its duration. An entity that is
    // neither box nor dropped item starts nothing.
    if (const ItemBox* box = f.TryGet<ItemBox>(ViewInteractionItem)) {
        type = QInteractionType::Box;
        time = box->DelayTime;
    } else if (const DropInGameItem* item = f.TryGet<DropInGameItem>(ViewInteractionItem)) {
        type = QInteractionType::Item;
        time = item->IdentifyTime;
    } else {
        return;
    }
    // The target must be copied before InitViewInteraction below clears the reference it comes
    // from.
    InteractionEntity = ViewInteractionItem;
    InteractionType = type;
    InteractionTimer = -FP::_1;
    SetInteractionTime(f, self, time, false);
    f.Events.InteractionObject(self, type, QInteractionState::Start, InteractionEntity, 0, RoomID);
    InitViewInteraction();
}

void Agent::UpdateInteraction(Frame& f, AgentFilter& filter) {
    if (InteractionTimer <= FP::Zero) return;
    InteractionTimer -= f.DeltaTime();
    if (InteractionTimer <= FP::Zero) CompleteInteractionTime(f, filter.Entity, filter.Transform);
}

// Finishes the interaction by its type and then returns to idle whatever the outcome. The target
// may have vanished or the agent may have died since the start, so both are checked again here,
// and the closing event is raised either way.
void Agent::CompleteInteractionTime(Frame& f, EntityRef entity, const Transform3D* transform) {
    // Comes before any check, so movement is released even when the interaction itself fails.
    if (PlayerMove* move = f.TryGet<PlayerMove>(entity)) move->SetInteraction(f, FP::Zero);
    const bool alive = AgentState == QAgentState::Alive;
    // Items and chests are offered around the agent only when its position is known.
    const bool located = transform != nullptr;
    const FPVector3 position = located ? transform->Position : FPVector3{};
    // Appends without looking for duplicates. The cases below must therefore leave out the index
    // they have already offered.
    auto offer = [&](int16_t index) { f.List(ListInteractionItemPtr).Add(index); };

    switch (InteractionType) {
        case QInteractionType::Box: {
            if (ItemBox* box = f.TryGet<ItemBox>(InteractionEntity); box && alive) {
                // Opening comes before the index and completeness are read, so the offer reflects
                // the box as it is after opening.
                box->ChestOpen(f, entity);
                const int16_t boxItem = box->UniqueItemIndex;
                if (!box->IsComplete()) offer(boxItem);
                if (located) {
                    f.ForEach<DropInGameItem>([&](EntityRef e, DropInGameItem& item) {
                        const Transform3D* at = f.TryGetConst<Transform3D>(e);
                        // Leaves out a dropped item with the box's own index, which would
                        // otherwise appear twice, and items without a Transform3D, whose distance
                        // cannot be measured.
                        if (item.UniqueIndex != boxItem && at && WithinOffer(at->Position, position))
                            offer(item.UniqueIndex);
                    });
                }
                // Judged by the count because a completed box with nothing lying nearby offers
                // nothing. The list then stays hidden.
                ViewInteractionItemList = f.List(ListInteractionItemPtr).Count() > 0;
            }
            f.Events.InteractionObject(entity, QInteractionType::Box, QInteractionState::None,
                                       InteractionEntity, 0, RoomID);
            ReportToBot(f, entity, alive);
            InitViewInteraction();
            break;
        }
        case QInteractionType::Item: {
            if (const DropInGameItem* picked = f.TryGet<DropInGameItem>(InteractionEntity); picked && alive) {
                // No count is needed here, as the picked item itself is always added to the list
                // just below.
                ViewInteractionItemList = true;
                const int16_t itemIndex = picked->UniqueIndex;
                const EntityRef pickedEntity = InteractionEntity;
                offer(itemIndex);
                if (located) {
                    f.ForEach<DropInGameItem>([&](EntityRef e, DropInGameItem& item) {
                        const Transform3D* at = f.TryGetConst<Transform3D>(e);
                        if (e != pickedEntity && at && WithinOffer(at->Position, position))
                            offer(item.UniqueIndex);
                    });
                    // Boxes within reach are opened along with the picked item, and those not yet
                    // complete add their content to the same offer.
                    f.ForEach<ItemBox>([&](EntityRef e, ItemBox& box) {
                        const Transform3D* at = f.TryGetConst<Transform3D>(e);
                        if (box.UniqueItemIndex == itemIndex || !at || !WithinOffer(at->Position, position))
                            return;
                        box.ChestOpen(f, entity);
                        if (!box.IsComplete()) offer(box.UniqueItemIndex);
                    });
                }
            }
            f.Events.InteractionObject(entity, QInteractionType::Item, QInteractionState::None,
                                       InteractionEntity, 0, RoomID);
            ReportToBot(f, entity, alive);
            InitViewInteraction();
            break;
        }
        case QInteractionType::TeleportRoom: {
            const EntityRef door = InteractionEntity;
            const TeleportRoom* teleport = f.TryGet<TeleportRoom>(door);
            const uint8_t from = RoomID;
            const uint8_t to = teleport ? teleport->MoveRoomID : uint8_t{0};
            // The passage needs a living agent, a door that still exists, a destination other than
            // room 0 and a spawn point found there. If one is lacking, arrival stays empty and the
            // agent remains in its room.
            const EntityRef arrival = alive && teleport && to != 0 ? RoomCheck::GetPlayerSpawnPointEntity(
                                                                         f, to, teleport->GetNextMoveType())
                                                                   : EntityRef::None;
            const bool passed = arrival != EntityRef::None;
            if (passed) {
                // The room change is made while RoomID still holds the old room. The action then
                // sends both numbers as text: moving from room 3 to room 7 gives "3,7".
                RoomCheck::ChangeRoomAgent(f, entity, from, to);
                GamePlay::SendPlayerAction(f, entity, PID, std::to_string(from) + "," + std::to_string(to),
                                           QActionType::MoveRoom);
                // Spawn point and room are set before the state changes to RespawnWait, so the
                // agent waits with its new place already known. The event below carries the new
                // room, while the one for a failed passage carries the old.
                SpawnPointEntity = arrival;
                RoomID = to;
                SetAgentState(f, entity, QAgentState::RespawnWait, f.Run().Common.PlayerRoomOutTime);
                f.Events.InteractionObject(entity, QInteractionType::TeleportRoom,
                                           QInteractionState::Complete, door, 0, RoomID);
            } else {
                f.Events.InteractionObject(entity, QInteractionType::TeleportRoom, QInteractionState::None,
                                           door, 0, RoomID);
            }
            ReportToBot(f, entity, passed);
            InitViewInteraction();
            break;
        }
        default:
            break;
    }
    // Shared by all cases, the default included. These values make IsAbleInteraction true again.
    InteractionType = QInteractionType::None;
    InteractionEntity = EntityRef::None;
    InteractionTimer = -FP::_1;
}

// Can be called on an idle agent: the event and the bot report depend on a running type, while the
// resets run regardless. The event goes first because it still needs the type that is cleared
// further down.
void Agent::CancelInteraction(Frame& f, EntityRef entity) {
    if (InteractionType != QInteractionType::None) {
        f.Events.InteractionObject(entity, InteractionType, QInteractionState::None, EntityRef::None, 0,
                                   RoomID);
        ReportToBot(f, entity, false);
    }
    if (PlayerMove* move = f.TryGet<PlayerMove>(entity)) move->SetInteraction(f, FP::Zero);
    InitViewInteraction();
    InitViewItemList(f);
    InteractionType = QInteractionType::None;
    InteractionEntity = EntityRef::None;
    InteractionTimer = -FP::_1;
}

// Withdraws whatever depended on the thing now out of reach: the reference to it, an interaction
// running on it and its entry in the offer. Finished agents, an ended game and static contacts are
// ignored.
void Agent::OnTriggerExit3D(Frame& f, const lockstep::ContactInfo3D& info) {
    if (IsFinished() || IsGameEnd(f) || info.IsStatic) return;
    const EntityRef self = info.Entity;
    const EntityRef other = info.Other;
    auto removeOffered = [&](int16_t index) {
        lockstep::QList<int16_t> list = f.List(ListInteractionItemPtr);
        return list.Remove(index);
    };
    // Lowers the flag when the last entry is gone, so an empty list is not left showing.
    auto clearWhenEmpty = [&] {
        if (f.List(ListInteractionItemPtr).Count() == 0) InitViewItemList(f);
    };
    if (ItemBox* box = f.TryGet<ItemBox>(other)) {
        if (ViewInteractionItem == other) ViewInteractionItem = EntityRef::None;
        // Leaving the target ends the interaction. Cancelling has already emptied the offer, so
        // there is no entry left to remove.
        if (InteractionEntity == other) {
            CancelInteraction(f, self);
            return;
        }
        if (!ViewInteractionItemList) return;
        // The entry is removed first, and completeness matters only if it was there. Walking away
        // from an offered, incomplete box withdraws the whole offer and closes the box, not just
        // its one entry.
        if (removeOffered(box->UniqueItemIndex) && !box->IsComplete()) {
            CancelInteraction(f, self);
            box->ChestClose(f, self);
        }
        clearWhenEmpty();
    } else if (const DropInGameItem* item = f.TryGet<DropInGameItem>(other)) {
        if (ViewInteractionItem == other) ViewInteractionItem = EntityRef::None;
        if (InteractionEntity == other) {
            CancelInteraction(f, self);
            return;
        }
        if (!ViewInteractionItemList) return;
        // Only this item's entry goes. With 4, 9 and 12 offered, leaving item 9 keeps 4 and 12
        // available.
        removeOffered(item->UniqueIndex);
        clearWhenEmpty();
    } else if (f.Has<TeleportRoom>(other)) {
        if (ViewInteractionObject == other) ViewInteractionObject = EntityRef::None;
        if (InteractionEntity == other) CancelInteraction(f, self);
    }
}

// Finds the equipment slot the item belongs to, first among dropped items and then in boxes, and
// sends the request. The agent's equipment is untouched here; only the offer is withdrawn, whether
// or not the item was found.
void Agent::SendGetItem(Frame& f, AgentFilter& filter, int16_t uniqueIndex) {
    const EntityRef self = filter.Entity;
    QInGameItemType slot = QInGameItemType::None;
    f.ForEach<DropInGameItem>([&](EntityRef, DropInGameItem& item) {
        if (item.UniqueIndex == uniqueIndex && item.InGameItemType != QInGameItemType::None)
            slot = item.InGameItemType;
        return slot == QInGameItemType::None;
    });
    if (slot == QInGameItemType::None) {
        bool matched = false;
        f.ForEach<ItemBox>([&](EntityRef, ItemBox& box) {
            if (box.UniqueItemIndex != uniqueIndex) {
                // The search has an effect of its own: a box visited without a match gets
                // ChestClose for this agent.
                box.ChestClose(f, self);
                return true;
            }
            // A completed box is no source for the item, so the search goes on past it.
            if (box.IsComplete()) return true;
            matched = true;
            slot = box.InGameItemType;
            return false;
        });
        // Without a known slot no request is sent, because the worn item to name in it could not
        // be determined.
        if (!matched || slot == QInGameItemType::None) {
            InitViewItemList(f);
            return;
        }
    }
    // The message holds the wanted index, followed by that of the worn item if the slot is filled:
    // "17" for an empty slot, "17,4" when item 4 is worn there.
    std::string value = std::to_string(uniqueIndex);
    if (const EquipInGameItem* current = EquipSlot(slot); current && current->ItemID > 0)
        value += "," + std::to_string(current->ItemUniqueIndex);
    GamePlay::SendPlayerAction(f, self, PID, value, QActionType::GetItem);
    InitViewItemList(f);
}

// Takes the item from the floor or from a box, drops what the agent wore in that slot, and then
// equips the new one. Without an ItemManager nothing happens.
void Agent::OnInGameItemChange(Frame& f, EntityRef entity, int16_t uniqueIndex) {
    ItemManager* items = f.TryGetSingleton<ItemManager>();
    if (!items) return;
    QInGameItemType taken = QInGameItemType::None;
    bool matched = false;

    // The loop only notes the entity, and the pick-up runs after it, so OnGetItem does not act on
    // the items while they are being iterated.
    EntityRef lying = EntityRef::None;
    f.ForEach<DropInGameItem>([&](EntityRef e, DropInGameItem& item) {
        if (item.UniqueIndex != uniqueIndex) return true;
        lying = e;
        return false;
    });
    if (lying != EntityRef::None) {
        matched = true;
        // Works on a copy, which stays valid even if the component goes away during OnGetItem.
        DropInGameItem item = *f.TryGet<DropInGameItem>(lying);
        taken = item.InGameItemType;
        item.OnGetItem(f, entity);
    }
    // Boxes are also searched when the dropped item was found but names no slot.
    if (!matched || taken == QInGameItemType::None) {
        f.ForEach<ItemBox>([&](EntityRef, ItemBox& box) {
            if (box.UniqueItemIndex != uniqueIndex) return true;
            matched = true;
            taken = box.InGameItemType;
            box.SetEmptyChest(f, entity);
            return false;
        });
    }
    if (taken != QInGameItemType::None) {
        // The worn item of that slot goes to the floor; an empty slot drops nothing.
        const EquipInGameItem* worn = EquipSlot(taken);
        items = f.TryGetSingleton<ItemManager>();
        // Must come before SetEquipItem below, which puts the new item in this slot; afterwards
        // the worn item could no longer be read from it.
        items->CreateDropInGameItem(f, worn ? *worn : EquipInGameItem{}, SelfEntity, RoomID);
    }

    items = f.TryGetSingleton<ItemManager>();
    EquipInGameItem item{};
    // With no item or box found, the manager's record alone decides what is equipped, and no
    // change of effect group is reported.
    if (!matched) {
        const QInGameItemType slot = items->GetIngameItem(f, uniqueIndex, item);
        SetEquipItem(f, slot, item);
    } else {
        const QInGameItemType slot = items->FindItemInfo(f, uniqueIndex).ItemType;
        // The group before and the group after must be read on either side of SetEquipItem. Read
        // together, they would describe the same equipment and hide the change.
        const ItemEffectGroup prev = items->GetPlayerEffectGroup(f, entity, slot);
        const QInGameItemType into = items->GetIngameItem(f, uniqueIndex, item);
        SetEquipItem(f, into, item);
        const ItemEffectGroup next = items->GetPlayerEffectGroup(f, entity, slot);
        items->OnUserEquipItem(f, entity, uniqueIndex, prev, next);
    }
    // Counts as success for a bot only if a dropped item or box yielded an item with a slot.
    ReportToBot(f, entity, taken != QInGameItemType::None);
}

}  // namespace sim
