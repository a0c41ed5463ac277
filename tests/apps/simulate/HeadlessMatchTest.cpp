// Whole matches without a view: one idle player and fifteen bots to a single winner for a table of
// seeds, the same match over three peers with delay, jitter and rollback, and the tutorial match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/simulate/match/HeadlessMatch.h"
#include "apps/simulate/match/MatchSetup.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/RNGSession.h"
#include "simulation/Input.h"

using namespace simulate;

namespace {

// The folder of the sample maps, under GAME_SOURCE_DIR or else under the current directory.
std::filesystem::path Maps() {
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    return (dir ? std::filesystem::path(dir) : std::filesystem::current_path()) / "data" / "maps";
}

// The area closes fast and hurts hard, so that a match takes seconds of match time: each phase starts
// 6 s after the one before, holds 4 s and shrinks for 2 s.
constexpr const char* kShortMatch = R"({
  "ListRestrictionDatas": [
    {"DoTDamageAmount": 40, "DoTIntervalMS": 500, "RestrictionStartTimeMS": 3000,
     "RestrictionIntervalTimeMS": 4000, "SafeAreaStartRadius": 120},
    {"DoTDamageAmount": 40, "DoTIntervalMS": 500, "RestrictionStartTimeMS": 9000,
     "RestrictionIntervalTimeMS": 4000, "SafeAreaStartRadius": 40},
    {"DoTDamageAmount": 40, "DoTIntervalMS": 500, "RestrictionStartTimeMS": 15000,
     "RestrictionIntervalTimeMS": 4000, "SafeAreaStartRadius": 2}
  ]
})";

// Loads a map and then lays the short restriction phases over its settings; the order matters,
// since the text changes settings that are already loaded. The checks are EXPECT because
// GoogleTest's ASSERT macros can only be used in functions that return void.
MatchSetup ShortMatch(const char* map, int32_t seed, int32_t players = 1, int32_t bots = 15) {
    MatchSetup setup;
    setup.Seed = seed;
    setup.Players = players;
    setup.Bots = bots;
    std::string error;
    EXPECT_TRUE(setup.Load(Maps() / map, Maps() / "assets.json", error)) << error;
    EXPECT_TRUE(setup.ApplySettingsText(kShortMatch, error)) << error;
    const auto& phases = setup.Settings.ListRestrictionDatas;
    EXPECT_EQ(phases.size(), 3u);
    // Each phase must start after the previous start plus its interval: 3000 + 4000 = 7000 is
    // before 9000, and 9000 + 4000 = 13000 is before 15000.
    for (size_t i = 1; i < phases.size(); ++i)
        EXPECT_GT(phases[i].RestrictionStartTimeMS,
                  phases[i - 1].RestrictionStartTimeMS + phases[i - 1].RestrictionIntervalTimeMS)
            << "phase " << i << " starts after the one before has held";
    return setup;
}

// Options shared by these tests. The limit of 14400 ticks bounds a match that finds no winner,
// which then shows up as not finished.
HeadlessOptions Quiet() {
    HeadlessOptions options;
    options.EventDetail = 0;
    options.ProgressSeconds = 0;
    options.MaxTicks = 60 * 60 * 4;
    return options;
}

// Players hold the pids from 1 to Players, and bots are looked up by the pids in the settings.
// With 3 players, pids 1 to 3 pass without a look at the bot list.
bool IsParticipant(const MatchSetup& setup, int64_t pid) {
    if (pid >= 1 && pid <= setup.Players) return true;
    return std::any_of(setup.Settings.ListAI.begin(), setup.Settings.ListAI.end(),
                       [pid](const sim::AIData& bot) { return bot.PID == pid; });
}

// Keeps the log quiet during a test and removes the silencing sink afterwards; the alias below
// gives it the name the tests are listed under.
class QuietLog : public ::testing::Test {
protected:
    QuietLog() {
        lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});
    }
    ~QuietLog() override { lockstep::Log::SetSink({}); }
};

using HeadlessMatchTest = QuietLog;

}  // namespace

TEST_F(HeadlessMatchTest, OneIdlePlayerAndFifteenBotsEndWithASingleWinner) {
    struct Case {
        const char* Map;
        int32_t Seed;
    };
    for (const Case& c : {Case{"grid-3x3.json", 1}, Case{"grid-3x3.json", 2}, Case{"grid-3x3.json", 77},
                          Case{"grid-5x5.json", 5}}) {
        SCOPED_TRACE(std::string(c.Map) + " seed " + std::to_string(c.Seed));
        const MatchSetup setup = ShortMatch(c.Map, c.Seed);
        const HeadlessResult result = HeadlessMatch(setup, Quiet()).Run();
        ASSERT_TRUE(result.Finished) << "stopped at tick " << result.Ticks;
        // The list has one entry per peer, so a single peer that ends the match once gives {1};
        // the test with three peers expects {1, 1, 1}.
        ASSERT_EQ(result.EndGameActions, std::vector<int32_t>{1});
        EXPECT_TRUE(IsParticipant(setup, result.WinnerPid)) << result.WinnerPid;
        // Fatal, because the lines below index from the end of the list and need at least two
        // states.
        ASSERT_GE(result.States.size(), 4u);
        EXPECT_EQ(result.States.back(), sim::QGameplayState::Finished);
        EXPECT_EQ(result.States[result.States.size() - 2], sim::QGameplayState::Active);
    }
}

// Runs one set-up twice and expects identical results, so a run must depend on nothing but its
// set-up and options.
TEST_F(HeadlessMatchTest, TheSameSeedGivesTheSameMatchAndAnotherSeedAnotherOne) {
    const MatchSetup first = ShortMatch("grid-3x3.json", 3);
    const HeadlessResult a = HeadlessMatch(first, Quiet()).Run();
    const HeadlessResult b = HeadlessMatch(first, Quiet()).Run();
    EXPECT_EQ(a.FinalChecksum, b.FinalChecksum);
    EXPECT_EQ(a.Checksums, b.Checksums);
    EXPECT_EQ(a.WinnerPid, b.WinnerPid);
    // Only the checksums have to differ: two different matches may still be won by the same pid.
    const HeadlessResult other = HeadlessMatch(ShortMatch("grid-3x3.json", 4), Quiet()).Run();
    EXPECT_NE(other.Checksums, a.Checksums);
}

// Plays one match over three peers on an uneven network, then alone without one, and expects the
// same game both times.
TEST_F(HeadlessMatchTest, ThreePeersWithJitterAgreeOnEveryChecksumAndTheWinner) {
    const MatchSetup setup = ShortMatch("grid-3x3.json", 9, 3, 13);
    HeadlessOptions options = Quiet();
    options.Peers = 3;
    options.Delay = 2;
    options.Jitter = 3;
    options.ChecksumInterval = 30;
    options.Input = InputMode::Scripted;
    const HeadlessResult result = HeadlessMatch(setup, options).Run();
    ASSERT_TRUE(result.Finished) << "stopped at tick " << result.Ticks;
    // Without a rollback the peers would never have had to correct a prediction, and their
    // agreement would say nothing about that path.
    EXPECT_GT(result.Rollbacks, 0u);
    EXPECT_EQ(result.HubMismatches, 0u);
    // No differences means little if few checksums were compared, hence the minimum below. With a
    // last common tick of 3000 it asks for 2 * (100 - 1) = 198 comparisons, as two peers are held
    // against the first.
    EXPECT_EQ(result.DifferingChecksums, 0);
    // Every peer has a checksum of every interval up to the end, and they compare equal.
    EXPECT_GE(result.ComparedChecksums, 2 * (result.LastCommonTick / 30 - 1));
    EXPECT_EQ(result.EndGameActions, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(result.Winners[1], result.Winners[0]);
    EXPECT_EQ(result.Winners[2], result.Winners[0]);
    EXPECT_TRUE(IsParticipant(setup, result.WinnerPid));

    // The network changes nothing of the match: one peer plays it tick for tick the same, up to the
    // end that the emulated server answers a little later or earlier.
    options.Peers = 1;
    // The checksum interval and the scripted input stay as set above; both runs need them equal
    // for their checksums to fall on the same ticks and match.
    options.Delay = 0;
    options.Jitter = 0;
    const HeadlessResult alone = HeadlessMatch(setup, options).Run();
    EXPECT_EQ(alone.WinnerPid, result.WinnerPid);
    int32_t compared = 0;
    for (const auto& [tick, checksum] : alone.Checksums[0]) {
        // Leaves out the last 30 ticks before the earlier end, where the two runs may differ. For
        // runs of 3000 and 3010 ticks the comparison goes up to tick 2970.
        if (tick > std::min(alone.Ticks, result.Ticks) - 30) break;
        auto it = result.Checksums[0].find(tick);
        // Fatal, since the iterator is dereferenced on the next line.
        ASSERT_NE(it, result.Checksums[0].end()) << tick;
        EXPECT_EQ(it->second, checksum) << tick;
        ++compared;
    }
    // Guards against a loop that compared next to nothing: when the shorter run has 3000 ticks, at
    // least 98 checksums must have been compared.
    EXPECT_GE(compared, std::min(alone.Ticks, result.Ticks) / 30 - 2);
}

// Uses the map's own settings instead of the short phases, and checks the order of the tutorial
// events rather than a winner, so the match need not finish within the tick limit.
TEST_F(HeadlessMatchTest, TheTutorialPracticesThreeFreezesAnsweredByTheAttackCommandThenPlaysFree) {
    MatchSetup setup;
    setup.Tutorial = true;
    setup.Bots = 1;
    std::string error;
    ASSERT_TRUE(setup.Load(Maps() / "grid-3x3.json", Maps() / "assets.json", error)) << error;
    HeadlessOptions options = Quiet();
    options.MaxTicks = 2400;  // the practice is over within seconds of the start
    const HeadlessResult result = HeadlessMatch(setup, options).Run();

    using T = sim::QTutorialEventType;
    // The join data arrive in the tick that leaves the waiting state, so there is no set-up step.
    std::vector<T> steps;
    int32_t freezesBeforePlay = 0;
    // Freezes are counted instead of recorded, because their number before each play is not fixed.
    // Start, freeze, freeze, play is reduced to start, play, and the play sets the count back to
    // 0.
    for (T type : result.TutorialEvents) {
        if (type == T::TutorialFreezeBall) {
            ++freezesBeforePlay;
            continue;
        }
        if (type == T::TutorialPlayBall) {
            EXPECT_GT(freezesBeforePlay, 0) << "a play without a freeze before it";
            freezesBeforePlay = 0;
        }
        steps.push_back(type);
    }
    EXPECT_EQ(steps, (std::vector<T>{T::StartPracticeMatch, T::TutorialPlayBall, T::TutorialPlayBall,
                                     T::TutorialPlayBall, T::StartFreeMatch}));
    // A count left over here would be a freeze that no play answered.
    EXPECT_EQ(freezesBeforePlay, 0);
}

// Applies a good settings text first, then a series of bad ones, and checks that each refusal
// names its cause and leaves the earlier values in place.
TEST(MatchSetupTest, SettingsFilesChangeKnownValuesAndRefuseTheRest) {
    MatchSetup setup;
    std::string error;
    ASSERT_TRUE(setup.Load(Maps() / "grid-5x5.json", Maps() / "assets.json", error)) << error;
    EXPECT_EQ(setup.GridWidth, 5);
    // One entry for each cell of the 5 by 5 grid.
    EXPECT_EQ(setup.Settings.ListMapInfo.size(), 25u);
    EXPECT_EQ(setup.Settings.ListAI.size(), 15u);

    ASSERT_TRUE(setup.ApplySettingsText(R"({"BallDefaultDamage": 25, "BallBaseSpeed": 12.5,
        "IsBallSpawnOnDeath": false, "ListAITables": [{"ID": 4, "HitRate": 10}]})",
                                        error))
        << error;
    EXPECT_EQ(setup.Settings.BallDefaultDamage, 25);
    // The fixed-point value has 16 fraction bits, so 12.5 is 12 * 65536 + 32768 = 819200 in raw
    // form.
    EXPECT_EQ(setup.Settings.BallBaseSpeed, lockstep::FP::FromRaw(12 * 65536 + 32768));
    EXPECT_FALSE(setup.Settings.IsBallSpawnOnDeath);
    // The list in the text stands for the whole list: after it, exactly the one given row is
    // there.
    ASSERT_EQ(setup.Settings.ListAITables.size(), 1u);
    EXPECT_EQ(setup.Settings.ListAITables[0].ID, 4);
    EXPECT_EQ(setup.Settings.ListAITables[0].HitRate, 10);

    // A copy of the good state, which every refused text below must leave as it was.
    const sim::GamePlaySettings before = setup.Settings;
    struct Bad {
        const char* Text;
        const char* Named;
    };
    // In order: a misspelt key, a string for a number, a fraction for a whole number, two numbers
    // out of range, an unknown key inside a row, an object where a list belongs, a list at the top
    // level, and a trailing comma. The last two have no key to blame, so their message must speak
    // of an object.
    for (const Bad& bad : {Bad{R"({"BallDefaultDamag": 1})", "BallDefaultDamag"},
                           Bad{R"({"BallDefaultDamage": "10"})", "BallDefaultDamage"},
                           Bad{R"({"BallDefaultDamage": 1.5})", "BallDefaultDamage"},
                           Bad{R"({"RoundPlayerCount": 256})", "RoundPlayerCount"},
                           Bad{R"({"BallBaseSpeed": 40000})", "BallBaseSpeed"},
                           Bad{R"({"ListAITables": [{"ID": 1, "Rate": 3}]})", "Rate"},
                           Bad{R"({"ListRestrictionDatas": {"DoTIntervalMS": 3}})", "ListRestrictionDatas"},
                           Bad{R"([1, 2])", "object"}, Bad{R"({"BallDefaultDamage": 3,})", "object"}}) {
        SCOPED_TRACE(bad.Text);
        // Cleared so that the message of the previous case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(setup.ApplySettingsText(bad.Text, error));
        EXPECT_NE(error.find(bad.Named), std::string::npos) << error;
        EXPECT_EQ(setup.Settings.BallDefaultDamage, before.BallDefaultDamage);
        EXPECT_EQ(setup.Settings.ListAITables.size(), before.ListAITables.size());
    }
    // A row refused after a good key leaves nothing half applied.
    EXPECT_FALSE(setup.ApplySettingsText(R"({"BallDefaultDamage": 3, "Nope": 1})", error));
    // Still 25 and not 3, although the good key stands before the bad one: nothing may be applied
    // until the whole text has been accepted.
    EXPECT_EQ(setup.Settings.BallDefaultDamage, 25);

    EXPECT_FALSE(setup.ApplySettingsFile(Maps() / "missing.json", error));
    EXPECT_NE(error.find("missing.json"), std::string::npos);
    // The asset list is valid as the second argument but is no map, so loading it as one must
    // fail.
    MatchSetup notSquare;
    EXPECT_FALSE(notSquare.Load(Maps() / "assets.json", Maps() / "assets.json", error));
}

// Repeats the draws of ScriptedInput step by step and compares the decoded input, for the first
// slot and tick, a middle pair and a late one.
TEST(ScriptedInputTest, DrawsTheDirectionAndTheCameraInAFixedOrder) {
    // Draws one after the other: x, then y of the direction, then x and z of the camera. Drawn inside
    // one call's arguments, their order would be the compiler's, and another machine would play
    // another match from the same seed.
    for (const auto& [slot, tick] : {std::pair{0, 0}, std::pair{3, 100}, std::pair{15, 3599}}) {
        SCOPED_TRACE(testing::Message() << "slot " << slot << " tick " << tick);
        // The division drops the remainder, so a slot keeps its input for 30 ticks: slot 3 has the
        // seed 3 * 7919 + 3 = 23760 from tick 90 to tick 119.
        lockstep::RNGSession rng(slot * 7919 + tick / 30);
        const lockstep::FP x = rng.Next(-lockstep::FP::_1, lockstep::FP::_1);
        const lockstep::FP y = rng.Next(-lockstep::FP::_1, lockstep::FP::_1);
        const lockstep::FP camX = rng.Next(-lockstep::FP::_1, lockstep::FP::_1);
        const lockstep::FP camZ = rng.Next(-lockstep::FP::_1, lockstep::FP::_1);
        sim::Input expected;
        expected.Direction3D(lockstep::FPVector2(x, y));
        expected.CamDirection(lockstep::FPVector3(camX, lockstep::FP::Zero, camZ));
        // The expected values pass through the setters and getters of Input as well, so any
        // rounding there falls on both sides.
        const sim::Input played = sim::Input::FromWord(HeadlessMatch::ScriptedInput(slot, tick));
        EXPECT_EQ(played.Direction3D(), expected.Direction3D());
        EXPECT_EQ(played.CamDirection(), expected.CamDirection());
    }
    // The loop above uses the same generator and the same packing as the code it tests, and would
    // follow a change in either. This fixed word would not, so it holds the result itself in
    // place.
    EXPECT_EQ(HeadlessMatch::ScriptedInput(3, 100), 1009649669u);
}
