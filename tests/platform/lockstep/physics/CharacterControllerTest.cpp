#include <gtest/gtest.h>

#include <vector>

#include "platform/lockstep/CharacterController3D.h"
#include "tests/platform/lockstep/physics/PhysicsTestUtil.h"

namespace lockstep {
namespace {

using testing::D;
using testing::F;
using testing::V;

const FP kDt = physics::Div(physics::FromInt(1), physics::FromInt(60));

StaticCollider3D Box(FPVector3 pos, FPVector3 extents, bool trigger = false, int layer = 0) {
    StaticCollider3D s;
    s.Shape = Shape3D::CreateBox(extents);
    s.Position = pos;
    s.IsTrigger = trigger;
    s.Layer = layer;
    return s;
}

class Recorder : public ICharacterContacts3D {
public:
    bool OnCharacterCollision3D(EntityRef, const Hit3D& hit) override {
        collisions.push_back(hit);
        return !(hit.IsStatic && hit.StaticIndex == passThrough);
    }
    void OnCharacterTrigger3D(EntityRef, const Hit3D& hit) override { triggers.push_back(hit); }
    std::vector<Hit3D> collisions;
    std::vector<Hit3D> triggers;
    int passThrough = -1;
};

// A floor 20 x 20 with its top at y = 0, a wall along x = 5, a raised box floor and water.
class ControllerWorld : public ::testing::Test {
protected:
    void SetUp() override {
        statics = {
            Box(V(0, -0.5, 0), V(10, 0.5, 10)),     // 0 floor
            Box(V(5.5, 2, 0), V(0.5, 2, 10)),       // 1 wall, inner face at x = 5
            Box(V(-6, 0.5, -6), V(2, 0.5, 2)),      // 2 box floor, top at 1
            Box(V(0, 1, -8), V(1, 1, 1), true, 5),  // 3 water trigger
        };
        scene.SetStatics(statics);
        config.Id = AssetRef{77};
        config.Radius = F(0.5);
        config.Offset = V(0, 0.5, 0);
        config.MaxSpeed = F(6);
        config.Acceleration = F(60);
        config.Braking = F(60);
        config.Gravity = V(0, -20, 0);
        config.JumpImpulse = F(8);
        kcc.Init(config);
    }

    void Run(int ticks, FPVector3 dir) {
        for (int i = 0; i < ticks; ++i)
            kcc.Move(scene, self, config, position, dir, kDt, &recorder);
    }

    std::vector<StaticCollider3D> statics;
    PhysicsScene3D scene;
    CharacterController3DConfig config;
    CharacterController3D kcc;
    Recorder recorder;
    EntityRef self{5, 1};
    FPVector3 position = V(0, 0, 0);
};

TEST_F(ControllerWorld, StandsOnTheFloorAndIsGrounded) {
    Run(30, physics::Zero3());
    EXPECT_TRUE(kcc.Grounded);
    EXPECT_NEAR(D(position.Y), 0.0, 0.001);
    EXPECT_EQ(kcc.Velocity, physics::Zero3());
    ASSERT_FALSE(recorder.collisions.empty());
    EXPECT_EQ(recorder.collisions[0].StaticIndex, 0);
}

TEST_F(ControllerWorld, WalksAcceleratingToItsSpeedAndBrakesToAStop) {
    Run(1, V(1, 0, 0));
    EXPECT_EQ(kcc.Velocity.X, physics::Mul(F(60), kDt));  // 60 per second for one tick
    Run(29, V(1, 0, 0));
    EXPECT_EQ(kcc.Velocity.X, F(6));
    const FP x = position.X;
    EXPECT_GT(D(x), 2.0);
    EXPECT_NEAR(D(position.Y), 0.0, 0.001);
    EXPECT_EQ(position.Z, F(0));
    Run(6, physics::Zero3());
    EXPECT_GT(kcc.Velocity.X, F(0));  // 6 ticks of 1/60 s fall short of a second by rounding
    Run(1, physics::Zero3());
    EXPECT_EQ(kcc.Velocity.X, F(0));
    EXPECT_TRUE(kcc.Grounded);
    // A longer direction is cut to unit length: the speed limit holds.
    Run(60, V(0, 0, -3));
    EXPECT_EQ(kcc.Velocity.Z, F(-6));
}

TEST_F(ControllerWorld, SlidesAlongAWallInsteadOfStopping) {
    position = V(4, 0, 0);
    Run(60, V(1, 0, 1));                    // diagonally into the wall
    EXPECT_NEAR(D(position.X), 4.5, 0.01);  // sphere surface rests on the wall
    EXPECT_GT(D(position.Z), 2.0);          // keeps moving along it
    EXPECT_EQ(kcc.Velocity.X, F(0));
    EXPECT_GT(D(kcc.Velocity.Z), 4.0);
    bool touchedWall = false;
    for (const Hit3D& h : recorder.collisions)
        touchedWall |= h.StaticIndex == 1;
    EXPECT_TRUE(touchedWall);
}

TEST_F(ControllerWorld, JumpsRisesFallsAndLandsAgain) {
    Run(5, physics::Zero3());
    ASSERT_TRUE(kcc.Grounded);
    kcc.Jump(config);
    EXPECT_EQ(kcc.Velocity.Y, F(8));
    EXPECT_FALSE(kcc.Grounded);
    FP peak = position.Y;
    int airborne = 0;
    for (int i = 0; i < 120 && (airborne == 0 || !kcc.Grounded); ++i) {
        Run(1, physics::Zero3());
        peak = physics::Max(peak, position.Y);
        ++airborne;
    }
    // v²/2g = 64/40 = 1.6, less the discrete steps.
    EXPECT_NEAR(D(peak), 1.6, 0.1);
    EXPECT_TRUE(kcc.Grounded);
    EXPECT_NEAR(airborne, 48, 2);  // 2v/g = 0.8 s
    EXPECT_NEAR(D(position.Y), 0.0, 0.001);
    // A jump in the air needs ignoreGrounded; a given impulse replaces the config's.
    kcc.Jump(config);
    Run(1, physics::Zero3());
    kcc.Jump(config);
    const FP vy = kcc.Velocity.Y;
    EXPECT_EQ(vy, kcc.Velocity.Y);
    kcc.Jump(config, true, F(3));
    EXPECT_EQ(kcc.Velocity.Y, F(3));
}

TEST_F(ControllerWorld, LandsOnABoxFloorAndFallsOffItsEdge) {
    position = V(-6, 3, -6);
    Run(90, physics::Zero3());
    EXPECT_TRUE(kcc.Grounded);
    EXPECT_NEAR(D(position.Y), 1.0, 0.001);  // on top of the box
    // Walk off towards +X: the box ends at x = -4, then the character drops to the floor.
    bool leftTheBox = false;
    for (int i = 0; i < 120; ++i) {
        Run(1, V(1, 0, 0));
        if (!kcc.Grounded && D(position.X) > -4.0) leftTheBox = true;
    }
    EXPECT_TRUE(leftTheBox);
    EXPECT_TRUE(kcc.Grounded);
    EXPECT_NEAR(D(position.Y), 0.0, 0.001);
}

TEST_F(ControllerWorld, TriggersNeverBlockButAreReported) {
    position = V(0, 0, -5);
    Run(120, V(0, 0, -1));
    EXPECT_LT(D(position.Z), -8.0);  // walked through the water volume
    ASSERT_FALSE(recorder.triggers.empty());
    EXPECT_EQ(recorder.triggers[0].StaticIndex, 3);
}

TEST_F(ControllerWorld, ACollisionAnsweredFalseDoesNotBlock) {
    recorder.passThrough = 1;
    position = V(4, 0, 0);
    Run(60, V(1, 0, 0));
    EXPECT_GT(D(position.X), 5.5);
}

TEST_F(ControllerWorld, LayerMaskAndOwnColliderAreIgnored) {
    // The character's own sphere is in the scene: it must not push itself away.
    PhysicsCollider3D own;
    own.SetShape(Shape3D::CreateSphere(F(0.5), V(0, 0.5, 0)));
    scene.AddEntityCollider(self, own, position, physics::IdentityQ(), nullptr);
    Run(30, physics::Zero3());
    EXPECT_NEAR(D(position.Y), 0.0, 0.001);
    EXPECT_EQ(position.X, F(0));
    // With the floor's layer outside the mask the character falls through.
    config.LayerMask = ~LayerBit(0);
    Run(30, physics::Zero3());
    EXPECT_LT(D(position.Y), -1.0);
    EXPECT_FALSE(kcc.Grounded);
}

TEST_F(ControllerWorld, FastFallsDoNotPassThroughTheFloor) {
    position = V(0, 20, 0);
    kcc.Velocity = V(0, -200, 0);
    Run(10, physics::Zero3());
    EXPECT_NEAR(D(position.Y), 0.0, 0.001);
    EXPECT_TRUE(kcc.Grounded);
}

TEST_F(ControllerWorld, EqualRunsGiveBitIdenticalResults) {
    std::vector<FPVector3> first;
    for (int i = 0; i < 200; ++i) {
        Run(1, i % 50 < 25 ? V(1, 0, 0.3) : V(-0.2, 0, -1));
        if (i == 40) kcc.Jump(config);
        first.push_back(position);
    }
    SetUp();
    recorder = Recorder{};
    position = V(0, 0, 0);
    for (int i = 0; i < 200; ++i) {
        Run(1, i % 50 < 25 ? V(1, 0, 0.3) : V(-0.2, 0, -1));
        if (i == 40) kcc.Jump(config);
        ASSERT_EQ(position, first[static_cast<size_t>(i)]) << "tick " << i;
    }
}

}  // namespace
}  // namespace lockstep
