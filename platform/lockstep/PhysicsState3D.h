#pragma once
// Frame state of the physics: the collider pairs that touched after the last step, kept in the
// frame heap so that copies and rollbacks carry them.

#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/PhysicsContacts3D.h"

namespace lockstep {

class FrameSerializer;

struct PhysicsState3D {
    Ptr ContactsPtr{};  // QList<ContactPair3D>, sorted

    static void Serialize(void* value, FrameSerializer& s);
    static void SerializeContactPair(void* value, FrameSerializer& s);
};

}  // namespace lockstep
