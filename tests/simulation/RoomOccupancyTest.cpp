// The occupancy registry: per-room lists of agents and active balls rebuilt from the components,
// the player counts, and the room queries of balls, skills and bots.
#include <gtest/gtest.h>

#include "simulation/ComponentTypes.h"
#include "simulation/QListEntity.h"
#include "simulation/RoomCheck.h"
#include "tests/simulation/MatchWorld.h"

using namespace sim;
using namespace simtest;

namespace {

// The tests write agents and balls as bare components, let RoomCheck derive per-room lists and
// player counts from them, and compare the result with the scene. A component alone does not put
// its entity in a list: a test calls Rebuild, or adds the entity to the room itself. Later changes
// to a component's room or state likewise reach the lists through another rebuild or an explicit
// removal. The last two tests cover the list handle underneath and the copying of lists with their
// frame.
EntityRef AddAgent(Frame& f, uint8_t room, QAgentType type, QAgentState state) {
    const EntityRef e = f.Create();
    Agent agent;
    agent.RoomID = room;
    agent.AgentType = type;
    agent.AgentState = state;
    f.Add<Agent>(e, agent);
    return e;
}

// A ball without a target carries EntityRef::None, which the lookups by target can ask for. An
// inactive ball keeps its RoomID but is left out of the room's list.
EntityRef AddBall(Frame& f, uint8_t room, bool active, EntityRef target = EntityRef::None) {
    const EntityRef e = f.Create();
    Ball ball;
    ball.RoomID = room;
    ball.IsActiveBall = active;
    ball.TargetEntity = target;
    f.Add<Ball>(e, ball);
    return e;
}

// Copied into a vector so that comparisons cover order as well as content, and later edits of the
// list do not alter the result.
std::vector<EntityRef> Listed(Frame& f, uint8_t room) {
    auto list = RoomCheck::GetRoomPlayers(f, room);
    return {list.begin(), list.end()};
}

// The clearing comes first so that an entity whose RoomID has changed since the last rebuild does
// not linger in its old room.
void Rebuild(Frame& f) {
    RoomCheck::ClearRoomCheck(f);
    RoomCheck::UpdateRoomCheck(f);
}

}  // namespace

// A scripted scene: players, bots and monsters in three rooms, some of them failed or waiting.
TEST(RoomOccupancy, RebuildListsEveryAgentThatHasNotFailedAndCountsThePlayers) {
    MatchWorld world;
    Frame& f = world.Start();
    const EntityRef p1 = AddAgent(f, 1, QAgentType::Player, QAgentState::Alive);
    const EntityRef p2 = AddAgent(f, 1, QAgentType::Player, QAgentState::Alive);
    // A bot waiting to respawn is still listed and still counts as an alive player.
    const EntityRef bot = AddAgent(f, 2, QAgentType::AI, QAgentState::RespawnWait);
    const EntityRef m1 = AddAgent(f, 2, QAgentType::Monster, QAgentState::Alive);
    const EntityRef m2 = AddAgent(f, 2, QAgentType::Monster, QAgentState::Alive);
    const EntityRef failed = AddAgent(f, 3, QAgentType::Player, QAgentState::Failed);
    AddAgent(f, 3, QAgentType::Monster, QAgentState::Failed);
    const EntityRef lone = AddAgent(f, 3, QAgentType::Player, QAgentState::Alive);
    const EntityRef b1 = AddBall(f, 1, true);
    AddBall(f, 1, false);
    const EntityRef b2 = AddBall(f, 2, true, p1);

    Rebuild(f);
    EXPECT_EQ(Listed(f, 1), (std::vector<EntityRef>{p1, p2}));
    EXPECT_EQ(Listed(f, 2), (std::vector<EntityRef>{bot, m1, m2}));
    EXPECT_EQ(Listed(f, 3), (std::vector<EntityRef>{lone}));
    // Alive: p1, p2, bot, lone. Failed players count in the maximum, failed monsters nowhere.
    EXPECT_EQ(f.Global->CurrAlivePlayerCount, 4);
    // The five are p1, p2, bot, failed and lone; the monsters m1 and m2 are listed in room 2 but
    // not counted.
    EXPECT_EQ(f.Global->CurrMaxPlayerCount, 5);
    EXPECT_FALSE(RoomCheck::IsRoomPlayer(f, 3, failed));
    EXPECT_EQ(RoomCheck::GetListRoomBall(f, 1).size(), 1u);
    EXPECT_EQ(RoomCheck::GetListRoomBall(f, 1)[0], b1);
    EXPECT_TRUE(RoomCheck::IsAliveRoomBalls(f, 2));
    EXPECT_FALSE(RoomCheck::IsAliveRoomBalls(f, 3));

    // Rebuilding again gives the same lists, not doubled ones.
    Rebuild(f);
    EXPECT_EQ(Listed(f, 1), (std::vector<EntityRef>{p1, p2}));
    EXPECT_EQ(RoomCheck::GetListRoomBall(f, 2).size(), 1u);

    // A death leaves the room at once; the recount without listing drops the counts in the same tick.
    f.TryGet<Agent>(p2)->AgentState = QAgentState::Failed;
    // Takes p2 out of the list but is not relied on for the counts, which is why the recount
    // follows.
    RoomCheck::RemoveRoomAgents(f, 1, p2);
    RoomCheck::CheckRoomPlayer(f, false);
    EXPECT_EQ(Listed(f, 1), (std::vector<EntityRef>{p1}));
    EXPECT_EQ(f.Global->CurrAlivePlayerCount, 3);
    // p2 moves from alive to failed: the alive count goes from 4 to 3, while the maximum still
    // includes it.
    EXPECT_EQ(f.Global->CurrMaxPlayerCount, 5);
    (void)b2;
}

TEST(RoomOccupancy, SidesOfARoom) {
    MatchWorld world;
    Frame& f = world.Start();
    struct Case {
        const char* name;
        std::vector<std::pair<QAgentType, QAgentState>> agents;
        bool needsBall;
        int32_t teamAlive;  // check team, only alive
        int32_t team;       // check team, every state
        int32_t alive;      // no team, only alive
    };
    using T = QAgentType;
    using S = QAgentState;
    // With the team check each player or bot is a side of its own and all monsters together are
    // one, so "mixed" gives 2 + 1 = 3. Waiting and dying agents still hold their side in teamAlive
    // but drop out of alive. In these rows a ball is needed when at least two sides have a member
    // in state Alive.
    const Case cases[] = {
        {"two monsters", {{T::Monster, S::Alive}, {T::Monster, S::Alive}}, false, 1, 1, 2},
        {"player and monster", {{T::Player, S::Alive}, {T::Monster, S::Alive}}, true, 2, 2, 2},
        {"two players", {{T::Player, S::Alive}, {T::AI, S::Alive}}, true, 2, 2, 2},
        {"player and waiting player", {{T::Player, S::Alive}, {T::Player, S::RespawnWait}}, false, 2, 2, 1},
        {"mixed",
         {{T::Player, S::Alive}, {T::Player, S::RespawnWait}, {T::Monster, S::Alive}, {T::Monster, S::Alive}},
         true,
         3,
         3,
         3},
        {"dying monster", {{T::Player, S::Alive}, {T::Monster, S::Die}}, false, 2, 2, 1},
    };
    uint8_t room = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The agents are listed directly, without a rebuild, so the room holds exactly the row's
        // agents.
        for (auto [type, state] : c.agents)
            RoomCheck::AddRoomAgents(f, room, AddAgent(f, room, type, state));
        EXPECT_EQ(RoomCheck::CheckRoomNeedBall(f, room), c.needsBall);
        EXPECT_EQ(RoomCheck::GetAliveRoomAgents(f, room, true, true), c.teamAlive);
        EXPECT_EQ(RoomCheck::GetAliveRoomAgents(f, room, true, false), c.team);
        EXPECT_EQ(RoomCheck::GetAliveRoomAgents(f, room, false, true), c.alive);
        // With both checks off the answer is the plain length of the list.
        EXPECT_EQ(RoomCheck::GetAliveRoomAgents(f, room, false, false),
                  static_cast<int32_t>(c.agents.size()));
        // Each row gets a fresh room, because the agents of earlier rows stay listed in theirs.
        ++room;
    }
}

TEST(RoomOccupancy, BallLookups) {
    MatchWorld world;
    Frame& f = world.Start();
    const EntityRef target = AddAgent(f, 4, QAgentType::Player, QAgentState::Alive);
    const EntityRef idle = AddBall(f, 4, true);
    const EntityRef chasing = AddBall(f, 4, true, target);
    // Its target is a bare entity without an Agent, so this ball chases something other than
    // `target`.
    const EntityRef other = AddBall(f, 4, true, f.Create());
    Rebuild(f);
    // GetRoomBall answers with a component pointer; this turns it back into the entity that owns
    // it, or None if it is none of the three.
    auto entityOf = [&](Ball* ball) {
        for (EntityRef e : {idle, chasing, other})
            if (f.TryGet<Ball>(e) == ball) return e;
        return EntityRef::None;
    };
    EXPECT_EQ(entityOf(RoomCheck::GetRoomBall(f, 4, EntityRef::None, true)), idle);
    EXPECT_EQ(entityOf(RoomCheck::GetRoomBall(f, 4, target, true)), chasing);
    // With false the match is inverted: the first listed ball that is not after `target`. Both
    // idle and other qualify, and idle was added first.
    EXPECT_EQ(entityOf(RoomCheck::GetRoomBall(f, 4, target, false)), idle);
    // Without a target argument, idle is passed over although it comes first, and the first ball
    // that has a target is returned.
    EXPECT_EQ(entityOf(RoomCheck::GetRoomBall(f, 4)), chasing);
    EXPECT_EQ(RoomCheck::GetRoomBall(f, 5), nullptr);

    // Adding a ball twice leaves one entry; removing what is not listed changes nothing.
    RoomCheck::AddRoomBall(f, 4, idle);
    EXPECT_EQ(RoomCheck::GetListRoomBall(f, 4).size(), 3u);
    // `target` is an agent, so it is not among the balls.
    RoomCheck::RemoveRoomBall(f, 4, target);
    EXPECT_EQ(RoomCheck::GetListRoomBall(f, 4).size(), 3u);
    RoomCheck::RemoveRoomBall(f, 4, idle);
    EXPECT_EQ(RoomCheck::GetListRoomBall(f, 4)[0], chasing);
    RoomCheck::ClearBalls(f, 4);
    EXPECT_FALSE(RoomCheck::IsAliveRoomBalls(f, 4));
}

TEST(RoomOccupancy, ChangingRoomsMovesTheAgent) {
    MatchWorld world;
    Frame& f = world.Start();
    const EntityRef a = AddAgent(f, 1, QAgentType::Player, QAgentState::Alive);
    const EntityRef b = AddAgent(f, 1, QAgentType::Player, QAgentState::Alive);
    Rebuild(f);
    // Room 6 had no agents before, so the move has to work for a destination that was empty until
    // then.
    RoomCheck::ChangeRoomAgent(f, a, 1, 6);
    EXPECT_EQ(Listed(f, 1), (std::vector<EntityRef>{b}));
    EXPECT_EQ(Listed(f, 6), (std::vector<EntityRef>{a}));
    // A room nobody has been in has no list: every lookup answers empty.
    EXPECT_TRUE(Listed(f, 8).empty());
    EXPECT_FALSE(RoomCheck::IsAliveRoomAgents(f, 8));
    EXPECT_EQ(RoomCheck::GetAliveRoomAgents(f, 8, true, true), 0);
    EXPECT_FALSE(RoomCheck::CheckRoomNeedBall(f, 8));
}

// Rooms 1, 2, 4 and 5 of the map make a grid of four: RoomMax is 4, yet room 5's lists are rebuilt
// like every other room's.
TEST(RoomOccupancy, RoomsAboveTheRoomCountAreRebuiltToo) {
    MatchWorld world;
    world.Settings.ListMapInfo = {MapInfo{5, 0, 0, 0, 1, 4, 0}, MapInfo{1, 1, 0, 5, 0, 2, 0},
                                  MapInfo{4, 0, 1, 0, 2, 0, 5}, MapInfo{2, 1, 1, 4, 0, 0, 1}};
    Frame& f = world.Start();
    // A loop from 1 to RoomMax would stop at room 4 and miss room 5, which is what this map is
    // for.
    ASSERT_EQ(f.Run().Rooms.RoomMax, 4);
    const EntityRef a = AddAgent(f, 5, QAgentType::Player, QAgentState::Alive);
    const EntityRef ball = AddBall(f, 5, true);
    Rebuild(f);
    EXPECT_EQ(Listed(f, 5), (std::vector<EntityRef>{a}));
    // Written straight into the components, so the lists still name room 5 until the next rebuild.
    f.TryGet<Agent>(a)->RoomID = 1;
    f.TryGet<Ball>(ball)->RoomID = 1;
    Rebuild(f);
    // Fails if clearing skips room 5, since the old entry would then survive next to the new one
    // in room 1.
    EXPECT_TRUE(Listed(f, 5).empty());
    EXPECT_EQ(Listed(f, 1), (std::vector<EntityRef>{a}));
    EXPECT_FALSE(RoomCheck::IsAliveRoomBalls(f, 5));
    EXPECT_TRUE(RoomCheck::IsAliveRoomBalls(f, 1));
}

TEST(RoomOccupancy, ListHandleOperations) {
    MatchWorld world;
    Frame& f = world.Start();
    QListEntity none;
    const EntityRef a = f.Create(), b = f.Create(), c = f.Create();
    // A handle without an allocated list accepts calls and reports that nothing happened: 0 for an
    // add, -1 for a removal.
    EXPECT_EQ(none.AddEntity(f, a), 0);
    EXPECT_EQ(none.RemoveEntity(f, a), -1);
    EXPECT_EQ(none.GetCount(f), 0);
    EXPECT_FALSE(none.IsContain(f, a));

    QListEntity list;
    list.AllocateList(f);
    EXPECT_EQ(list.RemoveEntity(f, a), -1);  // empty
    // AddEntity returns the new count, or 0 when the entity is already listed, as with the second
    // add of a below.
    EXPECT_EQ(list.AddEntity(f, a), 1);
    EXPECT_EQ(list.AddEntity(f, b), 2);
    EXPECT_EQ(list.AddEntity(f, a), 0);
    EXPECT_EQ(list.AddEntity(f, c), 3);
    // RemoveEntity returns the count left, here 3 - 1 = 2, so -1 rather than 0 has to stand for
    // "not found".
    EXPECT_EQ(list.RemoveEntity(f, b), 2);
    auto rest = list.ResolveList(f);
    EXPECT_EQ(std::vector<EntityRef>(rest.begin(), rest.end()), (std::vector<EntityRef>{a, c}));
    // This overload takes a position, not an entity. Position 5 is past the end of the two entries
    // and is ignored; position 0 below removes a, and c moves to the front.
    QListEntity::RemoveEntity(f, list.ListEntitiesPtr, 5);
    EXPECT_EQ(list.GetCount(f), 2);
    QListEntity::RemoveEntity(f, list.ListEntitiesPtr, 0);
    EXPECT_EQ(list.ResolveList(f)[0], c);
    list.ClearList(f);
    EXPECT_EQ(list.GetCount(f), 0);
    // Clearing leaves an empty list that can still be counted; freeing gives it up and resets the
    // handle to None.
    list.FreeList(f);
    EXPECT_TRUE(list.ListEntitiesPtr.IsNone());
}

TEST(RoomOccupancy, ListsBelongToTheFrameAndCopyWithIt) {
    MatchWorld world;
    Frame& f = world.Start();
    const EntityRef a = AddAgent(f, 2, QAgentType::Player, QAgentState::Alive);
    Rebuild(f);
    std::unique_ptr<Frame> copy = world.MakeFrame();
    // The copy gets list contents of its own, so an edit in one frame must not show in the other.
    copy->CopyFrom(f);
    RoomCheck::RemoveRoomAgents(f, 2, a);
    EXPECT_TRUE(Listed(f, 2).empty());
    EXPECT_EQ(Listed(*copy, 2), (std::vector<EntityRef>{a}));
    // The removal is the one edit made after the copy, so differing checksums show that the room
    // lists are part of what is summed.
    EXPECT_NE(f.CalculateChecksum(), copy->CalculateChecksum());
}
