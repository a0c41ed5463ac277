/*
 * Runs a movement pad whose base jumps to the finger and whose knob yields two axis values. Awake
 * subscribes the press and drag handlers on the knob button and the touch area and records the
 * rest position. SetEnable(true) fixes the plane onto which later presses and drags are cast; a
 * release or SetEnable(false) goes through InitPad, which undoes all movement.
 */
#include "client/flow/UIMoveVirtualPad.h"

#include "platform/ui/UIEventListener.h"

namespace client {

void UIMoveVirtualPad::Awake() {
    // A second run would subscribe the handlers twice and could record a displaced pad as the rest
    // position.
    if (m_bAwaken) return;
    m_bAwaken = true;
    m_PosDivision = 1.0f / m_PadMoveRadius;
    for (engine::GameObject* target : {m_btnJoystick, m_objArea}) {
        ui::UIEventListener* listener = ui::UIEventListener::Get(target);
        if (!listener) continue;
        listener->onDrag.Add(
            [this](engine::GameObject* go, engine::Vector2 delta) { OnDragFunction(go, delta); });
        listener->onPress.Add([this](engine::GameObject* go, bool pressed) { OnPressFunction(go, pressed); });
    }
    m_OriPos = _localPosition();
}

float UIMoveVirtualPad::Horizontal() const {
    return _activeSelf() ? m_JoyStickPosX : 0;
}
float UIMoveVirtualPad::Vertical() const {
    return _activeSelf() ? m_JoyStickPosY : 0;
}

void UIMoveVirtualPad::SetAxisCtrl(bool use_horizontal, bool use_virtical) {
    m_bUseHorizontalAxis = use_horizontal;
    m_bUseVirticalAxis = use_virtical;
}

void UIMoveVirtualPad::SetEnable(bool is_visible) {
    _gameObject()->SetActive(is_visible);
    if (m_trPad) m_trPad->GetGameObject()->SetActive(is_visible);
    if (m_trCenter) m_trCenter->GetGameObject()->SetActive(is_visible);
    if (!is_visible) {
        InitPad();
        return;
    }
    m_Plane = DragPlane::Through(TouchPad::LastHit(), _rotation());
}

void UIMoveVirtualPad::OnPressFunction(engine::GameObject* go, bool pressed) {
    if (go == nullptr) return;
    // Pressing the knob itself leaves the pad in place; only a press on the area moves it.
    if (go == m_btnJoystick) {
        m_isPressed = pressed;
        if (!pressed) InitPad();
    } else if (go == m_objArea) {
        m_isPressed = pressed;
        if (pressed) {
            if (const auto hit = TouchPad::CastTouch(m_Plane)) _position(*hit);
        } else {
            InitPad();
        }
    } else {
        return;
    }
    if (m_objPress) m_objPress->SetActive(pressed);
}

void UIMoveVirtualPad::OnDragFunction(engine::GameObject* go, engine::Vector2) {
    if (go == nullptr || (go != m_btnJoystick && go != m_objArea) || !m_isPressed || !m_trCenter) return;
    const auto hit = TouchPad::CastTouch(m_Plane);
    if (!hit) return;
    m_trCenter->SetPosition(*hit);
    engine::Vector3 local = m_trCenter->LocalPosition();
    // Unused axes are zeroed before clamping so that they take up none of the radius. With radius
    // 60 and the vertical axis off, (60, 80) gives X = 1; clamping first would give 0.6.
    if (!m_bUseHorizontalAxis) local.x = 0;
    if (!m_bUseVirticalAxis) local.y = 0;
    local.z = 0;
    const PadClamp clamped = TouchPad::Clamp(local, m_PadMoveRadius);
    m_trCenter->SetLocalPosition(clamped.Local);
    m_JoyStickPosX = clamped.Local.x * m_PosDivision;
    m_JoyStickPosY = clamped.Local.y * m_PosDivision;
}

void UIMoveVirtualPad::InitPad() {
    // Before Awake no rest position has been recorded that could be restored.
    if (!m_bAwaken) return;
    m_isPressed = false;
    m_JoyStickPosX = m_JoyStickPosY = 0;
    if (m_trPad) m_trPad->SetLocalPosition(engine::Vector3());
    if (m_trCenter) m_trCenter->SetLocalPosition(engine::Vector3());
    _localPosition(m_OriPos);
    if (m_objPress) m_objPress->SetActive(false);
}

}  // namespace client
