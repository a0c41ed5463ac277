// Every program and tool as a user meets it on the command line: the generated help, the version
// line with the build id, and a port or number out of range refused with the usage exit code.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "apps/common/BuildInfo.h"
#include "apps/common/CommandLine.h"
#include "tests/support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;

struct Result {
    int ExitCode = -1;
    std::string Output;  // standard output and error together
};

Result RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string command = "exec '" + program + "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " 2>&1 </dev/null";
    test_support::ChildProcess child;
    EXPECT_TRUE(child.Start({"/bin/sh", "-c", command}));
    Result result;
    result.ExitCode = child.Wait(std::chrono::steady_clock::now() + 60s);
    for (const std::string& line : child.Lines())
        result.Output += line + "\n";
    return result;
}

struct Program {
    const char* name;  // as the help and the version name it
    const char* path;
    std::vector<std::string> badArgs;  // a value the program must refuse before it starts any work
    const char* reason;                // a part of what it says then
};

const std::vector<Program>& Programs() {
    static const std::vector<Program> programs{
        {"simulate", SIMULATE_EXE, {"--seed", "12x"}, "--seed: needs a whole number from 0 to 2147483647"},
        {"relay_match",
         RELAY_MATCH_EXE,
         {"--relay", "127.0.0.1", "--room", "r", "--pid", "1"},
         "the port is missing"},
        {"relay_match",
         RELAY_MATCH_EXE,
         {"--relay=127.0.0.1:65536", "--room", "r", "--pid", "1"},
         "a port from 1 to 65535, not \"65536\""},
        {"relayd", RELAYD_EXE, {"--config"}, "--config: 1 required FILE missing"},
        {"devserver",
         DEVSERVER_EXE,
         {"--relay-delay=10001"},
         "--relay-delay: needs a whole number from 0 to 10000"},
        {"game_cli", GAME_CLI_EXE, {"--server", "ws://127.0.0.1:1/", "--timeout", "0"}, "--timeout: needs"},
        {"lockstep_demo", LOCKSTEP_DEMO_EXE, {"0"}, "ticks: needs a whole number from 1 to 1000000"},
        {"engine_demo", ENGINE_DEMO_EXE, {"--size", "640x99999"}, "--size: needs WIDTHxHEIGHT"},
        {"popup_demo", POPUP_DEMO_EXE, {"--frames", "3"}, "not expected: 3 --frames"},
        {"content_demo",
         CONTENT_DEMO_EXE,
         {"--frame-wait", "-1"},
         "--frame-wait: needs a whole number from 0"},
        {"content_run", CONTENT_RUN_EXE, {"--runs", "0"}, "--runs: needs a whole number from 1 to 100"},
        {"game_server",
         GAME_SERVER_MAIN_EXE,
         {"--port", "65536"},
         "--port: needs a whole number from 0 to 65535"},
        {"content_host_server",
         CONTENT_HOST_SERVER_EXE,
         {"--port", "4294967376"},
         "--port: needs a whole number from 0 to 65535"},
        {"make_bundles", MAKE_BUNDLES_EXE, {"--spec", "x.json"}, "--out is required"},
        {"refs_archive",
         REFS_ARCHIVE_EXE,
         {"--plain", "out.zip"},
         "--plain needs the archive and at least one file"},
        {"refs_query", REFS_QUERY_EXE, {"archive.refs", "RefItem"}, "At least 2 required"},
    };
    return programs;
}

TEST(Programs, AnswerHelpAndVersionAndRefuseBadValuesWithTheUsageCode) {
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.path);
        const Result help = RunProgram(program.path, {"--help"});
        EXPECT_EQ(help.ExitCode, app::ExitCode::Ok) << help.Output;
        EXPECT_NE(help.Output.find(std::string("Usage: ") + program.name), std::string::npos) << help.Output;
        EXPECT_NE(help.Output.find("--version"), std::string::npos) << help.Output;

        const Result version = RunProgram(program.path, {"--version"});
        EXPECT_EQ(version.ExitCode, app::ExitCode::Ok) << version.Output;
        // The id is the commit the program was built from, which a partial rebuild may leave behind
        // the test's own.
        const std::string head = std::string(program.name) + " " + app::ProjectVersion() + " (build ";
        EXPECT_EQ(version.Output.rfind(head, 0), 0u) << version.Output;
        EXPECT_GT(version.Output.size(), head.size() + 2) << "an empty build id: " << version.Output;
        EXPECT_TRUE(version.Output.ends_with(")\n")) << version.Output;

        const Result refused = RunProgram(program.path, program.badArgs);
        EXPECT_EQ(refused.ExitCode, app::ExitCode::Usage) << refused.Output;
        EXPECT_NE(refused.Output.find(std::string(program.name) + ": "), std::string::npos) << refused.Output;
        EXPECT_NE(refused.Output.find(program.reason), std::string::npos) << program.reason << "\n"
                                                                          << refused.Output;
    }
}

}  // namespace
