/*
 * Describes table rows as plain structs that share one static shape instead of a base class: a
 * table name, the IsGroup constant, Key() returning the first field, and Columns() listing the
 * descriptors that tie cells to fields. Generic code can therefore take a row type as a template
 * argument and need nothing else from it. Rows point to other rows only by integer id. Nothing
 * here resolves or checks those ids, so whoever follows one has to handle an id with no row.
 */
#pragma once
// Rows of the maps, rooms, items, chests, monsters and bots tables. A row's cells map onto the fields in
// declaration order, the first being the key; loaded rows are never changed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/content/RowColumns.h"

namespace VRAX::ReferenceTable {

struct CRefMap {
    static constexpr std::string_view TableName = "RefMap";
    static constexpr bool IsGroup = false;

    // The empty braces give a new row key 0, zero numbers and false flags, so a 0 in a field can't
    // be told from a cell that was not filled.
    std::int32_t ID{};
    // The group ids have the int32 type that Key() returns, so one can be used as a lookup key
    // without conversion.
    std::int32_t RoomGroupID{};
    std::int32_t RestrictionGroupID{};
    std::int32_t ChestSpawnGroupID{};
    std::int32_t MonsterSpawnGroupID{};
    // One-byte limits hold 0 to 255. A larger value needs a wider field here and a descriptor in
    // Columns() that agrees with it.
    std::uint8_t MaxPlayerPerRoom{};
    std::uint8_t MaxChestPerRoom{};
    std::uint8_t MaxMonsterPerRoom{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    // A span doesn't own what it points to, so the descriptors must live in storage that outlasts
    // its users, such as a static array.
    static std::span<const Column<CRefMap>> Columns() noexcept;
};

struct CRefRoomGroup {
    static constexpr std::string_view TableName = "RefRoomGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::uint8_t RoomIndex{};
    bool PlayerSpawn{};
    bool ChestSpawn{};
    bool MonsterSpawn{};
    std::int32_t SpawnRoomID{};
    // Unsigned bytes, so a position can't be negative or go past 255.
    std::uint8_t X{};
    std::uint8_t Y{};
    // Stands apart from the other flags because the position of a field is its cell position;
    // moving it up beside them would shift the cells read into SpawnRoomID, X and Y.
    bool RestrictionStartPoint{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefRoomGroup>> Columns() noexcept;
};

struct CRefRoom {
    static constexpr std::string_view TableName = "RefRoom";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::uint8_t Rarity{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefRoom>> Columns() noexcept;
};

struct CRefRestrictionGroup {
    static constexpr std::string_view TableName = "RefRestrictionGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::uint8_t ViewType{};
    // At milliseconds, as the suffix has it, an int32 reaches about 24.8 days. The type also
    // admits zero and negative values, which the row does not reject.
    std::int32_t RestrictionStartTimeMS{};
    std::int32_t RestrictionIntervalTimeMS{};
    std::int32_t SafeAreaStartRadius{};
    std::int32_t DoTDamageAmount{};
    std::int32_t DoTIntervalMS{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefRestrictionGroup>> Columns() noexcept;
};

struct CRefMapGroup {
    static constexpr std::string_view TableName = "RefMapGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::int32_t MapID{};
    // Nothing in the row gives the total this number is measured against, so 30 alone doesn't say
    // whether it means 30 in 100 or 30 in 1000.
    std::int32_t Probability{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefMapGroup>> Columns() noexcept;
};

struct CRefMatchGroup {
    static constexpr std::string_view TableName = "RefMatchGroup";
    // False although the type name ends in Group: the constant is set by hand for each table, so
    // don't infer it from the name.
    static constexpr bool IsGroup = false;

    std::int32_t MatchGroupID{};
    // The two bounds are independent cells. The row neither checks that the start is at or below
    // the end nor says whether the end itself is included.
    std::int32_t PlayCountStart{};
    std::int32_t PlayCountEnd{};
    std::uint8_t MaxGameStartPlayer{};
    bool AIPlayerMatchingOnOff{};
    std::int32_t AIPlayerMatchingPlayerCnt{};
    std::int32_t AIPlayerMatchingTime{};
    std::int32_t MaxMatchingTime{};
    std::int32_t MapGroupID{};
    std::int32_t AITypeGroupID{};
    std::int32_t AIPresetGroupID{};

    [[nodiscard]] std::int32_t Key() const noexcept { return MatchGroupID; }
    static std::span<const Column<CRefMatchGroup>> Columns() noexcept;
};

struct CRefChest {
    static constexpr std::string_view TableName = "RefChest";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::uint8_t Rarity{};
    // An empty optional means no text at all, which differs from a present but empty string, so
    // test it before reading. The row owns its text, and copying a row copies it.
    std::optional<std::string> Asset{};
    std::int32_t DropItemGroupID{};
    std::int32_t TotalDropItemCount{};
    std::optional<std::string> Name{};
    std::optional<std::string> IconAsset{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefChest>> Columns() noexcept;
};

struct CRefChestSpawnGroup {
    static constexpr std::string_view TableName = "RefChestSpawnGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::int32_t SpawnRoomID{};
    std::int32_t ChestID{};
    std::int32_t Amount{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefChestSpawnGroup>> Columns() noexcept;
};

struct CRefDropItemGroup {
    static constexpr std::string_view TableName = "RefDropItemGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::int32_t IngameItemID{};
    std::int32_t Ratio{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefDropItemGroup>> Columns() noexcept;
};

struct CRefIngameItem {
    static constexpr std::string_view TableName = "RefIngameItem";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::optional<std::string> Name{};
    std::uint8_t Type{};
    std::uint8_t Rarity{};
    std::optional<std::string> AssetName{};
    std::optional<std::string> IconName{};
    std::int32_t ItemEffectGroupID{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefIngameItem>> Columns() noexcept;
};

struct CRefItemEffectGroup {
    static constexpr std::string_view TableName = "RefItemEffectGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::uint8_t Type{};
    // An unset value and a stored 0 look the same here.
    std::int32_t Value1{};
    std::int32_t Value2{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefItemEffectGroup>> Columns() noexcept;
};

// Has the same three-integer layout as CRefDropItemGroup, but being a separate type it keeps the
// compiler from letting rows of one pass as the other.
struct CRefItemGroup {
    static constexpr std::string_view TableName = "RefItemGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::int32_t IngameItemID{};
    std::int32_t Probability{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefItemGroup>> Columns() noexcept;
};

struct CRefMonster {
    static constexpr std::string_view TableName = "RefMonster";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::uint8_t Rarity{};
    std::int32_t HP{};
    std::int32_t ATK{};
    std::optional<std::string> Asset{};
    // An int32 like the ID of CRefAIType, not a byte like that row's Type field.
    std::int32_t AIType{};
    std::int32_t DefenseRange{};
    std::int32_t DropItemGroupID{};
    std::int32_t TotalDropItemCount{};
    std::optional<std::string> Name{};
    std::optional<std::string> IconAsset{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefMonster>> Columns() noexcept;
};

struct CRefMonsterSpawnGroup {
    static constexpr std::string_view TableName = "RefMonsterSpawnGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::int32_t SpawnRoomID{};
    std::int32_t MonsterID{};
    std::int32_t Amount{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefMonsterSpawnGroup>> Columns() noexcept;
};

struct CRefAIType {
    static constexpr std::string_view TableName = "RefAIType";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::uint8_t Type{};
    std::uint8_t FindTargetType{};
    std::uint8_t DistantType{};
    // From here to the end each field is an int32, so swapping two lines still compiles and
    // silently puts values under the wrong names. Check the column order after any edit.
    std::int32_t RunoutRate{};
    std::int32_t ChaseRate{};
    std::int32_t HitRate{};
    std::int32_t HitDecisionDelay{};
    std::int32_t SkillRate{};
    std::int32_t SkillRandomExeRate{};
    std::int32_t SkillDecisionDelay{};
    std::int32_t ComboDecreaseRate{};
    std::int32_t ComboDecreaseMax{};
    // The Min and Max fields come as separate cells with no check between them. Code that draws a
    // value from such a pair must cope with a minimum above the maximum.
    std::int32_t IdleStateMinTime{};
    std::int32_t IdleStateMaxTime{};
    std::int32_t ChaseStateMinTime{};
    std::int32_t ChaseStateMaxTime{};
    std::int32_t RunoutStateMinTime{};
    std::int32_t RunoutStateMaxTime{};
    std::int32_t MoveRateWhenRst{};
    std::int32_t MoveDecisionDelayWhenRst{};
    std::int32_t MoveRate{};
    std::int32_t MoveDecisionDelay{};
    std::int32_t ItemFarmingRate{};
    std::int32_t ItemFarmingDelay{};
    std::int32_t MinJumpRate{};
    std::int32_t MaxJumpRate{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefAIType>> Columns() noexcept;
};

struct CRefAITypeGroup {
    static constexpr std::string_view TableName = "RefAITypeGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::int32_t AITypeID{};
    std::int32_t Prob{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefAITypeGroup>> Columns() noexcept;
};

struct CRefAIPreset {
    static constexpr std::string_view TableName = "RefAIPreset";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::optional<std::string> Name{};
    std::int32_t AICustomizeGroupID{};
    std::int32_t SkillID{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefAIPreset>> Columns() noexcept;
};

// Field for field the same as CRefAIPreset; the table name and IsGroup are what set the two apart.
struct CRefAIPresetGroup {
    static constexpr std::string_view TableName = "RefAIPresetGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::optional<std::string> Name{};
    std::int32_t AICustomizeGroupID{};
    std::int32_t SkillID{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefAIPresetGroup>> Columns() noexcept;
};

struct CRefAICustomizeGroup {
    static constexpr std::string_view TableName = "RefAICustomizeGroup";
    static constexpr bool IsGroup = true;

    std::int32_t ID{};
    std::int32_t CustomizePartsID{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefAICustomizeGroup>> Columns() noexcept;
};

}  // namespace VRAX::ReferenceTable
