/*
 * Turns the per-match table texts into typed rows and answers lookups on them. Deserialize splits
 * each text into a table name and its rows, finds the parser for that name, and the parser builds
 * the rows and passes them to the matching Register method. That method checks the keys on a local
 * collection and moves it into its field once the whole list has passed, so a refused table leaves
 * the field unchanged. Some tables are kept as lists searched from the front, others as
 * dictionaries by ID. Pointers from the lookups refer into these fields and should not be kept
 * across another registration of the same table.
 */
#include "client/content/CInGameData.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "client/content/TableText.h"

namespace Osvek::NetworkCommon {

namespace {

using VRAX::ReferenceTable::DescribeCellFailure;
using VRAX::ReferenceTable::ParseRows;
using VRAX::ReferenceTable::SplitText;

// Failed comes with a text in the parser's `error` argument; Refused leaves that text empty, and
// Deserialize words the message itself.
enum class Outcome : std::uint8_t { Registered, Refused, Failed };

using TableParser = Outcome (*)(CInGameData&, std::string_view rows, std::string& error);

// The Register method is a template argument, not a call argument, so each instantiation is a
// plain function that fits TableParser and can sit in the table of parsers.
template <class Row, bool (CInGameData::*Register)(std::vector<Row>)>
Outcome ParseAndRegister(CInGameData& data, std::string_view rowsText, std::string& error) {
    std::vector<Row> rows;
    // A cell that cannot be parsed ends the table before Register is called, so its field keeps
    // what it had.
    if (auto failure = ParseRows(rowsText, rows)) {
        error = DescribeCellFailure(*failure);
        return Outcome::Failed;
    }
    return (data.*Register)(std::move(rows)) ? Outcome::Registered : Outcome::Refused;
}

// A registration that has no row class: every text that reaches it fails, since the rows always
// hold at least one row to create.
Outcome NoRowClass(CInGameData&, std::string_view, std::string& error) {
    error = "no row type Osvek.NetworkCommon.CRefItemEffectGroup";
    return Outcome::Failed;
}

// The registrations by table name. "ItemEffectGroupData" has a row class but no registration and is
// skipped; "RefItemEffectGroup" has a registration but no row class.
const std::unordered_map<std::string_view, TableParser>& Parsers() {
    // Built once, on the first call. The string_view keys are safe to store because they point at
    // string literals, which last as long as the program.
    static const std::unordered_map<std::string_view, TableParser> parsers = {
        {"AITypeData", &ParseAndRegister<CAITypeData, &CInGameData::RegisterAITypeData>},
        {"ChestData", &ParseAndRegister<CChestData, &CInGameData::RegisterChestData>},
        {"IngameConfigData", &ParseAndRegister<CIngameConfigData, &CInGameData::RegisterIngameConfigData>},
        {"IngameItemData", &ParseAndRegister<CIngameItemData, &CInGameData::RegisterIngameItemData>},
        {"MapData", &ParseAndRegister<CMapData, &CInGameData::RegisterMapData>},
        {"MonsterData", &ParseAndRegister<CMonsterData, &CInGameData::RegisterMonsterData>},
        {"RestrictionGroupData",
         &ParseAndRegister<CRestrictionGroupData, &CInGameData::RegisterRestrictionGroupData>},
        {"SkillData", &ParseAndRegister<CSkillData, &CInGameData::RegisterSkillData>},
        {"SkillLevelGroupData",
         &ParseAndRegister<CSkillLevelGroupData, &CInGameData::RegisterSkillLevelGroupData>},
        {"RefItemEffectGroup", &NoRowClass},
    };
    return parsers;
}

// The rows, when no two of them have the same key; else none.
template <class Row, class KeyFn>
std::optional<std::vector<Row>> UniqueList(std::vector<Row> rows, KeyFn key) {
    // An empty list gives none too, which is how the callers refuse it without a test of their
    // own.
    if (rows.empty()) return std::nullopt;
    // The set's element type is what `key` returns. The lambdas passed here return by value, so
    // the set owns its keys and does not depend on the rows.
    std::unordered_set<std::invoke_result_t<KeyFn, const Row&>> seen;
    seen.reserve(rows.size());
    // All or nothing: with the keys 3, 5, 3 the third insert fails and the whole list is dropped,
    // not just the repeated row.
    for (const Row& row : rows)
        if (!seen.insert(key(row)).second) return std::nullopt;
    return rows;
}

// For tables kept as a dictionary by ID. The result is collected in a local map, so a repeated ID
// found halfway leaves `field` untouched.
template <class Row>
bool RegisterById(std::vector<Row> rows, CInGameData::Map<std::int32_t, Row>& field) {
    if (rows.empty()) return false;
    CInGameData::Map<std::int32_t, Row> map;
    for (Row& row : rows) {
        // Copied out before the row is moved, so the key does not depend on a row that is being
        // emptied.
        const auto id = row.ID;
        if (!map.TryAdd(id, std::move(row))) return false;
    }
    field = std::move(map);
    return true;
}

// For tables kept as a list in the order they were sent, with the same refusals as RegisterById.
template <class Row>
bool RegisterUniqueId(std::vector<Row> rows, std::optional<std::vector<Row>>& field) {
    auto list = UniqueList(std::move(rows), [](const Row& row) { return row.ID; });
    if (!list) return false;
    field = std::move(list);
    return true;
}

// A linear search that gives null both for a table not registered yet and for a row that is not
// there. The pointer refers into the stored vector and dangles once that table is registered
// again.
template <class Row, class Match>
const Row* FindFirst(const std::optional<std::vector<Row>>& list, Match match) {
    if (!list) return nullptr;
    const auto it = std::find_if(list->begin(), list->end(), match);
    return it == list->end() ? nullptr : &*it;
}

// A list handed out here has at least one row, because the registrations refuse empty ones; null
// means the table has not been registered.
template <class Row>
const std::vector<Row>* ListOf(const std::optional<std::vector<Row>>& list) {
    return list ? &*list : nullptr;
}

}  // namespace

bool CInGameData::CreateGameData(const std::vector<std::string>& texts, std::shared_ptr<CInGameData>& data) {
    // Replaces the caller's object right away, so the tables it held before are let go even when
    // the parsing then fails.
    data = std::make_shared<CInGameData>();
    return data->Deserialize(texts);
}

// Tables are added to what the object already holds: one that `texts` does not mention keeps its
// rows from an earlier call.
bool CInGameData::Deserialize(const std::vector<std::string>& texts) {
    m_LastError.clear();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The pieces are views into texts[i] and are used within this pass of the loop only.
        // Pieces after the second are ignored.
        const std::vector<std::string_view> pieces = SplitText(texts[i], "@@");
        // Comes before the name lookup, so a text without the separator fails even when its table
        // would be skipped as unknown. The message counts texts from 1.
        if (pieces.size() < 2) {
            m_LastError = "text " + std::to_string(i + 1) + " has no \"@@\" after its table name";
            return false;
        }
        const std::string_view name = pieces[0];
        const auto found = Parsers().find(name);
        if (found == Parsers().end()) continue;  // a table the client does not know
        std::string error;
        switch (found->second(*this, pieces[1], error)) {
            case Outcome::Registered:
                break;
            case Outcome::Failed:
                m_LastError = std::string(name) + ": " + error;
                return false;
            case Outcome::Refused:
                m_LastError = "Register" + std::string(name) + " refused the rows (a repeated key)";
                return false;
        }
    }
    return true;
}

bool CInGameData::RegisterAITypeData(std::vector<CAITypeData> rows) {
    return RegisterUniqueId(std::move(rows), m_AITypeData);
}

bool CInGameData::RegisterChestData(std::vector<CChestData> rows) {
    return RegisterById(std::move(rows), m_DicChestData);
}

bool CInGameData::RegisterIngameConfigData(std::vector<CIngameConfigData> rows) {
    // The key is the row's name here, so RegisterUniqueId, which compares IDs, does not fit.
    auto list = UniqueList(std::move(rows), [](const CIngameConfigData& row) { return row.Name; });
    if (!list) return false;
    m_CommonConfig = std::move(list);
    return true;
}

bool CInGameData::RegisterIngameItemData(std::vector<CIngameItemData> rows) {
    return RegisterById(std::move(rows), m_DicIngameItemData);
}

// One ID may have many rows: the IDs 5, 7, 5 give two rows under 5, in their order of arrival, and
// one under 7. A repeated ID is therefore no reason to refuse.
bool CInGameData::RegisterRefItemEffectGroup(const std::vector<CItemEffectGroupData>& rows) {
    if (rows.empty()) return false;
    Map<std::int32_t, std::vector<CItemEffectGroupData>> map;
    for (const CItemEffectGroupData& row : rows) {
        // The pointer from Find is used at once and not kept, since a later Add could move the
        // stored lists.
        if (auto* list = map.Find(row.ID))
            list->push_back(row);
        else
            map.Add(row.ID, {row});
    }
    m_DicItemEffectGroupData = std::move(map);
    return true;
}

bool CInGameData::RegisterMapData(std::vector<CMapData> rows) {
    return RegisterUniqueId(std::move(rows), m_MapDatas);
}

bool CInGameData::RegisterMonsterData(std::vector<CMonsterData> rows) {
    return RegisterUniqueId(std::move(rows), m_MonsterDatas);
}

// Rows are not compared with each other, so repeated ones stay, in the order received.
bool CInGameData::RegisterRestrictionGroupData(std::vector<CRestrictionGroupData> rows) {
    if (rows.empty()) return false;
    m_RestrictionInfo = std::move(rows);
    return true;
}

bool CInGameData::RegisterSkillData(std::vector<CSkillData> rows) {
    return RegisterUniqueId(std::move(rows), m_SkillDatas);
}

bool CInGameData::RegisterSkillLevelGroupData(std::vector<CSkillLevelGroupData> rows) {
    auto list = UniqueList(std::move(rows), [](const CSkillLevelGroupData& row) {
        // Packs both numbers into one 64-bit key, ID in the upper half and Level in the lower: ID
        // 2 with Level 3 gives 2 * 4294967296 + 3 = 8589934595. The cast to unsigned keeps a
        // negative Level in the lower half; sign-extended, a Level of -1 would set every upper bit
        // and give the same key for all IDs.
        return static_cast<std::int64_t>(row.ID) << 32 | static_cast<std::uint32_t>(row.Level);
    });
    if (!list) return false;
    m_SkillLevelGroupDatas = std::move(list);
    return true;
}

const CAITypeData* CInGameData::FindAITypeData(std::int32_t id) const {
    return FindFirst(m_AITypeData, [id](const CAITypeData& row) { return row.ID == id; });
}
const std::vector<CAITypeData>* CInGameData::GetAITypeDatas() const {
    return ListOf(m_AITypeData);
}

// A keyed lookup instead of a search through a list; null when the ID is absent or the table has
// not been registered.
const CChestData* CInGameData::FindChestData(std::int32_t id) const {
    return m_DicChestData.Find(id);
}

const CIngameConfigData* CInGameData::FindIngameConfigData(std::string_view key) const {
    return FindFirst(m_CommonConfig, [key](const CIngameConfigData& row) { return row.Name == key; });
}
const std::vector<CIngameConfigData>* CInGameData::GetIngameConfigDatas() const {
    return ListOf(m_CommonConfig);
}

const CIngameItemData* CInGameData::FindIngameItemData(std::int32_t id) const {
    return m_DicIngameItemData.Find(id);
}

// Gives all rows grouped under the ID, or null when there are none; a list that is found is never
// empty.
const std::vector<CItemEffectGroupData>* CInGameData::FindItemEffectGroupData(std::int32_t id) const {
    return m_DicItemEffectGroupData.Find(id);
}

const CMapData* CInGameData::FindMapData(std::int32_t id) const {
    return FindFirst(m_MapDatas, [id](const CMapData& row) { return row.ID == id; });
}
const std::vector<CMapData>* CInGameData::GetMapDatas() const {
    return ListOf(m_MapDatas);
}

const CMonsterData* CInGameData::FindMonsterData(std::int32_t id) const {
    return FindFirst(m_MonsterDatas, [id](const CMonsterData& row) { return row.ID == id; });
}
const std::vector<CMonsterData>* CInGameData::GetMonsterDatas() const {
    return ListOf(m_MonsterDatas);
}

const std::vector<CRestrictionGroupData>* CInGameData::FindRestrictionGroupData() const {
    return ListOf(m_RestrictionInfo);
}

const CSkillData* CInGameData::FindSkillData(std::int32_t id) const {
    return FindFirst(m_SkillDatas, [id](const CSkillData& row) { return row.ID == id; });
}
const std::vector<CSkillData>* CInGameData::GetSkillDatas() const {
    return ListOf(m_SkillDatas);
}

// Both numbers must match, the same pair that registration keeps unique, so at most one row can
// fit.
const CSkillLevelGroupData* CInGameData::FindSkillLevelGroupData(std::int32_t id, std::int32_t level) const {
    return FindFirst(m_SkillLevelGroupDatas, [id, level](const CSkillLevelGroupData& row) {
        return row.ID == id && row.Level == level;
    });
}
const std::vector<CSkillLevelGroupData>* CInGameData::GetSkillLevelGroupDatas() const {
    return ListOf(m_SkillLevelGroupDatas);
}

}  // namespace Osvek::NetworkCommon
