/*
 * Holds the player's skills, costume sets and costume parts and answers what is equipped. The Set
 * methods merge incoming lists into the stored ones by ID, or by slot and type for parts, so
 * entries missing from a list stay as they were. The getters search the stored lists, and the
 * in-game variants copy the result into the structures used for a match. Several getters return
 * pointers into this object, which shouldn't be kept across a later Set call or Clear.
 */
#include "client/flow/EquipItemManager.h"

#include <algorithm>

#include "client/content/DataManager.h"

namespace client {

// Overwrites known skills and appends new ones; null entries are skipped. When the equipped skill
// changes, the list has to carry the old one too, with Equipped false: if 5 was equipped and only
// 7 arrives as equipped, both are flagged and GetEquipSkillInfo returns whichever is stored first.
void EquipItemManager::SetSkillInfo(const List<CSkillInfo>& list) {
    IsSkill = true;
    for (const auto& incoming : list) {
        if (!incoming) continue;
        auto owned = std::find_if(m_SkillInfoList.begin(), m_SkillInfoList.end(),
                                  [&](const CSkillInfo& s) { return s.SkillID == incoming->SkillID; });
        if (owned != m_SkillInfoList.end())
            *owned = *incoming;
        else
            m_SkillInfoList.push_back(*incoming);
    }
}

const EquipItemManager::CSkillInfo* EquipItemManager::GetSkillInfo(std::int32_t skillID) const {
    const auto it = std::find_if(m_SkillInfoList.begin(), m_SkillInfoList.end(),
                                 [&](const CSkillInfo& s) { return s.SkillID == skillID; });
    return it == m_SkillInfoList.end() ? nullptr : &*it;
}

const EquipItemManager::CSkillInfo* EquipItemManager::GetEquipSkillInfo() const {
    const auto it = std::find_if(m_SkillInfoList.begin(), m_SkillInfoList.end(),
                                 [](const CSkillInfo& s) { return s.Equipped; });
    return it == m_SkillInfoList.end() ? nullptr : &*it;
}

// 0 means that no skill is equipped.
std::int32_t EquipItemManager::GetEquipSkillID() const {
    const CSkillInfo* equipped = GetEquipSkillInfo();
    return equipped ? equipped->SkillID : 0;
}

std::optional<Osvek::NetworkCommon::CInGameSkillInfo> EquipItemManager::GetEquipedInGameSkillInfo() const {
    const CSkillInfo* equipped = GetEquipSkillInfo();
    if (!equipped) return std::nullopt;
    Osvek::NetworkCommon::CInGameSkillInfo info;
    info.SkillID = equipped->SkillID;
    info.Level = equipped->Level;
    // The level group isn't part of the stored skill, so it is looked up in the content data by
    // skill ID.
    info.LevelGroupID = DataManager::Instance().GetSkillLevelGroupID(equipped->SkillID);
    return info;
}

void EquipItemManager::SetCustomizeSet(const List<CCustomizeSetInfo>* list) {
    // A null list empties the stored sets, while an empty list changes nothing. SetCustomizeParts
    // differs: there null keeps the stored parts.
    if (!list) {
        m_listCustomizeSet.clear();
        return;
    }
    for (const auto& incoming : *list) {
        if (!incoming) continue;
        auto owned = std::find_if(m_listCustomizeSet.begin(), m_listCustomizeSet.end(),
                                  [&](const CCustomizeSetInfo& s) { return s.SetID == incoming->SetID; });
        // For a set already stored only the equipped flag is taken over; its other fields keep
        // their first values.
        if (owned != m_listCustomizeSet.end())
            owned->Equipped = incoming->Equipped;
        else
            m_listCustomizeSet.push_back(*incoming);
    }
}

void EquipItemManager::SetCustomizeParts(const List<CCustomizePartsInfo>* list) {
    // Set before the null check, so even a null list marks the parts as updated.
    IsCostomizeItemUpdated = true;
    if (!list) return;
    for (const auto& incoming : *list) {
        if (!incoming) continue;
        std::vector<CCustomizePartsInfo>& slot = m_dicCustomizeParts[static_cast<int>(incoming->Slot)];
        auto same = std::find_if(slot.begin(), slot.end(),
                                 [&](const CCustomizePartsInfo& p) { return p.Type == incoming->Type; });
        // A slot holds at most one part per type, and an ID of 0 or less means taking it off. With
        // part 120 stored for a type, an incoming 130 replaces it and an incoming 0 erases it; a 0
        // for a type that isn't stored adds nothing.
        if (same != slot.end()) {
            if (incoming->PartsID <= 0)
                slot.erase(same);
            else
                same->PartsID = incoming->PartsID;
        } else if (incoming->PartsID > 0) {
            slot.push_back(*incoming);
        }
    }
}

const std::vector<EquipItemManager::CCustomizePartsInfo>* EquipItemManager::SlotParts(int slot) const {
    const auto it = m_dicCustomizeParts.find(slot);
    return it == m_dicCustomizeParts.end() ? nullptr : &it->second;
}

// The Set slot wins as soon as one of its parts has an ID other than 0; otherwise the Character
// slot is used, even if it is empty.
int EquipItemManager::GetValidSlotIndex() const {
    constexpr int kSet = static_cast<int>(ECustomizeSlot::Set);
    if (const auto* set = SlotParts(kSet))
        if (std::any_of(set->begin(), set->end(),
                        [](const CCustomizePartsInfo& p) { return p.PartsID != 0; }))
            return kSet;
    return static_cast<int>(ECustomizeSlot::Character);
}

// Slot 0 stands for the slot GetValidSlotIndex picks. The returned list is the shared
// m_arrPartsID, so the next successful call overwrites it: a caller that needs the parts of two
// slots has to copy the first result. Null means the slot has no parts.
const std::vector<std::int32_t>* EquipItemManager::GetActivatedCustomizeParts(int slot_index) {
    if (slot_index == 0) slot_index = GetValidSlotIndex();
    const auto* parts = SlotParts(slot_index);
    if (!parts || parts->empty()) return nullptr;
    m_arrPartsID.resize(parts->size());
    std::transform(parts->begin(), parts->end(), m_arrPartsID.begin(),
                   [](const CCustomizePartsInfo& p) { return p.PartsID; });
    return &m_arrPartsID;
}

std::optional<std::vector<Osvek::NetworkCommon::CInGameCustomizePartsInfo>>
EquipItemManager::GetEquipCustomizePartsInfo() const {
    const auto* parts = SlotParts(GetValidSlotIndex());
    // No value means the slot was never filled. A slot whose parts were all taken off still exists
    // and gives an empty list instead.
    if (!parts) return std::nullopt;
    std::vector<Osvek::NetworkCommon::CInGameCustomizePartsInfo> out;
    out.reserve(parts->size());
    for (const CCustomizePartsInfo& p : *parts) {
        Osvek::NetworkCommon::CInGameCustomizePartsInfo info;
        info.Type = p.Type;
        info.PartsID = p.PartsID;
        out.push_back(info);
    }
    return out;
}

bool EquipItemManager::HaveEquippedSet() const {
    return std::any_of(m_listCustomizeSet.begin(), m_listCustomizeSet.end(),
                       [](const CCustomizeSetInfo& s) { return s.Equipped; });
}

// Returns the first set flagged as equipped, or 0 when there is none.
std::int32_t EquipItemManager::GetEquippedSet() const {
    const auto it = std::find_if(m_listCustomizeSet.begin(), m_listCustomizeSet.end(),
                                 [](const CCustomizeSetInfo& s) { return s.Equipped; });
    return it == m_listCustomizeSet.end() ? 0 : it->SetID;
}

// is_have is written on every call and tells the two false results apart: a set that isn't owned,
// and one that is owned but not equipped.
bool EquipItemManager::IsEquipped(std::int32_t setID, bool& is_have) const {
    const auto it = std::find_if(m_listCustomizeSet.begin(), m_listCustomizeSet.end(),
                                 [&](const CCustomizeSetInfo& s) { return s.SetID == setID; });
    is_have = it != m_listCustomizeSet.end();
    return is_have && it->Equipped;
}

// Puts both flags back to false along with the lists, so the state is again that of an object that
// has received nothing. m_arrPartsID is left alone, as GetActivatedCustomizeParts refills it
// before returning it.
void EquipItemManager::Clear() {
    m_SkillInfoList.clear();
    m_listCustomizeSet.clear();
    m_dicCustomizeParts.clear();
    IsSkill = false;
    IsCostomizeItemUpdated = false;
}

}  // namespace client
