#pragma once
// What a 3D contact signal tells a game system: the entity the signal is for, the other side, and the
// shape user tags of both colliders.

#include <cstdint>

#include "simulation/FieldTypes.h"

namespace sim {

struct ContactInfo3D {
    EntityRef Entity{};  // the side the signal is for
    EntityRef Other{};   // the other side; none for a static collider
    bool IsStatic = false;
    int32_t ShapeUserTag = 0;       // tag of the entity's own collider
    int32_t OtherShapeUserTag = 0;  // tag of the other collider
    int32_t OtherLayer = 0;         // layer of the other collider (statics)
};

}  // namespace sim
