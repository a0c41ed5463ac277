/*
 * Shows toggles as on, off or locked by switching lists of objects, and keeps a group of them to
 * one selection. A click doesn't change the toggle itself: it goes to the callback that the
 * controller installed in Awake, and the controller turns the others off, the clicked one on, and
 * then informs its own listener. Selecting by index does the same without a click. While a toggle
 * is locked, both its clicks and OnToggle are ignored.
 */
#include "client/foundation/ui/UIObjectToggle.h"

#include <algorithm>

#include "client/foundation/GameObjectUtility.h"

namespace client {
namespace {

void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool on) {
    for (const auto& go : objects)
        GameObjectUtility::SafeSetActive(go.Get(), on);
}

// ActiveSelf looks at the toggle's own switch only, so toggles under a hidden parent still take
// part while ones hidden individually are skipped.
bool Usable(const UIObjectToggle* t) {
    return t && t->IsAlive() && t->GetGameObject()->ActiveSelf();
}

}  // namespace

void UIObjectToggle::Awake() {
    GameObjectUtility::SafeSetClickEvent(GetGameObject(),
                                         [this](engine::GameObject* go) { OnClickFunction(go); });
    OnAwake();
}

void UIObjectToggle::OnClickFunction(engine::GameObject* go) {
    if (go != GetGameObject() || m_isLock) return;
    // A toggle that is already on doesn't report again unless m_isToggleSelectIgnore is set.
    if ((m_isToggleSelectIgnore || !m_isToggle) && m_Callback) m_Callback(this, true);
}

void UIObjectToggle::OnToggle(bool isToggle) {
    if (m_isLock) return;
    m_isToggle = isToggle;
    // The on list is applied last, so an object that is in several lists ends up in the state the
    // on list gives it.
    ShowAll(m_listLockObjects, false);
    ShowAll(m_listOffObjects, !isToggle);
    ShowAll(m_listOnObjects, isToggle);
}

// Unlocking shows the off objects; it takes a later OnToggle to show the on objects.
void UIObjectToggle::SetLockToggle(bool isLock) {
    m_isLock = isLock;
    ShowAll(m_listOnObjects, false);
    ShowAll(m_listOffObjects, !isLock);
    ShowAll(m_listLockObjects, isLock);
}

void UINewObjectToggle::SetData(const std::vector<std::any>& arg) {
    if (arg.empty()) return;
    long long count = 0;
    // any_cast needs the exact type, so the three signed types are tried one by one; a short or an
    // unsigned value counts as no number and changes nothing. A count of 3 shows the marker with
    // "3", while 0 hides it and still writes "0".
    if (const auto* i = std::any_cast<int>(&arg[0]))
        count = *i;
    else if (const auto* l = std::any_cast<long long>(&arg[0]))
        count = *l;
    else if (const auto* l64 = std::any_cast<long>(&arg[0]))
        count = *l64;
    else
        return;  // not a whole number
    GameObjectUtility::SafeSetActive(m_objNew.Get(), count > 0);
    GameObjectUtility::SafeText(m_labelNewCount.Get(), std::to_string(count));
}

void UIObjectToggleLabel::SetName(const std::string& name) {
    for (const auto& label : labelName)
        GameObjectUtility::SafeText(label.Get(), name);
}

std::string UIObjectToggleLabel::GetName() const {
    // SetName gives all labels the same text, so the first one is enough.
    return labelName.empty() ? std::string() : GameObjectUtility::SafeGetText(labelName.front().Get());
}

void UIObjectToggleController::Awake() {
    // The callbacks capture this controller, so it must live as long as the toggles can call them.
    for (const auto& ref : m_listToggles)
        if (UIObjectToggle* t = ref.Get())
            t->SetCallBack(
                [this](UIObjectToggle* toggle, bool isSeneMsg) { OnToggleCallback(toggle, isSeneMsg); });
}

// The others go off before the chosen one goes on, so an object they share ends up as the chosen
// one sets it. The listener is told last and sees the finished state.
void UIObjectToggleController::OnToggleCallback(UIObjectToggle* toggle, bool isSeneMsg) {
    if (!toggle) return;
    for (const auto& ref : m_listToggles)
        if (UIObjectToggle* t = ref.Get(); t != toggle && Usable(t)) t->OnToggle(false);
    toggle->OnToggle(true);
    if (isSeneMsg && m_Callback) m_Callback(toggle);
}

void UIObjectToggleController::OnToggleCallback(int toggleID, bool isSeneMsg) {
    UIObjectToggle* matched = nullptr;
    for (const auto& ref : m_listToggles) {
        UIObjectToggle* t = ref.Get();
        if (!Usable(t)) continue;
        if (t->ToggleIndex() == toggleID)
            matched = t;  // the last match wins
        else
            t->OnToggle(false);
    }
    // With an unknown id the pass above has already turned off the usable toggles that aren't
    // locked, and the listener isn't called.
    if (!matched) return;
    matched->OnToggle(true);
    if (isSeneMsg && m_Callback) m_Callback(matched);
}

void UIObjectToggleController::ResetToggle(int toggleID, bool isSeneMsg) {
    // A negative id selects the first entry of the list, whatever its ToggleIndex is.
    if (toggleID >= 0) {
        OnToggleCallback(toggleID, isSeneMsg);
    } else if (!m_listToggles.empty()) {
        OnToggleCallback(m_listToggles.front().Get(), isSeneMsg);
    }
}

void UIObjectToggleController::AddToggle(UIObjectToggle* toggle) {
    if (!toggle) return;
    const bool listed =
        std::any_of(m_listToggles.begin(), m_listToggles.end(),
                    [toggle](const engine::Ref<UIObjectToggle>& r) { return r.Get() == toggle; });
    // Toggles listed before Awake get their callback there; one added later needs SetCallBack from
    // the caller to report its clicks.
    if (!listed) m_listToggles.emplace_back(toggle);
}

// Takes a position in the list, not a ToggleIndex: for toggles with indices 10 and 20,
// GetToggle(1) returns the one FindById(20) finds.
UIObjectToggle* UIObjectToggleController::GetToggle(int index) const {
    if (index < 0 || index >= static_cast<int>(m_listToggles.size())) return nullptr;
    return m_listToggles[static_cast<std::size_t>(index)].Get();
}

// Returns the first match, whereas selecting by id takes the last, so indices should be unique.
// Hidden toggles are found too, which SetVisibleToggle needs to show one again.
UIObjectToggle* UIObjectToggleController::FindById(int index) const {
    for (const auto& ref : m_listToggles)
        if (UIObjectToggle* t = ref.Get(); t && t->ToggleIndex() == index) return t;
    return nullptr;
}

engine::Vector3 UIObjectToggleController::GetPosToggle(int index) const {
    const UIObjectToggle* t = FindById(index);
    // An unknown index gives the controller's own position, so callers get no sign of the miss.
    return t ? t->GetTransform()->Position() : GetTransform()->Position();
}

void UIObjectToggleController::SetVisibleToggle(bool isVisible, int index) {
    if (UIObjectToggle* t = FindById(index)) t->SetActive(isVisible);
}

void UIObjectToggleController::SetSelectIgnore(int index, bool isIgnore) {
    if (UIObjectToggle* t = FindById(index)) t->SetToggleSelectIgnore(isIgnore);
}

void UIObjectToggleController::SetSelectIgnore(bool isIgnore) {
    for (const auto& ref : m_listToggles)
        if (UIObjectToggle* t = ref.Get()) t->SetToggleSelectIgnore(isIgnore);
}

void UIObjectToggleController::SetLockToggle(int index, bool isLock) {
    if (UIObjectToggle* t = FindById(index)) t->SetLockToggle(isLock);
}

void UIObjectToggleController::SetDataIndex(int index, const std::vector<std::any>& arg) {
    if (UIObjectToggle* t = FindById(index)) t->SetData(arg);
}

void UIObjectToggleController::SetData(const std::vector<std::any>& arg) {
    // Hidden and locked toggles receive the data as well.
    for (const auto& ref : m_listToggles)
        if (UIObjectToggle* t = ref.Get()) t->SetData(arg);
}

}  // namespace client
