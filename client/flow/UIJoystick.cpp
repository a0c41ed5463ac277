#include "client/flow/UIJoystick.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/ui/SpringPanel.h"
#include "platform/ui/UICamera.h"

namespace client {

namespace {

// The kit's press and drag messages; false for any other message.
template <class Pad>
bool Deliver(Pad& pad, std::string_view name, const std::any& argument) {
    if (name == "OnPress" && argument.type() == typeid(bool)) {
        pad.OnPress(std::any_cast<bool>(argument));
        return true;
    }
    if (name == "OnDrag" && argument.type() == typeid(engine::Vector2)) {
        pad.OnDrag(std::any_cast<engine::Vector2>(argument));
        return true;
    }
    return false;
}

// A moved touch ends without a click.
void SuppressClick() {
    if (ui::UICamera::MouseOrTouch* touch = ui::UICamera::currentTouch()) touch->dragStarted = true;
}

// The knob moved to the hit point and clamped within the radius; the axis values.
engine::Vector2 Follow(engine::Transform& knob, engine::Vector3 hit, float radius, float division) {
    knob.SetPosition(hit);
    const PadClamp clamped = TouchPad::Clamp(knob.LocalPosition(), radius);
    knob.SetLocalPosition(clamped.Local);
    return {clamped.Local.x * division, clamped.Local.y * division};
}

}  // namespace

bool UIJoystick::OnMessage(std::string_view name, const std::any& argument) { return Deliver(*this, name, argument); }

void UIJoystick::SetEnable(bool is_visible) {
    GetGameObject()->SetActive(is_visible);
    joyStickPosX = joyStickPosY = 0;
}

void UIJoystick::OnPress(bool pressed) {
    mPressed = pressed;
    if (routine != 0) StopCoroutine(routine);
    routine = 0;
    if (pressed) {
        mLastPos = TouchPad::LastHit();
        const engine::Transform* reference = GetGameObject()->GetTransform();
        if (const ui::UICamera* camera = ui::UICamera::current()) reference = camera->GetGameObject()->GetTransform();
        mPlane = DragPlane::Through(mLastPos, reference->Rotation());
        return;
    }
    if (CenterObject) routine = StartCoroutine(SpringBack());
    joyStickPosX = joyStickPosY = 0;
}

void UIJoystick::OnDrag(engine::Vector2) {
    SuppressClick();
    const auto hit = TouchPad::CastTouch(mPlane);
    if (!hit || !CenterObject) return;
    mLastPos = *hit;
    const engine::Vector2 v = Follow(*CenterObject, *hit, ClampRadius, posDivision);
    joyStickPosX = v.x;
    joyStickPosY = v.y;
    onDragEvent(engine::Vector2(joyStickPosX, joyStickPosY));
}

engine::Routine UIJoystick::SpringBack() {
    // The snap distance is fixed by the first return and kept for later ones.
    if (mThreshold == 0) mThreshold = 0.001f * (CenterObject->LocalPosition() - targetPosition).Magnitude();
    for (;;) {
        const engine::Vector3 pos = CenterObject->LocalPosition();
        const float t = ui::SpringFactor(strength, engine::Time::DeltaTime());
        const engine::Vector3 next = pos + (targetPosition - pos) * t;
        if ((next - targetPosition).Magnitude() <= mThreshold) {
            CenterObject->SetLocalPosition(targetPosition);
            routine = 0;
            co_return;
        }
        CenterObject->SetLocalPosition(next);
        co_await engine::NextFrame();
    }
}

bool UIVirtualPad::OnMessage(std::string_view name, const std::any& argument) { return Deliver(*this, name, argument); }

float UIVirtualPad::Horizontal() const { return GetGameObject()->ActiveSelf() ? joyStickPosX : 0; }
float UIVirtualPad::Vertical() const { return GetGameObject()->ActiveSelf() ? joyStickPosY : 0; }

void UIVirtualPad::SetEnable(bool is_visible) {
    GetGameObject()->SetActive(is_visible);
    if (transPad) transPad->GetGameObject()->SetActive(is_visible);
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
    const auto ray = TouchPad::Touch.CurrentRay ? TouchPad::Touch.CurrentRay() : std::nullopt;
    if (!ray || !colTouchArea || !CenterObject) return;
    const auto hits = engine::Physics::RaycastAll(ray->Origin, ray->Direction);
    if (std::none_of(hits.begin(), hits.end(), [this](const engine::RaycastHit& h) { return h.collider == colTouchArea; }))
        return;
    const auto hit = mPlane.Hit(*ray);
    if (!hit) return;
    mLastPos = *hit;
    const engine::Vector2 v = Follow(*CenterObject, *hit, ClampRadius, posDivision);
    joyStickPosX = v.x;
    joyStickPosY = v.y;
}

}  // namespace client
