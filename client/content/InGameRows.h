#pragma once
// The row classes of the per-match tables that the game server sends before a match. The order of
// the columns is part of the wire format; text columns are plain texts, empty without a cell.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "client/content/RefRowsWorld.h"
#include "client/content/RowColumns.h"

namespace Osvek::NetworkCommon {

template <class Row>
using Column = VRAX::ReferenceTable::Column<Row>;

/// One bot type, in the reference table's row layout and column order (the server sends the same
/// columns); every column but `Type` goes one to one into the simulation's bot-type record.
struct CAITypeData : VRAX::ReferenceTable::CRefAIType {
    static std::span<const Column<CAITypeData>> Columns() noexcept;
};

struct CChestData {
    std::int32_t ID{};
    std::uint8_t Rarity{};
    std::string Asset;
    std::string Name;
    std::string IconAsset;
    static std::span<const Column<CChestData>> Columns() noexcept;
};

struct CIngameConfigData {
    std::string Name;
    std::string Value;
    static std::span<const Column<CIngameConfigData>> Columns() noexcept;
};

struct CIngameItemData {
    std::int32_t ID{};
    std::string Name;
    std::uint8_t Type{};
    std::uint8_t Rarity{};
    std::string AssetName;
    std::string IconName;
    std::int32_t ItemEffectGroupID{};
    static std::span<const Column<CIngameItemData>> Columns() noexcept;
};

struct CItemEffectGroupData {
    std::int32_t ID{};
    std::uint8_t Type{};
    std::int32_t Value1{};
    std::int32_t Value2{};
    static std::span<const Column<CItemEffectGroupData>> Columns() noexcept;
};

struct CMapData {
    std::int32_t ID{};
    std::int32_t RestrictionGroupID{};
    static std::span<const Column<CMapData>> Columns() noexcept;
};

struct CMonsterData {
    std::int32_t ID{};
    std::int32_t HP{};
    std::int32_t ATK{};
    std::int32_t AIType{};
    std::int32_t DefenseRange{};
    static std::span<const Column<CMonsterData>> Columns() noexcept;
};

/// One phase of the restricted area; the phases are used in text order.
struct CRestrictionGroupData {
    std::int32_t ID{};
    std::int32_t RestrictionStartTimeMS{};
    std::int32_t RestrictionIntervalTimeMS{};
    std::int32_t SafeAreaStartRadius{};
    std::int32_t DoTDamageAmount{};
    std::int32_t DoTIntervalMS{};
    static std::span<const Column<CRestrictionGroupData>> Columns() noexcept;
};

struct CSkillData {
    std::int32_t ID{};
    std::int32_t Type{};
    static std::span<const Column<CSkillData>> Columns() noexcept;
};

struct CSkillLevelGroupData {
    std::int32_t ID{};
    std::int32_t Level{};
    std::int32_t CoolTime{};
    std::int32_t Value1{};
    std::int32_t Value2{};
    static std::span<const Column<CSkillLevelGroupData>> Columns() noexcept;
};

}  // namespace Osvek::NetworkCommon
