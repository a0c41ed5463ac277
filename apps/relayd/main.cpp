// The relay service on loopback: prints the name server's port and each region's ports, then serves
// until it is interrupted.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "apps/common/CommandLine.h"
#include "servers/relay/RelayServer.h"

namespace {

// Runs the relay server as a console program. The configuration starts from the defaults, may be
// parsed from a JSON file, and is settled before the server is built from it. After the start the
// main thread prints the ports, then polls this flag, which the signal handlers set, and stops the
// server.
volatile std::sig_atomic_t g_stop = 0;

}  // namespace

int main(int argc, char** argv) {
    relay::server::RelayConfig config = relay::server::RelayConfig::Default();
    std::string configFile;
    app::CommandLine cli("relayd",
                         "The relay service on loopback. Prints \"name-server HOST:PORT\" and \"region CODE "
                         "HOST:PORT ping PORT\" lines, then serves until interrupted.");
    cli.add_option("--config", configFile,
                   "relay configuration in JSON (regions with ports, DelayMs, JitterMs, Enabled); default: "
                   "regions kr, jp and eu on ports the system chooses")
        ->type_name("FILE");
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    if (!configFile.empty()) {
        std::ifstream file(configFile, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        std::string error;
        // The stream is tested before Parse, so a file that could not be opened never reaches the
        // parser and gets the fixed message instead of an empty error text.
        if (!file || !relay::server::RelayConfig::Parse(text.str(), config, error)) {
            std::fprintf(stderr, "relayd: %s: %s\n", configFile.c_str(),
                         file ? error.c_str() : "cannot read");
            return app::ExitCode::Usage;
        }
    }
    relay::server::RelayServer server(config);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "relayd: %s\n", error.c_str());
        return app::ExitCode::Failure;
    }
    std::printf("name-server %s:%u\n", config.Host.c_str(), server.NameServerPort());
    for (const auto& region : server.Config().Regions)
        std::printf("region %s %s:%u ping %u%s\n", region.Code.c_str(), config.Host.c_str(), region.Port,
                    region.PingPort, region.Enabled ? "" : " (off)");
    // A piped stdout is block-buffered and the program now waits, so without the flush a reader
    // would not see the ports.
    std::fflush(stdout);
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    // The handlers just store the flag, so Stop runs here on the main thread, about 50 ms after
    // the signal at the latest.
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
    return 0;
}
