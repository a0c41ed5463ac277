// The local game server as a program of its own: one instance with its game level and account store,
// serving on loopback until Ctrl-C or SIGTERM; prints where it listens.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <memory>

#include "servers/game/CGameLogic.h"
#include "servers/game/CGameServer.h"
#include "servers/game/CGameWorld.h"

namespace {

void PrintHelp() {
    std::puts(
        "usage: game_server [--host ADDRESS] [--port PORT] [--ping-interval SECONDS] [--budget SECONDS]\n"
        "                   [--data DIR] [--store FILE]\n"
        "\n"
        "Runs the local game server over WebSocket until Ctrl-C, and prints the address it listens on.\n"
        "  --host ADDRESS          address to bind (default 127.0.0.1)\n"
        "  --port PORT             port to bind (default 0: a free port)\n"
        "  --ping-interval SECONDS ping period given to clients (default 3)\n"
        "  --budget SECONDS        how long a lost session is kept for a reconnection (default 30)\n"
        "  --data DIR              the sample content set (default: the source tree's data/content)\n"
        "  --store FILE            the account store (default: in memory)\n"
        "  --help                  this text");
}

// Base-10 parse that accepts a value only if the whole text is used and it lies in 0 to 65535, a
// bound shared by ports and seconds. "80x" stops at the x and fails, "70000" fails the range, and
// an empty text fails because strtol moves nowhere. On failure `out` keeps its value.
bool ReadNumber(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    servers::game::CGameServerSettings settings;
    servers::game::CGameWorldSettings worldSettings;
    worldSettings.ContentDir = GAME_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option in last place has no value, so its branch is skipped and the final else
        // reports it with exit code 2.
        const bool hasValue = i + 1 < argc;
        int number = 0;
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--host" && hasValue) {
            settings.Host = argv[++i];
        } else if (arg == "--port" && hasValue && ReadNumber(argv[i + 1], number)) {
            // The condition has already parsed argv[i + 1], so the index moves on only once the
            // number is good. With "--port abc" the final else still sees argv[i] as "--port" and
            // names the option, not the value.
            settings.Port = number;
            ++i;
        } else if (arg == "--ping-interval" && hasValue && ReadNumber(argv[i + 1], number) && number > 0) {
            // Zero is refused here, unlike for the port and the budget.
            settings.PingIntervalSec = number;
            ++i;
        } else if (arg == "--data" && hasValue) {
            worldSettings.ContentDir = argv[++i];
        } else if (arg == "--store" && hasValue) {
            worldSettings.StorePath = argv[++i];
        } else if (arg == "--budget" && hasValue && ReadNumber(argv[i + 1], number)) {
            settings.TimeOutReConnectSec = number;
            ++i;
        } else {
            std::fprintf(stderr, "game_server: unknown or incomplete argument '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }

    // Blocking must come before anything below can create a thread. A thread started with the
    // signals unblocked could take SIGINT with its default action and end the process before the
    // Stop calls. A signal that arrives during start-up stays pending until sigwait takes it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the server's threads inherit the mask

    // Declared ahead of the server and the logic so that it is destroyed after both, since the
    // logic is built on a reference to it.
    std::unique_ptr<servers::game::CGameWorld> world;
    try {
        world = std::make_unique<servers::game::CGameWorld>(worldSettings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "game_server: %s\n", e.what());
        return 1;
    }
    servers::game::CGameServer server(settings);
    servers::game::CGameLogic logic(*world, server);
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "game_server: cannot listen on %s:%d: %s\n", settings.Host.c_str(),
                     settings.Port, e.what());
        return 1;
    }
    logic.Start();
    std::printf("game server listening on %s\n", server.Url().c_str());
    // Output to a pipe or file is block-buffered, so without the flush a parent process waiting
    // for the address would not see it while the server runs.
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    // Reverse of the start order: the logic stops while its server is still up.
    logic.Stop();
    server.Stop();
    std::puts("game server stopped");
    return 0;
}
