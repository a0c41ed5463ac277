/*
 * Turns prototype data into live components: each AddToEntity builds a value from its fields,
 * stores it on the entity with Frame::Set and returns that call's result.
 */
#include "platform/lockstep/PhysicsPrototypes.h"

#include "platform/lockstep/Frame.h"
#include "platform/lockstep/Transform3D.h"

namespace lockstep {

bool Transform3D_Prototype::AddToEntity(Frame& frame, EntityRef entity, const MaterializeContext&) const {
    Transform3D t;
    t.Position = Position;
    t.Rotation = Rotation;
    return frame.Set(entity, t);
}

bool PhysicsCollider3D_Prototype::AddToEntity(Frame& frame, EntityRef entity,
                                              const MaterializeContext&) const {
    // Works on a copy because SetShape changes the collider, while the const prototype may be
    // applied again.
    PhysicsCollider3D collider = Value;
    collider.SetShape(frame.Context(), Shape);
    return frame.Set(entity, collider);
}

bool PhysicsBody3D_Prototype::AddToEntity(Frame& frame, EntityRef entity, const MaterializeContext&) const {
    return frame.Set(entity, Value);
}

bool CharacterController3D_Prototype::AddToEntity(Frame& frame, EntityRef entity,
                                                  const MaterializeContext&) const {
    CharacterController3D controller;
    if (const auto* config = frame.FindAsset<CharacterController3DConfig>(Config.Id)) {
        controller.Init(*config);
    } else {
        // Without the config asset only the reference is kept and Init does not run.
        controller.Config = Config;
    }
    return frame.Set(entity, controller);
}

}  // namespace lockstep
