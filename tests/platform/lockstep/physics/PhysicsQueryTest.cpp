/*
 * Asks small scenes for ray hits and shape overlaps and checks who is hit, where and in what
 * order. The QueryScene tests share one column of colliders and one hits vector, which a query
 * refills instead of extending. Other tests build their own scenes for ties, rotated and compound
 * shapes, and disabled colliders. The last two compare the scene's grid lookups over pseudo-random
 * layouts with a plain walk over Colliders(), so that walk has to stay independent of the grid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/lockstep/PhysicsScene3D.h"
#include "tests/platform/lockstep/physics/PhysicsTestUtil.h"

namespace lockstep {
namespace {

using testing::F;
using testing::V;
using testing::YawDegrees;

// The version counts as part of the identity: two references with the same index and different
// versions are different entities to the scene, as the ordering test relies on.
EntityRef Entity(int32_t index, int32_t version = 1) {
    EntityRef e{};
    e.Index = index;
    e.Version = version;
    return e;
}

constexpr int kDefault = 0;
constexpr int kPlayer = 1;
constexpr int kWater = 5;

StaticCollider3D StaticBox(FPVector3 pos, FPVector3 extents, int layer = kDefault, bool trigger = false,
                           int16_t tag = 0) {
    StaticCollider3D s;
    s.Shape = Shape3D::CreateBox(extents, physics::Zero3(), physics::IdentityQ(), tag);
    s.Position = pos;
    s.Layer = layer;
    s.IsTrigger = trigger;
    return s;
}

// The tag goes into the shape and comes back as ShapeUserTag in a hit, whereas layer and trigger
// belong to the collider and decide whether a query considers it.
PhysicsCollider3D SphereCollider(double r, int layer = kDefault, bool trigger = false, int16_t tag = 0) {
    PhysicsCollider3D c;
    c.SetShape(Shape3D::CreateSphere(F(r), physics::Zero3(), tag));
    c.Layer = layer;
    c.IsTrigger = trigger;
    return c;
}

// The kinematic flag decides whether HitDynamics or HitKinematics finds the entity's collider.
PhysicsBody3D ActiveBody(bool kinematic = false) {
    PhysicsBody3D b;
    b.Status = PhysicsBodyStatus::Active;
    b.IsKinematic = kinematic;
    return b;
}

// A column of things below y = 10: a water trigger, a ball, a floor and a lower floor.
class QueryScene : public ::testing::Test {
protected:
    void SetUp() override {
        statics = {
            StaticBox(V(0, -0.5, 0), V(10, 0.5, 10)),            // 0: floor, top at 0
            StaticBox(V(0, 4, 0), V(2, 1, 2), kWater, true, 4),  // 1: water, 3..5
            StaticBox(V(0, -10.5, 0), V(10, 0.5, 10)),           // 2: lower floor, top at -10
            StaticBox(V(50, 0, 0), V(1, 1, 1)),                  // 3: far away
        };
        // A collider's place in this vector becomes the StaticIndex of its hits, so inserting one
        // in the middle shifts the indices the tests expect.
        scene.SetStatics(statics);
        body = ActiveBody();
        // Entity 7 is added before entity 3, so the order of adding differs from the order by id.
        // Both use the same active, non-kinematic body and therefore count as dynamics.
        scene.AddEntityCollider(Entity(7), SphereCollider(0.5, kDefault, false, 2), V(0, 7, 0),
                                physics::IdentityQ(), &body);
        scene.AddEntityCollider(Entity(3), SphereCollider(1, kPlayer, false, 7), V(0, 1, 0),
                                physics::IdentityQ(), &body);
    }
    std::vector<StaticCollider3D> statics;
    PhysicsBody3D body;
    PhysicsScene3D scene;
    std::vector<Hit3D> hits;
};

TEST_F(QueryScene, RayReportsEveryHitNearestFirstWithItsDetails) {
    // A mask of -1 has every layer bit set. The ray goes on through whatever it meets, triggers
    // included, and gives one hit for each collider.
    scene.RaycastAll(V(0, 10, 0), V(0, -1, 0), F(100), -1, HitAll, hits);
    ASSERT_EQ(hits.size(), 5u);
    // Ball (entity 7, top at 7.5), water (top at 5), player (top at 2), floor (0), lower floor (-10).
    EXPECT_EQ(hits[0].Entity, Entity(7));
    EXPECT_EQ(hits[0].Point, V(0, 7.5, 0));
    // The ball's centre is at 7 and its radius is 0.5, so the ray from y = 10 enters at 7.5 after
    // 2.5 units. The comparison is exact to the raw unit.
    EXPECT_EQ(hits[0].Distance, F(2.5));
    EXPECT_FALSE(hits[0].IsStatic);
    EXPECT_EQ(hits[0].ShapeUserTag, 2);
    EXPECT_EQ(hits[1].StaticIndex, 1);
    EXPECT_TRUE(hits[1].IsTrigger);
    EXPECT_TRUE(hits[1].IsStatic);
    EXPECT_EQ(hits[1].Layer, kWater);
    EXPECT_EQ(hits[1].ShapeUserTag, 4);
    EXPECT_EQ(hits[1].Point, V(0, 5, 0));
    EXPECT_EQ(hits[2].Entity, Entity(3));
    EXPECT_EQ(hits[2].Point, V(0, 2, 0));
    EXPECT_EQ(hits[3].StaticIndex, 0);
    EXPECT_EQ(hits[3].Point, V(0, 0, 0));
    // A static hit carries a default entity reference, so StaticIndex and IsStatic are what
    // identify it.
    EXPECT_EQ(hits[3].Entity, EntityRef{});
    EXPECT_EQ(hits[4].StaticIndex, 2);
    EXPECT_EQ(hits[4].Point, V(0, -10, 0));
}

TEST_F(QueryScene, RayStopsAtItsLengthAndHonoursMaskAndKinds) {
    // Nine units reach down to y = 1, past the player's top at 2 but short of the floor at 0. If
    // the direction's length of 2 counted, the ray would reach y = -8 and find the floor as well.
    scene.RaycastAll(V(0, 10, 0), V(0, -2, 0), F(9), -1, HitAll, hits);  // direction length is ignored
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[2].Entity, Entity(3));

    // Clearing only the player's bit leaves the ball, the water and both floors.
    scene.RaycastAll(V(0, 10, 0), V(0, -1, 0), F(100), ~LayerBit(kPlayer), HitAll, hits);
    ASSERT_EQ(hits.size(), 4u);
    for (const Hit3D& h : hits)
        EXPECT_NE(h.Entity, Entity(3));

    scene.RaycastAll(V(0, 10, 0), V(0, -1, 0), F(100), -1, HitStatics, hits);
    ASSERT_EQ(hits.size(), 2u);  // the trigger is left out without HitTriggers
    EXPECT_EQ(hits[0].StaticIndex, 0);
    EXPECT_EQ(hits[1].StaticIndex, 2);

    scene.RaycastAll(V(0, 10, 0), V(0, -1, 0), F(100), -1, HitDynamics, hits);
    ASSERT_EQ(hits.size(), 2u);
    // Neither entity has a kinematic body, so the result is empty. It also shows that a query
    // without hits clears what the previous one left in the vector.
    scene.RaycastAll(V(0, 10, 0), V(0, -1, 0), F(100), -1, HitKinematics, hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(QueryScene, RayStartingInsideHitsAtItsOrigin) {
    // The origin is the centre of the water volume. One unit down ends at y = 3, above the
    // player's top at 2, so only the volume around the origin is reported, at distance 0.
    scene.RaycastAll(V(0, 4, 0), V(0, -1, 0), F(1), -1, HitAll, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].StaticIndex, 1);
    EXPECT_EQ(hits[0].Distance, F(0));
    EXPECT_EQ(hits[0].Point, V(0, 4, 0));
}

TEST_F(QueryScene, RayOfTheLargestLengthReachesTheLowerFloor) {
    // The ball's rise ray: raw 2^31 - 1 straight down.
    scene.RaycastAll(V(3, 1, 3), V(0, -1, 0), physics::FromRaw(2147483647), -1, HitAll, hits);
    // The length is 2147483647 / 65536, just under 32768 units, so any further scaling inside the
    // ray test has little room left. At x = z = 3 the ray passes beside the ball, the player and
    // the water, whose edge is at 2, and meets only the two floors.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Point, V(3, 0, 3));
    EXPECT_EQ(hits[1].Point, V(3, -10, 3));
}

// All five boxes have their top at y = 1, so the ray from y = 5 meets each at distance 4 and only
// the tie rule orders them: statics by index, then entities by index, then by version. Without a
// full order, the result could depend on the order of adding.
TEST(PhysicsQuery, EqualDistancesAreOrderedByColliderId) {
    PhysicsScene3D scene;
    // The two boxes share the face at z = 0, exactly where the ray comes down, so touching a
    // border has to count as a hit for both.
    const std::vector<StaticCollider3D> statics = {StaticBox(V(0, 0, 0.5), V(1, 1, 0.5)),
                                                   StaticBox(V(0, 0, -0.5), V(1, 1, 0.5))};
    scene.SetStatics(statics);
    const PhysicsBody3D body = ActiveBody();
    // Added out of id order: entity 9 first, then entity 2 with two versions.
    for (EntityRef e : {Entity(9), Entity(2, 5), Entity(2, 4)}) {
        PhysicsCollider3D box;
        box.SetShape(Shape3D::CreateBox(V(1, 1, 1)));
        scene.AddEntityCollider(e, box, V(0, 0, 0), physics::IdentityQ(), &body);
    }
    std::vector<Hit3D> hits;
    scene.RaycastAll(V(0, 5, 0), V(0, -1, 0), F(10), -1, HitAll, hits);
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits[0].StaticIndex, 0);
    EXPECT_EQ(hits[1].StaticIndex, 1);
    EXPECT_EQ(hits[2].Entity, Entity(2, 4));
    EXPECT_EQ(hits[3].Entity, Entity(2, 5));
    EXPECT_EQ(hits[4].Entity, Entity(9));
}

// The compound counts as one collider whose parts lie at z from -1 to 1 and from 5 to 7, with x
// from 9 to 11 in the world. The gap between them has to stay empty, which a test against the
// bounds of the whole compound alone would get wrong.
TEST(PhysicsQuery, RayMeetsRotatedBoxesAndCompoundParts) {
    PhysicsScene3D scene;
    StaticCollider3D diamond = StaticBox(V(0, 0, 0), V(1, 1, 1));
    // The rotation is rounded to raw units, so the corner is not exactly at sqrt(2), and its
    // position is compared with a tolerance.
    diamond.Rotation = YawDegrees(45);
    StaticCollider3D room;
    room.Shape = Shape3D::CreateCompound();
    room.Shape.AddBox(V(1, 1, 1), V(0, 0, 0));
    room.Shape.AddBox(V(1, 1, 1), V(0, 0, 6));
    room.Position = V(10, 0, 0);
    scene.SetStatics(std::vector<StaticCollider3D>{diamond, room});
    std::vector<Hit3D> hits;
    scene.RaycastAll(V(-5, 0, 0), V(1, 0, 0), F(20), -1, HitAll, hits);
    ASSERT_EQ(hits.size(), 2u);
    // The turned box's corner points at the ray: it enters at x = -sqrt(2).
    EXPECT_NEAR(testing::D(hits[0].Point.X), -1.41421, 0.001);
    EXPECT_EQ(hits[1].Point, V(9, 0, 0));
    // Between the two parts of the compound the ray meets nothing.
    scene.RaycastAll(V(10, 0, 3), V(0, 1, 0), F(20), -1, HitAll, hits);
    EXPECT_TRUE(hits.empty());
    // From the middle of the gap at z = 3 the ray meets the near face of the second part at 6 - 1
    // = 5.
    scene.RaycastAll(V(10, 0, 3), V(0, 0, 1), F(20), -1, HitAll, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Point, V(10, 0, 5));
}

TEST_F(QueryScene, SphereOverlapReportsTouchingCollidersInIdOrder) {
    const Shape3D probe = Shape3D::CreateSphere(F(1));
    // The probe covers y from -0.5 to 1.5, so it meets the floor and the player, who covers 0 to
    // 2. The water begins at 3 and is missed. Overlaps have no distance to sort by, so the order
    // is by id, statics first.
    scene.OverlapShape(probe, V(0, 0.5, 0), physics::IdentityQ(), -1, HitAll, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].StaticIndex, 0);
    EXPECT_EQ(hits[1].Entity, Entity(3));
    EXPECT_EQ(hits[1].ShapeUserTag, 7);

    scene.OverlapShape(probe, V(0, 0.5, 0), physics::IdentityQ(), LayerBit(kPlayer), HitAll, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Entity, Entity(3));

    scene.OverlapShape(probe, V(0, 30, 0), physics::IdentityQ(), -1, HitAll, hits);
    EXPECT_TRUE(hits.empty());
}

// The tagged question answers what looking through the overlap's hits for the tag answers: the
// layer mask, the kinds asked for and the tag all count, and a collider with another tag that the
// shape meets never makes the answer true.
TEST_F(QueryScene, TaggedOverlapAnswersWhetherAnyHitCarriesTheTag) {
    // Clears just the trigger bit, so statics, dynamics and kinematics are still asked for.
    constexpr uint32_t kNoTriggers = HitAll & ~HitTriggers;
    struct Case {
        FPVector3 At;
        double Radius;
        int32_t Mask;
        uint32_t Options;
        int16_t Tag;
        bool Expected;
    };
    // At y = 4 the probe covers 3 to 5 and meets only the water; at y = 0.5 it meets the floor and
    // the player. The small probe at y = 7 lies wholly inside the ball, so overlap has to include
    // containment.
    const Case cases[] = {
        {V(0, 4, 0), 1, -1, HitAll, 4, true},                  // the water trigger
        {V(0, 4, 0), 1, -1, kNoTriggers, 4, false},            // triggers not asked for
        {V(0, 4, 0), 1, LayerBit(kPlayer), HitAll, 4, false},  // its layer not asked for
        {V(0, 0.5, 0), 1, -1, HitAll, 7, true},                // the player
        {V(0, 0.5, 0), 1, LayerBit(kDefault), HitAll, 7, false},
        {V(0, 0.5, 0), 1, -1, HitStatics, 7, false},  // a dynamic body
        {V(0, 0.5, 0), 1, -1, HitAll, 0, true},       // the floor
        {V(0, 0.5, 0), 1, -1, HitAll, 2, false},      // the ball is far above
        {V(0, 0.5, 0), 1, -1, HitAll, 9, false},      // no collider carries it
        {V(0, 7, 0), 0.2, -1, HitAll, 2, true},       // the ball
        {V(0, 7, 0), 0.2, -1, HitKinematics, 2, false},
        {V(0, 30, 0), 1, -1, HitAll, 4, false},  // nothing there
    };
    for (const Case& c : cases) {
        const Shape3D probe = Shape3D::CreateSphere(F(c.Radius));
        scene.OverlapShape(probe, c.At, physics::IdentityQ(), c.Mask, c.Options, hits);
        // Works out the same answer from the full hit list. Checking against both this and the
        // written expectation catches the two queries disagreeing as well as both being wrong in
        // the same way.
        const bool anyHit =
            std::any_of(hits.begin(), hits.end(), [&](const Hit3D& h) { return h.ShapeUserTag == c.Tag; });
        const bool tagged = scene.OverlapsTagged(probe, c.At, physics::IdentityQ(), c.Mask, c.Options, c.Tag);
        EXPECT_EQ(tagged, c.Expected) << "tag " << c.Tag << " at y " << testing::D(c.At.Y);
        EXPECT_EQ(tagged, anyHit) << "tag " << c.Tag << " at y " << testing::D(c.At.Y);
    }
}

TEST(PhysicsQuery, DisabledCollidersAreLeftOutAndEntitiesCanBeRegathered) {
    PhysicsScene3D scene;
    scene.SetStatics(std::vector<StaticCollider3D>{StaticBox(V(0, -1, 0), V(5, 1, 5))});
    PhysicsCollider3D c = SphereCollider(1);
    c.SetEnabled(false);
    // A disabled collider is left out when it is added, so the query below finds only the floor.
    // The null body does not hide the collider: once enabled, it is found with HitAll.
    scene.AddEntityCollider(Entity(1), c, V(0, 1, 0), physics::IdentityQ(), nullptr);
    std::vector<Hit3D> hits;
    scene.OverlapShape(Shape3D::CreateSphere(F(3)), V(0, 1, 0), physics::IdentityQ(), -1, HitAll, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].IsStatic);

    // The scene does not follow later changes to c, so the collider is added again after being
    // enabled.
    c.SetEnabled(true);
    scene.AddEntityCollider(Entity(1), c, V(0, 1, 0), physics::IdentityQ(), nullptr);
    scene.OverlapShape(Shape3D::CreateSphere(F(3)), V(0, 1, 0), physics::IdentityQ(), -1, HitAll, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].Entity, Entity(1));
    // Removes the entity colliders and keeps the statics, so a scene can be filled with entities
    // again without setting up its statics anew.
    scene.ClearEntities();
    scene.OverlapShape(Shape3D::CreateSphere(F(3)), V(0, 1, 0), physics::IdentityQ(), -1, HitAll, hits);
    EXPECT_EQ(hits.size(), 1u);
}

}  // namespace
}  // namespace lockstep

namespace lockstep {
namespace {

// The grid over entity colliders, with none large enough to be listed apart, visits exactly what
// looking at every collider finds: boxes inside one cell and boxes over many, while colliders move
// from cell to cell.
TEST(PhysicsQuery, TheEntityGridFindsWhatAFullScanFindsWithoutLargeColliders) {
    uint64_t seed = 777;
    // Draws from lo to hi, both included, and needs hi >= lo. It uses the upper bits of the state,
    // since the low bits of such a generator repeat after short periods.
    auto next = [&](int lo, int hi) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + static_cast<int>((seed >> 33) % static_cast<uint64_t>(hi - lo + 1));
    };
    PhysicsScene3D scene;
    scene.SetStatics(std::vector<StaticCollider3D>{StaticBox(V(0, -1, 0), V(100, 1, 100))});
    std::vector<FPVector3> at(60);
    const PhysicsCollider3D ball = SphereCollider(0.5);
    for (size_t i = 0; i < at.size(); ++i) {
        at[i] = V(next(-90, 90), 0, next(-90, 90));
        scene.AddEntityCollider(Entity(static_cast<int32_t>(i)), ball, at[i], physics::IdentityQ(), nullptr);
    }
    // The results are not sorted or stripped of duplicates on purpose. A collider lying across
    // several cells must be visited once, and in the order of Colliders(), or the comparison with
    // the scan fails.
    auto visits = [&](const Aabb3D& box) {
        std::vector<int32_t> out;
        scene.ForEachNear(box, [&](const SceneCollider3D& c) {
            if (c.StaticIndex < 0) out.push_back(c.Entity.Index);
        });
        return out;
    };
    // The reference: tests the bounds of every collider. The statics are skipped here and in
    // visits, so only the entity side is compared.
    auto scan = [&](const Aabb3D& box) {
        std::vector<int32_t> out;
        for (const SceneCollider3D& c : scene.Colliders()) {
            if (c.StaticIndex < 0 && c.Bounds.Overlaps(box)) out.push_back(c.Entity.Index);
        }
        return out;
    };
    size_t seen = 0;
    for (int round = 0; round < 40; ++round) {
        for (int move = 0; move < 10; ++move) {
            const auto i = static_cast<size_t>(next(0, static_cast<int>(at.size()) - 1));
            // About one move in four jumps anywhere in the area; the others shift by up to 3 units
            // along each axis, so colliders stay in their cell, cross into the next or land far
            // away.
            at[i] = next(0, 3) == 0 ? V(next(-90, 90), 0, next(-90, 90))
                                    : physics::Add(at[i], V(next(-3, 3), 0, next(-3, 3)));
            // Updates an entity that is already in the scene. A stale entry left in its old cell,
            // or a missing one in the new cell, shows up in the queries that follow.
            scene.SetEntityCollider(Entity(static_cast<int32_t>(i)), ball, at[i], physics::IdentityQ(),
                                    nullptr);
        }
        for (int q = 0; q < 20; ++q) {
            // Around a collider, so that small boxes find something.
            const FPVector3 centre =
                physics::Add(at[static_cast<size_t>(next(0, static_cast<int>(at.size()) - 1))],
                             V(next(-2, 2), 0, next(-2, 2)));
            // Every fourth box has a half size of 5 to 40, the others 0.5 to 2, so both the
            // many-cell and the few-cell cases come up in each round.
            const double half = q % 4 == 0 ? next(5, 40) : next(1, 4) * 0.5;
            const Aabb3D box{physics::Sub(centre, V(half, 1, half)), physics::Add(centre, V(half, 1, half))};
            const std::vector<int32_t> expected = scan(box);
            ASSERT_EQ(visits(box), expected) << "round " << round << " query " << q;
            seen += expected.size();
        }
    }
    // Two empty lists would also compare equal. There are 40 * 20 = 800 queries, so this asks for
    // more than one collider per query on average.
    EXPECT_GT(seen, 800u);  // the boxes did find colliders
}

// The grid over the statics must find exactly what looking at every collider finds.
TEST(PhysicsQuery, TheStaticGridFindsWhatAFullScanFinds) {
    uint64_t seed = 12345;
    auto next = [&](int lo, int hi) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + static_cast<int>((seed >> 33) % static_cast<uint64_t>(hi - lo + 1));
    };
    std::vector<StaticCollider3D> statics;
    for (int i = 0; i < 300; ++i) {
        StaticCollider3D s;
        s.Shape = i % 3 == 0 ? Shape3D::CreateSphere(F(next(1, 8)))
                             : Shape3D::CreateBox(V(next(1, 30), next(1, 3), next(1, 30)));
        s.Position = V(next(-200, 200), next(-5, 5), next(-200, 200));
        // Turned boxes have bounds wider than their own extents, and the grid has to place them by
        // those bounds.
        if (i % 7 == 0) s.Rotation = YawDegrees(next(0, 89));
        statics.push_back(s);
    }
    StaticCollider3D huge;  // reaches into every cell, like the out-of-range volume
    huge.Shape = Shape3D::CreateBox(V(300, 2, 300));
    // It covers y from -42 to -38, which the lower probes and the long downward rays can reach.
    huge.Position = V(0, -40, 0);
    statics.push_back(huge);
    PhysicsScene3D scene;
    scene.SetStatics(statics);

    std::vector<Hit3D> hits;
    for (int q = 0; q < 200; ++q) {
        const FPVector3 at = V(next(-220, 220), next(-50, 10), next(-220, 220));
        const Shape3D probe = Shape3D::CreateSphere(F(next(1, 12)));
        scene.OverlapShape(probe, at, physics::IdentityQ(), -1, HitAll, hits);
        std::vector<int32_t> expected;
        // No entities are added here, so each StaticIndex is a valid index into statics. The test
        // uses the source shape and transform and does not depend on the grid.
        for (const SceneCollider3D& c : scene.Colliders()) {
            if (ShapesOverlap(probe, at, physics::IdentityQ(),
                              statics[static_cast<size_t>(c.StaticIndex)].Shape,
                              statics[static_cast<size_t>(c.StaticIndex)].Position,
                              statics[static_cast<size_t>(c.StaticIndex)].Rotation)) {
                expected.push_back(c.StaticIndex);
            }
        }
        std::vector<int32_t> found;
        for (const Hit3D& h : hits)
            found.push_back(h.StaticIndex);
        // Compares order as well as content, so the hits must come in the order of Colliders() and
        // without duplicates.
        ASSERT_EQ(found, expected) << "query " << q;
        // Every static carries tag 0: the tagged question asks whether there is any hit at all.
        ASSERT_EQ(scene.OverlapsTagged(probe, at, physics::IdentityQ(), -1, HitAll, 0), !expected.empty())
            << "query " << q;

        // Short and long rays alike.
        const FPVector3 dir = V(next(-10, 10), next(-10, 0), next(-10, 10));
        // Even queries use a length of 1 to 30, which stays near the origin; odd ones use 2000,
        // enough to cross the whole area.
        const FP length = F(q % 2 == 0 ? next(1, 30) : 2000);
        scene.RaycastAll(at, dir, length, -1, HitAll, hits);
        size_t expectedRays = 0;
        // RaycastAll takes a direction of any length, but the primitive test gets a unit vector so
        // that its length limit is measured in world units.
        const FPVector3 unit = physics::Normalize(dir);
        for (size_t i = 0; i < scene.Colliders().size(); ++i) {
            for (const WorldPrimitive3D& p : scene.Primitives(scene.Colliders()[i])) {
                FP t;
                if (RaycastPrimitive(p, at, unit, length, t)) {
                    ++expectedRays;
                    // A collider counts once however many of its primitives the ray meets, as
                    // RaycastAll gives one hit for each collider.
                    break;
                }
            }
        }
        ASSERT_EQ(hits.size(), expectedRays) << "ray " << q;
    }
}

}  // namespace
}  // namespace lockstep
