#pragma once
// The kit's camera component and touch router, on the object of the 2D UI camera.
//
// Coordinates: UI objects live in virtual pixels (UIRoot). A screen point (pixels, origin at the
// bottom left) maps to the world point on the plane z = 0 through the camera's position, the
// screen's centre on the camera. Drag deltas are given in virtual pixels too.
//
// Routing, once a frame in Update: each touch (and the injected mouse) finds the object under it
// by collider: every enabled box collider on an active object under a UI root whose rectangle
// holds the point and whose panel shows the point; of those the highest in draw order (panel
// depth, then widget depth, then the later in the hierarchy) wins. The events go to that object's
// behaviours as named messages:
//   "OnPress" (bool)            on the press and the release of a touch, to the pressed object;
//   "OnClick"                   on a release over the pressed object, unless the touch moved
//                               farther than the click threshold;
//   "OnDragStart", "OnDrag" (engine::Vector2 delta), "OnDragEnd"
//                               to the pressed object once the touch moves past the drag threshold;
//   "OnDragOver", "OnDragOut" (engine::GameObject* dragged) to the objects a drag passes;
//   "OnDrop" (engine::GameObject* dragged) to the object under a drag's release;
//   "OnHover" (bool)            to the object under the mouse as it comes and goes;
//   "OnSelect" (bool)           when a press moves the selection;
//   "OnScroll" (float)          for the mouse wheel (injected).
// The back key is the engine's Escape key (BackKeyPressed); screens read it themselves.
//
// Tests inject touches and the mouse through the static Inject* calls; they take effect at the
// next frame, as all engine input does. A window queues its pointer events in the engine's input
// (engine::Input::PointerEvents), which are routed in the order they happened.

#include <any>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace ui {

class UICamera final : public engine::Behaviour {
public:
    enum class ControlScheme { Mouse, Touch, Controller };

    // The state of one touch (or of the mouse, id -1) while it is held.
    struct MouseOrTouch {
        int id = 0;
        engine::Vector2 pos;  // screen pixels
        engine::Vector2 lastPos;
        engine::Vector2 delta;                    // virtual pixels, this frame
        engine::Vector2 totalDelta;               // virtual pixels since the press
        engine::Ref<engine::GameObject> current;  // under the touch now
        engine::Ref<engine::GameObject> pressed;
        engine::Ref<engine::GameObject> dragged;
        bool dragStarted = false;
        float pressTime = 0;
    };

    static constexpr int kMouseId = -1;

    bool allowMultiTouch = true;
    // Movement (virtual pixels) after which a press becomes a drag, and after which it is no
    // longer a click.
    float touchDragThreshold = 40;
    float touchClickThreshold = 40;
    float mouseDragThreshold = 4;
    float mouseClickThreshold = 10;

    // The camera of the event being delivered, or the first UI camera of the world.
    static UICamera* current();
    static engine::Camera* currentCamera();
    // The touch whose event is being delivered (null outside delivery) and its id.
    static MouseOrTouch* currentTouch() { return s_currentTouch; }
    static int currentTouchID() { return s_currentTouch ? s_currentTouch->id : -100; }
    static ControlScheme currentScheme() { return s_currentScheme; }
    static void currentScheme(ControlScheme scheme) { s_currentScheme = scheme; }
    // The world point of the last touch event.
    static engine::Vector3 lastWorldPosition() { return s_lastWorldPosition; }
    static engine::Vector2 lastEventPosition() { return s_lastEventPosition; }
    static engine::GameObject* hoveredObject() { return s_hovered.Get(); }
    static engine::GameObject* selectedObject() { return s_selected.Get(); }
    static bool isDragging() { return s_currentTouch && s_currentTouch->dragStarted; }
    // Whether any touch or the mouse is held over an object.
    static bool IsPressed(const engine::GameObject* go);

    // Sends the event to the behaviours of `go` when it is alive and active; a missing receiver is
    // no error. Returns whether some behaviour handled it.
    static bool Notify(engine::GameObject* go, std::string_view funcName, const std::any& argument = {});

    // The object under a screen point, or null.
    static engine::GameObject* Raycast(engine::Vector2 screenPos);
    engine::Vector3 ScreenToWorldPoint(engine::Vector2 screenPos) const;
    engine::Vector2 WorldToScreenPoint(engine::Vector3 worldPos) const;

    static bool BackKeyPressed() { return engine::Input::GetKeyDown(engine::KeyCode::Escape); }

    // ---- Injection (tests and headless hosts), for the next frame.
    static void InjectTouch(int fingerId, engine::Vector2 screenPos, engine::TouchPhase phase);
    static void InjectPress(engine::Vector2 screenPos, int fingerId = 0) {
        InjectTouch(fingerId, screenPos, engine::TouchPhase::Began);
    }
    static void InjectMove(engine::Vector2 screenPos, int fingerId = 0) {
        InjectTouch(fingerId, screenPos, engine::TouchPhase::Moved);
    }
    static void InjectRelease(engine::Vector2 screenPos, int fingerId = 0) {
        InjectTouch(fingerId, screenPos, engine::TouchPhase::Ended);
    }
    // The mouse at a point, with its button held or not.
    static void InjectMouse(engine::Vector2 screenPos, bool buttonDown);
    static void InjectScroll(float delta);
    // The back key pressed (and released) within the next frame.
    static void InjectBackKey();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    std::unique_ptr<engine::Component> Clone() const override;

private:
    void ProcessFinger(int id, engine::Vector2 pos, engine::TouchPhase phase);
    // The mouse at `pos` with its button held or not; the phase follows from the last state.
    void ProcessMouse(engine::Vector2 pos, bool down);
    void ProcessTouch(MouseOrTouch& touch, engine::Vector2 pos, engine::TouchPhase phase, bool isMouse);
    void ProcessPress(MouseOrTouch& touch);
    void ProcessMove(MouseOrTouch& touch, engine::GameObject* previous, bool isMouse);
    void ProcessRelease(MouseOrTouch& touch, bool isMouse);
    void ProcessHover(engine::Vector2 pos);
    MouseOrTouch& TouchById(int id);

    std::vector<MouseOrTouch> m_touches;
    std::optional<MouseOrTouch> m_mouse;
    bool m_mouseDown = false;

    static inline engine::Ref<UICamera> s_current;
    static inline MouseOrTouch* s_currentTouch = nullptr;
    static inline ControlScheme s_currentScheme = ControlScheme::Touch;
    static inline engine::Vector3 s_lastWorldPosition;
    static inline engine::Vector2 s_lastEventPosition;
    static inline engine::Ref<engine::GameObject> s_hovered;
    static inline engine::Ref<engine::GameObject> s_selected;

    struct Injected {
        std::vector<engine::Touch> touches;
        std::optional<engine::Vector2> mousePos;
        bool mouseDown = false;
        float scroll = 0;
        std::int64_t frame = -1;  // the frame count at injection
    };
    static Injected& Pending();
};

}  // namespace ui
