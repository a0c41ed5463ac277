// The local peers in one process on loopback ports: two game-server instances sharing one account
// store (rooms found through the first are played on the second), the resource server over HTTPS
// with a throw-away certificate authority, the content host and the relay service. Prints where
// each listens and serves until Ctrl-C or SIGTERM; SIGUSR1 stops the game servers alone.

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "apps/common/CommandLine.h"
#include "apps/common/DataFolders.h"
#include "servers/game/CGameLogic.h"
#include "servers/local/CLocalPeers.h"

int main(int argc, char** argv) {
    const app::DataFolders folders = app::FindDataFolders();
    servers::local::CLocalPeersSettings settings;
    settings.DataDir = folders.Data;
    settings.ContentDir = folders.Content;
    std::filesystem::path caOut;
    app::CommandLine cli(
        "devserver",
        "Runs the local peers on loopback until Ctrl-C or SIGTERM and prints where each listens: two game\n"
        "servers sharing one account store (random rooms found through the first are played on the second),\n"
        "the resource server (HTTPS), the content host (HTTP), the relay service and the voice service\n"
        "(control over TCP, audio over UDP). SIGUSR1 stops the two game servers and leaves the other peers\n"
        "running (\"game servers stopped\").");
    cli.add_option("--data", settings.DataDir, "the sample content set the game servers serve")
        ->capture_default_str()
        ->type_name("DIR");
    cli.add_option("--content", settings.ContentDir, "the built content folder the content host serves")
        ->capture_default_str()
        ->type_name("DIR");
    cli.add_option("--store", settings.StorePath,
                   "the account store (default: in memory, gone when the devserver stops)")
        ->type_name("FILE");
    cli.add_option("--ca-out", caOut, "writes the certificate authority that clients must trust (PEM)")
        ->type_name("FILE");
    cli.add_option("--host", settings.Host, "the address every peer binds")
        ->capture_default_str()
        ->type_name("ADDRESS");
    app::AddNumber(cli, "--reconnect-sec", settings.ReconnectSeconds, 1, 3600,
                   "how long a game server keeps a lost session for a resume")
        ->capture_default_str();
    std::int64_t startGold = 0;
    CLI::Option* startGoldOption =
        app::AddNumber(cli, "--start-gold", startGold, 0, 1000000000,
                       "the gold a new account starts with (default: the game server's)");
    app::AddNumber(cli, "--relay-delay", settings.RelayDelayMs, 0, 10000,
                   "added to every round trip through the relay")
        ->capture_default_str()
        ->type_name("MS");
    app::AddNumber(cli, "--relay-jitter", settings.RelayJitterMs, 0, 10000,
                   "up to this much more on each relayed message, drawn per message")
        ->capture_default_str()
        ->type_name("MS");
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    if (startGoldOption->count() > 0) settings.StartGold = startGold;

    // Every thread the peers start inherits the blocked signals; the main thread waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        servers::local::CLocalPeers peers(settings);
        peers.Start();
        if (!caOut.empty()) {
            std::ofstream file(caOut, std::ios::binary | std::ios::trunc);
            file << peers.CertificateAuthorityPem();
            if (!file) throw std::runtime_error("cannot write " + caOut.string());
        }
        for (const std::string& line : peers.ListeningLines())
            std::printf("%s\n", line.c_str());
        std::printf("devserver ready (Ctrl-C stops it)\n");
        std::fflush(stdout);

        int received = 0;
        for (;;) {
            sigwait(&signals, &received);
            if (received != SIGUSR1) break;
            peers.StopGameServers();
            std::printf("game servers stopped\n");
            std::fflush(stdout);
        }
        std::printf("devserver stopping on %s\n", received == SIGINT ? "SIGINT" : "SIGTERM");
        std::fflush(stdout);
        peers.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "devserver: %s\n", e.what());
        return app::ExitCode::Failure;
    }
    std::puts("devserver stopped");
    return 0;
}
