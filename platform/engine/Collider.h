#pragma once
// Colliders of the view side: static shapes attached to scene objects (boxes, spheres and
// capsules), in the object's local space, used to tell what an object can be touched or hit by and
// for the casts of Physics.h.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Collider : public Component {
public:
    bool enabled = true;
    bool isTrigger = false;

protected:
    void CopyColliderTo(Collider& copy) const {
        copy.enabled = enabled;
        copy.isTrigger = isTrigger;
    }
};

class BoxCollider final : public Collider {
public:
    Vector3 center;
    Vector3 size = Vector3::One();
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<BoxCollider>();
        CopyColliderTo(*copy);
        copy->center = center;
        copy->size = size;
        return copy;
    }
};

class SphereCollider final : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<SphereCollider>();
        CopyColliderTo(*copy);
        copy->center = center;
        copy->radius = radius;
        return copy;
    }
};

// A capsule along its local axis `direction` (0 = x, 1 = y, 2 = z): `height` from end to end,
// hemispheres of `radius` included.
class CapsuleCollider final : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<CapsuleCollider>();
        CopyColliderTo(*copy);
        copy->center = center;
        copy->radius = radius;
        copy->height = height;
        copy->direction = direction;
        return copy;
    }
};

}  // namespace engine
