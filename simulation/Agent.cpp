// The rules of Agent that the topic of this component fills in; the match spine calls them where
// the tick needs them. The equipment and life-state steps here are the narrow forms that the item and
// interaction rules stand on: slots, effects taken from a record, the drop on elimination.
#include "simulation/Agent.h"

#include <array>
#include <vector>

#include "simulation/DropInGameItem.h"
#include "simulation/Frame.h"
#include "simulation/ItemBox.h"
#include "simulation/ItemManager.h"
#include "simulation/PlayerMove.h"
#include "simulation/TeleportRoom.h"

namespace sim {

namespace {

constexpr std::array<QInGameItemType, 5> kHitPointOrder = {QInGameItemType::RHand, QInGameItemType::LHand,
                                                           QInGameItemType::Back, QInGameItemType::Head,
                                                           QInGameItemType::Feet};

int32_t SaturateInt32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

bool Agent::IsGameEnd(Frame& f) {
    const QGameplayState state = f.Global->GamePlayState;
    return state == QGameplayState::FinishWait || state == QGameplayState::Finished ||
           state == QGameplayState::CustomMapLoadFailed;
}

void Agent::Update(Frame& f, AgentFilter& filter) {
    if (AgentState == QAgentState::Alive) UpdateInteraction(f, filter);
    int16_t choice = 0;
    if (filter.Move) {
        const int32_t player = filter.Move->Player.Index;
        if (player >= 0 && player < Frame::PLAYER_COUNT) {
            if (const Input* input = f.GetPlayerInput(player)) choice = input->Interaction();
        } else {
            choice = filter.Move->InputData.UseInteraction;
        }
    }
    if (choice != 0) OnInteraction(f, filter, choice);
}

void Agent::Deinitialize(Frame& f, EntityRef entity) {
    (void)entity;
    f.FreeList(ListInteractionItemPtr);
    ListInteractionItemPtr = {};
}

void Agent::ForceDie(Frame& f) {
    (void)f;
}

void Agent::SetAgentState(Frame& f, EntityRef entity, QAgentState state, FP time) {
    Timer = time;
    AgentState = state;
    switch (state) {
        case QAgentState::Die:
            OnItemDrop(f);
            CancelInteraction(f, entity);
            break;
        case QAgentState::Success:
        case QAgentState::Failed:
            CancelInteraction(f, entity);
            break;
        default:
            break;
    }
}

void Agent::OnItemDrop(Frame& f) {
    ItemManager* items = f.TryGetSingleton<ItemManager>();
    if (!items) return;
    EquipInGameItem dropped{};
    if (AgentType == QAgentType::Monster) {
        const std::vector<InGameItemInfo> records = items->GetInGameItemInfos(f, PID);
        if (records.empty()) return;
        const InGameItemInfo& record =
            records[static_cast<size_t>(f.RNG().Next(0, static_cast<int32_t>(records.size())))];
        dropped.InGameItemType = record.ItemType;
        dropped.ItemUniqueIndex = record.UniqueIndex;
        dropped.ItemID = record.ItemID;
        dropped.itemEffectGroup = record.itemEffectGroup;
    } else {
        const int32_t chosen = f.RNG().Next(1, 6);
        bool taken = false;
        for (int32_t slot = 1; slot <= 5; ++slot) {
            const EquipInGameItem& item = *EquipSlot(static_cast<QInGameItemType>(slot));
            if (item.ItemUniqueIndex <= 0) continue;
            if (!taken || slot == chosen) {
                dropped = item;
                taken = true;
            }
        }
    }
    if (dropped.ItemUniqueIndex > 0) items->CreateDropInGameItem(f, dropped, SelfEntity, RoomID);
}

EquipInGameItem* Agent::EquipSlot(QInGameItemType slot) {
    switch (slot) {
        case QInGameItemType::RHand:
            return &RHandEquipInfo;
        case QInGameItemType::LHand:
            return &LHandEquipInfo;
        case QInGameItemType::Head:
            return &HeadEquipInfo;
        case QInGameItemType::Back:
            return &CapeEquipInfo;
        case QInGameItemType::Feet:
            return &FeetEquipInfo;
        default:
            return nullptr;
    }
}

EquipInGameItem Agent::GetItem(int16_t uniqueIndex) const {
    for (const EquipInGameItem* item :
         {&RHandEquipInfo, &LHandEquipInfo, &CapeEquipInfo, &HeadEquipInfo, &FeetEquipInfo})
        if (item->ItemUniqueIndex == uniqueIndex) return *item;
    return {};
}

EquipInGameItem Agent::GetItem(QInGameItemType itemType) const {
    const EquipInGameItem* item = const_cast<Agent*>(this)->EquipSlot(itemType);
    return item ? *item : EquipInGameItem{};
}

void Agent::SetEquipItem(Frame& f, QInGameItemType slot, const EquipInGameItem& item) {
    if (!f.TryGetSingleton<ItemManager>()) return;
    EquipInGameItem* current = EquipSlot(slot);
    if (!current) return;
    const int32_t oldAttack =
        ItemManager::GetItemValue1_EquipInGameItem(*current, QItemTargetValueType::AttackDamage);
    const int32_t newAttack =
        ItemManager::GetItemValue1_EquipInGameItem(item, QItemTargetValueType::AttackDamage);
    *current = item;
    if (ItemManager::ContainsType_EquipInGameItem(item, QItemTargetValueType::AttackDamage))
        AttackDamage = SaturateInt32(int64_t{AttackDamage} + newAttack - oldAttack);
    if (ItemManager::ContainsType_EquipInGameItem(item, QItemTargetValueType::HP)) {
        int64_t current1 = 0;
        int64_t value1 = 0;
        for (QInGameItemType s : kHitPointOrder)
            if (const ItemEffect* e =
                    ItemManager::FindEffect(EquipSlot(s)->itemEffectGroup, QItemTargetValueType::HP)) {
                current1 += e->CurrItemValue1;
                value1 += e->Value1;
            }
        HP_Additional = FP::FromInt(current1);
        MaxHP = BaseHP + FP::FromInt(value1);
    }
}

void Agent::AgentEquipItem(Frame& f, const InGameItemInfo& record) {
    if (!f.TryGetSingleton<ItemManager>()) return;
    IngameItemInfo = record;
    // About Value1 thousandths of a second: Value1 * 4292215 >> 16 as a raw value, in 64 bits.
    const int32_t waiting =
        ItemManager::GetItemValue1_InGameItemInfo(record, QItemTargetValueType::AttackWaitingDuration);
    AttackWatingTime_Additional = FP::FromRaw((int64_t{waiting} * 4292215) >> 16);
    const ItemEffect* shockWave =
        ItemManager::FindEffect(record.itemEffectGroup, QItemTargetValueType::ShockWaveDamage);
    AttackDamage_ShockWave_Probability = shockWave ? shockWave->Value1 : 0;
    AttackDamage_ShockWave_Additional = shockWave ? shockWave->Value2 : 0;
}

void Agent::OnCollisionEnter3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}
void Agent::OnCollisionExit3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}
void Agent::OnTriggerEnter3D(Frame& f, const lockstep::ContactInfo3D& info) {
    if (IsFinished() || IsGameEnd(f) || info.IsStatic) return;
    // Shape user tags of the chest, dropped-item and door triggers.
    constexpr int32_t kTeleportRoomTag = 8, kItemBoxTag = 10, kInGameItemTag = 11;
    switch (info.OtherShapeUserTag) {
        case kItemBoxTag:
            if (const ItemBox* box = f.TryGet<ItemBox>(info.Other);
                box && IsAbleInteraction() && !box->IsComplete())
                ViewInteractionItem = info.Other;
            break;
        case kInGameItemTag:
            if (f.Has<DropInGameItem>(info.Other) && IsAbleInteraction()) ViewInteractionItem = info.Other;
            break;
        case kTeleportRoomTag:
            if (IsAbleInteraction() && f.Has<TeleportRoom>(info.Other)) ViewInteractionObject = info.Other;
            break;
        default:
            break;
    }
}
void Agent::OnTrigger3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}

}  // namespace sim
