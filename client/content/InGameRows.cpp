/*
 * Gives each per-match row class its column list, pairing a column's name with a pointer to the
 * member that holds its cell. Code that handles a table can walk such a list without knowing the
 * row class. The lists are local statics, so the returned spans stay valid after the call.
 */
#include "client/content/InGameRows.h"

#include <variant>
#include <vector>

namespace Osvek::NetworkCommon {

// Derived from the base row at run time, so a column added to or moved in CRefAIType follows here
// without an edit. The vector is filled once, on the first call, and must not change afterwards
// because callers hold spans into it.
std::span<const Column<CAITypeData>> CAITypeData::Columns() noexcept {
    // The reference row's columns, each member taken as a member of the derived row.
    static const std::vector<Column<CAITypeData>> columns = [] {
        std::vector<Column<CAITypeData>> out;
        // A pointer to a base member converts implicitly to one of the derived class, but the two
        // variants that hold them are different types. Each pointer is therefore unpacked by visit
        // and wrapped again.
        for (const auto& column : VRAX::ReferenceTable::CRefAIType::Columns())
            out.push_back(
                {column.Name, std::visit([](auto member) -> Column<CAITypeData>::Member { return member; },
                                         column.Field)});
        return out;
    }();
    return columns;
}

std::span<const Column<CChestData>> CChestData::Columns() noexcept {
    static const Column<CChestData> columns[] = {
        {"ID", &CChestData::ID},     {"Rarity", &CChestData::Rarity},       {"Asset", &CChestData::Asset},
        {"Name", &CChestData::Name}, {"IconAsset", &CChestData::IconAsset},
    };
    return columns;
}

std::span<const Column<CIngameConfigData>> CIngameConfigData::Columns() noexcept {
    // Both cells are text, so a number in Value is kept unparsed and its reader has to convert it.
    static const Column<CIngameConfigData> columns[] = {
        {"Name", &CIngameConfigData::Name},
        {"Value", &CIngameConfigData::Value},
    };
    return columns;
}

std::span<const Column<CIngameItemData>> CIngameItemData::Columns() noexcept {
    static const Column<CIngameItemData> columns[] = {
        {"ID", &CIngameItemData::ID},
        {"Name", &CIngameItemData::Name},
        {"Type", &CIngameItemData::Type},
        {"Rarity", &CIngameItemData::Rarity},
        {"AssetName", &CIngameItemData::AssetName},
        {"IconName", &CIngameItemData::IconName},
        {"ItemEffectGroupID", &CIngameItemData::ItemEffectGroupID},
    };
    return columns;
}

std::span<const Column<CItemEffectGroupData>> CItemEffectGroupData::Columns() noexcept {
    // The pointer's type carries the cell's type. Type is one byte here (0 to 255) but 32 bits in
    // CSkillData, and changing a member's type changes its column without an edit to this list.
    static const Column<CItemEffectGroupData> columns[] = {
        {"ID", &CItemEffectGroupData::ID},
        {"Type", &CItemEffectGroupData::Type},
        {"Value1", &CItemEffectGroupData::Value1},
        {"Value2", &CItemEffectGroupData::Value2},
    };
    return columns;
}

std::span<const Column<CMapData>> CMapData::Columns() noexcept {
    static const Column<CMapData> columns[] = {
        {"ID", &CMapData::ID},
        {"RestrictionGroupID", &CMapData::RestrictionGroupID},
    };
    return columns;
}

std::span<const Column<CMonsterData>> CMonsterData::Columns() noexcept {
    static const Column<CMonsterData> columns[] = {
        {"ID", &CMonsterData::ID},
        {"HP", &CMonsterData::HP},
        {"ATK", &CMonsterData::ATK},
        {"AIType", &CMonsterData::AIType},
        {"DefenseRange", &CMonsterData::DefenseRange},
    };
    return columns;
}

std::span<const Column<CRestrictionGroupData>> CRestrictionGroupData::Columns() noexcept {
    // All six members have the same type, so the compiler cannot notice a name paired with the
    // wrong pointer or two lines swapped. Compare both halves of a line when editing.
    static const Column<CRestrictionGroupData> columns[] = {
        {"ID", &CRestrictionGroupData::ID},
        {"RestrictionStartTimeMS", &CRestrictionGroupData::RestrictionStartTimeMS},
        {"RestrictionIntervalTimeMS", &CRestrictionGroupData::RestrictionIntervalTimeMS},
        {"SafeAreaStartRadius", &CRestrictionGroupData::SafeAreaStartRadius},
        {"DoTDamageAmount", &CRestrictionGroupData::DoTDamageAmount},
        {"DoTIntervalMS", &CRestrictionGroupData::DoTIntervalMS},
    };
    return columns;
}

std::span<const Column<CSkillData>> CSkillData::Columns() noexcept {
    static const Column<CSkillData> columns[] = {
        {"ID", &CSkillData::ID},
        {"Type", &CSkillData::Type},
    };
    return columns;
}

std::span<const Column<CSkillLevelGroupData>> CSkillLevelGroupData::Columns() noexcept {
    // The list marks no key column: whether rows may share an ID and differ in Level is not
    // checked here.
    static const Column<CSkillLevelGroupData> columns[] = {
        {"ID", &CSkillLevelGroupData::ID},
        {"Level", &CSkillLevelGroupData::Level},
        {"CoolTime", &CSkillLevelGroupData::CoolTime},
        {"Value1", &CSkillLevelGroupData::Value1},
        {"Value2", &CSkillLevelGroupData::Value2},
    };
    return columns;
}

}  // namespace Osvek::NetworkCommon
