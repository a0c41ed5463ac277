#pragma once
// Rotations and angles built from directions, in the engine's conventions (left-handed, y up,
// degrees): looking along a direction, turning about an axis, the angle between two directions,
// and the small scalar and vector steps that cameras and controllers use.

#include "platform/engine/Math.h"

namespace engine {

// The rotation that turns the z axis onto `forward` and the y axis as near to `up` as it can go.
// A zero forward gives the identity; an up along forward is replaced by another axis.
[[nodiscard]] Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
// A turn of `degrees` about `axis` (clockwise seen from the axis' tip in this left-handed frame, as
// Euler angles turn). A zero axis gives the identity.
[[nodiscard]] Quaternion AngleAxis(float degrees, Vector3 axis);
// The unsigned angle in degrees between two directions; 0 when either is (nearly) zero.
[[nodiscard]] float Angle(Vector3 from, Vector3 to);
// `current` moved straight towards `target` by at most `maxDelta`.
[[nodiscard]] Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
// An angle in degrees brought into (-180, 180].
[[nodiscard]] float WrapAngle180(float degrees);
[[nodiscard]] float Clamp01(float v);
[[nodiscard]] inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
[[nodiscard]] inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    const float c = Clamp01(t);
    return a + (b - a) * c;
}

}  // namespace engine
