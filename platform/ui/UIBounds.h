#pragma once
// Boxes around widgets, relative to an object's local space, and the constrain offset that brings a
// rectangle inside an area (see README.md, "Scroll semantics").

#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"

namespace ui {

// An axis-aligned box; an empty one (no point added) is the zero box at the origin.
struct UIBounds {
    engine::Vector3 min, max;
    bool empty = true;
    engine::Vector3 size() const { return max - min; }
    engine::Vector3 center() const { return (min + max) * 0.5f; }
    engine::Vector3 extents() const { return size() * 0.5f; }
    void Encapsulate(engine::Vector3 p);
    void Encapsulate(const UIBounds& b);
};

// The box around the corners of every widget on `content` and below it, in `relativeTo`'s local
// space; widgets on inactive objects count only with `considerInactive`.
UIBounds CalculateRelativeWidgetBounds(const engine::Transform& relativeTo, const engine::Transform& content,
                                       bool considerInactive = false);

// The offset that brings [minRect, maxRect] inside [minArea, maxArea]: a rectangle larger than the
// area may not leave a gap at either edge; a smaller one may not cross an edge.
engine::Vector2 ConstrainRect(engine::Vector2 minRect, engine::Vector2 maxRect, engine::Vector2 minArea,
                              engine::Vector2 maxArea);

}  // namespace ui
