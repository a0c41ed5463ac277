/*
 * Drives two on-screen sticks from the widget kit's messages. OnMessage unpacks a message and
 * calls the matching handler; a press fixes the drag plane at the last hit point, and each drag
 * casts the touch onto that plane, puts the knob there, clamps it and derives the axes. On release
 * UIJoystick eases its knob back in a coroutine, while UIVirtualPad recentres at once.
 * UIJoystick's LateUpdate also turns scroll input into decaying momentum that moves the knob.
 * Awake has to run before the first drag, since it computes the factor that turns offsets into
 * axis values.
 */
#include "client/flow/UIJoystick.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/ui/SpringPanel.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIPanel.h"

namespace client {

namespace {

// The kit's press and drag messages; false for any other message.
template <class Pad>
bool Deliver(Pad& pad, std::string_view name, const std::any& argument) {
    // The payload type is tested first because any_cast throws on a mismatch; a known name with
    // another payload counts as not handled.
    if (name == "OnPress" && argument.type() == typeid(bool)) {
        pad.OnPress(std::any_cast<bool>(argument));
        return true;
    }
    if (name == "OnDrag" && argument.type() == typeid(engine::Vector2)) {
        pad.OnDrag(std::any_cast<engine::Vector2>(argument));
        return true;
    }
    // Compiled only for a pad that has OnScroll, so UIVirtualPad reports scroll messages as not
    // handled.
    if constexpr (requires { pad.OnScroll(0.0f); }) {
        if (name == "OnScroll" && argument.type() == typeid(float)) {
            pad.OnScroll(std::any_cast<float>(argument));
            return true;
        }
    }
    return false;
}

// Scroll signs as the kit reads them: 0 counts as positive.
float SignOf(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}

// A moved touch ends without a click.
void SuppressClick() {
    if (ui::UICamera::MouseOrTouch* touch = ui::UICamera::currentTouch()) touch->dragStarted = true;
}

// The knob moved to the hit point and clamped within the radius; the axis values.
engine::Vector2 Follow(engine::Transform& knob, engine::Vector3 hit, float radius, float division) {
    // The hit is a world point but the radius applies to the local offset; setting the one and
    // reading back the other does the conversion.
    knob.SetPosition(hit);
    const PadClamp clamped = TouchPad::Clamp(knob.LocalPosition(), radius);
    knob.SetLocalPosition(clamped.Local);
    return {clamped.Local.x * division, clamped.Local.y * division};
}

}  // namespace

bool UIJoystick::OnMessage(std::string_view name, const std::any& argument) {
    return Deliver(*this, name, argument);
}

void UIJoystick::SetEnable(bool is_visible) {
    GetGameObject()->SetActive(is_visible);
    joyStickPosX = joyStickPosY = 0;
}

void UIJoystick::OnPress(bool pressed) {
    mPressed = pressed;
    // A return still running from the last release would pull the knob away from the finger. An id
    // of 0 means that none is running.
    if (routine != 0) StopCoroutine(routine);
    routine = 0;
    if (pressed) {
        if (restrictWithinPanel) {
            if (!FindPanel()) restrictWithinPanel = false;
            UpdateBounds();
        }
        mScroll = 0;
        mMomentum = engine::Vector3();
        if (ui::SpringPosition* spring = CenterSpring()) spring->SetEnabled(false);
        mLastPos = TouchPad::LastHit();
        // The drag plane takes its facing from the panel, else from the current UI camera, else
        // from the stick itself.
        const engine::Transform* reference = GetGameObject()->GetTransform();
        if (mPanel)
            reference = mPanel->GetGameObject()->GetTransform();
        else if (const ui::UICamera* camera = ui::UICamera::current())
            reference = camera->GetGameObject()->GetTransform();
        mPlane = DragPlane::Through(mLastPos, reference->Rotation());
        return;
    }
    if (restrictWithinPanel && CenterObject && Clips()) {
        // At once rather than by a spring of its own, which would pull against the spring-back.
        UpdateBounds();
        // The bounds were refreshed just above because drags move the knob without updating them.
        // The correction is applied before the spring-back starts, so that it sets out from inside
        // the clip area.
        const engine::Vector3 offset =
            mPanel->CalculateConstrainOffset({mBounds.min.x, mBounds.min.y}, {mBounds.max.x, mBounds.max.y});
        if (offset.SqrMagnitude() > 0) {
            CenterObject->SetLocalPosition(CenterObject->LocalPosition() + offset);
            UpdateBounds();
        }
    }
    if (CenterObject) routine = StartCoroutine(SpringBack());
    joyStickPosX = joyStickPosY = 0;
}

void UIJoystick::OnScroll(float delta) {
    if (!IsActiveAndEnabled()) return;
    // A change of direction drops what is stored: with 0.6 left, a delta of -0.1 starts again from
    // 0 instead of only reducing the old scroll.
    if (SignOf(mScroll) != SignOf(delta)) mScroll = 0;
    mScroll += scrollWheelFactor * delta;
}

void UIJoystick::LateUpdate() {
    const float dt = engine::Time::DeltaTime();
    if (mPressed) {
        if (ui::SpringPosition* spring = CenterSpring()) spring->SetEnabled(false);
        mScroll = 0;
    } else {
        // The momentum runs against the scroll's sign: a scroll of 2 with a scale of 1 adds -0.1
        // on each axis this frame.
        mMomentum = mMomentum + scale * (-0.05f * mScroll);
        mScroll += (0 - mScroll) * ui::SpringFactor(20, dt);
        if (mMomentum.Magnitude() > 0.0001f) {
            if (CenterObject && FindPanel()) {
                CenterObject->SetPosition(CenterObject->Position() + ui::SpringDampen(mMomentum, 9, dt));
                if (restrictWithinPanel && Clips()) UpdateBounds();
                // SpringDampen has already run for this frame, and the call at the end would run
                // it a second time.
                return;
            }
        } else {
            mScroll = 0;
        }
    }
    (void)ui::SpringDampen(mMomentum, 9, dt);
}

ui::UIPanel* UIJoystick::FindPanel() {
    // Only a found panel is remembered; while there is none, each call searches again.
    if (!mPanel && CenterObject)
        mPanel = CenterObject->GetGameObject()->GetComponentInParent<ui::UIPanel>(true);
    return mPanel;
}

void UIJoystick::UpdateBounds() {
    if (mPanel && CenterObject)
        mBounds = ui::CalculateRelativeWidgetBounds(*mPanel->GetGameObject()->GetTransform(), *CenterObject);
}

bool UIJoystick::Clips() const {
    // True implies a non-null mPanel, which the release branch of OnPress relies on when it calls
    // the panel.
    return mPanel && mPanel->clipping != ui::UIPanel::Clipping::None;
}

ui::SpringPosition* UIJoystick::CenterSpring() {
    // The flag, not the pointer, records the search, so a knob without the component is not
    // searched again every frame.
    if (!mSpringLooked && CenterObject) {
        mSpringLooked = true;
        mCenterObjectSpring = CenterObject->GetGameObject()->GetComponent<ui::SpringPosition>();
    }
    return mCenterObjectSpring;
}

void UIJoystick::OnDrag(engine::Vector2) {
    SuppressClick();
    const auto hit = TouchPad::CastTouch(mPlane);
    // A missed cast leaves the knob and axes as they were and raises no event.
    if (!hit || !CenterObject) return;
    mLastPos = *hit;
    const engine::Vector2 v = Follow(*CenterObject, *hit, ClampRadius, posDivision);
    joyStickPosX = v.x;
    joyStickPosY = v.y;
    onDragEvent(engine::Vector2(joyStickPosX, joyStickPosY));
}

// Each frame covers a fraction of the remaining distance, which alone would approach the target
// without a definite end, hence the snap. A first return from 100 units away sets the snap
// distance to 0.1.
engine::Routine UIJoystick::SpringBack() {
    // The snap distance is fixed by the first return and kept for later ones.
    if (mThreshold == 0) mThreshold = 0.001f * (CenterObject->LocalPosition() - targetPosition).Magnitude();
    for (;;) {
        const engine::Vector3 pos = CenterObject->LocalPosition();
        const float t = ui::SpringFactor(strength, engine::Time::DeltaTime());
        const engine::Vector3 next = pos + (targetPosition - pos) * t;
        if ((next - targetPosition).Magnitude() <= mThreshold) {
            CenterObject->SetLocalPosition(targetPosition);
            // Cleared so that the next press does not try to stop a coroutine that has ended.
            routine = 0;
            co_return;
        }
        CenterObject->SetLocalPosition(next);
        co_await engine::NextFrame();
    }
}

bool UIVirtualPad::OnMessage(std::string_view name, const std::any& argument) {
    return Deliver(*this, name, argument);
}

float UIVirtualPad::Horizontal() const {
    return GetGameObject()->ActiveSelf() ? joyStickPosX : 0;
}
float UIVirtualPad::Vertical() const {
    return GetGameObject()->ActiveSelf() ? joyStickPosY : 0;
}

void UIVirtualPad::SetEnable(bool is_visible) {
    GetGameObject()->SetActive(is_visible);
    if (transPad) transPad->GetGameObject()->SetActive(is_visible);
    // Showing counts as a release just as hiding does, so the pad starts centred with both axes at
    // 0.
    OnPress(false);
}

void UIVirtualPad::OnPress(bool pressed) {
    mPressed = pressed;
    if (!pressed) {
        joyStickPosX = joyStickPosY = 0;
        if (CenterObject) CenterObject->SetLocalPosition(engine::Vector3());
        return;
    }
    mLastPos = TouchPad::LastHit();
    mPlane = DragPlane::Through(mLastPos, GetGameObject()->GetTransform()->Rotation());
    // The pad comes up under the finger.
    if (transPad) transPad->SetPosition(mLastPos);
}

void UIVirtualPad::OnDrag(engine::Vector2) {
    SuppressClick();
    const auto ray = TouchPad::Touch().CurrentRay ? TouchPad::Touch().CurrentRay() : std::nullopt;
    if (!ray || !colTouchArea || !CenterObject) return;
    const auto hits = engine::Physics::RaycastAll(ray->Origin, ray->Direction);
    // The area may be anywhere among the hits, so a collider in front of it does not block the
    // drag.
    if (std::none_of(hits.begin(), hits.end(),
                     [this](const engine::RaycastHit& h) { return h.collider == colTouchArea; }))
        return;
    // Uses the ray already fetched, so the area test and the knob position belong to the same
    // touch sample.
    const auto hit = mPlane.Hit(*ray);
    if (!hit) return;
    mLastPos = *hit;
    const engine::Vector2 v = Follow(*CenterObject, *hit, ClampRadius, posDivision);
    joyStickPosX = v.x;
    joyStickPosY = v.y;
}

}  // namespace client
