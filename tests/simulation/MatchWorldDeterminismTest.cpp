// The match world under the framework's runner: three peers on the 3 x 3 sample map, with the room
// layout, sixteen join data, bots, the occupancy lists and the risk grids, compared tick by tick over
// a loopback session with delay and jitter, and once more with a rollback on every tick.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "simulation/CommandStartGame.h"
#include "simulation/ComponentTypes.h"
#include "simulation/RoomCheck.h"
#include "tests/simulation/MatchWorld.h"
#include "tests/simulation/RunnerPeers.h"

using namespace sim;
using namespace simtest;

namespace {

constexpr int32_t kPeers = 3;

uint64_t InputFor(int32_t slot, int32_t tick) {
    lockstep::RNGSession rng(slot * 7919 + tick);
    return RandomMove(rng).ToWord();
}

struct Outcome {
    std::vector<Checksums> checksums;
    uint64_t mismatches = 0;
    int32_t agents = 0;
    int32_t listed = 0;
    int32_t riskNodes = 0;
    uint8_t alive = 0;
    int32_t verifiedTicks = 0;
};

Outcome RunMatch(bool forceRollback) {
    MatchWorld world;  // the settings every peer is given
    world.Settings.GamePlayerMax = 16;
    for (int32_t i = 0; i < 6; ++i) {
        AIData bot;
        bot.PID = 9000 + i;
        bot.AgentType = i == 5 ? QAgentType::Monster : QAgentType::AI;
        bot.AITypeID = i == 5 ? 0 : 1;
        bot.RoomStartIndex = static_cast<uint8_t>(1 + i % 9);
        bot.HP = 60;
        world.Settings.ListAI.push_back(bot);
    }

    lockstep::LoopbackSettings settings;
    settings.PlayerCount = MatchWorld::kPlayers;
    settings.Delay = 2;
    settings.Jitter = 3;
    settings.Seed = 5;
    lockstep::LoopbackHub hub(settings);

    std::vector<std::unique_ptr<RunnerPeer>> peers;
    for (int32_t peerIndex = 0; peerIndex < kPeers; ++peerIndex) {
        auto peer = std::make_unique<RunnerPeer>();
        peer->context = world.MakeContext();
        // The peer plays its own slot and the slots of the humans it stands in for.
        std::vector<int32_t> slots;
        for (int32_t slot = peerIndex; slot < 16; slot += kPeers)
            slots.push_back(slot);
        lockstep::SessionConfig session;
        session.ForceRollback = forceRollback;
        AttachRunner(*peer, hub, slots, session);
        PollFrom(*peer->runner, InputFor, lockstep::InputFlags::Repeatable);
        peers.push_back(std::move(peer));
    }
    StartAll(peers);

    for (int32_t step = 0; step < 260; ++step) {
        if (step >= 5 && step < 21) {
            // One join data a step, each peer for its own slots, starting in rooms 1 to 9.
            const int32_t slot = step - 5;
            RuntimePlayer player = MatchWorld::Player(1000 + slot, static_cast<uint8_t>(1 + slot % 9));
            peers[static_cast<size_t>(slot % kPeers)]->runner->SendPlayerData(
                slot, MatchWorld::JoinPayload(player, slot + 1));
        }
        if (step == 100) {
            CommandStartGame start;
            start.PID = 1000;
            start.GameStartCountSec = 2;
            start.EndTimeTotalSecond = 180;
            peers[0]->runner->SendCommand(0, start);
        }
        StepAll(peers, hub);
    }

    Outcome out;
    for (auto& p : peers)
        out.checksums.push_back(p->checksums);
    out.mismatches = hub.ChecksumMismatches();
    auto& verified = static_cast<Frame&>(peers[0]->runner->Verified());
    out.verifiedTicks = verified.Number();
    out.agents = verified.ComponentCount<Agent>();
    for (uint8_t room = 1; room <= 9; ++room) {
        out.listed += static_cast<int32_t>(RoomCheck::GetRoomPlayers(verified, room).size());
        if (RoomCheck::GetArea(verified, room))
            out.riskNodes += RoomCheck::GetArea(verified, room)->HorizontalNodesCount;
    }
    out.alive = verified.Global->CurrAlivePlayerCount;
    return out;
}

}  // namespace

TEST(MatchWorldDeterminism, ThreePeersAgreeOnTheLaidOutMapWithPlayersAndBots) {
    const Outcome run = RunMatch(false);
    EXPECT_EQ(run.mismatches, 0u);
    EXPECT_GT(run.verifiedTicks, 220);
    EXPECT_EQ(run.agents, 16 + 6);
    EXPECT_EQ(run.listed, 16 + 6);
    EXPECT_EQ(run.alive, 16 + 5);  // the monster is no player
    EXPECT_EQ(run.riskNodes, 9 * 8);
    for (int32_t peer = 1; peer < kPeers; ++peer)
        EXPECT_GT(CompareWithFirst(run.checksums, static_cast<size_t>(peer)), 200);
}

TEST(MatchWorldDeterminism, RollbackOnEveryTickChangesNothing) {
    const Outcome plain = RunMatch(false);
    const Outcome synced = RunMatch(true);
    EXPECT_EQ(synced.mismatches, 0u);
    EXPECT_GT(CompareChecksums(plain.checksums[0], synced.checksums[0], ""), 200);
}
