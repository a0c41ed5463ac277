/*
 * Runs a popup's life through flags that Update acts on: showing activates the object and marks it
 * in, closing starts the outro and marks it out, and the first Update with no clip playing
 * deactivates it. Deactivation through SetActive also tells the manager to drop the popup from its
 * stack. Depth is an original value plus a raise; each child's own depth is captured at the first
 * raise so that it can be put back. The two companion behaviours turn the back key or a click into
 * a close after a delay.
 */
#include "client/foundation/ui/UIPopupPanel.h"

#include <algorithm>

#include "client/foundation/ExtensionFunction.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/ui/UICamera.h"

namespace client {
namespace {

// Whether a camera projects orthographically. The kit's UI camera always does; a camera that
// states its projection is taken at its word.
template <class C>
bool IsOrthographic(const C& camera) {
    if constexpr (requires { camera.orthographic; }) {
        return camera.orthographic;
    } else {
        return camera.GetGameObject()->template GetComponent<ui::UICamera>() != nullptr;
    }
}

bool ActiveNow(const UIPopupPanel& p) {
    return p.GetGameObject()->ActiveInHierarchy();
}

}  // namespace

// ---- Showing and hiding.

void UIPopupPanel::In() {
    StartPanel();
    // Marks an automatically closing panel as out from the start; Update then closes it as soon as
    // no clip is playing. For other panels this cancels a close still under way.
    m_isOut = isAutomaticallyOut;
    // OnIn runs before m_isIn is set, so its argument is true only when the panel was not already
    // in.
    OnIn(!m_isIn);
    m_isIn = true;
    m_isFocus = true;
}

void UIPopupPanel::BackIn() {
    StartPanel();
    OnIn(!m_isIn);
    m_isIn = true;
}

void UIPopupPanel::StartPanel() {
    SetActive(true);
    if (m_isHide) RestoreHide();
}

void UIPopupPanel::Out(bool isCloseAll) {
    Out(false, isCloseAll);
}

// Without a usable outro clip nothing is started, and Update deactivates the panel once whatever
// is playing ends. A panel that is not active returns early, so OnOut does not run for it.
void UIPopupPanel::Out(bool isFirstOut, bool isCloseAll) {
    if (!ActiveNow(*this)) return;
    PlayAnimation(OutroAnimation);
    m_isIn = false;
    m_isFirstOut = isFirstOut;
    m_isOut = true;
    OnOut(isCloseAll);
}

void UIPopupPanel::OutNow(bool isCloseAll) {
    if (!ActiveNow(*this)) return;
    m_isIn = false;
    m_isOut = true;
    // The hook sees the panel as out; the flags are cleared before deactivation so that a later
    // BackIn does not start out as closing.
    OnOut(isCloseAll);
    m_isFirstOut = false;
    m_isOut = false;
    SetActive(false);
}

// Marks the panel as closing with neither the outro nor OnOut; Update does the rest.
void UIPopupPanel::BackOut(bool isFirstOut) {
    if (!ActiveNow(*this)) return;
    m_isOut = true;
    m_isIn = false;
    m_isFirstOut = isFirstOut;
}

void UIPopupPanel::StopPanel() {
    m_isFirstOut = false;
    m_isOut = false;
    SetActive(false);
}

void UIPopupPanel::SetActive(bool state) {
    MonoBehaviourObject::SetActive(state);
    if (!state)
        if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance()) manager->SetUnVisiblePopup(this);
}

// ---- Focus.

void UIPopupPanel::Focus() {
    RestoreHide();
    OnFocus();
    m_isFocus = true;
}

void UIPopupPanel::LostFocus() {
    Hide();
    OnLostFocus();
    m_isFocus = false;
}

void UIPopupPanel::Hide() {
    // A second Hide must not run, or it would save hidePosition as the place to return to.
    if (m_isHide || !isLostFocusHide) return;
    m_lastHidePosition = _localPosition();
    _localPosition(hidePosition);
    m_isHide = true;
}

void UIPopupPanel::RestoreHide() {
    if (!m_isHide || !isLostFocusHide) return;
    _localPosition(m_lastHidePosition);
    m_isHide = false;
}

// ---- Depth.

ui::UIPanel* UIPopupPanel::MainPanel() const {
    if (!m_uiPanel) m_uiPanel = GetGameObject()->GetComponent<ui::UIPanel>();
    return m_uiPanel.Get();
}

void UIPopupPanel::CaptureOriginalDepth() const {
    if (m_originalDepth) return;
    const ui::UIPanel* main = MainPanel();
    m_originalDepth = main ? main->depth() : 0;
}

int UIPopupPanel::PanelDepth() const {
    CaptureOriginalDepth();
    return *m_originalDepth;
}

void UIPopupPanel::PanelDepth(int value) {
    // The capture has to come before the raise, or the raised depth would be taken for the
    // original.
    CaptureOriginalDepth();
    CalculationPanelDepth(value);
}

int UIPopupPanel::CalculatePanelDepth() const {
    const ui::UIPanel* main = MainPanel();
    return main ? main->depth() : PanelDepth();
}

// Adds the depth to each captured value, so raises do not pile up. With captured depths 5 and 7, a
// raise to 20 gives 25 and 27, and a later one to 40 gives 45 and 47. Kit panels added after the
// capture are not raised until ResetPanelDepth empties the list.
void UIPopupPanel::CalculationPanelDepth(int depth) {
    if (depth == PanelDepth()) return;
    if (m_children.empty()) {
        for (ui::UIPanel* p : GetGameObject()->GetComponentsInChildren<ui::UIPanel>(true))
            m_children.push_back({p, p->depth()});
        std::stable_sort(
            m_children.begin(), m_children.end(),
            [](const UIPanelChild& a, const UIPanelChild& b) { return a.oridepth < b.oridepth; });
    }
    for (const UIPanelChild& child : m_children)
        if (ui::UIPanel* p = child.panel.Get()) p->depth(depth + child.oridepth);
}

// For an original depth of 5 now at 25, this gives 25 with isOriAdd and the raise of 20 without;
// an unraised panel gives 5 either way.
int UIPopupPanel::GetCalculateDepth(bool isOriAdd) const {
    const int current = CalculatePanelDepth();
    if (isOriAdd) return current;
    const int original = PanelDepth();
    return current == original ? original : current - original;
}

int UIPopupPanel::ResetPanelDepth() {
    // Measured before the children are put back, since afterwards the difference would be 0.
    const int raise = CalculatePanelDepth() - PanelDepth();
    for (const UIPanelChild& child : m_children)
        if (ui::UIPanel* p = child.panel.Get()) p->depth(child.oridepth);
    m_children.clear();
    return raise > 0 ? raise : PanelDepth();
}

// ---- Other.

void UIPopupPanel::CameraCheck() const {
    if (m_isCameraCheck) return;
    m_isCameraCheck = true;
    const engine::Camera* camera = GetGameObject()->GetComponentInParent<engine::Camera>(true);
    // With no camera above it the panel counts as 3D, which keeps the manager from moving it. The
    // answer is kept, so later moves do not change it.
    m_isIn3DCamera = !camera || !IsOrthographic(*camera);
}

bool UIPopupPanel::IsIn3DCamera() const {
    CameraCheck();
    return m_isIn3DCamera;
}

bool UIPopupPanel::IsInOrOutAnimationPlaying() const {
    const engine::Animation* anim = _animation();
    return anim && anim->IsPlaying();
}

bool UIPopupPanel::IsStopAnimation() const {
    return ActiveNow(*this) && !IsInOrOutAnimationPlaying() && !m_isOut;
}

void UIPopupPanel::InitAnimation() {
    engine::Animation* anim = _animation();
    if (anim && anim->clip) Utility::InitAnimation(GetGameObject(), anim->clip, 0);
}

void UIPopupPanel::InitAnimation(const std::shared_ptr<const engine::AnimationClip>& clip, float time) {
    Utility::InitAnimation(GetGameObject(), clip, time);
}

void UIPopupPanel::PlayAnimation(const std::shared_ptr<const engine::AnimationClip>& clip) {
    engine::Animation* anim = _animation();
    // Checked before Stop, so an unusable clip does not interrupt the one playing.
    if (!anim || !clip || !ExtensionFunction::HasClip(anim, clip->name)) return;
    anim->Stop();
    anim->Play(clip->name);
}

engine::Routine UIPopupPanel::IntroRoutine(std::shared_ptr<const engine::AnimationClip> clip) {
    if (!_animation() || !clip) co_return;
    PlayAnimation(clip);
    while (_animation() && _animation()->IsPlaying())
        co_await engine::NextFrame();
    if (engine::Animation* anim = _animation()) InitAnimation(anim->clip, -1);
    m_introRoutine = 0;
}

// ---- Engine callbacks.

void UIPopupPanel::Update() {
    if (m_isOut && !IsInOrOutAnimationPlaying()) {
        m_isFirstOut = false;
        m_isOut = false;
        SetActive(false);
    }
    OnUpdate();
}

void UIPopupPanel::OnEnable() {
    engine::Animation* anim = _animation();
    if (!anim) return;
    std::shared_ptr<const engine::AnimationClip> clip = IntroAnimation;
    if (!clip && anim->playAutomatically) clip = anim->clip;
    if (clip) {
        UtilCoroutine::PlayCoroutine(m_introRoutine, IntroRoutine(clip), this);
    } else {
        UtilCoroutine::ClearCoroutine(m_introRoutine, this);
    }
}

void UIPopupPanel::OnDisable() {
    UtilCoroutine::ClearCoroutine(m_introRoutine, this);
}

// ---- Companions.

void UIPopupPanelOutFromBackButton::Start() {
    outPopupPanel = GetGameObject()->GetComponentInParent<UIPopupPanel>(true);
}

void UIPopupPanelOutFromBackButton::Update() {
    UIPopupPanel* panel = outPopupPanel.Get();
    // A press at 12.0 s with a delay of 0.5 sets the deadline to 12.5; 0 means none is pending.
    // Another press while waiting postpones the deadline.
    if (panel && !UIPopupPanelManager::IsActiveInputDefence() &&
        engine::Input::GetKeyDown(engine::KeyCode::Escape) && panel->IsFocus())
        m_fOutTime = engine::Time::ElapsedTime() + delayTime;
    if (m_fOutTime > 0 && engine::Time::ElapsedTime() >= m_fOutTime) DoOut();
}

void UIPopupPanelOutFromBackButton::DoOut() {
    // The component's first-out setting is passed as the close-all argument, as the screens expect.
    if (UIPopupPanel* panel = outPopupPanel.Get()) panel->Out(false, isFirstOut);
    for (const auto& sub : outSubPopupPanel)
        if (UIPopupPanel* p = sub.Get()) p->Out(false, false);
    m_fOutTime = 0;
}

void UIPopupPanelOutFromButton::Start() {
    if (!outPopupPanel) {
        outPopupPanel = GetGameObject()->GetComponentInParent<UIPopupPanel>(true);
        m_fOutTime = 0;
    }
}

void UIPopupPanelOutFromButton::OnEnable() {
    if (bIsDelayAutoOut) m_fOutTime = engine::Time::ElapsedTime() + delayAutoTime;
}

bool UIPopupPanelOutFromButton::OnMessage(std::string_view name, const std::any& /*argument*/) {
    if (name != "OnClick") return false;
    m_fOutTime = engine::Time::ElapsedTime() + delayTime;
    return true;
}

void UIPopupPanelOutFromButton::Update() {
    if (m_fOutTime > 0 && engine::Time::ElapsedTime() >= m_fOutTime) DoOut();
}

// Uses OutNow, so no outro plays, unlike the close from the back key.
void UIPopupPanelOutFromButton::DoOut() {
    if (UIPopupPanel* panel = outPopupPanel.Get()) panel->OutNow(false);
    for (const auto& sub : outSubPopupPanel)
        if (UIPopupPanel* p = sub.Get()) p->OutNow(false);
    m_fOutTime = 0;
}

}  // namespace client
