#pragma once
// A rigid body of the view side: the values a body carries. The view side simulates nothing; the
// match runs in the lockstep simulation.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Rigidbody final : public Component {
public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    Vector3 velocity;

    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<Rigidbody>();
        copy->mass = mass;
        copy->isKinematic = isKinematic;
        copy->useGravity = useGravity;
        copy->velocity = velocity;
        return copy;
    }
};

}  // namespace engine
