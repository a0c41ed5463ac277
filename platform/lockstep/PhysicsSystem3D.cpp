#include "platform/lockstep/PhysicsSystem3D.h"

#include "platform/lockstep/Physics3D.h"

namespace lockstep {

void PhysicsSystem3D::Update(Frame& frame) {
    Physics3D::Step(frame);
}

}  // namespace lockstep
