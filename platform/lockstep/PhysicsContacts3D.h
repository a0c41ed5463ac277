#pragma once
// The contact step: which collider pairs touch now, compared with the pairs that touched after the
// previous step, gives the enter, stay (triggers only) and exit signals. The set of current pairs is
// frame state, so a rolled-back or copied frame raises enter and exit exactly as the original would.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/lockstep/EntityRef.h"
#include "platform/lockstep/PhysicsLayers.h"
#include "platform/lockstep/PhysicsScene3D.h"

namespace lockstep {

// One touching pair. A is the entity with the lower id; B is the other entity, or none when the
// other side is the static collider StaticIndex. The tags and layers are those seen when the pair
// last touched, so an exit can still name them after a collider is gone.
struct ContactPair3D {
    EntityRef A{};
    EntityRef B{};
    int32_t StaticIndex = -1;
    int32_t LayerA = 0;
    int32_t LayerB = 0;
    int16_t TagA = 0;
    int16_t TagB = 0;
    uint8_t IsTrigger = 0;
};

[[nodiscard]] bool ContactPairLess(const ContactPair3D& a, const ContactPair3D& b) noexcept;
[[nodiscard]] bool SameContactPair(const ContactPair3D& a, const ContactPair3D& b) noexcept;

enum class ContactSignal3D : uint8_t {
    CollisionEnter = 0,
    CollisionExit = 1,
    TriggerEnter = 2,
    TriggerStay = 3,
    TriggerExit = 4,
};

// What one side of a pair hears: Entity is that side, Other the other side (none for a static).
struct ContactInfo3D {
    EntityRef Entity{};
    EntityRef Other{};
    bool IsStatic = false;
    int32_t StaticIndex = -1;
    int32_t ShapeUserTag = 0;  // tag of the entity's own collider
    int32_t OtherShapeUserTag = 0;
    int32_t OtherLayer = 0;
};

struct ContactEvent3D {
    ContactSignal3D Signal = ContactSignal3D::CollisionEnter;
    ContactInfo3D Info;
};

// A touching pair as the contact step finds it, with where it was found.
struct ContactCandidate3D {
    uint32_t First = 0;   // scene position of the earlier entity
    uint32_t Second = 0;  // static index (statics first), or 2^31 + scene position of the later entity
    ContactPair3D Pair;
};

// Finds the touching pairs of the scene in ContactPairLess order: enabled colliders whose layers
// meet, where at least one side is an entity with an active body. The second form keeps its
// working list in scratch.
void FindContactPairs(const PhysicsScene3D& scene, const PhysicsLayers& layers,
                      std::vector<ContactPair3D>& pairs);
void FindContactPairs(const PhysicsScene3D& scene, const PhysicsLayers& layers,
                      std::vector<ContactPair3D>& pairs, std::vector<ContactCandidate3D>& scratch);

// Compares the previous pairs with the current ones (both sorted) and appends the signals in pair
// order, side A before side B. A side whose entity no longer exists is skipped (exists may be
// empty: every side then exists).
template <class Exists>
void DiffContacts(std::span<const ContactPair3D> previous, std::span<const ContactPair3D> current,
                  Exists&& exists, std::vector<ContactEvent3D>& events);

namespace detail {
void EmitContact(const ContactPair3D& pair, ContactSignal3D signal, bool sideA, bool sideB,
                 std::vector<ContactEvent3D>& events);
}

template <class Exists>
void DiffContacts(std::span<const ContactPair3D> previous, std::span<const ContactPair3D> current,
                  Exists&& exists, std::vector<ContactEvent3D>& events) {
    size_t i = 0;
    size_t j = 0;
    auto endPair = [&](const ContactPair3D& p) {
        const bool a = exists(p.A);
        const bool b = p.StaticIndex < 0 && exists(p.B);
        detail::EmitContact(p, p.IsTrigger ? ContactSignal3D::TriggerExit : ContactSignal3D::CollisionExit, a,
                            b, events);
    };
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && ContactPairLess(previous[i], current[j]))) {
            endPair(previous[i++]);
        } else if (i == previous.size() || ContactPairLess(current[j], previous[i])) {
            const ContactPair3D& p = current[j++];
            detail::EmitContact(p,
                                p.IsTrigger ? ContactSignal3D::TriggerEnter : ContactSignal3D::CollisionEnter,
                                true, p.StaticIndex < 0, events);
        } else {
            const ContactPair3D& before = previous[i++];
            const ContactPair3D& now = current[j++];
            if (before.IsTrigger != now.IsTrigger) {
                // A collider turned into a trigger or back: the old contact ends and a new kind begins.
                endPair(before);
                detail::EmitContact(
                    now, now.IsTrigger ? ContactSignal3D::TriggerEnter : ContactSignal3D::CollisionEnter,
                    true, now.StaticIndex < 0, events);
            } else if (now.IsTrigger) {
                detail::EmitContact(now, ContactSignal3D::TriggerStay, true, now.StaticIndex < 0, events);
            }
        }
    }
}

}  // namespace lockstep
