// The rule constants of a run: settings turned into fixed-point rule values in the set-up order, the
// layer values, the check shapes rebuilt for every run, and the geometric helpers.
#include <gtest/gtest.h>

#include "simulation/CommonDefine.h"
#include "simulation/ComponentTypes.h"
#include "simulation/RoomCheck.h"
#include "tests/simulation/MatchWorld.h"

using namespace sim;
using namespace simtest;
using lockstep::FPQuaternion;

namespace {

// Builds whole-number vectors for tests that pin down rule constants and geometry by their exact
// fixed-point values, where 65536 raw is 1.0. Some tests run the set-up calls by hand on a
// CommonDefine of their own, while others start a MatchWorld and read the constants its run was
// given. The geometry tests place agents or boxes whose distances can be worked out by hand. The
// last ones check what the settings assets hold by default, what Clear removes and how the AI
// configuration reaches the run.
FPVector3 V(int x, int y, int z) {
    return {FP::FromInt(x), FP::FromInt(y), FP::FromInt(z)};
}

}  // namespace

TEST(CommonDefineRules, SettingsBecomeRuleTimesAndValues) {
    // Inputs are milliseconds as the settings hold them; the raw columns are the expected times in
    // seconds, with 65536 raw to the second.
    struct Case {
        int32_t doorMs, spawnMs, roomInMs;
        int64_t doorRaw, spawnRaw, roomInRaw;
    };
    // A time is its milliseconds times the per-thousand factor of 65 raw, which is 65.536 cut
    // down. So 3000 ms gives 3000 * 65 = 195000, slightly less than the 196608 of an exact 3 s,
    // and 1 ms gives 65. The exact 65536 in the spawn column therefore marks the fallback, since
    // 1000 ms would give 65000. Only the spawn time has this fallback; a door or room-in time of 0
    // stays 0.
    const Case cases[] = {
        {3000, 1000, 3000, 195000, 65000, 195000},
        {1000, 0, 0, 65000, 65536, 0},  // a spawn time of 0 becomes 1.0 s
        {0, -500, 1, 0, 65536, 65},     // as does a negative one
    };
    MatchWorld world;
    Frame& f = world.Start();
    // Settings and constants are made anew for each case, so a value left by the case before
    // cannot satisfy a check.
    for (const Case& c : cases) {
        GamePlaySettings settings;
        settings.DoorOpenTimeMS = c.doorMs;
        settings.BallSpawnTimeMS = c.spawnMs;
        settings.PlayerRoomInTime = c.roomInMs;
        CommonDefine common;
        common.SetRule(&settings);
        common.SetCheckPlayerShape(f, nullptr, nullptr);
        common.SetAttackInfo(&settings);
        common.SetBallInfo(&settings);
        EXPECT_EQ(common.DoorOpenTime.RawValue, c.doorRaw);
        EXPECT_EQ(common.BallSpawnTime.RawValue, c.spawnRaw);
        EXPECT_EQ(common.PlayerRoomInTime.RawValue, c.roomInRaw);
        // No case sets this one: 65000 is what 1000 ms gives with the factor of 65.
        EXPECT_EQ(common.PlayerRoomOutTime.RawValue, 65000);
    }
}

TEST(CommonDefineRules, AttackAndBallValuesFollowTheSetUpOrder) {
    MatchWorld world;
    Frame& f = world.Start();
    GamePlaySettings settings;  // defence range 4
    CommonDefine common;
    // Before the first set-up the constants hold their own initial values.
    EXPECT_EQ(common.PlayerAttackRange, FP::_5);
    EXPECT_EQ(common.BallAddSpeed, FP::_5);
    // 13107 raw is 0.2 s. The three values checked here differ from those expected after the
    // set-up, so the later checks can tell that the calls really wrote them.
    EXPECT_EQ(common.PlayerAttackWaitingDuration.RawValue, 13107);
    common.SetRule(&settings);
    common.SetCheckPlayerShape(f, nullptr, nullptr);
    common.SetAttackInfo(&settings);
    common.SetBallInfo(&settings);
    EXPECT_EQ(common.PlayerAttackRange, FP::FromInt(4));
    EXPECT_EQ(common.BallRangeDirectionSquare, FP::FromInt(36));
    // 49152 raw is 0.75 s and the cool time's 98304 raw is 1.5 s, the same numbers the settings
    // hold by default as DefenseWatingDuration and DefenseCoolTime.
    EXPECT_EQ(common.PlayerAttackWaitingDuration.RawValue, 49152);
    EXPECT_EQ(common.PlayerAttackCoolTime.RawValue, 98304);
    EXPECT_EQ(common.BallAddSpeed, FP::_2);
    EXPECT_EQ(common.BallTimeAddSpeed, FP::Zero);
    EXPECT_FALSE(common.IsBallSpawnOnDeath);
    EXPECT_EQ(common.RoomOneSideLenght, FP::FromInt(80));
    EXPECT_EQ(common.PlayabelAreaSideLength, FP::FromInt(60));
    EXPECT_EQ(common.BallRadius, FP::_0_5);
    EXPECT_EQ(common.CheckBallShape3D.SphereRadius, FP::_0_5);
    // The hit radius is the full controller radius, not the smaller one of the check sphere. Its
    // square is kept beside it and has to change whenever the radius does.
    EXPECT_EQ(common.PlayerHitRadius, common.OriPlayerRadius);
    EXPECT_EQ(common.PlayerHitRadiusSquare, common.OriPlayerRadius * common.OriPlayerRadius);

    // Without settings every rule value stays; only the per-thousand factor is set again.
    CommonDefine untouched;
    // A wrong factor is put in first, so that the 65 expected below can only come from the calls
    // and not from the initial value.
    untouched.PercentPerThousand = FP::FromRaw(1);
    untouched.SetRule(nullptr);
    untouched.SetAttackInfo(nullptr);
    untouched.SetBallInfo(nullptr);
    EXPECT_EQ(untouched.PercentPerThousand.RawValue, 65);
    // An exact 3 s is the initial value. Had 3000 ms been converted, the raw value would be 195000
    // instead of 196608, so this also shows that no conversion took place.
    EXPECT_EQ(untouched.DoorOpenTime, FP::_3);
    EXPECT_EQ(untouched.PlayerAttackRange, FP::_5);
    EXPECT_EQ(untouched.BallSpawnTime, FP::_3);
}

TEST(CommonDefineRules, CheckShapesFromTheControllerConfigurations) {
    MatchWorld world;
    Frame& f = world.Start();
    CommonDefine common;
    // With null for both configurations the radii fall back to 61014 raw (0.931) and 40632 raw
    // (0.62). Each check sphere is 6554 raw, about 0.1, smaller than its radius: 61014 - 6554 =
    // 54460 and 40632 - 6554 = 34078.
    common.SetCheckPlayerShape(f, nullptr, nullptr);
    EXPECT_EQ(common.CheckPlayerShape3D.SphereRadius.RawValue, 54460);
    EXPECT_EQ(common.CheckPlayerDoubleJumpShape3D.SphereRadius.RawValue, 34078);
    EXPECT_EQ(common.OriPlayerRadius.RawValue, 61014);
    EXPECT_EQ(common.PlayerShape3D.SphereRadius.RawValue, 61014);
    EXPECT_EQ(common.OriDoubleJumpPlayerRadius.RawValue, 40632);

    lockstep::CharacterController3DConfig normal, doubleJump;
    normal.Radius = FP::_1;
    doubleJump.Radius = FP::_0_5;
    // The same object is set up a second time, so the new radii must replace the fallback ones.
    // With configurations given, the check spheres are only 3275 raw, about 0.05, smaller than the
    // radius: a radius of 1.0 gives 62261.
    common.SetCheckPlayerShape(f, &normal, &doubleJump);
    EXPECT_EQ(common.CheckPlayerShape3D.SphereRadius.RawValue, 65536 - 3275);
    EXPECT_EQ(common.CheckPlayerDoubleJumpShape3D.SphereRadius.RawValue, 32768 - 3275);
    EXPECT_EQ(common.OriPlayerRadius, FP::_1);
    EXPECT_EQ(common.OriDoubleJumpPlayerRadius, FP::_0_5);
    EXPECT_EQ(common.PlayerShape3D.Type, lockstep::Shape3DType::Sphere);
}

// Two runs in one process whose controller configurations differ each get their own radii: the
// shapes are rebuilt for every run instead of being kept from the process's first match.
TEST(CommonDefineRules, EveryRunBuildsItsOwnShapes) {
    MatchWorld first;
    Frame& a = first.Start();
    EXPECT_EQ(a.Run().Common.OriPlayerRadius, FP::FromFloat(0.931f));  // the sample configuration 3001

    MatchWorld second;
    // Empty references leave this run without controller configurations, so it gets the same
    // fallback radii as a set-up called with null. They have to be cleared before Start, which
    // builds the shapes.
    second.Settings.DefaultConfig = AssetId{};
    second.Settings.DoubleJumpConfig = AssetId{};
    Frame& b = second.Start();
    EXPECT_EQ(b.Run().Common.OriPlayerRadius.RawValue, 61014);
    EXPECT_EQ(b.Run().Common.OriDoubleJumpPlayerRadius.RawValue, 40632);
    EXPECT_EQ(a.Run().Common.OriDoubleJumpPlayerRadius, FP::FromFloat(0.62f));
}

TEST(CommonDefineRules, LayerValuesFromTheLayerTable) {
    MatchWorld world;
    Frame& f = world.Start();
    const CommonDefine& c = f.Run().Common;
    // Default 0, Player 1, GhostPlayer 2, Obstacle 3, OutRange 4, Water 5.
    EXPECT_EQ(c.Layer_Player, 1);
    EXPECT_EQ(c.Layer_GhostPlayer, 2);
    EXPECT_EQ(c.Layer_OutRange, 4);
    EXPECT_EQ(c.Layer_Water, 5);
    // A mask has one bit per layer number: Player is 1 << 1 and GhostPlayer 1 << 2, together
    // 0b110. The ready and ground masks are its complement, so they take in every layer but these
    // two. Obstacle, layer 3, gives 0b1000. Reordering the layer table changes all these numbers.
    EXPECT_EQ(c.PlayerLayerMask, 0b110);
    EXPECT_EQ(c.ReadyLayer, ~0b110);
    EXPECT_EQ(c.GroundLayerMask, ~0b110);
    EXPECT_EQ(c.ObstacleLayerMask, 0b1000);
}

TEST(CommonDefineGeometry, ClosestAgentToTheLineOfSight) {
    MatchWorld world;
    Frame& f = world.Start();
    CommonDefine& common = f.Run().Common;
    // Creates an agent that carries room 5 but is not yet in that room's list. The search goes
    // through the list, so each agent must also be added with AddRoomAgents.
    auto agentAt = [&](FPVector3 p) {
        const EntityRef e = f.Create();
        Agent agent;
        agent.RoomID = 5;
        f.Add<Agent>(e, agent);
        f.Add<Transform3D>(e, Transform3D{p, FPQuaternion::Identity});
        return e;
    };
    const EntityRef ahead = agentAt(V(0, 0, 10));   // on the line
    const EntityRef aside = agentAt(V(3, 0, 10));   // 3 off the line
    const EntityRef twin = agentAt(V(-3, 0, 10));   // as far off, later in the list
    const EntityRef behind = agentAt(V(0, 0, -2));  // measured against the start itself: 2
    // The order of adding matters: aside comes before twin, and the tie between them further down
    // is decided by it.
    for (EntityRef e : {ahead, aside, twin, behind})
        RoomCheck::AddRoomAgents(f, 5, e);
    const FPVector3 start = V(0, 0, 0);
    // Without its vertical part this is (0, 0, 2), which normalises to (0, 0, 1), so the line runs
    // straight along z and an agent's distance from it can be read off its x.
    const FPVector3 forward = V(0, 7, 2);  // vertical part dropped, then normalised

    // The distances are 0 for ahead, 3 for aside and twin, and 2 for behind, so ahead wins when
    // nobody is excluded.
    EXPECT_EQ(common.FindClosestPointOnLine(f, start, forward, EntityRef::None, 5), ahead);
    // The fourth argument is left out of the search, as an agent looking for a target must not
    // find itself. With ahead gone, behind wins with 2 against 3.
    EXPECT_EQ(common.FindClosestPointOnLine(f, start, forward, ahead, 5), behind);
    RoomCheck::RemoveRoomAgents(f, 5, behind);
    EXPECT_EQ(common.FindClosestPointOnLine(f, start, forward, ahead, 5),
              aside);  // the tie keeps the earlier
    // Nobody is listed in room 6, and an empty room gives None rather than an agent from another
    // room.
    EXPECT_EQ(common.FindClosestPointOnLine(f, start, forward, EntityRef::None, 6), EntityRef::None);

    // Empties the agent lists so that the excluded agent is the only one in the room; the search
    // must then return None instead of falling back to it.
    RoomCheck::ClearPlayer(f);
    RoomCheck::AddRoomAgents(f, 5, ahead);
    EXPECT_EQ(common.FindClosestPointOnLine(f, start, forward, ahead, 5), EntityRef::None);

    // The point lies at -9 along the direction. Negative lengths are cut to 0, so the result is
    // the start itself; this is why an agent behind the start is measured against the start.
    EXPECT_EQ(CommonDefine::ProjectPointOnLine(V(4, 1, -9), V(0, 1, 0), V(0, 0, 1)), V(0, 1, 0));
    // At +9 along the direction the projection moves 9 from the start, and the sideways offset of
    // 4 drops out.
    EXPECT_EQ(CommonDefine::ProjectPointOnLine(V(4, 1, 9), V(0, 1, 0), V(0, 0, 1)), V(0, 1, 9));
}

TEST(CommonDefineGeometry, DonutDrawsOnceOrTwice) {
    MatchWorld world;
    Frame& f = world.Start();
    for (bool minus : {false, true}) {
        // This is a copy of the frame's generator, so drawing from it predicts the result without
        // moving the frame's own state.
        lockstep::RNGSession expected = f.RNG();
        FP value = expected.NextInclusive(FP::_2, FP::_5);
        // The sign takes a second draw, made after the magnitude and only when negative values are
        // allowed. Results then lie in [2, 5] or [-5, -2], never in the gap around 0.
        if (minus && expected.NextInclusive(0, 1) == 0) value = -value;
        EXPECT_EQ(CommonDefine::GetRandomDonut(f, FP::_2, FP::_5, minus), value);
        // Equal states prove that the number of draws matches too. One draw more or less would
        // shift every later random value of the match, even if this result were right.
        EXPECT_EQ(f.RNG().State, expected.State);
    }
}

TEST(CommonDefineGeometry, RotatedBoxes) {
    CommonDefine common;
    // A quarter turn about y swaps the x and z extents.
    const FPQuaternion quarter{FP::Zero, FP::FromRaw(46341), FP::Zero, FP::FromRaw(46341)};
    // 46341 raw is about 0.7071, the sine and cosine of 45 degrees, half the turn. Fixed-point
    // products round, hence the tolerance; the identity below must be exact.
    const FPVector3 turned = common.RotationExtents(quarter, V(1, 2, 3));
    EXPECT_NEAR(turned.X.AsDouble(), 3.0, 1e-3);
    EXPECT_NEAR(turned.Y.AsDouble(), 2.0, 1e-3);
    EXPECT_NEAR(turned.Z.AsDouble(), 1.0, 1e-3);
    EXPECT_EQ(common.RotationExtents(FPQuaternion::Identity, V(1, 2, 3)), V(1, 2, 3));

    const FPQuaternion id = FPQuaternion::Identity;
    // The point is at (1, 2, 0) relative to the box, exactly on its extents in x and y, and the
    // edge counts as inside.
    EXPECT_TRUE(
        common.ContainBox(V(10, 0, 0), id, V(11, 2, 0), V(0, 0, 0), V(1, 2, 1), FP::Zero));  // on the edge
    EXPECT_FALSE(common.ContainBox(V(10, 0, 0), id, V(11, 3, 0), V(0, 0, 0), V(1, 2, 1), FP::Zero));
    // The last argument widens the box: 2 + 1 = 3 now reaches the height that was outside a line
    // earlier.
    EXPECT_TRUE(common.ContainBox(V(10, 0, 0), id, V(11, 3, 0), V(0, 0, 0), V(1, 2, 1), FP::_1));
    // On top of a box: within (top - g, top + g) with g = |gap| + 0.5, and x and z grown by 0.5.
    EXPECT_TRUE(common.CheckOnBox(V(0, 0, 0), id, FPVector3{FP::FromRaw(98304), FP::_2, FP::Zero}, V(0, 0, 0),
                                  V(1, 2, 1), FP::Zero));
    // With a gap of 0, g is 0.5 and the top is at 2. The height of 163840 raw is 2.5, exactly top
    // + g, and that limit is exclusive. The x of 1.5 accepted above sits on the grown side, which
    // is inclusive.
    EXPECT_FALSE(common.CheckOnBox(V(0, 0, 0), id, FPVector3{FP::Zero, FP::FromRaw(163840), FP::Zero},
                                   V(0, 0, 0), V(1, 2, 1), FP::Zero));
    // The tolerance lies between these two differences: 6000 raw, about 0.092, still counts as
    // equal, and 7000 raw, about 0.107, does not.
    EXPECT_TRUE(
        CommonDefine::V3ApproxiMateZero(V(1, 1, 1), FPVector3{FP::_1, FP::_1, FP::FromRaw(65536 + 6000)}));
    EXPECT_FALSE(
        CommonDefine::V3ApproxiMateZero(V(1, 1, 1), FPVector3{FP::_1, FP::_1, FP::FromRaw(65536 + 7000)}));
}

TEST(SettingsAssets, DefaultsAndClearing) {
    GamePlaySettings settings;
    EXPECT_EQ(settings.GamePlayerMax, 32);
    EXPECT_EQ(settings.DefenseWatingDuration.RawValue, 49152);
    EXPECT_EQ(settings.DefenseCoolTime.RawValue, 98304);
    EXPECT_EQ(settings.BallMaxSpeed, FP::FromInt(200));
    EXPECT_EQ(settings.RoomSideLength, 80);
    EXPECT_EQ(settings.PlayabelAreaSideLength, 60);
    settings.ListAI.push_back(AIData{});
    settings.ListAITables.push_back(AITableData{});
    settings.ListMapInfo.push_back(MapInfo{1, 0, 0, 0, 0, 0, 0});
    settings.ListRoomGroupData.push_back(RoomGroupData{});
    settings.DoorOpenTimeMS = 5;
    // Clear empties just the AI, AI table and map lists. Code that reuses a settings object must
    // reset the room groups and plain values itself.
    settings.Clear();
    EXPECT_TRUE(settings.ListAI.empty());
    EXPECT_TRUE(settings.ListAITables.empty());
    EXPECT_TRUE(settings.ListMapInfo.empty());
    // Everything else stays as it was.
    EXPECT_EQ(settings.ListRoomGroupData.size(), 1u);
    EXPECT_EQ(settings.DoorOpenTimeMS, 5);

    InGameItemData items;
    items.ListInGameItemData.push_back(InGameItemInfo{});
    items.ItemBoxOpenDelayTime = FP::_2;
    // Unlike the settings, the item data also loses its plain delay value here, not only its list.
    items.Clear();
    EXPECT_TRUE(items.ListInGameItemData.empty());
    EXPECT_EQ(items.ItemBoxOpenDelayTime, FP::Zero);

    AIConfigData ai;
    EXPECT_EQ(ai.NodePosRiskCenterValue, 10);
    EXPECT_EQ(ai.NodeSelectPosRiskSize, 2);
    EXPECT_EQ(ai.DistanceFar, FP::FromInt(40));
    EXPECT_EQ(ai.ResetTargetRate, FP::_0_5);
    AITableData row;
    EXPECT_EQ(row.DistantType, QDistantType::Middle);
    EXPECT_EQ(row.ItemFarmingDelay, 100);
    EXPECT_EQ(row.MaxRandomJumpRate, 0);
}

TEST(SettingsAssets, RiskPatternsComeFromTheAIConfigRaisedToZero) {
    MatchWorld world;
    // The three changed values cover the cases: 12 passes through, while -4 and -1 are raised to
    // 0. NodePosRiskDecrease is not touched and shows its default of 1. They are set before Start,
    // which fills the run's AI constants.
    world.AIConfig.NodePosRiskCenterValue = 12;
    world.AIConfig.NodePosRiskSize = -4;
    world.AIConfig.NodeSelectPosRiskDecrease = -1;
    Frame& f = world.Start();
    const AIDefine& ai = f.Run().AI;
    EXPECT_EQ(ai.NodePosRiskCenterValue, 12);
    EXPECT_EQ(ai.NodePosRiskSize, 0);
    EXPECT_EQ(ai.NodePosRiskDecrease, 1);
    EXPECT_EQ(ai.NodeSelectPosRiskDecrease, 0);
}
