/*
 * Keeps the match's item records in a frame list and answers what agents, chests and bots ask
 * about them. Initialize copies the records from the item data, sets the opening time and then
 * places chests at random spawn points of their rooms. A record is later found again by its unique
 * index, chest index or owner, copied into what an agent wears, and updated when
 * CreateDropInGameItem puts the item on the floor. FindGainableItem brings these together: it
 * matches the chests and drops of a room with their records and weighs them against the agent's
 * slots.
 */
#include "simulation/ItemManager.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/lockstep/EntityPrototypeSystem.h"
#include "platform/lockstep/Physics3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "simulation/Agent.h"
#include "simulation/DropInGameItem.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/Frame.h"
#include "simulation/InGameItemData.h"
#include "simulation/ItemBox.h"
#include "simulation/RoomCheck.h"

namespace sim {

namespace {

// The slots of an agent in the order the effect group of a player is gathered.
constexpr std::array<QInGameItemType, 5> kEffectGroupOrder = {QInGameItemType::RHand, QInGameItemType::LHand,
                                                              QInGameItemType::Head, QInGameItemType::Back,
                                                              QInGameItemType::Feet};

// The default branch serves Feet and every value not listed, None included, so callers pass one of
// the five wearable slots. The result refers into the agent itself and is not a copy.
const EquipInGameItem& SlotOf(const Agent& agent, QInGameItemType slot) {
    switch (slot) {
        case QInGameItemType::RHand:
            return agent.RHandEquipInfo;
        case QInGameItemType::LHand:
            return agent.LHandEquipInfo;
        case QInGameItemType::Head:
            return agent.HeadEquipInfo;
        case QInGameItemType::Back:
            return agent.CapeEquipInfo;
        default:
            return agent.FeetEquipInfo;
    }
}

bool SameEffect(const ItemEffect& a, const ItemEffect& b) {
    return a.type == b.type && a.CurrItemValue1 == b.CurrItemValue1 && a.CurrItemValue2 == b.CurrItemValue2 &&
           a.Value1 == b.Value1 && a.Value2 == b.Value2 && a.id == b.id;
}

// Current values take part in the comparison, so records that share a unique index but differ in
// one effect value count as two. InitDataList uses this to tell which data records the list
// already holds.
bool SameRecord(const InGameItemInfo& a, const InGameItemInfo& b) {
    if (a.ChestIndex != b.ChestIndex || a.RoomIndex != b.RoomIndex || a.ItemType != b.ItemType ||
        a.UniqueIndex != b.UniqueIndex || a.ChestID != b.ChestID || a.ItemID != b.ItemID ||
        a.UserPID != b.UserPID)
        return false;
    // Entries are compared position by position, so the same effects in another order make a
    // different record.
    for (size_t i = 0; i < a.itemEffectGroup.groupArray.size(); ++i)
        if (!SameEffect(a.itemEffectGroup.groupArray[i], b.itemEffectGroup.groupArray[i])) return false;
    return true;
}

// Callers test each entry and go on past one that does not count, so an unused entry may sit
// between used ones.
bool Counts(const ItemEffect& e) {
    return e.type != QItemTargetValueType::None && e.id != 0;
}

FP Whole(int32_t value) {
    return FP::FromInt(value);
}

// A slot with nothing worn has no key and reads as zero, so an item offered for it scores its full
// value. A lookup with operator[] would insert the key and cannot be used on a const map.
FP ValueOr0(const std::map<int32_t, FP>& map, int32_t key) {
    auto it = map.find(key);
    return it == map.end() ? FP::Zero : it->second;
}

}  // namespace

// The order matters: SpawnItemBox gives a new chest the match's opening time, and the chests are
// made from the list, so both must be ready before CreateItemBox runs.
void ItemManager::Initialize(Frame& f) {
    const InGameItemData* data = f.Assets.InGameItemData(f.RuntimeConfig().InGameItemItemDataRef);
    if (data && !data->ListInGameItemData.empty()) {
        ChestDelayTime = data->ItemBoxOpenDelayTime;
        ListInGameItemInfoPtr =
            f.AllocateList<InGameItemInfo>(static_cast<int32_t>(data->ListInGameItemData.size()));
        lockstep::QList<InGameItemInfo> list = f.List(ListInGameItemInfoPtr);
        for (const InGameItemInfo& record : data->ListInGameItemData)
            list.Add(record);
    } else {
        // Without item data the list still exists but is empty, so lookups answer zero records and
        // no chest is made. The raw value counts in steps of 1/65536: 0x20000 is 131072, and
        // 131072 / 65536 = 2 seconds.
        ChestDelayTime = FP::FromRaw(DEFAULT_CHEST_DELAY_RAW);
        ListInGameItemInfoPtr = f.AllocateList<InGameItemInfo>(DEFAULT_LIST_CAPACITY);
    }
    CreateItemBox(f);
}

// Works on a list that already has records: it allocates one only when the handle is none and adds
// just what is missing. Without item data the list and the opening time stay as they are.
void ItemManager::InitDataList(Frame& f) {
    const InGameItemData* data = f.Assets.InGameItemData(f.RuntimeConfig().InGameItemItemDataRef);
    if (!data || data->ListInGameItemData.empty()) return;
    ChestDelayTime = data->ItemBoxOpenDelayTime;
    if (ListInGameItemInfoPtr.IsNone())
        ListInGameItemInfoPtr =
            f.AllocateList<InGameItemInfo>(static_cast<int32_t>(data->ListInGameItemData.size()));
    lockstep::QList<InGameItemInfo> list = f.List(ListInGameItemInfoPtr);
    for (const InGameItemInfo& record : data->ListInGameItemData) {
        bool present = false;
        // Records added earlier in this loop are compared too, so a record that occurs twice in
        // the data is added once. Initialize copies without this test.
        for (int32_t i = 0; i < list.Count() && !present; ++i)
            present = SameRecord(list.Get(i), record);
        if (!present) list.Add(record);
    }
}

void ItemManager::Update(Frame& f) {
    (void)f;
}

// The handle is cleared after the list is freed, so later lookups see no list and do not resolve a
// freed one.
void ItemManager::Deinitialize(Frame& f) {
    f.FreeList(ListInGameItemInfoPtr);
    ClearPointers();
}

// The span is a view into the frame's list, through which CreateDropInGameItem changes the stored
// record. A none handle and an empty list both give an empty span, so callers can loop without a
// check of their own.
std::span<InGameItemInfo> ItemManager::ResolveListItemInfo(Frame& f) {
    if (ListInGameItemInfoPtr.IsNone()) return {};
    lockstep::QList<InGameItemInfo> list = f.List(ListInGameItemInfoPtr);
    if (list.Count() == 0) return {};
    return {list.begin(), static_cast<size_t>(list.Count())};
}

// Copies out the records that belong to a chest, sorts them, then makes an entity for each at a
// spawn point of its room. Records without an item id, or whose room has no points, are skipped
// and not counted.
int32_t ItemManager::CreateItemBox(Frame& f) {
    const DynamicCreateObject* templates =
        f.Assets.DynamicCreateObject(f.RuntimeConfig().DynamicCreateObjectRef);
    if (!templates || !templates->ItemBoxPrototype.IsValid()) return 0;
    std::vector<InGameItemInfo> chests;
    for (const InGameItemInfo& record : ResolveListItemInfo(f))
        if (record.ChestIndex != 0) chests.push_back(record);
    if (chests.empty()) return 0;
    // The order decides which record gets which random draw, so it is fixed by unique index, with
    // ties in list order. Sorting the copy leaves the stored list alone, on whose order the
    // first-match lookups depend.
    std::stable_sort(chests.begin(), chests.end(), [](const InGameItemInfo& a, const InGameItemInfo& b) {
        return a.UniqueIndex < b.UniqueIndex;
    });

    // The spawn-point indices already given to a chest, per room.
    std::map<uint8_t, std::vector<int32_t>> used;
    int32_t made = 0;
    for (const InGameItemInfo& record : chests) {
        if (record.ItemID <= 0) continue;
        const std::vector<EntityRef>* points = RoomCheck::GetItemBoxSpawnPointEntity(f, record.RoomIndex);
        if (!points || points->empty()) continue;
        const int32_t count = static_cast<int32_t>(points->size());
        std::vector<int32_t>& taken = used[record.RoomIndex];
        // With three points the first chest draws from 0 to 2; if it gets 1, the second draws
        // until it has 0 or 2. A fourth chest finds every point taken, keeps index 0 and shares
        // the first point.
        int32_t index = 0;
        if (taken.empty()) {
            index = f.RNG().Next(0, count);
            taken.push_back(index);
        } else if (static_cast<int32_t>(taken.size()) < count) {
            // The loop can end because fewer indices are taken than there are points, so at least
            // one is still free.
            do {
                index = f.RNG().Next(0, count);
            } while (std::find(taken.begin(), taken.end(), index) != taken.end());
            taken.push_back(index);
        }
        const EntityRef point = (*points)[static_cast<size_t>(index)];
        if (!point.IsValid()) continue;

        const EntityRef chest = lockstep::EntityPrototypeSystem::Create(f, templates->ItemBoxPrototype);
        if (!chest.IsValid()) continue;
        ++made;
        // The fields go in before SpawnItemBox, so it runs on a chest that already has its room,
        // item and record. FindGainableItem later matches UniqueChestIndex with the record's
        // ChestIndex.
        if (ItemBox* box = f.TryGet<ItemBox>(chest)) {
            box->InGameItemType = record.ItemType;
            box->RoomID = record.RoomIndex;
            box->Entity = chest;
            box->UniqueChestIndex = record.ChestIndex;
            box->UniqueItemIndex = record.UniqueIndex;
            box->ChestID = record.ChestID;
            box->ItemID = record.ItemID;
            box->SpawnItemBox(f);
        }
        Transform3D* at = f.TryGet<Transform3D>(chest);
        const Transform3D* from = f.TryGetConst<Transform3D>(point);
        // If either transform is missing, the chest is not moved to the point but still counts as
        // made.
        if (at && from) {
            at->Position = from->Position;
            at->Rotation = from->Rotation;
        }
    }
    return made;
}

// Answers a copy, so changing the result does not change the list. A missing record shows as
// ItemID 0, which callers catch with ItemID <= 0.
InGameItemInfo ItemManager::FindItemInfo(Frame& f, int16_t uniqueIndex) {
    for (const InGameItemInfo& record : ResolveListItemInfo(f))
        if (record.UniqueIndex == uniqueIndex) return record;
    return {};
}

InGameItemInfo ItemManager::FindItemInfo(Frame& f, int64_t pid, QInGameItemType itemType) {
    for (const InGameItemInfo& record : ResolveListItemInfo(f))
        if (record.UserPID == pid && record.ItemType == itemType) return record;
    return {};
}

EquipInGameItem ItemManager::InitCreateInGameItem(Frame& f, int64_t pid, QInGameItemType itemType) {
    const InGameItemInfo record = FindItemInfo(f, pid, itemType);
    EquipInGameItem item{};
    item.InGameItemType = record.ItemType;
    item.ItemUniqueIndex = record.UniqueIndex;
    item.ItemID = record.ItemID;
    for (size_t i = 0; i < item.itemEffectGroup.groupArray.size(); ++i) {
        const ItemEffect& from = record.itemEffectGroup.groupArray[i];
        ItemEffect& to = item.itemEffectGroup.groupArray[i];
        to.id = from.id;
        to.type = from.type;
        to.Value1 = from.Value1;
        to.Value2 = from.Value2;
        // The current values start from the base values and not from the record's current ones: a
        // record with Value1 100 and CurrItemValue1 40 gives an item with 100 in both.
        to.CurrItemValue1 = from.Value1;
        to.CurrItemValue2 = from.Value2;
    }
    return item;
}

QInGameItemType ItemManager::GetIngameItem(Frame& f, int16_t uniqueIndex, EquipInGameItem& item) {
    const InGameItemInfo record = FindItemInfo(f, uniqueIndex);
    // Catches a record that was not found, which comes back all zero, as well as a stored one
    // without an item id.
    if (record.ItemID <= 0) return QInGameItemType::None;
    item.ItemID = record.ItemID;
    item.ItemUniqueIndex = record.UniqueIndex;
    item.InGameItemType = record.ItemType;
    item.itemEffectGroup = record.itemEffectGroup;
    return record.ItemType;
}

std::vector<InGameItemInfo> ItemManager::GetInGameItemInfos(Frame& f, int64_t pid) {
    std::vector<InGameItemInfo> owned;
    for (const InGameItemInfo& record : ResolveListItemInfo(f))
        if (record.UserPID == pid) owned.push_back(record);
    return owned;
}

EntityRef ItemManager::CreateDropInGameItem(Frame& f, const EquipInGameItem& item, EntityRef player,
                                            uint8_t roomId) {
    if (item.ItemID <= 0) return EntityRef::None;
    const DynamicCreateObject* templates =
        f.Assets.DynamicCreateObject(f.RuntimeConfig().DynamicCreateObjectRef);
    std::span<InGameItemInfo> records = ResolveListItemInfo(f);
    if (!templates || records.empty() || !templates->InGameItemPrototype.IsValid()) return EntityRef::None;

    // A pointer into the list is needed here, since FindItemInfo answers a copy and the update
    // would be lost.
    InGameItemInfo* record = nullptr;
    for (InGameItemInfo& r : records)
        if (r.UniqueIndex == item.ItemUniqueIndex) {
            record = &r;
            break;
        }
    if (!record) return EntityRef::None;
    // The update comes before the test below, so the test sees the item as it was handed over. The
    // change stays in the list even when no entity is made afterwards.
    record->UpdateInfo(item);
    if (record->IsAllGroupItemEmpty(record->itemEffectGroup) || record->ItemID <= 0) return EntityRef::None;
    // Read before the entity is made: materialising its prototype signals other rules.
    const InGameItemInfo kept = *record;

    const EntityRef drop = lockstep::EntityPrototypeSystem::Create(f, templates->InGameItemPrototype);
    if (!drop.IsValid()) return EntityRef::None;
    // The floor item holds no effects of its own; FindGainableItem gets them back from the record
    // through UniqueIndex. IdentifyTime is the same delay as the chests' opening time.
    if (DropInGameItem* dropped = f.TryGet<DropInGameItem>(drop)) {
        dropped->ItemID = kept.ItemID;
        dropped->UniqueIndex = kept.UniqueIndex;
        dropped->InGameItemType = kept.ItemType;
        dropped->RoomID = roomId;
        dropped->Entity = drop;
        dropped->IdentifyTime = ChestDelayTime;
    }

    Transform3D* at = f.TryGet<Transform3D>(drop);
    const Transform3D* owner = f.TryGetConst<Transform3D>(player);
    if (at && owner) {
        const FPVector3 from = owner->Position;
        // At or below height zero no ray is cast and the item lies exactly at the player's
        // position.
        if (from.Y <= FP::Zero) {
            at->Position = from;
        } else {
            std::vector<lockstep::Hit3D> hits;
            // The ray is one unit longer than the player's height: from Y 3 it runs 4 units down
            // to Y -1, so it passes level zero and does not stop just at it. Triggers are passed
            // over, and without a solid hit the item keeps the position it was created with.
            lockstep::Physics3D::RaycastAll(f, from, FPVector3(FP::Zero, -FP::_1, FP::Zero), from.Y + FP::_1,
                                            f.Run().Common.GroundLayerMask, lockstep::HitAll, hits);
            for (const lockstep::Hit3D& hit : hits)
                if (!hit.IsTrigger) {
                    at->Position = hit.Point;
                    break;
                }
        }
    }
    return drop;
}

// The agent takes the item before the event is raised. A player without an Agent still gets the
// event, while a record without an item id stops both.
void ItemManager::OnUserEquipItem(Frame& f, EntityRef player, int16_t uniqueIndex,
                                  const ItemEffectGroup& prev, const ItemEffectGroup& next) {
    const InGameItemInfo record = FindItemInfo(f, uniqueIndex);
    if (record.ItemID <= 0) return;
    if (Agent* agent = f.TryGet<Agent>(player)) agent->AgentEquipItem(f, record);
    f.Events.EquipInGameItem(player, uniqueIndex, prev, next);
}

// Slots are visited in the order of kEffectGroupOrder, so the earlier slot wins: with AttackDamage
// on both hands, RHand's entry is kept and LHand's is dropped. Values of the same type are not
// added up.
ItemEffectGroup ItemManager::GetPlayerEffectGroup(Frame& f, EntityRef player, QInGameItemType itemType) {
    (void)itemType;
    ItemEffectGroup group{};
    const Agent* agent = f.TryGet<Agent>(player);
    if (!agent) {
        f.LogError("ERROR...!!! GetPlayerEffectGroup()");
        return group;
    }
    const ItemComparer same;
    size_t filled = 0;
    for (QInGameItemType slot : kEffectGroupOrder) {
        for (const ItemEffect& entry : SlotOf(*agent, slot).itemEffectGroup.groupArray) {
            bool seen = false;
            // The search stops at the filled part, because the zeroed rest would look like entries
            // of type None.
            for (size_t i = 0; i < filled && !seen; ++i)
                seen = same(group.groupArray[i], entry);
            if (seen) continue;
            // One entry per type; a byte holds more than ten types, so the group keeps the first ten.
            if (filled < group.groupArray.size()) group.groupArray[filled++] = entry;
        }
    }
    return group;
}

bool ItemManager::IsExistTargetItem(Frame& f, uint8_t roomId) {
    bool found = false;
    f.ForEach<ItemBox>([&](EntityRef, ItemBox& box) {
        // found is overwritten at each box, so the answer relies on the walk ending when false is
        // returned at a match.
        found = box.RoomID == roomId && !box.IsComplete();
        return !found;
    });
    if (found) return true;
    f.ForEach<DropInGameItem>([&](EntityRef, DropInGameItem& item) {
        found = item.RoomID == roomId;
        return !found;
    });
    return found;
}

// A slot with item id 0 leaves no key in either map, which ValueOr0 later reads as zero.
void ItemManager::GetEquipppedValues(const Agent& agent, std::map<int32_t, FP>& attack,
                                     std::map<int32_t, FP>& hp) {
    constexpr std::array<QInGameItemType, 5> kSlots = {QInGameItemType::RHand, QInGameItemType::LHand,
                                                       QInGameItemType::Back, QInGameItemType::Head,
                                                       QInGameItemType::Feet};
    for (QInGameItemType slot : kSlots) {
        const EquipInGameItem& item = SlotOf(agent, slot);
        if (item.ItemID == 0) continue;
        const int32_t key = static_cast<int32_t>(slot);
        for (const ItemEffect& entry : item.itemEffectGroup.groupArray) {
            if (!Counts(entry)) continue;
            // emplace keeps the first value of a key, so HP entries of 50 and 20 in one slot give
            // 50 and not 70. Whatever is not HP goes into attack, not just AttackDamage.
            if (entry.type == QItemTargetValueType::HP)
                hp.emplace(key, Whole(entry.CurrItemValue1));
            else
                attack.emplace(key, Whole(entry.Value1));
        }
    }
}

// Finds the best HP item and the best attack item among the room's chests and drops, picks one of
// the two, and then compares it with what the agent wears in that slot.
bool ItemManager::FindGainableItem(Frame& f, uint8_t roomId, const Agent& agent, int16_t& uniqueIndex,
                                   FPVector3& position) {
    // Set first, so a false result leaves index 0 and a position at the useable limit.
    uniqueIndex = 0;
    position = FPVector3(FP::UseableMax, FP::UseableMax, FP::UseableMax);
    if (ListInGameItemInfoPtr.IsNone()) return false;

    std::map<int32_t, FP> attackMap;
    std::map<int32_t, FP> hpMap;
    GetEquipppedValues(agent, attackMap, hpMap);

    // Index 0 stands for no candidate. Score starts at the lowest useable value, so an item worse
    // than the worn one can still be chosen and then reported with a negative index.
    struct Candidate {
        int16_t Index = 0;
        EntityRef Entity{};
        InGameItemInfo Record{};
        FP Score = FP::UseableMin;
    };
    Candidate hp;
    Candidate attack;
    auto consider = [&](EntityRef entity, const InGameItemInfo& record) {
        const int32_t key = static_cast<int32_t>(record.ItemType);
        // An item with both HP and AttackDamage competes as HP alone, and one with neither is
        // passed over. The score is the gain over the same slot: HP 80 against a worn 50 gives 30.
        // On equal scores the item met first stays.
        if (ContainsType_InGameItemInfo(record, QItemTargetValueType::HP)) {
            const FP score = Whole(GetCurrentValue1_InGameItemInfo(record, QItemTargetValueType::HP)) -
                             ValueOr0(hpMap, key);
            if (score > hp.Score) hp = Candidate{record.UniqueIndex, entity, record, score};
        } else if (ContainsType_InGameItemInfo(record, QItemTargetValueType::AttackDamage)) {
            const FP score = Whole(GetItemValue1_InGameItemInfo(record, QItemTargetValueType::AttackDamage)) -
                             ValueOr0(attackMap, key);
            if (score > attack.Score) attack = Candidate{record.UniqueIndex, entity, record, score};
        }
    };
    auto recordWhere = [&](auto&& match, InGameItemInfo& out) {
        for (const InGameItemInfo& record : ResolveListItemInfo(f))
            if (match(record)) {
                out = record;
                return true;
            }
        return false;
    };
    // Chests lead to their record by chest index, drops by unique index. An entity whose record is
    // not found is passed over.
    f.ForEach<ItemBox>([&](EntityRef entity, ItemBox& box) {
        if (box.RoomID != roomId || box.IsComplete()) return;
        InGameItemInfo record;
        if (recordWhere([&](const InGameItemInfo& r) { return r.ChestIndex == box.UniqueChestIndex; },
                        record))
            consider(entity, record);
    });
    f.ForEach<DropInGameItem>([&](EntityRef entity, DropInGameItem& item) {
        if (item.RoomID != roomId) return;
        InGameItemInfo record;
        if (recordWhere([&](const InGameItemInfo& r) { return r.UniqueIndex == item.UniqueIndex; }, record))
            consider(entity, record);
    });

    // Since 0 means none, a record with unique index 0 cannot be chosen. The sign of the answer
    // depends on this too, as 0 has no negative.
    const bool hasHp = hp.Index != 0;
    const bool hasAttack = attack.Index != 0;
    const Candidate* chosen = nullptr;
    QItemTargetValueType kind = QItemTargetValueType::HP;
    if (hasHp && hasAttack) {
        // The two scores are not compared with each other, as they measure different effects; an
        // even draw decides. No random number is used when there is just one kind.
        const bool takeHp = f.RNG().Next(0, 2) == 0;
        chosen = takeHp ? &hp : &attack;
        kind = takeHp ? QItemTargetValueType::HP : QItemTargetValueType::AttackDamage;
    } else if (hasHp) {
        chosen = &hp;
    } else if (hasAttack) {
        chosen = &attack;
        kind = QItemTargetValueType::AttackDamage;
    } else {
        return false;
    }

    const Transform3D* transform = f.TryGetConst<Transform3D>(chosen->Entity);
    if (!transform) return false;
    const int32_t key = static_cast<int32_t>(chosen->Record.ItemType);
    const FP equipped = ValueOr0(kind == QItemTargetValueType::HP ? hpMap : attackMap, key);
    const FP offered = Whole(GetCurrentValue1_InGameItemInfo(chosen->Record, kind));
    // Index 7 with 30 worn and 20 offered gives -7; with 20 worn and 20 offered it stays 7.
    // Callers must take the absolute value before looking the record up.
    uniqueIndex = equipped > offered ? static_cast<int16_t>(-chosen->Index) : chosen->Index;
    position = transform->Position;
    return true;
}

// The pointer leads into the group passed in, so it must not outlive that group.
const ItemEffect* ItemManager::FindEffect(const ItemEffectGroup& group, QItemTargetValueType type) {
    for (const ItemEffect& entry : group.groupArray)
        if (Counts(entry) && entry.type == type) return &entry;
    return nullptr;
}

ItemEffect* ItemManager::FindEffect(ItemEffectGroup& group, QItemTargetValueType type) {
    // The cast to const selects the other overload; without it the function would call itself
    // without end. Removing const again is allowed because the group came in non-const.
    return const_cast<ItemEffect*>(FindEffect(static_cast<const ItemEffectGroup&>(group), type));
}

// A missing agent answers false without the error that GetPlayerEffectGroup logs.
bool ItemManager::ContainsType_Player(Frame& f, EntityRef player, QItemTargetValueType type) {
    const Agent* agent = f.TryGet<Agent>(player);
    if (!agent) return false;
    for (QInGameItemType slot : kEffectGroupOrder)
        if (ContainsType_EquipInGameItem(SlotOf(*agent, slot), type)) return true;
    return false;
}

// Zero can mean a value of zero or no such entry, here and in the getters below. Where the
// difference matters, ask the ContainsType method first, as FindGainableItem does.
int32_t ItemManager::GetCurrentValue1_InGameItemInfo(const InGameItemInfo& info, QItemTargetValueType type) {
    const ItemEffect* e = FindEffect(info.itemEffectGroup, type);
    return e ? e->CurrItemValue1 : 0;
}
int32_t ItemManager::GetCurrentValue1_EquipInGameItem(const EquipInGameItem& item,
                                                      QItemTargetValueType type) {
    const ItemEffect* e = FindEffect(item.itemEffectGroup, type);
    return e ? e->CurrItemValue1 : 0;
}
int32_t ItemManager::GetItemValue1_InGameItemInfo(const InGameItemInfo& info, QItemTargetValueType type) {
    const ItemEffect* e = FindEffect(info.itemEffectGroup, type);
    return e ? e->Value1 : 0;
}
int32_t ItemManager::GetItemValue1_EquipInGameItem(const EquipInGameItem& item, QItemTargetValueType type) {
    const ItemEffect* e = FindEffect(item.itemEffectGroup, type);
    return e ? e->Value1 : 0;
}
int32_t ItemManager::GetItemValue2_InGameItemInfo(const InGameItemInfo& info, QItemTargetValueType type) {
    const ItemEffect* e = FindEffect(info.itemEffectGroup, type);
    return e ? e->Value2 : 0;
}

}  // namespace sim
