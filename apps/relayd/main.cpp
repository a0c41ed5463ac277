// The relay service on loopback: prints the name server's port and each region's ports, then serves
// until it is interrupted.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "servers/relay/RelayServer.h"

namespace {

constexpr const char* kUsage =
    "usage: relayd [--config FILE]\n"
    "  --config FILE   relay configuration in JSON (regions with ports, DelayMs, JitterMs, Enabled);\n"
    "                  default: regions kr, jp and eu on ports the system chooses\n"
    "Prints \"name-server HOST:PORT\" and \"region CODE HOST:PORT ping PORT\" lines, then serves until\n"
    "interrupted.\n";

volatile std::sig_atomic_t g_stop = 0;

}  // namespace

int main(int argc, char** argv) {
    relay::server::RelayConfig config = relay::server::RelayConfig::Default();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s", kUsage);
            return 0;
        }
        if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
            std::ifstream file(argv[++i], std::ios::binary);
            std::ostringstream text;
            text << file.rdbuf();
            std::string error;
            if (!file || !relay::server::RelayConfig::Parse(text.str(), config, error)) {
                std::fprintf(stderr, "relayd: %s: %s\n", argv[i], file ? error.c_str() : "cannot read");
                return 2;
            }
            continue;
        }
        std::fprintf(stderr, "relayd: unknown option %s\n%s", argv[i], kUsage);
        return 2;
    }
    relay::server::RelayServer server(config);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "relayd: %s\n", error.c_str());
        return 1;
    }
    std::printf("name-server %s:%u\n", config.Host.c_str(), server.NameServerPort());
    for (const auto& region : server.Config().Regions)
        std::printf("region %s %s:%u ping %u%s\n", region.Code.c_str(), config.Host.c_str(), region.Port,
                    region.PingPort, region.Enabled ? "" : " (off)");
    std::fflush(stdout);
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
    return 0;
}
