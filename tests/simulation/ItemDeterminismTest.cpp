// Chests, interactions and pick-ups through the whole tick pipeline: two runs of the same match and a
// run that rolls back every tick after a mispredicted one compute the same frames.
#include <gtest/gtest.h>

#include <vector>

#include "ItemFixture.h"
#include "simulation/CommandStartGame.h"

using namespace sim;
using namespace simtest;

namespace {

ItemWorld World() {
    ItemWorld w;
    w.Seed = 31;
    w.Places = {{1, FPVector3(FP::FromInt(4), FP::Zero, FP::Zero)},
                {1, FPVector3(FP::FromInt(8), FP::Zero, FP::Zero)}};
    w.Records = {
        Record(2, 1, 1, QInGameItemType::RHand, 102, {Effect(QItemTargetValueType::AttackDamage, 30)}),
        Record(3, 2, 1, QInGameItemType::Head, 103, {Effect(QItemTargetValueType::HP, 20)}),
        Record(5, 0, 1, QInGameItemType::RHand, 105, {Effect(QItemTargetValueType::AttackDamage, 10)}),
    };
    return w;
}

// The input of the two players at a tick of the script, and the commands it carries.
struct Script {
    int32_t openAt = 0;
    void Fill(ItemMatch& m, int32_t tick, const std::vector<EntityRef>& players, bool mispredict) {
        if (tick == 61) {
            CommandStartGame start;
            start.GameStartCountSec = 3;
            start.EndTimeTotalSecond = 180;
            m.next.Players[0].Payload = m.context->Commands().Encode(start);
            m.next.Players[0].Flags |= lockstep::InputFlags::Command;
        }
        for (size_t p = 0; p < players.size(); ++p) {
            Input input;
            const int32_t phase = tick - openAt - static_cast<int32_t>(p) * 5;
            if (phase == 0) input.Interaction(Agent::USE_ITEM_IN_REACH);
            if (phase == 70) input.Interaction(p == 0 ? 2 : 3);
            if (mispredict) input.Interaction(-1);
            m.next.Players[p].Input = input.ToWord();
        }
        // The server's verdicts on the two requests, numbered 1 and 2 in the order they were sent.
        if (tick == openAt + 80) m.Verdict(2, players[0], 1, "2,5", true);
        if (tick == openAt + 81) m.Verdict(2, players[1], 2, "3", true);
    }
};

std::vector<uint64_t> RunScriptedMatch(bool rollBack) {
    ItemMatch m(World());
    std::vector<EntityRef> players = {m.AddAgent(0, FPVector3(FP::FromInt(4), FP::_1, FP::Zero), 1, 55),
                                      m.AddAgent(1, FPVector3(FP::FromInt(8), FP::_1, FP::Zero), 1, 56)};
    EquipInGameItem dagger;
    m.Items().GetIngameItem(m.f(), 5, dagger);
    m.AgentOf(players[0]).SetEquipItem(m.f(), QInGameItemType::RHand, dagger);
    // Each stands in the trigger of a chest: the contact step brings the chest within reach.
    for (EntityRef p : players)
        m.MakePhysical(p);
    m.f().TryGet<Transform3D>(players[0])->Position = m.PositionOf(m.ChestHolding(2));
    m.f().TryGet<Transform3D>(players[1])->Position = m.PositionOf(m.ChestHolding(3));

    Script script;
    script.openAt = 61 + 182;  // Active from here on
    std::vector<uint64_t> checksums;
    std::unique_ptr<lockstep::Frame> saved = m.context->CreateFrame();
    for (int32_t tick = 1; tick <= script.openAt + 100; ++tick) {
        if (rollBack) {
            saved->CopyFrom(*m.frame);
            script.Fill(m, tick, players, /*mispredict=*/true);
            m.Tick();
            m.frame->CopyFrom(*saved);
        }
        script.Fill(m, tick, players, false);
        m.Tick();
        checksums.push_back(m.frame->CalculateChecksum());
    }
    // The script did what it set out to: both picked, the dagger on the floor, both chests empty.
    EXPECT_EQ(m.State(), QGameplayState::Active);
    EXPECT_EQ(m.AgentOf(players[0]).RHandEquipInfo.ItemUniqueIndex, 2);
    EXPECT_EQ(m.AgentOf(players[1]).HeadEquipInfo.ItemUniqueIndex, 3);
    EXPECT_NE(m.DropOf(5), EntityRef::None);
    for (EntityRef chest : m.Chests())
        EXPECT_TRUE(m.f().TryGet<ItemBox>(chest)->IsComplete());
    return checksums;
}

}  // namespace

TEST(ItemDeterminism, ChestsAndPickUpsGiveTheSameFramesOnEveryRunAndUnderRollback) {
    const std::vector<uint64_t> a = RunScriptedMatch(false);
    const std::vector<uint64_t> b = RunScriptedMatch(false);
    const std::vector<uint64_t> c = RunScriptedMatch(true);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i], b[i]) << "tick " << i + 1;
        ASSERT_EQ(a[i], c[i]) << "tick " << i + 1;
    }
}
