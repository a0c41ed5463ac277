/*
 * Gathers widget corners into a box in another object's local space, and works out how far a
 * rectangle must shift to respect an area.
 */
#include "platform/ui/UIBounds.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/ui/UIWidget.h"

namespace ui {

void UIBounds::Encapsulate(engine::Vector3 p) {
    // The first point replaces the zero box, so the origin isn't drawn into the result.
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void UIBounds::Encapsulate(const UIBounds& b) {
    if (b.empty) return;
    Encapsulate(b.min);
    Encapsulate(b.max);
}

UIBounds CalculateRelativeWidgetBounds(const engine::Transform& relativeTo, const engine::Transform& content,
                                       bool considerInactive) {
    UIBounds b;
    for (const UIWidget* w : content.GetGameObject()->GetComponentsInChildren<UIWidget>(considerInactive)) {
        // This also drops disabled widgets on active objects.
        if (!considerInactive && !w->IsActiveAndEnabled()) continue;
        for (const engine::Vector3& corner : w->worldCorners())
            b.Encapsulate(relativeTo.InverseTransformPoint(corner));
    }
    return b;
}

engine::Vector2 ConstrainRect(engine::Vector2 minRect, engine::Vector2 maxRect, engine::Vector2 minArea,
                              engine::Vector2 maxArea) {
    engine::Vector2 offset;
    const float contentX = maxRect.x - minRect.x, contentY = maxRect.y - minRect.y;
    const float areaX = maxArea.x - minArea.x, areaY = maxArea.y - minArea.y;
    // Content larger than the area gets an area widened on both sides by the excess. With content
    // 150 wide and an area 0..100, the area becomes -50..150: content at 20..170 is moved by -20,
    // content at -70..80 by +20.
    if (areaX < contentX) {
        const float diff = contentX - areaX;
        minArea.x -= diff;
        maxArea.x += diff;
    }
    if (areaY < contentY) {
        const float diff = contentY - areaY;
        minArea.y -= diff;
        maxArea.y += diff;
    }
    // The area is now at least as wide as the content, so at most one of the two corrections
    // applies on an axis.
    if (minRect.x < minArea.x) offset.x += minArea.x - minRect.x;
    if (maxRect.x > maxArea.x) offset.x -= maxRect.x - maxArea.x;
    if (minRect.y < minArea.y) offset.y += minArea.y - minRect.y;
    if (maxRect.y > maxArea.y) offset.y -= maxRect.y - maxArea.y;
    return offset;
}

}  // namespace ui
