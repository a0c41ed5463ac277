// The frame serialisation of the physics components: every field in declaration order, through the
// frame serializer's bit stream, for the checksum and snapshots.

#include <algorithm>
#include <array>
#include <span>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/Frame.h"
#include "platform/lockstep/FrameSerializer.h"
#include "platform/lockstep/MapEntityLink.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "platform/lockstep/PhysicsState3D.h"
#include "platform/lockstep/Transform3D.h"

namespace lockstep {

namespace {

// Sends an enum as one byte in both directions. `count` is one past the largest accepted value:
// with 3, raw 0 to 2 pass, while a read 3 marks the stream as failed and becomes 0, so the field
// does not end up with a value outside its range.
template <class E>
void SerializeEnum(BitStream& stream, E& value, uint8_t count) {
    auto raw = static_cast<uint8_t>(value);
    stream.Serialize(raw);
    // Range check and write-back happen on reading alone, so writing leaves the component as it
    // was.
    if (stream.IsReading()) {
        if (raw >= count) {
            stream.SetError();
            raw = 0;
        }
        value = static_cast<E>(raw);
    }
}

void SerializePart(BitStream& stream, CompoundSubShape3D& part) {
    // A part accepts one type value fewer than a whole shape, for which SerializeShape passes 4:
    // raw 3 is valid there but refused here.
    SerializeEnum(stream, part.Type, 3);
    stream.Serialize(part.LocalPosition);
    stream.Serialize(part.LocalRotation);
    stream.Serialize(part.BoxExtents);
    stream.Serialize(part.SphereRadius);
}

// A collider's shape in the form a shape with its eight parts inline always had: the parts past the
// count are written as unused parts, and a stream with anything else there is refused. Read parts are
// taken into the run's table.
void SerializeShape(FrameSerializer& s, ColliderShape3D& shape) {
    BitStream& stream = s.Stream();
    Frame* frame = s.GetFrame();
    SerializeEnum(stream, shape.Type, 4);
    stream.Serialize(shape.CompoundCount);
    // Checked before use, because the count later becomes an index into the parts array and the
    // length of a subspan, both of which must stay within kMaxCompoundShapes.
    if (stream.IsReading() && shape.CompoundCount > Shape3D::kMaxCompoundShapes) {
        stream.SetError();
        shape.CompoundCount = 0;
    }
    stream.Serialize(shape.UserTag);
    stream.Serialize(shape.LocalPosition);
    stream.Serialize(shape.LocalRotation);
    stream.Serialize(shape.SphereRadius);
    stream.Serialize(shape.BoxExtents);
    static const CompoundSubShape3D kUnused{};
    if (stream.IsWriting()) {
        std::span<const CompoundSubShape3D> parts;
        // The id itself is not written: the parts it stands for are looked up and written by
        // value, so the bytes do not depend on how the table numbers them. A shape without an id
        // needs no frame.
        if (shape.CompoundId != 0) {
            if (frame == nullptr) {
                stream.SetError();
                return;
            }
            parts = frame->Context().Compounds().Parts(shape.CompoundId);
            // Taking more than the span holds would be undefined, hence the smaller of the two
            // sizes.
            parts = parts.first(std::min<size_t>(parts.size(), shape.CompoundCount));
        }
        for (size_t i = 0; i < static_cast<size_t>(Shape3D::kMaxCompoundShapes); ++i) {
            // A copy, since SerializePart takes a mutable reference and the table's parts are
            // const. With a count of 2, parts 0 and 1 come from the table and the rest are
            // kUnused.
            CompoundSubShape3D part = i < parts.size() ? parts[i] : kUnused;
            SerializePart(stream, part);
        }
        return;
    }
    std::array<CompoundSubShape3D, Shape3D::kMaxCompoundShapes> parts{};
    // The full array is read whatever the count, or the fields after the shape would be read from
    // the wrong place.
    for (CompoundSubShape3D& part : parts)
        SerializePart(stream, part);
    // Requiring defaults past the count leaves no ignored data in an accepted stream.
    for (size_t i = shape.CompoundCount; i < parts.size(); ++i) {
        const CompoundSubShape3D& part = parts[i];
        if (part.Type != kUnused.Type || part.LocalPosition != kUnused.LocalPosition ||
            part.LocalRotation != kUnused.LocalRotation || part.BoxExtents != kUnused.BoxExtents ||
            part.SphereRadius != kUnused.SphereRadius)
            stream.SetError();
    }
    // Cleared before the early returns, so an empty or failed read keeps no stale id.
    shape.CompoundId = 0;
    // Nothing from a failed stream is interned.
    if (stream.Error() || shape.CompoundCount == 0) return;
    if (frame == nullptr) {
        stream.SetError();
        return;
    }
    shape.CompoundId = frame->Context().Compounds().Intern(std::span(parts).first(shape.CompoundCount));
}

}  // namespace

// `value` must point to a Transform3D, as the cast is unchecked. The same calls read and write, so
// their order is the stream format.
void Transform3D::Serialize(void* value, FrameSerializer& s) {
    auto* t = static_cast<Transform3D*>(value);
    s.Stream().Serialize(t->Position);
    s.Stream().Serialize(t->Rotation);
}

void PhysicsCollider3D::Serialize(void* value, FrameSerializer& s) {
    auto* c = static_cast<PhysicsCollider3D*>(value);
    SerializeShape(s, c->Shape);
    s.Stream().Serialize(c->Layer);
    s.Stream().Serialize(c->IsTrigger);
    s.Stream().Serialize(c->Disabled);
}

void PhysicsBody3D::Serialize(void* value, FrameSerializer& s) {
    auto* b = static_cast<PhysicsBody3D*>(value);
    s.Stream().Serialize(b->Velocity);
    s.Stream().Serialize(b->AngularVelocity);
    SerializeEnum(s.Stream(), b->Status, 3);
    s.Stream().Serialize(b->IsKinematic);
    s.Stream().Serialize(b->GravityScale);
}

void CharacterController3D::Serialize(void* value, FrameSerializer& s) {
    auto* k = static_cast<CharacterController3D*>(value);
    s.Stream().Serialize(k->Velocity);
    s.Stream().Serialize(k->MaxSpeed);
    s.Stream().Serialize(k->Grounded);
    s.Stream().Serialize(k->Config);
}

void MapEntityLink::Serialize(void* value, FrameSerializer& s) {
    auto* l = static_cast<MapEntityLink*>(value);
    s.Stream().Serialize(l->Map);
    s.Stream().Serialize(l->Id);
}

void PhysicsState3D::SerializeContactPair(void* value, FrameSerializer& s) {
    auto* p = static_cast<ContactPair3D*>(value);
    s.Stream().Serialize(p->A);
    s.Stream().Serialize(p->B);
    s.Stream().Serialize(p->StaticIndex);
    s.Stream().Serialize(p->LayerA);
    s.Stream().Serialize(p->LayerB);
    s.Stream().Serialize(p->TagA);
    s.Stream().Serialize(p->TagB);
    s.Stream().Serialize(p->IsTrigger);
}

void PhysicsState3D::Serialize(void* value, FrameSerializer& s) {
    auto* state = static_cast<PhysicsState3D*>(value);
    // SerializeContactPair handles one element of the list.
    s.SerializeList<ContactPair3D>(state->ContactsPtr, &PhysicsState3D::SerializeContactPair);
}

}  // namespace lockstep
