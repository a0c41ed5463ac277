// The relay's lockstep rules with a hand-driven clock: the session fixes its settings at the first
// join, confirms ticks at their deadlines with the repeat, zero and not-present rules, drops late
// input and says so, queues one payload per slot and tick, and reports differing checksums.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "servers/relay/LockstepSession.h"

namespace {

using namespace relay;
using relay::server::LockstepSession;

// One frame the session handed to its send callback, already decoded, with the actor it was meant
// for.
struct Sent {
    int32_t Actor;
    FrameReader::Frame Frame;
};

class SessionFixture : public ::testing::Test {
protected:
    // Declared before the session, whose callback writes to it: members are built in this order
    // and destroyed in reverse, so the list outlives its writer.
    std::vector<Sent> sent;
    // Each call must carry at least one whole frame. A fresh reader takes it apart, so no bytes
    // are left over from one call to the next.
    LockstepSession session{[this](int32_t actor, const std::vector<uint8_t>& frame) {
        FrameReader reader;
        reader.Append(frame);
        FrameReader::Frame f;
        ASSERT_TRUE(reader.Next(f));
        sent.push_back({actor, f});
    }};

    // The settings that the joins share unless a test changes them. With a session begun at time
    // 0, tick n falls due at n * 10 ms, and the times passed to Advance are chosen from that.
    static SessionSettings Settings() {
        SessionSettings s;
        s.TickRate = 100;  // a tick every 10 ms
        s.InputDelay = 2;
        s.ChecksumInterval = 10;
        s.PlayerCount = 4;
        s.SettingsHash = 77;
        s.SimulationVersion = 3;
        s.RuntimeConfig = {1, 2, 3};
        return s;
    }
    // Joins as one player at time 0 by default; a local count of 0 makes the actor a spectator.
    // The refusal text is kept in lastRefusal after every call, so read it before the next join.
    bool Join(int32_t actor, uint8_t local = 1, SessionSettings s = Settings(), int64_t now = 0) {
        SessionJoinMsg join;
        join.ClientId = std::to_string(actor);
        join.LocalPlayerCount = local;
        join.Settings = std::move(s);
        std::string refusal;
        const bool ok = session.Join(actor, join, now, refusal);
        lastRefusal = refusal;
        return ok;
    }
    // Decodes, in sending order, what the actor was sent of one message type. It looks through
    // everything since the last sent.clear(), so counts taken after a clear cover only the later
    // part.
    template <class M>
    std::vector<M> Received(int32_t actor) {
        std::vector<M> out;
        for (const Sent& s : sent)
            if (s.Actor == actor && s.Frame.Type == M::kType) {
                M m;
                EXPECT_TRUE(DecodeBody(s.Frame.Body, m));
                out.push_back(m);
            }
        return out;
    }
    // Reports a missing tick with ADD_FAILURE, since the ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    TickConfirmedMsg Tick(int32_t actor, int32_t tick) {
        for (const auto& t : Received<TickConfirmedMsg>(actor))
            if (t.Tick == tick) return t;
        ADD_FAILURE() << "tick " << tick << " not received by " << actor;
        return {};
    }
    // Takes the slot before the tick, while InputMsg holds the tick first; the two are swapped
    // here.
    void Input(int32_t actor, int32_t slot, int32_t tick, uint64_t word, uint8_t flags, int64_t now = 0) {
        session.OnInput(actor, InputMsg{tick, static_cast<uint8_t>(slot), flags, word}, now);
    }
    std::string lastRefusal;
};

TEST_F(SessionFixture, FirstJoinFixesTheSettingsAndADifferentJoinerIsRefused) {
    ASSERT_TRUE(Join(1));
    // Each case changes one field of otherwise equal settings, so a refusal can only come from
    // that field.
    struct Case {
        const char* name;
        void (*change)(SessionSettings&);
    } cases[] = {
        {"tick rate", [](SessionSettings& s) { s.TickRate = 60; }},
        {"input delay", [](SessionSettings& s) { s.InputDelay = 3; }},
        {"checksum interval", [](SessionSettings& s) { s.ChecksumInterval = 0; }},
        {"settings hash", [](SessionSettings& s) { s.SettingsHash = 78; }},
        {"simulation version", [](SessionSettings& s) { s.SimulationVersion = 4; }},
        {"runtime config", [](SessionSettings& s) { s.RuntimeConfig.push_back(4); }},
    };
    for (const Case& c : cases) {
        SessionSettings s = Settings();
        c.change(s);
        EXPECT_FALSE(Join(2, 1, s)) << c.name;
        EXPECT_EQ(lastRefusal, "config mismatch") << c.name;
    }
    // Actor 2 has been refused six times by now and still gets slot 1: a refused join uses up no
    // slot.
    EXPECT_TRUE(Join(2));
    EXPECT_EQ(session.SlotOf(2), 1);
}

TEST_F(SessionFixture, SlotsGoInJoinOrderSpectatorsGetNoneAndAFullSessionRefuses) {
    for (int32_t actor = 1; actor <= 4; ++actor)
        ASSERT_TRUE(Join(actor));
    // The spectator joins while all four player slots are taken, so it does not count towards
    // PlayerCount. The next player does and is refused.
    EXPECT_TRUE(Join(9, 0));
    EXPECT_FALSE(Join(5));
    EXPECT_EQ(lastRefusal, "session full");
    for (int32_t actor = 1; actor <= 4; ++actor)
        EXPECT_EQ(Received<SessionStartMsg>(actor).at(0).Slot, actor - 1);
    EXPECT_EQ(Received<SessionStartMsg>(9).at(0).Slot, -1);
    // A joiner cannot bring more than one local player; invalid settings are refused at the first join.
    LockstepSession other([](int32_t, const std::vector<uint8_t>&) {});
    SessionJoinMsg two;
    two.LocalPlayerCount = 2;
    two.Settings = Settings();
    std::string refusal;
    EXPECT_FALSE(other.Join(1, two, 0, refusal));
    SessionJoinMsg bad;
    bad.Settings = Settings();
    bad.Settings.TickRate = 0;
    EXPECT_FALSE(other.Join(1, bad, 0, refusal));
    // Neither refused join started the session, so neither has fixed its settings.
    EXPECT_FALSE(other.Started());
}

TEST_F(SessionFixture, TicksAreConfirmedAtTheirDeadlineWithRepeatZeroAndNotPresentRules) {
    ASSERT_TRUE(Join(1));  // slot 0
    ASSERT_TRUE(Join(2));  // slot 1
    ASSERT_TRUE(Join(3));  // slot 2
    Input(1, 0, 1, 0xAA, lockstep::InputFlags::Repeatable);
    Input(2, 1, 1, 0xBB, 0);
    // Command and PlayerNotPresent are not the client's to claim. The relay drops both here and
    // sets them itself, the first when a payload rides on the tick and the second when the owner
    // is absent.
    Input(3, 2, 1, 0xCC,
          lockstep::InputFlags::Repeatable | lockstep::InputFlags::Command |
              lockstep::InputFlags::PlayerNotPresent);
    session.Advance(9);
    EXPECT_EQ(session.LastConfirmed(), 0) << "tick 1 is due at 10 ms";
    session.Advance(10);
    ASSERT_EQ(session.LastConfirmed(), 1);
    // Actor 3 goes between the deadlines of ticks 1 and 2, so it receives the first only. Its last
    // input was Repeatable, yet tick 2 shows its slot as zero and not present: absence wins over
    // repeating.
    session.SetConnected(3, false);
    session.Advance(20);
    const TickConfirmedMsg t1 = Tick(1, 1), t2 = Tick(1, 2);
    ASSERT_EQ(t1.Slots.size(), 4u);
    // Sent input holds, with only its Repeatable flag; slot 3 has no owner.
    EXPECT_EQ(t1.Slots[0], (lockstep::PlayerTickInput{0xAA, lockstep::InputFlags::Repeatable, {}}));
    EXPECT_EQ(t1.Slots[1], (lockstep::PlayerTickInput{0xBB, 0, {}}));
    EXPECT_EQ(t1.Slots[2], (lockstep::PlayerTickInput{0xCC, lockstep::InputFlags::Repeatable, {}}));
    EXPECT_EQ(t1.Slots[3], (lockstep::PlayerTickInput{0, lockstep::InputFlags::PlayerNotPresent, {}}));
    // Nothing sent for tick 2: a Repeatable input repeats, another gives zero, an absent owner is not
    // present.
    EXPECT_EQ(t2.Slots[0], (lockstep::PlayerTickInput{0xAA, lockstep::InputFlags::Repeatable, {}}));
    EXPECT_EQ(t2.Slots[1], (lockstep::PlayerTickInput{0, 0, {}}));
    EXPECT_EQ(t2.Slots[2], (lockstep::PlayerTickInput{0, lockstep::InputFlags::PlayerNotPresent, {}}));
    // Every member gets the same ticks; the absent one none after it went.
    EXPECT_EQ(Tick(2, 2).Slots, t2.Slots);
    EXPECT_EQ(Received<TickConfirmedMsg>(3).size(), 1u);
    // A stalled relay confirms every tick that is due at once.
    session.Advance(100);
    // 100 ms at 10 ms a tick makes tick 10 the last one due, so a single call has confirmed ticks
    // 3 to 10.
    EXPECT_EQ(session.LastConfirmed(), 10);
}

TEST_F(SessionFixture, LateInputIsDroppedAndTheSenderToldHowLate) {
    ASSERT_TRUE(Join(1));
    session.Advance(50);
    ASSERT_EQ(session.LastConfirmed(), 5);
    // Ticks 1 to 5 are confirmed, so the earliest tick still open is 6. Input for tick 3 misses it
    // by 6 - 3 = 3, the number the hint carries.
    Input(1, 0, 3, 0x11, 0, 50);
    Input(1, 0, 4, 0x11, 0, 60);  // within the hint interval: no second hint
    // Tick 6 is due at 60 ms, but Advance has not yet been called for that time. What counts is
    // whether the tick has been confirmed, not what the clock says, so this input is still taken.
    Input(1, 0, 6, 0x22, 0, 60);
    const auto hints = Received<TimeHintMsg>(1);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].LateByTicks, 3);
    session.Advance(60);
    EXPECT_EQ(Tick(1, 6).Slots[0].Input, 0x22u);
    // Input for another actor's slot, or far ahead, is ignored.
    ASSERT_TRUE(Join(2));
    Input(2, 0, 8, 0x99, 0);
    // Tick 6 is the last confirmed, so this one lies kMaxAheadTicks + 1 past it, just over the
    // limit.
    Input(1, 0, 7 + LockstepSession::kMaxAheadTicks, 0x99, 0);
    session.Advance(80);
    // Actor 1's last input, 0x22, was sent without Repeatable and so does not carry over. A zero
    // here shows that actor 2's 0x99 did not land in slot 0.
    EXPECT_EQ(Tick(1, 8).Slots[0].Input, 0u);
}

TEST_F(SessionFixture, PayloadsRideOnePerSlotAndTickAndJoinDataCarriesTheActor) {
    ASSERT_TRUE(Join(1));
    ASSERT_TRUE(Join(5));  // slot 1, actor 5
    // The last argument tells commands from join data. Commands queue up, so 0xC1 rides on tick 1
    // and 0xC2 on tick 2, while newer join data takes the place of what is still waiting.
    EXPECT_TRUE(session.OnPayload(1, PayloadMsg{0, {0xC1}}, true));
    EXPECT_TRUE(session.OnPayload(1, PayloadMsg{0, {0xC2}}, true));
    EXPECT_TRUE(session.OnPayload(5, PayloadMsg{1, {0xD0}}, false));
    EXPECT_TRUE(session.OnPayload(5, PayloadMsg{1, {0xD1}}, false));  // replaces the unsent one
    EXPECT_FALSE(session.OnPayload(5, PayloadMsg{0, {0xEE}}, true)) << "not its slot";
    EXPECT_FALSE(session.OnPayload(1, PayloadMsg{0, {}}, true)) << "empty";
    // Confirms three ticks for two queued commands, so the third shows that the queue has run
    // empty and nothing is sent twice.
    session.Advance(30);
    EXPECT_EQ(Tick(1, 1).Slots[0].Flags & lockstep::InputFlags::Command, lockstep::InputFlags::Command);
    EXPECT_EQ(Tick(1, 1).Slots[0].Payload, (std::vector<uint8_t>{0xC1}));
    EXPECT_EQ(Tick(1, 2).Slots[0].Payload, (std::vector<uint8_t>{0xC2}));
    EXPECT_TRUE(Tick(1, 3).Slots[0].Payload.empty());
    EXPECT_EQ(Tick(1, 1).Slots[1].Flags & lockstep::InputFlags::Command, 0);
    // Join data goes out without the Command flag and with the sender's actor number added as four
    // little-endian bytes, 5 becoming 5, 0, 0, 0.
    EXPECT_EQ(Tick(1, 1).Slots[1].Payload, (std::vector<uint8_t>{0xD1, 5, 0, 0, 0}));
    EXPECT_TRUE(Tick(1, 2).Slots[1].Payload.empty());
}

TEST_F(SessionFixture, DifferingChecksumsAreReportedToEveryMemberOnce) {
    ASSERT_TRUE(Join(1));
    ASSERT_TRUE(Join(2));
    ASSERT_TRUE(Join(3, 0));
    // Confirms ticks 1 to 20. Checksums for 10 and 20 can therefore be compared, while one for 99
    // cannot.
    session.Advance(200);
    session.OnChecksum(1, ChecksumMsg{10, 0x1234});
    session.OnChecksum(2, ChecksumMsg{10, 0x1234});
    EXPECT_EQ(session.ChecksumErrors(), 0u);
    session.OnChecksum(1, ChecksumMsg{20, 0x1});
    session.OnChecksum(2, ChecksumMsg{20, 0x2});
    // The spectator's value differs from both others, but tick 20 has been reported already and is
    // not counted again.
    session.OnChecksum(3, ChecksumMsg{20, 0x3});
    session.OnChecksum(1, ChecksumMsg{99, 0x1});  // not confirmed yet: ignored
    EXPECT_EQ(session.ChecksumErrors(), 1u);
    for (int32_t actor : {1, 2, 3}) {
        const auto errors = Received<ChecksumErrorMsg>(actor);
        ASSERT_EQ(errors.size(), 1u) << actor;
        EXPECT_EQ(errors[0].Tick, 20);
    }
}

TEST_F(SessionFixture, ARejoinerKeepsItsSlotAndGetsTheHistoryReplayed) {
    ASSERT_TRUE(Join(1));
    ASSERT_TRUE(Join(2));
    session.Advance(50);
    session.SetConnected(2, false);
    session.Advance(80);
    // Forgets ticks 1 to 5, which actor 2 received before it went, so that the replay can be
    // counted by itself.
    sent.clear();
    ASSERT_TRUE(Join(2, 1, Settings(), 80));
    const auto start = Received<SessionStartMsg>(2);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].Slot, 1);
    EXPECT_EQ(start[0].LastConfirmedTick, 8);
    const auto replay = Received<TickConfirmedMsg>(2);
    // The replay starts at tick 1 and not at the first missed tick, so it has 8 entries and not
    // just ticks 6 to 8.
    ASSERT_EQ(replay.size(), 8u);
    for (int32_t t = 1; t <= 8; ++t)
        EXPECT_EQ(replay[static_cast<size_t>(t - 1)].Tick, t);
    // Index 6 is tick 7, confirmed while actor 2 was away. The history keeps what was confirmed
    // then and is not rewritten by the return.
    EXPECT_EQ(replay[6].Slots[1].Flags, lockstep::InputFlags::PlayerNotPresent) << "absent while away";
    sent.clear();
    // The requested tick is included: from 7 with 8 the last confirmed, ticks 7 and 8 are sent
    // again.
    session.OnResync(2, 7);
    EXPECT_EQ(Received<TickConfirmedMsg>(2).size(), 2u);
}

}  // namespace
