// The content host on its own: serves the built content folder over HTTP on loopback, prints where
// it listens and runs until its standard input closes or it is interrupted.
//
//   content_host_server [--root DIR] [--host ADDRESS] [--port N]

#include <csignal>
#include <cstdio>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "apps/common/CommandLine.h"
#include "apps/common/DataFolders.h"
#include "servers/content/CContentHost.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    servers::content::CContentHostSettings settings;
    settings.Root = app::FindDataFolders().Content;
    app::CommandLine cli(
        "content_host_server",
        "Serves the built content folder over HTTP, prints where it listens and runs until its "
        "standard input closes or it is interrupted.");
    cli.add_option("--root", settings.Root, "the content folder")->capture_default_str()->type_name("DIR");
    cli.add_option("--host", settings.Host, "the address to bind")
        ->capture_default_str()
        ->type_name("ADDRESS");
    app::AddNumber(cli, "--port", settings.Port, 0, 65535, "the port (0: a free port)")
        ->capture_default_str()
        ->type_name("PORT");
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    servers::content::CContentHost host(settings);
    try {
        host.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "content_host_server: %s\n", e.what());
        return app::ExitCode::Failure;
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
