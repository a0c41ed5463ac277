/*
 * Runs the character creation screen: the player picks a part for each tab, sees it on the stage's
 * model and sends the result to the server. The shared state is m_dicSelectedData, one chosen row
 * per tab. RandomLook fills it, OnSlot and OnColor replace entries, ReloadParts loads it onto the
 * model, and the create button sends it. m_listData holds the rows of the open tab, and the
 * recycled list slots read it by index through OnItem. Awake wires the widgets, OnIn subscribes
 * and starts a fresh look, and OnOut undoes what OnIn set up.
 */
#include "client/screens/PanelCharacterCreation.h"

#include <algorithm>

#include "client/content/CReferenceManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/CustomDragScrollView.h"
#include "client/foundation/ui/CustomScrollView.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/screens/PanelCharacterCreationStage.h"
#include "client/screens/PanelPopupCreateNickname.h"
#include "client/screens/StartupScreens.h"
#include "client/screens/StartupWidgets.h"
#include "platform/engine/Random.h"
#include "platform/ui/UIBuilder.h"

namespace client {

using namespace startup;
using Tab = PanelCreate::CustomizeTabType;
using Colour = PanelCreate::CustomizeColorType;

namespace {

// RandomLook fills the choices in this order, so it is also the order in which part ids reach the
// model and the server.
constexpr Tab kTabs[] = {Tab::BaseBody, Tab::Hair, Tab::Face, Tab::Beard};
// The view is five items wide, 700 units; the sixth covers the gap that opens at one edge while
// another item is partly scrolled out.
constexpr int kPoolSize = 6;
constexpr int kItemSize = 140;

// Every customisation row, group by group in the order the table first lists each style, each group
// in table order.
std::vector<PanelCreate::Row> AllRows() {
    // Null groups and null rows are left out, so callers may dereference every entry. The vector
    // is built anew on each call, but its rows are the table's own handles, which lets rows from
    // different calls be compared for identity.
    std::vector<PanelCreate::Row> rows;
    for (const auto& [id, group] :
         VRAX::ReferenceTable::CReferenceManager::Instance().GetRefCustomizeCharacters())
        if (group)
            for (const auto& row : *group)
                if (row) rows.push_back(row);
    return rows;
}

// Maps each pooled list item to its slot component, so OnItem can go from the object it is given
// straight to the slot. Only children that exist at this moment are entered; OnItem ignores an
// item added later.
void RegisterSlots(CustomUIWrapContent* list,
                   std::map<engine::GameObject*, engine::Ref<UIObjectCreateSlot>>& slots) {
    if (!list) return;
    for (engine::Transform* child : list->GetTransform()->Children())
        if (auto* slot = child->GetGameObject()->GetComponent<UIObjectCreateSlot>())
            slots[child->GetGameObject()] = slot;
}

}  // namespace

// Wires the widgets to this panel's methods. Each of them may be absent from the template: the
// lists and toggle groups are tested for null before use.
void PanelCreate::Awake() {
    for (const engine::Ref<engine::GameObject>* button : {&btnCreate, &btnChangeNickName})
        GameObjectUtility::SafeSetClickEvent(button->Get(),
                                             [this](engine::GameObject* go) { OnClickBtn(go); });
    if (UIObjectToggleController* tabs = scriptToggleShapeType.Get())
        tabs->SetCallback([this](UIObjectToggle* toggle) { OnTab(toggle); });
    if (UIObjectToggleController* colours = scriptToggleColorType.Get())
        colours->SetCallback([this](UIObjectToggle* toggle) { OnColor(toggle); });
    GameObjectUtility::SafeSetDragEvent(
        objDragCharacter.Get(), [this](engine::GameObject* go, engine::Vector2 delta) { OnDrag(go, delta); });
    if (CustomUIWrapContent* list = wrapcontent.Get()) {
        // Only the last index is used: it is the position in m_listData, not the position in the
        // pool. The two lists differ only in the slot map they pass on, since both show
        // m_listData.
        list->onInitializeItem = [this](engine::GameObject* item, int, int realIndex) {
            OnItem(m_dicObjectSlots, item, realIndex);
        };
        RegisterSlots(list, m_dicObjectSlots);
    }
    if (CustomUIWrapContent* list = wrapcontentPresetColor.Get()) {
        list->onInitializeItem = [this](engine::GameObject* item, int, int realIndex) {
            OnItem(m_dicObjectColorSlots, item, realIndex);
        };
        RegisterSlots(list, m_dicObjectColorSlots);
    }
}

void PanelCreate::OnIn(bool) {
    if (RunNetworkManager* session = RunNetworkManager::Instance()) {
        session->OnCreateCustomizeCharacterDelegate.Add(m_onCreateCharacter);
        session->OnNickNameChangeEventDelegate.Add(m_onChangeNickname);
    }
    // The slot callback is static, shared by the slots of both lists, so just one panel can
    // receive taps at a time.
    UIObjectCreateSlot::SetCallback([this](UIObjectCreateSlot* slot) { OnSlot(slot); });
    ICreationStage& stage = CreationStage::Get();
    stage.SetTargetPlayerLobby(0, std::nullopt);
    stage.OpenCustomizeUIPopup();
    RandomLook();
    // Turns the model from its current rotation to the starting angle. ReloadParts comes
    // afterwards and keeps whatever turn it finds, so the angle set here survives the first load.
    if (ICreationModel* model = stage.GetLobbyTargetPlayerModel(0, std::nullopt))
        model->SetLocalRotation(engine::Quaternion::Euler({0, kStartTurnDegrees, 0}) *
                                model->LocalRotation());
    ReloadParts();
    OnChangeNickname();
    GameObjectUtility::SafeText(ButtonLabel(btnCreate.Get()), LocalizeUtility::Localize("Create_Button"));
    GameObjectUtility::SafeText(ButtonLabel(btnChangeNickName.Get()),
                                LocalizeUtility::Localize("Create_ChangeNickName"));
    if (UIObjectToggleController* tabs = scriptToggleShapeType.Get()) {
        static constexpr const char* kTabTerms[] = {"Create_Tab_BaseBody", "Create_Tab_Hair",
                                                    "Create_Tab_Face", "Create_Tab_Beard"};
        for (const auto& toggle : tabs->m_listToggles) {
            // Toggle indexes 1 to 4 map to terms 0 to 3, so index 2 takes "Create_Tab_Hair". A
            // null toggle gets 0 and falls outside the range, as does a toggle with no term.
            const int index = toggle ? toggle->ToggleIndex() : 0;
            if (index >= 1 && index <= 4)
                GameObjectUtility::SafeText(ButtonLabel(toggle->GetGameObject()),
                                            LocalizeUtility::Localize(kTabTerms[index - 1]));
        }
    }
    // Opening the first tab comes after RandomLook because OnTab looks up the tab's choice to
    // decide on the colour.
    if (UIObjectToggleController* tabs = scriptToggleShapeType.Get())
        tabs->ResetToggle(static_cast<int>(Tab::BaseBody), true);
}

void PanelCreate::OnOut(bool) {
    if (RunNetworkManager* session = RunNetworkManager::Instance()) {
        // Removes the same two handlers that OnIn added; without this, reopening the screen would
        // subscribe them a second time.
        session->OnCreateCustomizeCharacterDelegate.Remove(m_onCreateCharacter);
        session->OnNickNameChangeEventDelegate.Remove(m_onChangeNickname);
    }
    // The callback captured this panel, so it must be dropped here, or a later slot tap would call
    // into a closed screen.
    UIObjectCreateSlot::SetCallback(nullptr);
    CreationStage::Get().ClearLobbyTargetPlayer();
    // Clearing the rows and choices makes the next opening start from a new random look instead of
    // the last one.
    m_listData.clear();
    m_dicSelectedData.clear();
    m_CurrTabType = Tab::None;
    m_CurrColorType = Colour::None;
    IsCharacterCreateSuccess = false;
}

// Returns null when the tab has no choice, which happens when the table holds no row for it.
// Callers then fall back to colour 0 or style 0.
PanelCreate::Row PanelCreate::Choice(CustomizeTabType tab) const {
    for (const auto& [t, row] : m_dicSelectedData)
        if (t == tab) return row;
    return nullptr;
}

void PanelCreate::RandomLook() {
    m_dicSelectedData.clear();
    const std::vector<Row> rows = AllRows();
    for (Tab tab : kTabs) {
        std::vector<Row> ofTab;
        for (const Row& row : rows)
            if (row->Tab == static_cast<std::uint8_t>(tab)) ofTab.push_back(row);
        // A tab without rows gets no entry at all, so its part is simply missing from the ids.
        // OnSlot only replaces existing entries and will not add one later.
        if (ofTab.empty()) continue;
        // The upper bound is treated as excluded: with five rows the pick is 0 to 4, always a
        // valid index.
        const int pick = engine::Random::Range(0, static_cast<int>(ofTab.size()));
        m_dicSelectedData.emplace_back(tab, ofTab[static_cast<std::size_t>(pick)]);
    }
}

// Rebuilds the part ids from the choices and loads them onto the model. It has to follow every
// change to m_dicSelectedData, or the preview would differ from what the create button sends.
void PanelCreate::ReloadParts() {
    m_arrShapeParts.clear();
    for (const auto& [tab, row] : m_dicSelectedData)
        m_arrShapeParts.push_back(row->CustomizePartsID);
    ICreationModel* model = CreationStage::Get().GetLobbyTargetPlayerModel(0, m_arrShapeParts);
    // Without a model only the preview is skipped; m_arrShapeParts is already up to date.
    if (!model) return;
    model->LoadShape(m_arrShapeParts);
    // Placing the model on its anchor resets its turn; the player's turn is kept across reloads.
    const engine::Quaternion turn = model->LocalRotation();
    model->SetLobbyPlayerInfo();
    model->SetLocalRotation(turn);
}

// Opens a tab with the colour of its current choice, so the chosen item is among those listed. The
// choice itself does not change here, and the model is not reloaded.
void PanelCreate::OnTab(UIObjectToggle* toggle) {
    if (!toggle) return;
    const auto tab = static_cast<Tab>(toggle->ToggleIndex());
    m_CurrTabType = tab;
    const Row choice = Choice(tab);
    const auto variation = static_cast<Colour>(choice ? choice->ColorVariation : 0);
    Colour colour = variation;
    const bool body = tab == Tab::BaseBody;
    // The body tab shows only the plain list, while the other tabs show the colour buttons and the
    // list that goes with them.
    GameObjectUtility::SafeSetActive(objSelectColor, !body);
    GameObjectUtility::SafeSetActive(objColorScrollRoot, !body);
    GameObjectUtility::SafeSetActive(objScrollRoot, body);
    // A choice without a colour variation would leave no colour button selected, so these tabs
    // fall back to Orange.
    if (!body && variation == Colour::None) colour = Colour::Orange;
    if (UIObjectToggleController* colours = scriptToggleColorType.Get())
        colours->OnToggleCallback(static_cast<int>(colour), false);
    m_CurrColorType = colour;
    // The style argument 0 tells LoadItems to leave the choice alone, and true makes it start the
    // list afresh for the new tab.
    LoadItems(tab, colour, true, 0);
}

void PanelCreate::OnColor(UIObjectToggle* toggle) {
    if (!toggle) return;
    m_CurrColorType = static_cast<Colour>(toggle->ToggleIndex());
    const Row choice = Choice(m_CurrTabType);
    // Passing the chosen style's ID makes LoadItems swap the choice for the same style in the new
    // colour. This must come before ReloadParts, which reads the changed choice.
    LoadItems(m_CurrTabType, m_CurrColorType, false, choice ? choice->ID : 0);
    ReloadParts();
}

// Fills m_listData for a tab and colour, moves the choice to the new colour if a style is given,
// and then redraws the list.
void PanelCreate::LoadItems(CustomizeTabType tab, CustomizeColorType color, bool reset,
                            std::int32_t previousStyle) {
    m_listData.clear();
    for (const Row& row : AllRows())
        if (row->Tab == static_cast<std::uint8_t>(tab) &&
            (row->ColorVariation == 0 || row->ColorVariation == static_cast<std::uint8_t>(color)))
            m_listData.push_back(row);
    if (previousStyle > 0)
        for (auto& [t, chosen] : m_dicSelectedData)
            if (t == tab) {
                // Colours of one style share an ID. If style 12 is chosen in colour 1 and colour 3
                // is picked, the list now holds the row for 12 in colour 3 and that becomes the
                // choice. If the style has no such row, the old choice stays and no listed item is
                // marked.
                const auto same =
                    std::find_if(m_listData.begin(), m_listData.end(),
                                 [previousStyle](const Row& row) { return row->ID == previousStyle; });
                if (same != m_listData.end()) chosen = *same;
            }
    // The choice has to be settled before the list is redrawn, because OnItem compares each row
    // with it to mark the selected slot.
    CustomUIWrapContent* list = ListOf(tab);
    if (!list) return;
    const int count = static_cast<int>(m_listData.size());
    if (reset)
        list->ResetContents(count, 0, CustomUIWrapContent::WrapContentMoveTypes::Center, nullptr, false, 8,
                            0.02f);
    else
        list->RefreshContents(count);
}

void PanelCreate::OnItem(const SlotMap& slots, engine::GameObject* item, int realIndex) {
    const auto found = slots.find(item);
    // An unknown item, or an index before or after the data, leaves the slot untouched; this also
    // guards the indexing below.
    if (found == slots.end() || !found->second || realIndex < 0 ||
        realIndex >= static_cast<int>(m_listData.size()))
        return;
    const Row& row = m_listData[static_cast<std::size_t>(realIndex)];
    // The comparison is by row identity, not by ID, so the same style in another colour is not
    // marked.
    found->second->SetData(row, row == Choice(m_CurrTabType));
}

void PanelCreate::OnSlot(UIObjectCreateSlot* slot) {
    if (!slot || !slot->Item()) return;
    for (auto& [tab, chosen] : m_dicSelectedData) {
        if (tab != m_CurrTabType) continue;
        // The slot showing the old choice is unmarked before the choice is overwritten, since it
        // is found by comparing with it. If that row is scrolled out of the pool, no slot matches
        // and OnItem marks correctly when it returns.
        for (const auto& [object, other] : SlotsOf(tab))
            if (other && other->Item() == chosen) other->SetSelect(false, true);
        chosen = slot->Item();
    }
    slot->SetSelect(true, true);
    ReloadParts();
}

void PanelCreate::OnClickBtn(engine::GameObject* go) {
    if (!go) return;
    if (go == btnCreate.Get()) {
        // The ids are taken from the choices, in the same order as in ReloadParts. Two choices
        // with ids 101 and 205 give the log line "create parts 101 205", which is written even
        // when there is no session to send to.
        std::vector<std::int32_t> parts;
        std::string line = "create parts";
        for (const auto& [tab, row] : m_dicSelectedData) {
            parts.push_back(row->CustomizePartsID);
            line += " " + std::to_string(row->CustomizePartsID);
        }
        StartupScreens::Log(line);
        if (RunNetworkManager* session = RunNetworkManager::Instance()) {
            session->NotifyWriteNRUPlayStep(kNRUCharacterCreate);
            session->SendCreateCustomizeCharacterReq(parts);
        }
    } else if (go == btnChangeNickName.Get()) {
        // A null result, when the popup cannot be obtained, leaves the click without effect.
        if (auto* popup = PrefabManager::Get<PanelPopupCreateNickname>(PanelPopupCreateNickname::kName))
            UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
    }
}

void PanelCreate::OnChangeNickname() {
    const AccountManager* account = AccountManager::Instance_noneCreate();
    // Without an account manager the label is emptied rather than left with an old name.
    GameObjectUtility::SafeText(labelNickName.Get(), account ? account->NickName() : std::string());
}

void PanelCreate::OnDrag(engine::GameObject* go, engine::Vector2 delta) {
    // Only the horizontal part of the drag turns the model; vertical movement is ignored.
    if (go == objDragCharacter.Get()) CreationStage::Get().SetRotationLobbyTargetPlayer(delta.x);
}

// The body has its own list; hair, face and beard share the colour list. SlotsOf must make the
// same split, or OnSlot would unmark slots in the wrong list.
CustomUIWrapContent* PanelCreate::ListOf(CustomizeTabType tab) const {
    return tab == Tab::BaseBody ? wrapcontent.Get() : wrapcontentPresetColor.Get();
}

const PanelCreate::SlotMap& PanelCreate::SlotsOf(CustomizeTabType tab) const {
    return tab == Tab::BaseBody ? m_dicObjectSlots : m_dicObjectColorSlots;
}

// Returns the pooled slots, not all rows of the tab. The map is keyed by object pointer, so their
// order says nothing about their place on screen.
std::vector<UIObjectCreateSlot*> PanelCreate::Slots(CustomizeTabType tab) const {
    std::vector<UIObjectCreateSlot*> slots;
    for (const auto& [object, slot] : SlotsOf(tab))
        if (slot) slots.push_back(slot.Get());
    return slots;
}

namespace {

// A horizontal recycling list of slots under a clipping view.
CustomUIWrapContent* SlotList(engine::GameObject& parent, const char* name, engine::Vector3 at) {
    // The nesting is view, list, items: the view clips and scrolls, and the list repositions its
    // few items as they pass the edge.
    engine::GameObject* view = ui::build::Child(parent, name, at);
    ui::UIPanel* clip = ui::build::Panel(*view, 6);
    clip->clipping = ui::UIPanel::Clipping::SoftClip;
    clip->baseClipRegion = {0, 0, kItemSize * 5, kItemSize + 20};
    auto* scroll = view->AddComponent<CustomScrollView>();
    scroll->movement = ui::UIScrollView::Movement::Horizontal;
    engine::GameObject* listObject = ui::build::Child(*view, "List");
    auto* list = listObject->AddComponent<CustomUIWrapContent>();
    list->itemSize = kItemSize;
    scroll->targetWrapContent = list;
    // The whole pool is created here, because RegisterSlots later enters only the children it
    // finds.
    for (int i = 0; i < kPoolSize; ++i) {
        engine::GameObject* item = ui::build::Child(*listObject, "Item");
        // The tile and its collider are 124 wide in a cell of 140, which leaves 16 between
        // neighbours.
        Rect(*item, "Back", {}, kItemSize - 16, kItemSize - 16, 1, colours::kBox);
        ui::build::Collider(*item, kItemSize - 16, kItemSize - 16);
        item->AddComponent<CustomDragScrollView>();
        auto* slot = item->AddComponent<UIObjectCreateSlot>();
        // The selection bar spans -61 to -51, just inside the tile's lower edge at -62. Depth 3
        // puts it above the tile at 1 and the icon at 2.
        slot->objSelected =
            Rect(*item, "Selected", {0, -56, 0}, kItemSize - 16, 10, 3, colours::kSelected)->GetGameObject();
        engine::GameObject* icon = ui::build::Child(*item, "Icon");
        auto* texture = icon->AddComponent<ui::UITexture>();
        texture->width = texture->height = kItemSize - 40;
        texture->depth = 2;
        slot->texIcon = texture;
    }
    return list;
}

UIObjectToggleController* Toggles(engine::GameObject& parent, const char* name, engine::Vector3 at,
                                  const std::vector<std::pair<int, engine::Color>>& toggles,
                                  engine::Vector3 step, int width, int height) {
    engine::GameObject* go = ui::build::Child(parent, name, at);
    auto* controller = go->AddComponent<UIObjectToggleController>();
    engine::Vector3 position{};
    for (const auto& [index, colour] : toggles) {
        engine::GameObject* button = ColouredButton(*go, "Toggle" + std::to_string(index), position, width,
                                                    height, 3, colour, colours::kLightText);
        auto* toggle = button->AddComponent<UIObjectToggle>();
        // OnTab and OnColor cast this index straight to their enum types, so the numbers passed in
        // must equal the enum values.
        toggle->m_ToggleIndex = index;
        toggle->m_listOnObjects.emplace_back(
            Rect(*button, "On", {0, -height / 2.0f + 4, 0}, width, 8, 4, colours::kSelected)
                ->GetGameObject());
        controller->m_listToggles.emplace_back(toggle);
        position = position + step;
    }
    return controller;
}

}  // namespace

void PanelCreate::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 4);
    Rect(root, "Background", {}, kScreenWidth, kScreenHeight, 0, colours::kBackdrop);
    auto* panel = root.AddComponent<PanelCreate>();
    engine::GameObject* drag =
        Rect(root, "DragCharacter", {0, 60, 0}, 420, 440, 1, engine::Color(0.14f, 0.18f, 0.34f, 1))
            ->GetGameObject();
    ui::build::Collider(*drag, 420, 440);
    panel->objDragCharacter = drag;
    panel->labelNickName =
        Text(root, "LabelNickName", {0, 310, 0}, 400, 44, 3, colours::kLightText, 28, false);
    panel->btnChangeNickName = ColouredButton(root, "BtnChangeNickName", {330, 310, 0}, 220, 56, 3,
                                              colours::kConfirm, colours::kLightText);
    // The four tabs step down from 180 to 90, 0 and -90. Their indexes 1 to 4 are the ones OnIn
    // uses to pick the captions.
    panel->scriptToggleShapeType = Toggles(
        root, "ToggleShapeType", {-520, 180, 0},
        {{1, colours::kConfirm}, {2, colours::kConfirm}, {3, colours::kConfirm}, {4, colours::kConfirm}},
        {0, -90, 0}, 180, 70);

    // Both lists sit at the same place under separate roots, so OnTab can swap them by activating
    // one root and hiding the other.
    engine::GameObject* body = ui::build::Child(root, "ScrollRoot");
    panel->objScrollRoot = body;
    panel->wrapcontent = SlotList(*body, "BodyList", {0, -250, 0});
    engine::GameObject* colourList = ui::build::Child(root, "ColorScrollRoot");
    panel->objColorScrollRoot = colourList;
    panel->wrapcontentPresetColor = SlotList(*colourList, "ColorList", {0, -250, 0});
    engine::GameObject* selectColor = ui::build::Child(root, "SelectColor");
    panel->objSelectColor = selectColor;
    // The colour buttons are children of SelectColor, so hiding that object on the body tab
    // removes all five at once.
    panel->scriptToggleColorType = Toggles(*selectColor, "ToggleColorType", {400, 180, 0},
                                           {{1, engine::Color(1.0f, 0.5f, 0.1f, 1)},
                                            {2, engine::Color(0.05f, 0.05f, 0.05f, 1)},
                                            {3, engine::Color(0.98f, 0.86f, 0.45f, 1)},
                                            {4, engine::Color(0.45f, 0.28f, 0.12f, 1)},
                                            {5, engine::Color(0.55f, 0.55f, 0.55f, 1)}},
                                           {0, -80, 0}, 90, 60);
    panel->btnCreate =
        ColouredButton(root, "BtnCreate", {500, -300, 0}, 240, 80, 3, colours::kAction, colours::kLightText);
}

}  // namespace client
