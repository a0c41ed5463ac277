/*
 * Checks whether two posed shapes overlap, and how far a sphere must move to leave a box. Small
 * helpers build spheres, boxes and a two-part compound, and a table pairs them at poses just
 * inside and just outside contact, with each row run in both argument orders. The later tests
 * cover a shape's own offset, the capacity and part order of compounds, and the push-out normal
 * and depth. Exact contact counts as overlap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lockstep/Shape3D.h"
#include "tests/platform/lockstep/physics/PhysicsTestUtil.h"

namespace lockstep {
namespace {

using testing::F;
using testing::RollDegrees;
using testing::V;
using testing::YawDegrees;

Shape3D Sphere(double r) {
    return Shape3D::CreateSphere(F(r));
}
// The arguments are half extents: two Box(1, 1, 1) shapes touch when their centres are 2 apart.
Shape3D Box(double x, double y, double z) {
    return Shape3D::CreateBox(V(x, y, z));
}

// Two compound parts one unit apart with a hole between them.
Shape3D TwoBoxes() {
    // With half extents of 0.5, the parts fill x from -2 to -1 and from 1 to 2. A sphere of radius
    // 0.4 at the origin therefore hits nothing, while a box reaching 1.2 each way hits both parts.
    Shape3D s = Shape3D::CreateCompound();
    s.AddBox(V(0.5, 0.5, 0.5), V(-1.5, 0, 0));
    s.AddBox(V(0.5, 0.5, 0.5), V(1.5, 0, 0));
    return s;
}

// One table row: two shapes, each with its own position and rotation, and the answer wanted
// whichever is passed first.
struct OverlapCase {
    std::string name;
    Shape3D a;
    FPVector3 posA;
    FPQuaternion rotA;
    Shape3D b;
    FPVector3 posB;
    FPQuaternion rotB;
    bool expected;
};

TEST(ShapeOverlap, EveryShapePairAgreesWithTheGeometry) {
    const FPQuaternion id = physics::IdentityQ();
    // Most rows sit close to the contact limit, so a small error in reach flips the answer. For
    // the box turned by 45°, the reaches add up to 1 + 1.414 = 2.414: centres 2.3 apart overlap,
    // 2.5 do not. A default-built shape has to overlap nothing, even at the centre of a sphere of
    // radius 5.
    const std::vector<OverlapCase> cases = {
        {"sphere-sphere apart", Sphere(1), V(0, 0, 0), id, Sphere(1), V(2.01, 0, 0), id, false},
        {"sphere-sphere touching", Sphere(1), V(0, 0, 0), id, Sphere(1), V(2, 0, 0), id, true},
        {"sphere-sphere deep", Sphere(1), V(0, 0, 0), id, Sphere(0.5), V(0.2, 0.3, 0), id, true},
        {"sphere-box face", Sphere(1), V(0, 1.99, 0), id, Box(2, 1, 2), V(0, 0, 0), id, true},
        {"sphere-box above face", Sphere(1), V(0, 2.01, 0), id, Box(2, 1, 2), V(0, 0, 0), id, false},
        // The corner is sqrt(2) from the centre diagonal: a sphere of radius 1 at (1.8, 1.8) misses it.
        {"sphere-box near corner", Sphere(1), V(1.8, 1.8, 0), id, Box(1, 1, 1), V(0, 0, 0), id, false},
        {"sphere-box at corner", Sphere(1), V(1.6, 1.6, 0), id, Box(1, 1, 1), V(0, 0, 0), id, true},
        {"sphere inside box", Sphere(0.1), V(0.2, 0.2, 0.2), id, Box(1, 1, 1), V(0, 0, 0), id, true},
        // A box turned by 45° about Y reaches sqrt(2) along X.
        {"sphere-rotated box reach", Sphere(0.5), V(1.85, 0, 0), id, Box(1, 1, 1), V(0, 0, 0), YawDegrees(45),
         true},
        {"sphere-rotated box miss", Sphere(0.5), V(1.95, 0, 0), id, Box(1, 1, 1), V(0, 0, 0), YawDegrees(45),
         false},
        {"box-box apart", Box(1, 1, 1), V(0, 0, 0), id, Box(1, 1, 1), V(2.01, 0, 0), id, false},
        {"box-box touching", Box(1, 1, 1), V(0, 0, 0), id, Box(1, 1, 1), V(2, 0, 0), id, true},
        {"box-box stacked", Box(2, 0.5, 2), V(0, 0, 0), id, Box(0.5, 0.5, 0.5), V(1.5, 0.99, 1.5), id, true},
        {"box-rotated box corner", Box(1, 1, 1), V(0, 0, 0), id, Box(1, 1, 1), V(2.3, 0, 0), YawDegrees(45),
         true},
        {"box-rotated box gap", Box(1, 1, 1), V(0, 0, 0), id, Box(1, 1, 1), V(2.5, 0, 0), YawDegrees(45),
         false},
        // Only an edge axis separates these two: the diamond sits off the box's corner.
        {"box-box edge axis", Box(1, 1, 1), V(0, 0, 0), id, Box(1, 1, 1), V(2.2, 2.2, 0), RollDegrees(45),
         false},
        {"compound-sphere in hole", TwoBoxes(), V(0, 0, 0), id, Sphere(0.4), V(0, 0, 0), id, false},
        {"compound-sphere on part", TwoBoxes(), V(0, 0, 0), id, Sphere(0.4), V(2.2, 0, 0), id, true},
        {"compound-box across hole", TwoBoxes(), V(0, 0, 0), id, Box(1.2, 0.2, 0.2), V(0, 0, 0), id, true},
        {"compound turned by owner", TwoBoxes(), V(0, 0, 0), YawDegrees(90), Sphere(0.4), V(0, 0, 1.5), id,
         true},
        {"compound-compound", TwoBoxes(), V(0, 0, 0), id, TwoBoxes(), V(0, 0.9, 0.9), id, true},
        {"compound-compound apart", TwoBoxes(), V(0, 0, 0), id, TwoBoxes(), V(0, 0, 1.1), id, false},
        {"empty shape", Shape3D{}, V(0, 0, 0), id, Sphere(5), V(0, 0, 0), id, false},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.a, c.posA, c.rotA, c.b, c.posB, c.rotB), c.expected) << c.name;
        // The answer must not depend on argument order, so mixed pairs such as sphere-box are also
        // asked as box-sphere.
        EXPECT_EQ(ShapesOverlap(c.b, c.posB, c.rotB, c.a, c.posA, c.rotA), c.expected)
            << c.name << " (swapped)";
    }
}

TEST(ShapeOverlap, LocalPoseOfABoxMovesItFromItsOwner) {
    // The second argument is the box's centre relative to its owner, so with the owner at the
    // origin the box spans x from 9 to 11.
    const Shape3D offsetBox = Shape3D::CreateBox(V(1, 1, 1), V(10, 0, 0));
    EXPECT_FALSE(ShapesOverlap(offsetBox, V(0, 0, 0), physics::IdentityQ(), Sphere(1), V(0, 0, 0),
                               physics::IdentityQ()));
    EXPECT_TRUE(ShapesOverlap(offsetBox, V(0, 0, 0), physics::IdentityQ(), Sphere(1), V(10, 0, 0),
                              physics::IdentityQ()));
    // The owner's turn carries the offset round: +X becomes -Z under a 90° yaw.
    EXPECT_TRUE(
        ShapesOverlap(offsetBox, V(0, 0, 0), YawDegrees(90), Sphere(1), V(0, 0, -10), physics::IdentityQ()));
}

TEST(ShapeOverlap, CompoundKeepsAtMostEightPartsInOrder) {
    Shape3D s = Shape3D::CreateCompound();
    // Each part's x is its index, so the placed centres below reveal any change of order.
    for (int i = 0; i < Shape3D::kMaxCompoundShapes; ++i)
        EXPECT_TRUE(s.AddBox(V(1, 1, 1), V(i, 0, 0)));
    // An add beyond the limit returns false and leaves the count as it was.
    EXPECT_FALSE(s.AddBox(V(1, 1, 1)));
    EXPECT_EQ(s.CompoundCount, Shape3D::kMaxCompoundShapes);
    WorldPrimitives3D placed;
    // A fatal check, because the loop below reads that many placed entries.
    ASSERT_EQ(PlaceShape(s, V(0, 0, 5), physics::IdentityQ(), placed), Shape3D::kMaxCompoundShapes);
    for (int i = 0; i < Shape3D::kMaxCompoundShapes; ++i)
        EXPECT_EQ(placed[static_cast<size_t>(i)].Center, V(i, 0, 5));
    Shape3D box = Box(1, 1, 1);
    // Parts can be added only to a compound; a plain box refuses them.
    EXPECT_FALSE(box.AddBox(V(1, 1, 1)));
}

TEST(ShapePenetration, PushesASphereOutAlongTheNearestFace) {
    WorldPrimitives3D floor;
    // The floor spans y from -1 to 0, so its top face lies at y = 0.
    PlaceShape(Box(5, 0.5, 5), V(0, -0.5, 0), physics::IdentityQ(), floor);
    FPVector3 normal;
    FP depth;
    // The sphere's lowest point is at 0.4 - 0.5 = -0.1, which gives the depth of 0.1 expected
    // below.
    ASSERT_TRUE(SpherePenetration(V(1, 0.4, 1), F(0.5), floor[0], normal, depth));
    EXPECT_EQ(normal, V(0, 1, 0));
    EXPECT_EQ(depth, F(0.1));
    // Centre inside the floor: out through the top, the nearest face.
    ASSERT_TRUE(SpherePenetration(V(1, -0.2, 1), F(0.5), floor[0], normal, depth));
    EXPECT_EQ(normal, V(0, 1, 0));
    // From inside, the depth is the way to the face plus the radius: 0.2 + 0.5 = 0.7. Leaving
    // through the bottom would take 0.8 + 0.5 = 1.3.
    EXPECT_EQ(depth, F(0.7));
    // At 0.6 above the top, a radius of 0.5 leaves a gap of 0.1, so there is no contact.
    EXPECT_FALSE(SpherePenetration(V(1, 0.6, 1), F(0.5), floor[0], normal, depth));
}

}  // namespace
}  // namespace lockstep
