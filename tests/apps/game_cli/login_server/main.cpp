// A game server for the command-line client's tests: the scripted login of tests/support on the real
// connection level, on a free loopback port. Prints "listening <url>" and serves until it is killed.

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "net/engine/CProtocolMethodManager.h"
#include "net/protocol/CNetworkManager.h"
#include "tests/support/ScriptedGameServer.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::puts(
                "usage: game_cli_login_server\n\nServes scripted logins on a free loopback port until "
                "killed.");
            return 0;
        }
        std::fprintf(stderr, "game_cli_login_server: unknown argument '%s'\n", argv[i]);
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    test_support::ScriptedGameServer server;
    std::printf("listening %s\n", server.Url().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    return 0;
}
