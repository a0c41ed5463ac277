#pragma once
// Two stick components that scenes may carry: `UIJoystick` springs back to its rest position when
// released and reports its vector after every drag step, drifts with the scroll wheel's momentum and
// may be kept inside its panel's clip area; `UIVirtualPad` comes up under the finger
// and counts drags only while the touch's ray meets its touch area. The widget kit delivers their
// press and drag messages; the axes are the knob's clamped offset over the radius.

#include <functional>

#include "client/flow/TouchPad.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIBounds.h"

namespace ui {
class UIPanel;
class SpringPosition;
}  // namespace ui

namespace client {

class UIJoystick : public engine::Behaviour {
public:
    engine::Transform* CenterObject = nullptr;
    float ClampRadius = 100;
    /// Raised with (x, y) after every drag step, not on release.
    engine::Event<engine::Vector2> onDragEvent;
    /// Keeps the stick inside its panel's clip area (cleared when the stick has no panel).
    bool restrictWithinPanel = false;
    /// Scroll input to momentum.
    float scrollWheelFactor = 0;
    /// Momentum scale per axis.
    engine::Vector3 scale{1, 1, 1};
    engine::Vector3 targetPosition;
    float strength = 10;

    void SetEnable(bool is_visible);
    void OnPress(bool pressed);
    void OnDrag(engine::Vector2 delta);
    void OnScroll(float delta);
    [[nodiscard]] float X() const noexcept { return joyStickPosX; }
    [[nodiscard]] float Y() const noexcept { return joyStickPosY; }
    [[nodiscard]] bool IsPressed() const noexcept { return mPressed; }
    [[nodiscard]] engine::Vector3 Momentum() const noexcept { return mMomentum; }
    [[nodiscard]] float Scroll() const noexcept { return mScroll; }
    /// The panel that holds the stick, once found; its bounds relative to that panel.
    [[nodiscard]] ui::UIPanel* Panel() const noexcept { return mPanel; }
    [[nodiscard]] const ui::UIBounds& Bounds() const noexcept { return mBounds; }

    void Awake() override { posDivision = 1.0f / ClampRadius; }
    /// The scroll's drift, after the frame's regular callbacks.
    void LateUpdate() override;
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    engine::Routine SpringBack();
    ui::UIPanel* FindPanel();
    void UpdateBounds();
    [[nodiscard]] bool Clips() const;
    ui::SpringPosition* CenterSpring();

    float posDivision = 0;
    float joyStickPosX = 0;
    float joyStickPosY = 0;
    float mThreshold = 0;
    DragPlane mPlane;
    engine::Vector3 mLastPos;
    ui::UIPanel* mPanel = nullptr;
    bool mPressed = false;
    engine::Vector3 mMomentum;
    float mScroll = 0;
    ui::UIBounds mBounds;
    engine::RoutineId routine = 0;
    ui::SpringPosition* mCenterObjectSpring = nullptr;
    bool mSpringLooked = false;  // CenterObject was searched for a spring-position component
};

class UIVirtualPad : public engine::Behaviour {
public:
    engine::Collider* colTouchArea = nullptr;
    engine::Transform* transPad = nullptr;
    engine::Transform* CenterObject = nullptr;
    float ClampRadius = 100;

    /// The values while the pad's own object is active, else 0.
    [[nodiscard]] float Horizontal() const;
    [[nodiscard]] float Vertical() const;
    void SetEnable(bool is_visible);
    void OnPress(bool pressed);
    void OnDrag(engine::Vector2 delta);

    void Awake() override { posDivision = 1.0f / ClampRadius; }
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    float posDivision = 0;
    float joyStickPosX = 0;
    float joyStickPosY = 0;
    DragPlane mPlane;
    engine::Vector3 mLastPos;
    bool mPressed = false;
};

}  // namespace client
