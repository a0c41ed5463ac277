/*
 * Runs a carousel of customize sets in which a small pool of slots is refilled as the list
 * scrolls. OnIn builds m_listData, whose first entry is null and stands for the player's own look,
 * and the list asks OnItem to fill a slot for each index. Every frame UpdateCenterFlags works out
 * from world positions which slot is in the middle; once centring ends, SetCenterInfo turns that
 * slot into the selection and shows the buy, equip or in-use widget. Clicks send requests for the
 * selected id, and OnChanged re-reads the slot states. OnOut destroys the models and undoes what
 * OnIn set up.
 */
#include "client/screens/PanelPopupCustomize.h"

#include <cmath>

#include "client/content/CReferenceManager.h"
#include "client/content/RefRowsCharacters.h"
#include "client/flow/AccountManager.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/CustomDragScrollView.h"
#include "client/foundation/ui/CustomScrollView.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/presentation/LobbyManager.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RunPlayerModel.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/SpringPanel.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
using VRAX::ReferenceTable::CReferenceManager;
using State = UIObjectCustomizeSlot::SlotState;

// Seven slots of 220 span 1540 units while the clip region shows 5 * 220 = 1100, which leaves two
// spare slots to move ahead of the scrolling.
constexpr int kPoolSize = 7;
constexpr int kItemSize = 220;
constexpr engine::Color kItem{0.16f, 0.2f, 0.34f, 1};
constexpr engine::Color kLock{0.4f, 0.4f, 0.45f, 1};
constexpr engine::Color kEquippedMark{0.25f, 0.8f, 0.3f, 1};
constexpr engine::Color kBuy{0.95f, 0.6f, 0.1f, 1};
constexpr engine::Color kEquip{0.3f, 0.75f, 0.95f, 1};
constexpr engine::Color kUsed{0.45f, 0.45f, 0.5f, 1};

// How far a scroll view's momentum still carries it: the same dampening the scroll view applies
// each frame, taken over `deltaTime` at most one time unit.
engine::Vector3 SpringDampen(engine::Vector3 velocity, float strength, float deltaTime) {
    // The velocity shrinks by a fixed factor per millisecond, and the sum of those steps is taken
    // in closed form as (d^n - 1) / ln d. For strength 9 and deltaTime 2, the time is cut to 1, d
    // is 0.991 and n is 1000, so the result is about 6.64 times the velocity. The strength must
    // lie above 0 and below 1000: at 0 the division is 0 by 0, and above 1000 the logarithm has no
    // value.
    deltaTime = std::min(deltaTime, 1.0f);
    const float dampening = 1.0f - strength * 0.001f;
    const float total = std::pow(dampening, static_cast<float>(std::lround(deltaTime * 1000)));
    return velocity * ((total - 1.0f) / std::log(dampening)) * 0.06f;
}

void SetLayerAll(engine::Transform* t, int layer) {
    if (!t) return;
    t->GetGameObject()->SetLayer(layer);
    for (engine::Transform* child : t->Children())
        SetLayerAll(child, layer);
}

// Keeps z, so moving a model sideways or up leaves it at the depth MakeModel gave it.
engine::Vector3 WithXY(engine::Vector3 v, float x, float y) {
    return {x, y, v.z};
}

}  // namespace

// ---- One carousel item.

void UIObjectCustomizeSlot::SetMagicValues(float modelScale, float centerScaleRate, engine::Vector2 modelPos,
                                           engine::Quaternion modelRot, float lateralSpace,
                                           float verticalSpace, float modelDiffY, float selectedModelDiffY) {
    // These values are static and shared by all slots. They are read in MakeModel and UpdateScale,
    // so a change does not move anything that is already placed.
    s_DEFAULT_MODEL_SCALE_VALUE() = modelScale;
    s_SELECTED_MODEL_SCALE_RATE() = centerScaleRate;
    s_DEFAULT_MODEL_POS() = modelPos;
    s_DEFAULT_MODEL_ROT() = modelRot;
    s_LATERAL_SPACING() = lateralSpace;
    s_VERTICAL_SPACING() = verticalSpace;
    s_MODEL_DIFF_Y() = modelDiffY;
    s_SELECTED_MODEL_DIFF_Y() = selectedModelDiffY;
}

void UIObjectCustomizeSlot::Awake() {
    if (root) GOU::SafeSetClickEvent(root->GetGameObject(), [this](engine::GameObject* go) { OnClick(go); });
}

// Returns a fresh slot: the callback, the loaded model and the state are not copied here.
std::unique_ptr<engine::Component> UIObjectCustomizeSlot::Clone() const {
    return std::make_unique<UIObjectCustomizeSlot>();
}

engine::GameObject* UIObjectCustomizeSlot::ObjSelf() {
    if (!m_objSelf) m_objSelf = GetGameObject();
    return m_objSelf.Get();
}

engine::Transform* UIObjectCustomizeSlot::TransSelf() {
    if (!m_transSelf) m_transSelf = GetTransform();
    return m_transSelf.Get();
}

void UIObjectCustomizeSlot::Initialize(std::function<void(UIObjectCustomizeSlot*)> callback) {
    m_callback = std::move(callback);
    MakeModel();
}

void UIObjectCustomizeSlot::MakeModel() {
    // Does nothing while a model exists, so it can be called freely. SetData calls it again
    // because Clear(true) destroys the model when the popup closes, and because an earlier attempt
    // may have found no PlayerManager.
    if (m_loadedModel) return;
    PlayerManager* players = PlayerManager::Instance();
    RunPlayerModel* model = players ? players->CreateRunPlayerModel(0, false, 0, nullptr, nullptr) : nullptr;
    if (!model) return;
    m_loadedModel = model;
    // Stays hidden until SetData has loaded a shape into it.
    model->GetGameObject()->SetActive(false);
    engine::Transform* t = model->GetTransform();
    t->SetParent(TransSelf(), false);
    t->SetLocalPosition({s_DEFAULT_MODEL_POS().x, s_DEFAULT_MODEL_POS().y, -100});
    t->SetLocalRotation(s_DEFAULT_MODEL_ROT());
    t->SetLocalScale(engine::Vector3::One() * s_DEFAULT_MODEL_SCALE_VALUE());
}

UIObjectCustomizeSlot::SlotState UIObjectCustomizeSlot::StateOf(const SetRow& info) {
    const EquipItemManager* equip = EquipItemManager::Instance();
    // A null row is the player's own look, which is worn exactly when no set is. With set 5
    // equipped, the own look gives Have and set 5 gives Equipped; with none equipped, the own look
    // gives Equipped.
    if (!info) return equip && equip->HaveEquippedSet() ? State::Have : State::Equipped;
    bool have = false;
    // IsEquipped also reports through `have` whether the set is owned, which decides between the
    // other two states. Without a manager every set counts as not owned.
    if (equip && equip->IsEquipped(info->ID, have)) return State::Equipped;
    return have ? State::Have : State::NotHave;
}

void UIObjectCustomizeSlot::SetData(SetRow info, const std::vector<std::int32_t>* parts, SlotState state) {
    // Clearing first also drops the placement flags, so a slot reused for another entry is placed
    // anew by the next UpdateScale. The model itself is kept, since building one per refill would
    // be wasteful.
    Clear(false);
    MakeModel();
    m_info = std::move(info);
    // Named after its entry, so that the item of a set can be found by name.
    if (root)
        root->GetGameObject()->SetName(m_info ? "Set" + std::to_string(m_info->ID) : std::string("OwnLook"));
    GOU::SafeText(labelName.Get(),
                  m_info ? LocalizeUtility::Localize(m_info->Name.value_or("")) : std::string());
    if (RunPlayerModel* model = m_loadedModel.Get()) {
        model->GetGameObject()->SetActive(true);
        // A pooled slot may still wear the parts of its previous entry, so these go before the new
        // ones are loaded. `parts` may be null, when PartsOf found nothing for the entry.
        model->ClearShape(false);
        model->LoadShape(parts);
        // Has to follow LoadShape, as walking the tree earlier would miss any objects that loading
        // adds.
        SetLayerAll(TransSelf(), engine::Layers::NameToLayer("UI"));
    }
    m_stateSlot = state;
    GOU::SafeSetActive(objLock, state == State::NotHave);
    GOU::SafeSetActive(objEquipped, state == State::Equipped);
    // Runs after loading for the same reason; the `true` includes renderers on inactive objects,
    // which may be switched on later.
    if (RunPlayerModel* model = m_loadedModel.Get())
        for (auto* particles :
             model->GetGameObject()->GetComponentsInChildren<engine::ParticleSystemRenderer>(true))
            particles->sortingOrder = 1;
}

void UIObjectCustomizeSlot::UpdateState() {
    // An inactive slot keeps its old state, which SetData replaces when the slot is filled again.
    if (!ObjSelf()->ActiveSelf()) return;
    m_stateSlot = StateOf(m_info);
    GOU::SafeSetActive(objLock, m_stateSlot == State::NotHave);
    GOU::SafeSetActive(objEquipped, m_stateSlot == State::Equipped);
}

void UIObjectCustomizeSlot::UpdateScale(bool isLeft, bool isCenter) {
    // Called every frame, so it returns when nothing has changed. m_isScaleUpdated is needed
    // because Clear sets both other flags to false, which is also what a slot on the right has;
    // without it, such a slot would never be placed after a refill.
    if (m_isScaleUpdated && m_isLeft == isLeft && m_isCenterSlot == isCenter) return;
    m_isScaleUpdated = true;
    m_isLeft = isLeft;
    m_isCenterSlot = isCenter;
    RunPlayerModel* model = m_loadedModel.Get();
    engine::Transform* modelTransform = model ? model->GetTransform() : nullptr;
    if (isCenter) {
        // The centred slot sits one vertical spacing above the line and its neighbours one below,
        // so the step between them is twice that value.
        if (root) root->SetLocalPosition(WithXY(root->LocalPosition(), 0, s_VERTICAL_SPACING()));
        if (modelTransform) {
            modelTransform->SetLocalPosition(WithXY(modelTransform->LocalPosition(), s_DEFAULT_MODEL_POS().x,
                                                    s_DEFAULT_MODEL_POS().y + s_SELECTED_MODEL_DIFF_Y()));
            // Only the centred model is animated; the side branch below switches the animator off
            // again.
            model->SetEnableAnimator(true);
            modelTransform->SetLocalScale(engine::Vector3::One() *
                                          (s_DEFAULT_MODEL_SCALE_VALUE() * s_SELECTED_MODEL_SCALE_RATE()));
        }
        return;
    }
    // The model hangs on the slot's own transform and not on root, so the sideways shift has to be
    // applied to each of them separately.
    const float side = isLeft ? -s_LATERAL_SPACING() : s_LATERAL_SPACING();
    if (root) root->SetLocalPosition(WithXY(root->LocalPosition(), side, -s_VERTICAL_SPACING()));
    if (modelTransform) {
        modelTransform->SetLocalPosition(WithXY(modelTransform->LocalPosition(),
                                                s_DEFAULT_MODEL_POS().x + side,
                                                s_DEFAULT_MODEL_POS().y + s_MODEL_DIFF_Y()));
        model->SetEnableAnimator(false);
        modelTransform->SetLocalScale(engine::Vector3::One() * s_DEFAULT_MODEL_SCALE_VALUE());
    }
}

void UIObjectCustomizeSlot::CenterOn(bool isForce) {
    auto* centring = ObjSelf()->GetComponentInParent<ui::UICenterOnChild>();
    if (centring && centring->Enabled()) centring->CenterOn(TransSelf(), isForce);
}

// With clearAll the model is destroyed and its reference emptied, so MakeModel can build another;
// otherwise only the entry, the flags and the state are reset.
void UIObjectCustomizeSlot::Clear(bool clearAll) {
    if (clearAll && m_loadedModel) {
        engine::Object::Destroy(m_loadedModel->GetGameObject());
        m_loadedModel = nullptr;
    }
    m_info.reset();
    m_isScaleUpdated = m_isLeft = m_isCenterSlot = false;
    m_stateSlot = State::None;
}

bool UIObjectCustomizeSlot::IsCenter() const {
    // UpdateCenterFlags skips inactive slots, whose centre flag may therefore be stale, so the
    // flag counts only for an active slot.
    return GetGameObject()->ActiveSelf() && m_isCenterSlot;
}

void UIObjectCustomizeSlot::OnClick(engine::GameObject* go) {
    if (!root || go != root->GetGameObject()) return;
    // The callback goes first, so that the selection and its buttons are dropped before the
    // carousel starts to move.
    if (m_callback) m_callback(this);
    CenterOn(false);
}

// ---- The popup.

void PanelPopupCustomize::Awake() {
    for (const auto& button : {btnExit, btnEquip, btnBuy})
        GOU::SafeSetClickEvent(button.Get(), [this](engine::GameObject* go) { OnClickFunction(go); });
    if (CustomUIWrapContent* list = wrapcontent.Get()) {
        list->onInitializeItem = [this](engine::GameObject* item, int, int realIndex) {
            OnItem(item, realIndex);
        };
        for (engine::Transform* child : list->GetTransform()->Children()) {
            auto* slot = child->GetGameObject()->GetComponent<UIObjectCustomizeSlot>();
            if (!slot) continue;
            slot->Initialize([this](UIObjectCustomizeSlot* clicked) { OnSlot(clicked); });
            // The map takes OnItem from a list object to its slot, while m_slotOrder keeps the
            // order of the children for every walk over the pool.
            m_dicObjectSlots[child->GetGameObject()] = slot;
            m_slotOrder.emplace_back(slot);
        }
        if (ui::UICenterOnChild* centring = centerOnChild.Get())
            centring->onFinished = [this] { OnFinishedCenter(); };
    }
    UIObjectCustomizeSlot::SetMagicValues(DefaultModelScale, CenterModelScaleRate, ModelPos,
                                          engine::Quaternion::Euler(ModelRot), LateralSpace, VerticalSpace,
                                          ModelDiffY, SelectedModelDiffY);
}

void PanelPopupCustomize::OnIn(bool /*isFirstCall*/) {
    if (RunNetworkManager* net = RunNetworkManager::Instance()) {
        net->OnNotifyMoneyInfoEventDelegate.Add(m_onMoney);
        net->OnEquipCustomizeSetDelegate.Add(m_onChangeEquip);
        net->OnBuyCustomizeSetDelegate.Add(m_onBuy);
    }
    if (const LobbyManager* lobby = LobbyManager::Instance(); lobby && lobby->ObjLobby()) {
        // The lobby's state is noted before hiding it, so OnOut does not switch on a lobby that
        // was already hidden.
        m_isLobbyActivated = lobby->ObjLobby()->ActiveSelf();
        lobby->ObjLobby()->SetActive(false);
    }
    // Zero means not read yet. The scale turns list units into world units for UpdateCenterFlags
    // and is kept for later openings.
    if (m_rootscale == 0) {
        const auto* uiRoot = GetGameObject()->GetComponentInParent<ui::UIRoot>(true);
        m_rootscale = uiRoot ? uiRoot->GetTransform()->LocalScale().x : 1.0f;
    }
    if (ui::UIScrollView* view = scroll.Get(); view && view->panel()) {
        // Corners 0 and 2 lie diagonally opposite, so their average is the middle of the view. The
        // remaining momentum then shifts that point slightly; at rest it adds nothing.
        const auto corners = view->panel()->worldCorners();
        const engine::Vector3 carried = SpringDampen(view->currentMomentum() * view->momentumAmount, 9, 2);
        m_scrollCenter = (corners[0] + corners[2]) * 0.5f - carried * 0.01f;
    }

    m_listData.clear();
    // The null entry shifts the sets by one, so index 0 is the own look and the list is never
    // empty.
    m_listData.emplace_back(nullptr);
    const CReferenceManager& refs = CReferenceManager::Instance();
    for (const auto& [id, set] : refs.GetRefCustomizeSets()) {
        if (!set) continue;
        m_listData.push_back(set);
        if (m_dicData.count(set->ID) > 0) continue;
        const auto group = refs.FindRefCustomizePartsGroup(set->CustomizePartsGroupID);
        // A set whose parts group is missing or empty gets no entry in m_dicData, and PartsOf then
        // returns null for it.
        if (!group || group->empty()) continue;
        std::vector<std::int32_t>& parts = m_dicData[set->ID];
        for (const auto& row : *group)
            if (row) parts.push_back(row->CustomizePartsID);
    }

    if (ui::UIScrollView* view = scroll.Get()) ui::SpringPanel::Stop(view->GetGameObject());
    const EquipItemManager* equip = EquipItemManager::Instance();
    // Remembered so that OnOut can tell whether the player changed sets while the popup was open.
    m_nPrevSetID = equip ? equip->GetEquippedSet() : 0;
    int start = 0;
    // Starts at 1 because entry 0 is null and must not be dereferenced. With sets 3, 5 and 9 and
    // set 5 equipped, start becomes 2; if the equipped set is not listed, it stays 0.
    if (m_nPrevSetID > 0)
        for (std::size_t i = 1; i < m_listData.size(); ++i)
            if (m_listData[i]->ID == m_nPrevSetID) start = static_cast<int>(i);
    if (CustomUIWrapContent* list = wrapcontent.Get()) {
        // Set before the call, so an OnReset that comes during it can clear the flag again. While
        // it is set, OnChanged does not pick a centre.
        m_isResetting = list->GetGameObject()->ActiveInHierarchy();
        list->ResetContents(
            static_cast<int>(m_listData.size()), start, CustomUIWrapContent::WrapContentMoveTypes::Center,
            [this] { OnReset(); }, false, CustomUIWrapContent::kSpringStrength, 0.02f);
    }
    if (ui::UIScrollView* view = scroll.Get()) view->onDragStarted.Add(m_onDragStart);
    SetCountLabel();
    OnSetMoney();
}

void PanelPopupCustomize::OnOut(bool /*isCloseAll*/) {
    if (RunNetworkManager* net = RunNetworkManager::Instance()) {
        net->OnNotifyMoneyInfoEventDelegate.Remove(m_onMoney);
        net->OnEquipCustomizeSetDelegate.Remove(m_onChangeEquip);
        net->OnBuyCustomizeSetDelegate.Remove(m_onBuy);
    }
    LobbyManager* lobby = LobbyManager::Instance();
    if (lobby && lobby->ObjLobby()) lobby->ObjLobby()->SetActive(m_isLobbyActivated);
    m_nSelecctedSetID = -1;
    m_isResetting = false;
    // The slots themselves stay in the pool for the next opening; only their models and entries
    // go.
    for (const auto& slot : m_slotOrder)
        if (slot) slot->Clear(true);
    m_listData.clear();
    m_dicData.clear();
    if (ui::UIScrollView* view = scroll.Get()) {
        view->onDragStarted.Remove(m_onDragStart);
        ui::SpringPanel::Stop(view->GetGameObject());
    }
    const EquipItemManager* equip = EquipItemManager::Instance();
    // The lobby model is rebuilt only if another set is worn now than at opening. Going from set 5
    // to set 9 rebuilds it, whereas buying a set without equipping it does not.
    if ((equip ? equip->GetEquippedSet() : 0) != m_nPrevSetID)
        if (PlayerManager* players = PlayerManager::Instance()) {
            players->ClearLobbyPlayer();
            if (RunPlayerModel* model = players->GetLobbyMyPlayerModel()) {
                model->SetLobbyPlayerInfo(lobby ? lobby->TrPlayerPos() : nullptr, false, true);
                TurnAboutUp(*model, LobbyManager::kHomeTurnDegrees);
            }
        }
    m_nPrevSetID = -1;
    SetCenterInfo(SlotState::None, nullptr);
}

void PanelPopupCustomize::UpdateCenterFlags() {
    const CustomUIWrapContent* list = wrapcontent.Get();
    if (!list) return;
    // Half an item in world units. With an item size of 220, a slot within 110 list units of the
    // middle is the centre; since the limit is inclusive, two neighbours exactly 110 away on
    // either side both qualify, and the callers take the first in slot order.
    const float half = m_rootscale * static_cast<float>(list->itemSize) * 0.5f;
    for (const auto& slot : m_slotOrder) {
        if (!slot || !slot->ObjSelf()->ActiveSelf()) continue;
        const float dx = slot->TransSelf()->Position().x - m_scrollCenter.x;
        slot->UpdateScale(dx < 0, std::abs(dx) <= half);
    }
}

void PanelPopupCustomize::OnUpdate() {
    UpdateCenterFlags();
}

std::vector<UIObjectCustomizeSlot*> PanelPopupCustomize::Slots() const {
    std::vector<UIObjectCustomizeSlot*> slots;
    for (const auto& slot : m_slotOrder)
        if (slot) slots.push_back(slot.Get());
    return slots;
}

// The pointer for a set leads into m_dicData, so it is good only until OnOut clears the map. The
// own look takes its parts from the equip manager instead.
const std::vector<std::int32_t>* PanelPopupCustomize::PartsOf(const SetRow& info) {
    if (!info) {
        EquipItemManager* equip = EquipItemManager::Instance();
        return equip ? equip->GetActivatedCustomizeParts(1) : nullptr;
    }
    const auto found = m_dicData.find(info->ID);
    return found == m_dicData.end() ? nullptr : &found->second;
}

void PanelPopupCustomize::OnItem(engine::GameObject* item, int realIndex) {
    // An object that is not a known slot, or an index outside m_listData, leaves everything as it
    // is.
    const auto found = m_dicObjectSlots.find(item);
    if (found == m_dicObjectSlots.end() || !found->second || realIndex < 0 ||
        realIndex >= static_cast<int>(m_listData.size()))
        return;
    const SetRow& info = m_listData[static_cast<std::size_t>(realIndex)];
    found->second->SetData(info, PartsOf(info), UIObjectCustomizeSlot::StateOf(info));
}

void PanelPopupCustomize::OnReset() {
    m_isResetting = false;
    SetCenterInfo(SlotState::None, nullptr);
    // Brings the worn entry to the middle. This also works with no set equipped, as the own look
    // then counts as Equipped.
    for (const auto& slot : m_slotOrder)
        if (slot && slot->State() == SlotState::Equipped) {
            slot->CenterOn(true);
            return;
        }
}

void PanelPopupCustomize::OnSlot(UIObjectCustomizeSlot* slot) {
    // Clicking the centred slot keeps the selection; any other click hides the buttons until
    // centring has finished.
    if (slot && !slot->IsCenter()) SetCenterInfo(SlotState::None, nullptr);
}

void PanelPopupCustomize::OnFinishedCenter() {
    // The carousel may have jumped since the last frame's look; the centre is taken where it is now.
    UpdateCenterFlags();
    for (const auto& slot : m_slotOrder)
        if (slot && slot->IsCenter()) {
            SetCenterInfo(slot->State(), slot->Info());
            return;
        }
    SetCenterInfo(SlotState::None, nullptr);
}

void PanelPopupCustomize::SetCenterInfo(SlotState state, const SetRow& info) {
    // The id has three meanings: above 0 it is a set, 0 is the own look and -1 is no selection. A
    // null row gives 0 here, so the None case below has to replace it with -1 afterwards.
    m_nSelecctedSetID = info ? info->ID : 0;
    // Each state matches at most one of the three widgets, and None hides them all.
    GOU::SafeSetActive(btnBuy, state == SlotState::NotHave);
    GOU::SafeSetActive(btnEquip, state == SlotState::Have);
    GOU::SafeSetActive(objUsed, state == SlotState::Equipped);
    switch (state) {
        case SlotState::None:
            m_nSelecctedSetID = -1;
            break;
        case SlotState::NotHave:
            GOU::SafeSetActive(labelCost.Get(), info != nullptr);
            if (info) {
                GOU::SafeText(labelCost.Get(), UIUtility::GetNumberChange(info->CostValue));
                // Type and price are kept for the balance check when btnBuy is clicked.
                m_CostType = static_cast<ECostType>(info->CostType);
                m_CostValue = info->CostValue;
            }
            break;
        case SlotState::Have:
        case SlotState::Equipped:
            break;
    }
}

void PanelPopupCustomize::OnClickFunction(engine::GameObject* button) {
    if (!button) return;
    RunNetworkManager* net = RunNetworkManager::Instance();
    if (button == btnExit.Get()) {
        Out(false);
    } else if (button == btnEquip.Get()) {
        // A set is put on by its own id. Choosing the own look means taking off the worn set, so
        // with set 5 on, the request is (5, false). With -1 nothing is sent.
        if (m_nSelecctedSetID > 0) {
            if (net) net->SendEquipCustomizeSetReq(m_nSelecctedSetID, true);
        } else if (m_nSelecctedSetID == 0) {
            const EquipItemManager* equip = EquipItemManager::Instance();
            if (equip && equip->HaveEquippedSet() && net)
                net->SendEquipCustomizeSetReq(equip->GetEquippedSet(), false);
        }
    } else if (button == btnBuy.Get()) {
        const AccountManager* account = AccountManager::Instance();
        // A missing account is treated like too little money. Nothing changes on screen when the
        // request is sent; the states are read again in OnChanged.
        if (!account || !account->CostCheck(m_CostType, m_CostValue)) {
            if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance())
                manager->OpenFadeOutTextCommon(LocalizeUtility::Localize("NeedMoreGold"), eMsgType::None,
                                               2.0f);
        } else if (m_nSelecctedSetID > 0 && net) {
            net->SendBuyCusomizeSetReq(m_nSelecctedSetID);
        }
    }
}

void PanelPopupCustomize::OnChanged() {
    // The slots come first, because OnFinishedCenter copies the centred slot's state to the
    // buttons. During a reset the centre is left for OnReset to settle.
    for (const auto& slot : m_slotOrder)
        if (slot) slot->UpdateState();
    if (!m_isResetting) OnFinishedCenter();
    SetCountLabel();
}

void PanelPopupCustomize::SetCountLabel() {
    const EquipItemManager* equip = EquipItemManager::Instance();
    // The extra one is the own look, which m_listData counts as well: with 3 of 10 sets owned, the
    // label reads 4/11. The markup colours the slash and the total.
    const int owned = (equip ? equip->GetCustomizeSetCount() : 0) + 1;
    GOU::SafeText(labelCount.Get(), Utility::SafeStringFormat("{0}[7CD4FA]/{1}[-]", owned,
                                                              static_cast<int>(m_listData.size())));
}

void PanelPopupCustomize::OnSetMoney() {
    const AccountManager* account = AccountManager::Instance();
    GOU::SafeText(labelGold.Get(), UIUtility::GetNumberChange(account ? account->Gold() : 0));
}

// ---- The template.

void PanelPopupCustomize::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 10);
    menu::Box(root, "Background", {0, 0, 0}, 1100, 620, 0, engine::Color(0.08f, 0.08f, 0.12f, 1));
    auto* popup = root.AddComponent<PanelPopupCustomize>();
    popup->btnExit =
        menu::Button(root, "BtnExit", {510, 270, 0}, 60, 50, 2, engine::Color(0.85f, 0.2f, 0.2f, 1), "X");
    popup->labelGold = ui::build::Label(root, "Gold", {330, 270, 0}, 200, 36, 2);
    popup->labelCount = ui::build::Label(root, "Count", {-420, 270, 0}, 200, 36, 2);

    engine::GameObject* view = ui::build::Child(root, "Carousel", {0, 40, 0});
    ui::UIPanel* clip = ui::build::Panel(*view, 11);
    clip->clipping = ui::UIPanel::Clipping::SoftClip;
    clip->baseClipRegion = {0, 0, kItemSize * 5, 420};
    auto* scrollView = view->AddComponent<CustomScrollView>();
    scrollView->movement = ui::UIScrollView::Movement::Horizontal;
    popup->scroll = scrollView;
    engine::GameObject* listObject = ui::build::Child(*view, "List");
    auto* list = listObject->AddComponent<CustomUIWrapContent>();
    list->itemSize = kItemSize;
    // The scroll view and the list must know each other, and the slots must be direct children of
    // the list, since Awake looks for them only there.
    scrollView->targetWrapContent = list;
    popup->wrapcontent = list;
    popup->centerOnChild = listObject->AddComponent<ui::UICenterOnChild>();
    for (int i = 0; i < kPoolSize; ++i) {
        engine::GameObject* item = ui::build::Child(*listObject, "Item");
        ui::build::Collider(*item, kItemSize - 20, 380);
        item->AddComponent<CustomDragScrollView>();
        engine::GameObject* itemRoot = ui::build::Child(*item, "Root");
        menu::Box(*itemRoot, "Back", {0, 0, 0}, kItemSize - 20, 260, 1, kItem);
        ui::build::Collider(*itemRoot, kItemSize - 20, 260);
        itemRoot->AddComponent<ui::UIButton>();
        // Both the item and its root carry a collider and a drag component, so a drag can start on
        // either; clicks are taken on the root alone.
        itemRoot->AddComponent<CustomDragScrollView>();
        auto* slot = item->AddComponent<UIObjectCustomizeSlot>();
        slot->root = itemRoot->GetTransform();
        slot->labelName = ui::build::Label(*itemRoot, "Name", {0, -110, 0}, kItemSize - 30, 30, 3);
        engine::GameObject* lock = ui::build::Child(*itemRoot, "Lock");
        menu::Box(*lock, "Mark", {70, 100, 0}, 30, 30, 3, kLock);
        slot->objLock = lock;
        engine::GameObject* equipped = ui::build::Child(*itemRoot, "Equipped");
        menu::Box(*equipped, "Mark", {-70, 100, 0}, 30, 30, 3, kEquippedMark);
        slot->objEquipped = equipped;
    }

    popup->btnBuy = menu::Button(root, "BtnBuy", {0, -240, 0}, 260, 70, 2, kBuy);
    // The button's own label is reused for the price and renamed, so SetCenterInfo can write the
    // cost straight into it.
    popup->labelCost = menu::Find<ui::UILabel>(*popup->btnBuy, "Label");
    popup->labelCost->GetGameObject()->SetName("Cost");
    popup->btnEquip = menu::Button(root, "BtnEquip", {0, -240, 0}, 260, 70, 2, kEquip,
                                   LocalizeUtility::Localize("Customize_Equip"));
    engine::GameObject* used = ui::build::Child(root, "Used");
    menu::Box(*used, "Mark", {0, -240, 0}, 260, 70, 2, kUsed);
    ui::build::Label(*used, "InUse", {0, -240, 0}, 240, 40, 3, LocalizeUtility::Localize("Customize_InUse"));
    popup->objUsed = used;
    // The three widgets share one place, so they start hidden and wait for SetCenterInfo to show
    // the one that fits.
    for (const auto& hidden : {popup->btnBuy, popup->btnEquip, popup->objUsed})
        hidden->SetActive(false);
}

}  // namespace client
