/*
 * Implements rotations and 4 x 4 transforms. Euler angles become quaternions, TRS turns a
 * quaternion into matrix columns, and matrix products chain transforms with the right-hand one
 * applied first. The matrix builders start from the default identity and write only the elements
 * that differ.
 */
#include "platform/engine/Math.h"

#include <numbers>

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float NormalizeAngle(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which lies outside the range.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

}  // namespace

// Holds for unit quaternions only; any other length distorts the result.
Vector3 operator*(Quaternion q, Vector3 v) {
    // v' = v + 2w(u x v) + 2u x (u x v), u the vector part of q.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Inverse() const {
    const float n = x * x + y * y + z * z + w * w;
    // A zero quaternion has no inverse, and dividing by n would give infinities or NaN.
    if (n <= 0) return Identity();
    return {-x / n, -y / n, -z / n, w / n};
}

Quaternion Quaternion::Euler(Vector3 euler) {
    const float hx = euler.x * kDegToRad * 0.5f;
    const float hy = euler.y * kDegToRad * 0.5f;
    const float hz = euler.z * kDegToRad * 0.5f;
    const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    // The rightmost factor acts first, giving z, then x, then y. EulerAngles relies on this order.
    return qy * qx * qz;
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz, so the element (1,2) of R is -sin(x).
    const float sinX = 2.0f * (w * x - y * z);
    float ex, ey, ez;
    // Also keeps asin away from inputs that rounding has pushed past 1. The snap to 90 begins at
    // about 89.7 degrees.
    if (std::fabs(sinX) >= 0.99999f) {
        // Gimbal lock: put all of the remaining turn into y.
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(2.0f * (w * y - x * z), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * kRadToDeg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return {NormalizeAngle(ex), NormalizeAngle(ey), NormalizeAngle(ez)};
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Matrix4x4 r;
    // Each column is where a unit axis lands after scaling and rotation; the bottom row stays 0,
    // 0, 0, 1.
    const Vector3 axes[3] = {rotation * Vector3::Right() * scale.x, rotation * Vector3::Up() * scale.y,
                             rotation * Vector3::Forward() * scale.z};
    for (int c = 0; c < 3; ++c) {
        r(0, c) = axes[c].x;
        r(1, c) = axes[c].y;
        r(2, c) = axes[c].z;
    }
    r(0, 3) = position.x;
    r(1, 3) = position.y;
    r(2, 3) = position.z;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float near, float far) {
    Matrix4x4 r;
    const float f = 1.0f / std::tan(fovY * kDegToRad * 0.5f);
    r(0, 0) = aspect > 0 ? f / aspect : f;
    r(1, 1) = f;
    // Near and far must differ. With near 1 and far 3 these two elements are 2 and -3: z = 1 gives
    // -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
    r(2, 2) = (far + near) / (far - near);
    r(2, 3) = -2.0f * far * near / (far - near);
    // Puts the camera-space z into w, which the later divide uses to shrink distant points.
    r(3, 2) = 1;
    r(3, 3) = 0;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float width, float height) {
    Matrix4x4 r;
    r(0, 0) = 2.0f / width;
    r(1, 1) = 2.0f / height;
    r(2, 2) = -1;
    // Moves the origin to the lower left corner: at width 800, x = 0 maps to -1, 400 to 0 and 800
    // to 1.
    r(0, 3) = -1;
    r(1, 3) = -1;
    return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a(row, k) * b(k, col);
            r(row, col) = sum;
        }
    return r;
}

Vector4 Matrix4x4::MultiplyPoint4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3),
            a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3)};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 v = MultiplyPoint4(p);
    // A point with w = 0 has no finite image, so it is returned undivided.
    const float w = v.w != 0 ? v.w : 1;
    return {v.x / w, v.y / w, v.z / w};
}

// Leaves out the fourth column, so translation does not affect directions.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

}  // namespace engine
