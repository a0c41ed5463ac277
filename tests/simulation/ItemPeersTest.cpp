// Chests and pick-ups on the 3 x 3 sample map under the framework's runner: three peers over a loopback
// session with delay and jitter, each player walking to the nearest chest of its room, opening it or
// the item lying in reach and asking for what is offered, and the game server's verdicts (the first
// refused) sent back as commands. Compared tick by tick, once as played and once with a rollback on
// every tick.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "simulation/Agent.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandStartGame.h"
#include "simulation/ItemBox.h"
#include "simulation/PlayerMove.h"
#include "tests/simulation/MatchWorld.h"
#include "tests/simulation/RunnerPeers.h"

using namespace sim;
using namespace simtest;

namespace {

constexpr int32_t kPeers = 3;

// One chest with a right-hand item in every room, and a head item in rooms 1 to 3.
InGameItemData ItemsOfTheMatch() {
    InGameItemData data;
    data.ItemBoxOpenDelayTime = FP::_1 / 2;
    int16_t index = 1;
    auto add = [&](uint8_t room, QInGameItemType type, QItemTargetValueType effect, int32_t value) {
        InGameItemInfo r;
        r.UniqueIndex = index;
        r.ChestIndex = static_cast<uint8_t>(index);
        r.RoomIndex = room;
        r.ItemType = type;
        r.ItemID = 100 + index;
        r.itemEffectGroup.groupArray[0].type = effect;
        r.itemEffectGroup.groupArray[0].Value1 = value;
        r.itemEffectGroup.groupArray[0].CurrItemValue1 = value;
        r.itemEffectGroup.groupArray[0].id = 1;
        data.ListInGameItemData.push_back(r);
        ++index;
    };
    for (uint8_t room = 1; room <= 9; ++room)
        add(room, QInGameItemType::RHand, QItemTargetValueType::AttackDamage, 5 + room);
    for (uint8_t room = 1; room <= 3; ++room)
        add(room, QInGameItemType::Head, QItemTargetValueType::HP, 20);
    return data;
}

const Agent* AgentOfSlot(Frame& f, int32_t slot, FPVector3* position) {
    const Agent* found = nullptr;
    f.ForEach<PlayerMove>([&](EntityRef e, PlayerMove& move) {
        if (move.Player.Index != slot) return true;
        found = f.TryGet<Agent>(e);
        if (const Transform3D* t = f.TryGet<Transform3D>(e)) *position = t->Position;
        return false;
    });
    return found;
}

// What the player of the slot does, seeing the peer's newest frame: takes the first offered item,
// opens what is in reach, or walks to the nearest chest of its room that still holds its item.
uint64_t Play(Frame& f, int32_t slot) {
    Input input;
    FPVector3 at;
    const Agent* agent = AgentOfSlot(f, slot, &at);
    if (!agent || agent->AgentState != QAgentState::Alive) return input.ToWord();
    if (agent->ViewInteractionItemList && !agent->ListInteractionItemPtr.IsNone()) {
        ListPtr<int16_t> offered = agent->ListInteractionItemPtr;
        if (f.List(offered).Count() > 0) input.Interaction(f.List(offered).Get(0));
        return input.ToWord();
    }
    if (agent->ViewInteractionItem != EntityRef::None) {
        input.Interaction(Agent::USE_ITEM_IN_REACH);
        return input.ToWord();
    }
    FP best = FP::UseableMax;
    FPVector3 target = at;
    f.ForEach<ItemBox>([&](EntityRef e, ItemBox& box) {
        const Transform3D* t = f.TryGet<Transform3D>(e);
        if (box.IsComplete() || box.RoomID != agent->RoomID || !t) return;
        const FP d = FPVector3::DistanceSquared(t->Position, at);
        if (d < best) {
            best = d;
            target = t->Position;
        }
    });
    const FPVector3 way = target - at;
    const FPVector2 flat(way.X, way.Z);
    if (flat.SqrMagnitude() > FP::_1 / 100) input.Direction3D(flat.Normalized());
    input.CamDirection(FPVector3(FP::Zero, FP::Zero, FP::_1));
    return input.ToWord();
}

struct Outcome {
    std::vector<Checksums> checksums;
    uint64_t mismatches = 0;
    int32_t verifiedTicks = 0;
    int32_t emptiedChests = 0;
    int32_t refused = 0;
    int32_t granted = 0;
};

Outcome RunMatch(bool forceRollback) {
    MatchWorld world;
    world.Settings.GamePlayerMax = kPeers;
    world.Objects.ItemBoxPrototype = AssetId{4003};
    world.Objects.InGameItemPrototype = AssetId{4004};
    const int64_t itemsId = world.Items.Id;
    world.Items = ItemsOfTheMatch();
    world.Items.Id = itemsId;

    lockstep::LoopbackSettings settings;
    settings.PlayerCount = MatchWorld::kPlayers;
    settings.Delay = 2;
    settings.Jitter = 3;
    settings.Seed = 9;
    lockstep::LoopbackHub hub(settings);

    std::vector<std::unique_ptr<RunnerPeer>> peers;
    // The pick-up requests peer 0 heard on verified ticks, answered by the test as the game server.
    std::vector<CommandPlayerAction> verdicts;
    Outcome out;
    for (int32_t slot = 0; slot < kPeers; ++slot) {
        auto peer = std::make_unique<RunnerPeer>();
        peer->context = world.MakeContext();
        lockstep::SessionConfig session;
        session.ForceRollback = forceRollback;
        AttachRunner(*peer, hub, {slot}, session);
        RunnerPeer* p = peer.get();
        p->runner->OnPollInput = [p](int32_t s, int32_t, lockstep::PlayerTickInput& in) {
            in.Input = Play(static_cast<Frame&>(p->runner->Predicted()), s);
            in.Flags = 0;
            return true;
        };
        if (slot == 0) {
            p->runner->Events().Subscribe<EventPlayerAction>(p, [&](const EventPlayerAction& e) {
                if (e.ActionType != QActionType::GetItem) return;
                CommandPlayerAction verdict;
                verdict.EventIndex = e.EventScoreIndex;
                verdict.Entity = e.Entity;
                verdict.Value = e.value;
                verdict.ActionType = e.ActionType;
                verdict.IsSuccess = e.EventScoreIndex != 1;  // the first request is refused
                (verdict.IsSuccess ? out.granted : out.refused) += 1;
                verdicts.push_back(verdict);
            });
        }
        peers.push_back(std::move(peer));
    }
    StartAll(peers);

    for (int32_t step = 0; step < 600; ++step) {
        if (step >= 5 && step < 5 + kPeers) {
            const int32_t slot = step - 5;
            RuntimePlayer player = MatchWorld::Player(1000 + slot, static_cast<uint8_t>(1 + slot));
            peers[static_cast<size_t>(slot)]->runner->SendPlayerData(
                slot, MatchWorld::JoinPayload(player, slot + 1));
        }
        if (step == 100) {
            CommandStartGame start;
            start.PID = 1000;
            start.GameStartCountSec = 1;
            start.EndTimeTotalSecond = 180;
            peers[0]->runner->SendCommand(0, start);
        }
        for (CommandPlayerAction& verdict : verdicts)
            peers[0]->runner->SendCommand(0, verdict);
        verdicts.clear();
        StepAll(peers, hub);
    }

    for (auto& p : peers)
        out.checksums.push_back(p->checksums);
    out.mismatches = hub.ChecksumMismatches();
    auto& verified = static_cast<Frame&>(peers[0]->runner->Verified());
    out.verifiedTicks = verified.Number();
    verified.ForEach<ItemBox>(
        [&](EntityRef, ItemBox& box) { out.emptiedChests += box.IsComplete() ? 1 : 0; });
    return out;
}

void ExpectAgreement(const Outcome& out) {
    EXPECT_EQ(out.mismatches, 0u);
    EXPECT_GT(out.verifiedTicks, 500);
    int32_t compared = 0;
    for (size_t peer = 1; peer < out.checksums.size(); ++peer)
        compared += CompareWithFirst(out.checksums, peer);
    EXPECT_GT(compared, 1000);
    // The players reached chests: a refused request, granted ones, and chests emptied by them (the
    // other grants are items swapped back and forth on the floor).
    EXPECT_EQ(out.refused, 1);
    EXPECT_GE(out.emptiedChests, 2);
    EXPECT_GE(out.granted, out.emptiedChests);
}

}  // namespace

TEST(ItemPeers, ThreePeersAgreeWhilePlayersOpenChestsAndPickItems) {
    ExpectAgreement(RunMatch(false));
}

TEST(ItemPeers, RollbackOnEveryTickChangesNothing) {
    const Outcome played = RunMatch(false);
    const Outcome rolled = RunMatch(true);
    ExpectAgreement(rolled);
    CompareChecksums(rolled.checksums[0], played.checksums[0], "");
}
