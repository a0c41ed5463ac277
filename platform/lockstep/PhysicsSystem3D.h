#pragma once
// The framework's 3D physics system: runs the contact step once per tick.

#include "platform/lockstep/SystemBase.h"

namespace lockstep {

class PhysicsSystem3D final : public SystemMainThread {
public:
    PhysicsSystem3D() : SystemMainThread("Physics3D") {}
    void Update(Frame& frame) override;
};

}  // namespace lockstep
