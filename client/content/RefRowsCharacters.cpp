/*
 * Gives the characters, outfits, skills and gifts rows their column lists, pairing a column name
 * with a pointer to the field that holds its value. Code that fills a row can walk the span from
 * Columns() and reach the fields without knowing the struct. The arrays are function-local
 * statics, built on the first call and kept until the program ends, so a span may be stored.
 * Entries stand in the order in which the header declares the fields, and both must be changed
 * together.
 */
#include "client/content/RefRowsCharacters.h"

namespace VRAX::ReferenceTable {

// ID comes first because Key() returns it. A field added to the struct but not here cannot be
// reached through the span and keeps its default value.
std::span<const Column<CRefCustomizeCharacter>> CRefCustomizeCharacter::Columns() noexcept {
    static const Column<CRefCustomizeCharacter> columns[] = {
        {"ID", &CRefCustomizeCharacter::ID},
        {"ColorVariation", &CRefCustomizeCharacter::ColorVariation},
        {"Tab", &CRefCustomizeCharacter::Tab},
        {"CustomizePartsID", &CRefCustomizeCharacter::CustomizePartsID},
        {"IconName", &CRefCustomizeCharacter::IconName},
    };
    // The span takes its length from the array, five here, so a new entry needs no separate count.
    return columns;
}

// The _L and _R fields share one type, so a name paired with the wrong side would still compile;
// check the pairs by eye.
std::span<const Column<CRefCustomizeParts>> CRefCustomizeParts::Columns() noexcept {
    static const Column<CRefCustomizeParts> columns[] = {
        {"ID", &CRefCustomizeParts::ID},
        {"Type", &CRefCustomizeParts::Type},
        {"PrefabName_L", &CRefCustomizeParts::PrefabName_L},
        {"MaterialName_L", &CRefCustomizeParts::MaterialName_L},
        {"PrefabName_R", &CRefCustomizeParts::PrefabName_R},
        {"MaterialName_R", &CRefCustomizeParts::MaterialName_R},
    };
    return columns;
}

// The second column has the same name as one in CRefCustomizeCharacter, but its pointer belongs to
// this struct.
std::span<const Column<CRefCustomizePartsGroup>> CRefCustomizePartsGroup::Columns() noexcept {
    static const Column<CRefCustomizePartsGroup> columns[] = {
        {"ID", &CRefCustomizePartsGroup::ID},
        {"CustomizePartsID", &CRefCustomizePartsGroup::CustomizePartsID},
    };
    return columns;
}

// Name, Desc and IconName are optional strings between number fields, so the list mixes pointer
// types and the order cannot be regrouped by type.
std::span<const Column<CRefCustomizeSet>> CRefCustomizeSet::Columns() noexcept {
    static const Column<CRefCustomizeSet> columns[] = {
        {"ID", &CRefCustomizeSet::ID},
        {"SortID", &CRefCustomizeSet::SortID},
        {"Rarity", &CRefCustomizeSet::Rarity},
        {"Name", &CRefCustomizeSet::Name},
        {"Desc", &CRefCustomizeSet::Desc},
        {"IconName", &CRefCustomizeSet::IconName},
        {"CustomizePartsGroupID", &CRefCustomizeSet::CustomizePartsGroupID},
        {"CostType", &CRefCustomizeSet::CostType},
        {"CostValue", &CRefCustomizeSet::CostValue},
    };
    return columns;
}

// Rarity stands between Desc and IconName here, while CRefCustomizeSet has it before Name; copying
// that list's order would break the match with the declaration.
std::span<const Column<CRefCustomizeItem>> CRefCustomizeItem::Columns() noexcept {
    static const Column<CRefCustomizeItem> columns[] = {
        {"ID", &CRefCustomizeItem::ID},
        {"SortID", &CRefCustomizeItem::SortID},
        {"Name", &CRefCustomizeItem::Name},
        {"Desc", &CRefCustomizeItem::Desc},
        {"Rarity", &CRefCustomizeItem::Rarity},
        {"IconName", &CRefCustomizeItem::IconName},
        {"PrefabName", &CRefCustomizeItem::PrefabName},
        {"MaterialName", &CRefCustomizeItem::MaterialName},
        {"Type", &CRefCustomizeItem::Type},
        {"Gender", &CRefCustomizeItem::Gender},
        {"IsCharacterPool", &CRefCustomizeItem::IsCharacterPool},
    };
    return columns;
}

// There is no ID column: Rarity leads because Key() returns it.
std::span<const Column<CRefCustomizeItemReplace>> CRefCustomizeItemReplace::Columns() noexcept {
    static const Column<CRefCustomizeItemReplace> columns[] = {
        {"Rarity", &CRefCustomizeItemReplace::Rarity},
        {"ReplaceItemType", &CRefCustomizeItemReplace::ReplaceItemType},
        {"ItemAmount", &CRefCustomizeItemReplace::ItemAmount},
    };
    return columns;
}

// CostType points at an 8-bit field here but at a 32-bit one in CRefCustomizeSet, so the width has
// to be taken from the struct, not from the column name.
std::span<const Column<CRefSkill>> CRefSkill::Columns() noexcept {
    static const Column<CRefSkill> columns[] = {
        {"ID", &CRefSkill::ID},
        {"Order", &CRefSkill::Order},
        {"Type", &CRefSkill::Type},
        {"UseType", &CRefSkill::UseType},
        {"Name", &CRefSkill::Name},
        {"Desc", &CRefSkill::Desc},
        {"AddDesc", &CRefSkill::AddDesc},
        {"IconAsset", &CRefSkill::IconAsset},
        {"EffectName", &CRefSkill::EffectName},
        {"IsBuyable", &CRefSkill::IsBuyable},
        {"GainRoute", &CRefSkill::GainRoute},
        {"CostType", &CRefSkill::CostType},
        {"CostValue", &CRefSkill::CostValue},
        {"MaxLevel", &CRefSkill::MaxLevel},
        {"SkillLevelGroup", &CRefSkill::SkillLevelGroup},
    };
    return columns;
}

// Value1 to Value3 are separate 32-bit fields with one entry each; a fourth value would need both
// a new field and a new entry.
std::span<const Column<CRefSkillLevelGroup>> CRefSkillLevelGroup::Columns() noexcept {
    static const Column<CRefSkillLevelGroup> columns[] = {
        {"ID", &CRefSkillLevelGroup::ID},
        {"Level", &CRefSkillLevelGroup::Level},
        {"CostType", &CRefSkillLevelGroup::CostType},
        {"CostValue", &CRefSkillLevelGroup::CostValue},
        {"CoolTime", &CRefSkillLevelGroup::CoolTime},
        {"Value1", &CRefSkillLevelGroup::Value1},
        {"Value2", &CRefSkillLevelGroup::Value2},
        {"Value3", &CRefSkillLevelGroup::Value3},
    };
    return columns;
}

// Type leads as the key, so Duration is the second column and not part of the lookup value.
std::span<const Column<CRefGiftBox>> CRefGiftBox::Columns() noexcept {
    static const Column<CRefGiftBox> columns[] = {
        {"Type", &CRefGiftBox::Type},
        {"Duration", &CRefGiftBox::Duration},
        {"Name", &CRefGiftBox::Name},
        {"Desc", &CRefGiftBox::Desc},
    };
    return columns;
}

}  // namespace VRAX::ReferenceTable
