/*
 * Passes each physics contact on to the Agent component of the entity it names, and the character
 * controller's contacts to that entity's PlayerMove. The handlers keep no state, and an entity
 * without the component drops the signal. Enter and stay contacts count only when they come from
 * the shape tagged PlayerShapeTag, while exits pass for any shape.
 */
#include "simulation/CollisionSystem.h"

#include "simulation/Agent.h"
#include "simulation/Frame.h"
#include "simulation/PlayerMove.h"

namespace sim {

void CollisionSystem::OnCollisionEnter3D(lockstep::Frame& f, const ContactInfo3D& info) {
    if (info.ShapeUserTag != PlayerShapeTag) return;
    if (Agent* agent = f.GetPointer<Agent>(info.Entity))
        agent->OnCollisionEnter3D(static_cast<Frame&>(f), info);
}

// There is no tag test on exits, so the agent can be told of an exit whose enter was filtered out
// above.
void CollisionSystem::OnCollisionExit3D(lockstep::Frame& f, const ContactInfo3D& info) {
    if (Agent* agent = f.GetPointer<Agent>(info.Entity))
        agent->OnCollisionExit3D(static_cast<Frame&>(f), info);
}

void CollisionSystem::OnTriggerEnter3D(lockstep::Frame& f, const ContactInfo3D& info) {
    if (info.ShapeUserTag != PlayerShapeTag) return;
    if (Agent* agent = f.GetPointer<Agent>(info.Entity))
        agent->OnTriggerEnter3D(static_cast<Frame&>(f), info);
}

void CollisionSystem::OnTrigger3D(lockstep::Frame& f, const ContactInfo3D& info) {
    if (info.ShapeUserTag != PlayerShapeTag) return;
    if (Agent* agent = f.GetPointer<Agent>(info.Entity)) agent->OnTrigger3D(static_cast<Frame&>(f), info);
}

void CollisionSystem::OnTriggerExit3D(lockstep::Frame& f, const ContactInfo3D& info) {
    if (Agent* agent = f.GetPointer<Agent>(info.Entity)) agent->OnTriggerExit3D(static_cast<Frame&>(f), info);
}

// Without a PlayerMove nothing can object to the contact, so the answer is true and the controller
// collides.
bool CollisionSystem::OnCharacterCollision3D(lockstep::Frame& f, EntityRef character,
                                             const lockstep::Hit3D& hit) {
    PlayerMove* move = f.GetPointer<PlayerMove>(character);
    return move ? move->OnCharacterCollision3D(static_cast<Frame&>(f), character, hit) : true;
}

}  // namespace sim
