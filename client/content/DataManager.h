#pragma once
// Where the client reads its design data: the reference tables (loaded once in each title sequence),
// the current match's own tables, typed lookups and values derived from them, and named configuration
// values in four types.
//
// A table load that fails is reported as a failure and marks nothing loaded, so that the title
// sequence shows its error notice instead of entering the lobby on partial tables.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "client/content/CInGameData.h"
#include "client/content/CReferenceManager.h"
#include "net/protocol/ProtocolRecords.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/SkillInfo.h"

namespace client {

/// What a configuration getter of type T answers: T itself, or an optional text (none when missing).
template <class T>
using ConfigValue = std::conditional_t<std::is_same_v<T, std::string>, std::optional<std::string>, T>;

/// The invariant conversion of a configuration text: integers in decimal (white space and a sign
/// allowed), floats with "." as the decimal point, texts unchanged; T's default when it fails.
template <class T>
[[nodiscard]] ConfigValue<T> ToType(const std::optional<std::string>& value);

class DataManager {
public:
    using TableBytesSource = std::function<std::optional<std::vector<std::uint8_t>>()>;

    [[nodiscard]] static DataManager& Instance();

    /// Where the table archive's bytes come from; without a source, the cached download of the current
    /// table version (a cached file that fails to load is deleted), else the built-in "Data/table".
    void SetTableBytesSource(TableBytesSource source) { m_TableBytesSource = std::move(source); }
    /// The cached table file of the current version: "<cache>/<RefFileName>.refs" when the version is
    /// above 0, the name is a plain number and the file exists; else none.
    [[nodiscard]] static std::optional<std::filesystem::path> CachedTableFile();
    /// Called after the tables and the common definitions are loaded (the game flow's own data).
    void SetLoadDataHook(std::function<void()> hook) { m_LoadDataHook = std::move(hook); }
    /// Whether the current match runs locally without the game server.
    void SetLocalClientSource(std::function<bool()> source) { m_IsLocalClient = std::move(source); }

    /// Loads the tables once: nothing when they are loaded; a failed load reports the table and why
    /// and leaves them marked as not loaded. No archive at all marks them loaded, empty.
    [[nodiscard]] VRAX::ReferenceTable::CReferenceLoadResult Load();
    [[nodiscard]] bool IsLoadTable() const noexcept { return m_isLoadTable; }
    void Clear();
    void ClearInGameData() { m_InGameDataRef.reset(); }
    /// Replaces the per-match data before parsing, also when the parse then fails.
    bool LoadInGameData(const std::vector<std::string>& texts);
    [[nodiscard]] const Osvek::NetworkCommon::CInGameData* InGameData() const noexcept {
        return m_InGameDataRef.get();
    }

    // Reference-table lookups (none when the row is missing).
    using Tables = VRAX::ReferenceTable::CReferenceManager;
    [[nodiscard]] VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefSkill> GetSkillRef(
        std::int32_t id) const;
    [[nodiscard]] std::int32_t GetSkillLevelGroupID(std::int32_t id) const;
    [[nodiscard]] VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefSkillLevelGroup>
    GetSkillLevelGroupRef(std::int32_t groupId, std::int32_t level) const;
    [[nodiscard]] VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefGiftBox> GetGiftBox(
        std::int32_t id) const;
    [[nodiscard]] VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefCustomizeItem> GetCustomizeItemRef(
        std::int32_t id) const;
    [[nodiscard]] VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefIngameItem> GetIngameItemRef(
        std::int32_t id) const;
    [[nodiscard]] VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefMap> GetMapRef(
        std::int32_t id) const;
    [[nodiscard]] VRAX::ReferenceTable::RowList<VRAX::ReferenceTable::CRefRestrictionGroup> GetRestrictionRef(
        std::int32_t groupId) const;
    [[nodiscard]] VRAX::ReferenceTable::RowList<VRAX::ReferenceTable::CRefRoomGroup> GetRoomGroupRef(
        std::int32_t groupId) const;
    /// The first row, in table order, whose LocCode equals the code exactly.
    [[nodiscard]] VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefAgreePopUpURL> GetAgreePopUpURL(
        std::string_view locCode) const;

    // Per-match lookups (none without per-match data).
    [[nodiscard]] const Osvek::NetworkCommon::CSkillData* GetInGameSkillData(std::int32_t id) const;
    [[nodiscard]] const Osvek::NetworkCommon::CSkillLevelGroupData* GetInGameSkillLevelData(
        std::int32_t groupId, std::uint8_t level) const;
    [[nodiscard]] const Osvek::NetworkCommon::CIngameItemData* GetInGameItemData(std::int32_t id) const;
    [[nodiscard]] const Osvek::NetworkCommon::CMonsterData* GetInGameMonsterData(std::int32_t id) const;
    [[nodiscard]] const Osvek::NetworkCommon::CMapData* GetInGameMapData(std::int32_t id) const;
    /// Every restricted-area phase of the match; the map ID selects nothing.
    [[nodiscard]] const std::vector<Osvek::NetworkCommon::CRestrictionGroupData>*
    GetInGameRestrictionGroupData(std::int32_t mapId) const;

    /// The asset name of a skill effect by level and phase ("name", "name_sub", "name_3", "name_sub_3").
    [[nodiscard]] static std::string GetSkillEffectName(std::string_view effectName, std::int32_t level,
                                                        std::string_view subName);
    /// The simulation's skill record of a protocol skill record; empty unless the per-match skill and
    /// its level row are found. The cool-down integer becomes a fixed-point value of the same number.
    [[nodiscard]] sim::SkillInfo GetQuantumSkillInfo(
        const Osvek::NetworkCommon::CInGameSkillInfo* skill) const;
    void GetQuantumSkillInfo(const Osvek::NetworkCommon::CInGameSkillInfo* skill, sim::SkillInfo& info) const;
    /// The bot types of the match: the design table's in a local match, else the per-match rows.
    [[nodiscard]] std::vector<sim::AITableData> GetIngameAITypeData() const;
    /// The skill's Value1 for the health-increase skill (type 11), else "PlayerStartHP".
    [[nodiscard]] std::int32_t GetPlayerStartHP(const sim::SkillInfo& skill) const;
    [[nodiscard]] bool IsTutorialMap(std::int32_t mapId) const;

    // Relay regions of "RegionAvailableList" (split at ",", empty entries kept, nothing trimmed).
    [[nodiscard]] bool ValidQuantumRegion(std::string_view fixedRegion) const;
    [[nodiscard]] std::string GetFirstRegion() const;
    [[nodiscard]] std::optional<std::vector<std::string>> GetQuantumRegion() const;

    // Named configuration values; T's default when the row is missing or does not convert.
    template <class T>
    [[nodiscard]] ConfigValue<T> GetCommonConfig(std::string_view key) const {
        const auto row = Tables::Instance().FindRefCommonConfig(std::string(key));
        return row ? ToType<T>(row->Value) : ConfigValue<T>{};
    }
    template <class T>
    [[nodiscard]] ConfigValue<T> GetInGameConfig(std::string_view key) const {
        const auto* row = m_InGameDataRef ? m_InGameDataRef->FindIngameConfigData(key) : nullptr;
        return row ? ToType<T>(row->Value) : ConfigValue<T>{};
    }
    template <class T>
    [[nodiscard]] ConfigValue<T> GetTutorialConfig(std::string_view key) const {
        const auto row = Tables::Instance().FindRefTutorial(std::string(key));
        return row ? ToType<T>(row->Value) : ConfigValue<T>{};
    }
    template <class T>
    [[nodiscard]] ConfigValue<T> GetRankPointRankingConfig(std::string_view key) const {
        const auto row = Tables::Instance().FindRefRankPointRankingConfig(std::string(key));
        return row ? ToType<T>(row->Value) : ConfigValue<T>{};
    }

private:
    bool m_isLoadTable = false;
    std::shared_ptr<Osvek::NetworkCommon::CInGameData> m_InGameDataRef;
    TableBytesSource m_TableBytesSource;
    std::function<void()> m_LoadDataHook;
    std::function<bool()> m_IsLocalClient;
};

template <>
[[nodiscard]] std::int32_t ToType<std::int32_t>(const std::optional<std::string>& value);
template <>
[[nodiscard]] float ToType<float>(const std::optional<std::string>& value);
template <>
[[nodiscard]] std::optional<std::string> ToType<std::string>(const std::optional<std::string>& value);

}  // namespace client
