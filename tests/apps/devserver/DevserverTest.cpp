// The devserver as a user runs it: it prints where each peer listens, a client logs in to its first
// game server, and Ctrl-C stops it cleanly within a deadline.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/servers/game/GameClient.h"
#include "tests/support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;

// The addresses collected from the start-up output drive everything after it: a direct login to
// the first game server, then three runs of the command-line client through the resource server,
// then the interrupt.
TEST(Devserver, PrintsItsPeersServesALoginAndStopsOnInterrupt) {
    game_test::InitializeGameRegistry();
    const auto dir = std::filesystem::temp_directory_path() / ("devserver-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    test_support::ChildProcess devserver;
    // No port is passed in, so the addresses can be learned only from what the process prints.
    ASSERT_TRUE(devserver.Start(
        {DEVSERVER_EXE, "--store", (dir / "accounts.db").string(), "--ca-out", (dir / "ca.pem").string()}));

    std::map<std::string, std::string> listening;  // peer -> address
    // One deadline for the whole start-up, not a new one for each line.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    bool ready = false;
    while (!ready) {
        const auto line = devserver.ReadLine(deadline);
        ASSERT_TRUE(line) << "the devserver did not get ready";
        const auto at = line->find(" listening on ");
        if (at != std::string::npos) {
            // 14 is the length of " listening on ". The address runs to the next space, or to the
            // end of the line if there is none.
            const std::string rest = line->substr(at + 14);
            listening[line->substr(0, at)] = rest.substr(0, rest.find(' '));
        }
        // Reading stops at the ready line, so a peer has to print its address before it to be
        // found below.
        ready = line->rfind("devserver ready", 0) == 0;
    }
    // count() does not insert, whereas the operator[] used below would add an empty entry for a
    // missing peer.
    for (const char* peer :
         {"game server 1", "game server 2", "resource server", "content host", "relay name server"})
        EXPECT_EQ(listening.count(peer), 1u) << peer;
    EXPECT_EQ(listening["game server 1"].rfind("ws://127.0.0.1:", 0), 0u);
    EXPECT_NE(listening["game server 1"], listening["game server 2"]);
    EXPECT_EQ(listening["resource server"].rfind("https://127.0.0.1:", 0), 0u);
    EXPECT_NE(listening["resource server"].find("/CheckClient.aspx"), std::string::npos);
    // file_size throws when the file does not exist, so a missing certificate fails the test as
    // well as an empty one.
    EXPECT_TRUE(std::filesystem::file_size(dir / "ca.pem") > 0);

    {
        game_test::CGameClient client(listening["game server 1"]);
        ASSERT_TRUE(client.Connect());
        const auto ack = client.Login();
        EXPECT_EQ(ack.ErrorCode, Osvek::NetworkCommon::EErrorCode::SUCCESS);
        EXPECT_GT(ack.PID, 0);
    }

    // The command-line client finds the game server through the resource server, as a person trying
    // the devserver by hand would: a new account first, then the same account with its saved key.
    const auto runCli = [](std::vector<std::string> args) {
        test_support::ChildProcess cli;
        std::vector<std::string> command{GAME_CLI_EXE};
        command.insert(command.end(), args.begin(), args.end());
        // An ASSERT macro returns without a value, which a lambda returning a pair does not allow,
        // so a failed start is only recorded here.
        EXPECT_TRUE(cli.Start(command));
        const int code = cli.Wait(std::chrono::steady_clock::now() + 60s);
        std::string output;
        for (const std::string& line : cli.Lines())
            output += line + "\n";
        return std::make_pair(code, output);
    };
    const std::string keyFile = (dir / "key").string();
    const std::vector<std::string> common{"--resource-server", listening["resource server"], "--ca-file",
                                          (dir / "ca.pem").string()};
    std::vector<std::string> first = common;
    // PID 0 asks for a new account, and its key goes to the file that the next run reads.
    first.insert(first.end(), {"--pid", "0", "--save-access-key", keyFile});
    const auto [newCode, newOutput] = runCli(first);
    ASSERT_EQ(newCode, 0) << newOutput;
    const auto pidAt = newOutput.find("PID ");
    ASSERT_NE(pidAt, std::string::npos) << newOutput;
    // Takes the digits after "PID ". With "PID 1000" at position 0 the first non-digit is at 8, so
    // the length is 8 - 0 - 4 = 4.
    const std::string pid =
        newOutput.substr(pidAt + 4, newOutput.find_first_not_of("0123456789", pidAt + 4) - pidAt - 4);
    ASSERT_FALSE(pid.empty()) << newOutput;
    std::string key;
    std::getline(std::ifstream(keyFile), key);
    // An empty key would be found at position 0 of any output, so the search below needs a real
    // one.
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(newOutput.find(key), std::string::npos) << "the access key must never be printed";

    std::vector<std::string> again = common;
    again.insert(again.end(), {"--pid", pid, "--access-key-file", keyFile});
    const auto [againCode, againOutput] = runCli(again);
    EXPECT_EQ(againCode, 0) << againOutput;
    EXPECT_NE(againOutput.find("PID " + pid), std::string::npos) << againOutput;
    EXPECT_EQ(againOutput.find(key), std::string::npos);

    { std::ofstream(keyFile, std::ios::trunc) << "not-the-key\n"; }
    // The arguments are those of the run that just succeeded; only the file's content changed, so
    // the refusal comes from the key.
    const auto [wrongCode, wrongOutput] = runCli(again);
    EXPECT_EQ(wrongCode, 1) << "a wrong key is refused: " << wrongOutput;

    devserver.Signal(SIGINT);
    EXPECT_EQ(devserver.Wait(std::chrono::steady_clock::now() + 15s), 0);
    // Calling back() on an empty list is undefined, so this has to stop the test first.
    ASSERT_FALSE(devserver.Lines().empty());
    EXPECT_EQ(devserver.Lines().back(), "devserver stopped");
    std::filesystem::remove_all(dir);
}

}  // namespace
