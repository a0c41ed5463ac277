#pragma once
// A scroll view on the object of a clipping panel: drags, the wheel and momentum move the panel's
// content under its clip region; springs bring it back within its bounds. The rules are written
// down in README.md ("Scroll semantics").
//
// The client's additions: `scrollEnabled` (press and drag do nothing while it is clear), three move
// hooks with empty bodies (OnMoveScroll twice and OnIndexMoveScroll) and the overridable
// `canMoveContent` query.

#include <optional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UIBounds.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UIWidget.h"

namespace ui {

class UIPanel;

class UIScrollView : public engine::Behaviour {
public:
    enum class Movement { Horizontal, Vertical, Unrestricted, Custom };
    enum class DragEffect { None, Momentum, MomentumAndSpring };

    Movement movement = Movement::Horizontal;
    DragEffect dragEffect = DragEffect::MomentumAndSpring;
    bool restrictWithinPanel = true;
    bool disableDragIfFits = false;
    bool smoothDragStart = true;
    float scrollWheelFactor = 0.25f;
    float momentumAmount = 35;
    float dampenStrength = 9;
    engine::Vector2 customMovement{1, 0};
    UIWidget::Pivot contentPivot = UIWidget::Pivot::TopLeft;
    engine::Ref<UIProgressBar> horizontalScrollBar;
    engine::Ref<UIProgressBar> verticalScrollBar;

    bool scrollEnabled = true;
    virtual void OnMoveScroll(bool /*isNext*/) {}
    virtual void OnMoveScroll(int /*index*/, bool /*isForce*/) {}
    virtual void OnIndexMoveScroll(int /*index*/, bool /*isForce*/) {}

    engine::Event<> onDragStarted;
    engine::Event<> onDragFinished;
    engine::Event<> onStoppedMoving;

    UIPanel* panel() const;
    // The box around every active widget under the panel, in its local space (cached).
    virtual UIBounds bounds();
    void InvalidateBounds() { m_calculatedBounds = false; }
    bool canMoveHorizontally() const;
    bool canMoveVertically() const;
    virtual bool shouldMoveHorizontally();
    virtual bool shouldMoveVertically();
    virtual bool shouldMove();
    // Whether the content can move at all (nested views choose by it).
    virtual bool canMoveContent() { return shouldMove(); }
    bool isDragging() const { return m_pressed && m_dragStarted; }
    bool isPressed() const { return m_pressed; }
    engine::Vector3 currentMomentum() const { return m_momentum; }
    void currentMomentum(engine::Vector3 m) { m_momentum = m; }
    // The ignore-bar-callbacks mark: while set, a bar changed in code does not move the view.
    bool ignoreScrollbarCallbacks = false;

    // Moves the content by `relative` (panel position by it, clip offset against it).
    void MoveRelative(engine::Vector3 relative);
    // The same for a world-space amount.
    void MoveAbsolute(engine::Vector3 absolute);
    // Pulls the content back inside the view on the allowed axes; true when it had to move.
    bool RestrictWithinBounds(bool instant, bool horizontal = true, bool vertical = true);
    void DisableSpring();
    // Puts the content's pivot corner on the view's matching corner.
    virtual void ResetPosition();
    virtual void UpdateScrollbars(bool recalculateBounds);
    // Places the bars' values and sizes for the content against the view.
    void UpdateScrollbars(UIProgressBar* bar, float contentMin, float contentMax, float contentSize,
                          float viewSize, bool inverted);

    // Input, from the objects under the touch (a drag forwarder) or the view itself.
    virtual void Press(bool pressed);
    virtual void Drag(engine::Vector2 delta);
    void Scroll(float delta);
    void Pan(engine::Vector2 delta);

    bool OnMessage(std::string_view name, const std::any& argument) override;
    void Update() override;

protected:
    bool m_pressed = false;
    bool m_dragStarted = false;
    engine::Vector3 m_momentum;
    float m_scroll = 0;
    bool m_calculatedBounds = false;
    UIBounds m_bounds;
    std::optional<bool> m_shouldMove;  // cached until the bounds change
};

}  // namespace ui
