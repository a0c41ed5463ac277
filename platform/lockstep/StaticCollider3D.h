#pragma once
// A collider of the map that belongs to no entity: floors, walls, water and out-of-range volumes.

#include <cstdint>
#include <string>

#include "platform/lockstep/Shape3D.h"

namespace lockstep {

struct StaticCollider3D {
    std::string Name;
    Shape3D Shape;
    FPVector3 Position = physics::Zero3();
    FPQuaternion Rotation = physics::IdentityQ();
    int32_t Layer = 0;
    bool IsTrigger = false;
};

}  // namespace lockstep
