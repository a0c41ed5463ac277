/*
 * Lets the user pick an item type, an item of that type, an amount and a post flag, all held in
 * the panel's members. InitUI resets the choice and fills the type list; a click on a type then
 * rebuilds the item list or hides it. Slots hold just their own value and pass clicks to the
 * active panel, which updates the marks on its slots. ResetContents draws both lists, reusing
 * entries and cloning the first one. OnIn closes the panel again at once and fills nothing, so the
 * lists depend on a call to InitUI.
 */
#include "client/screens/PanelPopupCheatKey.h"

#include <algorithm>
#include <charconv>

#include "client/content/CReferenceManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
using Osvek::NetworkCommon::EItemType;
using VRAX::ReferenceTable::CReferenceManager;

constexpr engine::Color kEntry{0.2f, 0.3f, 0.55f, 1};
constexpr engine::Color kSelected{0.95f, 0.85f, 0.2f, 1};

// Searches the enum's member table for the name. A value without a member is shown as its number,
// so 250 would read "250".
std::string TypeName(EItemType type) {
    for (const auto& member : VRAX::Engine::NetworkCommon::EnumInfo<EItemType>::Members)
        if (member.Value == type) return std::string(member.Name);
    return std::to_string(static_cast<int>(type));
}

// Takes a plain int so that InitUI can probe numbers that may not belong to the enum.
bool IsDefined(int value) {
    for (const auto& member : VRAX::Engine::NetworkCommon::EnumInfo<EItemType>::Members)
        if (static_cast<int>(member.Value) == value) return true;
    return false;
}

// Gives null when there is no panel or when it or a parent is inactive, so a slot click then has
// no effect.
PanelPopupCheatKey* ActiveCheatPanel() {
    auto* panel = PrefabManager::Get<PanelPopupCheatKey>(PanelPopupCheatKey::kName);
    return panel && panel->GetGameObject()->ActiveInHierarchy() ? panel : nullptr;
}

// Builds the parts common to type and item entries; "Label" and "Select" are the names both slot
// classes look up. The collider sits on the entry itself because the click handler is set on that
// object. The mark hangs under "Select", so switching that one object shows or hides it.
void BuildEntry(engine::GameObject& entry) {
    menu::Box(entry, "Back", {0, 0, 0}, 200, 40, 2, kEntry);
    ui::build::Collider(entry, 200, 40);
    menu::Box(*ui::build::Child(entry, "Select"), "Mark", {-90, 0, 0}, 12, 30, 3, kSelected);
    ui::build::Label(entry, "Label", {10, 0, 0}, 170, 30, 4);
}

}  // namespace

// ---- Entries.

void UICheatKeyTypeSlot::Awake() {
    m_labelItemType = menu::Find<ui::UILabel>(*GetGameObject(), "Label");
    m_objSelect = menu::FindObject(*GetGameObject(), "Select");
    GOU::SafeSetClickEvent(GetGameObject(), [this](engine::GameObject*) {
        // m_ItemType is read at the time of the click, so the handler set once in Awake stays
        // right when the slot is reused for another type.
        if (PanelPopupCheatKey* panel = ActiveCheatPanel()) panel->OnClickItemType(m_ItemType);
    });
}

// Copies no fields: a cloned entry starts blank, finds its own widgets in Awake and gets its type
// from UpdateData.
std::unique_ptr<engine::Component> UICheatKeyTypeSlot::Clone() const {
    return std::make_unique<UICheatKeyTypeSlot>();
}

void UICheatKeyTypeSlot::UpdateData(EItemType type, bool isSelect) {
    GOU::SafeText(m_labelItemType.Get(), TypeName(type));
    m_ItemType = type;
    SetSelect(isSelect);
}

void UICheatKeyTypeSlot::SetSelect(bool isSelect) {
    GOU::SafeSetActive(m_objSelect, isSelect);
}

void UICheatKeyItemSlot::Awake() {
    m_texItem = menu::Find<ui::UITexture>(*GetGameObject(), "Icon");
    m_labelItemName = menu::Find<ui::UILabel>(*GetGameObject(), "Label");
    m_objSelect = menu::FindObject(*GetGameObject(), "Select");
    GOU::SafeSetClickEvent(GetGameObject(), [this](engine::GameObject*) {
        // As with the type slots, the ID is read on the click, so it belongs to the item the slot
        // shows at that moment.
        if (PanelPopupCheatKey* panel = ActiveCheatPanel()) panel->OnClickItemSlot(m_ItemID);
    });
}

std::unique_ptr<engine::Component> UICheatKeyItemSlot::Clone() const {
    return std::make_unique<UICheatKeyItemSlot>();
}

// Common to both UpdateData overloads. The icon is switched off and the item shown as text: ID 7
// with a name that localizes to "Shield" reads "7:Shield". A row without a name passes an empty
// key to Localize.
void UICheatKeyItemSlot::Fill(std::int32_t id, const std::optional<std::string>& name, bool isSelect) {
    GOU::SafeSetActive(m_texItem.Get(), false);
    m_ItemID = id;
    GOU::SafeText(m_labelItemName.Get(),
                  Utility::SafeStringFormat("{0}:{1}", id, LocalizeUtility::Localize(name.value_or(""))));
    SetSelect(isSelect);
}

// A null row leaves the slot with the item it had before.
void UICheatKeyItemSlot::UpdateData(const VRAX::ReferenceTable::CRefSkill* row, bool isSelect) {
    if (row) Fill(row->ID, row->Name, isSelect);
}

void UICheatKeyItemSlot::UpdateData(const VRAX::ReferenceTable::CRefCustomizeSet* row, bool isSelect) {
    if (row) Fill(row->ID, row->Name, isSelect);
}

void UICheatKeyItemSlot::SetSelect(bool isSelect) {
    GOU::SafeSetActive(m_objSelect, isSelect);
}

// ---- The panel.

void PanelPopupCheatKey::Awake() {
    engine::GameObject& go = *GetGameObject();
    m_btnOK = menu::FindObject(go, "BtnOK");
    m_btnCancel = menu::FindObject(go, "BtnCancel");
    m_btnPostCheck = menu::FindObject(go, "BtnPost");
    m_objBoxCheck = menu::FindObject(go, "BtnPost/Check");
    // This is the parent of the item grid, so switching it off hides the whole item list at once.
    m_objItemSlots = menu::FindObject(go, "Items");
    m_WrapContentItemType = menu::Find<MenuGrid>(go, "Types");
    m_WrapContentItemSlot = menu::Find<MenuGrid>(go, "Items/Grid");
    m_Input = menu::Find<ui::UIInput>(go, "Amount");
    // Collects the entries already under each grid. At least one is needed per list, because
    // ResetContents clones the first and does nothing when there is none.
    if (MenuGrid* types = m_WrapContentItemType.Get())
        for (int i = 0; i < types->GetTransform()->ChildCount(); ++i)
            if (auto* slot =
                    types->GetTransform()->GetChild(i)->GetGameObject()->GetComponent<UICheatKeyTypeSlot>())
                m_listItemTypeSlots.emplace_back(slot);
    if (MenuGrid* items = m_WrapContentItemSlot.Get())
        for (int i = 0; i < items->GetTransform()->ChildCount(); ++i)
            if (auto* slot =
                    items->GetTransform()->GetChild(i)->GetGameObject()->GetComponent<UICheatKeyItemSlot>())
                m_listItemSlots.emplace_back(slot);
    for (const auto& button : {m_btnCancel, m_btnOK, m_btnPostCheck})
        GOU::SafeSetClickEvent(button.Get(), [this](engine::GameObject* b) { OnClickFunction(b); });
    // Parses on every change of the text, so m_ItemAmount follows the input without a confirm
    // step.
    if (ui::UIInput* input = m_Input.Get()) input->onChange.Add([this] { OnChangeInput(); });
}

void PanelPopupCheatKey::OnIn(bool /*isFirstCall*/) {
    OutNow(false);
}

void PanelPopupCheatKey::OnOut(bool /*isCloseAll*/) {
    // Drops the type list, so the next InitUI builds it again; until then UpdateItemTypeSlot finds
    // no list and returns.
    m_listItemType.reset();
}

void PanelPopupCheatKey::InitUI() {
    m_ItemType = EItemType::None;
    m_ItemID = 0;
    m_ItemAmount = 1;
    m_isPost = false;
    if (!m_listItemType) {
        m_listItemType.emplace();
        // Walks up from 1 and stops at the first number without a member. With 1, 2, 3 and 5
        // defined the list holds 1, 2 and 3; 0 is not listed and 5 is not reached.
        for (int value = 1; IsDefined(value); ++value)
            m_listItemType->push_back(static_cast<EItemType>(value));
    }
    // Entries match list positions one to one, so the same number is passed as index and as
    // realIndex.
    ResetContents(m_listItemTypeSlots, m_WrapContentItemType.Get(), static_cast<int>(m_listItemType->size()),
                  [this](engine::GameObject* object, int i) { UpdateItemTypeSlot(object, i, i); });
    GOU::SafeSetActive(m_objItemSlots, false);
    GOU::SafeSetActive(m_objBoxCheck, m_isPost);
    // Has to follow the reset of m_ItemAmount above, since it writes that member into the input
    // field, here "1".
    ClearData();
}

void PanelPopupCheatKey::ClearData() {
    if (ui::UIInput* input = m_Input.Get()) input->value(std::to_string(m_ItemAmount));
}

void PanelPopupCheatKey::SetPostCheck(bool isPost) {
    m_isPost = isPost;
    GOU::SafeSetActive(m_objBoxCheck, isPost);
}

// Strips spaces, tabs and line breaks anywhere in the text, then needs all that remains to be one
// 32-bit number: "1 000" gives 1000 and "-5" gives -5. Empty text, "12a" and the too large
// "3000000000" give 0. The caller can get the stripped text back through the pointer, which may be
// null.
std::int32_t PanelPopupCheatKey::ParseAmount(const std::string& text, std::string* stripped) {
    std::string compact;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact += c;
    std::int32_t value = 0;
    const char* begin = compact.data();
    const char* end = begin + compact.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over by hand: "+5" is
    // read from the 5 on.
    const auto [ptr, error] = std::from_chars(begin + (!compact.empty() && compact[0] == '+'), end, value);
    if (error != std::errc() || ptr != end || compact.empty()) value = 0;
    // The move has to wait until ptr and end have been compared, since both point into compact.
    if (stripped) *stripped = std::move(compact);
    return value;
}

void PanelPopupCheatKey::OnChangeInput() {
    ui::UIInput* input = m_Input.Get();
    if (!input) return;
    std::string stripped;
    m_ItemAmount = ParseAmount(input->value(), &stripped);
    // Writes back only when stripping changed something. If the write raises onChange again, the
    // text has nothing left to strip and the exchange ends there.
    if (stripped != input->value()) input->value(stripped);
}

void PanelPopupCheatKey::UpdateItemTypeSlot(engine::GameObject* object, int /*index*/, int realIndex) {
    // The list is absent after OnOut, so it is tested before its size is read.
    if (!object || !m_listItemType || realIndex < 0 || realIndex >= static_cast<int>(m_listItemType->size()))
        return;
    if (auto* slot = object->GetComponent<UICheatKeyTypeSlot>()) {
        const EItemType type = (*m_listItemType)[static_cast<std::size_t>(realIndex)];
        slot->UpdateData(type, type == m_ItemType);
    }
}

void PanelPopupCheatKey::UpdateItemSlot(engine::GameObject* object, int /*index*/, int realIndex) {
    auto* slot = object ? object->GetComponent<UICheatKeyItemSlot>() : nullptr;
    if (!slot || realIndex < 0) return;
    const auto i = static_cast<std::size_t>(realIndex);
    // Both kinds of item share the same slots, and m_ItemType decides which list the index refers
    // to. It must therefore be set before the slots are filled, as OnClickItemType does. An index
    // past the end leaves the slot untouched.
    if (m_ItemType == EItemType::CustomizeSet && i < m_listRefCustomizeItem.size())
        slot->UpdateData(m_listRefCustomizeItem[i].get(), m_listRefCustomizeItem[i]->ID == m_ItemID);
    else if (m_ItemType == EItemType::Skill && i < m_listRefSkill.size())
        slot->UpdateData(m_listRefSkill[i].get(), m_listRefSkill[i]->ID == m_ItemID);
}

void PanelPopupCheatKey::OnClickItemType(EItemType itemType) {
    m_ItemType = itemType;
    // Marks are set by comparing each slot with the new type, which clears the old mark in the
    // same pass.
    for (const auto& slot : m_listItemTypeSlots)
        if (slot) slot->SetSelect(slot->ItemType() == itemType);
    MakeItemSlots();
}

// Only customize sets and skills have a list to choose from; for any other type the item area is
// hidden.
void PanelPopupCheatKey::MakeItemSlots() {
    if (m_ItemType == EItemType::CustomizeSet)
        MakeCustomizeItemItem();
    else if (m_ItemType == EItemType::Skill)
        MakeSkillItem();
    else
        GOU::SafeSetActive(m_objItemSlots, false);
}

void PanelPopupCheatKey::MakeSkillItem() {
    // The earlier choice is dropped before the slots are filled, because UpdateItemSlot compares
    // against this ID and could otherwise mark an item chosen before.
    m_ItemID = 0;
    GOU::SafeSetActive(m_objItemSlots, true);
    m_listRefSkill.clear();
    for (const auto& [id, row] : CReferenceManager::Instance().GetRefSkills())
        if (row) m_listRefSkill.push_back(row);
    // Sorts by Order and settles ties by ID: rows with Order/ID of 2/5, 1/9 and 2/3 come out as
    // IDs 9, 3, 5. The null rows were left out above, so the comparison can dereference freely.
    std::stable_sort(m_listRefSkill.begin(), m_listRefSkill.end(), [](const auto& a, const auto& b) {
        return a->Order != b->Order ? a->Order < b->Order : a->ID < b->ID;
    });
    ResetContents(m_listItemSlots, m_WrapContentItemSlot.Get(), static_cast<int>(m_listRefSkill.size()),
                  [this](engine::GameObject* object, int i) { UpdateItemSlot(object, i, i); });
}

// Works as MakeSkillItem does, but on the customize sets and with SortID as the first sort key.
void PanelPopupCheatKey::MakeCustomizeItemItem() {
    m_ItemID = 0;
    GOU::SafeSetActive(m_objItemSlots, true);
    m_listRefCustomizeItem.clear();
    for (const auto& [id, row] : CReferenceManager::Instance().GetRefCustomizeSets())
        if (row) m_listRefCustomizeItem.push_back(row);
    std::stable_sort(m_listRefCustomizeItem.begin(), m_listRefCustomizeItem.end(),
                     [](const auto& a, const auto& b) {
                         return a->SortID != b->SortID ? a->SortID < b->SortID : a->ID < b->ID;
                     });
    ResetContents(m_listItemSlots, m_WrapContentItemSlot.Get(),
                  static_cast<int>(m_listRefCustomizeItem.size()),
                  [this](engine::GameObject* object, int i) { UpdateItemSlot(object, i, i); });
}

// Marks by ID over all item slots, hidden ones included; a hidden slot gets a fresh ID and mark
// when it is next filled.
void PanelPopupCheatKey::OnClickItemSlot(std::int32_t itemID) {
    m_ItemID = itemID;
    for (const auto& slot : m_listItemSlots)
        if (slot) slot->SetSelect(slot->ItemID() == itemID);
}

// OK does nothing while no type is chosen, whereas Cancel always closes. The post button flips its
// flag and leaves the panel open.
void PanelPopupCheatKey::OnClickFunction(engine::GameObject* button) {
    if (button == m_btnCancel.Get()) {
        OutNow(false);
    } else if (button == m_btnOK.Get()) {
        // Nothing is sent for a choice: the panel only closes.
        if (m_ItemType != EItemType::None) OutNow(false);
    } else if (button == m_btnPostCheck.Get()) {
        SetPostCheck(!m_isPost);
    }
}

// Makes the list show count entries, calling fill for each one in use. With 3 slots and a count of
// 5, slots 0 to 2 are reused and two are cloned; with 5 slots and a count of 2, slots 2 to 4 are
// hidden and kept.
template <class Slot, class Fill>
void PanelPopupCheatKey::ResetContents(std::vector<engine::Ref<Slot>>& slots, MenuGrid* grid, int count,
                                       Fill&& fill) {
    // The first slot is the source for clones, so without it there is nothing to build from.
    if (!grid || slots.empty() || !slots.front()) return;
    for (int i = 0; i < std::max(count, static_cast<int>(slots.size())); ++i) {
        if (i >= static_cast<int>(slots.size())) {
            Slot* copy = UIUtility::CreateObject<Slot>(slots.front()->GetGameObject(), grid->GetTransform());
            // A failed clone ends the loop early, yet the grid is still laid out with the entries
            // at hand.
            if (!copy) break;
            slots.emplace_back(copy);
        }
        Slot* slot = slots[static_cast<std::size_t>(i)].Get();
        if (!slot) continue;
        // An entry is switched on before it is filled, and surplus ones are not filled at all.
        slot->GetGameObject()->SetActive(i < count);
        if (i < count) fill(slot->GetGameObject(), i);
    }
    grid->Reposition();
}

void PanelPopupCheatKey::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 10);
    menu::Box(root, "Background", {0, 0, 0}, 600, 480, 0, engine::Color(0.08f, 0.08f, 0.12f, 1));
    engine::GameObject* types = ui::build::Child(root, "Types", {-180, 180, 0});
    types->AddComponent<MenuGrid>()->cellHeight = 46;
    // One entry per grid is enough: Awake collects it and ResetContents clones it as the list
    // grows.
    engine::GameObject* typeEntry = ui::build::Child(*types, "Entry");
    BuildEntry(*typeEntry);
    typeEntry->AddComponent<UICheatKeyTypeSlot>();
    engine::GameObject* items = ui::build::Child(root, "Items", {80, 180, 0});
    engine::GameObject* grid = ui::build::Child(*items, "Grid");
    // The entry backs are 40 high, so a step of 46 leaves 6 between them, as in the type list.
    grid->AddComponent<MenuGrid>()->cellHeight = 46;
    engine::GameObject* itemEntry = ui::build::Child(*grid, "Entry");
    BuildEntry(*itemEntry);
    auto* icon = ui::build::Child(*itemEntry, "Icon")->AddComponent<ui::UITexture>();
    icon->width = icon->height = 30;
    itemEntry->AddComponent<UICheatKeyItemSlot>();
    engine::GameObject* amount = ui::build::Child(root, "Amount", {-180, -150, 0});
    ui::build::Collider(*amount, 200, 40);
    // The input draws its text through this label, while the collider on the same object gives it
    // an area to click.
    amount->AddComponent<ui::UIInput>()->label = ui::build::Label(*amount, "Label", {0, 0, 0}, 200, 40, 3);
    engine::GameObject* post = menu::Button(root, "BtnPost", {40, -150, 0}, 60, 40, 2, kEntry);
    // The mark sits under a "Check" object of its own, so SetPostCheck can hide it without hiding
    // the button.
    menu::Box(*ui::build::Child(*post, "Check"), "Mark", {0, 0, 0}, 30, 30, 3, kSelected);
    menu::Button(root, "BtnOK", {140, -210, 0}, 120, 44, 2, engine::Color(0.25f, 0.8f, 0.3f, 1), "OK");
    menu::Button(root, "BtnCancel", {-140, -210, 0}, 120, 44, 2, engine::Color(0.85f, 0.2f, 0.2f, 1),
                 "Cancel");
    // Added once the whole tree stands, since Awake looks up its widgets by these names and
    // collects the two template entries.
    root.AddComponent<PanelPopupCheatKey>();
}

}  // namespace client
