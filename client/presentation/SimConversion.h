#pragma once
// The simulation's fixed-point vectors and rotations as the views' floats.

#include "platform/engine/Math.h"
#include "platform/lockstep/FPQuaternion.h"
#include "platform/lockstep/FPVector3.h"

namespace client {

[[nodiscard]] inline engine::Vector3 ToVector3(const lockstep::FPVector3& v) noexcept {
    return {v.X.AsFloat(), v.Y.AsFloat(), v.Z.AsFloat()};
}

[[nodiscard]] inline engine::Quaternion ToQuaternion(const lockstep::FPQuaternion& q) noexcept {
    return {q.X.AsFloat(), q.Y.AsFloat(), q.Z.AsFloat(), q.W.AsFloat()};
}

}  // namespace client
