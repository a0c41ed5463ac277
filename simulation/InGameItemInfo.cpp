/*
 * Refreshes an item record from an equipped item and tells whether a group of effects is used up,
 * counting negative values as empty.
 */
#include "simulation/InGameItemInfo.h"

#include "simulation/EquipInGameItem.h"

namespace sim {

void InGameItemInfo::UpdateInfo(const EquipInGameItem& item) {
    ChestIndex = 0;
    itemEffectGroup = item.itemEffectGroup;
}

bool InGameItemInfo::IsAllGroupItemEmpty(const ItemEffectGroup& effects) {
    for (const ItemEffect& entry : effects.groupArray)
        if (entry.CurrItemValue1 > 0) return false;
    return true;
}

}  // namespace sim
