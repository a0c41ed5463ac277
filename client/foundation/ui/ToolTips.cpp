/*
 * Shows tooltip objects for a while and hides them again, with the timing held in a coroutine per
 * tooltip. Show requests go through Restart, so an older countdown can't hide or fade what a newer
 * one has just shown. The click and button tooltips count from m_ActiveTime down through zero to
 * minus m_Deactivation, and the part below zero is the fade. The animated one waits for its clip
 * first and then for m_ActiveTime.
 */
#include "client/foundation/ui/ToolTips.h"

#include "client/foundation/GameObjectUtility.h"
#include "platform/engine/Time.h"

namespace client {
namespace {

// A slot of 0 means nothing was started yet. The slot is not reset when a routine ends by itself,
// so StopCoroutine can also be handed the id of a finished one.
void Restart(engine::Behaviour& owner, engine::RoutineId& slot, engine::Routine routine) {
    if (slot != 0) owner.StopCoroutine(slot);
    slot = owner.StartCoroutine(std::move(routine));
}

}  // namespace

// ---- UIActiveToolTip.

void UIActiveToolTip::Awake() {
    GameObjectUtility::SafeSetClickEvent(GetGameObject(), [this](engine::GameObject* go) { OnClick(go); });
}

void UIActiveToolTip::OnEnable() {
    // Enabling the object starts from the hidden state, so a tooltip that was up when the object
    // was disabled doesn't come back by itself.
    GameObjectUtility::SafeSetActive(m_objActiveTarget.Get(), false);
}

void UIActiveToolTip::OnClick(engine::GameObject* /*go*/) {
    GameObjectUtility::SafeSetActive(m_objActiveTarget.Get(), true);
    if (ui::UIWidget* w = m_widget.Get()) w->alpha(1);
    Restart(*this, m_routine, StartActiveOff());
}

engine::Routine UIActiveToolTip::StartActiveOff() {
    float time = m_ActiveTime;
    // Without a widget there is nothing to fade, so the target is hidden as soon as m_ActiveTime
    // has run out and m_Deactivation plays no part.
    if (!m_widget) {
        while (time > 0) {
            co_await engine::NextFrame();
            time -= engine::Time::DeltaTime();
        }
        GameObjectUtility::SafeSetActive(m_objActiveTarget.Get(), false);
        co_return;
    }
    m_widget->alpha(1);
    while (true) {
        // The widget is fetched again after every wait, because it may be destroyed between
        // frames.
        ui::UIWidget* w = m_widget.Get();
        if (!w) co_return;
        // With the defaults 2 and 1 the target stays opaque for two seconds, fades during the
        // third and is then hidden. With m_Deactivation 0.5 the alpha is still about 0.5 when it
        // is cut to 0.
        if (time <= -m_Deactivation) {
            w->alpha(0);
            GameObjectUtility::SafeSetActive(m_objActiveTarget.Get(), false);
            co_return;
        }
        time -= engine::Time::DeltaTime();
        if (time <= 0) w->alpha(w->alpha() - engine::Time::DeltaTime());
        co_await engine::NextFrame();
    }
}

// ---- UIToolTipButton.

void UIToolTipButton::Awake() {
    GameObjectUtility::SafeSetClickEvent(m_btnClick.Get(), [this](engine::GameObject*) {
        if (m_TargerLabel) StartActiveCoroutine();
    });
    // A time of exactly 0 is replaced by one second.
    if (m_ActiveTime == 0) m_ActiveTime = 1;
    ShowLabels(false);
    // A panel takes precedence as the thing to fade; a widget is added only when neither was
    // assigned or found, so SetAlpha has something to act on.
    if (!m_panel) m_panel = GetComponent<ui::UIPanel>();
    if (!m_panel && !m_widget) m_widget = GetGameObject()->AddComponent<ui::UIWidget>();
}

void UIToolTipButton::ShowLabels(bool on) {
    GameObjectUtility::SafeSetActive(m_TargetLabelTitle.Get(), on);
    GameObjectUtility::SafeSetActive(m_TargerLabel.Get(), on);
}

void UIToolTipButton::Clear() {
    ShowLabels(false);
    // Without a separate button the whole object is switched off; with one it stays active and
    // only the labels go.
    if (!m_btnClick) GetGameObject()->SetActive(false);
}

void UIToolTipButton::SetText(const std::string& text, const std::string& title) {
    GameObjectUtility::SafeText(m_TargerLabel.Get(), text);
    GameObjectUtility::SafeText(m_TargetLabelTitle.Get(), title);
}

void UIToolTipButton::OnActive(const std::string& text, const std::string& title) {
    if (!m_TargerLabel) return;
    // Two empty strings keep the text already in the labels. If either is given both are written,
    // so an empty title clears the old one.
    if (!text.empty() || !title.empty()) SetText(text, title);
    StartActiveCoroutine();
}

void UIToolTipButton::StartActiveCoroutine() {
    // The object must be activated before the test below, or a tooltip that hid itself could never
    // start again. Under an inactive parent the test still fails and no routine starts.
    if (!m_btnClick) GetGameObject()->SetActive(true);
    if (GetGameObject()->ActiveInHierarchy()) Restart(*this, m_routine, StartActiveOff());
}

void UIToolTipButton::SetAlpha(float a) {
    if (ui::UIPanel* p = m_panel.Get())
        p->alpha = a;
    else if (ui::UIWidget* w = m_widget.Get())
        w->alpha(a);
}

float UIToolTipButton::Alpha() const {
    if (const ui::UIPanel* p = m_panel.Get()) return p->alpha;
    if (const ui::UIWidget* w = m_widget.Get()) return w->alpha();
    return 0;
}

engine::Routine UIToolTipButton::StartActiveOff() {
    ShowLabels(true);
    float time = m_ActiveTime;
    if (m_panel || m_widget) {
        SetAlpha(1);
        while (time > -m_Deactivation) {
            time -= engine::Time::DeltaTime();
            if (time <= 0) SetAlpha(Alpha() - engine::Time::DeltaTime());
            co_await engine::NextFrame();
        }
        // Frame steps seldom add up exactly, so the fade is finished by hand.
        SetAlpha(0);
    }
    ShowLabels(false);
    if (!m_btnClick) GetGameObject()->SetActive(false);
}

// ---- UIToolTipAnimation.

void UIToolTipAnimation::SetActive(bool state) {
    // The base call comes first because StartActiveCoroutine needs an active object. The routine's
    // own closing SetActive(false) passes through here without starting it again.
    MonoBehaviourObject::SetActive(state);
    if (state) StartActiveCoroutine();
}

void UIToolTipAnimation::StartActiveCoroutine() {
    if (GetGameObject()->ActiveInHierarchy()) Restart(*this, m_routine, StartActiveOff());
}

void UIToolTipAnimation::SetToolTipMsg(const std::string& msg, const std::string& title) {
    GameObjectUtility::SafeText(m_labelTitle.Get(), title);
    GameObjectUtility::SafeText(m_labelMsg.Get(), msg);
}

engine::Routine UIToolTipAnimation::StartActiveOff() {
    if (!m_Animation) m_Animation = _animation();
    if (engine::Animation* anim = m_Animation.Get(); anim && anim->clip) {
        // Stopping first makes a repeated display play the clip from its beginning.
        anim->Stop();
        anim->Play();
        // The reference is tested on each pass, since the animation may be destroyed during a
        // wait.
        while (m_Animation && m_Animation->IsPlaying())
            co_await engine::NextFrame();
    }
    // This time is added to the clip's: a clip of 0.5 seconds with the default 2 hides after about
    // 2.5. Zero or less hides right after the clip.
    if (m_ActiveTime > 0) co_await engine::WaitForSeconds(m_ActiveTime);
    SetActive(false);
}

}  // namespace client
