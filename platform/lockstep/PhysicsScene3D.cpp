/*
 * Keeps placed colliders in one array, statics first and entities after them, each entry naming a
 * run in a shared primitive array. SetStatics starts the scene; entity colliders are then appended
 * in bulk, or set and removed one by one. Queries gather candidates by box from two grids over X
 * and Z, test their primitives, and sort the hits they list so that grid layout does not show in
 * the result. The entity index and grid are caches that const methods rebuild on demand, and
 * candidate lists and stamps are shared too, so queries on one scene must not run at the same
 * time.
 */
#include "platform/lockstep/PhysicsScene3D.h"

#include <algorithm>

namespace lockstep {

using namespace physics;

// A strict order over collider ids, used to break ties between hits. A static index of 0 or more
// marks a static, and statics come first: static 5 precedes entity 0. Entities go by Index, then
// by Version.
bool ColliderIdLess(EntityRef a, int32_t staticA, EntityRef b, int32_t staticB) noexcept {
    const bool aStatic = staticA >= 0;
    const bool bStatic = staticB >= 0;
    if (aStatic != bStatic) return aStatic;
    if (aStatic) return staticA < staticB;
    if (a.Index != b.Index) return a.Index < b.Index;
    return a.Version < b.Version;
}

namespace {
bool HitIdLess(const Hit3D& a, const Hit3D& b) noexcept {
    return ColliderIdLess(a.Entity, a.StaticIndex, b.Entity, b.StaticIndex);
}

// The scene entry of an entity's collider, before its primitives are placed.
SceneCollider3D EntityEntry(EntityRef entity, const PhysicsCollider3D& collider,
                            const PhysicsBody3D* body) noexcept {
    SceneCollider3D entry;
    entry.Entity = entity;
    entry.Layer = collider.Layer;
    entry.UserTag = collider.Shape.UserTag;
    entry.IsTrigger = collider.IsTrigger;
    entry.HasActiveBody = body != nullptr && body->TakesPart();
    // A collider without a body counts as Kinematic, like one whose body is kinematic, so queries
    // find it under HitKinematics.
    entry.Kind = body != nullptr && !body->IsKinematic ? ColliderKind3D::Dynamic : ColliderKind3D::Kinematic;
    return entry;
}

// The box around placed primitives; there is at least one.
Aabb3D BoundsOf(std::span<const WorldPrimitive3D> placed) noexcept {
    Aabb3D bounds = PrimitiveBounds(placed[0]);
    for (size_t i = 1; i < placed.size(); ++i)
        bounds = Aabb3D::Union(bounds, PrimitiveBounds(placed[i]));
    return bounds;
}
}  // namespace

// Replaces the whole scene, entity colliders included, so entities have to be added again
// afterwards.
void PhysicsScene3D::SetStatics(std::span<const StaticCollider3D> statics) {
    m_colliders.clear();
    m_primitives.clear();
    for (size_t i = 0; i < statics.size(); ++i) {
        const StaticCollider3D& s = statics[i];
        SceneCollider3D entry;
        // This is the position in the given list, not in m_colliders. A static that places no
        // primitives is left out, so the two can differ: if the first of three places none, the
        // others sit at 0 and 1 but keep StaticIndex 1 and 2.
        entry.StaticIndex = static_cast<int32_t>(i);
        entry.Layer = s.Layer;
        entry.UserTag = s.Shape.UserTag;
        entry.IsTrigger = s.IsTrigger;
        entry.Kind = ColliderKind3D::Static;
        Append(entry, s.Shape, s.Position, s.Rotation);
    }
    // These counts mark where statics end and entities begin in both arrays. BuildStaticGrid reads
    // m_staticCount, so it has to be set first.
    m_staticCount = m_colliders.size();
    m_staticPrimitiveCount = m_primitives.size();
    BuildStaticGrid();
    m_unusedPrimitives = 0;
    EntitiesChanged();
}

// Cutting both arrays back to their static part is enough: statics do not move, so the static grid
// stays valid.
void PhysicsScene3D::ClearEntities() noexcept {
    m_colliders.resize(m_staticCount);
    m_primitives.resize(m_staticPrimitiveCount);
    m_unusedPrimitives = 0;
    EntitiesChanged();
}

// Both caches hold positions in m_colliders, which an insertion or removal shifts. They are only
// marked stale here and rebuilt when next needed.
void PhysicsScene3D::EntitiesChanged() noexcept {
    m_entityIndexValid = false;
    m_entityGridValid = false;
}

void PhysicsScene3D::AddEntityCollider(EntityRef entity, const PhysicsCollider3D& collider,
                                       FPVector3 position, FPQuaternion rotation, const PhysicsBody3D* body,
                                       std::span<const CompoundSubShape3D> parts) {
    if (collider.Disabled) return;
    // Taken before PlaceShape adds to m_primitives, so it marks where this collider's run starts.
    // Entities are appended as they come; SetEntityCollider and RemoveEntityCollider work
    // afterwards only if they came in strictly rising Index order.
    const size_t first = m_primitives.size();
    AppendPlaced(EntityEntry(entity, collider, body), first,
                 PlaceShape(collider.Shape, parts, position, rotation, m_primitives));
    EntitiesChanged();
}

// Maps an entity's Index to its position in m_colliders, with -1 for no collider. With 10 statics
// and entities 2 and 5, slot 2 holds 10 and slot 5 holds 11.
void PhysicsScene3D::BuildEntityIndex() const {
    m_entityPosition.assign(m_entityPosition.size(), -1);
    m_entityIndexOrdered = true;
    int32_t last = -1;
    for (size_t i = m_staticCount; i < m_colliders.size(); ++i) {
        const int32_t index = m_colliders[i].Entity.Index;
        // Catches duplicates as well as disorder. The map is left half filled then, which is why
        // its users ask EntitiesInIndexOrder before reading it.
        if (index <= last || index < 0) {
            m_entityIndexOrdered = false;
            break;
        }
        last = index;
        if (static_cast<size_t>(index) >= m_entityPosition.size())
            m_entityPosition.resize(static_cast<size_t>(index) + 1, -1);
        m_entityPosition[static_cast<size_t>(index)] = static_cast<int32_t>(i);
    }
    m_entityIndexValid = true;
}

bool PhysicsScene3D::EntitiesInIndexOrder() const noexcept {
    if (!m_entityIndexValid) BuildEntityIndex();
    return m_entityIndexOrdered;
}

// Places the shape in scratch storage first, then overwrites the entity's entry or inserts a new
// one. A disabled collider or a shape without primitives removes the entry instead. Nothing
// changes when the entities are out of index order.
void PhysicsScene3D::SetEntityCollider(EntityRef entity, const PhysicsCollider3D& collider,
                                       FPVector3 position, FPQuaternion rotation, const PhysicsBody3D* body,
                                       std::span<const CompoundSubShape3D> parts) {
    WorldPrimitives3D& placed = m_placed;
    const int count = collider.Disabled ? 0 : PlaceShape(collider.Shape, parts, position, rotation, placed);
    if (count == 0) {
        RemoveEntityCollider(entity.Index);
        return;
    }
    if (!EntitiesInIndexOrder() || entity.Index < 0) return;
    SceneCollider3D entry = EntityEntry(entity, collider, body);
    entry.PrimitiveCount = static_cast<uint8_t>(count);
    entry.Bounds = BoundsOf(std::span(placed).first(static_cast<size_t>(count)));

    const auto index = static_cast<size_t>(entity.Index);
    const int32_t at = index < m_entityPosition.size() ? m_entityPosition[index] : -1;
    if (at >= 0) {
        SceneCollider3D& current = m_colliders[static_cast<size_t>(at)];
        // A run of the same length is overwritten where it stands. Otherwise a new run goes at the
        // end and the old one stays behind as unused: going from 2 parts to 3 adds 3 primitives
        // and leaves 2 unused.
        if (current.PrimitiveCount == count) {
            entry.FirstPrimitive = current.FirstPrimitive;
        } else {
            m_unusedPrimitives += current.PrimitiveCount;
            entry.FirstPrimitive = static_cast<uint32_t>(m_primitives.size());
            m_primitives.resize(m_primitives.size() + static_cast<size_t>(count));
        }
        std::copy_n(placed.begin(), count, m_primitives.begin() + entry.FirstPrimitive);
        // The entry is replaced whole, Entity included, so a newer Version with the same Index
        // takes over the slot. Its position does not change, so the index map stays valid.
        current = entry;
        // A stale grid needs no update, as it will be rebuilt from the entries. A valid one is
        // touched only when the collider's cells change, so small moves within the same cells cost
        // nothing here.
        if (m_entityGridValid) {
            CellRange& range = m_entityRanges[static_cast<size_t>(at) - m_staticCount];
            const CellRange moved = EntityCells(entry.Bounds);
            if (!(moved == range)) {
                // The erase needs the old range, since those are the cells that list this
                // position; range may be overwritten only afterwards.
                GridErase(static_cast<uint32_t>(at), range);
                GridInsert(static_cast<uint32_t>(at), moved);
                range = moved;
            }
        }
    } else {
        entry.FirstPrimitive = static_cast<uint32_t>(m_primitives.size());
        m_primitives.insert(m_primitives.end(), placed.begin(), placed.begin() + count);
        // Inserting before the first entity with an equal or higher Index keeps the entity part
        // sorted, as BuildEntityIndex demands. Later entries shift by one, hence the
        // EntitiesChanged call.
        const auto before = std::lower_bound(
            m_colliders.begin() + static_cast<std::ptrdiff_t>(m_staticCount), m_colliders.end(), entity.Index,
            [](const SceneCollider3D& c, int32_t i) { return c.Entity.Index < i; });
        m_colliders.insert(before, entry);
        EntitiesChanged();
    }
    // Compacts only when the waste is over 64 and over half of the array, statics counted in. With
    // 70 unused, an array of 150 stays (70 <= 75) and one of 130 is packed (70 > 65).
    if (m_unusedPrimitives > 64 && m_unusedPrimitives > m_primitives.size() / 2) CompactPrimitives();
}

void PhysicsScene3D::RemoveEntityCollider(int32_t entityIndex) {
    if (!EntitiesInIndexOrder() || entityIndex < 0) return;
    const auto index = static_cast<size_t>(entityIndex);
    const int32_t at = index < m_entityPosition.size() ? m_entityPosition[index] : -1;
    if (at < 0) return;
    // The primitives stay in the array and are only counted as unused; a later SetEntityCollider
    // may compact them away.
    m_unusedPrimitives += m_colliders[static_cast<size_t>(at)].PrimitiveCount;
    m_colliders.erase(m_colliders.begin() + at);
    EntitiesChanged();
}

// Copies the static primitives unchanged, so their entries stay correct, then packs the entity
// runs in collider order. Colliders keep their positions, so the index map and the grid remain
// valid.
void PhysicsScene3D::CompactPrimitives() {
    std::vector<WorldPrimitive3D> kept(
        m_primitives.begin(), m_primitives.begin() + static_cast<std::ptrdiff_t>(m_staticPrimitiveCount));
    for (size_t i = m_staticCount; i < m_colliders.size(); ++i) {
        SceneCollider3D& c = m_colliders[i];
        // Has to be read before FirstPrimitive is overwritten, as it points to the old run.
        const auto first = m_primitives.begin() + c.FirstPrimitive;
        c.FirstPrimitive = static_cast<uint32_t>(kept.size());
        kept.insert(kept.end(), first, first + c.PrimitiveCount);
    }
    m_primitives = std::move(kept);
    m_unusedPrimitives = 0;
}

void PhysicsScene3D::Append(SceneCollider3D entry, const Shape3D& shape, FPVector3 position,
                            FPQuaternion rotation) {
    const size_t first = m_primitives.size();
    AppendPlaced(entry, first, PlaceShape(shape, position, rotation, m_primitives));
}

// Finishes an entry whose primitives were just added. They have to be the last in m_primitives,
// because the bounds are taken from first to the end of the array. With a count of 0 no entry is
// made.
void PhysicsScene3D::AppendPlaced(SceneCollider3D entry, size_t first, int count) {
    if (count == 0) return;
    entry.FirstPrimitive = static_cast<uint32_t>(first);
    entry.PrimitiveCount = static_cast<uint8_t>(count);
    entry.Bounds = BoundsOf(std::span(m_primitives).subspan(first));
    m_colliders.push_back(entry);
}

namespace {

// Cell of a raw coordinate: floor division by the cell size.
int64_t Cell(FP v, int shift) noexcept {
    // The shift floors negative values too, so cells have equal width on both sides of zero. With
    // shift 20 a cell is 2^20 / 65536 = 16 units: 20 units falls in cell 1 and -1 unit in cell -1.
    return Raw(v) >> shift;
}

constexpr int64_t kMaxGridCells = 1 << 14;

// Candidate lists are short: an insertion sort below a handful, the library's sort above.
void SortCandidates(std::vector<uint32_t>& items) {
    if (items.size() > 16) {
        std::sort(items.begin(), items.end());
        return;
    }
    for (size_t i = 1; i < items.size(); ++i) {
        const uint32_t item = items[i];
        size_t j = i;
        for (; j > 0 && items[j - 1] > item; --j)
            items[j] = items[j - 1];
        items[j] = item;
    }
}

}  // namespace

// Lists each static in the cells its box touches, in one flat array: the items of cell c run from
// m_cellStart[c] up to m_cellStart[c + 1]. Without statics m_gridCountX stays 0, which
// CollectStatics takes as nothing to find.
void PhysicsScene3D::BuildStaticGrid() {
    m_cellStart.clear();
    m_cellItems.clear();
    m_stamps.assign(m_staticCount, 0);
    m_stamp = 0;
    m_gridCountX = m_gridCountZ = 0;
    if (m_staticCount == 0) return;
    Aabb3D all = m_colliders[0].Bounds;
    for (size_t i = 1; i < m_staticCount; ++i)
        all = Aabb3D::Union(all, m_colliders[i].Bounds);
    m_gridShift = 20;  // cells of 16 units
    for (;;) {
        m_gridMinX = Cell(all.Min.X, m_gridShift);
        m_gridMinZ = Cell(all.Min.Z, m_gridShift);
        m_gridCountX = Cell(all.Max.X, m_gridShift) - m_gridMinX + 1;
        m_gridCountZ = Cell(all.Max.Z, m_gridShift) - m_gridMinZ + 1;
        // Each further step doubles the cell size until the grid fits 16384 cells. A map from 0 to
        // 4000 on both axes needs 251 x 251 = 63001 cells of 16 units, but 126 x 126 = 15876 of
        // 32, so shift 21 is kept.
        if (m_gridCountX * m_gridCountZ <= kMaxGridCells || m_gridShift >= 46) break;
        ++m_gridShift;
    }
    const auto cells = static_cast<size_t>(m_gridCountX * m_gridCountZ);
    // Counts are kept one slot late so that the running sum turns them into starts. Cells with 2,
    // 0 and 3 items give 0, 2, 0, 3 and then 0, 2, 2, 5, where the last value is the total.
    std::vector<uint32_t> counts(cells + 1, 0);
    auto forCells = [&](const Aabb3D& b, auto&& f) {
        for (int64_t z = Cell(b.Min.Z, m_gridShift); z <= Cell(b.Max.Z, m_gridShift); ++z) {
            for (int64_t x = Cell(b.Min.X, m_gridShift); x <= Cell(b.Max.X, m_gridShift); ++x) {
                f(static_cast<size_t>((z - m_gridMinZ) * m_gridCountX + (x - m_gridMinX)));
            }
        }
    };
    for (size_t i = 0; i < m_staticCount; ++i)
        forCells(m_colliders[i].Bounds, [&](size_t c) { ++counts[c + 1]; });
    for (size_t c = 0; c < cells; ++c)
        counts[c + 1] += counts[c];
    m_cellStart = counts;
    m_cellItems.assign(counts[cells], 0);
    // A second copy of the starts serves as write cursors, since m_cellStart must keep its values.
    // Filling in rising i leaves each cell's list sorted, which the one-cell path of
    // CollectStatics relies on.
    std::vector<uint32_t> fill(counts.begin(), counts.end() - 1);
    for (size_t i = 0; i < m_staticCount; ++i) {
        forCells(m_colliders[i].Bounds, [&](size_t c) { m_cellItems[fill[c]++] = static_cast<uint32_t>(i); });
    }
}

void PhysicsScene3D::CollectStatics(const Aabb3D& bounds) const {
    m_candidates.clear();
    if (m_gridCountX == 0) return;
    // Cuts the box to the grid. All statics lie inside it, so nothing is missed, and a box wholly
    // outside ends with a first cell above the last.
    const int64_t x0 = std::max(Cell(bounds.Min.X, m_gridShift), m_gridMinX);
    const int64_t x1 = std::min(Cell(bounds.Max.X, m_gridShift), m_gridMinX + m_gridCountX - 1);
    const int64_t z0 = std::max(Cell(bounds.Min.Z, m_gridShift), m_gridMinZ);
    const int64_t z1 = std::min(Cell(bounds.Max.Z, m_gridShift), m_gridMinZ + m_gridCountZ - 1);
    if (x0 > x1 || z0 > z1) return;
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<int64_t>(m_staticCount)) {
        // A box over much of the map (a long ray): looking at every static is cheaper.
        for (size_t i = 0; i < m_staticCount; ++i) {
            if (m_colliders[i].Bounds.Overlaps(bounds)) m_candidates.push_back(static_cast<uint32_t>(i));
        }
        return;
    }
    if (x0 == x1 && z0 == z1) {
        // One cell: its statics are listed once each, in index order.
        const auto cell = static_cast<size_t>((z0 - m_gridMinZ) * m_gridCountX + (x0 - m_gridMinX));
        for (uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
            const uint32_t i = m_cellItems[k];
            if (m_colliders[i].Bounds.Overlaps(bounds)) m_candidates.push_back(i);
        }
        return;
    }
    // A static in several cells must be taken once. Each such query gets a new number, and a
    // static already carrying it is skipped, which saves clearing the stamps. When the counter
    // wraps to 0 old stamps could match again, so they are reset and counting restarts at 1.
    if (++m_stamp == 0) {
        std::fill(m_stamps.begin(), m_stamps.end(), 0);
        m_stamp = 1;
    }
    for (int64_t z = z0; z <= z1; ++z) {
        for (int64_t x = x0; x <= x1; ++x) {
            const auto cell = static_cast<size_t>((z - m_gridMinZ) * m_gridCountX + (x - m_gridMinX));
            for (uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const uint32_t i = m_cellItems[k];
                if (m_stamps[i] == m_stamp) continue;
                m_stamps[i] = m_stamp;
                if (m_colliders[i].Bounds.Overlaps(bounds)) m_candidates.push_back(i);
            }
        }
    }
    // Walking cell by cell mixes the indices. Sorting gives the rising order that the two shorter
    // paths already have, so visitors see one order whichever path ran.
    SortCandidates(m_candidates);
}

namespace {

// Below this many entity colliders a scan is as quick as the grid.
constexpr size_t kEntityGridMinimum = 12;
constexpr int64_t kMaxEntityCells = 1 << 10;
// A collider over more cells than this is looked at by every query instead of filling cells.
constexpr int64_t kBigEntityCells = 64;

}  // namespace

// Gives cell offsets from the grid's corner, clamped to the border. With a first cell of -2 and 5
// columns, cell -4 becomes 0, cell 1 becomes 3 and cell 9 becomes 4. Colliders and queries are
// clamped alike, so a collider that has left the grid is still met by a query out there.
PhysicsScene3D::CellRange PhysicsScene3D::EntityCells(const Aabb3D& b) const noexcept {
    auto clampTo = [](int64_t v, int64_t lo, int64_t count) {
        return static_cast<int32_t>(v < lo ? 0 : (v >= lo + count ? count - 1 : v - lo));
    };
    CellRange r;
    r.X0 = clampTo(Cell(b.Min.X, m_entityShift), m_entityMinX, m_entityCountX);
    r.X1 = clampTo(Cell(b.Max.X, m_entityShift), m_entityMinX, m_entityCountX);
    r.Z0 = clampTo(Cell(b.Min.Z, m_entityShift), m_entityMinZ, m_entityCountZ);
    r.Z1 = clampTo(Cell(b.Max.Z, m_entityShift), m_entityMinZ, m_entityCountZ);
    // 8 x 8 = 64 cells is not yet big, 9 x 8 = 72 is. Queries get the flag too, see
    // CollectEntities.
    r.Big = static_cast<int64_t>(r.X1 - r.X0 + 1) * (r.Z1 - r.Z0 + 1) > kBigEntityCells;
    return r;
}

// The position is that in m_colliders. The caller keeps the same range in m_entityRanges, because
// GridErase needs it to find the entries again.
void PhysicsScene3D::GridInsert(uint32_t position, const CellRange& r) const {
    if (r.Big) {
        m_bigEntities.push_back(position);
        return;
    }
    for (int32_t z = r.Z0; z <= r.Z1; ++z) {
        for (int32_t x = r.X0; x <= r.X1; ++x)
            m_entityCells[static_cast<size_t>(z * m_entityCountX + x)].push_back(position);
    }
}

void PhysicsScene3D::GridErase(uint32_t position, const CellRange& r) const {
    auto eraseFrom = [position](std::vector<uint32_t>& items) {
        // Filling the gap with the last item avoids shifting the rest but loses the cell's order,
        // so CollectEntities sorts even what it takes from one cell.
        const auto it = std::find(items.begin(), items.end(), position);
        if (it == items.end()) return;
        *it = items.back();
        items.pop_back();
    };
    if (r.Big) {
        eraseFrom(m_bigEntities);
        return;
    }
    for (int32_t z = r.Z0; z <= r.Z1; ++z) {
        for (int32_t x = r.X0; x <= r.X1; ++x)
            eraseFrom(m_entityCells[static_cast<size_t>(z * m_entityCountX + x)]);
    }
}

void PhysicsScene3D::BuildEntityGrid() const {
    m_entityGridValid = true;
    // The inner lists are emptied before the resize below, so cells that survive it start empty
    // but keep their memory.
    for (std::vector<uint32_t>& cell : m_entityCells)
        cell.clear();
    m_bigEntities.clear();
    m_entityRanges.clear();
    m_entityStamps.assign(m_colliders.size() - m_staticCount, 0);
    m_entityStamp = 0;
    if (m_colliders.size() == m_staticCount) {
        m_entityCountX = m_entityCountZ = 0;
        return;
    }
    // Over the whole map and every entity collider now; colliders that leave it later fall into the
    // border cells.
    Aabb3D all = m_colliders[m_staticCount].Bounds;
    for (const SceneCollider3D& c : m_colliders)
        all = Aabb3D::Union(all, c.Bounds);
    m_entityShift = 20;
    for (;;) {
        m_entityMinX = Cell(all.Min.X, m_entityShift);
        m_entityMinZ = Cell(all.Min.Z, m_entityShift);
        m_entityCountX = Cell(all.Max.X, m_entityShift) - m_entityMinX + 1;
        m_entityCountZ = Cell(all.Max.Z, m_entityShift) - m_entityMinZ + 1;
        // The same doubling as for statics, with a limit of 1024. From 0 to 1000 on both axes, 16
        // units give 63 x 63 = 3969 cells and 32 units give 32 x 32 = 1024, which just fits.
        if (m_entityCountX * m_entityCountZ <= kMaxEntityCells || m_entityShift >= 46) break;
        ++m_entityShift;
    }
    m_entityCells.resize(static_cast<size_t>(m_entityCountX * m_entityCountZ));
    for (size_t i = m_staticCount; i < m_colliders.size(); ++i) {
        const CellRange range = EntityCells(m_colliders[i].Bounds);
        // Pushed in collider order, so the range of collider i is at i - m_staticCount.
        m_entityRanges.push_back(range);
        GridInsert(static_cast<uint32_t>(i), range);
    }
}

void PhysicsScene3D::CollectEntities(const Aabb3D& bounds) const {
    m_entityCandidates.clear();
    const size_t count = m_colliders.size() - m_staticCount;
    auto scan = [&] {
        for (size_t i = m_staticCount; i < m_colliders.size(); ++i) {
            if (m_colliders[i].Bounds.Overlaps(bounds))
                m_entityCandidates.push_back(static_cast<uint32_t>(i));
        }
    };
    if (count < kEntityGridMinimum) {
        scan();
        return;
    }
    if (!m_entityGridValid) BuildEntityGrid();
    const CellRange r = EntityCells(bounds);
    // A query over more than 64 cells, and over more cells than there are entities, is answered by
    // a scan. At 10 x 10 cells, 40 entities are scanned, while 200 are looked up through the grid.
    if (r.Big && static_cast<size_t>(r.X1 - r.X0 + 1) * static_cast<size_t>(r.Z1 - r.Z0 + 1) > count) {
        scan();
        return;
    }
    // Big colliders are listed in no cell, so this short path is open only when there are none.
    if (r.X0 == r.X1 && r.Z0 == r.Z1 && m_bigEntities.empty()) {
        // One cell: each collider that reaches into it is listed there once.
        for (uint32_t i : m_entityCells[static_cast<size_t>(r.Z0 * m_entityCountX + r.X0)]) {
            if (m_colliders[i].Bounds.Overlaps(bounds)) m_entityCandidates.push_back(i);
        }
        SortCandidates(m_entityCandidates);
        return;
    }
    if (++m_entityStamp == 0) {
        std::fill(m_entityStamps.begin(), m_entityStamps.end(), 0);
        m_entityStamp = 1;
    }
    // Takes a collider once even if several of the visited cells list it, by the same stamp scheme
    // as CollectStatics. Stamps count from the first entity.
    auto consider = [&](uint32_t i) {
        uint32_t& stamp = m_entityStamps[i - m_staticCount];
        if (stamp == m_entityStamp) return;
        stamp = m_entityStamp;
        if (m_colliders[i].Bounds.Overlaps(bounds)) m_entityCandidates.push_back(i);
    };
    for (uint32_t i : m_bigEntities)
        consider(i);
    for (int32_t z = r.Z0; z <= r.Z1; ++z) {
        for (int32_t x = r.X0; x <= r.X1; ++x) {
            for (uint32_t i : m_entityCells[static_cast<size_t>(z * m_entityCountX + x)])
                consider(i);
        }
    }
    // Makes the order depend only on positions in m_colliders, not on the moves that shaped the
    // cell lists.
    SortCandidates(m_entityCandidates);
}

// A collider has to pass the layer mask and the flag of its kind, and a trigger needs HitTriggers
// as well: a kinematic trigger is found only with both HitTriggers and HitKinematics. A layer
// outside 0..31 has no bit and is refused.
bool PhysicsScene3D::Accepts(const SceneCollider3D& c, int32_t layerMask, uint32_t options) noexcept {
    if ((layerMask & LayerBit(c.Layer)) == 0) return false;
    if (c.IsTrigger && (options & HitTriggers) == 0) return false;
    switch (c.Kind) {
        case ColliderKind3D::Static:
            return (options & HitStatics) != 0;
        case ColliderKind3D::Kinematic:
            return (options & HitKinematics) != 0;
        case ColliderKind3D::Dynamic:
            return (options & HitDynamics) != 0;
    }
    return false;
}

// Leaves Distance and Point alone; RaycastAll fills them in, and overlap hits keep the defaults.
Hit3D PhysicsScene3D::MakeHit(const SceneCollider3D& c) noexcept {
    Hit3D hit;
    hit.Entity = c.Entity;
    hit.StaticIndex = c.StaticIndex;
    hit.Layer = c.Layer;
    hit.ShapeUserTag = c.UserTag;
    hit.IsTrigger = c.IsTrigger;
    hit.IsStatic = c.StaticIndex >= 0;
    return hit;
}

// Reports at most one hit per collider, at its nearest primitive. The direction is normalized
// first, so its own length has no effect on length or Distance.
void PhysicsScene3D::RaycastAll(FPVector3 origin, FPVector3 direction, FP length, int32_t layerMask,
                                uint32_t options, std::vector<Hit3D>& hits) const {
    hits.clear();
    if (Raw(length) < 0) return;
    const FPVector3 dir = Normalize(direction);
    const FPVector3 end = Add(origin, Scale(dir, length));
    const Aabb3D rayBounds{MinV(origin, end), MaxV(origin, end)};
    ForEachNear(rayBounds, [&](const SceneCollider3D& c) {
        if (!Accepts(c, layerMask, options)) return;
        bool any = false;
        FP best = length;
        for (const WorldPrimitive3D& p : Primitives(c)) {
            FP t;
            // The first hit is taken whatever its distance. Comparing with best alone would drop
            // one at exactly t == length, as best starts there.
            if (RaycastPrimitive(p, origin, dir, length, t) && (!any || t < best)) {
                best = t;
                any = true;
            }
        }
        if (!any) return;
        Hit3D hit = MakeHit(c);
        hit.Distance = best;
        hit.Point = Add(origin, Scale(dir, best));
        hits.push_back(hit);
    });
    // std::sort may reorder equal elements, so hits at the same distance are ordered by collider
    // id to give one fixed result.
    std::sort(hits.begin(), hits.end(), [](const Hit3D& a, const Hit3D& b) {
        if (a.Distance != b.Distance) return a.Distance < b.Distance;
        return HitIdLess(a, b);
    });
}

namespace {

// Visits the colliders near the shape at the pose that wanted lets through and that the shape
// overlaps, in the order of ForEachNear, until visit returns false.
template <class Wanted, class Visit>
void ForEachOverlap(const PhysicsScene3D& scene, const Shape3D& shape, FPVector3 position,
                    FPQuaternion rotation, Wanted&& wanted, Visit&& visit) {
    WorldPrimitives3D query;
    const int count = PlaceShape(shape, position, rotation, query);
    if (count == 0) return;
    Aabb3D bounds = PrimitiveBounds(query[0]);
    for (int i = 1; i < count; ++i)
        bounds = Aabb3D::Union(bounds, PrimitiveBounds(query[i]));
    // The callback cannot end ForEachNear, so once visit returns false this flag makes the
    // remaining calls return at once.
    bool more = true;
    scene.ForEachNear(bounds, [&](const SceneCollider3D& c) {
        if (!more || !wanted(c)) return;
        bool overlaps = false;
        for (const WorldPrimitive3D& p : scene.Primitives(c)) {
            for (int i = 0; i < count && !overlaps; ++i)
                overlaps = PrimitivesOverlap(query[i], p);
            // One overlapping pair settles it; going on would only cost further tests.
            if (overlaps) break;
        }
        if (overlaps) more = visit(c);
    });
}

}  // namespace

void PhysicsScene3D::OverlapShape(const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
                                  int32_t layerMask, uint32_t options, std::vector<Hit3D>& hits) const {
    hits.clear();
    ForEachOverlap(
        *this, shape, position, rotation,
        [&](const SceneCollider3D& c) { return Accepts(c, layerMask, options); },
        [&](const SceneCollider3D& c) {
            hits.push_back(MakeHit(c));
            return true;
        });
    // Puts statics first by index, then entities, in the order of ColliderIdLess.
    std::sort(hits.begin(), hits.end(), HitIdLess);
}

bool PhysicsScene3D::OverlapsTagged(const Shape3D& shape, FPVector3 position, FPQuaternion rotation,
                                    int32_t layerMask, uint32_t options, int16_t userTag) const {
    bool found = false;
    ForEachOverlap(
        *this, shape, position, rotation,
        [&](const SceneCollider3D& c) { return c.UserTag == userTag && Accepts(c, layerMask, options); },
        [&](const SceneCollider3D&) {
            // Only whether there is a match counts, so the first one ends the search and no
            // sorting is needed.
            found = true;
            return false;
        });
    return found;
}

}  // namespace lockstep
