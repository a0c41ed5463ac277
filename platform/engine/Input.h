#pragma once
// Input of the current world: keys, touches, axes, the gyroscope and the text-entry composition.
// Everything is injected (by tests, the headless driver or a window backend) and takes effect at the
// start of the next frame, so a key pressed "this frame" reads as down for exactly one frame.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

enum class KeyCode {
    None,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    Delete,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Menu
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// A window's pointer (the mouse, or a finger of a touch screen) as it went, event by event, so that a
// press and its release within one frame both arrive. The mouse has the id `kMousePointer`: it
// moves with the button held as Moved and without it as Stationary (hovering); fingers count from 0.
struct PointerEvent {
    static constexpr int kMousePointer = -1;
    int id = 0;
    Vector2 position;  // screen pixels, origin at the bottom left
    TouchPhase phase = TouchPhase::Began;
};

// A point of a window (origin at the top left, in the window's units) as a screen pixel (origin at
// the bottom left, in the pixels drawn, which on a high-density display are more than the units).
[[nodiscard]] Vector2 WindowToScreenPoint(Vector2 windowPoint, Vector2 windowSize,
                                          Vector2 screenSize) noexcept;

struct Gyroscope {
    bool supported = false;
    bool enabled = false;
    Quaternion attitude;
};

class Input {
public:
    static bool GetKeyDown(KeyCode key);          // pressed this frame
    static bool GetKey(KeyCode key);              // held
    static bool GetKeyUp(KeyCode key);            // released this frame
    static float GetAxis(std::string_view name);  // 0 for an axis never set
    static int TouchCount();
    static Touch GetTouch(int index);  // a default touch outside [0, TouchCount())
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);
    // The pointer events of this frame, in the order they happened.
    static const std::vector<PointerEvent>& PointerEvents();
    static const std::string& CompositionString();
    static Gyroscope& Gyro();

    // Injection, applied at the start of the next frame.
    static void InjectKeyDown(KeyCode key);
    static void InjectKeyUp(KeyCode key);
    static void InjectTouches(std::vector<Touch> touches);  // the touches of the next frame
    // Appends to the pointer events of the next frame.
    static void QueuePointerEvent(PointerEvent event);
    static void SetAxis(std::string name, float value);
    static void SetCompositionString(std::string text);
    // The gyroscope of the next frame: whether the device has one, and its attitude. The enabled
    // flag stays the game's.
    static void InjectGyroscope(bool supported, Quaternion attitude);

    void BeginFrame();

private:
    std::set<KeyCode> m_held, m_down, m_up;
    std::vector<KeyCode> m_pendingDown, m_pendingUp;
    std::vector<Touch> m_touches, m_pendingTouches;
    bool m_touchesPending = false;
    std::vector<PointerEvent> m_pointerEvents, m_pendingPointerEvents;
    std::map<std::string, float, std::less<>> m_axes;
    std::string m_composition;
    Gyroscope m_gyro;
    std::optional<Gyroscope> m_pendingGyro;
    bool m_multiTouch = true;
};

}  // namespace engine
