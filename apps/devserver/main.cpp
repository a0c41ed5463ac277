// The local peers in one process on loopback ports: two game-server instances sharing one account
// store (rooms found through the first are played on the second), the resource server over HTTPS
// with a throw-away certificate authority, the content host and the relay service. Prints where
// each listens and serves until Ctrl-C or SIGTERM.

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "net/engine/CProtocolMethodManager.h"
#include "servers/content/CContentHost.h"
#include "servers/game/CGameLogic.h"
#include "servers/game/CGameServer.h"
#include "servers/game/CGameWorld.h"
#include "servers/relay/RelayServer.h"
#include "servers/resource/CResourceServer.h"
#include "servers/resource/CTestCertificateAuthority.h"

namespace {

constexpr const char* Usage =
    "usage: devserver [--data DIR] [--content DIR] [--store FILE] [--ca-out FILE] [--host ADDRESS]\n"
    "\n"
    "Runs the local peers on loopback until Ctrl-C or SIGTERM and prints where each listens:\n"
    "two game servers sharing one account store (random rooms found through the first are played on\n"
    "the second), the resource server (HTTPS), the content host (HTTP) and the relay service.\n"
    "  --data DIR      the sample content set the game servers serve (default: the source tree's)\n"
    "  --content DIR   the built content folder the content host serves (default: the build's)\n"
    "  --store FILE    the account store (default: in memory, gone when the devserver stops)\n"
    "  --ca-out FILE   writes the certificate authority that clients must trust (PEM)\n"
    "  --host ADDRESS  the address every peer binds (default 127.0.0.1)\n"
    "  --help          this text\n";

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path data = GAME_DATA_DIR;
    std::filesystem::path content = GAME_CONTENT_DIR;
    std::filesystem::path store = ":memory:";
    std::filesystem::path caOut;
    std::string host = "127.0.0.1";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--data" && hasValue) {
            data = argv[++i];
        } else if (arg == "--content" && hasValue) {
            content = argv[++i];
        } else if (arg == "--store" && hasValue) {
            store = argv[++i];
        } else if (arg == "--ca-out" && hasValue) {
            caOut = argv[++i];
        } else if (arg == "--host" && hasValue) {
            host = argv[++i];
        } else {
            std::fprintf(stderr, "devserver: unknown or incomplete option %s (see --help)\n", argv[i]);
            return 2;
        }
    }

    std::string error;
    if (!VRAX::Engine::NetworkCommon::CProtocolMethodManager::Initialize(
            &servers::game::CGameLogic::ProtocolAssembly(), error)) {
        std::fprintf(stderr, "devserver: protocol registry: %s\n", error.c_str());
        return 1;
    }

    // Every thread the peers start inherits the blocked signals; the main thread waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        relay::server::RelayConfig relayConfig = relay::server::RelayConfig::Default();
        relayConfig.Host = host;
        relay::server::RelayServer relayServer(relayConfig);
        if (!relayServer.Start(error)) throw std::runtime_error("relay: " + error);

        servers::game::CGameWorldSettings worldSettings;
        worldSettings.ContentDir = data;
        worldSettings.StorePath = store;
        for (const auto& region : relayServer.Config().Regions)
            worldSettings.Rooms.RelayRegions.push_back(region.Code);
        servers::game::CGameWorld world(worldSettings);
        std::unique_ptr<servers::game::CGameServer> games[2];
        std::unique_ptr<servers::game::CGameLogic> logic[2];
        for (int i = 0; i < 2; ++i) {
            servers::game::CGameServerSettings settings;
            settings.Host = host;
            games[i] = std::make_unique<servers::game::CGameServer>(settings);
            logic[i] = std::make_unique<servers::game::CGameLogic>(world, *games[i]);
            games[i]->Start();
            logic[i]->Start();
        }
        logic[0]->SendMatchesTo(*logic[1]);

        servers::content::CContentHost contentHost(servers::content::CContentHostSettings{host, 0, content});
        contentHost.Start();

        const servers::resource::CTestCertificateAuthority authority;
        const auto issued = authority.IssueServerCertificate({"localhost"}, {host});
        servers::resource::CResourceServerSettings resourceSettings;
        resourceSettings.Host = host;
        resourceSettings.CertificatePem = issued.CertificatePem;
        resourceSettings.PrivateKeyPem = issued.PrivateKeyPem;
        resourceSettings.Answer.ServerGroupType = VRAX::Engine::NetworkCommon::EServerGroupType::Review;
        resourceSettings.Answer.ServerURL = logic[0]->Url();
        resourceSettings.Answer.RefsFileName = contentHost.BaseUrl() + "/refs/1001.refs";
        resourceSettings.Answer.AvFileName = contentHost.BaseUrl() + "/av/5.av";
        resourceSettings.Answer.LocalFileName = contentHost.BaseUrl() + "/loc/17.zip";
        resourceSettings.Answer.BaseAssetURL = contentHost.BaseUrl() + "/bundles";
        servers::resource::CResourceServer resource(resourceSettings);
        resource.Start();
        if (!caOut.empty()) {
            std::ofstream file(caOut, std::ios::binary | std::ios::trunc);
            file << authority.CertificatePem();
            if (!file) throw std::runtime_error("cannot write " + caOut.string());
        }

        std::printf("game server 1 listening on %s\n", logic[0]->Url().c_str());
        std::printf("game server 2 listening on %s\n", logic[1]->Url().c_str());
        std::printf("resource server listening on %s\n", resource.CheckUrl().c_str());
        std::printf("content host listening on %s serving %s\n", contentHost.BaseUrl().c_str(),
                    content.c_str());
        std::printf("relay name server listening on %s:%u\n", host.c_str(), relayServer.NameServerPort());
        for (const auto& region : relayServer.Config().Regions)
            std::printf("relay region %s listening on %s:%u ping %u\n", region.Code.c_str(), host.c_str(),
                        region.Port, region.PingPort);
        std::printf("devserver ready (Ctrl-C stops it)\n");
        std::fflush(stdout);

        int received = 0;
        sigwait(&signals, &received);
        std::printf("devserver stopping on %s\n", received == SIGINT ? "SIGINT" : "SIGTERM");
        std::fflush(stdout);
        resource.Stop();
        contentHost.Stop();
        for (int i = 0; i < 2; ++i) {
            logic[i]->Stop();
            games[i]->Stop();
        }
        relayServer.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "devserver: %s\n", e.what());
        return 1;
    }
    std::puts("devserver stopped");
    return 0;
}
