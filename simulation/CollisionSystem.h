#pragma once
// Position 9: signals only. Routes the physics contacts of characters to the agent and the character
// controller's contacts to the movement.

#include "platform/lockstep/PhysicsSignals3D.h"
#include "platform/lockstep/SystemBase.h"
#include "simulation/FieldTypes.h"

namespace sim {

using ContactInfo3D = lockstep::ContactInfo3D;

class CollisionSystem final : public lockstep::SystemSignalsOnly,
                              public lockstep::ISignalOnCollisionEnter3D,
                              public lockstep::ISignalOnCollisionExit3D,
                              public lockstep::ISignalOnTriggerEnter3D,
                              public lockstep::ISignalOnTrigger3D,
                              public lockstep::ISignalOnTriggerExit3D,
                              public lockstep::ICharacterController3DCallbacks {
public:
    // The shape user tag of a character's own collider.
    static constexpr int32_t PlayerShapeTag = 7;

    CollisionSystem() : SystemSignalsOnly("CollisionSystem") {}

    void OnCollisionEnter3D(lockstep::Frame& f, const ContactInfo3D& info) override;
    void OnCollisionExit3D(lockstep::Frame& f, const ContactInfo3D& info) override;
    void OnTriggerEnter3D(lockstep::Frame& f, const ContactInfo3D& info) override;
    void OnTrigger3D(lockstep::Frame& f, const ContactInfo3D& info) override;
    void OnTriggerExit3D(lockstep::Frame& f, const ContactInfo3D& info) override;
    // Whether the character controller collides with what it touched.
    bool OnCharacterCollision3D(lockstep::Frame& f, EntityRef character, const lockstep::Hit3D& hit) override;
    void OnCharacterTrigger3D(lockstep::Frame& f, EntityRef character, const lockstep::Hit3D& hit) override {
        (void)f, (void)character, (void)hit;
    }
};

}  // namespace sim
