/*
 * Checks ray and sphere casts against a small fixed scene of box, sphere and capsule colliders.
 * The fixture places the objects on named layers, and the tests compare hit objects, distances,
 * points and normals with values worked out from that geometry. The table covers single rays, and
 * the other tests cover the sorted list of all hits, which colliders are left out, and swept
 * spheres. Moving or resizing an object in the fixture changes the expected numbers throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Physics.h"

namespace engine {
namespace {

// A floor box on "Ground", a wall box on "Wall" (turned 45 degrees about y), a ball on "Ball" and a
// pillar capsule on "Wall".
class PhysicsTest : public ::testing::Test {
protected:
    // The floor's top lies at y = 0, being 1 thick and centred at -0.5. The ball spans x from 4.5
    // to 5.5. The pillar's height of 4 includes its round caps, so it reaches from y = -1 to y =
    // 3.
    PhysicsTest() {
        floor = Place("Floor", "Ground", {0, -0.5f, 0});
        auto* box = floor->AddComponent<BoxCollider>();
        box->size = {20, 1, 20};
        wall = Place("Wall", "Wall", {0, 1, 5});
        wall->GetTransform()->SetLocalEulerAngles({0, 45, 0});
        wall->GetTransform()->SetLocalScale({2, 2, 2});
        wall->AddComponent<BoxCollider>()->size = {1, 1, 1};  // 2 x 2 x 2 in the world
        ball = Place("Ball", "Ball", {5, 1, 0});
        ball->AddComponent<SphereCollider>()->radius = 0.5f;
        pillar = Place("Pillar", "Wall", {-5, 1, 0});
        auto* capsule = pillar->AddComponent<CapsuleCollider>();
        capsule->radius = 0.5f;
        capsule->height = 4;
    }

    // The layer is given by name and turned into its number here, so that the masks built with
    // GetMask select the object.
    GameObject* Place(const char* name, const char* layer, Vector3 at) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(Layers::NameToLayer(layer));
        go->GetTransform()->SetPosition(at);
        return go;
    }

    // As a member it is built before the constructor's body runs, so the objects are created in
    // its world.
    HeadlessDriver driver;
    GameObject* floor;
    GameObject* wall;
    GameObject* ball;
    GameObject* pillar;
};

// One ray and its expected outcome. With a null hit the distance is not used; otherwise it is in
// world units, whatever the length of direction.
struct RayCase {
    const char* name;
    Vector3 origin, direction;
    float maxDistance;
    int mask;         // 0: the default mask
    const char* hit;  // null: no hit
    float distance;
};

class Rays : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Rays, HitTheNearestColliderInTheMask) {
    const RayCase& c = GetParam();
    const int mask = c.mask ? c.mask : Physics::kDefaultRaycastLayers;
    RaycastHit hit;
    // A value no real hit could have, so the miss branch can tell that Raycast did not write to
    // the hit.
    hit.distance = -1;
    const bool any = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, mask);
    if (!c.hit) {
        EXPECT_FALSE(any) << "hit " << (hit.collider ? hit.gameObject()->Name() : "?");
        EXPECT_FLOAT_EQ(hit.distance, -1) << "a miss leaves the hit alone";
        return;
    }
    ASSERT_TRUE(any);
    EXPECT_EQ(hit.gameObject()->Name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The direction is normalized to match the meaning of distance: for a hit, the point must lie
    // that many units along the ray.
    const Vector3 expected = c.origin + c.direction.Normalized() * c.distance;
    EXPECT_NEAR((hit.point - expected).Magnitude(), 0, 1e-3f);
}

// The wall is 2 wide, so turned by 45 degrees its corner stands half a diagonal, about 1.414, in
// front of its centre at z = 5. That puts it at about 3.586.
const float kWallFace = 5 - std::sqrt(2.0f);  // the turned wall's near corner on the z axis

// The distances follow from the fixture. The ray down onto the pillar's cap goes from y = 10 to 3,
// which is 7, and the ball seen from x = 10 starts at 5.5, which is 4.5 away. The shadow ray's
// direction has length 2, yet its limit of 9.5 still falls short of the floor 10 below. A ray that
// starts inside a collider does not hit it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rays,
    ::testing::Values(
        RayCase{"DownOntoTheFloor",
                {0, 10, 0},
                {0, -1, 0},
                Physics::kInfinity,
                Layers::GetMask({"Ground"}),
                "Floor",
                10},
        RayCase{"ShadowRayMissesBeyondItsLength",
                {0, 10, 0},
                {0, -2, 0},
                9.5f,
                Layers::GetMask({"Ground"}),
                nullptr,
                0},
        RayCase{"TheMaskSkipsTheWall",
                {0, 1, 0},
                {0, 0, 1},
                Physics::kInfinity,
                Layers::GetMask({"Ground", "Ball"}),
                nullptr,
                0},
        RayCase{"TheTurnedWallsCorner",
                {0, 1, 0},
                {0, 0, 1},
                Physics::kInfinity,
                Layers::GetMask({"Wall"}),
                "Wall",
                kWallFace},
        RayCase{"TheBall", {0, 1, 0}, {1, 0, 0}, Physics::kInfinity, 0, "Ball", 4.5f},
        RayCase{"ThePillarsSide",
                {0, 1, 0},
                {-1, 0, 0},
                Physics::kInfinity,
                Layers::GetMask({"Wall"}),
                "Pillar",
                4.5f},
        RayCase{"ThePillarsCap",
                {-5, 10, 0},
                {0, -1, 0},
                Physics::kInfinity,
                Layers::GetMask({"Wall"}),
                "Pillar",
                7},
        RayCase{"FromInsideTheFloorUpwardsHitsNothing",
                {0, -0.5f, 0},
                {0, 1, 0},
                Physics::kInfinity,
                Layers::GetMask({"Ground"}),
                nullptr,
                0},
        RayCase{"AZeroDirectionHitsNothing", {0, 10, 0}, {0, 0, 0}, Physics::kInfinity, 0, nullptr, 0},
        RayCase{"NearestOfSeveral", {10, 1, 0}, {-1, 0, 0}, Physics::kInfinity, 0, "Ball", 4.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RaycastAllIsSortedAndSkipsInactiveAndDisabledColliders) {
    // At y = 1 and z = 0 the ray passes over the floor and in front of the wall, so only the ball
    // and the pillar lie on it.
    auto hits = Physics::RaycastAll({10, 1, 0}, {-1, 0, 0});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject()->Name(), "Ball");
    EXPECT_EQ(hits[1].gameObject()->Name(), "Pillar");
    EXPECT_NEAR(hits[1].normal.x, 1, 1e-4f);
    // Two ways to drop out of the results: the ball's whole object is switched off, and only the
    // collider is switched off on the pillar.
    ball->SetActive(false);
    pillar->GetComponent<CapsuleCollider>()->enabled = false;
    EXPECT_TRUE(Physics::RaycastAll({10, 1, 0}, {-1, 0, 0}).empty());
    ball->SetActive(true);
    // The ball is active again, so its layer is now the only reason for it to be skipped; the
    // pillar's collider is still disabled.
    ball->SetLayer(Layers::NameToLayer("Ignore Raycast"));
    EXPECT_TRUE(Physics::RaycastAll({10, 1, 0}, {-1, 0, 0}).empty())
        << "the default mask leaves that layer out";
}

TEST_F(PhysicsTest, SphereCastsTouchWhatTheRayWouldMissAndOverlapsAtTheStart) {
    const int wallMask = Layers::GetMask({"Wall"});
    // A ray 0.7 to the side of the pillar misses; a sphere of 0.5 touches it.
    EXPECT_TRUE(Physics::RaycastAll({0, 1, 0.7f}, {-1, 0, 0}, Physics::kInfinity, wallMask).empty());
    auto hits = Physics::SphereCastAll({0, 1, 0.7f}, 0.5f, {-1, 0, 0}, Physics::kInfinity, wallMask);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject()->Name(), "Pillar");
    // The sphere touches when its centre is 0.5 + 0.5 = 1 from the pillar's axis. With 0.7 of that
    // sideways, about 0.714 is left along the sweep, so the distance is about 4.286.
    EXPECT_NEAR(hits[0].distance, 5 - std::sqrt(1.0f - 0.7f * 0.7f), 1e-3f);
    EXPECT_NEAR((hits[0].point - Vector3{-5, 1, 0}).Magnitude(), 0.5f, 1e-3f) << "the point is on the pillar";
    // Past the wall's corner: the swept sphere touches its rounded edge before the corner plane.
    auto wallHits = Physics::SphereCastAll({0, 1, 0}, 0.5f, {0, 0, 1}, Physics::kInfinity, wallMask);
    ASSERT_EQ(wallHits.size(), 1u);
    // The sphere's centre stops one radius short of the corner, at about 3.086. The last sweep of
    // this test is only 2 long and so never gets there.
    EXPECT_NEAR(wallHits[0].distance, kWallFace - 0.5f, 1e-3f);
    // A sphere that already overlaps the ball: distance 0, a zero point, the normal against the sweep.
    auto overlap = Physics::SphereCastAll({5, 1, 0.9f}, 0.5f, {0, 0, 1}, 10, Layers::GetMask({"Ball"}));
    // The centres are 0.9 apart and the radii add up to 1, so the two overlap before the sweep
    // begins.
    ASSERT_EQ(overlap.size(), 1u);
    EXPECT_FLOAT_EQ(overlap[0].distance, 0);
    EXPECT_EQ(overlap[0].point, Vector3::Zero());
    EXPECT_EQ(overlap[0].normal, Vector3(0, 0, -1));
    // The sweep's length bounds it.
    EXPECT_TRUE(Physics::SphereCastAll({0, 1, 0}, 0.5f, {0, 0, 1}, 2, wallMask).empty());
}

}  // namespace
}  // namespace engine
