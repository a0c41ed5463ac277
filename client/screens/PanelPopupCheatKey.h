/*
 * Declares a popup with two lists, one of item types and one of skills or customize sets, together
 * with the component each kind of entry uses. An entry holds its widgets and the type or id it
 * stands for, while the popup holds the current choice and the reference rows behind the item
 * list. The choice is spread over four fields (type, id, amount and the post flag), which belong
 * together and have to be kept in step.
 */
#pragma once
// A developer tool to pick a reward, a count and whether it is mailed. Nothing reaches the server
// from it: showing it hides it again at once, and confirming only hides it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/content/RefRowsCharacters.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "net/protocol/ProtocolEnums.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITexture.h"

namespace client {

// A forward declaration is enough, as this header uses MenuGrid only through Ref and a pointer;
// code that calls into it needs the full definition.
class MenuGrid;

class UICheatKeyTypeSlot : public MonoBehaviourObject {
public:
    using EItemType = Osvek::NetworkCommon::EItemType;
    engine::Ref<ui::UILabel> m_labelItemType;
    engine::Ref<engine::GameObject> m_objSelect;

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override;
    void UpdateData(EItemType type, bool isSelect);
    void SetSelect(bool isSelect);
    [[nodiscard]] EItemType ItemType() const noexcept { return m_ItemType; }

private:
    EItemType m_ItemType = EItemType::None;
};

class UICheatKeyItemSlot : public MonoBehaviourObject {
public:
    engine::Ref<ui::UITexture> m_texItem;
    engine::Ref<ui::UILabel> m_labelItemName;
    engine::Ref<engine::GameObject> m_objSelect;

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override;
    // The slot has no field for the row itself in either overload; what it can keep is the id, in
    // m_ItemID.
    void UpdateData(const VRAX::ReferenceTable::CRefSkill* row, bool isSelect);
    void UpdateData(const VRAX::ReferenceTable::CRefCustomizeSet* row, bool isSelect);
    void SetSelect(bool isSelect);
    [[nodiscard]] std::int32_t ItemID() const noexcept { return m_ItemID; }

private:
    // Takes a bare id and name instead of a row, so that it fits both row types; the name is
    // optional because a row may come without one.
    void Fill(std::int32_t id, const std::optional<std::string>& name, bool isSelect);
    std::int32_t m_ItemID = 0;
};

class PanelPopupCheatKey : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupCheatKey";
    using EItemType = Osvek::NetworkCommon::EItemType;

    engine::Ref<engine::GameObject> m_btnOK, m_btnCancel, m_btnPostCheck, m_objBoxCheck, m_objItemSlots;
    engine::Ref<MenuGrid> m_WrapContentItemType;
    engine::Ref<MenuGrid> m_WrapContentItemSlot;
    engine::Ref<ui::UIInput> m_Input;
    std::vector<engine::Ref<UICheatKeyTypeSlot>> m_listItemTypeSlots;
    std::vector<engine::Ref<UICheatKeyItemSlot>> m_listItemSlots;
    // Shared pointers keep the listed rows alive for as long as they stand in these lists, whoever
    // else lets go of them.
    std::vector<std::shared_ptr<const VRAX::ReferenceTable::CRefSkill>> m_listRefSkill;
    std::vector<std::shared_ptr<const VRAX::ReferenceTable::CRefCustomizeSet>> m_listRefCustomizeItem;
    // The optional can tell a list that was never set from one that was set and is empty.
    std::optional<std::vector<EItemType>> m_listItemType;
    EItemType m_ItemType = EItemType::None;
    std::int32_t m_ItemID = 0;
    // Starts at 1, while ParseAmount yields 0 for text it cannot read, so the two cases stay
    // apart.
    std::int32_t m_ItemAmount = 1;
    bool m_isPost = false;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void InitUI();
    void ClearData();
    void SetPostCheck(bool isPost);
    void OnChangeInput();
    void UpdateItemTypeSlot(engine::GameObject* object, int index, int realIndex);
    void UpdateItemSlot(engine::GameObject* object, int index, int realIndex);
    void OnClickItemType(EItemType itemType);
    void MakeItemSlots();
    void MakeSkillItem();
    void MakeCustomizeItemItem();
    void OnClickItemSlot(std::int32_t itemID);
    void OnClickFunction(engine::GameObject* button);

    /// The amount as typed, blanks removed; 0 for text that is not a 32-bit integer.
    [[nodiscard]] static std::int32_t ParseAmount(const std::string& text, std::string* stripped = nullptr);

    static void BuildTemplate(engine::GameObject& root);

private:
    // Shows `count` entries of a list, cloning from its first entry as needed, and fills each.
    template <class Slot, class Fill>
    void ResetContents(std::vector<engine::Ref<Slot>>& slots, MenuGrid* grid, int count, Fill&& fill);
};

}  // namespace client
