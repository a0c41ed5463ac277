#pragma once
// Small builders shared by the physics tests.

#include <cmath>
#include <cstdint>

#include "platform/lockstep/PhysicsMath.h"

namespace lockstep::testing {

// Test literals only: a decimal rounded to the nearest raw unit.
inline FP F(double v) {
    return physics::FromRaw(static_cast<int64_t>(std::llround(v * 65536.0)));
}
inline FPVector3 V(double x, double y, double z) {
    return physics::Vec(F(x), F(y), F(z));
}
inline double D(FP v) {
    return static_cast<double>(physics::Raw(v)) / 65536.0;
}

// Rotation about the Y axis by the given degrees (built from doubles: test set-up only).
inline FPQuaternion YawDegrees(double degrees) {
    const double half = degrees * 3.14159265358979323846 / 360.0;
    FPQuaternion q = physics::IdentityQ();
    q.Y = F(std::sin(half));
    q.W = F(std::cos(half));
    return q;
}
inline FPQuaternion RollDegrees(double degrees) {
    const double half = degrees * 3.14159265358979323846 / 360.0;
    FPQuaternion q = physics::IdentityQ();
    q.Z = F(std::sin(half));
    q.W = F(std::cos(half));
    return q;
}

}  // namespace lockstep::testing
