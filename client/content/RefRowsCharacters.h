/*
 * Declares plain value rows for the characters, outfits, skills and gifts tables. Each struct
 * carries what generic table code needs to handle it without knowing its fields: TableName, the
 * IsGroup flag, Key() for the lookup value and Columns() for the field list defined in the
 * matching source file. The structs share no base class, so this common shape is a convention that
 * a new row type has to repeat in full. Links to other tables are bare numbers that no struct here
 * resolves or checks.
 */
#pragma once
// Rows of the characters, outfits, skills and gifts tables. A row's cells map onto the fields in declaration
// order, the first being the key; loaded rows are never changed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/content/RowColumns.h"

namespace VRAX::ReferenceTable {

// IsGroup is true although Key() returns ID alone, so ColorVariation and Tab take no part in the
// key.
struct CRefCustomizeCharacter {
    static constexpr std::string_view TableName = "RefCustomizeCharacter";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::uint8_t ColorVariation{};
    std::uint8_t Tab{};
    std::int32_t CustomizePartsID{};
    // An optional string keeps a cell without text (nullopt) apart from one holding an empty
    // string; test it before reading the value.
    std::optional<std::string> IconName{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefCustomizeCharacter>> Columns() noexcept;
};

// The two prefab and material pairs are independent optionals, so one side may be set while the
// other is absent.
struct CRefCustomizeParts {
    static constexpr std::string_view TableName = "RefCustomizeParts";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::uint8_t Type{};
    std::optional<std::string> PrefabName_L{};
    std::optional<std::string> MaterialName_L{};
    std::optional<std::string> PrefabName_R{};
    std::optional<std::string> MaterialName_R{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefCustomizeParts>> Columns() noexcept;
};

// Key() returns the group's ID, not CustomizePartsID, so rows that differ only in the part have
// equal keys.
struct CRefCustomizePartsGroup {
    static constexpr std::string_view TableName = "RefCustomizePartsGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::int32_t CustomizePartsID{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefCustomizePartsGroup>> Columns() noexcept;
};

// SortID is separate from the key: rows can be reordered by it without changing what ID finds.
struct CRefCustomizeSet {
    static constexpr std::string_view TableName = "RefCustomizeSet";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::int32_t SortID{};
    std::uint8_t Rarity{};
    std::optional<std::string> Name{};
    std::optional<std::string> Desc{};
    std::optional<std::string> IconName{};
    // Held as a 32-bit number, the same type as CRefCustomizePartsGroup::ID, so the two compare
    // without conversion.
    std::int32_t CustomizePartsGroupID{};
    std::int32_t CostType{};
    std::int32_t CostValue{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefCustomizeSet>> Columns() noexcept;
};

struct CRefCustomizeItem {
    static constexpr std::string_view TableName = "RefCustomizeItem";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::int32_t SortID{};
    std::optional<std::string> Name{};
    std::optional<std::string> Desc{};
    std::uint8_t Rarity{};
    std::optional<std::string> IconName{};
    std::optional<std::string> PrefabName{};
    std::optional<std::string> MaterialName{};
    std::uint8_t Type{};
    std::uint8_t Gender{};
    // A true bool, unlike the 8-bit Type and Gender before it, so it can hold no third state.
    bool IsCharacterPool{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefCustomizeItem>> Columns() noexcept;
};

// Keyed by Rarity, an 8-bit value, so at most 256 different keys (0 to 255) can exist.
struct CRefCustomizeItemReplace {
    static constexpr std::string_view TableName = "RefCustomizeItemReplace";
    static constexpr bool IsGroup = false;

    std::uint8_t Rarity{};
    std::uint8_t ReplaceItemType{};
    std::int32_t ItemAmount{};

    [[nodiscard]] std::uint8_t Key() const noexcept { return Rarity; }
    static std::span<const Column<CRefCustomizeItemReplace>> Columns() noexcept;
};

// The 8-bit fields hold 0 to 255: a MaxLevel of 300 would not fit, while CostValue and
// SkillLevelGroup are 32-bit.
struct CRefSkill {
    static constexpr std::string_view TableName = "RefSkill";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::int32_t Order{};
    std::int32_t Type{};
    std::int32_t UseType{};
    std::optional<std::string> Name{};
    std::optional<std::string> Desc{};
    std::optional<std::string> AddDesc{};
    std::optional<std::string> IconAsset{};
    std::optional<std::string> EffectName{};
    bool IsBuyable{};
    std::uint8_t GainRoute{};
    std::uint8_t CostType{};
    std::int32_t CostValue{};
    std::uint8_t MaxLevel{};
    std::int32_t SkillLevelGroup{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefSkill>> Columns() noexcept;
};

// Level is not part of Key(): rows for levels 1 and 2 under ID 7 both return 7, so a caller must
// compare Level itself to tell them apart.
struct CRefSkillLevelGroup {
    static constexpr std::string_view TableName = "RefSkillLevelGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::uint8_t Level{};
    std::uint8_t CostType{};
    std::int32_t CostValue{};
    std::int32_t CoolTime{};
    std::int32_t Value1{};
    std::int32_t Value2{};
    std::int32_t Value3{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefSkillLevelGroup>> Columns() noexcept;
};

// The key is Type, a 32-bit number here although fields of that name are 8-bit in
// CRefCustomizeParts and CRefCustomizeItem.
struct CRefGiftBox {
    static constexpr std::string_view TableName = "RefGiftBox";
    static constexpr bool IsGroup = false;

    std::int32_t Type{};
    std::int32_t Duration{};
    std::optional<std::string> Name{};
    std::optional<std::string> Desc{};

    [[nodiscard]] std::int32_t Key() const noexcept { return Type; }
    static std::span<const Column<CRefGiftBox>> Columns() noexcept;
};

}  // namespace VRAX::ReferenceTable
