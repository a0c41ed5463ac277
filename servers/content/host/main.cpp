// The content host on its own: serves the built content folder over HTTP on loopback, prints where
// it listens and runs until its standard input closes or it is interrupted.
//
//   content_host_server [--root DIR] [--host ADDRESS] [--port N]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "servers/content/CContentHost.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

void PrintHelp() {
    std::printf(
        "usage: content_host_server [--root DIR] [--host ADDRESS] [--port N]\n"
        "Serves the table archive (/refs/), the asset lists (/av/), the bundles (/bundles/<version>/)\n"
        "and the localisation archive (/loc/) of DIR over HTTP until stdin closes or SIGINT/SIGTERM.\n"
        "  --root DIR      the content folder (default: the build's content folder)\n"
        "  --host ADDRESS  the address to bind (default 127.0.0.1)\n"
        "  --port N        the port (default 0: a free port)\n");
}

}  // namespace

int main(int argc, char** argv) {
    servers::content::CContentHostSettings settings;
    settings.Root = GAME_CONTENT_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--root" && hasValue) {
            settings.Root = argv[++i];
        } else if (arg == "--host" && hasValue) {
            settings.Host = argv[++i];
        } else if (arg == "--port" && hasValue) {
            settings.Port = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "content_host_server: unknown argument %s (try --help)\n", arg.c_str());
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    servers::content::CContentHost host(settings);
    try {
        host.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "content_host_server: %s\n", e.what());
        return 1;
    }
    std::printf("content host listening on %s serving %s\n", host.BaseUrl().c_str(), settings.Root.c_str());
    std::fflush(stdout);
    char buffer[256];
    while (!g_stop) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 200) > 0) {
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
        }
    }
    host.Stop();
    return 0;
}
