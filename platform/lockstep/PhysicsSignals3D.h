#pragma once
// The contact signals of the physics step, one interface per signal; a system that implements one
// hears it while it is enabled, in pipeline order. Each side of a pair hears its own signal.

#include "platform/lockstep/PhysicsContacts3D.h"

namespace lockstep {

class Frame;

using CollisionInfo3D = ContactInfo3D;
using TriggerInfo3D = ContactInfo3D;

class ISignalOnCollisionEnter3D {
public:
    virtual ~ISignalOnCollisionEnter3D() = default;
    virtual void OnCollisionEnter3D(Frame& frame, const CollisionInfo3D& info) = 0;
};

class ISignalOnCollisionExit3D {
public:
    virtual ~ISignalOnCollisionExit3D() = default;
    virtual void OnCollisionExit3D(Frame& frame, const CollisionInfo3D& info) = 0;
};

class ISignalOnTriggerEnter3D {
public:
    virtual ~ISignalOnTriggerEnter3D() = default;
    virtual void OnTriggerEnter3D(Frame& frame, const TriggerInfo3D& info) = 0;
};

class ISignalOnTrigger3D {
public:
    virtual ~ISignalOnTrigger3D() = default;
    virtual void OnTrigger3D(Frame& frame, const TriggerInfo3D& info) = 0;
};

class ISignalOnTriggerExit3D {
public:
    virtual ~ISignalOnTriggerExit3D() = default;
    virtual void OnTriggerExit3D(Frame& frame, const TriggerInfo3D& info) = 0;
};

// Contacts of a character controller while it moves: OnCharacterCollision3D answers whether the
// collider blocks the character.
class ICharacterController3DCallbacks {
public:
    virtual ~ICharacterController3DCallbacks() = default;
    virtual bool OnCharacterCollision3D(Frame& frame, EntityRef character, const Hit3D& hit) = 0;
    virtual void OnCharacterTrigger3D(Frame& frame, EntityRef character, const Hit3D& hit) = 0;
};

}  // namespace lockstep
