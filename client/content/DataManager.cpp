/*
 * Loads the reference tables from one chosen source and answers lookups from two stores: the
 * reference manager's tables, and the per-match data that LoadInGameData replaces. Load has to
 * succeed before table lookups mean anything, and it runs again only after Clear. Lookups hand
 * back a row or none, while configuration values pass through ToType, which turns text into a
 * number and answers 0 for what is missing or malformed. The simulation's skill and bot records
 * are built by copying fields from these rows.
 */
#include "client/content/DataManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "client/content/ClientVersion.h"
#include "client/content/CommonDefine.h"
#include "client/content/TableText.h"
#include "client/foundation/ClientSlots.h"
#include "platform/content/BuiltinResources.h"
#include "platform/content/ContentContext.h"

namespace client {

namespace {

using namespace VRAX::ReferenceTable;
using Osvek::NetworkCommon::CInGameData;

// Names the six ASCII characters itself, because std::isspace depends on the C locale and must not
// be given a negative char.
constexpr bool IsSpace(char c) noexcept {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// A float in the invariant culture: white space around it, a sign, digits with "," group separators
// before the decimal point, a fraction and an exponent.
bool ParseInvariantFloat(std::string_view text, float& out) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    // std::from_chars takes neither a leading "+" nor group separators, so the text is checked
    // here and copied without them: " +1,234.5 " becomes "1234.5".
    std::string clean;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') clean += '-';
        ++i;
    }
    bool digits = false;
    // A comma counts only after a digit, and group sizes are not checked: "1,2,3" reads as 123,
    // while ",5" stops here and fails for want of digits.
    for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || (text[i] == ',' && digits)); ++i) {
        if (text[i] != ',') clean += text[i];
        digits = true;
    }
    // Digits on one side of the point are enough: ".5" and "5." pass, "." alone does not.
    if (i < text.size() && text[i] == '.') {
        clean += text[i++];
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            clean += text[i];
            digits = true;
        }
    }
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        clean += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) clean += text[i++];
        bool exponent = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            clean += text[i];
            exponent = true;
        }
        // An exponent mark needs digits after it, so "1e" and "1e+" fail.
        if (!exponent) return false;
    }
    // Anything left over, such as the "f" of "1.5f", makes the whole text invalid instead of being
    // cut off.
    if (i != text.size()) return false;
    float value = 0;
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // A value beyond the range of float, such as "1e50", is refused here, and out keeps what it
    // held.
    if (error != std::errc() || end != clean.data() + clean.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// The pieces are copied into strings of their own, so the result may outlive the list, which in
// the callers is a local value.
std::vector<std::string> SplitRegions(const std::string& list) {
    std::vector<std::string> regions;
    for (const std::string_view piece : SplitText(list, ","))
        regions.emplace_back(piece);
    return regions;
}

// Changes A to Z only; other bytes, including those of UTF-8 letters, stay as they are.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

// A missing text, a parse error and a real "0" all give 0, so a caller cannot tell them apart.
template <>
std::int32_t ToType<std::int32_t>(const std::optional<std::string>& value) {
    std::int32_t out = 0;
    return value && ParseInt32(*value, out) == ECellError::None ? out : 0;
}

template <>
float ToType<float>(const std::optional<std::string>& value) {
    float out = 0;
    return value && ParseInvariantFloat(*value, out) ? out : 0.0f;
}

// Unlike the numbers, a text keeps the difference between missing (none) and present but empty.
template <>
std::optional<std::string> ToType<std::string>(const std::optional<std::string>& value) {
    return value;
}

DataManager& DataManager::Instance() {
    return client::CurrentSlot<DataManager>();
}

std::optional<std::filesystem::path> DataManager::CachedTableFile() {
    const std::string& name = ClientVersion::RefFileName();
    // The name becomes part of a path, so only 1 to 10 digits pass: "1024" leads to "1024.refs",
    // while a name with a letter, dot or slash gives none.
    const bool digits = !name.empty() && name.size() <= 10 &&
                        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    const engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
    if (ClientVersion::RefVersion() <= 0 || !digits || context == nullptr) return std::nullopt;
    std::filesystem::path file = context->TemporaryCacheFolder() / (name + ".refs");
    if (!engine::HasCachedFile(file)) return std::nullopt;
    return file;
}

CReferenceLoadResult DataManager::Load() {
    if (m_isLoadTable) return {};
    std::optional<std::vector<std::uint8_t>> bytes;
    std::optional<std::filesystem::path> cachedFile;
    if (m_TableBytesSource) {
        // A source that is set decides alone: when it answers none, neither the cache nor the
        // built-in table is tried. cachedFile stays empty too, so bytes from a source never cause
        // a file to be deleted below.
        bytes = m_TableBytesSource();
    } else if ((cachedFile = CachedTableFile())) {
        bytes =
            engine::ReadWholeFile(*cachedFile, CReferenceManager::Instance().ArchiveSettings().MaxTotalBytes);
    } else if (engine::ContentContext* context = engine::ContentContext::CurrentOrNull()) {
        // Reached only when there is no cached file for the current version.
        if (const engine::AssetHandle table = context->Builtins().Load("Data/table")) bytes = table->Bytes();
    }
    CReferenceLoadResult loaded;
    if (bytes && !bytes->empty()) {
        CReferenceLoadResult result = CReferenceManager::Instance().Load(*bytes);
        if (!result) {
            // A cached download that does not load would be chosen again on every start.
            if (cachedFile) {
                // The error_code form does not throw when the file cannot be removed. Setting the
                // version back to the built-in one stops it from naming the deleted download.
                std::error_code ec;
                std::filesystem::remove(*cachedFile, ec);
                ClientVersion::SetRefVersion(ClientVersion::BuiltInRefVersion());
            }
            return result;
        }
        loaded = std::move(result);
    }
    // The nickname limits come from the common configuration, so this has to follow the table
    // load, and the hook can then rely on both. The loaded mark is set last: inside the hook
    // IsLoadTable still answers false, and a nested call to Load would not return early.
    CommonDefine::LoadData();
    if (m_LoadDataHook) m_LoadDataHook();
    m_isLoadTable = true;
    return loaded;
}

// Drops the per-match data and the loaded mark only; the reference manager's rows are not touched
// here.
void DataManager::Clear() {
    m_InGameDataRef.reset();
    m_isLoadTable = false;
}

// The per-match lookups return plain pointers, which must not be kept across this call, Clear or
// ClearInGameData.
bool DataManager::LoadInGameData(const std::vector<std::string>& texts) {
    return CInGameData::CreateGameData(texts, m_InGameDataRef);
}

RowRef<CRefSkill> DataManager::GetSkillRef(std::int32_t id) const {
    return Tables::Instance().FindRefSkill(id);
}

// Answers 0 when the skill is missing.
std::int32_t DataManager::GetSkillLevelGroupID(std::int32_t id) const {
    const auto skill = GetSkillRef(id);
    return skill ? skill->SkillLevelGroup : 0;
}

// Finds the group first, then scans its rows for the level; a missing group and a missing level
// both give null.
RowRef<CRefSkillLevelGroup> DataManager::GetSkillLevelGroupRef(std::int32_t groupId,
                                                               std::int32_t level) const {
    const auto group = Tables::Instance().FindRefSkillLevelGroup(groupId);
    if (!group) return nullptr;
    for (const auto& row : *group)
        if (row->Level == level) return row;
    return nullptr;
}

RowRef<CRefGiftBox> DataManager::GetGiftBox(std::int32_t id) const {
    return Tables::Instance().FindRefGiftBox(id);
}

RowRef<CRefCustomizeItem> DataManager::GetCustomizeItemRef(std::int32_t id) const {
    return Tables::Instance().FindRefCustomizeItem(id);
}

RowRef<CRefIngameItem> DataManager::GetIngameItemRef(std::int32_t id) const {
    return Tables::Instance().FindRefIngameItem(id);
}

RowRef<CRefMap> DataManager::GetMapRef(std::int32_t id) const {
    return Tables::Instance().FindRefMap(id);
}

RowList<CRefRestrictionGroup> DataManager::GetRestrictionRef(std::int32_t groupId) const {
    return Tables::Instance().FindRefRestrictionGroup(groupId);
}

RowList<CRefRoomGroup> DataManager::GetRoomGroupRef(std::int32_t groupId) const {
    return Tables::Instance().FindRefRoomGroup(groupId);
}

RowRef<CRefAgreePopUpURL> DataManager::GetAgreePopUpURL(std::string_view locCode) const {
    // Rows without a LocCode are skipped. The comparison respects case, unlike the one for
    // regions.
    for (const auto& [id, row] : Tables::Instance().GetRefAgreePopUpURLs())
        if (row->LocCode && *row->LocCode == locCode) return row;
    return nullptr;
}

// Null means either that no match data is loaded or that the match has no such row; the per-match
// lookups below answer the same way.
const Osvek::NetworkCommon::CSkillData* DataManager::GetInGameSkillData(std::int32_t id) const {
    return m_InGameDataRef ? m_InGameDataRef->FindSkillData(id) : nullptr;
}

const Osvek::NetworkCommon::CSkillLevelGroupData* DataManager::GetInGameSkillLevelData(
    std::int32_t groupId, std::uint8_t level) const {
    return m_InGameDataRef ? m_InGameDataRef->FindSkillLevelGroupData(groupId, level) : nullptr;
}

const Osvek::NetworkCommon::CIngameItemData* DataManager::GetInGameItemData(std::int32_t id) const {
    return m_InGameDataRef ? m_InGameDataRef->FindIngameItemData(id) : nullptr;
}

const Osvek::NetworkCommon::CMonsterData* DataManager::GetInGameMonsterData(std::int32_t id) const {
    return m_InGameDataRef ? m_InGameDataRef->FindMonsterData(id) : nullptr;
}

const Osvek::NetworkCommon::CMapData* DataManager::GetInGameMapData(std::int32_t id) const {
    return m_InGameDataRef ? m_InGameDataRef->FindMapData(id) : nullptr;
}

const std::vector<Osvek::NetworkCommon::CRestrictionGroupData>* DataManager::GetInGameRestrictionGroupData(
    std::int32_t /*mapId*/) const {
    return m_InGameDataRef ? m_InGameDataRef->FindRestrictionGroupData() : nullptr;
}

// Any level below 2 gets no number, so levels 0 and 1 share one asset name: "Fire" with "Hit"
// gives "Fire_Hit" at level 1 and "Fire_Hit_2" at level 2.
std::string DataManager::GetSkillEffectName(std::string_view effectName, std::int32_t level,
                                            std::string_view subName) {
    std::string name(effectName);
    if (level < 2) return subName.empty() ? name : name + "_" + std::string(subName);
    if (subName.empty()) return name + "_" + std::to_string(level);
    return name + "_" + std::string(subName) + "_" + std::to_string(level);
}

sim::SkillInfo DataManager::GetQuantumSkillInfo(const Osvek::NetworkCommon::CInGameSkillInfo* skill) const {
    sim::SkillInfo info;
    GetQuantumSkillInfo(skill, info);
    return info;
}

void DataManager::GetQuantumSkillInfo(const Osvek::NetworkCommon::CInGameSkillInfo* skill,
                                      sim::SkillInfo& info) const {
    // Reset before the checks, so that a reused record does not keep its former skill when one of
    // them returns early.
    info.InitData();
    if (skill == nullptr || !m_InGameDataRef) return;
    const auto* row = m_InGameDataRef->FindSkillData(skill->SkillID);
    // The level row is found through the group and level of the protocol record, not through the
    // skill's own row.
    const auto* level = m_InGameDataRef->FindSkillLevelGroupData(skill->LevelGroupID, skill->Level);
    if (row == nullptr || level == nullptr) return;
    // The record holds the ID in one byte, while the row lookup above used the full value.
    info.SkillID = static_cast<std::uint8_t>(skill->SkillID & 0xFF);
    info.SkillType = static_cast<sim::QSkillTypes>(static_cast<std::uint8_t>(row->Type));
    // The level row's integer as a fixed-point value: the simulation reads it as milliseconds.
    info.CoolTime = lockstep::FP::FromInt(level->CoolTime);
    info.Value1 = level->Value1;
    info.Value2 = level->Value2;
}

std::vector<sim::AITableData> DataManager::GetIngameAITypeData() const {
    std::vector<sim::AITableData> tables;
    // Serves two row types, the design table's and the per-match one, so both need every field
    // read here under the same name. The ID comes in separately because the design table supplies
    // it as the map key.
    const auto add = [&tables](std::int32_t id, const auto& row) {
        sim::AITableData t;
        t.ID = id;
        t.FindType = static_cast<sim::QFindTargetType>(row.FindTargetType);
        t.DistantType = static_cast<sim::QDistantType>(row.DistantType);
        t.RunoutRate = row.RunoutRate;
        t.ChaseRate = row.ChaseRate;
        t.HitRate = row.HitRate;
        t.HitDecisionDelay = row.HitDecisionDelay;
        t.SkillRate = row.SkillRate;
        t.SkillRandomExeRate = row.SkillRandomExeRate;
        t.SkillDecisionDelay = row.SkillDecisionDelay;
        t.ComboDecreaseRate = row.ComboDecreaseRate;
        t.ComboDecreaseMax = row.ComboDecreaseMax;
        t.IdleStateMinTime = row.IdleStateMinTime;
        t.IdleStateMaxTime = row.IdleStateMaxTime;
        t.ChaseStateMinTime = row.ChaseStateMinTime;
        t.ChaseStateMaxTime = row.ChaseStateMaxTime;
        t.RunoutStateMinTime = row.RunoutStateMinTime;
        t.RunoutStateMaxTime = row.RunoutStateMaxTime;
        // From here on several names differ between the row and the record: MoveRate fills
        // MoveRoomRate, MinJumpRate fills MinRandomJumpRate.
        t.MoveRoomRateWhenRst = row.MoveRateWhenRst;
        t.MoveRoomDesicionDelayWhenRst = row.MoveDecisionDelayWhenRst;
        t.MoveRoomRate = row.MoveRate;
        t.MoveRoomDecisionDelay = row.MoveDecisionDelay;
        t.ItemFarmingRate = row.ItemFarmingRate;
        t.ItemFarmingDelay = row.ItemFarmingDelay;
        t.MinRandomJumpRate = row.MinJumpRate;
        t.MaxRandomJumpRate = row.MaxJumpRate;
        tables.push_back(t);
    };
    // Without a local-client source the match counts as not local. When the per-match data or its
    // bot list is missing as well, the result is empty.
    if (m_IsLocalClient && m_IsLocalClient()) {
        for (const auto& [id, row] : Tables::Instance().GetRefAITypes())
            add(id, *row);
    } else if (m_InGameDataRef && m_InGameDataRef->GetAITypeDatas() != nullptr) {
        for (const auto& row : *m_InGameDataRef->GetAITypeDatas())
            add(row.ID, row);
    }
    return tables;
}

std::int32_t DataManager::GetPlayerStartHP(const sim::SkillInfo& skill) const {
    // Value1 is the whole starting HP, not an amount added to "PlayerStartHP": a value of 5 means
    // the player starts with 5.
    if (skill.SkillType == sim::QSkillTypes::HealthIncrease) return skill.Value1;
    return GetInGameConfig<std::int32_t>("PlayerStartHP");
}

// A missing or unreadable "TutorialMapID" reads as 0, so in that case only map ID 0 matches.
bool DataManager::IsTutorialMap(std::int32_t mapId) const {
    return mapId == GetTutorialConfig<std::int32_t>("TutorialMapID");
}

bool DataManager::ValidQuantumRegion(std::string_view fixedRegion) const {
    const auto list = GetCommonConfig<std::string>("RegionAvailableList");
    // An empty region is refused here, as it would otherwise match the empty entry in a list such
    // as "eu,,us".
    if (fixedRegion.empty() || !list || list->empty()) return false;
    const std::string region = Lower(fixedRegion);
    for (const std::string& entry : SplitRegions(*list))
        if (Lower(entry) == region) return true;
    return false;
}

std::string DataManager::GetFirstRegion() const {
    const auto regions = GetQuantumRegion();
    // A list that is not empty splits into at least one entry, so front() exists; it is an empty
    // text when the list starts with ",".
    return regions ? regions->front() : std::string();
}

std::optional<std::vector<std::string>> DataManager::GetQuantumRegion() const {
    const auto list = GetCommonConfig<std::string>("RegionAvailableList");
    // An absent list and an empty one both give none, so callers never receive a vector made from
    // an empty text.
    if (!list || list->empty()) return std::nullopt;
    return SplitRegions(*list);
}

}  // namespace client
