// The local game server as a program of its own: serves on loopback until Ctrl-C or SIGTERM and
// prints where it listens.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolMethodManager.h"
#include "servers/game/CGameServer.h"

namespace {

void PrintHelp() {
    std::puts(
        "usage: game_server [--host ADDRESS] [--port PORT] [--ping-interval SECONDS] [--budget SECONDS]\n"
        "\n"
        "Runs the local game server over WebSocket until Ctrl-C, and prints the address it listens on.\n"
        "  --host ADDRESS          address to bind (default 127.0.0.1)\n"
        "  --port PORT             port to bind (default 0: a free port)\n"
        "  --ping-interval SECONDS ping period given to clients (default 3)\n"
        "  --budget SECONDS        how long a lost session is kept for a reconnection (default 30)\n"
        "  --help                  this text");
}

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
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int number = 0;
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--host" && hasValue) {
            settings.Host = argv[++i];
        } else if (arg == "--port" && hasValue && ReadNumber(argv[i + 1], number)) {
            settings.Port = number;
            ++i;
        } else if (arg == "--ping-interval" && hasValue && ReadNumber(argv[i + 1], number) && number > 0) {
            settings.PingIntervalSec = number;
            ++i;
        } else if (arg == "--budget" && hasValue && ReadNumber(argv[i + 1], number)) {
            settings.TimeOutReConnectSec = number;
            ++i;
        } else {
            std::fprintf(stderr, "game_server: unknown or incomplete argument '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }

    static const VRAX::Engine::NetworkCommon::CProtocolAssembly module{"GameServer", {}, {}};
    std::string error;
    if (!VRAX::Engine::NetworkCommon::CProtocolMethodManager::Initialize(&module, error)) {
        std::fprintf(stderr, "game_server: protocol registry: %s\n", error.c_str());
        return 1;
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the server's threads inherit the mask

    servers::game::CGameServer server(settings);
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "game_server: cannot listen on %s:%d: %s\n", settings.Host.c_str(), settings.Port, e.what());
        return 1;
    }
    std::printf("game server listening on %s\n", server.Url().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    std::puts("game server stopped");
    return 0;
}
