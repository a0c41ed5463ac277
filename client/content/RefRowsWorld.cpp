/*
 * Describes the map, room, match, chest, item, monster and AI rows to code that handles tables
 * generically. Each Columns() pairs column names with member pointers, so a row can be filled or
 * read by walking the list instead of naming its fields. The lists live in function-local statics:
 * the first call builds one, later calls return the same memory, and the spans stay valid until
 * the program ends. The compiler checks that a pointer belongs to the row type, but not that the
 * text beside it names the same field.
 */
#include "client/content/RefRowsWorld.h"

namespace VRAX::ReferenceTable {

// The three Max columns close the list after the group IDs. Insert a new column where its field is
// declared, not simply at the end, because the order of the list is what a caller walking the span
// sees.
std::span<const Column<CRefMap>> CRefMap::Columns() noexcept {
    static const Column<CRefMap> columns[] = {
        {"ID", &CRefMap::ID},
        {"RoomGroupID", &CRefMap::RoomGroupID},
        {"RestrictionGroupID", &CRefMap::RestrictionGroupID},
        {"ChestSpawnGroupID", &CRefMap::ChestSpawnGroupID},
        {"MonsterSpawnGroupID", &CRefMap::MonsterSpawnGroupID},
        {"MaxPlayerPerRoom", &CRefMap::MaxPlayerPerRoom},
        {"MaxChestPerRoom", &CRefMap::MaxChestPerRoom},
        {"MaxMonsterPerRoom", &CRefMap::MaxMonsterPerRoom},
    };
    // The array converts to a span of its own length, eight here, so adding an entry changes the
    // count by itself.
    return columns;
}

// X and Y are ordinary entries whose column names are single letters; the text has to keep its
// upper case to equal the field's name.
std::span<const Column<CRefRoomGroup>> CRefRoomGroup::Columns() noexcept {
    static const Column<CRefRoomGroup> columns[] = {
        {"ID", &CRefRoomGroup::ID},
        {"RoomIndex", &CRefRoomGroup::RoomIndex},
        {"PlayerSpawn", &CRefRoomGroup::PlayerSpawn},
        {"ChestSpawn", &CRefRoomGroup::ChestSpawn},
        {"MonsterSpawn", &CRefRoomGroup::MonsterSpawn},
        {"SpawnRoomID", &CRefRoomGroup::SpawnRoomID},
        {"X", &CRefRoomGroup::X},
        {"Y", &CRefRoomGroup::Y},
        {"RestrictionStartPoint", &CRefRoomGroup::RestrictionStartPoint},
    };
    return columns;
}

// Two entries are enough for this row, and callers handle it like the longer ones because the span
// carries its own length.
std::span<const Column<CRefRoom>> CRefRoom::Columns() noexcept {
    static const Column<CRefRoom> columns[] = {
        {"ID", &CRefRoom::ID},
        {"Rarity", &CRefRoom::Rarity},
    };
    return columns;
}

// Three of the names end in MS, while the radius and damage columns carry no unit; keep the suffix
// when adding a time so that readers do not mix scales.
std::span<const Column<CRefRestrictionGroup>> CRefRestrictionGroup::Columns() noexcept {
    static const Column<CRefRestrictionGroup> columns[] = {
        {"ID", &CRefRestrictionGroup::ID},
        {"ViewType", &CRefRestrictionGroup::ViewType},
        {"RestrictionStartTimeMS", &CRefRestrictionGroup::RestrictionStartTimeMS},
        {"RestrictionIntervalTimeMS", &CRefRestrictionGroup::RestrictionIntervalTimeMS},
        {"SafeAreaStartRadius", &CRefRestrictionGroup::SafeAreaStartRadius},
        {"DoTDamageAmount", &CRefRestrictionGroup::DoTDamageAmount},
        {"DoTIntervalMS", &CRefRestrictionGroup::DoTIntervalMS},
    };
    return columns;
}

// One row ties an ID to one MapID with its Probability. The list only exposes the number: no range
// or total is checked here.
std::span<const Column<CRefMapGroup>> CRefMapGroup::Columns() noexcept {
    static const Column<CRefMapGroup> columns[] = {
        {"ID", &CRefMapGroup::ID},
        {"MapID", &CRefMapGroup::MapID},
        {"Probability", &CRefMapGroup::Probability},
    };
    return columns;
}

// The first column is MatchGroupID, not ID as in the other lists of this file, so code that looks
// for a column called "ID" finds none here.
std::span<const Column<CRefMatchGroup>> CRefMatchGroup::Columns() noexcept {
    static const Column<CRefMatchGroup> columns[] = {
        {"MatchGroupID", &CRefMatchGroup::MatchGroupID},
        {"PlayCountStart", &CRefMatchGroup::PlayCountStart},
        {"PlayCountEnd", &CRefMatchGroup::PlayCountEnd},
        {"MaxGameStartPlayer", &CRefMatchGroup::MaxGameStartPlayer},
        {"AIPlayerMatchingOnOff", &CRefMatchGroup::AIPlayerMatchingOnOff},
        {"AIPlayerMatchingPlayerCnt", &CRefMatchGroup::AIPlayerMatchingPlayerCnt},
        {"AIPlayerMatchingTime", &CRefMatchGroup::AIPlayerMatchingTime},
        {"MaxMatchingTime", &CRefMatchGroup::MaxMatchingTime},
        {"MapGroupID", &CRefMatchGroup::MapGroupID},
        {"AITypeGroupID", &CRefMatchGroup::AITypeGroupID},
        {"AIPresetGroupID", &CRefMatchGroup::AIPresetGroupID},
    };
    return columns;
}

// Name and IconAsset come last, after the drop columns, the same ending as in CRefMonster.
std::span<const Column<CRefChest>> CRefChest::Columns() noexcept {
    static const Column<CRefChest> columns[] = {
        {"ID", &CRefChest::ID},
        {"Rarity", &CRefChest::Rarity},
        {"Asset", &CRefChest::Asset},
        {"DropItemGroupID", &CRefChest::DropItemGroupID},
        {"TotalDropItemCount", &CRefChest::TotalDropItemCount},
        {"Name", &CRefChest::Name},
        {"IconAsset", &CRefChest::IconAsset},
    };
    return columns;
}

// Has the same layout as CRefMonsterSpawnGroup except for the third column, ChestID in place of
// MonsterID; a change to one often has to be weighed for the other.
std::span<const Column<CRefChestSpawnGroup>> CRefChestSpawnGroup::Columns() noexcept {
    static const Column<CRefChestSpawnGroup> columns[] = {
        {"ID", &CRefChestSpawnGroup::ID},
        {"SpawnRoomID", &CRefChestSpawnGroup::SpawnRoomID},
        {"ChestID", &CRefChestSpawnGroup::ChestID},
        {"Amount", &CRefChestSpawnGroup::Amount},
    };
    return columns;
}

// The weight column is called Ratio here but Probability in CRefItemGroup, which otherwise has the
// same columns, so the two lists are not interchangeable by name.
std::span<const Column<CRefDropItemGroup>> CRefDropItemGroup::Columns() noexcept {
    static const Column<CRefDropItemGroup> columns[] = {
        {"ID", &CRefDropItemGroup::ID},
        {"IngameItemID", &CRefDropItemGroup::IngameItemID},
        {"Ratio", &CRefDropItemGroup::Ratio},
    };
    return columns;
}

// The asset columns are AssetName and IconName in this row, but Asset and IconAsset in CRefChest
// and CRefMonster; use the exact text when looking a column up.
std::span<const Column<CRefIngameItem>> CRefIngameItem::Columns() noexcept {
    static const Column<CRefIngameItem> columns[] = {
        {"ID", &CRefIngameItem::ID},
        {"Name", &CRefIngameItem::Name},
        {"Type", &CRefIngameItem::Type},
        {"Rarity", &CRefIngameItem::Rarity},
        {"AssetName", &CRefIngameItem::AssetName},
        {"IconName", &CRefIngameItem::IconName},
        {"ItemEffectGroupID", &CRefIngameItem::ItemEffectGroupID},
    };
    return columns;
}

// Value1 and Value2 have neutral names and sit beside Type in the same row, so read them together
// with it.
std::span<const Column<CRefItemEffectGroup>> CRefItemEffectGroup::Columns() noexcept {
    static const Column<CRefItemEffectGroup> columns[] = {
        {"ID", &CRefItemEffectGroup::ID},
        {"Type", &CRefItemEffectGroup::Type},
        {"Value1", &CRefItemEffectGroup::Value1},
        {"Value2", &CRefItemEffectGroup::Value2},
    };
    return columns;
}

// Differs from CRefDropItemGroup only in its row type and in the name of the last column.
std::span<const Column<CRefItemGroup>> CRefItemGroup::Columns() noexcept {
    static const Column<CRefItemGroup> columns[] = {
        {"ID", &CRefItemGroup::ID},
        {"IngameItemID", &CRefItemGroup::IngameItemID},
        {"Probability", &CRefItemGroup::Probability},
    };
    return columns;
}

// Shares ID, Rarity, Asset, the two drop columns, Name and IconAsset with CRefChest, but at other
// positions: DropItemGroupID is fourth there and eighth here, so an index from one list must not
// be used on the other.
std::span<const Column<CRefMonster>> CRefMonster::Columns() noexcept {
    static const Column<CRefMonster> columns[] = {
        {"ID", &CRefMonster::ID},
        {"Rarity", &CRefMonster::Rarity},
        {"HP", &CRefMonster::HP},
        {"ATK", &CRefMonster::ATK},
        {"Asset", &CRefMonster::Asset},
        {"AIType", &CRefMonster::AIType},
        {"DefenseRange", &CRefMonster::DefenseRange},
        {"DropItemGroupID", &CRefMonster::DropItemGroupID},
        {"TotalDropItemCount", &CRefMonster::TotalDropItemCount},
        {"Name", &CRefMonster::Name},
        {"IconAsset", &CRefMonster::IconAsset},
    };
    return columns;
}

// SpawnRoomID is the second column, as in CRefChestSpawnGroup, so both spawn lists can be read in
// the same way.
std::span<const Column<CRefMonsterSpawnGroup>> CRefMonsterSpawnGroup::Columns() noexcept {
    static const Column<CRefMonsterSpawnGroup> columns[] = {
        {"ID", &CRefMonsterSpawnGroup::ID},
        {"SpawnRoomID", &CRefMonsterSpawnGroup::SpawnRoomID},
        {"MonsterID", &CRefMonsterSpawnGroup::MonsterID},
        {"Amount", &CRefMonsterSpawnGroup::Amount},
    };
    return columns;
}

// The longest list of the file, with 27 entries, many of them near twins. Min and Max names come
// in neighbouring pairs for the idle, chase, runout and jump columns, and the WhenRst pair stands
// before the plain MoveRate and MoveDecisionDelay. Compare name and pointer on each line when
// editing, since a mix-up between fields of one type still compiles.
std::span<const Column<CRefAIType>> CRefAIType::Columns() noexcept {
    static const Column<CRefAIType> columns[] = {
        {"ID", &CRefAIType::ID},
        {"Type", &CRefAIType::Type},
        {"FindTargetType", &CRefAIType::FindTargetType},
        {"DistantType", &CRefAIType::DistantType},
        {"RunoutRate", &CRefAIType::RunoutRate},
        {"ChaseRate", &CRefAIType::ChaseRate},
        {"HitRate", &CRefAIType::HitRate},
        {"HitDecisionDelay", &CRefAIType::HitDecisionDelay},
        {"SkillRate", &CRefAIType::SkillRate},
        {"SkillRandomExeRate", &CRefAIType::SkillRandomExeRate},
        {"SkillDecisionDelay", &CRefAIType::SkillDecisionDelay},
        {"ComboDecreaseRate", &CRefAIType::ComboDecreaseRate},
        {"ComboDecreaseMax", &CRefAIType::ComboDecreaseMax},
        {"IdleStateMinTime", &CRefAIType::IdleStateMinTime},
        {"IdleStateMaxTime", &CRefAIType::IdleStateMaxTime},
        {"ChaseStateMinTime", &CRefAIType::ChaseStateMinTime},
        {"ChaseStateMaxTime", &CRefAIType::ChaseStateMaxTime},
        {"RunoutStateMinTime", &CRefAIType::RunoutStateMinTime},
        {"RunoutStateMaxTime", &CRefAIType::RunoutStateMaxTime},
        {"MoveRateWhenRst", &CRefAIType::MoveRateWhenRst},
        {"MoveDecisionDelayWhenRst", &CRefAIType::MoveDecisionDelayWhenRst},
        {"MoveRate", &CRefAIType::MoveRate},
        {"MoveDecisionDelay", &CRefAIType::MoveDecisionDelay},
        {"ItemFarmingRate", &CRefAIType::ItemFarmingRate},
        {"ItemFarmingDelay", &CRefAIType::ItemFarmingDelay},
        {"MinJumpRate", &CRefAIType::MinJumpRate},
        {"MaxJumpRate", &CRefAIType::MaxJumpRate},
    };
    return columns;
}

// The last column is spelled Prob, not Probability as in CRefMapGroup and CRefItemGroup, so the
// lookup text differs.
std::span<const Column<CRefAITypeGroup>> CRefAITypeGroup::Columns() noexcept {
    static const Column<CRefAITypeGroup> columns[] = {
        {"ID", &CRefAITypeGroup::ID},
        {"AITypeID", &CRefAITypeGroup::AITypeID},
        {"Prob", &CRefAITypeGroup::Prob},
    };
    return columns;
}

// AICustomizeGroupID and SkillID are listed as plain fields; following them to other rows is left
// to the caller.
std::span<const Column<CRefAIPreset>> CRefAIPreset::Columns() noexcept {
    static const Column<CRefAIPreset> columns[] = {
        {"ID", &CRefAIPreset::ID},
        {"Name", &CRefAIPreset::Name},
        {"AICustomizeGroupID", &CRefAIPreset::AICustomizeGroupID},
        {"SkillID", &CRefAIPreset::SkillID},
    };
    return columns;
}

// Has the same four column names in the same order as CRefAIPreset, but the pointers are into
// another struct, so a column added to both rows has to be entered twice.
std::span<const Column<CRefAIPresetGroup>> CRefAIPresetGroup::Columns() noexcept {
    static const Column<CRefAIPresetGroup> columns[] = {
        {"ID", &CRefAIPresetGroup::ID},
        {"Name", &CRefAIPresetGroup::Name},
        {"AICustomizeGroupID", &CRefAIPresetGroup::AICustomizeGroupID},
        {"SkillID", &CRefAIPresetGroup::SkillID},
    };
    return columns;
}

// One row links an ID to one CustomizePartsID, the same two columns as CRefCustomizePartsGroup;
// the separate row type keeps the two tables from being mixed up.
std::span<const Column<CRefAICustomizeGroup>> CRefAICustomizeGroup::Columns() noexcept {
    static const Column<CRefAICustomizeGroup> columns[] = {
        {"ID", &CRefAICustomizeGroup::ID},
        {"CustomizePartsID", &CRefAICustomizeGroup::CustomizePartsID},
    };
    return columns;
}

}  // namespace VRAX::ReferenceTable
