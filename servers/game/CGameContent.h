#pragma once
// The design data that the game server hands out and rules by, read from the sample content set
// (data/content): the reference tables in their text form (tables/<Table>.ref: rows separated by
// "##", cells by ";") and the per-match strings of the ready notice (ingame/<Name>.txt), which travel
// as they are stored. The client's reference tables are built from the same files, so both sides
// agree on every id, price and spawn rule.
//
// Only the columns the server rules by are read; a missing column reads as 0 or empty, as on the
// client. A cell that should be an integer and is not fails the load with the table, row and column.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace servers::game {

/// How a price is paid (the tables' cost type).
enum class ECost : std::uint8_t { None = 0, Gold = 1, Diamond = 2 };

struct CSkillRow {
    std::int32_t ID = 0;
    bool IsBuyable = false;
    ECost CostType = ECost::None;
    std::int32_t CostValue = 0;
    std::uint8_t MaxLevel = 0;
    std::int32_t SkillLevelGroup = 0;
};

struct CSkillLevelRow {
    std::int32_t ID = 0;
    std::uint8_t Level = 0;
    ECost CostType = ECost::None;
    std::int32_t CostValue = 0;
};

struct CCustomizeSetRow {
    std::int32_t ID = 0;
    std::int32_t CustomizePartsGroupID = 0;
    ECost CostType = ECost::None;
    std::int32_t CostValue = 0;
};

struct CMapRow {
    std::int32_t ID = 0;
    std::int32_t RoomGroupID = 0;
    std::int32_t ChestSpawnGroupID = 0;
    std::int32_t MonsterSpawnGroupID = 0;
    std::uint8_t MaxPlayerPerRoom = 0;
    std::uint8_t MaxChestPerRoom = 0;
    std::uint8_t MaxMonsterPerRoom = 0;
};

struct CRoomRow {
    std::uint8_t RoomIndex = 0;
    bool PlayerSpawn = false;
    bool ChestSpawn = false;
    bool MonsterSpawn = false;
    std::int32_t SpawnRoomID = 0;
    std::uint8_t X = 0;
    std::uint8_t Y = 0;
};

/// A spawn rule of a chest or monster group: `Amount` of `ID` in the room whose spawn id is given.
struct CSpawnRow {
    std::int32_t SpawnRoomID = 0;
    std::int32_t ID = 0;
    std::int32_t Amount = 0;
};

/// A weighted choice of a group (drop items, maps, bot types).
struct CWeightedRow {
    std::int32_t ID = 0;
    std::int32_t Weight = 0;
};

struct CDropperRow {
    std::int32_t ID = 0;
    std::int32_t DropItemGroupID = 0;
    std::int32_t TotalDropItemCount = 0;
    std::string Name;
};

struct CMatchGroupRow {
    std::int32_t MatchGroupID = 0;
    std::int32_t PlayCountStart = 0;
    std::int32_t PlayCountEnd = 0;
    std::uint8_t MaxGameStartPlayer = 0;
    bool AIPlayerMatchingOnOff = false;
    std::int32_t AIPlayerMatchingPlayerCnt = 0;
    std::int32_t AIPlayerMatchingTime = 0;  // seconds
    std::int32_t MaxMatchingTime = 0;       // seconds
    std::int32_t MapGroupID = 0;
    std::int32_t AITypeGroupID = 0;
    std::int32_t AIPresetGroupID = 0;
};

struct CAIPresetRow {
    std::string Name;
    std::int32_t AICustomizeGroupID = 0;
    std::int32_t SkillID = 0;
};

struct CRewardRow {
    std::int32_t ID = 0;
    std::int32_t StartRank = 0;
    std::int32_t EndRank = 0;
    std::uint8_t ItemType = 0;
    std::int32_t ItemID = 0;
    std::int32_t ItemAmount = 0;
    std::int32_t PointAmount = 0;
};

class CGameContent {
public:
    /// Reads the content folder (the one holding tables/ and ingame/); throws std::runtime_error
    /// naming the file, row and column of the first fault.
    [[nodiscard]] static CGameContent Load(const std::filesystem::path& contentDir);

    [[nodiscard]] const CSkillRow* FindSkill(std::int32_t id) const;
    /// The first row of the level group with that level.
    [[nodiscard]] const CSkillLevelRow* FindSkillLevel(std::int32_t group, std::uint8_t level) const;
    [[nodiscard]] const CCustomizeSetRow* FindCustomizeSet(std::int32_t id) const;
    /// The outfit part's type (ECustomizeType), none for an unknown part.
    [[nodiscard]] std::optional<std::uint8_t> PartType(std::int32_t partsID) const;
    [[nodiscard]] std::vector<std::int32_t> PartsOfGroup(std::int32_t group) const;
    [[nodiscard]] const CMapRow* FindMap(std::int32_t id) const;
    /// The rooms of a room group in ascending room index.
    [[nodiscard]] std::vector<CRoomRow> RoomsOfGroup(std::int32_t group) const;
    /// A map that a match can be played on: its row and a non-empty room group.
    [[nodiscard]] bool IsPlayableMap(std::int32_t id) const;
    [[nodiscard]] std::vector<CSpawnRow> ChestSpawns(std::int32_t group) const;
    [[nodiscard]] std::vector<CSpawnRow> MonsterSpawns(std::int32_t group) const;
    [[nodiscard]] const CDropperRow* FindChest(std::int32_t id) const;
    [[nodiscard]] const CDropperRow* FindMonster(std::int32_t id) const;
    [[nodiscard]] std::vector<CWeightedRow> DropItems(std::int32_t group) const;
    [[nodiscard]] std::vector<CWeightedRow> MapsOfGroup(std::int32_t group) const;
    [[nodiscard]] std::vector<CWeightedRow> AITypesOfGroup(std::int32_t group) const;
    [[nodiscard]] std::vector<CAIPresetRow> AIPresetsOfGroup(std::int32_t group) const;
    [[nodiscard]] std::vector<std::int32_t> AICustomizeParts(std::int32_t group) const;
    /// The match group whose play-count band holds `playCount`; the first group when none does.
    [[nodiscard]] const CMatchGroupRow* MatchGroupFor(std::int32_t playCount) const;
    [[nodiscard]] std::vector<CRewardRow> Rewards(std::int32_t id) const;
    /// Days a gift of that type stays in the gift box; none for an unknown type.
    [[nodiscard]] std::optional<std::int32_t> GiftDurationDays(std::uint8_t giftType) const;
    /// A value of the common, daily-ranking or rank-point configuration tables.
    [[nodiscard]] std::optional<std::string> Config(const std::string& name) const;
    [[nodiscard]] std::int32_t ConfigInt(const std::string& name, std::int32_t fallback) const;
    /// The per-match strings of the ready notice, in file-name order.
    [[nodiscard]] const std::vector<std::string>& InGameData() const noexcept { return m_InGameData; }
    [[nodiscard]] const std::vector<CSkillRow>& Skills() const noexcept { return m_Skills; }

private:
    std::vector<CSkillRow> m_Skills;
    std::vector<CSkillLevelRow> m_SkillLevels;
    std::vector<CCustomizeSetRow> m_CustomizeSets;
    std::map<std::int32_t, std::uint8_t> m_PartTypes;
    std::multimap<std::int32_t, std::int32_t> m_PartsGroups;
    std::vector<CMapRow> m_Maps;
    std::multimap<std::int32_t, CRoomRow> m_RoomGroups;
    std::multimap<std::int32_t, CSpawnRow> m_ChestSpawns;
    std::multimap<std::int32_t, CSpawnRow> m_MonsterSpawns;
    std::vector<CDropperRow> m_Chests;
    std::vector<CDropperRow> m_Monsters;
    std::multimap<std::int32_t, CWeightedRow> m_DropItems;
    std::multimap<std::int32_t, CWeightedRow> m_MapGroups;
    std::multimap<std::int32_t, CWeightedRow> m_AITypeGroups;
    std::multimap<std::int32_t, CAIPresetRow> m_AIPresetGroups;
    std::multimap<std::int32_t, std::int32_t> m_AICustomizeGroups;
    std::vector<CMatchGroupRow> m_MatchGroups;
    std::vector<CRewardRow> m_Rewards;
    std::map<std::uint8_t, std::int32_t> m_GiftDurations;
    std::map<std::string, std::string> m_Config;
    std::vector<std::string> m_InGameData;
};

}  // namespace servers::game
