#pragma once
// The floating movement pad of the in-match HUD: pressing its area moves the whole pad under the
// finger, dragging moves the knob within the pad's radius, and the HUD reads the two axis values
// for the local input.

#include "client/flow/TouchPad.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace client {

class UIMoveVirtualPad : public MonoBehaviourObject {
public:
    engine::GameObject* m_objPress = nullptr;
    engine::GameObject* m_objArea = nullptr;
    float m_PadMoveRadius = 60;
    engine::GameObject* m_btnJoystick = nullptr;
    engine::Transform* m_trPad = nullptr;
    engine::Transform* m_trCenter = nullptr;

    /// The axis values while the pad's own object is active, else 0.
    [[nodiscard]] float Horizontal() const;
    [[nodiscard]] float Vertical() const;
    void SetEnable(bool is_visible);
    /// Releases the pad and puts it back to rest.
    void InitPad();
    void SetAxisCtrl(bool use_horizontal, bool use_virtical);
    void OnPressFunction(engine::GameObject* go, bool pressed);
    void OnDragFunction(engine::GameObject* go, engine::Vector2 delta);

    [[nodiscard]] bool IsPressed() const noexcept { return m_isPressed; }
    void Awake() override;

private:
    engine::Vector3 m_OriPos;
    float m_JoyStickPosX = 0;
    float m_JoyStickPosY = 0;
    float m_PosDivision = 0;
    bool m_isPressed = false;
    DragPlane m_Plane;
    bool m_bUseHorizontalAxis = true;
    bool m_bUseVirticalAxis = true;
    bool m_bAwaken = false;
};

}  // namespace client
