#pragma once
// Colliders of the view side: shapes attached to scene objects (boxes and spheres), used to tell
// what an object can be touched or hit by.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Collider : public Component {
public:
    bool enabled = true;
    bool isTrigger = false;
};

class BoxCollider final : public Collider {
public:
    Vector3 center;
    Vector3 size = Vector3::One();
};

class SphereCollider final : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
};

}  // namespace engine
