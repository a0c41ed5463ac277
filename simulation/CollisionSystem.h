#pragma once
// Position 9: signals only. Routes the physics contacts of characters to the agent and the character
// controller's contacts to the movement.

#include "platform/lockstep/SystemBase.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;
struct ContactInfo3D;

class CollisionSystem final : public lockstep::SystemSignalsOnly {
public:
    CollisionSystem() : SystemSignalsOnly("CollisionSystem") {}

    // The shape user tag of a character's own collider.
    static constexpr int32_t PlayerShapeTag = 7;

    void OnCollisionEnter3D(Frame& f, const ContactInfo3D& info);
    void OnCollisionExit3D(Frame& f, const ContactInfo3D& info);
    void OnTriggerEnter3D(Frame& f, const ContactInfo3D& info);
    void OnTrigger3D(Frame& f, const ContactInfo3D& info);
    void OnTriggerExit3D(Frame& f, const ContactInfo3D& info);
    // Whether the character controller collides with what it touched.
    bool OnCharacterCollision3D(Frame& f, EntityRef character, const ContactInfo3D& hit);
    void OnCharacterTrigger3D(Frame& f, EntityRef character, const ContactInfo3D& hit) {
        (void)f, (void)character, (void)hit;
    }
};

}  // namespace sim
