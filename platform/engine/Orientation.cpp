/*
 * Builds quaternions from directions and does small angle, vector and scalar steps, with no state
 * of its own. LookRotation makes an orthonormal basis out of two directions and has FromBasis turn
 * it into a quaternion, while AngleAxis uses the half-angle form directly. Neither needs unit
 * input, and a main direction that normalizes to zero gives the identity early.
 */
#include "platform/engine/Orientation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// The rotation whose matrix has the columns x, y and z (an orthonormal, left-handed basis).
Quaternion FromBasis(Vector3 x, Vector3 y, Vector3 z) {
    const float trace = x.x + y.y + z.z;
    Quaternion q;
    // The branch picks a component that is well away from zero to take from the square root, since
    // the other three are divided by it. For the identity the trace is 3, so s is 0.25 and w comes
    // out as 1.
    if (trace > 0) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        q = {(y.z - z.y) * s, (z.x - x.z) * s, (x.y - y.x) * s, 0.25f / s};
    } else if (x.x > y.y && x.x > z.z) {
        const float s = 2.0f * std::sqrt(1.0f + x.x - y.y - z.z);
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (y.y > z.z) {
        const float s = 2.0f * std::sqrt(1.0f + y.y - x.x - z.z);
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        const float s = 2.0f * std::sqrt(1.0f + z.z - x.x - y.y);
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}
}  // namespace

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 z = forward.Normalized();
    if (z == Vector3::Zero()) return Quaternion::Identity();
    Vector3 x = Vector3::Cross(up, z).Normalized();
    // A zero `up` lands here too. The 0.9 bound keeps the substitute axis from being nearly
    // parallel to z, where the cross product would vanish again.
    if (x == Vector3::Zero()) {
        // Up along forward: any side axis will do; take the one from the world's right or forward.
        x = Vector3::Cross(std::fabs(z.y) < 0.9f ? Vector3::Up() : Vector3::Forward(), z).Normalized();
    }
    const Vector3 y = Vector3::Cross(z, x);
    return FromBasis(x, y, z);
}

Quaternion AngleAxis(float degrees, Vector3 axis) {
    const Vector3 a = axis.Normalized();
    if (a == Vector3::Zero()) return Quaternion::Identity();
    const float h = degrees * kDegToRad * 0.5f;
    const float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

float Angle(Vector3 from, Vector3 to) {
    const float d = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (d < 1e-15f) return 0;
    // Rounding can push the cosine of parallel directions just past 1, where acos gives NaN.
    return std::acos(std::clamp(Vector3::Dot(from, to) / d, -1.0f, 1.0f)) * kRadToDeg;
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    const Vector3 delta = target - current;
    const float dist = delta.Magnitude();
    if (dist <= maxDelta || dist == 0) return target;
    return current + delta / dist * maxDelta;
}

float WrapAngle180(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    // fmod keeps the sign and leaves a value in (-360, 360), so one turn is enough: 270 becomes
    // -90, and -180 becomes 180.
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace engine
