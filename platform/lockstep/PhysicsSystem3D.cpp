/*
 * Sets up the PhysicsState3D singleton on initialisation, then passes the frame to Physics3D::Step
 * on each update.
 */
#include "platform/lockstep/PhysicsSystem3D.h"

#include "platform/lockstep/Frame.h"
#include "platform/lockstep/Physics3D.h"
#include "platform/lockstep/PhysicsState3D.h"

namespace lockstep {

void PhysicsSystem3D::OnInit(Frame& frame) {
    (void)frame.GetOrAddSingleton<PhysicsState3D>();
}

void PhysicsSystem3D::Update(Frame& frame) {
    Physics3D::Step(frame);
}

}  // namespace lockstep
