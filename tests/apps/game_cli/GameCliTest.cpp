// The command-line client as a user meets it, against a game server process on loopback: a new
// account, the same account again with its key from a file or the environment, a wrong key, no
// server, and the argument errors. The access key never shows in the output.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;

struct Result {
    // Stays at -1 until the client has been waited for, so it cannot pass for a success.
    int ExitCode = -1;
    std::string Output;  // standard output and error together
};

/// Runs the client to its end (with a deadline) and collects what it wrote.
Result RunCli(const std::vector<std::string>& args) {
    // exec replaces the shell with the client, so the exit code waited for is the client's own.
    // The single quotes keep the shell from changing an argument, which therefore must not contain
    // a single quote itself.
    std::string command = "exec '" GAME_CLI_EXE "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    // Joins both streams, so one search covers error messages as well as normal output, which
    // matters for the checks that a key is not printed.
    command += " 2>&1";
    ChildProcess cli;
    EXPECT_TRUE(cli.Start({"/bin/sh", "-c", command}));
    Result result;
    result.ExitCode = cli.Wait(std::chrono::steady_clock::now() + 60s);
    for (const std::string& line : cli.Lines())
        result.Output += line + "\n";
    return result;
}

// Every test gets a new fixture, and with it its own folder and its own server object. The server
// starts only when a test asks for it.
class GameCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run side by side from
        // sharing key files.
        m_Dir = std::filesystem::temp_directory_path() /
                ("game_cli_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    /// Starts the game server process and returns the address it prints.
    std::string StartServer() {
        EXPECT_TRUE(m_Server.Start({LOGIN_SERVER_EXE}));
        const std::optional<std::string> line = m_Server.ReadLine(std::chrono::steady_clock::now() + 20s);
        EXPECT_TRUE(line && line->rfind("listening ", 0) == 0) << (line ? *line : "no output");
        // 10 is the length of "listening ". Without any output the address is empty and the
        // failure is already recorded above.
        return line ? line->substr(10) : std::string();
    }
    [[nodiscard]] std::string File(const std::string& name) const { return (m_Dir / name).string(); }
    // Returns the first line without its line end, and an empty string when the file cannot be
    // opened, so callers check for that.
    static std::string Read(const std::string& path) {
        std::ifstream file(path);
        std::string text;
        std::getline(file, text);
        return text;
    }

    std::filesystem::path m_Dir;
    // A member and not a local of StartServer, so the process object lives as long as the test
    // that uses its address.
    ChildProcess m_Server;
};

// The runs depend on each other: the first creates the account and saves its key, and the later
// ones log in to that account on the same server, with the key from the file, from the environment
// and then with a wrong one.
TEST_F(GameCliTest, ANewAccountLogsInAndTheSameAccountAgainWithItsKey) {
    const std::string url = StartServer();
    const std::string keyFile = File("key");

    const Result created = RunCli({"--server", url, "--pid", "0", "--save-access-key", keyFile});
    ASSERT_EQ(created.ExitCode, 0) << created.Output;
    const std::string key = Read(keyFile);
    // An empty key would be found in any output and would make the search below meaningless.
    ASSERT_FALSE(key.empty());
    struct stat info {};
    ASSERT_EQ(::stat(keyFile.c_str(), &info), 0);
    // Only the owner may read or write the saved key.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(created.Output.find(key), std::string::npos) << "the access key was printed";
    // Most entries end with a line break, so they also fix where the line ends. The ranking entry
    // stops after "from " and leaves what follows open.
    for (const char* line :
         {"PID 1000\n", "new account yes\n", "character no\n", "nickname Guest1000\n",
          "money gold 0 diamond 0\n", "skill 101 level 1 equipped\n", "skill 102 level 3\n",
          "outfit set 5001 equipped\n", "gift 900 SystemReward Gold 1 x250 \"Welcome\"\n",
          "ranking season RankPoint 3 Running from "})
        EXPECT_NE(created.Output.find(line), std::string::npos) << line << " missing in\n" << created.Output;

    const Result again = RunCli({"--server", url, "--pid", "1000", "--access-key-file", keyFile});
    EXPECT_EQ(again.ExitCode, 0) << again.Output;
    EXPECT_NE(again.Output.find("PID 1000\nnew account no\n"), std::string::npos) << again.Output;

    ::setenv("GAME_ACCESS_KEY", key.c_str(), 1);
    // The client inherits the variable from this process. It is removed straight afterwards, so
    // the run with the wrong key cannot pick up the right one from there.
    const Result fromEnvironment = RunCli({"--server", url, "--pid", "1000"});
    ::unsetenv("GAME_ACCESS_KEY");
    EXPECT_EQ(fromEnvironment.ExitCode, 0) << fromEnvironment.Output;
    EXPECT_EQ(fromEnvironment.Output.find(key), std::string::npos) << "the access key was printed";

    const std::string wrongFile = File("wrong");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // client reads it.
    std::ofstream(wrongFile) << "not-the-key\n";
    const Result wrong = RunCli({"--server", url, "--pid", "1000", "--access-key-file", wrongFile});
    EXPECT_EQ(wrong.ExitCode, 1) << wrong.Output;
    EXPECT_NE(wrong.Output.find("login refused: error code 1"), std::string::npos) << wrong.Output;
    EXPECT_EQ(wrong.Output.find("not-the-key"), std::string::npos);
}

// No server runs here. The rows expect 0 for the help text, 2 for arguments that are refused and 3
// for an address that is refused or cannot be reached. The row with PID 5 and no key expects 2
// although its address would not answer either, so the arguments have to be checked before a
// connection is tried.
TEST_F(GameCliTest, ArgumentsAndAddressesThatCannotWorkEndWithTheirExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* output;
    };
    const std::vector<Case> cases{
        {{"--help"}, 0, "GAME_ACCESS_KEY"},
        {{"--nope", "x"}, 2, "not expected: x --nope"},
        {{"--server"}, 2, "--server: 1 required URL missing"},
        {{"--pid", "0"}, 2, "give one of --server and --resource-server"},
        {{"--server", "ws://127.0.0.1:1/", "--pid", "-4"}, 2, "--pid: needs a whole number from 0"},
        {{"--server", "ws://a/", "--resource-server", "https://b/"},
         2,
         "--server excludes --resource-server"},
        {{"--server", "ws://127.0.0.1:1/", "--pid", "5"}, 2, "--pid needs the account's access key"},
        {{"--server", "ws://127.0.0.1:1/", "--access-key-file", "/nonexistent/key"}, 2, "cannot be read"},
        {{"--server", "ws://game.example:9000/"}, 3, "Refused game-server address"},
        {{"--server", "ws://127.0.0.1:1/", "--timeout", "5"}, 3, "no connection to the game server"},
    };
    for (const Case& test : cases) {
        const Result result = RunCli(test.args);
        // Each row has at least one argument, so the first can label a failure.
        EXPECT_EQ(result.ExitCode, test.exitCode) << test.args[0] << "\n" << result.Output;
        EXPECT_NE(result.Output.find(test.output), std::string::npos) << test.output << " missing in\n"
                                                                      << result.Output;
    }
}

}  // namespace
