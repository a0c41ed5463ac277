// The golden matches: whole headless matches on the sample maps (bots fighting, chests opened, the
// restricted area closing, idle and scripted players, the tutorial) whose tick count, final checksum
// and event log are pinned in golden-matches.tsv. The same table is checked on other machines by
// scripts/test-cross.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/simulate/match/HeadlessMatch.h"
#include "apps/simulate/match/MatchSetup.h"
#include "platform/lockstep/Log.h"

using namespace simulate;

namespace {

// GAME_SOURCE_DIR wins when it is set; without it the tests have to run from the source root,
// because the table and the maps are found relative to this path.
std::filesystem::path SourceDir() {
    const char* dir = std::getenv("GAME_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

// One row of the table: the fields up to Scripted set the match up, the four from Ticks on are the
// results it must reproduce.
struct GoldenMatch {
    std::string Map;
    int32_t Seed = 0;
    int32_t Players = 0;
    int32_t Bots = 0;
    bool Tutorial = false;
    bool Scripted = false;
    int32_t Ticks = 0;
    uint64_t Checksum = 0;
    int32_t Events = 0;
    uint64_t EventLog = 0;

    // Builds the test's name from the set-up fields alone. GoogleTest takes only letters, digits
    // and underscores here, so the map's extension is cut and dashes are replaced: grid-3x3.json
    // with seed 1, 1 player and 15 bots gives grid_3x3_seed1_1p15b. Names must be unique, so two
    // rows may not share all these fields.
    std::string Name() const {
        std::string name = Map.substr(0, Map.find('.')) + "_seed" + std::to_string(Seed) + "_" +
                           std::to_string(Players) + "p" + std::to_string(Bots) + "b";
        if (Tutorial) name += "_tutorial";
        if (Scripted) name += "_scripted";
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    }
};

// GoogleTest finds this by argument lookup when it prints a parameter, so it has to stay in the
// namespace of GoldenMatch; otherwise the row would be shown as raw bytes.
void PrintTo(const GoldenMatch& match, std::ostream* os) {
    *os << match.Name();
}

// The rows of the table; a row that does not read is a failure of the first test, not a silent skip.
std::vector<GoldenMatch> ReadTable(std::string* error = nullptr) {
    std::vector<GoldenMatch> rows;
    std::ifstream in(SourceDir() / "tests" / "apps" / "simulate" / "golden-matches.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        GoldenMatch row;
        int tutorial = 0;
        std::string input, checksum, eventLog;
        // The checksums are read as text first, since the stream would take them for decimal
        // numbers and stop at the first hex letter.
        if (!(fields >> row.Map >> row.Seed >> row.Players >> row.Bots >> tutorial >> input >> row.Ticks >>
              checksum >> row.Events >> eventLog)) {
            // A later bad row overwrites the message of an earlier one, so the error names the
            // last of them.
            if (error) *error = "cannot read: " + line;
            continue;
        }
        row.Tutorial = tutorial != 0;
        // Any word other than "scripted" counts as idle input.
        row.Scripted = input == "scripted";
        row.Checksum = std::strtoull(checksum.c_str(), nullptr, 16);
        row.EventLog = std::strtoull(eventLog.c_str(), nullptr, 16);
        rows.push_back(row);
    }
    return rows;
}

std::string Hex(uint64_t v) {
    // Sixteen hex digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

// Silences the log for the length of each test, and drops the silencing sink again afterwards so
// that it does not reach into other tests.
class GoldenMatchTest : public ::testing::TestWithParam<GoldenMatch> {
protected:
    GoldenMatchTest() {
        lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});
    }
    ~GoldenMatchTest() override { lockstep::Log::SetSink({}); }
};

}  // namespace

// A table that cannot be opened yields no rows and no error, so it is the minimum counts below
// that catch it.
TEST(GoldenMatchTable, ReadsAndCoversEveryMapWithSeveralMatches) {
    std::string error;
    const std::vector<GoldenMatch> rows = ReadTable(&error);
    EXPECT_TRUE(error.empty()) << error;
    int32_t small = 0, large = 0, tutorial = 0, scripted = 0;
    for (const GoldenMatch& row : rows) {
        // Each comparison adds 0 or 1, and one row may count in several of the sums.
        small += row.Map == "grid-3x3.json";
        large += row.Map == "grid-5x5.json";
        tutorial += row.Tutorial;
        scripted += row.Scripted;
    }
    EXPECT_GE(small, 3);
    EXPECT_GE(large, 3);
    EXPECT_GE(tutorial, 1);
    EXPECT_GE(scripted, 2);
}

// Plays one row's match and compares the outcome with the pinned results. The checks are not
// fatal, so one run shows every value that moved.
TEST_P(GoldenMatchTest, PlaysAsPinned) {
    const GoldenMatch& golden = GetParam();
    MatchSetup setup;
    setup.Seed = golden.Seed;
    setup.Players = golden.Players;
    setup.Bots = golden.Bots;
    setup.Tutorial = golden.Tutorial;
    const auto maps = SourceDir() / "data" / "maps";
    std::string error;
    ASSERT_TRUE(setup.Load(maps / golden.Map, maps / "assets.json", error)) << error;
    HeadlessOptions options;
    options.EventDetail = 0;
    options.ProgressSeconds = 0;
    options.Input = golden.Scripted ? InputMode::Scripted : InputMode::Idle;
    const HeadlessResult result = HeadlessMatch(setup, options).Run();

    // The row as it should read, to paste into the table after a deliberate change.
    const std::string row = golden.Map + "  " + std::to_string(golden.Seed) + "  " +
                            std::to_string(golden.Players) + "  " + std::to_string(golden.Bots) + "  " +
                            (golden.Tutorial ? "1" : "0") + "  " + (golden.Scripted ? "scripted" : "idle") +
                            "  " + std::to_string(result.Ticks) + "  " + Hex(result.FinalChecksum) + "  " +
                            std::to_string(result.EventCount) + "  " + Hex(result.EventLogChecksum);
    EXPECT_EQ(result.Ticks, golden.Ticks) << row;
    // Compared as text so that a failure prints the checksums in the form the table uses.
    EXPECT_EQ(Hex(result.FinalChecksum), Hex(golden.Checksum)) << row;
    EXPECT_EQ(result.EventCount, golden.Events) << row;
    EXPECT_EQ(Hex(result.EventLogChecksum), Hex(golden.EventLog)) << row;
    // Every pinned match plays to its end, with one winner.
    EXPECT_TRUE(result.Finished) << row;
    EXPECT_NE(result.WinnerPid, 0) << row;
}

// The table is read again here, without an error pointer: a bad row simply gets no test of its
// own, and the table test above reports it. A new row in the file becomes a new test without a
// change to this code.
INSTANTIATE_TEST_SUITE_P(Table, GoldenMatchTest, ::testing::ValuesIn(ReadTable()),
                         [](const ::testing::TestParamInfo<GoldenMatch>& info) { return info.param.Name(); });
