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

}  // namespace engine
