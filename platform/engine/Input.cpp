/*
 * Buffers injected keys, touches, pointer events and gyroscope readings, and publishes them
 * together when BeginFrame runs. The static calls all reach the instance that the current world
 * hands out. Injection fills the pending members, BeginFrame moves them into the live ones, and
 * the getters read only the live ones. Axes, the composition string and the multi-touch flag skip
 * that queue and change at once.
 */
#include "platform/engine/Input.h"

#include "platform/engine/World.h"

namespace engine {

namespace {
Input& Current() {
    return World::Current().GetInput();
}
}  // namespace

void Input::BeginFrame() {
    m_down.clear();
    m_up.clear();
    // Presses go before releases, so a tap injected within one frame lands in both m_down and m_up
    // and ends up not held.
    for (KeyCode k : m_pendingDown) {
        // The insert fails for a key already held, so a repeated key-down does not count as a new
        // press.
        if (m_held.insert(k).second) m_down.insert(k);
    }
    for (KeyCode k : m_pendingUp) {
        if (m_held.erase(k)) m_up.insert(k);
    }
    m_pendingDown.clear();
    m_pendingUp.clear();
    if (m_pendingGyro) {
        // Copied field by field because the pending value carries enabled as false; copying it
        // whole would switch off a gyroscope the game had enabled.
        m_gyro.supported = m_pendingGyro->supported;
        m_gyro.attitude = m_pendingGyro->attitude;
        m_pendingGyro.reset();
    }
    if (m_touchesPending) {
        m_touches = std::move(m_pendingTouches);
        m_pendingTouches.clear();
        m_touchesPending = false;
    } else {
        // Touches last one frame, so a finger that stays down has to be injected again.
        m_touches.clear();
    }
    m_pointerEvents.clear();
    m_pointerEvents.swap(m_pendingPointerEvents);
}

Vector2 WindowToScreenPoint(Vector2 windowPoint, Vector2 windowSize, Vector2 screenSize) noexcept {
    // A window of no size yet (minimised) maps every point to the origin rather than dividing by 0.
    const float sx = windowSize.x > 0 ? screenSize.x / windowSize.x : 0;
    const float sy = windowSize.y > 0 ? screenSize.y / windowSize.y : 0;
    // Scales, then flips y: with an 800 x 600 window and a 1600 x 1200 screen, (100, 50) becomes
    // (200, 1100).
    return {windowPoint.x * sx, screenSize.y - windowPoint.y * sy};
}

bool Input::GetKeyDown(KeyCode key) {
    return Current().m_down.contains(key);
}
bool Input::GetKey(KeyCode key) {
    return Current().m_held.contains(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return Current().m_up.contains(key);
}
float Input::GetAxis(std::string_view name) {
    auto& axes = Current().m_axes;
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}
int Input::TouchCount() {
    return static_cast<int>(Current().m_touches.size());
}
Touch Input::GetTouch(int index) {
    auto& t = Current().m_touches;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}
bool Input::MultiTouchEnabled() {
    return Current().m_multiTouch;
}
void Input::SetMultiTouchEnabled(bool enabled) {
    Current().m_multiTouch = enabled;
}
const std::vector<PointerEvent>& Input::PointerEvents() {
    return Current().m_pointerEvents;
}
const std::string& Input::CompositionString() {
    return Current().m_composition;
}
void Input::InjectGyroscope(bool supported, Quaternion attitude) {
    Current().m_pendingGyro = Gyroscope{supported, false, attitude};
}

Gyroscope& Input::Gyro() {
    return Current().m_gyro;
}

void Input::InjectKeyDown(KeyCode key) {
    Current().m_pendingDown.push_back(key);
}
void Input::InjectKeyUp(KeyCode key) {
    Current().m_pendingUp.push_back(key);
}
void Input::InjectTouches(std::vector<Touch> touches) {
    Input& in = Current();
    in.m_pendingTouches = std::move(touches);
    in.m_touchesPending = true;
}
void Input::QueuePointerEvent(PointerEvent event) {
    Current().m_pendingPointerEvents.push_back(event);
}
void Input::SetAxis(std::string name, float value) {
    Current().m_axes[std::move(name)] = value;
}
void Input::SetCompositionString(std::string text) {
    Current().m_composition = std::move(text);
}

}  // namespace engine
