#pragma once
// The physics of a frame: registration of its components, the queries game code asks, and the
// contact step with its signals. A query always sees the colliders as the frame holds them at that
// moment: the run keeps the placed colliders of its recent frames and places again only what the
// frame noted as touched (Frame::TouchedEntities) and, for a frame it does not hold, what differs from
// the scene it takes over, which gives exactly what a fresh gather gives.

#include <vector>

#include "platform/lockstep/PhysicsLayers.h"
#include "platform/lockstep/PhysicsScene3D.h"
#include "platform/lockstep/Shape3D.h"

namespace lockstep {

class ComponentRegistry;
class Frame;
class FrameContext;

class Physics3D {
public:
    // Registers the framework's components, in this order: Transform3D, PhysicsCollider3D,
    // PhysicsBody3D, CharacterController3D, MapEntityLink and the PhysicsState3D singleton.
    static void RegisterComponents(ComponentRegistry& registry);

    // The layer table of the run, from the simulation configuration; the default table until set.
    static void SetLayers(FrameContext& context, PhysicsLayers layers);
    [[nodiscard]] static const PhysicsLayers& Layers(Frame& frame);

    // The colliders of the frame as they are now: the map's statics and every enabled entity
    // collider with a transform. Valid until the next query on a frame of the same run.
    [[nodiscard]] static const PhysicsScene3D& Scene(Frame& frame);
    // The same placed from scratch into a scene of the caller's: what Scene must always equal. Without
    // placeStatics the scene keeps the statics an earlier call placed (for the same map).
    static void GatherScene(const Frame& frame, PhysicsScene3D& scene, bool placeStatics = true);

    // A scene held for longer, across callbacks that may query again (a character move): queries
    // made while it is held use a scene of their own.
    class SceneLease {
    public:
        explicit SceneLease(Frame& frame);
        ~SceneLease();
        SceneLease(const SceneLease&) = delete;
        SceneLease& operator=(const SceneLease&) = delete;
        [[nodiscard]] const PhysicsScene3D& Scene() const noexcept { return *m_scene; }

    private:
        Frame& m_frame;
        const PhysicsScene3D* m_scene;
    };

    static void RaycastAll(Frame& frame, FPVector3 origin, FPVector3 direction, FP length, int32_t layerMask,
                           uint32_t options, std::vector<Hit3D>& hits);
    static void OverlapShape(Frame& frame, const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
                             int32_t layerMask, uint32_t options, std::vector<Hit3D>& hits);
    // Whether any hit OverlapShape would give carries the user tag.
    [[nodiscard]] static bool OverlapsTagged(Frame& frame, const Shape3D& shape, FPVector3 position,
                                             FPQuaternion rotation, int32_t layerMask, uint32_t options,
                                             int16_t userTag);

    // Tells the physics that the pointers the frame has handed out for writing so far are held no
    // longer (game code calls it where a unit of work that may hold them ends, such as one agent's
    // update). The entities they reached are checked once more at the next query, for what was
    // written after the last one, and then no longer until they are handed out again.
    static void PointersReleased(Frame& frame);

    // The contact step: finds the touching pairs, stores them in the frame and raises the enter,
    // stay and exit signals against the pairs stored by the previous step.
    static void Step(Frame& frame);
};

}  // namespace lockstep
