#include "simulation/CollisionSystem.h"

#include "simulation/Agent.h"
#include "simulation/ContactInfo3D.h"
#include "simulation/Frame.h"
#include "simulation/PlayerMove.h"

namespace sim {

void CollisionSystem::OnCollisionEnter3D(Frame& f, const ContactInfo3D& info) {
    if (info.ShapeUserTag != PlayerShapeTag) return;
    if (Agent* agent = f.TryGet<Agent>(info.Entity)) agent->OnCollisionEnter3D(f, info);
}

void CollisionSystem::OnCollisionExit3D(Frame& f, const ContactInfo3D& info) {
    if (Agent* agent = f.TryGet<Agent>(info.Entity)) agent->OnCollisionExit3D(f, info);
}

void CollisionSystem::OnTriggerEnter3D(Frame& f, const ContactInfo3D& info) {
    if (info.ShapeUserTag != PlayerShapeTag) return;
    if (Agent* agent = f.TryGet<Agent>(info.Entity)) agent->OnTriggerEnter3D(f, info);
}

void CollisionSystem::OnTrigger3D(Frame& f, const ContactInfo3D& info) {
    if (info.ShapeUserTag != PlayerShapeTag) return;
    if (Agent* agent = f.TryGet<Agent>(info.Entity)) agent->OnTrigger3D(f, info);
}

void CollisionSystem::OnTriggerExit3D(Frame& f, const ContactInfo3D& info) {
    if (Agent* agent = f.TryGet<Agent>(info.Entity)) agent->OnTriggerExit3D(f, info);
}

bool CollisionSystem::OnCharacterCollision3D(Frame& f, EntityRef character, const ContactInfo3D& hit) {
    PlayerMove* move = f.TryGet<PlayerMove>(character);
    return move ? move->OnCharacterCollision3D(f, character, hit) : true;
}

}  // namespace sim
