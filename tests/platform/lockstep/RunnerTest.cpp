#include "platform/lockstep/Runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "platform/lockstep/LoopbackHub.h"
#include "platform/lockstep/demo/DemoGame.h"
#include "platform/lockstep/demo/DemoMatch.h"

namespace lockstep {
namespace {

TEST(LoopbackHubTest, ConfirmsATickOnlyWhenEveryPresentSlotHasSpoken) {
    LoopbackSettings settings;
    settings.PlayerCount = 3;
    settings.Delay = 0;
    LoopbackHub hub(settings);
    LoopbackTransport& a = hub.AddPeer({0});
    LoopbackTransport& b = hub.AddPeer({1});
    a.SendInput(0, 1, {5, InputFlags::Repeatable, {}});
    hub.Step();
    TickInput got;
    EXPECT_FALSE(a.PollConfirmed(got));
    b.SendInput(0, 1, {66, 0, {}});  // not its slot: ignored
    hub.Step();
    EXPECT_FALSE(a.PollConfirmed(got));
    b.SendInput(1, 1, {7, 0, {9}});
    hub.Step();
    ASSERT_TRUE(a.PollConfirmed(got));
    EXPECT_EQ(got.Tick, 1);
    ASSERT_EQ(got.Players.size(), 3u);
    EXPECT_EQ(got.Players[0].Input, 5u);
    EXPECT_EQ(got.Players[1].Payload, std::vector<uint8_t>{9});
    EXPECT_EQ(got.Players[2].Flags, InputFlags::PlayerNotPresent);  // no peer owns slot 2
    EXPECT_TRUE(b.PollConfirmed(got));
    EXPECT_EQ(hub.ConfirmedTicks(), 1);
}

TEST(LoopbackHubTest, JitteredLinksStillDeliverInOrder) {
    LoopbackSettings settings;
    settings.PlayerCount = 1;
    settings.Delay = 1;
    settings.Jitter = 9;
    LoopbackHub hub(settings);
    LoopbackTransport& a = hub.AddPeer({0});
    for (int32_t t = 1; t <= 200; ++t) {
        a.SendInput(0, t, {static_cast<uint64_t>(t), 0, {}});
        hub.Step();
    }
    for (int i = 0; i < 40; ++i)
        hub.Step();
    TickInput got;
    int32_t expected = 1;
    while (a.PollConfirmed(got))
        EXPECT_EQ(got.Tick, expected++);
    EXPECT_EQ(expected, 201);
}

TEST(RunnerTest, ReportsAChecksumMismatchToEveryPeer) {
    LoopbackSettings settings;
    settings.PlayerCount = 2;
    LoopbackHub hub(settings);
    // The second peer runs another seed: the same inputs give another match.
    auto c0 = demo::MakeDemoContext(2, 1);
    auto c1 = demo::MakeDemoContext(2, 2);
    Runner r0(*c0, hub.AddPeer({0}), {}, {0});
    Runner r1(*c1, hub.AddPeer({1}), {}, {1});
    int errors0 = 0, errors1 = 0;
    std::string dump;
    r0.OnChecksumError = [&](int32_t, const std::string& d) {
        ++errors0;
        dump = d;
    };
    r1.OnChecksumError = [&](int32_t, const std::string&) { ++errors1; };
    r0.Start();
    r1.Start();
    for (int i = 0; i < 30; ++i) {
        r0.Update();
        r1.Update();
        hub.Step();
    }
    EXPECT_GT(errors0, 0);
    EXPECT_EQ(errors0, errors1);
    EXPECT_GT(hub.ChecksumMismatches(), 0u);
    EXPECT_NE(dump.find("#### FRAME DUMP FOR"), std::string::npos);
}

TEST(RunnerTest, PredictedFrameMatchesTheVerifiedOneOnceInputIsConfirmed) {
    // One peer alone: its own input is known, so the prediction is never wrong.
    LoopbackSettings settings;
    settings.PlayerCount = 1;
    settings.Delay = 3;
    LoopbackHub hub(settings);
    auto ctx = demo::MakeDemoContext(1, 3);
    SessionConfig session;
    session.InputDelay = 0;
    Runner run(*ctx, hub.AddPeer({0}), session, {0});
    run.OnPollInput = [](int32_t slot, int32_t tick, PlayerTickInput& in) {
        in = demo::DemoInputFor(1, slot, tick);
        return true;
    };
    std::map<int32_t, uint64_t> predicted;
    run.OnSimulateFinished = [&](Frame& f) { predicted[f.Number()] = f.CalculateChecksum(); };
    std::map<int32_t, uint64_t> verified;
    run.OnChecksum = [&](int32_t tick, uint64_t c) { verified[tick] = c; };
    run.Start();
    for (int i = 0; i < 120; ++i) {
        run.Update();
        hub.Step();
    }
    EXPECT_EQ(run.Stats().Rollbacks, 0u);
    EXPECT_GT(run.Predicted().Number(), run.Verified().Number());  // the prediction runs ahead
    EXPECT_EQ(run.PredictedPrevious().Number(), run.Predicted().Number() - 1);
    int compared = 0;
    for (auto& [tick, c] : verified) {
        auto it = predicted.find(tick);
        if (it == predicted.end()) continue;
        EXPECT_EQ(it->second, c) << tick;
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

TEST(RunnerTest, CommandsReachEveryPeerOnceOnTheSameTick) {
    LoopbackSettings settings;
    settings.PlayerCount = 2;
    settings.Jitter = 2;
    LoopbackHub hub(settings);
    auto c0 = demo::MakeDemoContext(2, 9);
    auto c1 = demo::MakeDemoContext(2, 9);
    Runner r0(*c0, hub.AddPeer({0}), {}, {0});
    Runner r1(*c1, hub.AddPeer({1}), {}, {1});
    std::vector<std::pair<int32_t, int32_t>> bursts0, bursts1;
    r0.Events().Subscribe<demo::EventBurst>(
        &bursts0, [&](const demo::EventBurst& e) { bursts0.emplace_back(e.Tick, e.Count); });
    r1.Events().Subscribe<demo::EventBurst>(
        &bursts1, [&](const demo::EventBurst& e) { bursts1.emplace_back(e.Tick, e.Count); });
    r0.Start();
    r1.Start();
    for (int i = 0; i < 60; ++i) {
        if (i == 10) {
            demo::CommandSpawnBurst burst;
            burst.Count = 5;
            burst.Speed = FP::_2;
            r1.SendCommand(1, burst);
            r1.SendCommand(0, burst);  // not a local slot: refused
        }
        r0.Update();
        r1.Update();
        hub.Step();
    }
    ASSERT_EQ(bursts0.size(), 1u);
    EXPECT_EQ(bursts0, bursts1);
    EXPECT_EQ(bursts0[0].second, 5);
    EXPECT_EQ(hub.ChecksumMismatches(), 0u);
}

// A transport whose confirmed ticks the test queues in `Waiting`, as many at once as a long frame
// brings; checksums go nowhere.
class ConfirmQueue : public ITransport {
public:
    void SendChecksum(int32_t, uint64_t) override {}
    bool PollConfirmed(TickInput& out) override {
        if (Waiting.empty()) return false;
        out = std::move(Waiting.front());
        Waiting.pop_front();
        return true;
    }
    bool PollChecksumError(int32_t&) override { return false; }
    std::deque<TickInput> Waiting;
};

// Counts the inputs sent.
class QueuedTransport final : public ConfirmQueue {
public:
    void SendInput(int32_t, int32_t, const PlayerTickInput&) override { ++Sent; }
    // Confirms ticks `from` to `to` with an input for both slots that no prediction guessed.
    void Confirm(int32_t from, int32_t to) {
        for (int32_t tick = from; tick <= to; ++tick)
            Waiting.push_back({tick, {PlayerTickInput{7, 0, {}}, PlayerTickInput{9, 0, {}}}});
    }
    int Sent = 0;
};

// An update that verifies more ticks than a catch-up's worth predicts none past the verified frame,
// and the next update with few confirmed ticks predicts up to the local tick again; without the
// bound every update predicts. Several local ticks in one update poll and send every input.
TEST(RunnerTest, AnUpdateThatCatchesUpPredictsNothingPastTheVerifiedFrame) {
    struct Case {
        const char* name;
        int32_t catchUpTicks;
        int32_t predictedAfterBacklog;  // the predicted frame's tick after the update with 30 confirmed
    };
    const Case cases[] = {{"bounded", 16, 30}, {"unbounded", 0, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = demo::MakeDemoContext(2, 5);
        QueuedTransport transport;
        SessionConfig session;
        session.InputDelay = 0;
        session.CatchUpTicks = c.catchUpTicks;
        Runner run(*ctx, transport, session, {0});
        run.Start();
        run.Update(40);
        EXPECT_EQ(run.LocalTick(), 40);
        EXPECT_EQ(transport.Sent, 40);
        EXPECT_EQ(run.Predicted().Number(), 40);

        // A long frame: 30 confirmed ticks, which the prediction got wrong.
        transport.Confirm(1, 30);
        const uint64_t predictedBefore = run.Stats().PredictedTicks;
        run.Update(8);
        EXPECT_EQ(run.Verified().Number(), 30);
        EXPECT_EQ(run.Predicted().Number(), c.predictedAfterBacklog);
        EXPECT_EQ(run.Stats().PredictedTicks - predictedBefore,
                  static_cast<uint64_t>(c.predictedAfterBacklog - 30));

        // A short frame: the prediction runs to the local tick again.
        transport.Confirm(31, 33);
        run.Update(1);
        EXPECT_EQ(run.Verified().Number(), 33);
        EXPECT_EQ(run.Predicted().Number(), 49);
        EXPECT_EQ(run.PredictedPrevious().Number(), 48);
    }
}

// A runner far behind its session that may verify only a few ticks per update catches up over
// several updates, predicts nothing while confirmed ticks wait, and ends on the same frames as a
// runner that took the whole backlog in one update.
TEST(RunnerTest, ABacklogLeftToLaterUpdatesEndsOnTheSameFramesAsOneLongUpdate) {
    struct Case {
        const char* name;
        int32_t perUpdate;  // verified ticks an update may run; 0: unbounded
        std::vector<int32_t> verifiedAfter;
    };
    const Case cases[] = {{"ten per update", 10, {10, 20, 30, 35, 35}},
                          {"one per update", 1, {1, 2, 3, 4, 5}},
                          {"unbounded", 0, {35, 35, 35, 35, 35}}};
    std::vector<uint64_t> finals;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = demo::MakeDemoContext(2, 5);
        QueuedTransport transport;
        SessionConfig session;
        session.InputDelay = 0;
        session.CatchUpTicks = 16;
        Runner run(*ctx, transport, session, {0});
        int32_t left = 0;
        if (c.perUpdate > 0) run.KeepVerifying = [&] { return --left > 0; };
        std::vector<int32_t> events;
        run.OnVerifiedTick = [&](Frame& f) { events.push_back(f.Number()); };
        run.Start();
        run.Update(40);
        transport.Confirm(1, 35);
        std::vector<int32_t> verified;
        for (std::size_t i = 0; i < c.verifiedAfter.size(); ++i) {
            left = c.perUpdate;
            run.Update(0);
            verified.push_back(run.Verified().Number());
            if (run.ConfirmedBacklog() > 0) {
                EXPECT_EQ(run.Predicted().Number(), run.Verified().Number()) << "nothing predicted";
            }
        }
        EXPECT_EQ(verified, c.verifiedAfter);
        if (c.perUpdate == 1) continue;
        ASSERT_EQ(run.Verified().Number(), 35);
        EXPECT_EQ(events.size(), 35u) << "every tick verified once";
        EXPECT_EQ(run.Predicted().Number(), 40) << "predicting again once caught up";
        finals.push_back(run.Verified().CalculateChecksum());
    }
    ASSERT_EQ(finals.size(), 2u);
    EXPECT_EQ(finals[0], finals[1]);
}

// A relay in miniature: input and payloads for a tick at or before the closed one are dropped, as a
// server that has confirmed it drops late input; a slot whose input was dropped repeats its last
// confirmed input when that was Repeatable. The closed tick is reported when `Reports` holds.
class ClosingTransport final : public ConfirmQueue {
public:
    void SendInput(int32_t slot, int32_t tick, const PlayerTickInput& input) override {
        Sent[tick] = input;
        if (tick > Closed && slot == 0) Taken[tick] = input;
    }
    int32_t LastClosedTick() const override { return Reports ? Closed : 0; }
    // Confirms every tick up to `to` with what was taken for it.
    void ConfirmUpTo(int32_t to) {
        for (; m_confirmed < to; ++m_confirmed) {
            const int32_t tick = m_confirmed + 1;
            auto taken = Taken.find(tick);
            PlayerTickInput in;
            if (taken != Taken.end()) {
                in = taken->second;
            } else if (m_last.Flags & InputFlags::Repeatable) {
                in = PlayerTickInput{m_last.Input, InputFlags::Repeatable, {}};
            }
            m_last = PlayerTickInput{in.Input, static_cast<uint8_t>(in.Flags & InputFlags::Repeatable), {}};
            Waiting.push_back({tick, {in}});
        }
    }
    int32_t Closed = 0;
    bool Reports = true;
    std::map<int32_t, PlayerTickInput> Sent;
    std::map<int32_t, PlayerTickInput> Taken;

private:
    int32_t m_confirmed = 0;
    PlayerTickInput m_last;
};

// The player's input as the client makes it: a held steering and a press that the first poll
// takes.
struct PressingPlayer {
    bool Pressed = false;
    std::vector<int32_t> Polled;
    bool Poll(int32_t tick, PlayerTickInput& in) {
        Polled.push_back(tick);
        demo::DemoInput input;
        input.MoveX = 40;
        input.Drop = Pressed;
        Pressed = false;
        in = PlayerTickInput{input.Pack(), InputFlags::Repeatable, {}};
        return true;
    }
};

std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> ticks;
    for (int32_t t = from; t <= to; ++t)
        ticks.push_back(t);
    return ticks;
}

// A runner behind its session sends the default input, unpolled, for every tick the transport
// reports closed; a press made before the catch-up is polled for the first open tick and is in the
// verified input of that tick, once. A transport that closes ticks without saying so loses it.
TEST(RunnerClosedTicks, APressMadeWhileCatchingUpLandsOnTheFirstOpenTick) {
    struct Step {
        int32_t closed;
        int32_t ticks;
    };
    struct Case {
        const char* name;
        bool reports;
        std::vector<Step> steps;  // the press is made before the first
        std::vector<int32_t> polled;
        int32_t pressTick;  // 0: the press never reaches the verified input
    };
    const Case cases[] = {
        {"nothing closed", true, {{0, 6}}, Range(1, 6), 1},
        {"the batch's first ticks closed", true, {{4, 6}}, Range(5, 6), 5},
        {"whole batches closed, then open ticks", true, {{20, 8}, {20, 8}, {20, 8}}, Range(21, 24), 21},
        {"closed but not reported", false, {{4, 6}}, Range(1, 6), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = demo::MakeDemoContext(1, 5);
        ClosingTransport transport;
        transport.Reports = c.reports;
        SessionConfig session;
        session.InputDelay = 0;
        session.CatchUpTicks = 16;
        Runner run(*ctx, transport, session, {0});
        PressingPlayer player;
        run.OnPollInput = [&](int32_t, int32_t tick, PlayerTickInput& in) { return player.Poll(tick, in); };
        std::vector<int32_t> pressedVerified;
        run.OnVerifiedTick = [&](Frame& f) {
            uint64_t word = 0;
            std::memcpy(&word, f.PlayerInputSlot(0), sizeof(word));
            if (demo::DemoInput::Unpack(word).Drop) pressedVerified.push_back(f.Number());
        };
        run.Start();
        player.Pressed = true;
        for (const Step& step : c.steps) {
            transport.Closed = step.closed;
            run.Update(step.ticks);
        }
        EXPECT_EQ(player.Polled, c.polled);
        for (const auto& [tick, sent] : transport.Sent) {
            if (c.reports && tick <= transport.Closed) {
                EXPECT_EQ(sent, (PlayerTickInput{0, InputFlags::Repeatable, {}})) << "tick " << tick;
            }
        }
        transport.ConfirmUpTo(run.LocalTick());
        run.Update(0);
        ASSERT_EQ(run.Verified().Number(), run.LocalTick());
        if (c.pressTick > 0) {
            EXPECT_EQ(pressedVerified, std::vector<int32_t>{c.pressTick});
        } else {
            EXPECT_TRUE(pressedVerified.empty());
        }
    }
}

// A command and join data queued before a catch-up ride on the first open ticks, one a tick, and the
// command runs on every peer's verified frame of that tick; the closed ticks carry no payload.
TEST(RunnerClosedTicks, PayloadsQueuedBeforeACatchUpGoOutOnOpenTicks) {
    auto ctx = demo::MakeDemoContext(1, 5);
    ClosingTransport transport;
    SessionConfig session;
    session.InputDelay = 2;
    Runner run(*ctx, transport, session, {0});
    std::vector<int32_t> bursts;
    run.Events().Subscribe<demo::EventBurst>(&bursts,
                                             [&](const demo::EventBurst& e) { bursts.push_back(e.Tick); });
    transport.Closed = 9;  // a late start: the session is past the first ticks
    run.Start();
    demo::CommandSpawnBurst burst;
    burst.Count = 3;
    burst.Speed = FP::_1;
    run.SendCommand(0, burst);
    run.SendPlayerData(0, {1, 2, 3});
    run.Update(8);  // ticks 3 to 10
    for (const auto& [tick, sent] : transport.Sent) {
        if (tick <= 9) {
            EXPECT_TRUE(sent.Payload.empty()) << "tick " << tick;
        }
    }
    ASSERT_TRUE(transport.Sent.count(10));
    EXPECT_EQ(transport.Sent[10].Flags & InputFlags::Command, InputFlags::Command);
    run.Update(1);
    ASSERT_TRUE(transport.Sent.count(11));
    EXPECT_EQ(transport.Sent[11].Payload, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(transport.Sent[11].Flags & InputFlags::Command, 0);
    transport.ConfirmUpTo(11);
    run.Update(0);
    ASSERT_EQ(run.Verified().Number(), 11);
    EXPECT_EQ(bursts, std::vector<int32_t>{10});
}

}  // namespace
}  // namespace lockstep
