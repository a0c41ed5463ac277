// The local game server as a program of its own: one instance with its game level and account store,
// serving on loopback until Ctrl-C or SIGTERM; prints where it listens.

#include <csignal>
#include <cstdio>
#include <string>

#include <memory>

#include "apps/common/CommandLine.h"
#include "apps/common/DataFolders.h"
#include "servers/game/CGameLogic.h"
#include "servers/game/CGameServer.h"
#include "servers/game/CGameWorld.h"

int main(int argc, char** argv) {
    servers::game::CGameServerSettings settings;
    servers::game::CGameWorldSettings worldSettings;
    worldSettings.ContentDir = app::FindDataFolders().Data;
    app::CommandLine cli("game_server",
                         "Runs the local game server over WebSocket until Ctrl-C, and prints the address it "
                         "listens on.");
    cli.add_option("--host", settings.Host, "address to bind")->capture_default_str()->type_name("ADDRESS");
    app::AddNumber(cli, "--port", settings.Port, 0, 65535, "port to bind (0: a free port)")
        ->capture_default_str()
        ->type_name("PORT");
    app::AddNumber(cli, "--ping-interval", settings.PingIntervalSec, 1, 3600, "ping period given to clients")
        ->capture_default_str()
        ->type_name("SECONDS");
    app::AddNumber(cli, "--budget", settings.TimeOutReConnectSec, 0, 65535,
                   "how long a lost session is kept for a reconnection")
        ->capture_default_str()
        ->type_name("SECONDS");
    cli.add_option("--data", worldSettings.ContentDir, "the sample content set")
        ->capture_default_str()
        ->type_name("DIR");
    cli.add_option("--store", worldSettings.StorePath, "the account store (default: in memory)")
        ->type_name("FILE");
    if (const auto exit = cli.Parse(argc, argv)) return *exit;

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the server's threads inherit the mask

    std::unique_ptr<servers::game::CGameWorld> world;
    try {
        world = std::make_unique<servers::game::CGameWorld>(worldSettings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "game_server: %s\n", e.what());
        return app::ExitCode::Failure;
    }
    servers::game::CGameServer server(settings);
    servers::game::CGameLogic logic(*world, server);
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "game_server: cannot listen on %s:%d: %s\n", settings.Host.c_str(),
                     settings.Port, e.what());
        return app::ExitCode::Failure;
    }
    logic.Start();
    std::printf("game server listening on %s\n", server.Url().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    logic.Stop();
    server.Stop();
    std::puts("game server stopped");
    return 0;
}
