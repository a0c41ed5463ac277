#pragma once
// The single holder of the 37 reference tables: it parses the table archive into typed rows, keeps
// one dictionary per table and answers lookups by key. A single table maps its key to one row, a
// group table to the list of all rows of that key in text order. Dictionaries enumerate in the order
// in which their keys were first met in the table text. Rows and group lists are shared and never
// change once loaded; a later load replaces whole dictionaries, and rows that callers hold stay valid.
//
// A load walks the archive's entries in order: an entry that names no table is skipped; a failure
// stops the load at its table, which keeps its previous contents like every table after it, while
// the tables before it keep their new ones.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/content/CFileCompressor.h"
#include "client/content/RefRowsCharacters.h"
#include "client/content/RefRowsConfig.h"
#include "client/content/RefRowsWorld.h"
#include "net/engine/OrderedDictionary.h"

namespace VRAX::ReferenceTable {

// Every table in the manager's declaration order.
// clang-format off
#define VRAX_REFERENCE_TABLES(X) \
    X(RefAgreePopUpURL) \
    X(RefAICustomizeGroup) \
    X(RefAIPreset) \
    X(RefAIPresetGroup) \
    X(RefAIType) \
    X(RefAITypeGroup) \
    X(RefChest) \
    X(RefChestSpawnGroup) \
    X(RefCommonConfig) \
    X(RefCustomizeCharacter) \
    X(RefCustomizeItem) \
    X(RefCustomizeItemReplace) \
    X(RefCustomizeParts) \
    X(RefCustomizePartsGroup) \
    X(RefCustomizeSet) \
    X(RefDailyRankingConfig) \
    X(RefDailyRankingReward) \
    X(RefDropItemGroup) \
    X(RefGameTip) \
    X(RefGiftBox) \
    X(RefIngameConfig) \
    X(RefIngameItem) \
    X(RefItemEffectGroup) \
    X(RefItemGroup) \
    X(RefMap) \
    X(RefMapGroup) \
    X(RefMatchGroup) \
    X(RefMonster) \
    X(RefMonsterSpawnGroup) \
    X(RefRankPointRankingConfig) \
    X(RefRestrictionGroup) \
    X(RefReward) \
    X(RefRoom) \
    X(RefRoomGroup) \
    X(RefSkill) \
    X(RefSkillLevelGroup) \
    X(RefTutorial)
// clang-format on

template <class Row>
using RowRef = std::shared_ptr<const Row>;
template <class Row>
using RowList = std::shared_ptr<const std::vector<RowRef<Row>>>;
template <class Row>
using KeyOf = std::remove_cvref_t<decltype(std::declval<const Row&>().Key())>;
/// What a lookup of the table answers: the row of a single table, the list of a group table.
template <class Row>
using FoundOf = std::conditional_t<Row::IsGroup, RowList<Row>, RowRef<Row>>;
template <class Row>
using Dictionary = VRAX::Engine::NetworkCommon::OrderedDictionary<KeyOf<Row>, FoundOf<Row>>;

/// A key as it appears in an error text.
[[nodiscard]] inline std::string KeyText(std::int32_t key) {
    return std::to_string(key);
}
[[nodiscard]] inline std::string KeyText(std::uint8_t key) {
    return std::to_string(key);
}
[[nodiscard]] inline std::string KeyText(const std::string& key) {
    return "\"" + key + "\"";
}

enum class ELoadFailure : std::uint8_t {
    None = 0,
    EmptyData,       // no bytes at all
    Archive,         // the archive did not open or an entry did not read (an error of the ZIP reader)
    NoRegistration,  // the entry names a class of the namespace that has no registration operation
    Conversion,      // a cell did not convert to its column's type
    NoRows,          // the table text gave no rows
    Registration,    // the registration refused the rows
};

/// The outcome of a load: which table failed and why. The text never holds the archive's password.
struct CReferenceLoadResult {
    ELoadFailure Failure = ELoadFailure::None;
    std::string Table;
    std::string Message;
    std::size_t TablesLoaded = 0;

    [[nodiscard]] bool Succeeded() const noexcept { return Failure == ELoadFailure::None; }
    explicit operator bool() const noexcept { return Succeeded(); }
};

class CReferenceManager {
public:
    /// The current client's manager, created on first use.
    static CReferenceManager& Instance();

    CReferenceManager() = default;
    CReferenceManager(const CReferenceManager&) = delete;
    CReferenceManager& operator=(const CReferenceManager&) = delete;

    /// The password and caps used to open archives.
    void SetArchiveSettings(VRAX::Engine::Utility::CArchiveSettings settings) {
        m_ArchiveSettings = std::move(settings);
    }
    [[nodiscard]] const VRAX::Engine::Utility::CArchiveSettings& ArchiveSettings() const noexcept {
        return m_ArchiveSettings;
    }

    /// Loads every table of the archive held in memory. Never throws: archive and conversion errors
    /// come back as failures, with the table and the reason.
    [[nodiscard]] CReferenceLoadResult Load(std::span<const std::uint8_t> bytesFileData);
    /// Loads from an archive file whose extension is exactly ".refs"; every failure throws
    /// std::runtime_error ("Invalid RefsFilePath:{0}", "No data reference table:{0}", ...).
    void Load(const std::filesystem::path& refsFilePath);
    /// Loads the tables of already extracted texts (the step after the archive).
    [[nodiscard]] CReferenceLoadResult LoadTables(
        const VRAX::Engine::Utility::CFileCompressor::TableTexts& tables);

    /// Replaces the table's dictionary with the rows. A single table refuses an empty list, an absent
    /// row and a repeated key; a group table an empty list and an absent row. A refusal keeps the old
    /// dictionary.
    template <class Row>
    bool Register(const std::vector<RowRef<Row>>& objDatas) {
        std::string why;
        return RegisterRows<Row>(objDatas, why);
    }

    /// The row (single table) or the stored list (group table) under the key, or none.
    template <class Row>
    [[nodiscard]] FoundOf<Row> FindRef(const KeyOf<Row>& key) const {
        const FoundOf<Row>* found = Table<Row>().Find(key);
        return found != nullptr ? *found : FoundOf<Row>();
    }
    /// The table's whole dictionary, in first-met key order.
    template <class Row>
    [[nodiscard]] const Dictionary<Row>& GetRefs() const noexcept {
        return Table<Row>();
    }

#define VRAX_REFERENCE_TABLE_OPERATIONS(N)                              \
    bool Register##N(const std::vector<RowRef<C##N>>& objDatas) {       \
        return Register<C##N>(objDatas);                                \
    }                                                                   \
    [[nodiscard]] FoundOf<C##N> Find##N(const KeyOf<C##N>& key) const { \
        return FindRef<C##N>(key);                                      \
    }                                                                   \
    [[nodiscard]] const Dictionary<C##N>& Get##N##s() const noexcept {  \
        return GetRefs<C##N>();                                         \
    }
    VRAX_REFERENCE_TABLES(VRAX_REFERENCE_TABLE_OPERATIONS)
#undef VRAX_REFERENCE_TABLE_OPERATIONS

    /// Registers the rows of one table's text: the loader's step for one entry.
    template <class Row>
    [[nodiscard]] CReferenceLoadResult LoadTableText(std::string_view text);

private:
    template <class Row>
    bool RegisterRows(const std::vector<RowRef<Row>>& objDatas, std::string& why);

    template <class Row>
    [[nodiscard]] const Dictionary<Row>& Table() const noexcept {
        return std::get<Dictionary<Row>>(m_Tables);
    }
    template <class Row>
    [[nodiscard]] Dictionary<Row>& Table() noexcept {
        return std::get<Dictionary<Row>>(m_Tables);
    }

#define VRAX_REFERENCE_TABLE_TYPE(N) , Dictionary<C##N>
    template <class... T>
    using Tables = std::tuple<T...>;
    // The leading int keeps the list's commas regular; it holds nothing.
    Tables<int VRAX_REFERENCE_TABLES(VRAX_REFERENCE_TABLE_TYPE)> m_Tables;
#undef VRAX_REFERENCE_TABLE_TYPE

    VRAX::Engine::Utility::CArchiveSettings m_ArchiveSettings;
};

template <class Row>
bool CReferenceManager::RegisterRows(const std::vector<RowRef<Row>>& objDatas, std::string& why) {
    if (objDatas.empty()) {
        why = "no rows";
        return false;
    }
    if constexpr (Row::IsGroup) {
        VRAX::Engine::NetworkCommon::OrderedDictionary<KeyOf<Row>, std::vector<RowRef<Row>>> groups;
        for (const RowRef<Row>& row : objDatas) {
            if (!row) {
                why = "an absent row";
                return false;
            }
            if (auto* list = groups.Find(row->Key()))
                list->push_back(row);
            else
                groups.Add(row->Key(), {row});
        }
        Dictionary<Row> dictionary;
        dictionary.reserve(groups.size());
        for (auto& [key, list] : groups)
            dictionary.Add(key, std::make_shared<const std::vector<RowRef<Row>>>(list));
        Table<Row>() = std::move(dictionary);
    } else {
        Dictionary<Row> dictionary;
        dictionary.reserve(objDatas.size());
        for (std::size_t i = 0; i < objDatas.size(); ++i) {
            const RowRef<Row>& row = objDatas[i];
            if (!row) {
                why = "an absent row";
                return false;
            }
            if (!dictionary.TryAdd(row->Key(), row)) {
                why = "row " + std::to_string(i + 1) + " repeats the key " + KeyText(row->Key());
                return false;
            }
        }
        Table<Row>() = std::move(dictionary);
    }
    return true;
}

template <class Row>
CReferenceLoadResult CReferenceManager::LoadTableText(std::string_view text) {
    CReferenceLoadResult result;
    result.Table = std::string(Row::TableName);
    std::vector<Row> parsed;
    if (auto failure = ParseRows(text, parsed)) {
        result.Failure = ELoadFailure::Conversion;
        result.Message = result.Table + ": " + DescribeCellFailure(*failure);
        return result;
    }
    std::vector<RowRef<Row>> rows;
    rows.reserve(parsed.size());
    for (Row& row : parsed)
        rows.push_back(std::make_shared<const Row>(std::move(row)));
    if (rows.empty()) {
        result.Failure = ELoadFailure::NoRows;
        result.Message = "No data reference table:" + result.Table;
        return result;
    }
    std::string why;
    if (!RegisterRows<Row>(rows, why)) {
        result.Failure = ELoadFailure::Registration;
        result.Message = "Failed to execute Register" + result.Table + " method: " + why;
    }
    return result;
}

}  // namespace VRAX::ReferenceTable
