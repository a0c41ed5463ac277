// The room registry and layout on the sample 3 x 3 map: unused rooms removed with their markers,
// rooms moved to their cells with their markers and doors, doors towards no neighbour closed, and the
// box tests behind the movement clamp.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/lockstep/PhysicsCollider3D.h"
#include "simulation/ComponentTypes.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomRegistry.h"
#include "tests/simulation/MatchWorld.h"

using namespace sim;
using namespace simtest;
using lockstep::FPQuaternion;

namespace {

FPVector3 V(int x, int y, int z) {
    return {FP::FromInt(x), FP::FromInt(y), FP::FromInt(z)};
}

// The entity's position after the layout, found through its component's predicate.
template <class T, class Pred>
std::vector<EntityRef> Find(Frame& f, Pred pred) {
    std::vector<EntityRef> found;
    f.ForEach<T>([&](EntityRef e, T& c) {
        if (pred(c)) found.push_back(e);
    });
    return found;
}

FPVector3 PositionOf(Frame& f, EntityRef e) {
    return f.TryGet<Transform3D>(e)->Position;
}

// Four of the nine rooms, rearranged: room 5 (authored at cell (1, 1)) goes to (0, 0), room 1 to
// (1, 0), room 4 stays at (0, 1) and room 2 goes to (1, 1).
std::vector<MapInfo> RearrangedSquare() {
    return {
        MapInfo{5, 0, 0, 0, 1, 4, 0},
        MapInfo{1, 1, 0, 5, 0, 2, 0},
        MapInfo{4, 0, 1, 0, 2, 0, 5},
        MapInfo{2, 1, 1, 4, 0, 0, 1},
    };
}

}  // namespace

TEST(RoomLayout, FullGridKeepsEveryRoomAndClosesTheOuterDoors) {
    MatchWorld world;
    Frame& f = world.Start();
    RoomRegistry& registry = f.Run().Rooms;

    EXPECT_EQ(registry.RoomMax, 9);
    EXPECT_EQ(f.ComponentCount<RoomInfo>(), 9);
    // 36 doors on the map, 12 of them towards the outside of the grid.
    EXPECT_EQ(f.ComponentCount<TeleportRoom>(), 24);
    EXPECT_EQ(f.Run().Common.RoomOneSideLenght, FP::FromInt(80));
    EXPECT_EQ(f.Run().Common.PlayabelAreaSideLength, FP::FromInt(60));
    EXPECT_EQ(f.Run().Common.RoomCalculateRate, FP::_1);

    struct Case {
        uint8_t room;
        bool left, right, up, down;
    };
    const Case cases[] = {
        {1, false, true, true, false}, {2, true, true, true, false},  {3, true, false, true, false},
        {5, true, true, true, true},   {7, false, true, false, true}, {9, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.room));
        const RoomInfo* room = RoomCheck::GetRoomInfo(f, c.room);
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(room->IsDoorCalculate);
        EXPECT_EQ(!room->DoorExtents1.IsZero(), c.left);
        EXPECT_EQ(!room->DoorExtents2.IsZero(), c.right);
        EXPECT_EQ(!room->DoorExtents3.IsZero(), c.up);
        EXPECT_EQ(!room->DoorExtents4.IsZero(), c.down);
        const auto* doors = RoomCheck::GetTeleportRoomEntity(f, c.room);
        ASSERT_NE(doors, nullptr);
        EXPECT_EQ(doors->size(), static_cast<size_t>(c.left + c.right + c.up + c.down));
        for (EntityRef door : *doors)
            EXPECT_NE(f.TryGet<TeleportRoom>(door)->MoveRoomID, 0);
    }
    // Room 5 at cell (1, 1): the main box's offset (0, 5, 0) above the room's origin.
    EXPECT_EQ(RoomCheck::GetRoomInfo(f, 5)->CurrPosition, V(80, 5, 80));
    EXPECT_EQ(RoomCheck::GetRoomInfo(f, 5)->OriExtents, V(30, 5, 30));
    EXPECT_EQ(RoomCheck::GetRoomInfo(f, 5)->DoorOffset2, V(35, 5, 0));
}

TEST(RoomLayout, UnusedRoomsAreDeletedWithTheirMarkersAndGroupRows) {
    MatchWorld world;
    world.Settings.ListMapInfo = RearrangedSquare();
    for (uint8_t id = 1; id <= 9; ++id)
        world.Settings.ListRoomGroupData.push_back(RoomGroupData{id, 0, 0, true, true, true, id == 5});
    Frame& f = world.Start();
    RoomRegistry& registry = f.Run().Rooms;

    EXPECT_EQ(registry.RoomMax, 4);
    EXPECT_EQ(f.ComponentCount<RoomInfo>(), 4);
    EXPECT_EQ(f.ComponentCount<PlayerSpawnPoint>(), 4 * 8);
    EXPECT_EQ(f.ComponentCount<BallSpawnPoint>(), 4);
    EXPECT_EQ(f.ComponentCount<ItemBoxPoint>(), 4 * 2);
    // Each room keeps the doors to its two neighbours.
    EXPECT_EQ(f.ComponentCount<TeleportRoom>(), 4 * 2);
    for (uint8_t gone : {3, 6, 7, 8, 9}) {
        EXPECT_EQ(RoomCheck::GetRoomInfoEntity(f, gone), EntityRef::None);
        EXPECT_EQ(RoomCheck::GetPlayerSpanwPointCount(f, gone), 0);
        EXPECT_EQ(RoomCheck::GetBallSpawnPoint(f, gone), EntityRef::None);
        EXPECT_EQ(RoomCheck::GetItemBoxSpawnPointEntity(f, gone), nullptr);
        EXPECT_EQ(RoomCheck::GetTeleportRoomEntity(f, gone), nullptr);
    }
    std::vector<uint8_t> groups;
    for (const RoomGroupData& row : registry.ListRoomGroupDatas)
        groups.push_back(row.RoomIndex);
    EXPECT_EQ(groups, (std::vector<uint8_t>{1, 2, 4, 5}));
}

TEST(RoomLayout, RoomsMoveToTheirCellsWithMarkersAndDoors) {
    MatchWorld world;
    world.Settings.ListMapInfo = RearrangedSquare();
    Frame& f = world.Start();

    // Room 5 was authored at (80, 0, 80) and now stands at cell (0, 0).
    EXPECT_EQ(PositionOf(f, RoomCheck::GetRoomInfoEntity(f, 5)), V(0, 0, 0));
    EXPECT_EQ(RoomCheck::GetRoomInfo(f, 5)->CurrPosition, V(0, 5, 0));
    EXPECT_EQ(PositionOf(f, RoomCheck::GetBallSpawnPoint(f, 5)), V(0, 3, 0));
    // Its spawn point 0 (arrival through Left) sat 25 left of the room's centre.
    EntityRef leftArrival = RoomCheck::GetPlayerSpawnPointEntity(f, 5, QMoveRoomType::Left);
    EXPECT_EQ(PositionOf(f, leftArrival), V(-25, 0, 0));
    const auto* chests = RoomCheck::GetItemBoxSpawnPointEntity(f, 5);
    ASSERT_NE(chests, nullptr);
    EXPECT_EQ(PositionOf(f, (*chests)[0]), V(-15, 0, 15));

    // Room 1 moved from cell (0, 0) to (1, 0); its doors moved with it and name their neighbours.
    EXPECT_EQ(RoomCheck::GetRoomInfo(f, 1)->CurrPosition, V(80, 5, 0));
    const auto* doors = RoomCheck::GetTeleportRoomEntity(f, 1);
    ASSERT_NE(doors, nullptr);
    ASSERT_EQ(doors->size(), 2u);
    for (EntityRef door : *doors) {
        const TeleportRoom& t = *f.TryGet<TeleportRoom>(door);
        if (t.MoveType == QMoveRoomType::Left) {
            EXPECT_EQ(t.MoveRoomID, 5);
            EXPECT_EQ(t.CurrPosition, V(51, 0, 0));
        } else {
            EXPECT_EQ(t.MoveType, QMoveRoomType::Up);
            EXPECT_EQ(t.MoveRoomID, 2);
            EXPECT_EQ(t.CurrPosition, V(80, 0, 29));
        }
        EXPECT_EQ(PositionOf(f, door), t.CurrPosition);
    }
    // Room 1's Right and Down sides lead nowhere now.
    const RoomInfo& room1 = *RoomCheck::GetRoomInfo(f, 1);
    EXPECT_TRUE(room1.DoorExtents2.IsZero());
    EXPECT_TRUE(room1.DoorOffset2.IsZero());
    EXPECT_TRUE(room1.DoorExtents4.IsZero());
    EXPECT_FALSE(room1.DoorExtents1.IsZero());
}

TEST(RoomLayout, EveryKeptRoomDrawsItsFirstSpawnIndex) {
    MatchWorld world;
    Frame& f = world.Start();
    for (uint8_t id = 1; id <= 9; ++id) {
        const RoomInfo& room = *RoomCheck::GetRoomInfo(f, id);
        EXPECT_EQ(room.PlayerSpawnMax, 8);
        EXPECT_LT(room.StartPlayerSpawnIndex, 8);
    }
    // Successive starts in one room cycle through the indices from the drawn one.
    RoomInfo& room = *RoomCheck::GetRoomInfo(f, 3);
    const uint8_t first = room.StartPlayerSpawnIndex;
    for (int i = 0; i < 10; ++i) {
        const EntityRef point = RoomCheck::GetRandomPlayerSpawnPointEntity(f, 3);
        ASSERT_NE(point, EntityRef::None);
        EXPECT_EQ(f.TryGet<PlayerSpawnPoint>(point)->SpawnIndex, (first + i) % 8);
    }
}

TEST(RoomLayout, RoomWithoutSpawnPointsDrawsNothing) {
    MatchWorld world;
    Frame& f = world.Start();
    RoomInfo room;
    room.RoomID = 42;
    const uint64_t before = f.RNG().State;
    room.Initialize(f, EntityRef::None);
    EXPECT_EQ(f.RNG().State, before);
    EXPECT_EQ(room.PlayerSpawnMax, 0);
    EXPECT_EQ(room.StartPlayerSpawnIndex, 0);
    EXPECT_EQ(RoomCheck::GetRandomPlayerSpawnPointEntity(f, 42), EntityRef::None);
}

TEST(RoomLayout, LookupsOfUnknownRoomsAnswerNone) {
    MatchWorld world;
    Frame& f = world.Start();
    Agent bot;
    bot.AgentType = QAgentType::AI;
    EXPECT_EQ(RoomCheck::GetRoomInfoEntity(f, 77), EntityRef::None);
    EXPECT_EQ(RoomCheck::GetRoomInfo(f, 77), nullptr);
    EXPECT_EQ(RoomCheck::GetPlayerSpanwPointCount(f, 77), 0);
    EXPECT_EQ(RoomCheck::GetItemBoxSpanwPointCount(f, 77), 0);
    EXPECT_EQ(RoomCheck::GetTutorialPlayerSpawnPointEntity(f, 77, bot), EntityRef::None);
    EXPECT_EQ(RoomCheck::GetPlayerSpawnPointEntity(f, 77, QMoveRoomType::Up), EntityRef::None);
    EXPECT_EQ(RoomCheck::GetReststricSafeArea(f), 0);
    EXPECT_FALSE(RoomCheck::NeedToMoveRestriced(f));
    // The tutorial rule: spawn index 1 for a bot, 0 for anyone else.
    const EntityRef botPoint = RoomCheck::GetTutorialPlayerSpawnPointEntity(f, 2, bot);
    EXPECT_EQ(f.TryGet<PlayerSpawnPoint>(botPoint)->SpawnIndex, 1);
    Agent player;
    player.AgentType = QAgentType::Player;
    EXPECT_EQ(
        f.TryGet<PlayerSpawnPoint>(RoomCheck::GetTutorialPlayerSpawnPointEntity(f, 2, player))->SpawnIndex,
        0);
}

TEST(RoomLayout, GridOffsetBetweenRooms) {
    MatchWorld world;
    world.Settings.ListMapInfo = {MapInfo{1, 1, 2, 0, 0, 0, 0}, MapInfo{2, 3, 1, 0, 0, 0, 0}};
    Frame& f = world.Start();
    int32_t x = 7, z = 7;
    EXPECT_TRUE(RoomCheck::GetDiffIndex(f, 1, 2, x, z));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(z, -1);
    EXPECT_FALSE(RoomCheck::GetDiffIndex(f, 1, 9, x, z));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 0);
}

TEST(RoomLayout, DuplicateRoomIdIsLoggedAndTheLaterEntityWins) {
    MatchWorld world;
    Frame& f = world.Start();
    const EntityRef extra = f.Create();
    RoomInfo duplicate;
    duplicate.RoomID = 4;
    f.Add<RoomInfo>(extra, duplicate);
    world.Log.clear();
    RoomCheck::InitRoomInfo(f);
    // The one later in storage order replaces the other.
    EntityRef last = EntityRef::None;
    f.ForEach<RoomInfo>([&](EntityRef e, RoomInfo& room) {
        if (room.RoomID == 4) last = e;
    });
    EXPECT_EQ(Find<RoomInfo>(f, [](const RoomInfo& r) { return r.RoomID == 4; }).size(), 2u);
    EXPECT_EQ(RoomCheck::GetRoomInfoEntity(f, 4), last);
    EXPECT_TRUE(std::any_of(world.Log.begin(), world.Log.end(),
                            [](const std::string& l) { return l.find("????Room....is already????") == 0; }));
}

TEST(RoomLayout, MoreRoomsThanAByteHoldsAreRefused) {
    MatchWorld world;
    Frame& f = world.Start();
    for (int id = 10; id <= 255; ++id) {
        RoomInfo room;
        room.RoomID = static_cast<uint8_t>(id);
        f.Add<RoomInfo>(f.Create(), room);
    }
    world.Log.clear();
    RoomCheck::InitRoomInfo(f);
    f.CommitDestroys();
    // 9 map rooms and 246 more make 255: the last one registered is refused, and the rooms without
    // a map row go too. Whatever was refused leaves no room behind that the registry does not count.
    EXPECT_LE(f.Run().Rooms.RoomMax, 9);
    EXPECT_GE(f.Run().Rooms.RoomMax, 8);
    EXPECT_EQ(f.ComponentCount<RoomInfo>(), f.Run().Rooms.RoomMax);
    EXPECT_TRUE(std::any_of(world.Log.begin(), world.Log.end(), [](const std::string& l) {
        return l.find("more than 254 rooms") != std::string::npos;
    }));
}

TEST(RoomLayout, SingleBoxRoomKeepsTheSideGapFree) {
    MatchWorld world;
    Frame& f = world.Start();
    const EntityRef e = f.Create();
    f.Add<Transform3D>(e, Transform3D{V(500, 0, 500), FPQuaternion::Identity});
    lockstep::PhysicsCollider3D collider;
    collider.SetShape(lockstep::Shape3D::CreateBox(V(20, 5, 20), V(0, 5, 0)));
    f.Add<lockstep::PhysicsCollider3D>(e, collider);
    RoomInfo authored;
    authored.RoomID = 60;
    authored.OneSideLength = FP::FromInt(40);
    authored.PlayableSideLength = FP::FromInt(40);
    f.Add<RoomInfo>(e, authored);
    RoomInfo& room = *f.TryGet<RoomInfo>(e);

    FPVector3 ori{}, moved{};
    FP roomDis = FP::FromInt(80), rate{}, able{};
    room.CalculateRoom(f, e, MapInfo{60, 2, 1, 0, 0, 0, 0}, ori, moved, roomDis, rate, able);
    EXPECT_FALSE(room.IsDoorCalculate);
    EXPECT_EQ(ori, V(500, 0, 500));
    EXPECT_EQ(moved, V(80, 0, 40));
    EXPECT_EQ(roomDis, FP::FromInt(40));
    EXPECT_EQ(able, FP::FromInt(40));
    EXPECT_EQ(room.PlayableSideLength, FP::FromInt(34));
    EXPECT_EQ(room.CalculateExtents, V(17, 5, 17));
    EXPECT_EQ(room.CurrPosition, V(80, 5, 40));

    // Clamped to 17 minus half the player radius around the centre, y untouched.
    const FP margin = f.Run().Common.OriPlayerRadius / 2;
    FPVector3 pos = V(200, 9, -200);
    room.GetAbleMovePos(f, pos, V(80, 0, 40));
    EXPECT_EQ(pos.X, FP::FromInt(97) - margin);
    EXPECT_EQ(pos.Z, FP::FromInt(23) + margin);
    EXPECT_EQ(pos.Y, FP::FromInt(9));
    // The risk grid keeps the authored side: 40 / (2 x 4) gives 5 x 5 nodes.
    const QNodeChunk* grid = RoomCheck::GetArea(f, 60);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->HorizontalNodesCount, 5);
}

TEST(RoomLayout, CompoundRoomClampsIntoTheBoxOfThePreviousPosition) {
    MatchWorld world;
    Frame& f = world.Start();
    const RoomInfo& room = *RoomCheck::GetRoomInfo(f, 5);  // centre (80, 5, 80), all four corridors
    struct Case {
        const char* name;
        FPVector3 prev;
        FPVector3 pos;
        FPVector3 expected;
    };
    const Case cases[] = {
        // Inside the main box, on its edge: unchanged.
        {"edge", V(80, 0, 80), V(110, 0, 110), V(110, 0, 110)},
        // Out of every box, last seen in the Right corridor (x 110..120, z 77..83).
        {"right", V(115, 0, 80), V(125, 0, 90), V(120, 0, 83)},
        {"left", V(45, 0, 80), V(35, 0, 70), V(40, 0, 77)},
        {"up", V(80, 0, 115), V(70, 0, 125), V(77, 0, 120)},
        {"down", V(80, 0, 45), V(90, 0, 35), V(83, 0, 40)},
        // Previous position nowhere either: pushed back into the main box.
        {"nowhere", V(200, 0, 200), V(200, 0, 200), V(110, 0, 110)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FPVector3 pos = c.pos;
        EXPECT_EQ(room.GetAbleMovePos(f, pos, c.prev), c.expected);
        EXPECT_EQ(pos, c.expected);
    }
}

TEST(RoomLayout, DoorsLeadToTheOppositeSide) {
    const std::pair<QMoveRoomType, QMoveRoomType> cases[] = {
        {QMoveRoomType::Left, QMoveRoomType::Right}, {QMoveRoomType::Right, QMoveRoomType::Left},
        {QMoveRoomType::Up, QMoveRoomType::Down},    {QMoveRoomType::Down, QMoveRoomType::Up},
        {QMoveRoomType::None, QMoveRoomType::None},
    };
    for (auto [side, next] : cases) {
        TeleportRoom door;
        door.MoveType = side;
        EXPECT_EQ(door.GetNextMoveType(), next);
    }
}

TEST(RoomLayout, RestrictedAreaIsMadeOnlyWithPhases) {
    struct Case {
        const char* name;
        bool phases;
        bool prototype;
        int32_t areas;
    };
    const Case cases[] = {
        {"phases and prototype", true, true, 1},
        {"no phases", false, true, 0},
        {"no prototype", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchWorld world;
        if (c.phases) world.Settings.ListRestrictionDatas.push_back(RestrictionData{});
        if (c.prototype) world.Objects.RestrictedAreaPrototype = AssetId{kRestrictedAreaPrototype};
        Frame& f = world.Start();
        EXPECT_EQ(f.ComponentCount<RestrictedArea>(), c.areas);
    }
}

TEST(RoomLayout, BallsAreMadeForTheRegisteredRoomIdsWhenTheyHaveGaps) {
    // Rooms 1, 2, 4 and 5 are kept: counting 1 to the room count would make a ball for the missing
    // room 3 and none for room 5.
    MatchWorld world;
    world.Settings.ListMapInfo = RearrangedSquare();
    world.Objects.BallPrototype = AssetId{4002};
    Frame& f = world.Start();
    ASSERT_EQ(f.Run().Rooms.RoomMax, 4);
    std::vector<uint8_t> ballRooms;
    f.ForEach<Ball>([&](EntityRef, Ball& ball) { ballRooms.push_back(ball.RoomID); });
    std::sort(ballRooms.begin(), ballRooms.end());
    EXPECT_EQ(ballRooms, (std::vector<uint8_t>{1, 2, 4, 5}));

    std::vector<uint8_t> visited;
    f.Run().Rooms.ForEachRoomId([&](uint8_t id) { visited.push_back(id); });
    EXPECT_EQ(visited, (std::vector<uint8_t>{1, 2, 4, 5}));
}
