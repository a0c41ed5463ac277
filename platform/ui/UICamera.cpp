/*
 * Turns touches, pointer events and injected input into named messages to UI objects. Update feeds
 * each input to ProcessFinger or ProcessMouse, which settle the phase and hand it to ProcessTouch;
 * that finds the object under the point with Raycast and goes on to press, move or release
 * handling. The touch records keep the pressed and dragged objects between frames, while the
 * current camera, hover and selection are static and shared by all cameras. A release is handled
 * as a move first, so its last distance counts.
 */
#include "platform/ui/UICamera.h"

#include <algorithm>
#include <climits>

#include "platform/engine/Collider.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidget.h"

namespace ui {
namespace {

// The best candidate of a search so far; depth has meaning only once go is set.
struct Hit {
    engine::GameObject* go = nullptr;
    UIWidget::RaycastDepth depth;
};

// The draw order of an object for touches: its own widget, else the lowest of its children's.
UIWidget::RaycastDepth DepthOf(engine::GameObject& go, const UIPanel& panel) {
    if (const UIWidget* w = go.GetComponent<UIWidget>()) return w->raycastDepth();
    int lowest = INT_MAX;
    for (const UIWidget* w : go.GetComponentsInChildren<UIWidget>())
        lowest = std::min(lowest, w->depth);
    // A collider with no widget at all gets the lowest depth, so it loses to the widgets of the
    // same panel.
    return {panel.depth(), lowest == INT_MAX ? INT_MIN : lowest};
}

bool Contains(const engine::BoxCollider& box, engine::Vector3 world) {
    const engine::Transform* t = box.GetTransform();
    const engine::Vector3 h = box.size * 0.5f;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    // All four corners are needed, since a rotation or a negative scale changes which of them is
    // lowest or highest. The test then uses only x and y in world space.
    for (const engine::Vector3 local :
         {box.center - h, box.center + h, box.center + engine::Vector3{h.x, -h.y, 0},
          box.center + engine::Vector3{-h.x, h.y, 0}}) {
        const engine::Vector3 w = t->TransformPoint(local);
        minX = first ? w.x : std::min(minX, w.x);
        maxX = first ? w.x : std::max(maxX, w.x);
        minY = first ? w.y : std::min(minY, w.y);
        maxY = first ? w.y : std::max(maxY, w.y);
        first = false;
    }
    return world.x >= minX && world.x <= maxX && world.y >= minY && world.y <= maxY;
}

// Virtual pixels for one screen pixel; without a root the two are taken as equal.
float PixelSize() {
    const UIRoot* root = UIRoot::Find();
    return root ? root->pixelSizeAdjustment() : 1.0f;
}

bool ShownByPanels(const engine::GameObject& go, engine::Vector3 world) {
    // One panel that hides the point is enough, so an object in a nested panel takes no touches
    // outside an outer panel's view.
    for (const UIPanel* p : go.GetComponentsInParent<UIPanel>())
        if (!p->IsVisible(world)) return false;
    return true;
}

void Walk(engine::GameObject& go, engine::Vector3 world, Hit& best) {
    // An inactive object ends the search for its whole subtree.
    if (!go.ActiveInHierarchy()) return;
    for (const engine::BoxCollider* box : go.GetComponents<engine::BoxCollider>()) {
        if (!box->enabled || !Contains(*box, world)) continue;
        const UIPanel* panel = go.GetComponentInParent<UIPanel>();
        if (!panel || !ShownByPanels(go, world)) continue;
        const UIWidget::RaycastDepth d = DepthOf(go, *panel);
        // Parents are visited before children and siblings in order, so the equal case lets the
        // later object win.
        if (!best.go || d >= best.depth) best = {&go, d};
        // The depth belongs to the object, not to the box, so one box that holds the point settles
        // it.
        break;
    }
    for (engine::Transform* child : go.GetTransform()->Children())
        Walk(*child->GetGameObject(), world, best);
}

}  // namespace

UICamera::Injected& UICamera::Pending() {
    static Injected pending;
    return pending;
}

UICamera* UICamera::current() {
    // The world is searched only while no camera is remembered, and the one found is kept.
    if (!s_current) {
        if (engine::World* world = engine::World::CurrentOrNull())
            s_current = world->FindObjectOfType<UICamera>();
    }
    return s_current.Get();
}

engine::Camera* UICamera::currentCamera() {
    UICamera* cam = current();
    return cam ? cam->GetComponent<engine::Camera>() : nullptr;
}

bool UICamera::IsPressed(const engine::GameObject* go) {
    const UICamera* cam = current();
    if (!cam || !go) return false;
    // A finger's record exists only while it is held, so a match is enough; the mouse record stays
    // after release and needs the button state too.
    for (const MouseOrTouch& t : cam->m_touches)
        if (t.pressed.Get() == go) return true;
    return cam->m_mouse && cam->m_mouseDown && cam->m_mouse->pressed.Get() == go;
}

bool UICamera::Notify(engine::GameObject* go, std::string_view funcName, const std::any& argument) {
    // Callers pass the objects of their references unchecked, so null ends here.
    if (!go || !go->IsAlive() || !go->ActiveInHierarchy()) return false;
    return go->SendMessage(funcName, argument, engine::SendMessageOptions::DontRequireReceiver);
}

engine::Vector3 UICamera::ScreenToWorldPoint(engine::Vector2 screenPos) const {
    const engine::DeviceFacts& d = engine::Application::Device();
    const float s = PixelSize();
    const engine::Vector3 origin = GetTransform()->Position();
    // Measured from the screen's centre: on a screen 1000 wide with a pixel size of 2 and the
    // camera at x 0, screen x 750 becomes (750 - 500) * 2 = 500. WorldToScreenPoint reverses these
    // steps.
    return {origin.x + (screenPos.x - static_cast<float>(d.screenWidth) * 0.5f) * s,
            origin.y + (screenPos.y - static_cast<float>(d.screenHeight) * 0.5f) * s, 0};
}

engine::Vector2 UICamera::WorldToScreenPoint(engine::Vector3 worldPos) const {
    const engine::DeviceFacts& d = engine::Application::Device();
    const float s = PixelSize();
    const engine::Vector3 origin = GetTransform()->Position();
    return {(worldPos.x - origin.x) / s + static_cast<float>(d.screenWidth) * 0.5f,
            (worldPos.y - origin.y) / s + static_cast<float>(d.screenHeight) * 0.5f};
}

engine::GameObject* UICamera::Raycast(engine::Vector2 screenPos) {
    const UICamera* cam = current();
    engine::World* world = engine::World::CurrentOrNull();
    if (!cam || !world) return nullptr;
    const engine::Vector3 point = cam->ScreenToWorldPoint(screenPos);
    Hit best;
    std::vector<engine::Scene*> scenes = world->LoadedScenes();
    // Walked last, so its objects win over those of the loaded scenes at equal depth.
    scenes.push_back(&world->SurvivalScene());
    for (const engine::Scene* scene : scenes)
        for (engine::GameObject* root : scene->GetRootGameObjects())
            Walk(*root, point, best);
    return best.go;
}

void UICamera::InjectTouch(int fingerId, engine::Vector2 screenPos, engine::TouchPhase phase) {
    Injected& p = Pending();
    const std::int64_t frame = engine::Time::FrameCount();
    // Touches injected in one frame add up to one list, which is handed over whole on each call. A
    // new frame starts an empty list, so old touches aren't sent again.
    if (p.frame != frame) {
        p.touches.clear();
        p.frame = frame;
    }
    // A finger has one entry in a frame, and the latest call replaces the earlier one.
    std::erase_if(p.touches, [fingerId](const engine::Touch& t) { return t.fingerId == fingerId; });
    p.touches.push_back(engine::Touch{fingerId, screenPos, {}, phase});
    engine::Input::InjectTouches(p.touches);
}

void UICamera::InjectMouse(engine::Vector2 screenPos, bool buttonDown) {
    Injected& p = Pending();
    // Only the last state before the next Update counts: a press and a release injected together
    // leave just the release, and no click follows.
    p.mousePos = screenPos;
    p.mouseDown = buttonDown;
}

void UICamera::InjectScroll(float delta) {
    // Several calls before the next Update are summed into one OnScroll.
    Pending().scroll += delta;
}

void UICamera::InjectBackKey() {
    engine::Input::InjectKeyDown(engine::KeyCode::Escape);
    engine::Input::InjectKeyUp(engine::KeyCode::Escape);
}

void UICamera::Awake() {
    // The first camera stays current until the Update of another one takes over.
    if (!s_current) s_current = this;
}

void UICamera::OnEnable() {
    if (!s_current) s_current = this;
}

void UICamera::OnDestroy() {
    // Another camera that has become current is left in place.
    if (s_current.Get() == this) s_current = nullptr;
}

UICamera::MouseOrTouch& UICamera::TouchById(int id) {
    for (MouseOrTouch& t : m_touches)
        if (t.id == id) return t;
    // Growing the vector can move its records, so a reference from an earlier call must not be
    // used after this.
    m_touches.push_back(MouseOrTouch{});
    m_touches.back().id = id;
    return m_touches.back();
}

void UICamera::Update() {
    // Raycast works through current(), so this must be set before input is routed.
    s_current = this;
    engine::Input::SetMultiTouchEnabled(allowMultiTouch);

    const int count = engine::Input::TouchCount();
    for (int i = 0; i < count; ++i) {
        const engine::Touch t = engine::Input::GetTouch(i);
        ProcessFinger(t.fingerId, t.position, t.phase);
    }
    // A window's pointer events come one by one: a press and its release in one frame make a click.
    for (const engine::PointerEvent& e : engine::Input::PointerEvents()) {
        if (e.id != engine::PointerEvent::kMousePointer) {
            ProcessFinger(e.id, e.position, e.phase);
            continue;
        }
        // A pointer event that neither begins nor ends a press keeps the button as it was.
        bool down = m_mouseDown;
        if (e.phase == engine::TouchPhase::Began) down = true;
        if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Canceled) down = false;
        ProcessMouse(e.position, down);
    }

    Injected& p = Pending();
    if (p.mousePos) {
        const engine::Vector2 pos = *p.mousePos;
        // Cleared before delivery, so a position that a handler injects meanwhile is kept for the
        // next Update.
        p.mousePos.reset();
        ProcessMouse(pos, p.mouseDown);
    }
    if (p.scroll != 0) {
        const float scroll = p.scroll;
        p.scroll = 0;
        // Comes after the mouse was handled, so the scroll goes to the object hovered now.
        Notify(s_hovered.Get(), "OnScroll", scroll);
    }
}

void UICamera::ProcessFinger(int id, engine::Vector2 pos, engine::TouchPhase phase) {
    const bool known =
        std::any_of(m_touches.begin(), m_touches.end(), [&](const MouseOrTouch& m) { return m.id == id; });
    if (!known && phase != engine::TouchPhase::Began) return;  // never pressed here
    // With multi-touch off, a second finger is ignored while the first is held. Its later phases
    // are dropped too, since it never gets a record.
    if (!known && !allowMultiTouch && !m_touches.empty()) return;
    s_currentScheme = ControlScheme::Touch;
    ProcessTouch(TouchById(id), pos, phase, false);
}

void UICamera::ProcessMouse(engine::Vector2 pos, bool down) {
    s_currentScheme = ControlScheme::Mouse;
    if (!m_mouse) {
        m_mouse = MouseOrTouch{};
        m_mouse->id = kMouseId;
        // Both positions start at the first point seen, so the mouse doesn't appear to leap from
        // the origin.
        m_mouse->pos = m_mouse->lastPos = pos;
    }
    // Stationary stands for a free mouse, even a moving one, which only hovers. A held mouse
    // always counts as Moved; ProcessMove drops it when the distance is zero.
    engine::TouchPhase phase = engine::TouchPhase::Stationary;
    if (down && !m_mouseDown)
        phase = engine::TouchPhase::Began;
    else if (!down && m_mouseDown)
        phase = engine::TouchPhase::Ended;
    else if (down)
        phase = engine::TouchPhase::Moved;
    // Set before messages go out, so IsPressed already sees the new button state inside a handler.
    m_mouseDown = down;
    if (phase == engine::TouchPhase::Stationary) {
        m_mouse->lastPos = m_mouse->pos;
        m_mouse->pos = pos;
        ProcessHover(pos);
    } else {
        ProcessTouch(*m_mouse, pos, phase, true);
        // Hover is left alone while the button is held and is brought up to date at the release.
        if (phase == engine::TouchPhase::Ended) ProcessHover(pos);
    }
}

void UICamera::ProcessHover(engine::Vector2 pos) {
    engine::GameObject* under = Raycast(pos);
    if (under == s_hovered.Get()) return;
    // The old object is told first; hoveredObject changes before the new one hears of it.
    Notify(s_hovered.Get(), "OnHover", false);
    s_hovered = under;
    Notify(under, "OnHover", true);
}

void UICamera::ProcessTouch(MouseOrTouch& touch, engine::Vector2 pos, engine::TouchPhase phase,
                            bool isMouse) {
    // A press starts with no movement, although the mouse record may still hold a point from
    // elsewhere.
    touch.lastPos = phase == engine::TouchPhase::Began ? pos : touch.pos;
    touch.pos = pos;
    s_lastEventPosition = pos;
    s_lastWorldPosition = ScreenToWorldPoint(pos);
    s_currentTouch = &touch;
    // Saved before the new search, because ProcessMove needs both objects to tell when a drag
    // crosses from one to another.
    engine::GameObject* previous = touch.current.Get();
    touch.current = Raycast(pos);
    switch (phase) {
        case engine::TouchPhase::Began:
            ProcessPress(touch);
            break;
        case engine::TouchPhase::Moved:
        case engine::TouchPhase::Stationary:
            ProcessMove(touch, previous, isMouse);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            ProcessMove(touch, previous, isMouse);
            ProcessRelease(touch, isMouse);
            break;
    }
    // Cleared before the record is erased, as it points into m_touches.
    s_currentTouch = nullptr;
    if (!isMouse && (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Canceled)) {
        // Copied because touch refers to an element that the erasing moves or destroys.
        const int id = touch.id;
        std::erase_if(m_touches, [id](const MouseOrTouch& m) { return m.id == id; });
    }
}

void UICamera::ProcessPress(MouseOrTouch& touch) {
    touch.pressed = touch.current;
    // The mouse record is reused, so what the last press left must be reset.
    touch.dragged = nullptr;
    touch.dragStarted = false;
    touch.delta = touch.totalDelta = {};
    touch.pressTime = engine::Time::UnscaledTime();
    engine::GameObject* pressed = touch.pressed.Get();
    Notify(pressed, "OnPress", true);
    // A press on empty space also clears the selection.
    if (pressed != s_selected.Get()) {
        Notify(s_selected.Get(), "OnSelect", false);
        s_selected = pressed;
        Notify(pressed, "OnSelect", true);
    }
}

void UICamera::ProcessMove(MouseOrTouch& touch, engine::GameObject* previous, bool isMouse) {
    const float s = PixelSize();
    touch.delta = (touch.pos - touch.lastPos) * s;
    // Without movement no drag message is sent, even if another object has come under the touch.
    if (touch.delta == engine::Vector2{}) return;
    touch.totalDelta = touch.totalDelta + touch.delta;
    engine::GameObject* pressed = touch.pressed.Get();
    if (!pressed) return;
    if (!touch.dragStarted) {
        const float threshold = isMouse ? mouseDragThreshold : touchDragThreshold;
        // The sum keeps its direction, so 30 right and 30 left make 0. With a threshold of 40,
        // steps of 25 and 20 the same way start the drag on the second, and the first OnDrag
        // carries 45.
        if (touch.totalDelta.Magnitude() < threshold) return;
        touch.dragStarted = true;
        touch.dragged = pressed;
        Notify(pressed, "OnDragStart");
        // The drag carries the whole way the touch went before it became one.
        touch.delta = touch.totalDelta;
        // If the touch had already slid off before the drag began, the pressed object still gets
        // its OnDragOut.
        previous = pressed;
    }
    engine::GameObject* dragged = touch.dragged.Get();
    if (touch.current.Get() != previous) {
        Notify(previous, "OnDragOut", dragged);
        Notify(touch.current.Get(), "OnDragOver", dragged);
    }
    Notify(dragged, "OnDrag", touch.delta);
}

void UICamera::ProcessRelease(MouseOrTouch& touch, bool isMouse) {
    engine::GameObject* pressed = touch.pressed.Get();
    engine::GameObject* under = touch.current.Get();
    if (touch.dragStarted) {
        engine::GameObject* dragged = touch.dragged.Get();
        // Handlers see the order OnDrop, OnDragEnd, OnPress with false, then OnClick; an object is
        // never dropped on itself.
        if (under && under != dragged) Notify(under, "OnDrop", dragged);
        Notify(dragged, "OnDragEnd");
    }
    Notify(pressed, "OnPress", false);
    const float threshold = isMouse ? mouseClickThreshold : touchClickThreshold;
    // Drag and click don't exclude each other: with the mouse defaults of 4 and 10, a move of 6
    // sends the drag messages and then OnClick as well.
    if (pressed && under == pressed && touch.totalDelta.Magnitude() < threshold) Notify(pressed, "OnClick");
    touch.pressed = nullptr;
    touch.dragged = nullptr;
    touch.dragStarted = false;
}

std::unique_ptr<engine::Component> UICamera::Clone() const {
    auto copy = std::make_unique<UICamera>();
    CopyEnabledTo(*copy);
    // Only the settings are copied; the clone starts with no touches and no mouse state.
    copy->allowMultiTouch = allowMultiTouch;
    copy->touchDragThreshold = touchDragThreshold;
    copy->touchClickThreshold = touchClickThreshold;
    copy->mouseDragThreshold = mouseDragThreshold;
    copy->mouseClickThreshold = mouseClickThreshold;
    return copy;
}

}  // namespace ui
