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

#include "servers/game/CGameLogic.h"
#include "servers/local/CLocalPeers.h"

namespace {

// Printed verbatim with fputs, so a percent sign needs no escaping. The option names here and the
// comparisons in main are separate lists: a new option has to be added to both.
constexpr const char* Usage =
    "usage: devserver [--data DIR] [--content DIR] [--store FILE] [--ca-out FILE] [--host ADDRESS]\n"
    "                 [--reconnect-sec N] [--start-gold N] [--relay-delay MS] [--relay-jitter MS]\n"
    "\n"
    "Runs the local peers on loopback until Ctrl-C or SIGTERM and prints where each listens:\n"
    "two game servers sharing one account store (random rooms found through the first are played on\n"
    "the second), the resource server (HTTPS), the content host (HTTP), the relay service and the\n"
    "voice service (control over TCP, audio over UDP).\n"
    "SIGUSR1 stops the two game servers and leaves the other peers running (\"game servers stopped\").\n"
    "  --data DIR         the sample content set the game servers serve (default: the source tree's)\n"
    "  --content DIR      the built content folder the content host serves (default: the build's)\n"
    "  --store FILE       the account store (default: in memory, gone when the devserver stops)\n"
    "  --ca-out FILE      writes the certificate authority that clients must trust (PEM)\n"
    "  --host ADDRESS     the address every peer binds (default 127.0.0.1)\n"
    "  --reconnect-sec N  how long a game server keeps a lost session for a resume (default 30)\n"
    "  --start-gold N     the gold a new account starts with (default: the game server's)\n"
    "  --relay-delay MS   added to every round trip through the relay (default 0)\n"
    "  --relay-jitter MS  up to this much more on each relayed message, drawn per message (default 0)\n"
    "  --help             this text\n";

}  // namespace

// Reads the options, blocks the signals, starts the peers and then sits in sigwait until told to
// stop. The exit code is 0 after --help or an ordinary stop, 1 when an exception came out of the
// peers or the certificate write, and 2 for a bad command line.
int main(int argc, char** argv) {
    servers::local::CLocalPeersSettings settings;
    settings.DataDir = GAME_DATA_DIR;
    settings.ContentDir = GAME_CONTENT_DIR;
    std::filesystem::path caOut;
    // Options are taken from left to right, and a branch that needs a value steps over it with
    // ++i. With "--store" as the last argument hasValue is false, so no branch matches and the
    // final else reports it as incomplete. A repeated option overwrites the earlier value, and
    // --help ends the program where it is met, so a bad option before it is reported first.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--data" && hasValue) {
            settings.DataDir = argv[++i];
        } else if (arg == "--content" && hasValue) {
            settings.ContentDir = argv[++i];
        } else if (arg == "--store" && hasValue) {
            settings.StorePath = argv[++i];
        } else if (arg == "--ca-out" && hasValue) {
            caOut = argv[++i];
        } else if (arg == "--host" && hasValue) {
            settings.Host = argv[++i];
        } else if (arg == "--reconnect-sec" && hasValue) {
            // strtol leaves end at the first character it did not read: "30s" stops at the s and
            // is refused. Text without digits gives 0, below the minimum of 1, and a number too
            // large for long is clamped to its limit, far above 3600.
            char* end = nullptr;
            const long seconds = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || seconds < 1 || seconds > 3600) {
                std::fprintf(stderr, "devserver: --reconnect-sec must be between 1 and 3600\n");
                return 2;
            }
            settings.ReconnectSeconds = static_cast<std::int32_t>(seconds);
        } else if (arg == "--start-gold" && hasValue) {
            char* end = nullptr;
            const long long gold = std::strtoll(argv[++i], &end, 10);
            if (*end != '\0' || gold < 0 || gold > 1000000000) {
                std::fprintf(stderr, "devserver: --start-gold must be between 0 and 1000000000\n");
                return 2;
            }
            settings.StartGold = gold;
        } else if ((arg == "--relay-delay" || arg == "--relay-jitter") && hasValue) {
            char* end = nullptr;
            const long ms = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || ms < 0 || ms > 10000) {
                // The value was taken with ++i, so argv[i - 1] is the option name again and one
                // message serves both relay options.
                std::fprintf(stderr, "devserver: %s must be between 0 and 10000\n", argv[i - 1]);
                return 2;
            }
            (arg == "--relay-delay" ? settings.RelayDelayMs : settings.RelayJitterMs) = static_cast<std::int32_t>(ms);
        } else {
            std::fprintf(stderr, "devserver: unknown or incomplete option %s (see --help)\n", argv[i]);
            return 2;
        }
    }

    // Every thread the peers start inherits the blocked signals; the main thread waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    // This has to come before the peers exist, since sigwait needs the signals blocked and a
    // thread started earlier could still take one with its default action, ending the process. A
    // signal that arrives during Start stays pending and is picked up by the first sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        servers::local::CLocalPeers peers(settings);
        peers.Start();
        if (!caOut.empty()) {
            // The file is written after Start and before the ready line, so a script that waits
            // for that line finds the certificate in place. A failed open leaves the stream in its
            // error state, which the check after the write also sees.
            std::ofstream file(caOut, std::ios::binary | std::ios::trunc);
            file << peers.CertificateAuthorityPem();
            if (!file) throw std::runtime_error("cannot write " + caOut.string());
        }
        for (const std::string& line : peers.ListeningLines())
            std::printf("%s\n", line.c_str());
        std::printf("devserver ready (Ctrl-C stops it)\n");
        // Output to a pipe is buffered in blocks, so without the flush a parent process waiting
        // for the ready line would not see it while the loop below sleeps.
        std::fflush(stdout);

        int received = 0;
        for (;;) {
            // Takes one pending signal per call. Several SIGUSR1 that arrive before the next call
            // count as one, while later ones call StopGameServers again, so that method and the
            // final Stop have to cope with game servers that are already stopped.
            sigwait(&signals, &received);
            if (received != SIGUSR1) break;
            peers.StopGameServers();
            std::printf("game servers stopped\n");
            std::fflush(stdout);
        }
        std::printf("devserver stopping on %s\n", received == SIGINT ? "SIGINT" : "SIGTERM");
        std::fflush(stdout);
        // Stopped explicitly inside the try, so that a failure here is reported with exit code 1
        // and the last line is printed after the peers are gone.
        peers.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "devserver: %s\n", e.what());
        return 1;
    }
    std::puts("devserver stopped");
    return 0;
}
