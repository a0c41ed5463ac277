#pragma once
// The owned and equipped skills, outfit sets and outfit parts by slot, as the server's notices give
// them.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "client/foundation/MonoObjectSingletonInScene.h"
#include "net/protocol/ProtocolRecords.h"

namespace client {

class EquipItemManager : public MonoObjectSingletonInScene<EquipItemManager> {
public:
    using CSkillInfo = Osvek::NetworkCommon::CSkillInfo;
    using CCustomizeSetInfo = Osvek::NetworkCommon::CCustomizeSetInfo;
    using CCustomizePartsInfo = Osvek::NetworkCommon::CCustomizePartsInfo;
    using ECustomizeSlot = Osvek::NetworkCommon::ECustomizeSlot;
    template <class T>
    using List = std::vector<std::optional<T>>;

    bool IsSkill = false;
    bool IsCostomizeItemUpdated = false;

    /// Each incoming skill replaces the owned one with its SkillID in place, or is appended.
    void SetSkillInfo(const List<CSkillInfo>& list);
    [[nodiscard]] const CSkillInfo* GetSkillInfo(std::int32_t skillID) const;
    [[nodiscard]] const CSkillInfo* GetEquipSkillInfo() const;
    [[nodiscard]] std::int32_t GetEquipSkillID() const;
    [[nodiscard]] std::optional<Osvek::NetworkCommon::CInGameSkillInfo> GetEquipedInGameSkillInfo() const;
    [[nodiscard]] const std::vector<CSkillInfo>& SkillInfoList() const noexcept { return m_SkillInfoList; }

    /// Null (an absent list) empties the list; otherwise each incoming set updates the owned set's Equipped,
    /// or is appended.
    void SetCustomizeSet(const List<CCustomizeSetInfo>* list);
    /// Per slot at most one part per type; a part ID of 0 or less clears the type.
    void SetCustomizeParts(const List<CCustomizePartsInfo>* list);
    [[nodiscard]] int GetValidSlotIndex() const;
    /// The slot's part IDs (slot 0: the valid slot), written into one buffer that each call reuses.
    const std::vector<std::int32_t>* GetActivatedCustomizeParts(int slot_index);
    [[nodiscard]] std::optional<std::vector<Osvek::NetworkCommon::CInGameCustomizePartsInfo>>
    GetEquipCustomizePartsInfo() const;
    [[nodiscard]] const std::vector<CCustomizePartsInfo>* SlotParts(int slot) const;

    [[nodiscard]] bool HaveEquippedSet() const;
    [[nodiscard]] std::int32_t GetEquippedSet() const;
    [[nodiscard]] int GetCustomizeSetCount() const noexcept {
        return static_cast<int>(m_listCustomizeSet.size());
    }
    [[nodiscard]] bool IsEquipped(std::int32_t setID, bool& is_have) const;
    [[nodiscard]] const std::vector<CCustomizeSetInfo>& CustomizeSets() const noexcept {
        return m_listCustomizeSet;
    }

    void Clear();

private:
    std::vector<CSkillInfo> m_SkillInfoList;
    std::vector<CCustomizeSetInfo> m_listCustomizeSet;
    std::map<int, std::vector<CCustomizePartsInfo>> m_dicCustomizeParts;
    std::vector<std::int32_t> m_arrPartsID;
};

}  // namespace client
