#pragma once
// The match's item records and the chest opening time (singleton), with the item rules that work on
// them: chest placement, drops, record lookups, effect queries, the equip event and the bots' search
// for an item worth taking.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "simulation/Enums.h"
#include "simulation/EquipInGameItem.h"
#include "simulation/Fields.h"
#include "simulation/InGameItemInfo.h"

namespace sim {

class Frame;
struct Agent;

struct ItemManager {
    static constexpr int32_t HASH_START = 271;

    // The opening time when the match has no item records: 2 s.
    static constexpr int64_t DEFAULT_CHEST_DELAY_RAW = 0x20000;
    static constexpr int32_t DEFAULT_LIST_CAPACITY = 8;

    ListPtr<InGameItemInfo> ListInGameItemInfoPtr{};
    FP ChestDelayTime{};

    // The frame-heap handles, by the names without the suffix.
    ListPtr<InGameItemInfo>& ListInGameItemInfo() { return ListInGameItemInfoPtr; }
    const ListPtr<InGameItemInfo>& ListInGameItemInfo() const { return ListInGameItemInfoPtr; }

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("ListInGameItemInfoPtr", self.ListInGameItemInfoPtr);
        v("ChestDelayTime", self.ChestDelayTime);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<ItemManager*>(p), s);
    }

    // Match set-up: the records of the match's item data and the chests in their rooms.
    void Initialize(Frame& f);
    // Copies the item data's records that are not in the list yet, without placing chests.
    void InitDataList(Frame& f);
    void Update(Frame& f);
    // Frees the record list.
    void Deinitialize(Frame& f);
    void ClearPointers() { ListInGameItemInfoPtr = {}; }

    // The records; empty when the list is not set.
    std::span<InGameItemInfo> ResolveListItemInfo(Frame& f);
    // Places a chest for every record with a chest index; answers how many were made.
    int32_t CreateItemBox(Frame& f);

    // The first record with that unique index, all zero when none.
    InGameItemInfo FindItemInfo(Frame& f, int16_t uniqueIndex);
    // The first record owned by pid for the slot, all zero when none.
    InGameItemInfo FindItemInfo(Frame& f, int64_t pid, QInGameItemType itemType);
    // The starting item of pid for the slot, current values reset; empty when there is none.
    EquipInGameItem InitCreateInGameItem(Frame& f, int64_t pid, QInGameItemType itemType);
    // The item of the record with that index as stored (current values included); its slot type, or
    // None (item left unwritten) when the record has no item id.
    QInGameItemType GetIngameItem(Frame& f, int16_t uniqueIndex, EquipInGameItem& item);
    // The records owned by pid, in list order.
    std::vector<InGameItemInfo> GetInGameItemInfos(Frame& f, int64_t pid);
    // Puts the item on the floor below the player; the new entity or none.
    EntityRef CreateDropInGameItem(Frame& f, const EquipInGameItem& item, EntityRef player, uint8_t roomId);
    // A confirmed pick-up: the agent takes the record's effects and the views hear of it.
    void OnUserEquipItem(Frame& f, EntityRef player, int16_t uniqueIndex, const ItemEffectGroup& prev,
                         const ItemEffectGroup& next);
    // The effects of everything the player wears, the first entry of each type (the slot type is not
    // used).
    ItemEffectGroup GetPlayerEffectGroup(Frame& f, EntityRef player, QInGameItemType itemType);

    // Whether the room holds a chest not yet emptied or an item on the floor.
    bool IsExistTargetItem(Frame& f, uint8_t roomId);
    // Per slot key (RHand 1, LHand 2, Head 3, Back 4, Feet 5): the first HP entry's current value and
    // the first other entry's value of what the agent wears.
    static void GetEquipppedValues(const Agent& agent, std::map<int32_t, FP>& attack,
                                   std::map<int32_t, FP>& hp);
    // A bot's choice of an item in the room; the index is negated when what it wears is better.
    bool FindGainableItem(Frame& f, uint8_t roomId, const Agent& agent, int16_t& uniqueIndex,
                          FPVector3& position);

    // Effect queries: the first entry with type and id set and of the given type.
    static const ItemEffect* FindEffect(const ItemEffectGroup& group, QItemTargetValueType type);
    static ItemEffect* FindEffect(ItemEffectGroup& group, QItemTargetValueType type);
    static bool ContainsType_GroupArray(const ItemEffectGroup& group, QItemTargetValueType type) {
        return FindEffect(group, type) != nullptr;
    }
    static bool ContainsType_InGameItemInfo(const InGameItemInfo& info, QItemTargetValueType type) {
        return ContainsType_GroupArray(info.itemEffectGroup, type);
    }
    static bool ContainsType_EquipInGameItem(const EquipInGameItem& item, QItemTargetValueType type) {
        return ContainsType_GroupArray(item.itemEffectGroup, type);
    }
    static bool ContainsType_Player(Frame& f, EntityRef player, QItemTargetValueType type);
    static int32_t GetCurrentValue1_InGameItemInfo(const InGameItemInfo& info, QItemTargetValueType type);
    static int32_t GetCurrentValue1_EquipInGameItem(const EquipInGameItem& item, QItemTargetValueType type);
    static int32_t GetItemValue1_InGameItemInfo(const InGameItemInfo& info, QItemTargetValueType type);
    static int32_t GetItemValue1_EquipInGameItem(const EquipInGameItem& item, QItemTargetValueType type);
    static int32_t GetItemValue2_InGameItemInfo(const InGameItemInfo& info, QItemTargetValueType type);

    // Effect entries compared by type alone.
    struct ItemComparer {
        bool operator()(const ItemEffect& a, const ItemEffect& b) const { return a.type == b.type; }
        int32_t GetHashCode(const ItemEffect& e) const { return static_cast<int32_t>(e.type); }
    };
};

}  // namespace sim
