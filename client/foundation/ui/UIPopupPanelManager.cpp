/*
 * Keeps a stack of popups sorted by depth, a list of plain screens in the order they were shown,
 * and the one popup that is current. PlayPopup builds an entry and PopupPanelIn raises its depth
 * by the number open at its level, puts it under the 2D camera and shows it. A panel that closes
 * reports back through SetUnVisiblePopup, and LateUpdate then chooses the next popup or screen to
 * focus and reads the back key. An overlay with timers blocks input, and notices and screen calls
 * go to panels that the prefab manager finds. Init has to run first, as it makes the overlay and
 * the parent.
 */
#include "client/foundation/ui/UIPopupPanelManager.h"

#include <algorithm>

#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/PrefabManager.h"
#include "platform/engine/Input.h"
#include "platform/ui/UIPanel.h"

namespace client {
namespace {

// Goes by the object's own active flag, so a panel under a switched-off parent still counts as
// shown. Null is accepted and gives false.
bool Shown(const UIPopupPanel* panel) {
    return panel && panel->IsAlive() && panel->GetGameObject()->ActiveSelf();
}

const char* LevelName(UIPopupLevel level) {
    switch (level) {
        case UIPopupLevel::Bottom:
            return "Bottom";
        case UIPopupLevel::Middle:
            return "Middle";
        case UIPopupLevel::Top:
            return "Top";
        case UIPopupLevel::Sky:
            return "Sky";
    }
    return "?";
}

}  // namespace

// ---- UserTouchDefence.

void UserTouchDefence::Init() {
    SetCollider(false);
    SetLoadingIcon(false);
    SetBlackBack(false);
}

void UserTouchDefence::SetCollider(bool on) {
    GameObjectUtility::SafeSetActive(m_goCollider.Get(), on);
}

void UserTouchDefence::SetBlackBack(bool on) {
    GameObjectUtility::SafeSetActive(m_blackBack.Get(), on);
}

void UserTouchDefence::SetLoadingIcon(bool on) {
    // The icon is switched before the label check, so an overlay without a label still shows it.
    // With no description the label is emptied and hidden even when the icon is on.
    GameObjectUtility::SafeSetActive(m_loadingIcon.Get(), on);
    ui::UILabel* label = m_labelDesc.Get();
    if (!label) return;
    if (on && !m_LoadingDesc.empty()) {
        label->GetGameObject()->SetActive(true);
        label->text(m_LoadingDesc);
    } else {
        label->text("");
        label->GetGameObject()->SetActive(false);
    }
}

// ---- Set-up and queries.

void UIPopupPanelManager::Init() {
    m_isClose = false;
    if (m_isAwake) return;
    m_dicOpenPopupIndex.clear();
    m_dicOpenPanelIndex.clear();
    MakePopupParents();
    m_isAwake = true;
}

void UIPopupPanelManager::MakePopupParents() {
    const PrefabManager* prefabs = PrefabManager::Instance();
    engine::Camera* camera = prefabs ? prefabs->UI2DCamera.Get() : nullptr;
    // Without the 2D camera m_Parent stays unset, and PlaceUnderCamera then leaves panels where
    // they are.
    if (!camera) return;
    m_Parent = camera->GetTransform();
    m_currentPopup = nullptr;
    engine::GameObject* go = Utility::InstantiatePanel(kOverlayPath, m_Parent.Get(), engine::Vector3::Zero());
    if (!go) return;
    go->SetActive(true);
    go->GetTransform()->SetLocalScale(engine::Vector3::One());
    m_UserTouchDefence = go->GetComponent<UserTouchDefence>();
    if (UserTouchDefence* overlay = m_UserTouchDefence.Get()) overlay->Init();
    if (ui::UIPanel* panel = go->GetComponentInChildren<ui::UIPanel>(true)) panel->depth(kOverlayDepth);
}

// Input counts as blocked only while the overlay's own object is on and its collider is active
// through all its parents. Without a manager or overlay the answer is false.
bool UIPopupPanelManager::IsActiveInputDefence() {
    const UIPopupPanelManager* self = Instance();
    const UserTouchDefence* overlay = self ? self->m_UserTouchDefence.Get() : nullptr;
    if (!overlay) return false;
    const engine::GameObject* collider = overlay->m_goCollider.Get();
    return collider && overlay->GetGameObject()->ActiveSelf() && collider->ActiveInHierarchy();
}

void UIPopupPanelManager::SetUIMultiTouch(bool isMultiTouch) {
    if (ui::UICamera* camera = PrefabManager::UICamera()) camera->allowMultiTouch = isMultiTouch;
}

// Tells whether anything besides checkPanel is open. With checkPanel alone in the stack it is
// false; with one other popup, or with two of any kind, it is true. An emptied stack also gives
// true until LateUpdate clears the current popup.
bool UIPopupPanelManager::IsOpenCheckPopup(const UIPopupPanel* checkPanel) const {
    if (!m_currentPopup) return false;
    if (m_listPopup.size() != 1) return true;
    return m_listPopup.front().mainPanel.Get() != checkPanel;
}

int UIPopupPanelManager::PopupCount(UIPopupLevel level) const {
    auto it = m_dicOpenPopupIndex.find(level);
    return it == m_dicOpenPopupIndex.end() ? 0 : it->second;
}

int UIPopupPanelManager::PanelCount(UIPopupLevel level) const {
    auto it = m_dicOpenPanelIndex.find(level);
    return it == m_dicOpenPanelIndex.end() ? 0 : it->second;
}

void UIPopupPanelManager::Count(std::map<UIPopupLevel, int>& counts, UIPopupLevel level) {
    ++counts[level];
}

// Erases a level at zero instead of keeping it, because LateUpdate takes an empty map to mean that
// no popup is counted. A level that is not there is ignored, so counts do not go below zero.
void UIPopupPanelManager::Uncount(std::map<UIPopupLevel, int>& counts, UIPopupLevel level) {
    auto it = counts.find(level);
    if (it == counts.end()) return;
    if (--it->second <= 0) counts.erase(it);
}

// ---- Showing.

void UIPopupPanelManager::PlayPopup(UIPopupPanel* popupPanel, const std::vector<UIPopupPanel*>& subPanels,
                                    bool isPopup, bool isSound, UIPopupLevel popuplevel,
                                    bool isSubPanelVisible) {
    if (!popupPanel || !popupPanel->IsAlive()) return;
    if (isPopup && isSound) ClientSeams::Audio().PlayAudioClip(m_PopupOpenSound, AudioType::Effect);
    popupPanel->PopupLevel = popuplevel;
    UIPopupPanelSet entry;
    entry.mainPanel = popupPanel;
    for (UIPopupPanel* sub : subPanels)
        entry.subPanels.emplace_back(sub);
    entry.isPopup = isPopup;
    PopupPanelIn(entry, popuplevel, isSubPanelVisible);
}

void UIPopupPanelManager::Play(UIPopupPanel* popupPanel, UIPopupLevel popuplevel) {
    if (UIPopupPanelManager* self = Instance())
        self->PlayPopup(popupPanel, {}, false, false, popuplevel, false);
}

void UIPopupPanelManager::Play(UIPopupPanel* popupPanel, const std::vector<UIPopupPanel*>& subPanels,
                               bool isSubPanelVisible) {
    if (UIPopupPanelManager* self = Instance())
        self->PlayPopup(popupPanel, subPanels, false, false, UIPopupLevel::Bottom, isSubPanelVisible);
}

void UIPopupPanelManager::PlayPopup(UIPopupPanel* popupPanel, bool isSound, UIPopupLevel popuplevel,
                                    bool isSubPanelVisible) {
    if (UIPopupPanelManager* self = Instance())
        self->PlayPopup(popupPanel, {}, true, isSound, popuplevel, isSubPanelVisible);
}

// Puts the highest depth first, so the front of the stack is the topmost popup. The sort is
// stable: at equal depth the popup that was there earlier stays in front.
void UIPopupPanelManager::SortPopups() {
    std::stable_sort(m_listPopup.begin(), m_listPopup.end(),
                     [](const UIPopupPanelSet& a, const UIPopupPanelSet& b) {
                         const UIPopupPanel* pa = a.mainPanel.Get();
                         const UIPopupPanel* pb = b.mainPanel.Get();
                         if (!pa || !pb) return pa && !pb;  // gone panels sort last
                         return pa->CalculatePanelDepth() > pb->CalculatePanelDepth();
                     });
}

void UIPopupPanelManager::PopupPanelIn(const UIPopupPanelSet& entry, UIPopupLevel level,
                                       bool isSubPanelVisible) {
    UIPopupPanel* panel = entry.mainPanel.Get();
    const int levelDepth = static_cast<int>(level) * kLevelDepth;
    if (entry.isPopup) {
        // Takes out the panel's earlier entry, so that it stands in the stack once however often
        // it is shown.
        std::erase_if(m_listPopup, [panel](const UIPopupPanelSet& e) { return e.mainPanel.Get() == panel; });
        // Counted before the index is taken, so the first popup of a level gets index 1. A second
        // popup at Middle with no screens there gets index 2 and the depth 2 * m_cstDepth +
        // 100000; kMaxIndex limits how far a crowded level climbs.
        Count(m_dicOpenPopupIndex, level);
        const int index = PopupCount(level) + PanelCount(level);
        if (index > 0) panel->PanelDepth(std::min(index, kMaxIndex) * m_cstDepth + levelDepth);
        m_listPopup.push_back(entry);
        // Must follow the raise, since the order is read from the panels' current depths.
        SortPopups();
        if (UIPopupPanel* current = m_currentPopup.Get()) current->LostFocus();
        // A popup that sorts below the current one leaves it current, hidden and unfocused.
        UIPopupPanel* first = m_listPopup.front().mainPanel.Get();
        m_currentPopup = first ? first : panel;
    } else {
        // Showing a screen again moves it to the end, because BackButton and LateUpdate take the
        // last one as the most recent.
        m_listPanel.remove_if([panel](const engine::Ref<UIPopupPanel>& p) { return p.Get() == panel; });
        m_listPanel.emplace_back(panel);
        // Bottom screens keep their own depth and are not counted. The first screen at Top gets 1
        // * m_cstDepth + 200000.
        if (level != UIPopupLevel::Bottom) {
            Count(m_dicOpenPanelIndex, level);
            panel->PanelDepth(std::min(PanelCount(level), kMaxIndex) * m_cstDepth + levelDepth);
        }
    }
    // Done before In, so that the panel's hooks already run under the new parent.
    PlaceUnderCamera(panel);
    Record(panel);
    // Sub panels are placed and recorded even when they are not shown, so CloseAll reaches them if
    // they are opened later. Those to be shown go in before the main panel, whose OnIn therefore
    // runs after theirs.
    for (const auto& subRef : entry.subPanels) {
        UIPopupPanel* sub = subRef.Get();
        if (!sub) continue;
        PlaceUnderCamera(sub);
        if (isSubPanelVisible) sub->In();
        Record(sub);
    }
    panel->In();
}

// Reads the local position, scale and rotation before the move and writes them back after it, so
// the panel keeps its layout relative to the new parent. Panels of a 3D camera, or with no camera
// above them, stay where they are.
void UIPopupPanelManager::PlaceUnderCamera(UIPopupPanel* panel) {
    engine::Transform* parent = m_Parent.Get();
    if (!parent || panel->IsIn3DCamera()) return;
    engine::Transform* t = panel->GetTransform();
    const engine::Vector3 position = t->LocalPosition();
    const engine::Vector3 scale = t->LocalScale();
    const engine::Quaternion rotation = t->LocalRotation();
    t->SetParent(parent, false);
    t->SetLocalPosition(position);
    t->SetLocalScale(scale);
    t->SetLocalRotation(rotation);
}

// Builds the list that CloseAll walks. Closing a panel does not take it out, so entries may be
// hidden or gone; CloseAll checks each one for that.
void UIPopupPanelManager::Record(UIPopupPanel* panel) {
    const bool known = std::any_of(m_listLevelPopups.begin(), m_listLevelPopups.end(),
                                   [panel](const engine::Ref<UIPopupPanel>& p) { return p.Get() == panel; });
    if (!known) m_listLevelPopups.emplace_back(panel);
}

// ---- Closing.

void UIPopupPanelManager::SetUnVisiblePopup(const UIPopupPanel* panel) {
    auto it = std::find_if(m_listPopup.begin(), m_listPopup.end(),
                           [panel](const UIPopupPanelSet& e) { return e.mainPanel.Get() == panel; });
    if (it == m_listPopup.end()) return;
    // Read before the erase, which ends the iterator's life. m_currentPopup is left alone here;
    // LateUpdate picks the successor.
    const UIPopupLevel level = it->PopupLevel();
    m_listPopup.erase(it);
    Uncount(m_dicOpenPopupIndex, level);
}

void UIPopupPanelManager::CloseAll() {
    CloseTouchDefence();
    m_isClose = true;
    // Emptied first, so the SetUnVisiblePopup call from a closing panel finds no entry to remove.
    m_listPopup.clear();
    m_listPanel.clear();
    // Closing runs the screens' own hooks, which may show or close panels: walk a copy.
    const std::vector<engine::Ref<UIPopupPanel>> recorded = m_listLevelPopups;
    for (const auto& ref : recorded)
        if (UIPopupPanel* p = ref.Get(); Shown(p)) p->OutNow(true);
    m_listLevelPopups.clear();
    m_listPopup.clear();
    m_listPanel.clear();
    m_currentPopup = nullptr;
    m_dicOpenPopupIndex.clear();
    m_dicOpenPanelIndex.clear();
    m_isClose = false;
}

// Closes the popups and their sub panels but not the screens. With isAll false,
// PanelPopupCommonCheck is left open.
void UIPopupPanelManager::ClosePopup(bool isAll) {
    m_isClose = true;
    const std::vector<UIPopupPanelSet> entries = m_listPopup;  // closing changes the stack
    if (isAll) {
        // The current popup goes first; it is then no longer shown, so the walk below skips it.
        // The walk runs from the back of the stack, lowest depth first, and closes sub panels
        // before their main panel.
        if (UIPopupPanel* current = m_currentPopup.Get()) current->OutNow(true);
        m_currentPopup = nullptr;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            UIPopupPanel* main = it->mainPanel.Get();
            if (!main) continue;
            for (const auto& sub : it->subPanels)
                if (Shown(sub.Get())) sub->OutNow(true);
            if (Shown(main)) main->OutNow(true);
        }
        m_listPopup.clear();
        m_dicOpenPopupIndex.clear();
        m_isClose = false;
        return;
    }
    // If the prefab manager has no such popup, check is null and matches no live entry, so all
    // shown popups are closed.
    UIPopupPanel* check = PrefabManager::Get<PanelPopupCommonCheck>();
    m_dicOpenPopupIndex.clear();
    if (UIPopupPanel* current = m_currentPopup.Get(); current && current != check) current->OutNow(true);
    m_currentPopup = nullptr;
    int highest = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        UIPopupPanel* main = it->mainPanel.Get();
        if (!main) continue;
        for (const auto& sub : it->subPanels)
            if (Shown(sub.Get())) sub->OutNow(true);
        if (!Shown(main)) continue;
        if (main != check) {
            main->OutNow(true);
            continue;
        }
        Count(m_dicOpenPopupIndex, main->PopupLevel);
        if (main->CalculatePanelDepth() > highest) {
            highest = main->CalculatePanelDepth();
            if (UIPopupPanel* previous = m_currentPopup.Get()) previous->LostFocus();
            m_currentPopup = main;
            main->Focus();
        }
    }
    m_listPopup.clear();
    m_isClose = false;
}

// The overlay swallows the back button. Otherwise it goes to the current popup, and to the last
// screen only when there is none, so a screen does not react beneath an open popup.
void UIPopupPanelManager::BackButton() {
    if (IsActiveInputDefence()) return;
    if (UIPopupPanel* current = m_currentPopup.Get()) {
        current->OnBackButton();
    } else if (!m_listPanel.empty()) {
        if (UIPopupPanel* last = m_listPanel.back().Get()) last->OnBackButton();
    }
}

void UIPopupPanelManager::MakeCurrent(UIPopupPanel* panel) {
    if (!panel) return;  // a gone panel is never made current
    m_currentPopup = panel;
    panel->Focus();
}

// Repairs the state after panels have closed: first the current popup, then the screens, then
// input. With popup B over A, closing B with first-out drops B from the stack at the next
// LateUpdate and focuses A while B's outro still plays; without first-out, A waits until B is
// inactive.
void UIPopupPanelManager::LateUpdate() {
    UIPopupPanel* current = m_currentPopup.Get();
    if (!current || current->IsFirstOut() || !current->GetGameObject()->ActiveSelf()) {
        if (current && !m_listPopup.empty()) {
            if (m_listPopup.front().mainPanel.Get() == current) {
                const UIPopupLevel level = m_listPopup.front().PopupLevel();
                // The front entry is removed here while its panel may still be active. When the
                // panel later deactivates, SetUnVisiblePopup finds no entry, so it is not
                // uncounted twice.
                m_listPopup.erase(m_listPopup.begin());
                Uncount(m_dicOpenPopupIndex, level);
                if (!m_listPopup.empty()) MakeCurrent(m_listPopup.front().mainPanel.Get());
            } else {
                MakeCurrent(m_listPopup.front().mainPanel.Get());
            }
        } else if (!current && !m_listPopup.empty()) {
            MakeCurrent(m_listPopup.front().mainPanel.Get());
        }
    }
    // Runs once when the last popup has gone, because it clears both things it tests. Focus
    // returns to the most recently shown screen that is still on; hidden ones are passed over.
    if (m_listPopup.empty() && (m_currentPopup || !m_dicOpenPopupIndex.empty())) {
        m_currentPopup = nullptr;
        m_dicOpenPopupIndex.clear();
        for (auto it = m_listPanel.rbegin(); it != m_listPanel.rend(); ++it) {
            if (UIPopupPanel* p = it->Get(); Shown(p)) {
                p->Focus();
                break;
            }
        }
    }
    // At most one hidden screen is dropped per frame, and only from the end; one further forward
    // stays until it becomes the last.
    if (!m_listPanel.empty() && !Shown(m_listPanel.back().Get())) m_listPanel.pop_back();
    // Screen counts are not lowered one by one as screens close; they start again from zero when
    // the list is empty.
    if (m_listPanel.empty()) m_dicOpenPanelIndex.clear();
    // Read last, so the key goes to the popup that is current after the repairs above.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) BackButton();
}

// ---- Input-blocking overlay.

void UIPopupPanelManager::OpenTouchDefence(float fAutoDelayTime) {
    if (UserTouchDefence* overlay = m_UserTouchDefence.Get()) overlay->SetCollider(true);
    if (fAutoDelayTime > 0) {
        CancelInvoke("InvokeCloseTouchDefence");
        Invoke("InvokeCloseTouchDefence", fAutoDelayTime, [this] { InvokeCloseTouchDefence(); });
    } else {
        m_pInvokeCloseTouchDefenceDelegate = nullptr;
    }
}

void UIPopupPanelManager::InvokeCloseTouchDefence() {
    // The callback is copied before it runs, so that it may reset the member without destroying
    // itself mid-call. The overlay is closed afterwards, so a block that the callback opens is
    // lifted again at once.
    if (InvokeCloseTouchDefenceDelegate callback = m_pInvokeCloseTouchDefenceDelegate) callback();
    CloseTouchDefence();
}

void UIPopupPanelManager::CloseTouchDefence() {
    m_pInvokeCloseTouchDefenceDelegate = nullptr;
    CancelInvoke("InvokeCloseTouchDefence");
    // A pending icon timer would otherwise bring the icon up after the overlay was closed.
    CancelInvoke("InvokSetLoadingIcon");
    if (UserTouchDefence* overlay = m_UserTouchDefence.Get()) {
        overlay->SetLoadingDesc("");
        overlay->Init();
    }
}

// Blocks input at once but shows the icon only after AutoVisibleIcon, so short waits pass without
// it. With 1 and 10 the icon comes after 1 second and everything goes off after 10; if the overlay
// is closed sooner, CloseTouchDefence cancels the icon.
void UIPopupPanelManager::SetInputDefenceLoadingIcon(float AutoVisibleIcon, float fAutoDelayTime,
                                                     std::string loadingDesc) {
    OpenTouchDefence(fAutoDelayTime);
    CancelInvoke("InvokSetLoadingIcon");
    if (UserTouchDefence* overlay = m_UserTouchDefence.Get()) overlay->SetLoadingDesc(std::move(loadingDesc));
    Invoke("InvokSetLoadingIcon", AutoVisibleIcon, [this] { InvokSetLoadingIcon(); });
}

void UIPopupPanelManager::InvokSetLoadingIcon() {
    if (UserTouchDefence* overlay = m_UserTouchDefence.Get()) {
        overlay->SetLoadingIcon(true);
        overlay->SetBlackBack(false);
    }
}

void UIPopupPanelManager::SetInputDefenceBlackBack(float fAutoDelayTime) {
    OpenTouchDefence(fAutoDelayTime);
    // The pending icon has to be cancelled, because InvokSetLoadingIcon would switch the black
    // back off again.
    CancelInvoke("InvokSetLoadingIcon");
    if (UserTouchDefence* overlay = m_UserTouchDefence.Get()) {
        overlay->SetLoadingIcon(false);
        overlay->SetBlackBack(true);
    }
}

// ---- Common notices.

PanelPopupCommon* UIPopupPanelManager::panelPopupCommon() const {
    return PrefabManager::Get<PanelPopupCommon>();
}

PanelPopupCommonFadeOut* UIPopupPanelManager::panelPopupCommonFadeOut() const {
    return PrefabManager::Get<PanelPopupCommonFadeOut>();
}

IPanelInGame* UIPopupPanelManager::panelInGame() const {
    return PrefabManager::Get<IPanelInGame>(IPanelInGame::kName);
}

// A notice that is already up is not played again: it keeps its level and place in the stack, and
// the caller replaces its content. Null means there is no such popup; the callers then return
// without running either callback.
PanelPopupCommon* UIPopupPanelManager::ShowCommonNotice(UIPopupLevel level) {
    PanelPopupCommon* popup = panelPopupCommon();
    if (!popup) return nullptr;
    if (!Shown(popup)) PlayPopup(popup, {}, true, true, level, true);
    return popup;
}

void UIPopupPanelManager::SetNoticePopup(NoticeType type, NoticeButtonType btnType, Callback okCallback,
                                         Callback cancelCallback, UIPopupLevel level) {
    if (PanelPopupCommon* popup = ShowCommonNotice(level))
        popup->SetNoticePopup(type, btnType, std::move(okCallback), std::move(cancelCallback), "");
}

void UIPopupPanelManager::SetNoticePopup(const std::string& msg, NoticeType type, NoticeButtonType btnType,
                                         Callback okCallback, Callback cancelCallback, UIPopupLevel level) {
    if (PanelPopupCommon* popup = ShowCommonNotice(level))
        popup->SetNoticePopup(type, btnType, std::move(okCallback), std::move(cancelCallback), msg);
}

void UIPopupPanelManager::SetNoticePopup(const std::string& msg, const std::string& title, NoticeType type,
                                         NoticeButtonType btnType, Callback okCallback,
                                         Callback cancelCallback, const std::string& button,
                                         UIPopupLevel level) {
    if (PanelPopupCommon* popup = ShowCommonNotice(level))
        popup->SetNoticePopup(type, btnType, std::move(okCallback), std::move(cancelCallback), msg, title,
                              button);
}

void UIPopupPanelManager::ShowNoticeError(const std::string& format, int errorcode, NoticeButtonType btnType,
                                          Callback okCallback, Callback cancelCallback, UIPopupLevel level) {
    PanelPopupCommon* popup = ShowCommonNotice(level);
    if (!popup) return;
    // The code is put into the format to make a lookup term: Error_{0} with 12 gives Error_12. If
    // the lookup returns no text, the term itself is shown, so the notice still names the code.
    const std::string term = Utility::SafeStringFormat(format, errorcode);
    std::string text = LocalizeUtility::Localize(term);
    if (text.empty()) text = term;
    popup->SetNoticePopup(NoticeType::ErrorCode, btnType, std::move(okCallback), std::move(cancelCallback),
                          text);
    popup->SetErrorTerm(term);
}

void UIPopupPanelManager::SetNoticeError(int errorcode, NoticeButtonType btnType, Callback okCallback,
                                         Callback cancelCallback, UIPopupLevel level) {
    ShowNoticeError("Error_{0}", errorcode, btnType, std::move(okCallback), std::move(cancelCallback), level);
}

void UIPopupPanelManager::SetResourceNoticeError(int errorcode, NoticeButtonType btnType, Callback okCallback,
                                                 Callback cancelCallback, UIPopupLevel level) {
    ShowNoticeError("ResourceError_{0}", errorcode, btnType, std::move(okCallback), std::move(cancelCallback),
                    level);
}

bool UIPopupPanelManager::IsNotiPopupError() const {
    const PanelPopupCommon* popup = panelPopupCommon();
    if (!Shown(popup)) return false;
    const NoticeType t = popup->NotiType();
    return t == NoticeType::ErrorCode || t == NoticeType::NetworkUnStable ||
           t == NoticeType::QuantumNetworkUnStable;
}

void UIPopupPanelManager::OpenFadeOutTextCommon(const std::string& textinfo, eMsgType type,
                                                float ActiveTime) {
    PanelPopupCommonFadeOut* popup = panelPopupCommonFadeOut();
    if (!popup) return;
    PlayPopup(popup, {}, true, false, UIPopupLevel::Bottom, true);
    popup->SetCommonText(textinfo, type, ActiveTime);
}

void UIPopupPanelManager::PlayPopupExit() {
    UIPopupPanel* popup = PrefabManager::Get<UIPopupPanel>("PanelPopupExit");
    if (popup && !Shown(popup)) PlayPopup(popup, {}, true, false, UIPopupLevel::Bottom, true);
}

void UIPopupPanelManager::ClosePlayPopupExit() {
    UIPopupPanel* popup = PrefabManager::Get<UIPopupPanel>("PanelPopupExit");
    if (Shown(popup)) popup->Out(false, false);
}

void UIPopupPanelManager::CloseIngameUIPopup() {
    for (const char* name : {"PanelPopupFriendlyMatchPlayerList", "PanelPopupFriendlyMatchSetting"}) {
        UIPopupPanel* popup = PrefabManager::Get<UIPopupPanel>(name);
        if (Shown(popup)) popup->Out(false, false);
    }
}

// ---- Forwarders.

template <class T>
T* UIPopupPanelManager::ShownScreen(const char* name) const {
    // Gives the forwarders below a screen only while it is shown, so calls for a hidden one are
    // dropped and not kept for later.
    T* screen = PrefabManager::Get<T>(name);
    return Shown(screen) ? screen : nullptr;
}

void UIPopupPanelManager::SetRoundResult(bool isSuccess, std::uint8_t currAliveCount, bool isWatch) {
    // The screen takes isWatch before the count, the reverse of this method's order.
    if (auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName))
        hud->SetRonudResult(isSuccess, isWatch, currAliveCount);
}
void UIPopupPanelManager::SetRoundEnd(bool isEnd) {
    if (auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName)) hud->SetRoundEnd(isEnd);
}
void UIPopupPanelManager::SetEndGame(bool isGameLeave) {
    if (auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName)) hud->SetEndGame(isGameLeave);
}
void UIPopupPanelManager::ShowRestrictedArea() {
    if (auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName)) hud->ShowRestrictedArea();
}
void UIPopupPanelManager::SetVisibleCameraAni(bool isVisible) {
    if (auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName)) hud->SetVisibleCameraAni(isVisible);
}
void UIPopupPanelManager::ShowResultView(std::int64_t pid, EActionType type, const std::string& value) {
    if (type != EActionType::Died) return;
    if (auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName))
        hud->ShowResult(pid, EActionType::Died, value);
}
void UIPopupPanelManager::AddPlayerHpBar(RunPlayer* runplayer) {
    if (auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName)) hud->OnAddPlayerHPBar(runplayer);
}
void UIPopupPanelManager::SetPlayerHpBar(RunPlayer* runplayer, bool isHit) {
    if (auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName)) hud->OnHPChange(runplayer, isHit);
}
bool UIPopupPanelManager::IsActiveInteraction() {
    const auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName);
    return hud && hud->IsActiveInteraction();
}
bool UIPopupPanelManager::IsActiveInteractionObj() {
    const auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName);
    return hud && hud->IsActiveIteractionObj();
}
bool UIPopupPanelManager::IsActiveInteractionDropItem() {
    const auto* hud = ShownScreen<IPanelInGame>(IPanelInGame::kName);
    return hud && hud->IsActiveInteractionDropItem();
}
void UIPopupPanelManager::SetPlayerCount(int count) {
    auto* popup = ShownScreen<IPanelPopupInGameReady_Normal>(IPanelPopupInGameReady_Normal::kName);
    if (!popup) return;
    // Without a round there is no maximum to show against; the popup is left as it is.
    const std::optional<std::uint8_t> maxCount = ClientSeams::GameFlow().CurrMatchMaxUserCount();
    if (maxCount) popup->SetPlayerCount(count, *maxCount);
}
void UIPopupPanelManager::CheckBestRegion() {
    if (auto* home = ShownScreen<IPanelHome>(IPanelHome::kName)) home->StartCheckBestRegion();
}

void UIPopupPanelManager::ShowEffectDirection(int type, engine::Transform* target, engine::Vector3 startPos,
                                              engine::Vector3 destPos,
                                              const IPanelEffectDirection::Callback& onComplete, float time,
                                              const IPanelEffectDirection::Callback& onMoveEnd,
                                              int effectCount) {
    // Takes the prefab whether or not it is shown, unlike the forwarders above. If there is none,
    // neither callback is called from here.
    if (auto* effect = PrefabManager::GetPrefab<IPanelEffectDirection>(IPanelEffectDirection::kName))
        effect->ShowEffectDirection(type, target, startPos, destPos, onComplete, time, onMoveEnd,
                                    effectCount);
}

// ---- Inspection.

std::string UIPopupPanelManager::Describe() const {
    // A panel that has gone is printed as none, without level or depth. One popup at Top over a
    // screen might read: current=A popups=[A Top 200010] screens=[B].
    const auto name = [](const UIPopupPanel* p) {
        return p ? p->GetGameObject()->Name() : std::string("none");
    };
    std::string out = "current=" + name(m_currentPopup.Get()) + " popups=[";
    for (std::size_t i = 0; i < m_listPopup.size(); ++i) {
        const UIPopupPanel* p = m_listPopup[i].mainPanel.Get();
        if (i) out += ", ";
        out += name(p);
        if (p)
            out +=
                std::string(" ") + LevelName(p->PopupLevel) + " " + std::to_string(p->CalculatePanelDepth());
    }
    out += "] screens=[";
    bool first = true;
    for (const auto& ref : m_listPanel) {
        if (!first) out += ", ";
        first = false;
        out += name(ref.Get());
    }
    return out + "]";
}

}  // namespace client
