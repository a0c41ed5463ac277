#pragma once
// The framework's 3D physics system: runs the contact step once per tick.

#include "platform/lockstep/SystemBase.h"

namespace lockstep {

class PhysicsSystem3D final : public SystemMainThread {
public:
    PhysicsSystem3D() : SystemMainThread("Physics3D") {}
    // Makes the physics state before any game entity, so that its entity is the same on every run.
    void OnInit(Frame& frame) override;
    void Update(Frame& frame) override;
};

}  // namespace lockstep
