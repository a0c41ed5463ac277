/*
 * Loads the game's reference tables and in-game text files into typed rows once, then answers
 * lookups from memory. Load sends each table through ReadFile, Split and CTable, which converts
 * cells by position, and any bad file or cell throws, so a caller never receives half-loaded
 * content. The lookups are const; pointers they return refer to rows inside this object and last
 * only as long as those rows, while the vectors they return are copies. An unknown id gives null,
 * nullopt or an empty vector, but MatchGroupFor falls back to a default row.
 */
#include "servers/game/CGameContent.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace servers::game {

namespace {

// 4 << 20 is 4,194,304 bytes. The cap applies to each file on its own, and a file of exactly this
// size still passes.
constexpr std::uintmax_t MaxTableBytes = std::uintmax_t{4} << 20;

// The size is checked before anything is read, so an oversized file never takes up memory.
std::string ReadFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) throw std::runtime_error(path.string() + ": cannot read (" + error.message() + ")");
    if (size > MaxTableBytes) throw std::runtime_error(path.string() + ": file larger than 4 MiB");
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The iterators read straight from the stream's buffer and do not set its state, so what this
    // check catches is a failed open.
    if (!file && !file.eof()) throw std::runtime_error(path.string() + ": cannot read");
    return text;
}

// Keeps empty pieces, so n separators give n + 1 pieces: "1;;3" splits into "1", "" and "3", and
// an empty text gives one empty piece. Column positions depend on that. The pieces are views into
// `text`, which must outlive them. The separator must not be empty, or the search would never
// advance.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

/// The rows of one reference table, with cell conversion that names the place of a fault.
class CTable {
public:
    CTable(const std::filesystem::path& dir, std::string name) : m_Name(std::move(name)) {
        m_Text = ReadFile(dir / (m_Name + ".ref"));
        // The rows are views into m_Text, so it has to be filled first and stay unchanged and in
        // place while the table is used. A "##" at the very end adds a last row with one empty
        // cell, which Int rejects.
        for (std::string_view row : Split(m_Text, "##"))
            m_Rows.push_back(Split(row, ";"));
    }

    [[nodiscard]] std::size_t Count() const noexcept { return m_Rows.size(); }

    // A column beyond the end of the row reads as 0, so short rows are accepted, but a cell that
    // is present and blank is an error. " +12 " gives 12, while "12a" throws. `row` must be below
    // Count.
    [[nodiscard]] std::int32_t Int(std::size_t row, std::size_t column) const {
        if (column >= m_Rows[row].size()) return 0;
        std::string_view cell = m_Rows[row][column];
        constexpr std::string_view space = " \t\n\v\f\r";
        const auto first = cell.find_first_not_of(space);
        cell = first == std::string_view::npos ? std::string_view{} : cell.substr(first);
        // In a blank cell nothing is found, and npos + 1 wraps round to 0, which leaves the view
        // empty instead of out of range.
        cell = cell.substr(0, cell.find_last_not_of(space) + 1);
        // std::from_chars does not accept a leading plus, so it is dropped here.
        if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
        // The parse must end exactly at the end of the cell, otherwise "12a" would pass as 12. A
        // number too large for 32 bits is reported through `error`.
        if (cell.empty() || error != std::errc{} || end != cell.data() + cell.size())
            throw std::runtime_error(Where(row, column) + ": not an integer");
        return value;
    }
    // The range is checked before the cast, which would otherwise turn 256 into 0 without a word.
    [[nodiscard]] std::uint8_t Byte(std::size_t row, std::size_t column) const {
        const std::int32_t value = Int(row, column);
        if (value < 0 || value > 255)
            throw std::runtime_error(Where(row, column) + ": not between 0 and 255");
        return static_cast<std::uint8_t>(value);
    }
    [[nodiscard]] bool Flag(std::size_t row, std::size_t column) const { return Int(row, column) != 0; }
    // Returns the cell as it stands, without the trimming that Int does. A missing column gives an
    // empty string, and the copy stays valid after the table is gone.
    [[nodiscard]] std::string Text(std::size_t row, std::size_t column) const {
        return column < m_Rows[row].size() ? std::string(m_Rows[row][column]) : std::string();
    }

private:
    // Adds one to both positions so that messages count from 1: row 0, column 11 of RefSkill reads
    // "RefSkill row 1 column 12".
    [[nodiscard]] std::string Where(std::size_t row, std::size_t column) const {
        return m_Name + " row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
    }

    std::string m_Name;
    std::string m_Text;
    std::vector<std::vector<std::string_view>> m_Rows;
};

// A linear search, so when an id occurs twice the row that comes first in the file wins. The
// pointer goes into the vector and would dangle if the vector grew.
template <class Row>
const Row* FindByID(const std::vector<Row>& rows, std::int32_t id) {
    const auto it = std::find_if(rows.begin(), rows.end(), [id](const Row& row) { return row.ID == id; });
    return it == rows.end() ? nullptr : &*it;
}

// A multimap keeps entries with equal keys in the order they were inserted, so the values come out
// in file order.
template <class Value>
std::vector<Value> Group(const std::multimap<std::int32_t, Value>& groups, std::int32_t id) {
    std::vector<Value> values;
    const auto [first, last] = groups.equal_range(id);
    for (auto it = first; it != last; ++it)
        values.push_back(it->second);
    return values;
}

// emplace leaves an existing name alone, so the first value read wins, both within a table and
// across the tables that Load feeds into the same map.
void ReadConfig(const CTable& table, std::map<std::string, std::string>& config) {
    for (std::size_t r = 0; r < table.Count(); ++r)
        config.emplace(table.Text(r, 0), table.Text(r, 1));
}

// Column 0 is the group number that the rows are later looked up by; the row itself holds only the
// three columns after it.
std::multimap<std::int32_t, CSpawnRow> ReadSpawns(const CTable& table) {
    std::multimap<std::int32_t, CSpawnRow> spawns;
    for (std::size_t r = 0; r < table.Count(); ++r)
        spawns.emplace(table.Int(r, 0), CSpawnRow{table.Int(r, 1), table.Int(r, 2), table.Int(r, 3)});
    return spawns;
}

std::multimap<std::int32_t, CWeightedRow> ReadWeights(const CTable& table) {
    std::multimap<std::int32_t, CWeightedRow> weights;
    for (std::size_t r = 0; r < table.Count(); ++r)
        weights.emplace(table.Int(r, 0), CWeightedRow{table.Int(r, 1), table.Int(r, 2)});
    return weights;
}

}  // namespace

// Columns are picked by fixed positions counted from 0, and those not named are skipped, so a
// column inserted in a table shifts everything after it. Byte columns cast to an enum are checked
// for 0 to 255 only, not for being a named value.
CGameContent CGameContent::Load(const std::filesystem::path& contentDir) {
    const std::filesystem::path tables = contentDir / "tables";
    CGameContent content;

    const CTable skills(tables, "RefSkill");
    for (std::size_t r = 0; r < skills.Count(); ++r)
        content.m_Skills.push_back({skills.Int(r, 0), skills.Flag(r, 9),
                                    static_cast<ECost>(skills.Byte(r, 11)), skills.Int(r, 12),
                                    skills.Byte(r, 13), skills.Int(r, 14)});
    const CTable levels(tables, "RefSkillLevelGroup");
    for (std::size_t r = 0; r < levels.Count(); ++r)
        content.m_SkillLevels.push_back(
            {levels.Int(r, 0), levels.Byte(r, 1), static_cast<ECost>(levels.Byte(r, 2)), levels.Int(r, 3)});
    const CTable sets(tables, "RefCustomizeSet");
    for (std::size_t r = 0; r < sets.Count(); ++r)
        content.m_CustomizeSets.push_back(
            {sets.Int(r, 0), sets.Int(r, 6), static_cast<ECost>(sets.Byte(r, 7)), sets.Int(r, 8)});
    const CTable parts(tables, "RefCustomizeParts");
    for (std::size_t r = 0; r < parts.Count(); ++r)
        content.m_PartTypes.emplace(parts.Int(r, 0), parts.Byte(r, 1));
    const CTable partsGroups(tables, "RefCustomizePartsGroup");
    for (std::size_t r = 0; r < partsGroups.Count(); ++r)
        content.m_PartsGroups.emplace(partsGroups.Int(r, 0), partsGroups.Int(r, 1));

    const CTable maps(tables, "RefMap");
    for (std::size_t r = 0; r < maps.Count(); ++r)
        content.m_Maps.push_back({maps.Int(r, 0), maps.Int(r, 1), maps.Int(r, 3), maps.Int(r, 4),
                                  maps.Byte(r, 5), maps.Byte(r, 6), maps.Byte(r, 7)});
    const CTable rooms(tables, "RefRoomGroup");
    for (std::size_t r = 0; r < rooms.Count(); ++r)
        content.m_RoomGroups.emplace(
            rooms.Int(r, 0), CRoomRow{rooms.Byte(r, 1), rooms.Flag(r, 2), rooms.Flag(r, 3), rooms.Flag(r, 4),
                                      rooms.Int(r, 5), rooms.Byte(r, 6), rooms.Byte(r, 7)});
    // The temporary table lives until the end of the statement, and ReadSpawns copies the numbers
    // out, so no view into its text survives.
    content.m_ChestSpawns = ReadSpawns(CTable(tables, "RefChestSpawnGroup"));
    content.m_MonsterSpawns = ReadSpawns(CTable(tables, "RefMonsterSpawnGroup"));
    const CTable chests(tables, "RefChest");
    for (std::size_t r = 0; r < chests.Count(); ++r)
        content.m_Chests.push_back({chests.Int(r, 0), chests.Int(r, 3), chests.Int(r, 4), chests.Text(r, 5)});
    const CTable monsters(tables, "RefMonster");
    for (std::size_t r = 0; r < monsters.Count(); ++r)
        content.m_Monsters.push_back(
            {monsters.Int(r, 0), monsters.Int(r, 7), monsters.Int(r, 8), monsters.Text(r, 9)});
    content.m_DropItems = ReadWeights(CTable(tables, "RefDropItemGroup"));
    content.m_MapGroups = ReadWeights(CTable(tables, "RefMapGroup"));
    content.m_AITypeGroups = ReadWeights(CTable(tables, "RefAITypeGroup"));
    const CTable presets(tables, "RefAIPresetGroup");
    for (std::size_t r = 0; r < presets.Count(); ++r)
        content.m_AIPresetGroups.emplace(
            presets.Int(r, 0), CAIPresetRow{presets.Text(r, 1), presets.Int(r, 2), presets.Int(r, 3)});
    const CTable looks(tables, "RefAICustomizeGroup");
    for (std::size_t r = 0; r < looks.Count(); ++r)
        content.m_AICustomizeGroups.emplace(looks.Int(r, 0), looks.Int(r, 1));
    const CTable matchGroups(tables, "RefMatchGroup");
    for (std::size_t r = 0; r < matchGroups.Count(); ++r)
        content.m_MatchGroups.push_back(
            {matchGroups.Int(r, 0), matchGroups.Int(r, 1), matchGroups.Int(r, 2), matchGroups.Byte(r, 3),
             matchGroups.Flag(r, 4), matchGroups.Int(r, 5), matchGroups.Int(r, 6), matchGroups.Int(r, 7),
             matchGroups.Int(r, 8), matchGroups.Int(r, 9), matchGroups.Int(r, 10)});
    const CTable rewards(tables, "RefReward");
    for (std::size_t r = 0; r < rewards.Count(); ++r)
        content.m_Rewards.push_back({rewards.Int(r, 0), rewards.Int(r, 2), rewards.Int(r, 3),
                                     rewards.Byte(r, 4), rewards.Int(r, 5), rewards.Int(r, 6),
                                     rewards.Int(r, 7)});
    const CTable gifts(tables, "RefGiftBox");
    for (std::size_t r = 0; r < gifts.Count(); ++r)
        content.m_GiftDurations.emplace(gifts.Byte(r, 0), gifts.Int(r, 1));
    // The order matters: a name found in more than one of these tables keeps the value from the
    // earliest, so RefCommonConfig takes precedence.
    for (const char* name : {"RefCommonConfig", "RefDailyRankingConfig", "RefRankPointRankingConfig"})
        ReadConfig(CTable(tables, name), content.m_Config);
    // MatchGroupFor falls back to the first match group without a check of its own, so it relies
    // on the list not being empty.
    if (content.m_MatchGroups.empty() || content.m_Skills.empty())
        throw std::runtime_error((tables / "RefMatchGroup.ref").string() + ": no match groups or skills");

    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With an error code passed in, a folder that cannot be opened gives an empty iteration
    // instead of an exception. The loop is then skipped, and the check after it reports the
    // failure.
    for (const auto& entry : std::filesystem::directory_iterator(contentDir / "ingame", error))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    if (error) throw std::runtime_error((contentDir / "ingame").string() + ": " + error.message());
    // Directory order is unspecified, so sorting gives m_InGameData the same order on every
    // machine and run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string text = ReadFile(file);
        // Each file must open with its own name: Foo.txt has to begin with "Foo@@". This catches
        // renamed or swapped files. The prefix is only checked, not removed, so it remains in the
        // stored text.
        const std::string expected = file.stem().string() + "@@";
        if (text.compare(0, expected.size(), expected) != 0)
            throw std::runtime_error(file.string() + ": does not start with \"" + expected + "\"");
        content.m_InGameData.push_back(std::move(text));
    }
    return content;
}

const CSkillRow* CGameContent::FindSkill(std::int32_t id) const {
    return FindByID(m_Skills, id);
}

// A level row is identified by group and level together, as one group has a row for each level;
// FindByID would stop at the first of them.
const CSkillLevelRow* CGameContent::FindSkillLevel(std::int32_t group, std::uint8_t level) const {
    const auto it = std::find_if(m_SkillLevels.begin(), m_SkillLevels.end(), [&](const CSkillLevelRow& row) {
        return row.ID == group && row.Level == level;
    });
    return it == m_SkillLevels.end() ? nullptr : &*it;
}

const CCustomizeSetRow* CGameContent::FindCustomizeSet(std::int32_t id) const {
    return FindByID(m_CustomizeSets, id);
}

// nullopt sets an unknown part apart from a known one whose type is 0.
std::optional<std::uint8_t> CGameContent::PartType(std::int32_t partsID) const {
    const auto it = m_PartTypes.find(partsID);
    if (it == m_PartTypes.end()) return std::nullopt;
    return it->second;
}

std::vector<std::int32_t> CGameContent::PartsOfGroup(std::int32_t group) const {
    return Group(m_PartsGroups, group);
}

const CMapRow* CGameContent::FindMap(std::int32_t id) const {
    return FindByID(m_Maps, id);
}

// Group returns a copy, so sorting leaves the stored rows alone. The sort is stable, so rooms that
// share a RoomIndex stay in file order.
std::vector<CRoomRow> CGameContent::RoomsOfGroup(std::int32_t group) const {
    std::vector<CRoomRow> rows = Group(m_RoomGroups, group);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CRoomRow& a, const CRoomRow& b) { return a.RoomIndex < b.RoomIndex; });
    return rows;
}

// A row in the map table is not enough: the map's room group must also contain at least one room.
bool CGameContent::IsPlayableMap(std::int32_t id) const {
    const CMapRow* map = FindMap(id);
    return map != nullptr && m_RoomGroups.count(map->RoomGroupID) > 0;
}

std::vector<CSpawnRow> CGameContent::ChestSpawns(std::int32_t group) const {
    return Group(m_ChestSpawns, group);
}
std::vector<CSpawnRow> CGameContent::MonsterSpawns(std::int32_t group) const {
    return Group(m_MonsterSpawns, group);
}
// Chests and monsters share a row type but sit in separate lists, so the same id may occur in both
// and mean different things.
const CDropperRow* CGameContent::FindChest(std::int32_t id) const {
    return FindByID(m_Chests, id);
}
const CDropperRow* CGameContent::FindMonster(std::int32_t id) const {
    return FindByID(m_Monsters, id);
}
std::vector<CWeightedRow> CGameContent::DropItems(std::int32_t group) const {
    return Group(m_DropItems, group);
}
std::vector<CWeightedRow> CGameContent::MapsOfGroup(std::int32_t group) const {
    return Group(m_MapGroups, group);
}
std::vector<CWeightedRow> CGameContent::AITypesOfGroup(std::int32_t group) const {
    return Group(m_AITypeGroups, group);
}
std::vector<CAIPresetRow> CGameContent::AIPresetsOfGroup(std::int32_t group) const {
    return Group(m_AIPresetGroups, group);
}
std::vector<std::int32_t> CGameContent::AICustomizeParts(std::int32_t group) const {
    return Group(m_AICustomizeGroups, group);
}

// Both ends of a range count, and the first matching row wins. With ranges 0 to 4 and 5 to 9, a
// play count of 5 picks the second; 20 fits neither and gets the first row.
const CMatchGroupRow* CGameContent::MatchGroupFor(std::int32_t playCount) const {
    for (const CMatchGroupRow& group : m_MatchGroups)
        if (playCount >= group.PlayCountStart && playCount <= group.PlayCountEnd) return &group;
    return &m_MatchGroups.front();
}

// Several rows may share a reward id, so all of them are collected in file order, where FindByID
// would return just one.
std::vector<CRewardRow> CGameContent::Rewards(std::int32_t id) const {
    std::vector<CRewardRow> rows;
    std::copy_if(m_Rewards.begin(), m_Rewards.end(), std::back_inserter(rows),
                 [id](const CRewardRow& row) { return row.ID == id; });
    return rows;
}

// nullopt means the table has no row for this gift type, which is not the same as a duration of 0
// days.
std::optional<std::int32_t> CGameContent::GiftDurationDays(std::uint8_t giftType) const {
    const auto it = m_GiftDurations.find(giftType);
    if (it == m_GiftDurations.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> CGameContent::Config(const std::string& name) const {
    const auto it = m_Config.find(name);
    if (it == m_Config.end()) return std::nullopt;
    return it->second;
}

// Stricter than a table's Int, since spaces and a leading plus are not removed: "30" gives 30,
// while " 30", "+30" and "30s" give the fallback. A malformed or overflowing value is treated like
// a missing one and raises no error.
std::int32_t CGameContent::ConfigInt(const std::string& name, std::int32_t fallback) const {
    const auto text = Config(name);
    if (!text) return fallback;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    return error == std::errc{} && end == text->data() + text->size() ? value : fallback;
}

}  // namespace servers::game
