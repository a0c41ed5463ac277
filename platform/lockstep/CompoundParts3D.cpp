/*
 * Stores each distinct list of compound parts once and hands out a small id for it. A hash of the
 * parts picks a bucket of candidate ids, a field-by-field comparison decides, and an unmatched
 * list is appended.
 */
#include "platform/lockstep/CompoundParts3D.h"

#include <algorithm>

namespace lockstep {

namespace {

uint64_t Mix(uint64_t h, int64_t v) noexcept {
    // The running hash feeds every step, so the order of the values counts, not just their set.
    h ^= static_cast<uint64_t>(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t HashParts(std::span<const CompoundSubShape3D> parts) noexcept {
    uint64_t h = parts.size();
    for (const CompoundSubShape3D& p : parts) {
        h = Mix(h, static_cast<int64_t>(p.Type));
        for (FP v : {p.LocalPosition.X, p.LocalPosition.Y, p.LocalPosition.Z, p.LocalRotation.X,
                     p.LocalRotation.Y, p.LocalRotation.Z, p.LocalRotation.W, p.BoxExtents.X, p.BoxExtents.Y,
                     p.BoxExtents.Z, p.SphereRadius})
            h = Mix(h, v.RawValue);
    }
    return h;
}

// Field by field: the bytes between a part's type and its position are padding.
bool SamePart(const CompoundSubShape3D& a, const CompoundSubShape3D& b) noexcept {
    return a.Type == b.Type && a.LocalPosition == b.LocalPosition && a.LocalRotation == b.LocalRotation &&
           a.BoxExtents == b.BoxExtents && a.SphereRadius == b.SphereRadius;
}

}  // namespace

int32_t CompoundParts3D::Intern(std::span<const CompoundSubShape3D> parts) {
    // Cut before hashing, so an overlong list matches its stored, shortened form and the copy
    // below fits the array.
    if (parts.size() > static_cast<size_t>(Shape3D::kMaxCompoundShapes))
        parts = parts.first(static_cast<size_t>(Shape3D::kMaxCompoundShapes));
    if (parts.empty()) return 0;
    std::vector<int32_t>& bucket = m_buckets[HashParts(parts) % m_buckets.size()];
    for (int32_t id : bucket) {
        const std::span<const CompoundSubShape3D> held = Parts(id);
        // Different lists can share a bucket, so only full equality in the same order reuses an
        // id.
        if (std::equal(held.begin(), held.end(), parts.begin(), parts.end(), SamePart)) return id;
    }
    List& list = m_lists.emplace_back();
    std::copy(parts.begin(), parts.end(), list.Parts.begin());
    list.Count = static_cast<uint8_t>(parts.size());
    // Taken after the append, so the first list gets id 1 and 0 stays free for no parts.
    const auto id = static_cast<int32_t>(m_lists.size());
    bucket.push_back(id);
    return id;
}

}  // namespace lockstep
