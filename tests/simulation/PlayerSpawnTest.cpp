// Player slots and spawning: the slots made at the start of a run, join data spawning characters on
// their rooms' start points, the bots made once from the settings, and absent players.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "simulation/ComponentTypes.h"
#include "simulation/GamePlay.h"
#include "simulation/RoomCheck.h"
#include "tests/simulation/MatchWorld.h"

using namespace sim;
using namespace simtest;

namespace {

// Copies each slot into a map keyed by its player index, so a result is a snapshot: after a Step
// it has to be taken again to see changes, and one taken earlier can be compared with a later one.
// Two slots with the same index would collapse into one entry here; SlotOrder is the helper that
// shows such duplicates.
std::map<int32_t, PlayerData> SlotsByPlayer(Frame& f) {
    std::map<int32_t, PlayerData> slots;
    f.ForEach<PlayerData>([&](EntityRef, PlayerData& slot) { slots[slot.PlayerRef.Index] = slot; });
    return slots;
}

// Lists the player indexes in the order the frame iterates the slots, without sorting, so
// comparing the result checks order, count and duplicates together.
std::vector<int32_t> SlotOrder(Frame& f) {
    std::vector<int32_t> order;
    f.ForEach<PlayerData>([&](EntityRef, PlayerData& slot) { order.push_back(slot.PlayerRef.Index); });
    return order;
}

// Builds one settings row for a bot. HP, ATK and range are fixed here and the tests compare the
// made agents with the row itself. An aiType of 0 makes an agent without an AIUnit.
AIData Bot(int64_t pid, QAgentType type, int32_t aiType, uint8_t room) {
    AIData row;
    row.PID = pid;
    row.AgentType = type;
    row.AITypeID = aiType;
    row.RoomStartIndex = room;
    row.HP = 50;
    row.ATK = 7;
    row.DefaultDefenseRange = FP::FromInt(6);
    return row;
}

}  // namespace

TEST(PlayerSlots, SlotsForHumansThenBots) {
    struct Case {
        const char* name;
        // Without settings the human slot count falls back to 32, so gamePlayerMax has no effect
        // in that case.
        bool settings;
        uint8_t gamePlayerMax;
        int32_t humans;
    };
    // A maximum of 40 is cut to 32 human slots, numbered 0 to 31. A maximum of 0 is taken
    // literally when settings exist, which is why it differs from the last case, where the same 0
    // goes with 32 slots.
    const Case cases[] = {
        {"16", true, 16, 16}, {"40 capped", true, 40, 32}, {"0", true, 0, 0}, {"no settings", false, 0, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchWorld world;
        // Both values must be set before Start, because the slots are made there.
        world.Settings.GamePlayerMax = c.gamePlayerMax;
        world.WithSettings = c.settings;
        Frame& f = world.Start();
        std::vector<int32_t> expected;
        for (int32_t p = 0; p < c.humans; ++p)
            expected.push_back(p);
        // The 50 bot slots, 100 to 149, are expected in each case, even with no human slots or no
        // settings.
        for (int32_t p = 100; p < 150; ++p)
            expected.push_back(p);
        EXPECT_EQ(SlotOrder(f), expected);
        for (const auto& [player, slot] : SlotsByPlayer(f)) {
            EXPECT_EQ(slot.State, QPlayerState::None);
            EXPECT_EQ(slot.AgentEntity, EntityRef::None);
            EXPECT_EQ(slot.PID, 0);
        }
    }
}

// 16 join data in one tick: each human spawns on the next start point of room 1 (8 points, so each
// twice), and the first join data makes the bots in the bot slots 100 and up.
TEST(PlayerSpawning, SixteenPlayersCycleThroughTheStartPointsAndBotsTakeTheBotSlots) {
    MatchWorld world;
    world.Settings.GamePlayerMax = 16;
    // Row i of this list goes into slot 100 + i. Rooms 2 and 3 are used so that the bots don't
    // take start points of room 1, where the humans are counted.
    world.Settings.ListAI = {Bot(9001, QAgentType::AI, 1, 2), Bot(9002, QAgentType::AI, 1, 2),
                             Bot(9003, QAgentType::AI, 2, 2), Bot(9004, QAgentType::Monster, 0, 3),
                             Bot(9005, QAgentType::Player, 0, 3)};
    Frame& f = world.Start();
    // Read before the joins, since this is where the cycle over the start points begins.
    const uint8_t first = RoomCheck::GetRoomInfo(f, 1)->StartPlayerSpawnIndex;
    EXPECT_EQ(f.Global->GamePlayState, QGameplayState::WaitingForPlayers);

    std::vector<std::pair<int32_t, RuntimePlayer>> joins;
    for (int32_t p = 0; p < 16; ++p)
        joins.emplace_back(p, MatchWorld::Player(1000 + p, 1));
    // One Step handles all 16 joins, makes the bots and moves the game from WaitingForPlayers to
    // Warmup.
    world.Step(MatchWorld::JoinTick(joins));
    EXPECT_EQ(f.Global->GamePlayState, QGameplayState::Warmup);

    const auto slots = SlotsByPlayer(f);
    for (int32_t p = 0; p < 16; ++p) {
        SCOPED_TRACE(p);
        const PlayerData& slot = slots.at(p);
        EXPECT_EQ(slot.State, QPlayerState::PlayerLoadComplete);
        EXPECT_EQ(slot.PID, 1000 + p);
        const Agent* agent = f.TryGet<Agent>(slot.AgentEntity);
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->PID, 1000 + p);
        EXPECT_EQ(agent->AgentType, QAgentType::Player);
        EXPECT_EQ(agent->RoomID, 1);
        EXPECT_EQ(agent->AttackRange, f.Run().Common.PlayerAttackRange);
        const PlayerSpawnPoint* point = f.TryGet<PlayerSpawnPoint>(agent->SpawnPointEntity);
        ASSERT_NE(point, nullptr);
        // With first = 3, player 0 gets point 3, player 5 gets (3 + 5) % 8 = 0, and player 13 gets
        // point 0 again.
        EXPECT_EQ(point->SpawnIndex, (first + p) % 8);
        EXPECT_EQ(f.TryGet<Transform3D>(slot.AgentEntity)->Position,
                  f.TryGet<Transform3D>(agent->SpawnPointEntity)->Position);
        EXPECT_FALSE(f.Has<AIUnit>(slot.AgentEntity));
    }

    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const AIData& row = world.Settings.ListAI[static_cast<size_t>(i)];
        const PlayerData& slot = slots.at(100 + i);
        // A filled bot slot keeps the state None, so only AgentEntity and PID tell it from a free
        // one.
        EXPECT_EQ(slot.State, QPlayerState::None);
        EXPECT_EQ(slot.PID, row.PID);
        const Agent* agent = f.TryGet<Agent>(slot.AgentEntity);
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->AgentType, row.AgentType);
        EXPECT_EQ(agent->RoomID, row.RoomStartIndex);
        // A bot's attack range comes from its own row, while the humans above get the common
        // PlayerAttackRange.
        EXPECT_EQ(agent->AttackRange, row.DefaultDefenseRange);
        EXPECT_EQ(agent->AttackDamage, row.ATK);
        EXPECT_EQ(agent->HP, FP::FromInt(row.HP));
        EXPECT_NE(agent->SpawnPointEntity, EntityRef::None);
        // The AIUnit depends on AITypeID and not on the agent type: rows 0 to 2 get one, while the
        // Monster and the Player row, both with 0, do not.
        EXPECT_EQ(f.Has<AIUnit>(slot.AgentEntity), row.AITypeID >= 1);
        if (const AIUnit* unit = f.TryGet<AIUnit>(slot.AgentEntity)) {
            EXPECT_EQ(unit->TypeID, row.AITypeID);
        }
    }
    // Five rows fill slots 100 to 104, so 105 is the first bot slot left free.
    EXPECT_EQ(slots.at(105).AgentEntity, EntityRef::None);
    EXPECT_EQ(f.ComponentCount<Agent>(), 21);
    EXPECT_TRUE(f.TryGetSingleton<GamePlay>()->isAICreated);
    // One event for each of the 16 humans and 5 bots.
    EXPECT_EQ(world.CountEvents<EventPlayerDataSet>(), 21u);
    // The count matches whole log lines, so any change in their wording or spacing breaks these
    // two checks.
    EXPECT_EQ(std::count(world.Log.begin(), world.Log.end(), "MakeAI >> 5"), 1);
    EXPECT_EQ(std::count(world.Log.begin(), world.Log.end(), "OnPlayerDataSet=>3   PID : 1003"), 1);

    // The next tick of Warmup lists everybody in their rooms and counts the players (not the monster).
    world.Step();
    EXPECT_EQ(RoomCheck::GetRoomPlayers(f, 1).size(), 16u);
    EXPECT_EQ(RoomCheck::GetRoomPlayers(f, 2).size(), 3u);
    EXPECT_EQ(RoomCheck::GetRoomPlayers(f, 3).size(), 2u);
    // 16 humans, the 3 AI bots of room 2 and the Player bot of room 3 make 20. The monster is in
    // room 3's list of 2 but not in this count.
    EXPECT_EQ(f.Global->CurrAlivePlayerCount, 20);
    EXPECT_EQ(f.Global->CurrMaxPlayerCount, 20);
}

TEST(PlayerSpawning, LaterJoinDataChangeNothingOfAFilledSlotAndMakeNoMoreBots) {
    MatchWorld world;
    world.Settings.ListAI = {Bot(9001, QAgentType::AI, 1, 2)};
    Frame& f = world.Start();
    world.Step(MatchWorld::JoinTick({{0, MatchWorld::Player(1000, 1)}}));
    const PlayerData before = SlotsByPlayer(f).at(0);
    // Player 0 joins again with another PID and room, and both are ignored because the slot is
    // filled. Player 1's slot is still free, so that join spawns normally in room 4.
    world.Step(MatchWorld::JoinTick({{0, MatchWorld::Player(2000, 4)}, {1, MatchWorld::Player(1001, 4)}}));
    const auto slots = SlotsByPlayer(f);
    EXPECT_EQ(slots.at(0).AgentEntity, before.AgentEntity);
    EXPECT_EQ(slots.at(0).PID, 1000);
    EXPECT_EQ(f.TryGet<Agent>(before.AgentEntity)->RoomID, 1);
    EXPECT_EQ(f.TryGet<Agent>(slots.at(1).AgentEntity)->RoomID, 4);
    EXPECT_EQ(slots.at(101).AgentEntity, EntityRef::None);
    // Two humans and the single bot from the first join.
    EXPECT_EQ(f.ComponentCount<Agent>(), 3);
}

// The three joins share one world and their order matters: the first one uses up the only chance
// to make bots, which the agent counts further down rely on.
TEST(PlayerSpawning, JoinDataEdgeCases) {
    MatchWorld world;
    world.Settings.ListAI = {Bot(9001, QAgentType::AI, 1, 2)};
    Frame& f = world.Start();

    // No character prototype: nothing is made and, being the first join data, no bots ever.
    RuntimePlayer noPrototype = MatchWorld::Player(1000, 1);
    noPrototype.CharacterPrototypes = AssetId{};
    world.Step(MatchWorld::JoinTick({{0, noPrototype}}));
    EXPECT_EQ(f.ComponentCount<Agent>(), 0);
    EXPECT_TRUE(f.TryGetSingleton<GamePlay>()->isAICreated);
    EXPECT_EQ(SlotsByPlayer(f).at(0).AgentEntity, EntityRef::None);

    // PID 0: an inert entity in the slot, without agent, movement or collider, and no event.
    const size_t events = world.CountEvents<EventPlayerDataSet>();
    world.Step(MatchWorld::JoinTick({{1, MatchWorld::Player(0, 1)}}));
    const EntityRef inert = SlotsByPlayer(f).at(1).AgentEntity;
    ASSERT_TRUE(f.Exists(inert));
    EXPECT_FALSE(f.Has<Agent>(inert));
    EXPECT_FALSE(f.Has<PlayerMove>(inert));
    EXPECT_FALSE(f.Has<lockstep::PhysicsCollider3D>(inert));
    EXPECT_FALSE(f.Has<lockstep::CharacterController3D>(inert));
    EXPECT_EQ(world.CountEvents<EventPlayerDataSet>(), events);

    // A start room without start points: (0, 2, 0) and no spawn point recorded.
    world.Step(MatchWorld::JoinTick({{2, MatchWorld::Player(1002, 77)}}));
    const EntityRef lost = SlotsByPlayer(f).at(2).AgentEntity;
    EXPECT_EQ(f.TryGet<Transform3D>(lost)->Position, (FPVector3{FP::Zero, FP::_2, FP::Zero}));
    EXPECT_EQ(f.TryGet<Agent>(lost)->SpawnPointEntity, EntityRef::None);
    // Only player 2 has an agent: slot 0 got nothing, slot 1 holds the inert entity, and the bot
    // was never made.
    EXPECT_EQ(f.ComponentCount<Agent>(), 1);
}

TEST(PlayerSpawning, AbsentPlayersGetNoInputAndDisconnectFromWarmupOn) {
    MatchWorld world;
    Frame& f = world.Start();
    // Before Warmup there is no loaded slot yet; mark slot 0 loaded by hand to see it fall back.
    EntityRef slot0 = EntityRef::None;
    // Keeps the slot's entity and not a reference to the component, which is looked up again after
    // the Step.
    f.ForEach<PlayerData>([&](EntityRef e, PlayerData& slot) {
        if (slot.PlayerRef.Index == 0) slot0 = e;
    });
    f.TryGet<PlayerData>(slot0)->State = QPlayerState::Loading;
    lockstep::TickInput absent = MatchWorld::EmptyTick();
    // While the game waits for players, an absent player's slot goes from Loading back to None;
    // the same flag during Warmup leads to Disconnecting below.
    absent.Players[0].Flags = lockstep::InputFlags::PlayerNotPresent;
    world.Step(absent);
    EXPECT_EQ(f.Global->GamePlayState, QGameplayState::WaitingForPlayers);
    EXPECT_EQ(f.TryGet<PlayerData>(slot0)->State, QPlayerState::None);

    world.Step(MatchWorld::JoinTick({{0, MatchWorld::Player(1000, 1)}, {1, MatchWorld::Player(1001, 1)}}));
    lockstep::TickInput tick = MatchWorld::EmptyTick();
    Input pressed;
    pressed.Flags = 0x85;
    // Both players carry the same non-zero word, so the different results can only come from the
    // flags of player 1.
    tick.Players[0].Input = pressed.ToWord();
    tick.Players[1].Input = pressed.ToWord();  // what a repeated input would carry
    tick.Players[1].Flags = lockstep::InputFlags::PlayerNotPresent | lockstep::InputFlags::Repeatable;
    world.Step(tick);
    const auto slots = SlotsByPlayer(f);
    EXPECT_EQ(slots.at(0).State, QPlayerState::PlayerLoadComplete);
    EXPECT_EQ(slots.at(1).State, QPlayerState::Disconnecting);
    // Disconnecting leaves the character in the world.
    EXPECT_TRUE(f.Exists(slots.at(1).AgentEntity));
    EXPECT_EQ(f.GetPlayerInput(0)->Flags, 0x85);
    const Input zero{};
    // Comparing the bytes covers all fields of the input at once: nothing of the 0x85 word may
    // reach the simulation for an absent player.
    EXPECT_EQ(std::memcmp(f.GetPlayerInput(1), &zero, sizeof(Input)), 0);
}

TEST(PlayerSpawning, BotSlotsReadZeroInput) {
    MatchWorld world;
    Frame& f = world.Start();
    const Input zero{};
    // 48 lies between the human and the bot slots, while 100 and 149 are the first and last bot
    // slots. Each must give a readable zero input and not a null pointer.
    for (int32_t slot : {48, 100, 149}) {
        const Input* input = f.GetPlayerInput(slot);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(std::memcmp(input, &zero, sizeof(Input)), 0);
        // A write to such a slot is dropped without effect, so the next read is still zero.
        f.SetPlayerInput(slot, Input{1, 2, 3, 4, 5});
        EXPECT_EQ(std::memcmp(f.GetPlayerInput(slot), &zero, sizeof(Input)), 0);
    }
}

TEST(PlayerSlots, ResetFreesTheSlotAndDestroysTheCharacter) {
    MatchWorld world;
    Frame& f = world.Start();
    world.Step(MatchWorld::JoinTick({{0, MatchWorld::Player(1000, 1)}}));
    EntityRef slotEntity = EntityRef::None;
    f.ForEach<PlayerData>([&](EntityRef e, PlayerData& slot) {
        if (slot.PlayerRef.Index == 0) slotEntity = e;
    });
    PlayerData& slot = *f.TryGet<PlayerData>(slotEntity);
    // Copied first, because Reset clears AgentEntity in the slot.
    const EntityRef character = slot.AgentEntity;
    slot.Reset(f, slotEntity);
    // The player index survives the reset, so the slot still belongs to the same player.
    EXPECT_EQ(slot.PlayerRef.Index, 0);
    EXPECT_EQ(slot.State, QPlayerState::None);
    EXPECT_EQ(slot.PID, 0);
    EXPECT_EQ(slot.AgentEntity, EntityRef::None);
    // The character is only marked for destruction at this point.
    EXPECT_TRUE(f.IsDestroyPending(character));
}

TEST(PlayerSpawning, JoinDataWithoutASlotSpawnsNothingButMakesTheBots) {
    MatchWorld world;
    // Only the human slots 0 and 1 exist, so player 5 has nowhere to go. The join still starts
    // Warmup and still makes the bot, which is the one agent counted.
    world.Settings.GamePlayerMax = 2;
    world.Settings.ListAI = {Bot(9001, QAgentType::AI, 1, 2)};
    Frame& f = world.Start();
    world.Step(MatchWorld::JoinTick({{5, MatchWorld::Player(1005, 1)}}));
    EXPECT_EQ(f.Global->GamePlayState, QGameplayState::Warmup);
    EXPECT_EQ(f.ComponentCount<Agent>(), 1);
    EXPECT_NE(SlotsByPlayer(f).at(100).AgentEntity, EntityRef::None);
    EXPECT_EQ(SlotsByPlayer(f).count(5), 0u);
}

TEST(PlayerSpawning, TutorialMatchUsesTheTutorialStartPoints) {
    MatchWorld world;
    // The bot starts in room 1 like the humans, so all three choose among the same room's start
    // points.
    world.Settings.ListAI = {Bot(9001, QAgentType::AI, 1, 1)};
    Frame& f = world.Start();
    const uint8_t before = RoomCheck::GetRoomInfo(f, 1)->StartPlayerSpawnIndex;
    // The join data say that this is the tutorial match.
    auto tutorialPlayer = [](int64_t pid) {
        RuntimePlayer p = MatchWorld::Player(pid, 1);
        p.IsTutorialMatch = true;
        return p;
    };
    world.Step(MatchWorld::JoinTick({{0, tutorialPlayer(1000)}, {1, tutorialPlayer(1001)}}));
    // The flag travels from the join data into the run's configuration.
    EXPECT_TRUE(f.Run().IsTutorialMatch);
    const auto slots = SlotsByPlayer(f);
    // Pairs of player slot and expected start point: both humans share index 0 and the bot stands
    // on index 1, where a normal match would cycle.
    for (auto [player, index] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{100, 1}}) {
        SCOPED_TRACE(player);
        const Agent* agent = f.TryGet<Agent>(slots.at(player).AgentEntity);
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(f.TryGet<PlayerSpawnPoint>(agent->SpawnPointEntity)->SpawnIndex, index);
    }
    // The room's cycling start index is left alone.
    EXPECT_EQ(RoomCheck::GetRoomInfo(f, 1)->StartPlayerSpawnIndex, before);
}
