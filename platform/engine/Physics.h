#pragma once
// Casts against the view side's static colliders (Collider.h) of the current world: those enabled
// on objects active in the hierarchy whose layer is in the mask. Boxes follow their object's
// position, rotation and scale; spheres and capsules take the largest scale of their object.
//
// A ray that starts inside a collider does not hit it. A sphere cast sweeps a sphere of `radius`
// from `origin` along `direction`; a collider that the sphere overlaps at the start is hit at
// distance 0, with a zero point and the normal against the sweep. A zero direction hits nothing.

#include <limits>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Math.h"

namespace engine {

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    GameObject* gameObject() const;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int kDefaultRaycastLayers = ~(1 << 2);  // every layer but "Ignore Raycast"
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit along the ray within `maxDistance`; false (and `hit` untouched) when none.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers);
    // Every collider the ray hits within `maxDistance`, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                              float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers);
    // Every collider the swept sphere touches within `maxDistance`, nearest first.
    static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                 float maxDistance = kInfinity,
                                                 int layerMask = kDefaultRaycastLayers);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
};

}  // namespace engine
