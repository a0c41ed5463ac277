// The game's frame: join data, input slots, events on verified frames only, copy, checksum,
// snapshot and dump.
#include <gtest/gtest.h>

#include <stdexcept>

#include "MatchFixture.h"
#include "platform/bytes/Gzip.h"
#include "simulation/Agent.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandStartGame.h"
#include "simulation/FramePrinter.h"
#include "simulation/GamePlaySystem.h"

using namespace sim;
using simtest::Match;

namespace {

// Join data with no character prototype set. StartRoomID 2 differs from the other numbers so that
// a test can recognise it after decoding.
RuntimePlayer Joiner(int64_t pid, bool tutorial = false) {
    RuntimePlayer p;
    p.PID = pid;
    p.HP = 100;
    p.StartRoomID = 2;
    p.IsTutorialMatch = tutorial;
    return p;
}

// Picks the lines that begin with the join signal's text. A search with rfind from position 0
// matches at the very start of the line and nowhere else.
std::vector<std::string> JoinLines(const Match& m) {
    std::vector<std::string> lines;
    for (const std::string& l : m.log.lines)
        if (l.rfind("OnPlayerDataSet=>", 0) == 0) lines.push_back(l);
    return lines;
}

}  // namespace

TEST(FrameJoinData, PlayersOfOneTickAreSignalledInAscendingOrder) {
    Match m;
    // Slot 5 joins before slot 2, but the signals must come out as 2 and then 5. The order follows
    // the slot number and not the order of the calls, so peers signal joins alike.
    m.Join(5, Joiner(55), 105);
    m.Join(2, Joiner(22), 102);
    m.Tick();
    EXPECT_EQ(JoinLines(m),
              (std::vector<std::string>{"OnPlayerDataSet=>2   PID : 22", "OnPlayerDataSet=>5   PID : 55"}));
    ASSERT_NE(m.frame->GetPlayerData(2), nullptr);
    EXPECT_EQ(m.frame->GetPlayerData(2)->PID, 22);
    EXPECT_EQ(m.frame->GetPlayerData(2)->StartRoomID, 2);
    EXPECT_EQ(m.frame->PlayerToActorId(5), 105);
    EXPECT_EQ(m.frame->ActorIdToFirstPlayer(102), 2);
    // Looking up a slot or an actor that never joined gives null or an empty result, not a default
    // entry.
    EXPECT_EQ(m.frame->GetPlayerData(3), nullptr);
    EXPECT_FALSE(m.frame->PlayerToActorId(3));
    EXPECT_FALSE(m.frame->ActorIdToFirstPlayer(999));
}

TEST(FrameJoinData, TheSamePlayerAgainReplacesTheEntryAndIsSignalledAgain) {
    Match m;
    m.Join(1, Joiner(10), 7);
    m.Tick();
    m.Join(1, Joiner(11, true), 7);
    m.Join(4, Joiner(40), 7);
    m.Tick();
    // One signal from the first tick and two from the second. Slot 1 is signalled again because it
    // sent new data.
    EXPECT_EQ(JoinLines(m).size(), 3u);
    EXPECT_EQ(m.frame->GetPlayerData(1)->PID, 11);
    EXPECT_TRUE(m.frame->GetPlayerData(1)->IsTutorialMatch);
    // One actor may hold several slots. Here 7 owns slots 1 and 4, listed in ascending order.
    EXPECT_EQ(m.frame->ActorIdToAllPlayers(7), (std::vector<int32_t>{1, 4}));
}

TEST(FrameJoinData, PayloadsThatAreNotJoinDataAreSkipped) {
    Match m;
    // A command payload, a payload too short to hold an actor number, one that does not decode.
    m.next.Players[0].Payload = simtest::JoinPayload(Joiner(1), 1);
    m.next.Players[0].Flags = lockstep::InputFlags::Command;
    m.next.Players[1].Payload = {1, 2, 3};
    // Nine bytes leave five after a four-byte actor number, far too few for the 48 bytes of a
    // RuntimePlayer.
    m.next.Players[2].Payload = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    m.Tick();
    EXPECT_TRUE(JoinLines(m).empty());
    for (int32_t p = 0; p < 3; ++p)
        EXPECT_EQ(m.frame->GetPlayerData(p), nullptr) << p;
    // A single valid join is enough for Warmup after one tick, so staying in this state shows that
    // none of the three was counted.
    EXPECT_EQ(m.State(), QGameplayState::WaitingForPlayers);
}

// CopyFrom shares the entries instead of duplicating them. An entry must therefore not be edited
// in place, since the change would appear in each frame that holds it. New join data has to
// replace the entry.
TEST(FrameJoinData, CopiesShareTheJoinData) {
    Match m;
    m.Join(3, Joiner(33), 9);
    m.Tick();
    std::unique_ptr<Frame> copy = m.MakeFrame();
    copy->CopyFrom(*m.frame);
    ASSERT_NE(copy->GetPlayerData(3), nullptr);
    EXPECT_EQ(copy->GetPlayerData(3), m.frame->GetPlayerData(3));  // the same entry, not a copy
    EXPECT_EQ(copy->CalculateChecksum(), m.frame->CalculateChecksum());
}

TEST(FrameInput, SlotsAreBoundsCheckedAndTakeTheTicksInput) {
    Match m;
    // Slots outside the input range (the bot slots) read a zero input and take none.
    for (int32_t bad : {-1, 48, 100, 1000}) {
        ASSERT_NE(m.frame->GetPlayerInput(bad), nullptr);
        EXPECT_EQ(*m.frame->GetPlayerInput(bad), Input{});
    }
    Input input;
    input.Direction3D(FPVector2(FP::_1, FP::Zero));
    input.Jump(true);
    m.next.Players[6].Input = input.ToWord();
    m.next.Players[7].Input = input.ToWord();
    m.next.Players[7].Flags = lockstep::InputFlags::PlayerNotPresent;  // reads as zero
    m.Tick();
    EXPECT_EQ(*m.frame->GetPlayerInput(6), input);
    EXPECT_EQ(*m.frame->GetPlayerInput(7), Input{});
    // The last valid slot, next to the 48 tested above, pins the upper bound.
    m.frame->SetPlayerInput(47, input);
    EXPECT_EQ(*m.frame->GetPlayerInput(47), input);
}

TEST(FrameEvents, PredictedTicksRaiseNothingAndTheVerifiedRunRaisesOnce) {
    Match m;
    m.Ticks(61);  // to Warmup
    // The warm-up has already raised events, so the checks below count from this baseline.
    const size_t before = m.context->Events().Raised().size();
    CommandStartGame start;
    start.GameStartCountSec = 3;
    start.EndTimeTotalSecond = 180;

    // The tick is first predicted: its state changes, its events do not go out.
    std::unique_ptr<Frame> predicted = m.MakeFrame();
    predicted->CopyFrom(*m.frame);
    // Done after the copy, so that nothing CopyFrom brings over can mark the frame as verified
    // again.
    predicted->SetVerified(false);
    m.Command(0, start);
    // Taken before m.Tick() runs, so that the predicted and the verified frame simulate the same
    // tick number with the same command.
    lockstep::TickInput tick = m.next;
    tick.Tick = m.frame->Number() + 1;
    predicted->Simulate(tick);
    EXPECT_EQ(predicted->Global->GamePlayState, QGameplayState::MatchStart);
    // The state did change on the predicted frame. Had it raised the event too, the views would
    // receive it a second time once the tick is verified.
    EXPECT_EQ(m.context->Events().Raised().size(), before);

    // Then verified: one state event, stamped with that tick.
    m.Tick();
    auto states = m.EventsOf<EventGamePlayStateChanged>();
    ASSERT_EQ(m.context->Events().Raised().size(), before + 1);
    EXPECT_EQ(states.back()->State, QGameplayState::MatchStart);
    EXPECT_EQ(states.back()->Tick, tick.Tick);
    // Whether a frame is verified must not influence its state or its checksum. Otherwise a
    // correct prediction would look like a mismatch.
    EXPECT_EQ(predicted->CalculateChecksum(), m.frame->CalculateChecksum());
}

TEST(FrameSystems, ADisabledGamePlaySystemStopsTheStateMachine) {
    Match m;
    auto* system = m.frame->FindSystem<GamePlaySystem>();
    ASSERT_NE(system, nullptr);
    m.frame->SystemDisable<GamePlaySystem>();
    EXPECT_FALSE(m.frame->SystemIsEnabledSelf<GamePlaySystem>());
    // About twice the 61 ticks that lead to Warmup when the system runs, so the unchanged state is
    // not a matter of waiting too briefly.
    m.Ticks(120);
    EXPECT_EQ(m.State(), QGameplayState::WaitingForPlayers);
    m.frame->SystemEnable<GamePlaySystem>();
    // Once enabled again, the state machine reaches Warmup within the usual 61 ticks.
    m.Ticks(61);
    EXPECT_EQ(m.State(), QGameplayState::Warmup);
}

TEST(FrameChecksum, FollowsTheStateAndTheFrameNumber) {
    // Two separate matches with equal settings must start with equal checksums, so no address or
    // leftover memory may enter the sum.
    Match a, b;
    EXPECT_EQ(a.frame->CalculateChecksum(), b.frame->CalculateChecksum());
    a.Tick();
    b.Tick();
    EXPECT_EQ(a.frame->CalculateChecksum(), b.frame->CalculateChecksum());
    const uint64_t same = a.frame->CalculateChecksum();
    a.frame->Global->EventScoreIndex = 1;
    EXPECT_NE(a.frame->CalculateChecksum(), same);
    // Puts the state back, so that the next difference can come from the frame number alone.
    a.frame->Global->EventScoreIndex = 0;
    a.frame->SetNumber(a.frame->Number() + 1);
    EXPECT_NE(a.frame->CalculateChecksum(), same);
}

namespace {

// A match with some state in every part of the frame: join data, an agent with a heap list,
// applied actions, a count-down running.
Match& Busy(Match& m) {
    m.Join(0, Joiner(70), 3);
    m.Tick();
    EntityRef e = m.frame->Create();
    Agent agent;
    agent.PID = 70;
    agent.HP = FP::FromInt(90);
    m.frame->Add<Agent>(e, agent);
    // The list belongs to the component stored in the frame, so that one is fetched instead of
    // using the local value it was added from.
    Agent* a = m.frame->TryGet<Agent>(e);
    auto items = m.frame->ResolveList<int16_t>(a->ListInteractionItemPtr);
    items.Add(4);
    items.Add(-9);
    // Passing true records event 12 as completed. The snapshot test later asks with false and must
    // find it.
    GamePlay::CheckCompleteAction(*m.frame, 12, true);
    CommandStartGame start;
    start.GameStartCountSec = 2;
    start.EndTimeTotalSecond = 90;
    m.Command(1, start);
    // Two seconds at 60 ticks a second are about 120 ticks, so five ticks leave the match in the
    // middle of its countdown, and the timer becomes part of what the snapshot has to carry.
    m.Ticks(5);
    return m;
}

}  // namespace

TEST(FrameSnapshot, RoundTripGivesTheSameFrame) {
    Match source;
    Busy(source);
    // The snapshot is loaded into a frame of a fresh match that has never ticked, so what agrees
    // below has to come from the bytes.
    std::vector<uint8_t> snapshot = source.frame->Serialize(0);
    Match target;
    target.frame->Deserialize(snapshot);
    EXPECT_EQ(target.frame->Number(), source.frame->Number());
    EXPECT_EQ(target.frame->CalculateChecksum(), source.frame->CalculateChecksum());
    ASSERT_NE(target.frame->GetPlayerData(0), nullptr);
    EXPECT_EQ(*target.frame->GetPlayerData(0), *source.frame->GetPlayerData(0));
    EXPECT_EQ(target.frame->PlayerToActorId(0), 3);
    EXPECT_EQ(target.State(), QGameplayState::MatchStart);
    // With false as the last argument this asks whether event 12 is complete, and it was completed
    // in the source match alone.
    EXPECT_TRUE(GamePlay::CheckCompleteAction(*target.frame, 12, false));
    EXPECT_EQ(target.frame->SerializeRuntimePlayers(), source.frame->SerializeRuntimePlayers());
    // Both go on identically.
    source.Ticks(200);
    target.Ticks(200);
    EXPECT_EQ(target.frame->CalculateChecksum(), source.frame->CalculateChecksum());
    EXPECT_EQ(target.State(), QGameplayState::Active);
}

TEST(FrameSnapshot, ACorruptSnapshotIsRefusedAndChangesNothing) {
    Match source;
    Busy(source);
    std::vector<uint8_t> snapshot = source.frame->Serialize(0);
    // The uncompressed image is needed because damage is placed at chosen offsets and then
    // compressed again. Damage to the compressed bytes would be caught by the gzip layer first.
    std::optional<std::vector<uint8_t>> raw = bytes::GzipDecompress(snapshot, Frame::MAX_SNAPSHOT_BYTES);
    ASSERT_TRUE(raw);

    Match target;
    // Gives the target a state of its own, so that a partial load or a reset would alter its
    // checksum.
    target.Ticks(3);
    const uint64_t before = target.frame->CalculateChecksum();
    // Expects a runtime_error with exactly this text and a frame left as it was. Deserialize
    // therefore has to finish its checks before it writes to the frame. Slot 0 has join data in
    // the source but not in the target, so a half-finished load would show there as well.
    auto refused = [&](const std::vector<uint8_t>& bytes, const std::string& message) {
        try {
            target.frame->Deserialize(bytes);
            ADD_FAILURE() << "accepted: " << message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(target.frame->CalculateChecksum(), before);
        EXPECT_EQ(target.frame->GetPlayerData(0), nullptr);
    };

    // A changed value inside the state block (the last byte of the globals' physics settings).
    std::vector<uint8_t> changed = *raw;
    // The byte just before the last eight. Flipping one bit leaves the lengths intact, so the
    // image still parses and the checksum comparison is what refuses it.
    changed[changed.size() - 9] ^= 0x01;
    refused(*bytes::GzipCompress(changed),
            "Checksum of deserialized frame does not match checksum in the source data");

    // A gzip stream ends with eight bytes of check value and length. Cutting off five leaves the
    // stream incomplete.
    std::vector<uint8_t> truncatedGzip(snapshot.begin(), snapshot.end() - 5);
    refused(truncatedGzip, "Snapshot is not a complete compressed frame");
    refused({}, "Snapshot is not a complete compressed frame");

    // A complete gzip stream around an image that ends too early, so the error comes from the
    // frame reader and not from the decompression.
    std::vector<uint8_t> shortRaw(raw->begin(), raw->begin() + 30);
    refused(*bytes::GzipCompress(shortRaw), "Snapshot is truncated or malformed");

    std::vector<uint8_t> hugeBlock = *raw;
    // Lowest byte first, the four bytes read as 0x7FFFFFFF, the largest int32. The length has to
    // be compared with what is left in the image before anything is read or reserved for it.
    hugeBlock[16] = 0xFF;  // the join-data block's length
    hugeBlock[17] = 0xFF;
    hugeBlock[18] = 0xFF;
    hugeBlock[19] = 0x7F;
    refused(*bytes::GzipCompress(hugeBlock), "Snapshot is truncated or malformed");
}

TEST(FrameSnapshot, InflationIsCapped) {
    std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> packed = *bytes::GzipCompress(zeros);
    EXPECT_TRUE(bytes::GzipDecompress(packed, zeros.size()));
    // The cap is inclusive: 1048576 bytes fit a cap of the same size and fail one that is a byte
    // smaller. The result is refused, not cut short.
    EXPECT_FALSE(bytes::GzipDecompress(packed, zeros.size() - 1));
}

TEST(FrameDump, HeadLineAndSectionsInOrder) {
    Match m;
    m.Join(0, Joiner(70), 3);
    m.Tick();
    std::string dump = m.frame->DumpFrame(0);
    EXPECT_EQ(dump.rfind("#### FRAME DUMP FOR 1 IsVerified=True ####\n", 0), 0u);
    size_t at = 0;
    for (const char* title : {"\n# SimulationConfig\n", "\n# RuntimeConfig\n", "\n# SessionConfig\n",
                              "\n# PLAYERS\n", "\n# GLOBALS\n", "\n# ENTITIES\n", "\n# DYNAMICDB\n",
                              "\n# 3D PHYSICS STATE\nContacts: ", "\n# HEAP\n"}) {
        // Each search starts where the previous title was found, so a section that is present but
        // out of order fails as well.
        size_t found = dump.find(title, at);
        ASSERT_NE(found, std::string::npos) << title;
        at = found;
    }
    EXPECT_NE(dump.find("\nSeed: 7\n"), std::string::npos);
    EXPECT_NE(dump.find("PlayerCount: 16\nUpdateRate: 60\n"), std::string::npos);
    EXPECT_NE(dump.find("[0]\nActorId: 3\nPID: 70\n"), std::string::npos);
    // One join followed by one tick is already enough to leave WaitingForPlayers.
    EXPECT_NE(dump.find("\nGamePlayState: Warmup\n"), std::string::npos);
    // One sixtieth of a second is stored as raw 1092, since 65536 / 60 is about 1092.27. That is
    // about 0.01666, and the raw form is what the next test sees.
    EXPECT_NE(dump.find("\nDeltaTime: 0.01666\n"), std::string::npos);
    EXPECT_NE(dump.find("  GamePlay\n    isAICreated: False\n"), std::string::npos);
    EXPECT_NE(dump.find("NextGuid: 0\nDump: \n"), std::string::npos);
    // Asset checksums appear when their flag is given, and the default dump leaves them out.
    EXPECT_EQ(dump.find("# ASSETDB CHECKSUMS"), std::string::npos);
}

TEST(FrameDump, FlagsLeaveSectionsOutOrChangeTheirForm) {
    Match m;
    std::string dump = m.frame->DumpFrame(
        Frame::DumpFlag_NoIsVerified | Frame::DumpFlag_NoSimulationConfig | Frame::DumpFlag_NoRuntimeConfig |
        Frame::DumpFlag_NoDeterministicSessionConfig | Frame::DumpFlag_NoRuntimePlayers |
        Frame::DumpFlag_NoDynamicDB | Frame::DumpFlag_NoHeap | Frame::DumpFlag_PrintRawValues |
        Frame::DumpFlag_ComponentChecksums | Frame::DumpFlag_AssetDBCheckums);
    // No tick has run, hence frame 0, and the flag removes the IsVerified part from the head line.
    EXPECT_EQ(dump.rfind("#### FRAME DUMP FOR 0 ####\n", 0), 0u);
    for (const char* gone :
         {"# SimulationConfig", "# RuntimeConfig", "# SessionConfig", "# PLAYERS", "# DYNAMICDB", "# HEAP"})
        EXPECT_EQ(dump.find(gone), std::string::npos) << gone;
    EXPECT_NE(dump.find("\nDeltaTime: 1092\n"), std::string::npos);
    // With component checksums on, a bracket follows the component's name where the default dump
    // ends the line.
    EXPECT_NE(dump.find("  GamePlay ["), std::string::npos);
    EXPECT_NE(dump.find("# ASSETDB CHECKSUMS\n1001: "), std::string::npos);
}

TEST(FramePipeline, ElevenSystemsInTheirOrder) {
    Match m;
    std::vector<std::string> names;
    for (lockstep::SystemBase* s : m.context->Systems().All())
        names.push_back(s->Name());
    // The order matters as much as the names, because systems that share state give different
    // results when they run in another order.
    EXPECT_EQ(names,
              (std::vector<std::string>{"PlayerSystem", "Culling3D", "Physics3D", "DebugCommand",
                                        "EntityPrototype", "GamePlaySystem", "ObjectSystem", "TutorialSystem",
                                        "CollisionSystem", "PlayerConnected", "CommandSystem"}));
    // The framework's components are registered first, then the game's in ordinal order.
    const auto& registry = m.context->Components();
    // The ids are checked relative to the first game component, so that the number of framework
    // components before it does not matter.
    const int first = registry.IdOf<AIUnit>();
    EXPECT_GT(first, registry.IdOf<lockstep::Transform3D>());
    EXPECT_EQ(registry.IdOf<Agent>(), first + 1);
    EXPECT_EQ(registry.IdOf<GamePlay>(), first + 5);
    EXPECT_EQ(registry.IdOf<TutorialManager>(), first + 17);
    // TutorialManager has the last id, and the count is one more, so nothing is registered after
    // the 18 game components.
    EXPECT_EQ(registry.Count(), first + 18);
    EXPECT_TRUE(registry.Info(registry.IdOf<GamePlay>()).Options.Singleton);
    EXPECT_FALSE(registry.Info(registry.IdOf<Agent>()).Options.Singleton);
}

TEST(FramePipeline, PlayerConnectionBitsFollowPresenceOnVerifiedFrames) {
    Match m;
    m.Tick();
    // A slot without the PlayerNotPresent flag counts as connected, even though no join data was
    // sent for it.
    EXPECT_TRUE(m.frame->PlayerLastConnectionState().IsSet(0));
    m.next.Players[0].Flags = lockstep::InputFlags::PlayerNotPresent;
    m.Tick();
    EXPECT_FALSE(m.frame->PlayerLastConnectionState().IsSet(0));
    m.frame->SetVerified(false);
    m.Tick();  // predicted: the bit is left alone
    EXPECT_FALSE(m.frame->PlayerLastConnectionState().IsSet(0));
}

TEST(FrameDump, FrameworkComponentsPrintAsTheirBytes) {
    Match m;
    EntityRef e = m.frame->Create();
    lockstep::Transform3D t;
    t.Position = FPVector3(FP::_1, FP::Zero, FP::Zero);
    m.frame->Add<lockstep::Transform3D>(e, t);
    std::string dump = m.frame->DumpFrame(0);
    // X of the position leads the component's bytes. The value 1.0 is raw 65536, or 0x10000, and
    // as eight bytes with the lowest first it prints as 0000010000000000.
    EXPECT_NE(dump.find("Entity " + FramePrinter::EntityText(e) + "\n  Transform3D: 0000010000000000"),
              std::string::npos);
}

TEST(FrameSnapshot, CompressedInputLargerThanTheCapIsRefusedUnread) {
    std::vector<uint8_t> big(64, 0x1F);
    EXPECT_FALSE(bytes::GzipDecompress(big, 63));
    EXPECT_FALSE(bytes::GzipDecompress({}, 100));
    // A gzip header and trailer take at least 18 bytes, so ten bytes of content grow when packed.
    // The cap holds for the input as well as the output, and 100 leaves room for both.
    std::vector<uint8_t> packed = *bytes::GzipCompress(std::vector<uint8_t>(10, 7));
    auto back = bytes::GzipDecompress(packed, 100);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, std::vector<uint8_t>(10, 7));
}

TEST(FrameDump, AssetChecksumsFollowTheAssetsContent) {
    // Two runs with settings that differ in one value under the same id print different checksums;
    // equal settings print equal ones.
    const auto checksumLine = [](uint8_t roundPlayers, int32_t damage) {
        auto settings = simtest::Settings(roundPlayers);
        settings->BallDefaultDamage = damage;
        auto context = simtest::MatchContext(simtest::TestConfig(), 16, settings);
        auto frame = simtest::MakeFrame(*context);
        const std::string dump = frame->DumpFrame(Frame::DumpFlag_AssetDBCheckums);
        const size_t at = dump.find("# ASSETDB CHECKSUMS\n1001: ");
        EXPECT_NE(at, std::string::npos);
        // The searched text is 26 characters long, so starting at 27 passes the line break inside
        // it and finds the one that ends the checksum's line. The result stops short of that
        // break.
        return dump.substr(at, dump.find('\n', at + 27) - at);
    };
    EXPECT_EQ(checksumLine(16, 10), checksumLine(16, 10));
    // The asset keeps its id 1001 in each call, so a checksum built from the id alone would not
    // notice the changed damage.
    EXPECT_NE(checksumLine(16, 10), checksumLine(16, 11));
    EXPECT_NE(checksumLine(16, 10), checksumLine(15, 10));
    EXPECT_EQ(checksumLine(16, 10).find("1001: 0\n"), std::string::npos);
}
