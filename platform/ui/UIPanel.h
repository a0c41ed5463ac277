#pragma once
// A panel of the widget kit: it draws the widgets below it (down to the next panel) as one layer.
// Panels are drawn in ascending `depth` (ties by creation order); inside a panel its widgets are
// drawn in ascending widget depth (ties in hierarchy order, depth first). Touches see the same
// order: a widget of a deeper panel is above every widget of a shallower one.
//
// Clipping: a clipping panel shows only what lies inside its clip region, a rectangle in the
// panel's local space given by `baseClipRegion` (centre x, centre y, width, height) moved by the
// clip offset. A scroll view moves its content by moving the panel's object one way and the clip
// offset the other, so that the region stays where it is on screen (see README.md).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace ui {

class UIWidget;

class UIPanel : public engine::Behaviour {
public:
    enum class Clipping { None, TextureMask, SoftClip, ConstrainButDontClip };
    enum class RenderQueue { Automatic, StartAt, Explicit };

    float alpha = 1;
    Clipping clipping = Clipping::None;
    engine::Vector4 baseClipRegion{0, 0, 300, 200};
    engine::Vector2 clipSoftness{4, 4};
    // Where its draw calls sit in the renderer's queue: from `startingRenderQueue` in the order of
    // all panels (Automatic), from it for this panel alone (StartAt), or all at it (Explicit).
    RenderQueue renderQueue = RenderQueue::Automatic;
    int startingRenderQueue = 3000;
    int sortingOrder = 0;
    // Whether the panel hangs on other widgets by anchors, set by its template; the kit's layout of
    // anchors is the drawn screens' matter, so UpdateAnchors only announces the settled region.
    bool isAnchored = false;
    void UpdateAnchors() { onClipMove(this); }
    // Raised whenever the clip offset or the clip region moves.
    engine::Event<UIPanel*> onClipMove;

    int depth() const { return m_depth; }
    void depth(int value) { m_depth = value; }

    engine::Vector2 clipOffset() const { return m_clipOffset; }
    void clipOffset(engine::Vector2 value);
    // Moves the base clip region's centre (used by scroll views that reset their position).
    void SetClipRegionCentre(engine::Vector2 centre);

    // The panel clips what it draws (soft clip or texture mask).
    bool hasClipping() const { return clipping == Clipping::SoftClip || clipping == Clipping::TextureMask; }
    // The panel has a region that its content is kept within (every mode but None).
    bool hasCumulativeClipping() const { return clipping != Clipping::None; }
    // Alpha times the alpha of every panel above it.
    float finalAlpha() const;

    // The clip region after the clip offset, in the panel's local space; without clipping, the
    // root's whole screen around the clip offset.
    engine::Vector4 finalClipRegion() const;
    // Corners of the final clip region (0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right).
    std::array<engine::Vector3, 4> localCorners() const;
    std::array<engine::Vector3, 4> worldCorners() const;

    // Whether a world point lies inside the clip region (always without clipping).
    bool IsVisible(engine::Vector3 worldPoint) const;
    // Whether the widget's rectangle meets the clip region (always without clipping).
    bool IsVisible(const UIWidget& widget) const;

    // The move that brings the rectangle [min, max] (local space) inside the clip region, less the
    // softness of a soft clip.
    engine::Vector3 CalculateConstrainOffset(engine::Vector2 min, engine::Vector2 max) const;

    // The active widgets this panel draws, in draw order.
    std::vector<UIWidget*> Widgets() const;

    // Every active panel of the current world in draw order.
    static std::vector<UIPanel*> List();
    // Every widget of the current world in draw order: panel by panel, each panel's widgets.
    static std::vector<UIWidget*> DrawOrder();
    // Draw order of two panels: depth, then creation order.
    static bool DrawsBefore(const UIPanel& a, const UIPanel& b);

    void OnEnable() override;
    void OnDisable() override;
    std::unique_ptr<engine::Component> Clone() const override;

private:
    void CollectWidgets(const engine::Transform& t, std::vector<UIWidget*>& out) const;

    int m_depth = 0;
    engine::Vector2 m_clipOffset;
};

}  // namespace ui
