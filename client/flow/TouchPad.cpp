/*
 * Turns a touch's ray into a point on a drag plane, and a knob offset into a clamped position with
 * axis values. CastTouch asks the installed source for the current ray and passes it to
 * DragPlane::Hit; the caller builds the plane beforehand with Through. A missing source, a missing
 * ray and a missed plane all come out as nullopt.
 */
#include "client/flow/TouchPad.h"

#include <cmath>

namespace client {

DragPlane DragPlane::Through(engine::Vector3 point, engine::Quaternion reference) {
    engine::Vector3 n = reference * engine::Vector3(0, 0, -1);
    const float length = n.Magnitude();
    n = length > 0.00001f ? n * (1.0f / length) : engine::Vector3();
    return {n, -engine::Vector3::Dot(n, point)};
}

std::optional<engine::Vector3> DragPlane::Hit(const TouchRay& ray) const {
    const float along = engine::Vector3::Dot(ray.Direction, Normal);
    if (std::fabs(along) < 1e-6f) return std::nullopt;
    const float t = (-engine::Vector3::Dot(ray.Origin, Normal) - Distance) / along;
    // Written as a negation so that a NaN `t` is rejected too.
    if (!(t > 0)) return std::nullopt;
    return ray.Origin + ray.Direction * t;
}

PadClamp TouchPad::Clamp(engine::Vector3 local, float radius) {
    const float squared = local.x * local.x + local.y * local.y + local.z * local.z;
    // The length includes z: (3, 0, 4) with radius 4 has length 5, so x shrinks to 2.4 although it
    // would fit by itself.
    if (squared > radius * radius) {
        const float scale = radius / std::sqrt(squared);
        local.x *= scale;
        local.y *= scale;
    }
    local.z = 0;
    const float division = radius != 0 ? 1.0f / radius : 0;
    return {local, local.x * division, local.y * division};
}

std::optional<engine::Vector3> TouchPad::CastTouch(const DragPlane& plane) {
    if (!Touch().CurrentRay) return std::nullopt;
    const std::optional<TouchRay> ray = Touch().CurrentRay();
    if (!ray) return std::nullopt;
    return plane.Hit(*ray);
}

}  // namespace client
