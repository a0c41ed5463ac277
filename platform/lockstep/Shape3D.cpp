/*
 * Answers overlap, ray, bounds and penetration queries for spheres, boxes and compounds in
 * fixed-point arithmetic. A shape is first placed: PlaceParts combines the body's pose with the
 * local ones and emits world-space primitives, one for a sphere or box and one per usable part for
 * a compound. The queries then work on single primitives or pairs, chosen by type, and a type that
 * is neither sphere nor box gives no hit. Box tests move the other object into the box's own
 * frame, where its faces are axis-aligned. Touching counts as overlapping throughout.
 */
#include "platform/lockstep/Shape3D.h"

#include <algorithm>

namespace lockstep {

using namespace physics;

namespace {

constexpr FPVector3 kAxisX{FromRaw(kOneRaw), FromRaw(0), FromRaw(0)};
constexpr FPVector3 kAxisY{FromRaw(0), FromRaw(kOneRaw), FromRaw(0)};
constexpr FPVector3 kAxisZ{FromRaw(0), FromRaw(0), FromRaw(kOneRaw)};

// Slack added to the projected box radii of the separating-axis test, so that the rounding of
// nearly parallel edge axes never reports a gap between boxes that touch.
constexpr int64_t kSatSlackRaw = 8;

FP Component(FPVector3 v, int i) noexcept {
    return i == 0 ? v.X : (i == 1 ? v.Y : v.Z);
}

void SetComponent(FPVector3& v, int i, FP value) noexcept {
    if (i == 0) {
        v.X = value;
    } else if (i == 1) {
        v.Y = value;
    } else {
        v.Z = value;
    }
}

bool SphereSphere(const WorldPrimitive3D& a, const WorldPrimitive3D& b) noexcept {
    const FP reach = a.Radius + b.Radius;
    // Comparing squares avoids a square root. Radii 3 and 2 with centres 5 apart give 25 <= 25, a
    // hit.
    return LengthSq(Sub(a.Center, b.Center)) <= Mul(reach, reach);
}

FPVector3 ClosestPointOnBoxLocal(FPVector3 local, FPVector3 extents) noexcept {
    // A point inside the box is returned unchanged, so a zero difference from it means inside or
    // on the surface.
    return Vec(Clamp(local.X, -extents.X, extents.X), Clamp(local.Y, -extents.Y, extents.Y),
               Clamp(local.Z, -extents.Z, extents.Z));
}

bool SphereBox(const WorldPrimitive3D& sphere, const WorldPrimitive3D& box) noexcept {
    // Rotation keeps lengths, so the distance measured in the box's frame is also the world
    // distance.
    const FPVector3 local = InverseRotate(box.Rotation, Sub(sphere.Center, box.Center));
    const FPVector3 diff = Sub(local, ClosestPointOnBoxLocal(local, box.Extents));
    return LengthSq(diff) <= Mul(sphere.Radius, sphere.Radius);
}

// Separating-axis test of two oriented boxes (the 15 axes), in the frame of box a.
bool BoxBox(const WorldPrimitive3D& a, const WorldPrimitive3D& b) noexcept {
    const FPVector3 axesA[3] = {Rotate(a.Rotation, kAxisX), Rotate(a.Rotation, kAxisY),
                                Rotate(a.Rotation, kAxisZ)};
    const FPVector3 axesB[3] = {Rotate(b.Rotation, kAxisX), Rotate(b.Rotation, kAxisY),
                                Rotate(b.Rotation, kAxisZ)};
    FP r[3][3];
    FP absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // r[i][j] is the part of b's axis j that lies along a's axis i. The signed values
            // project the centre offset, and the absolute ones with slack project the extents.
            r[i][j] = Dot(axesA[i], axesB[j]);
            absR[i][j] = Abs(r[i][j]) + FromRaw(kSatSlackRaw);
        }
    }
    const FPVector3 d = Sub(b.Center, a.Center);
    const FP t[3] = {Dot(d, axesA[0]), Dot(d, axesA[1]), Dot(d, axesA[2])};
    const FP ea[3] = {a.Extents.X, a.Extents.Y, a.Extents.Z};
    const FP eb[3] = {b.Extents.X, b.Extents.Y, b.Extents.Z};

    // The face axes of a: its own radius is one extent, while b's is the sum of its three
    // projected extents. For aligned boxes with half sizes 1 and 2 and an offset of 4, 4 exceeds 3
    // plus the slack, so they are apart.
    for (int i = 0; i < 3; ++i) {
        const FP ra = ea[i];
        const FP rb = Mul(eb[0], absR[i][0]) + Mul(eb[1], absR[i][1]) + Mul(eb[2], absR[i][2]);
        if (Abs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const FP ra = Mul(ea[0], absR[0][j]) + Mul(ea[1], absR[1][j]) + Mul(ea[2], absR[2][j]);
        const FP rb = eb[j];
        // The offset t is expressed in a's axes, so column j of r carries it onto b's axis j.
        const FP tj = Mul(t[0], r[0][j]) + Mul(t[1], r[1][j]) + Mul(t[2], r[2][j]);
        if (Abs(tj) > ra + rb) return false;
    }
    // The axes here are cross products of an edge of a and an edge of b. Such an axis is
    // perpendicular to both edges, so extents i and j drop out and the other two of each box
    // remain. The axes are not normalised, which is harmless because both sides of the comparison
    // scale alike. For parallel edges the product is zero and the slack keeps the radii from
    // falling below a rounded offset.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const FP ra = Mul(ea[i1], absR[i2][j]) + Mul(ea[i2], absR[i1][j]);
            const FP rb = Mul(eb[j1], absR[i][j2]) + Mul(eb[j2], absR[i][j1]);
            const FP tl = Mul(t[i2], r[i1][j]) - Mul(t[i1], r[i2][j]);
            if (Abs(tl) > ra + rb) return false;
        }
    }
    return true;
}

bool RaySphere(const WorldPrimitive3D& s, FPVector3 origin, FPVector3 dir, FP maxDistance,
               FP& distance) noexcept {
    const FPVector3 m = Sub(origin, s.Center);
    const FP c = LengthSq(m) - Mul(s.Radius, s.Radius);
    // An origin inside or on the sphere hits at distance 0, whatever the direction or maxDistance.
    if (Raw(c) <= 0) {
        distance = FromRaw(0);
        return true;
    }
    const FP b = Dot(m, dir);
    // The origin is outside here, so a positive b means the ray points away from the sphere.
    if (Raw(b) > 0) return false;
    // This is the quadratic with a leading coefficient of 1, so dir must have unit length. From
    // (-3, 0, 0) along +X towards a unit sphere at the origin, b is -3, c is 8 and disc is 1, and
    // the nearer root is 3 - 1 = 2.
    const FP disc = Mul(b, b) - c;
    if (Raw(disc) < 0) return false;
    FP t = -b - Sqrt(disc);
    // With the origin outside, the exact root is not negative, so this absorbs rounding.
    if (Raw(t) < 0) t = FromRaw(0);
    if (t > maxDistance) return false;
    distance = t;
    return true;
}

bool RayBox(const WorldPrimitive3D& box, FPVector3 origin, FPVector3 dir, FP maxDistance,
            FP& distance) noexcept {
    const FPVector3 o = InverseRotate(box.Rotation, Sub(origin, box.Center));
    const FPVector3 d = InverseRotate(box.Rotation, dir);
    // The interval starts as the whole allowed ray and each slab narrows it. An origin inside the
    // box therefore gives distance 0, and a box beyond maxDistance leaves the interval empty.
    FP tMin = FromRaw(0);
    FP tMax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        const FP oi = Component(o, i);
        const FP di = Component(d, i);
        const FP e = Component(box.Extents, i);
        // A ray parallel to this slab cannot be divided by di. It misses if it starts outside the
        // slab, and otherwise the slab sets no limit.
        if (Raw(di) == 0) {
            if (oi < -e || oi > e) return false;
            continue;
        }
        FP t1 = Div(-e - oi, di);
        FP t2 = Div(e - oi, di);
        // A negative direction component reaches the far face first, so the two are put in order.
        if (t1 > t2) {
            const FP swap = t1;
            t1 = t2;
            t2 = swap;
        }
        tMin = Max(tMin, t1);
        tMax = Min(tMax, t2);
        // The ray leaves one slab before it enters another. With half size 1, start -3 and
        // direction 1, a slab gives the interval 2 to 4.
        if (tMin > tMax) return false;
    }
    distance = tMin;
    return true;
}

bool SphereSpherePenetration(FPVector3 center, FP radius, const WorldPrimitive3D& s, FPVector3& normal,
                             FP& depth) noexcept {
    const FPVector3 diff = Sub(center, s.Center);
    const FP reach = radius + s.Radius;
    if (LengthSq(diff) > Mul(reach, reach)) return false;
    const FP dist = Length(diff);
    // The normal points from s towards the tested sphere. Coinciding centres give no direction, so
    // +Y is used.
    normal = Raw(dist) == 0 ? kAxisY : NormalizeWithLength(diff, dist);
    // The rounded length can come out slightly above reach although the squares passed the test,
    // hence the clamp.
    depth = Max(FromRaw(0), reach - dist);
    return true;
}

bool SphereBoxPenetration(FPVector3 center, FP radius, const WorldPrimitive3D& box, FPVector3& normal,
                          FP& depth) noexcept {
    const FPVector3 local = InverseRotate(box.Rotation, Sub(center, box.Center));
    const FPVector3 closest = ClosestPointOnBoxLocal(local, box.Extents);
    const FPVector3 diff = Sub(local, closest);
    const FP distSq = LengthSq(diff);
    if (distSq > Mul(radius, radius)) return false;
    FPVector3 localNormal = Zero3();
    if (!IsZero(diff)) {
        const FP dist = Length(diff);
        localNormal = NormalizeWithLength(diff, dist);
        depth = Max(FromRaw(0), radius - dist);
        // A very small difference may normalise to zero; the fallback gives the hit a usable
        // normal.
        if (IsZero(localNormal)) localNormal = kAxisY;
    } else {
        // Centre inside the box: leave through the nearest face (ties go to the lower axis, up first).
        int best = 1;
        // The gap is the distance from the centre to the nearer face on an axis. With extents (2,
        // 1, 3) and local (1.5, 0, 0) the gaps are 1 for Y, 0.5 for X and 3 for Z, so the way out
        // is +X.
        FP bestGap = Component(box.Extents, 1) - Abs(local.Y);
        for (int i : {0, 2}) {
            const FP gap = Component(box.Extents, i) - Abs(Component(local, i));
            if (gap < bestGap) {
                bestGap = gap;
                best = i;
            }
        }
        // A component of exactly zero counts as positive, so the result is the same on every peer.
        SetComponent(localNormal, best, FromRaw(Raw(Component(local, best)) < 0 ? -kOneRaw : kOneRaw));
        // The centre must first reach the face and then move one more radius for the whole sphere
        // to be out.
        depth = radius + bestGap;
    }
    // The work was done in the box's frame, so the normal has to be turned back to world space.
    normal = Rotate(box.Rotation, localNormal);
    return true;
}

WorldPrimitive3D PlacePart(Shape3DType type, FPVector3 localPosition, FPQuaternion localRotation,
                           FPVector3 extents, FP radius, FPVector3 position, FPQuaternion rotation) noexcept {
    WorldPrimitive3D p;
    p.Type = type;
    p.Center = Add(position, Rotate(rotation, localPosition));
    // Skipping the product for an unrotated body keeps localRotation exact, with no rounding. That
    // lets PrimitiveBounds recognise an unrotated box.
    p.Rotation = IsIdentity(rotation) ? localRotation : MulQ(rotation, localRotation);
    p.Extents = extents;
    p.Radius = radius;
    return p;
}

}  // namespace

Shape3D Shape3D::CreateSphere(FP radius, FPVector3 centre, int16_t userTag) {
    Shape3D s;
    s.Type = Shape3DType::Sphere;
    s.SphereRadius = radius;
    s.LocalPosition = centre;
    s.UserTag = userTag;
    return s;
}

Shape3D Shape3D::CreateBox(FPVector3 extents, FPVector3 position, FPQuaternion rotation, int16_t userTag) {
    Shape3D s;
    s.Type = Shape3DType::Box;
    s.BoxExtents = extents;
    s.LocalPosition = position;
    s.LocalRotation = rotation;
    s.UserTag = userTag;
    return s;
}

Shape3D Shape3D::CreateCompound(int16_t userTag) {
    Shape3D s;
    s.Type = Shape3DType::Compound;
    s.UserTag = userTag;
    return s;
}

bool Shape3D::AddBox(FPVector3 extents, FPVector3 position, FPQuaternion rotation) {
    // A shape that is not a compound, or a full one, is left unchanged and reported with false.
    if (Type != Shape3DType::Compound || CompoundCount >= kMaxCompoundShapes) return false;
    CompoundSubShape3D& part = Compound[CompoundCount++];
    // Resetting the slot gives the fields not set below, such as the radius, their defaults
    // instead of what the slot held.
    part = CompoundSubShape3D{};
    part.Type = Shape3DType::Box;
    part.BoxExtents = extents;
    part.LocalPosition = position;
    part.LocalRotation = rotation;
    return true;
}

bool Shape3D::AddSphere(FP radius, FPVector3 position) {
    if (Type != Shape3DType::Compound || CompoundCount >= kMaxCompoundShapes) return false;
    CompoundSubShape3D& part = Compound[CompoundCount++];
    part = CompoundSubShape3D{};
    part.Type = Shape3DType::Sphere;
    part.SphereRadius = radius;
    part.LocalPosition = position;
    return true;
}

Aabb3D Aabb3D::Union(const Aabb3D& a, const Aabb3D& b) noexcept {
    return {MinV(a.Min, b.Min), MaxV(a.Max, b.Max)};
}

namespace {

// Places the shape's parts, handing each to emit. Shape is a Shape3D or a ColliderShape3D; parts are
// its compound parts.
template <class Shape, class Emit>
int PlaceParts(const Shape& shape, std::span<const CompoundSubShape3D> parts, FPVector3 position,
               FPQuaternion rotation, Emit&& emit) {
    // Returns how many primitives were emitted; a shape of type None emits nothing and gives 0.
    switch (shape.Type) {
        case Shape3DType::Sphere:
            // A sphere's queries read its centre and radius alone, so its local rotation is passed
            // as identity.
            emit(PlacePart(Shape3DType::Sphere, shape.LocalPosition, IdentityQ(), Zero3(), shape.SphereRadius,
                           position, rotation));
            return 1;
        case Shape3DType::Box:
            emit(PlacePart(Shape3DType::Box, shape.LocalPosition, shape.LocalRotation, shape.BoxExtents,
                           FromRaw(0), position, rotation));
            return 1;
        case Shape3DType::Compound: {
            // The compound's own offset and rotation are applied first, and the parts are then
            // placed relative to that frame.
            const FPVector3 origin = Add(position, Rotate(rotation, shape.LocalPosition));
            const FPQuaternion frame =
                IsIdentity(rotation) ? shape.LocalRotation : MulQ(rotation, shape.LocalRotation);
            int count = 0;
            // Capping the count by the span keeps first() within bounds when fewer parts are
            // supplied than the shape claims.
            const size_t used = std::min<size_t>(shape.CompoundCount, parts.size());
            for (const CompoundSubShape3D& part : parts.first(used)) {
                // Parts that are neither sphere nor box, including nested compounds, are skipped
                // and not counted, so the emitted ones stay contiguous.
                if (part.Type != Shape3DType::Sphere && part.Type != Shape3DType::Box) continue;
                emit(PlacePart(part.Type, part.LocalPosition, part.LocalRotation, part.BoxExtents,
                               part.SphereRadius, origin, frame));
                ++count;
            }
            return count;
        }
        case Shape3DType::None:
            break;
    }
    return 0;
}

}  // namespace

int PlaceShape(const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
               WorldPrimitives3D& out) noexcept {
    int n = 0;
    // Entries of out past the returned count are not written, so callers must stop at that count.
    return PlaceParts(shape, shape.Compound, position, rotation,
                      [&](const WorldPrimitive3D& p) { out[static_cast<size_t>(n++)] = p; });
}

int PlaceShape(const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
               std::vector<WorldPrimitive3D>& out) {
    // Appends without clearing, so several shapes can be collected in one vector; the result
    // counts just the ones added here.
    return PlaceParts(shape, shape.Compound, position, rotation,
                      [&](const WorldPrimitive3D& p) { out.push_back(p); });
}

int PlaceShape(const ColliderShape3D& shape, std::span<const CompoundSubShape3D> parts, FPVector3 position,
               FPQuaternion rotation, WorldPrimitives3D& out) noexcept {
    int n = 0;
    // The parts are cut to the capacity of out, because the callback writes by index without a
    // check of its own.
    return PlaceParts(shape, parts.first(std::min(parts.size(), out.size())), position, rotation,
                      [&](const WorldPrimitive3D& p) { out[static_cast<size_t>(n++)] = p; });
}

int PlaceShape(const ColliderShape3D& shape, std::span<const CompoundSubShape3D> parts, FPVector3 position,
               FPQuaternion rotation, std::vector<WorldPrimitive3D>& out) {
    return PlaceParts(shape, parts, position, rotation, [&](const WorldPrimitive3D& p) { out.push_back(p); });
}

Aabb3D PrimitiveBounds(const WorldPrimitive3D& p) noexcept {
    FPVector3 half = Zero3();
    if (p.Type == Shape3DType::Sphere) {
        half = Vec(p.Radius, p.Radius, p.Radius);
    } else if (IsIdentity(p.Rotation)) {
        half = p.Extents;
    } else {
        // Along a world axis the box reaches as far as the sum of its rotated extents' absolute
        // components. Half sizes 2 and 1 in X and Y, turned 90 degrees about Z, give 1 and 2 plus
        // the slack.
        const FPVector3 ax = Scale(Rotate(p.Rotation, kAxisX), p.Extents.X);
        const FPVector3 ay = Scale(Rotate(p.Rotation, kAxisY), p.Extents.Y);
        const FPVector3 az = Scale(Rotate(p.Rotation, kAxisZ), p.Extents.Z);
        // One raw unit of slack per axis covers the rounding of the rotated extents.
        const FP slack = FromRaw(1);
        half = Vec(Abs(ax.X) + Abs(ay.X) + Abs(az.X) + slack, Abs(ax.Y) + Abs(ay.Y) + Abs(az.Y) + slack,
                   Abs(ax.Z) + Abs(ay.Z) + Abs(az.Z) + slack);
    }
    return {Sub(p.Center, half), Add(p.Center, half)};
}

bool PrimitivesOverlap(const WorldPrimitive3D& a, const WorldPrimitive3D& b) noexcept {
    if (a.Type == Shape3DType::Sphere) {
        if (b.Type == Shape3DType::Sphere) return SphereSphere(a, b);
        if (b.Type == Shape3DType::Box) return SphereBox(a, b);
        return false;
    }
    if (a.Type == Shape3DType::Box) {
        // SphereBox expects the sphere first, so the arguments are swapped.
        if (b.Type == Shape3DType::Sphere) return SphereBox(b, a);
        if (b.Type == Shape3DType::Box) return BoxBox(a, b);
    }
    return false;
}

bool ShapesOverlap(const Shape3D& a, FPVector3 positionA, FPQuaternion rotationA, const Shape3D& b,
                   FPVector3 positionB, FPQuaternion rotationB) noexcept {
    WorldPrimitives3D pa;
    WorldPrimitives3D pb;
    const int na = PlaceShape(a, positionA, rotationA, pa);
    const int nb = PlaceShape(b, positionB, rotationB, pb);
    // Tests each part of a against each part of b until the first hit. A shape that placed no
    // parts overlaps nothing.
    for (int i = 0; i < na; ++i) {
        for (int j = 0; j < nb; ++j) {
            if (PrimitivesOverlap(pa[i], pb[j])) return true;
        }
    }
    return false;
}

// On a miss, distance keeps its old value, so read it after a true result.
bool RaycastPrimitive(const WorldPrimitive3D& p, FPVector3 origin, FPVector3 direction, FP maxDistance,
                      FP& distance) noexcept {
    if (p.Type == Shape3DType::Sphere) return RaySphere(p, origin, direction, maxDistance, distance);
    if (p.Type == Shape3DType::Box) return RayBox(p, origin, direction, maxDistance, distance);
    return false;
}

// The normal points out of the primitive, and moving the sphere along it by depth separates the
// two up to rounding. Both outputs are left untouched when the result is false.
bool SpherePenetration(FPVector3 center, FP radius, const WorldPrimitive3D& p, FPVector3& normal,
                       FP& depth) noexcept {
    if (p.Type == Shape3DType::Sphere) return SphereSpherePenetration(center, radius, p, normal, depth);
    if (p.Type == Shape3DType::Box) return SphereBoxPenetration(center, radius, p, normal, depth);
    return false;
}

}  // namespace lockstep
