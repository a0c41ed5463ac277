/*
 * Casts rays and spheres against the colliders of the current world by exact geometry, without any
 * spatial index. The public methods build a Sweep with a unit direction through MakeSweep and hand
 * it to Cast, which filters the colliders, tests each by its shape and sorts the hits by distance.
 * A ray is a sweep of radius 0, so both kinds share the shape tests, which grow the shape by the
 * sweep's radius and follow the centre alone. Nothing is kept between calls.
 */
#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace engine {

namespace {

// MakeSweep normalizes the direction. The shape tests rely on it: they leave out the squared
// length of the direction and read the parameter along the sweep as a distance.
struct Sweep {
    Vector3 origin;
    Vector3 direction;  // unit length
    float radius;       // 0 for a ray
    float maxDistance;
};

// Where a sweep first touches a shape: the distance along it, the contact point and the normal.
struct Contact {
    float distance;
    Vector3 point;
    Vector3 normal;
};

float MaxAbs(Vector3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

Vector3 Clamp(Vector3 v, Vector3 half) {
    return {std::clamp(v.x, -half.x, half.x), std::clamp(v.y, -half.y, half.y),
            std::clamp(v.z, -half.z, half.z)};
}

// A sweep that overlaps a collider at its start: distance 0, no point, the normal against the sweep.
Contact AtStart(const Sweep& s) {
    return {0, Vector3::Zero(), -s.direction};
}

// Solves |oc + t * direction| = r for the smaller t. A sphere of radius 1 at the origin and a
// sweep of radius 0.5 from z = -5 along +z give r = 1.5, b = -5 and disc = 2.25, so t = 3.5. The
// contact point is on the collider's surface, at z = -1, not at the sweep's centre.
std::optional<Contact> SweepSphere(const Sweep& s, Vector3 center, float radius) {
    const float r = radius + s.radius;
    const Vector3 oc = s.origin - center;
    const float c = oc.SqrMagnitude() - r * r;
    if (c <= 0) {
        // Rays that start inside a collider do not hit it; a sphere that overlaps it does.
        if (s.radius > 0) return AtStart(s);
        return std::nullopt;
    }
    const float b = Vector3::Dot(oc, s.direction);
    const float disc = b * b - c;
    if (disc < 0) return std::nullopt;
    const float t = -b - std::sqrt(disc);
    // The start is outside by now, so a negative root means that the sphere lies behind it.
    if (t < 0) return std::nullopt;
    const Vector3 normal = (s.origin + s.direction * t - center).Normalized();
    return Contact{t, center + normal * radius, normal};
}

Vector3 ClosestOnSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float len2 = ab.SqrMagnitude();
    // A segment of no length counts as the point a, which also avoids dividing by zero.
    const float f = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * f;
}

// Tries the infinite cylinder around the segment first and accepts its hit only between the two
// ends; otherwise the hit can only be on an end sphere. The segment from a to b excludes the
// rounded caps.
std::optional<Contact> SweepCapsule(const Sweep& s, Vector3 a, Vector3 b, float radius) {
    const float r = radius + s.radius;
    if ((s.origin - ClosestOnSegment(s.origin, a, b)).SqrMagnitude() <= r * r) {
        if (s.radius > 0) return AtStart(s);
        return std::nullopt;
    }
    const Vector3 ba = b - a;
    const Vector3 oa = s.origin - a;
    const float baba = Vector3::Dot(ba, ba);
    std::optional<float> best;
    if (baba > 1e-12f) {
        const float bard = Vector3::Dot(ba, s.direction);
        const float baoa = Vector3::Dot(ba, oa);
        const float rdoa = Vector3::Dot(s.direction, oa);
        const float oaoa = Vector3::Dot(oa, oa);
        // The terms are scaled by the squared segment length, which saves normalizing the axis. qa
        // falls to zero when the sweep runs along the axis; it then never enters through the side,
        // and the caps decide.
        const float qa = baba - bard * bard;
        const float qb = baba * rdoa - baoa * bard;
        const float qc = baba * oaoa - baoa * baoa - r * r * baba;
        const float h = qb * qb - qa * qc;
        if (qa > 1e-12f && h >= 0) {
            const float t = (-qb - std::sqrt(h)) / qa;
            // y is the hit's position along the axis times the segment length, so the range from 0
            // to baba spans the segment.
            const float y = baoa + t * bard;
            if (t >= 0 && y > 0 && y < baba) best = t;
        }
    }
    if (!best) {
        // The caps: the nearer of the two end spheres.
        for (const Vector3 end : {a, b}) {
            if (auto c = SweepSphere({s.origin, s.direction, s.radius, s.maxDistance}, end, radius))
                if (!best || c->distance < *best) best = c->distance;
        }
    }
    if (!best) return std::nullopt;
    // The normal is worked out from the nearest point of the segment, so one formula serves both
    // the side and the caps.
    const Vector3 p = s.origin + s.direction * *best;
    const Vector3 q = ClosestOnSegment(p, a, b);
    const Vector3 normal = (p - q).Normalized();
    return Contact{*best, q + normal * radius, normal};
}

// A box centred at the origin of its own frame, with half extents `half`; the sweep is given in
// that frame. The slab test of the box grown by the radius finds the first time the swept sphere
// can touch; a sphere then walks along the sweep by its distance to the box until it touches, which
// settles the rounded edges and corners exactly.
std::optional<Contact> SweepLocalBox(const Sweep& s, Vector3 half) {
    const Vector3 start = s.origin - Clamp(s.origin, half);
    if (start.SqrMagnitude() <= s.radius * s.radius) {
        if (s.radius > 0) return AtStart(s);
        return std::nullopt;
    }
    const float o[3] = {s.origin.x, s.origin.y, s.origin.z};
    const float d[3] = {s.direction.x, s.direction.y, s.direction.z};
    const float h[3] = {half.x + s.radius, half.y + s.radius, half.z + s.radius};
    float tmin = -Physics::kInfinity, tmax = Physics::kInfinity;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A sweep parallel to this pair of faces would divide by zero. It either stays between
        // them the whole way or misses the box.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return std::nullopt;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i];
        float t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The latest entry into the three slabs is where the box is entered, and `axis` remembers
        // which slab that was. From z = -5 along +z with a half extent of 1, a ray enters at t = 4
        // and leaves at t = 6.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    if (tmin < 0 || axis < 0) return std::nullopt;
    float t = tmin;
    Vector3 p = s.origin + s.direction * t;
    Vector3 q = Clamp(p, half);
    // The grown box has sharp corners where the true shape is rounded. With radius 0.5 its corner
    // is 0.866 from the real one, so the first step there is 0.366. A step as long as the
    // remaining gap cannot pass the surface, because the distance to the box shrinks no faster
    // than the sweep moves.
    for (int i = 0; i < 48 && (p - q).Magnitude() > s.radius + 1e-5f; ++i) {
        t += (p - q).Magnitude() - s.radius;
        if (t > tmax) return std::nullopt;
        p = s.origin + s.direction * t;
        q = Clamp(p, half);
    }
    // The looser tolerance accepts a walk that used up its 48 steps while already very close.
    if ((p - q).Magnitude() > s.radius + 1e-3f) return std::nullopt;
    Vector3 normal;
    if (s.radius > 0) {
        normal = (p - q).Normalized();
    } else {
        // A ray touches at p == q, which gives no direction to normalize, so the normal is that of
        // the face entered, pointing against the ray.
        const float sign = d[axis] > 0 ? -1.0f : 1.0f;
        normal = axis == 0 ? Vector3{sign, 0, 0} : axis == 1 ? Vector3{0, sign, 0} : Vector3{0, 0, sign};
    }
    return Contact{t, q, normal};
}

// Brings the collider into world space and picks the test for its shape. A collider of some other
// type is never hit.
std::optional<Contact> SweepCollider(const Sweep& s, const Collider& collider) {
    const Transform& t = *collider.GetTransform();
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider))
        return SweepSphere(s, t.TransformPoint(sphere->center), sphere->radius * MaxAbs(t.LossyScale()));
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        const Vector3 scale = Abs(t.LossyScale());
        const int dir = std::clamp(capsule->direction, 0, 2);
        const float axisScale = dir == 0 ? scale.x : dir == 1 ? scale.y : scale.z;
        const float radius = capsule->radius * MaxAbs(scale);
        // The height includes the caps: a height of 2 and a radius of 0.5 at scale 1 leave 0.5 on
        // either side of the centre. A capsule shorter than its diameter becomes a sphere.
        const float halfSegment = std::max(0.0f, capsule->height * axisScale * 0.5f - radius);
        const Vector3 axis = t.Rotation() * (dir == 0   ? Vector3::Right()
                                             : dir == 1 ? Vector3::Up()
                                                        : Vector3::Forward());
        const Vector3 c = t.TransformPoint(capsule->center);
        return SweepCapsule(s, c - axis * halfSegment, c + axis * halfSegment, radius);
    }
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const Quaternion rotation = t.Rotation();
        const Quaternion inverse = rotation.Inverse();
        const Vector3 center = t.TransformPoint(box->center);
        // Scale goes into the extents and not into the local frame, so that frame differs from the
        // world by rotation and translation alone, and distances found in it hold in the world.
        // The absolute values keep a mirrored object from giving negative extents, which
        // std::clamp does not allow.
        const Vector3 half = Vector3::Scale(Abs(t.LossyScale()), Abs(box->size)) * 0.5f;
        Sweep local = s;
        local.origin = inverse * (s.origin - center);
        local.direction = inverse * s.direction;
        auto c = SweepLocalBox(local, half);
        if (c && c->distance > 0) {
            c->point = center + rotation * c->point;
            c->normal = rotation * c->normal;
        } else if (c) {
            // An overlap at the start has no contact point to turn back and must keep its zero
            // one; only the normal is set again from the world direction.
            c->normal = -s.direction;
        }
        return c;
    }
    return std::nullopt;
}

std::vector<RaycastHit> Cast(const Sweep& sweep, int layerMask, bool nearestOnly) {
    std::vector<RaycastHit> hits;
    World* world = World::CurrentOrNull();
    // Written as a negated comparison so that a NaN distance is turned away too.
    if (!world || !(sweep.maxDistance >= 0) || sweep.radius < 0) return hits;
    for (Collider* collider : world->FindObjectsOfType<Collider>()) {
        if (!collider->enabled) continue;
        const int layer = collider->GetGameObject()->Layer();
        // The range check has to come before the shift, which is undefined for negative counts and
        // for 32 or more.
        if (layer < 0 || layer >= 32 || (layerMask & (1 << layer)) == 0) continue;
        const auto c = SweepCollider(sweep, *collider);
        if (!c || c->distance > sweep.maxDistance) continue;
        hits.push_back({c->point, c->normal, c->distance, collider});
    }
    // Stable, so colliders at equal distance, such as several overlapped at the start, keep the
    // order in which the world listed them.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    if (nearestOnly && hits.size() > 1) hits.resize(1);
    return hits;
}

std::optional<Sweep> MakeSweep(Vector3 origin, Vector3 direction, float radius, float maxDistance) {
    const Vector3 d = direction.Normalized();
    if (d == Vector3::Zero()) return std::nullopt;
    return Sweep{origin, d, radius, maxDistance};
}

}  // namespace

GameObject* RaycastHit::gameObject() const {
    // The hit holds a plain pointer, so these accessors are valid only while the collider exists.
    return collider ? collider->GetGameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    return collider ? collider->GetTransform() : nullptr;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    const auto sweep = MakeSweep(origin, direction, 0, maxDistance);
    if (!sweep) return false;
    const auto hits = Cast(*sweep, layerMask, true);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask) {
    const auto sweep = MakeSweep(origin, direction, 0, maxDistance);
    return sweep ? Cast(*sweep, layerMask, false) : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                               float maxDistance, int layerMask) {
    // A negative radius becomes 0, and the cast then follows the rules of a ray, including no hit
    // from inside a collider.
    const auto sweep = MakeSweep(origin, direction, std::max(0.0f, radius), maxDistance);
    return sweep ? Cast(*sweep, layerMask, false) : std::vector<RaycastHit>{};
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask) {
    auto hits = SphereCastAll(origin, radius, direction, maxDistance, layerMask);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

}  // namespace engine
