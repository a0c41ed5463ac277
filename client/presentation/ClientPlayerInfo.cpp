/*
 * Turns the protocol's user, AI player and AI monster records into client player objects and
 * answers questions about them. The overload chosen by the record's type makes the matching class
 * and passes the record to SetInfo. For the two templated kinds, SetInfo copies the record and
 * resolves its item IDs into reference rows, one slot per item type. Later lookups read either the
 * copied record or those rows, and the two can differ when the default item was used.
 */
#include "client/presentation/ClientPlayerInfo.h"

#include "client/content/DataManager.h"

namespace client {

using Osvek::NetworkCommon::CAIMonsterInfo;
using Osvek::NetworkCommon::CAIPlayerInfo;
using Osvek::NetworkCommon::CInGameItemInfo;
using Osvek::NetworkCommon::CInGameSkillInfo;
using Osvek::NetworkCommon::CPlayerInfo;
using VRAX::ReferenceTable::CReferenceManager;

namespace {

std::string NameOrPID(const std::string& name, std::int64_t pid) {
    return name.empty() ? std::to_string(pid) : name;
}

}  // namespace

std::unique_ptr<ClientPlayerInfo> ClientPlayerInfo::GetNewPlayerInfo(const CPlayerInfo& info) {
    auto made = std::make_unique<ClientUserPlayerInfo>();
    made->SetInfo(info);
    return made;
}

std::unique_ptr<ClientPlayerInfo> ClientPlayerInfo::GetNewPlayerInfo(const CAIPlayerInfo& info) {
    auto made = std::make_unique<ClientAIPlayerInfo>();
    made->SetInfo(info);
    return made;
}

std::unique_ptr<ClientPlayerInfo> ClientPlayerInfo::GetNewPlayerInfo(const CAIMonsterInfo& info) {
    auto made = std::make_unique<ClientMonsterPlayerInfo>();
    made->SetInfo(info);
    return made;
}

template <class Record>
void ClientPlayerInfoOf<Record>::SetInfo(const Record& record) {
    Info = record;
    // The protocol reads an absent list as an empty one, so both take the defaults.
    if (!record.InGameCustomizePartsInfos.empty()) {
        // Cleared only when the record brings parts, so that the default parts survive an empty
        // list. Null entries are skipped.
        arrCustomizePartsID.clear();
        for (const auto& part : record.InGameCustomizePartsInfos)
            if (part) arrCustomizePartsID.push_back(part->PartsID);
    }
    if (record.InGameItemInfos.empty()) {
        SetIngameItem(DataManager::Instance().GetCommonConfig<std::int32_t>("GameStartIngameItemID"));
        return;
    }
    for (const auto& item : record.InGameItemInfos)
        if (item) SetIngameItem(item->ID);
}

template <class Record>
std::string ClientPlayerInfoOf<Record>::NickName() const {
    return Info ? NameOrPID(Info->Name, Info->PID) : std::string();
}

template <class Record>
const std::optional<CInGameSkillInfo>& ClientPlayerInfoOf<Record>::SkillInfo() const {
    // The function returns a reference, so the empty answer has to outlive the call.
    static const std::optional<CInGameSkillInfo> kNone;
    return Info ? Info->InGameSkillInfo : kNone;
}

template <class Record>
std::int32_t ClientPlayerInfoOf<Record>::SkillLevel() const {
    // Without a record or a skill the level is 1, not 0.
    return Info && Info->InGameSkillInfo ? Info->InGameSkillInfo->Level : 1;
}

template <class Record>
void ClientPlayerInfoOf<Record>::SetIngameItem(std::int32_t id) {
    const IngameItemRow row = CReferenceManager::Instance().FindRefIngameItem(id);
    // An unknown ID, type 0 or a type above the slot count leaves the slots as they were. The
    // check must precede the array access below, which has no bounds test of its own.
    if (!row || row->Type == 0 || row->Type > kItemSlotCount) return;
    // One row per type: if two items share a type, the later one replaces the earlier.
    arrIngameItemID[static_cast<std::size_t>(GetIngameItemTypeIndex(row->Type))] = row;
}

// Searches the copied record, not the slots, so a default item taken from the configuration is not
// found here and gives null. The pointer refers into this object's record and must not outlive it.
template <class Record>
const CInGameItemInfo* ClientPlayerInfoOf<Record>::GetEquipIngameItemInfo(
    CommonDefine::IngameItemType type) const {
    if (!Info) return nullptr;
    for (const auto& item : Info->InGameItemInfos) {
        if (!item) continue;
        const IngameItemRow row = CReferenceManager::Instance().FindRefIngameItem(item->ID);
        if (row && row->Type == static_cast<int>(type)) return &*item;
    }
    return nullptr;
}

template <class Record>
IngameItemRow ClientPlayerInfoOf<Record>::GetIngameItemRef(std::int32_t itemType) const {
    const int slot = GetIngameItemTypeIndex(itemType);
    // The type comes straight from the caller here, so the computed slot is checked on both sides.
    if (slot < 0 || slot >= kItemSlotCount) return nullptr;
    return arrIngameItemID[static_cast<std::size_t>(slot)];
}

// Searches the resolved rows, so it also finds the default item.
template <class Record>
IngameItemRow ClientPlayerInfoOf<Record>::GetInGameItemByID(std::int32_t ItemID) const {
    for (const IngameItemRow& row : arrIngameItemID)
        if (row && row->ID == ItemID) return row;
    return nullptr;
}

// The template bodies are visible only here, so each record type used with them needs its own
// instantiation, or linking fails.
template class ClientPlayerInfoOf<CPlayerInfo>;
template class ClientPlayerInfoOf<CAIPlayerInfo>;

std::string ClientMonsterPlayerInfo::NickName() const {
    return Info ? NameOrPID(Info->Name, Info->PID) : std::string();
}

}  // namespace client
