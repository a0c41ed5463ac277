#pragma once
// The per-match design values that the game server sends in its ready notice: one text per table,
// "Name@@rows", the rows in the reference tables' "##" / ";" layout. The row class of a name is
// "C" + name and its registration "Register" + name: a name without a registration is skipped (a
// table the client does not know), a registration without a row class fails the parse. Each
// registration builds its collection completely and then replaces the old one, so a table that occurs
// twice keeps its second occurrence; the duplicate rule differs by table (see the Register operations).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/content/InGameRows.h"
#include "net/engine/OrderedDictionary.h"

namespace Osvek::NetworkCommon {

class CInGameData {
public:
    template <class K, class V>
    using Map = VRAX::Engine::NetworkCommon::OrderedDictionary<K, V>;

    /// Makes a new object, hands it out through `data` before parsing (so the caller holds the tables
    /// registered before a failure too), then parses `texts`.
    static bool CreateGameData(const std::vector<std::string>& texts, std::shared_ptr<CInGameData>& data);

    /// Parses the per-match texts in order; false at the first text that fails (see LastError), with
    /// the tables registered before it kept. An empty list succeeds.
    bool Deserialize(const std::vector<std::string>& texts);
    /// Why the last parse failed, or empty.
    [[nodiscard]] const std::string& LastError() const noexcept { return m_LastError; }

    // Every registration refuses an empty list and then leaves its field as it was.
    bool RegisterAITypeData(std::vector<CAITypeData> rows);              // a repeated ID fails
    bool RegisterChestData(std::vector<CChestData> rows);                // a repeated ID fails
    bool RegisterIngameConfigData(std::vector<CIngameConfigData> rows);  // a repeated Name fails
    bool RegisterIngameItemData(std::vector<CIngameItemData> rows);      // a repeated ID fails
    bool RegisterRefItemEffectGroup(
        const std::vector<CItemEffectGroupData>& rows);                          // grouped by ID, never fails
    bool RegisterMapData(std::vector<CMapData> rows);                            // a repeated ID fails
    bool RegisterMonsterData(std::vector<CMonsterData> rows);                    // a repeated ID fails
    bool RegisterRestrictionGroupData(std::vector<CRestrictionGroupData> rows);  // every row kept
    bool RegisterSkillData(std::vector<CSkillData> rows);                        // a repeated ID fails
    bool RegisterSkillLevelGroupData(std::vector<CSkillLevelGroupData> rows);  // a repeated (ID, Level) fails

    // Lookups: the first matching row, or none; a list getter gives none until its table is registered.
    [[nodiscard]] const CAITypeData* FindAITypeData(std::int32_t id) const;
    [[nodiscard]] const std::vector<CAITypeData>* GetAITypeDatas() const;
    [[nodiscard]] const CChestData* FindChestData(std::int32_t id) const;
    [[nodiscard]] const Map<std::int32_t, CChestData>& GetChestDatas() const noexcept {
        return m_DicChestData;
    }
    [[nodiscard]] const CIngameConfigData* FindIngameConfigData(std::string_view key) const;
    [[nodiscard]] const std::vector<CIngameConfigData>* GetIngameConfigDatas() const;
    [[nodiscard]] const CIngameItemData* FindIngameItemData(std::int32_t id) const;
    [[nodiscard]] const Map<std::int32_t, CIngameItemData>& GetIngameItemDatas() const noexcept {
        return m_DicIngameItemData;
    }
    [[nodiscard]] const std::vector<CItemEffectGroupData>* FindItemEffectGroupData(std::int32_t id) const;
    [[nodiscard]] const Map<std::int32_t, std::vector<CItemEffectGroupData>>& GetItemEffectGroupDatas()
        const noexcept {
        return m_DicItemEffectGroupData;
    }
    [[nodiscard]] const CMapData* FindMapData(std::int32_t id) const;
    [[nodiscard]] const std::vector<CMapData>* GetMapDatas() const;
    [[nodiscard]] const CMonsterData* FindMonsterData(std::int32_t id) const;
    [[nodiscard]] const std::vector<CMonsterData>* GetMonsterDatas() const;
    /// The whole list of restricted-area phases.
    [[nodiscard]] const std::vector<CRestrictionGroupData>* FindRestrictionGroupData() const;
    [[nodiscard]] const CSkillData* FindSkillData(std::int32_t id) const;
    [[nodiscard]] const std::vector<CSkillData>* GetSkillDatas() const;
    [[nodiscard]] const CSkillLevelGroupData* FindSkillLevelGroupData(std::int32_t id,
                                                                      std::int32_t level) const;
    [[nodiscard]] const std::vector<CSkillLevelGroupData>* GetSkillLevelGroupDatas() const;

private:
    std::optional<std::vector<CAITypeData>> m_AITypeData;
    Map<std::int32_t, CChestData> m_DicChestData;
    std::optional<std::vector<CIngameConfigData>> m_CommonConfig;
    Map<std::int32_t, CIngameItemData> m_DicIngameItemData;
    Map<std::int32_t, std::vector<CItemEffectGroupData>> m_DicItemEffectGroupData;
    std::optional<std::vector<CMapData>> m_MapDatas;
    std::optional<std::vector<CMonsterData>> m_MonsterDatas;
    std::optional<std::vector<CRestrictionGroupData>> m_RestrictionInfo;
    std::optional<std::vector<CSkillData>> m_SkillDatas;
    std::optional<std::vector<CSkillLevelGroupData>> m_SkillLevelGroupDatas;
    std::string m_LastError;
};

}  // namespace Osvek::NetworkCommon
