/*
 * Runs the real client executable as a child process with a script of taps and waits, and judges
 * it by its exit code and log lines. RunClient collects the lines, InOrder and Count search them,
 * and Joined prints them when a check fails. The runs share one data folder from the fixture:
 * wiping it makes the next run a fresh install, keeping it makes the next run a return visit.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs the client with the start-up screens over `data`; its exit code, its log lines in `lines`.
int RunClient(const fs::path& data, const std::string& script, Lines& lines) {
    // A client that cannot be started gives -2, which matches neither the 0 nor the 1 the tests
    // expect. The whole run has 120 s. Lines without the "client: " prefix are dropped, and the
    // prefix's 8 characters are cut off the others. New lines are appended, so a caller passes an
    // empty list.
    test_support::ChildProcess client;
    if (!client.Start({CLIENT_EXE, "--data", data.string(), "--startup-screens", "--step-timeout", "30",
                       "--script", script}))
        return -2;
    const int code = client.Wait(std::chrono::steady_clock::now() + std::chrono::seconds(120));
    for (const std::string& line : client.Lines())
        if (line.rfind("client: ", 0) == 0) lines.push_back(line.substr(8));
    return code;
}

// Looks for the wanted texts as a subsequence: a log line moves the search on by one text at most,
// and lines in between are ignored. Wanted {"a", "b"} is met by the lines a, x, b but not by b, a.
// With a single text it is a plain search.
bool InOrder(const Lines& lines, const Lines& wanted) {
    std::size_t at = 0;
    for (const std::string& line : lines)
        if (at < wanted.size() && line.find(wanted[at]) != std::string::npos) ++at;
    return at == wanted.size();
}

// How many log lines hold `text`; the script's own step lines, which quote it, do not count.
long Count(const Lines& lines, const std::string& text) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("step ", 0) != 0 && l.find(text) != std::string::npos;
    });
}

std::string Joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class StartupProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run side by side apart. Ids come
        // round again, so a leftover folder of that name is removed first; removing a missing one
        // is no error.
        data = fs::temp_directory_path() / ("startup-process-" + std::to_string(::getpid()));
        fs::remove_all(data);
    }
    void TearDown() override { fs::remove_all(data); }
    fs::path data;
};

TEST_F(StartupProcess, AFreshInstallConsentsLoadsCreatesItsCharacterAndReachesTheLobby) {
    // The start button waits for both required consents; the privacy text comes from the local
    // legal-text host over HTTPS.
    Lines refused;
    EXPECT_EQ(RunClient(data, "tap ButtonStart 2; quit", refused), 1) << Joined(refused);
    EXPECT_TRUE(InOrder(refused, {"terms shown", "script failed"})) << Joined(refused);
    EXPECT_FALSE(InOrder(refused, {"phase Initialize"})) << "nothing loads before the consents";
    // The refused run may have left data behind, and the next run has to be a first start again.
    fs::remove_all(data);

    Lines lines;
    ASSERT_EQ(RunClient(data,
                        "tap ButtonPersonalDetail; expect-log \"terms detail\"; tap ButtonDetailOK; "
                        "tap ButtonPersonal; tap ButtonTerms; tap ButtonStart; wait-phase Create; "
                        "expect-log \"intro video ended\"; tap BtnCreate; wait-phase Main; wait 1; quit",
                        lines),
              0)
        << Joined(lines);
    // The bar value is the step over 7: 2/7 = 0.285714 and 3/7 = 0.428571. Steps not listed may
    // appear in between. Night push is never tapped in the script, hence night 0.
    EXPECT_TRUE(InOrder(
        lines,
        {"splash", "terms shown", "terms detail 4 lines \"Privacy policy\"",
         "terms closed privacy 1 terms 1 night 0", "phase Initialize pid 0", "phase Title pid 0",
         "title screen \"Loading...( 2/7 )\" bar 0.285714", "title screen \"Loading...( 3/7 )\" bar 0.428571",
         "phase Create", "title screen \"Loading...( 7/7 )\" bar 1.000000", "title screen start shown",
         "intro video ended", "create parts ", "recv CreateCustomizeCharacterAck", "phase Main"}))
        << Joined(lines);
    EXPECT_EQ(Count(lines, "intro video ended"), 1) << Joined(lines);
    for (const std::string& line : lines) {
        if (line.rfind("create parts ", 0) == 0) {
            // The words "create parts " hold two spaces and four values have three between them,
            // which makes 5.
            EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 5) << "body, hair, face and beard: " << line;
        }
    }

    // The second start has its account: the consents again, then straight to the lobby.
    Lines second;
    // The data folder is deliberately not cleared before this run. Agreeing to everything with one
    // button also ticks the night push, hence night 1 this time.
    ASSERT_EQ(RunClient(data, "tap ButtonAllStart; wait-phase Main; quit", second), 0) << Joined(second);
    EXPECT_TRUE(InOrder(second, {"splash", "terms shown", "terms closed privacy 1 terms 1 night 1",
                                 "phase Title", "phase Main", "title screen start shown"}))
        << Joined(second);
    EXPECT_EQ(Count(second, "phase Create"), 0);
    EXPECT_EQ(Count(second, "intro video ended"), 0);
}

}  // namespace
