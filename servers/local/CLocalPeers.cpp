/*
 * Runs a complete set of local servers inside one process: relay, game instances over one shared
 * world, content host, resource server, voice server and legal text host. Start builds them in an
 * order where later servers are configured with the regions, addresses and certificate of earlier
 * ones, and publishes the set only when the last one is up. Until then, and again after Stop, the
 * address and configuration getters throw. The game servers can also be stopped on their own while
 * the rest go on serving.
 */
#include "servers/local/CLocalPeers.h"

#include <httplib.h>

#include <functional>
#include <stdexcept>

#include "servers/content/CContentHost.h"
#include "servers/game/CGameLogic.h"
#include "servers/game/CGameServer.h"
#include "servers/game/CGameWorld.h"
#include "servers/relay/RelayServer.h"
#include "servers/resource/CResourceServer.h"
#include "servers/resource/CTestCertificateAuthority.h"
#include "servers/voice/VoiceServer.h"

namespace servers::local {

// Everything that exists between Start and Stop. Members are destroyed in reverse order, so each
// Logic goes before the Games and World it was built on; keep that declaration order.
struct CLocalPeers::Running {
    std::unique_ptr<relay::server::RelayServer> Relay;
    std::unique_ptr<game::CGameWorld> World;
    std::unique_ptr<game::CGameServer> Games[kGameServerCount];
    std::unique_ptr<game::CGameLogic> Logic[kGameServerCount];
    // Kept as text so that the addresses can still be asked for after the game servers have
    // stopped.
    std::string GameUrls[kGameServerCount];
    // Set once every instance has started, and cleared by the first StopGames.
    bool GamesRunning = false;
    std::unique_ptr<content::CContentHost> ContentHost;
    std::unique_ptr<content::CContentHost> LegalTextHost;
    resource::CTestCertificateAuthority Authority;
    std::unique_ptr<resource::CResourceServer> Resource;
    std::unique_ptr<voice::server::VoiceServer> Voice;

    // Reached from StopGameServers and again from the destructor; the flag makes the second call
    // do nothing. Within an instance the logic stops before the server it works through.
    void StopGames() noexcept {
        if (!GamesRunning) return;
        GamesRunning = false;
        for (int i = 0; i < kGameServerCount; ++i) {
            if (Logic[i]) Logic[i]->Stop();
            if (Games[i]) Games[i]->Stop();
        }
    }
    // The null checks matter when Start throws halfway: the set is then destroyed with its later
    // members still empty. The resource server goes first, as its answer points clients at the
    // content host and the game server.
    ~Running() {
        if (Resource) Resource->Stop();
        if (ContentHost) ContentHost->Stop();
        if (LegalTextHost) LegalTextHost->Stop();
        StopGames();
        if (Relay) Relay->Stop();
        if (Voice) Voice->Stop();
    }
};

CLocalPeers::CLocalPeers(CLocalPeersSettings settings) : m_Settings(std::move(settings)) {}

CLocalPeers::~CLocalPeers() {
    Stop();
}

void CLocalPeers::Start() {
    // A second Start while running keeps the existing servers and their addresses.
    if (m_Running) return;
    // Built in a local first, so an exception below leaves m_Running null and unwinding destroys
    // the partial set.
    auto running = std::make_unique<Running>();
    const std::string& host = m_Settings.Host;

    relay::server::RelayConfig relayConfig = relay::server::RelayConfig::Default();
    relayConfig.Host = host;
    for (relay::server::RegionConfig& region : relayConfig.Regions) {
        region.DelayMs = m_Settings.RelayDelayMs;
        region.JitterMs = m_Settings.RelayJitterMs;
    }
    // Stays empty when the settings give no clock.
    std::function<std::int64_t()> relayClock;
    if (const VRAX::Engine::NetworkCommon::INetClock* clock = m_Settings.Clock) {
        // The relay gets milliseconds counted from this moment, starting at 0, instead of absolute
        // ticks. The lambda holds the clock by raw pointer, so the clock must outlive the running
        // relay.
        const VRAX::Engine::NetworkCommon::DateTime origin = clock->UtcNow();
        relayClock = [clock, origin] {
            return (clock->UtcNow().Ticks - origin.Ticks) /
                   VRAX::Engine::NetworkCommon::DateTime::TicksPerMillisecond;
        };
    }
    running->Relay =
        std::make_unique<relay::server::RelayServer>(relayConfig, std::move(relayClock), m_Settings.Loop);
    std::string error;
    // The relay reports failure through a bool and a text, turned here into an exception so that a
    // caller of Start has one way to see errors.
    if (!running->Relay->Start(error)) throw std::runtime_error("relay: " + error);

    game::CGameWorldSettings worldSettings;
    worldSettings.ContentDir = m_Settings.DataDir;
    worldSettings.StorePath = m_Settings.StorePath;
    // Left unset, the lobby's own default stands.
    if (m_Settings.StartGold) worldSettings.Lobby.StartGold = *m_Settings.StartGold;
    worldSettings.Clock = m_Settings.Clock;
    // Limits rooms to regions this relay really has. An empty list would accept any region name.
    for (const auto& region : running->Relay->Config().Regions)
        worldSettings.Rooms.RelayRegions.push_back(region.Code);
    // One world for all instances, so they work on the same accounts and rooms.
    running->World = std::make_unique<game::CGameWorld>(worldSettings);
    for (int i = 0; i < kGameServerCount; ++i) {
        game::CGameServerSettings settings;
        settings.Host = host;
        settings.TimeOutReConnectSec = m_Settings.ReconnectSeconds;
        settings.Clock = m_Settings.Clock;
        settings.Loop = m_Settings.Loop;
        running->Games[i] = std::make_unique<game::CGameServer>(settings);
        running->Logic[i] = std::make_unique<game::CGameLogic>(*running->World, *running->Games[i]);
        running->Games[i]->Start();
        running->Logic[i]->Start();
        // Read only after the start, because no port is chosen in the settings above.
        running->GameUrls[i] = running->Logic[i]->Url();
    }
    running->GamesRunning = true;
    // Needs both instances started. Rooms opened through the first are hosted by the second, so a
    // client has to change servers to join its match.
    running->Logic[0]->SendMatchesTo(*running->Logic[1]);

    content::CContentHostSettings contentSettings{host, 0, m_Settings.ContentDir};
    contentSettings.Loop = m_Settings.Loop;
    running->ContentHost = std::make_unique<content::CContentHost>(contentSettings);
    running->ContentHost->Start();

    // The certificate names both "localhost" and the bind address, so a client may connect by
    // either. The legal text host uses the same pair further down.
    const auto issued = running->Authority.IssueServerCertificate({"localhost"}, {host});
    resource::CResourceServerSettings resourceSettings;
    resourceSettings.Host = host;
    resourceSettings.CertificatePem = issued.CertificatePem;
    resourceSettings.PrivateKeyPem = issued.PrivateKeyPem;
    resourceSettings.Loop = m_Settings.Loop;
    const std::string base = running->ContentHost->BaseUrl();
    resourceSettings.Answer.ServerGroupType = VRAX::Engine::NetworkCommon::EServerGroupType::Review;
    // Clients are sent to the first instance only; they learn of the second from the answer to a
    // room search.
    resourceSettings.Answer.ServerURL = running->GameUrls[0];
    resourceSettings.Answer.RefsFileName = base + "/refs/1001.refs";
    resourceSettings.Answer.AvFileName = base + "/av/5.av";
    resourceSettings.Answer.LocalFileName = base + "/loc/17.zip";
    resourceSettings.Answer.BaseAssetURL = base + "/bundles";
    running->Resource = std::make_unique<resource::CResourceServer>(resourceSettings);
    running->Resource->Start();

    voice::server::VoiceServerSettings voiceSettings;
    voiceSettings.Host = host;
    voiceSettings.Loop = m_Settings.Loop;
    running->Voice = std::make_unique<voice::server::VoiceServer>(voiceSettings);
    if (!running->Voice->Start(error)) throw std::runtime_error(error);
    // The legal texts of the sample set, over HTTPS with a certificate of the same authority.
    content::CContentHostSettings legalSettings{host, 0, m_Settings.DataDir, {}};
    legalSettings.Loop = m_Settings.Loop;
    // Captures the certificate and key by value, so the factory does not depend on this function's
    // locals whenever the host calls it.
    legalSettings.MakeTlsServer = [issued] {
        return resource::MakeTlsServer(issued.CertificatePem, issued.PrivateKeyPem);
    };
    running->LegalTextHost = std::make_unique<content::CContentHost>(legalSettings);
    running->LegalTextHost->Start();
    // The last step, after everything that can throw.
    m_Running = std::move(running);
}

// Destroying the set stops its servers. Without a running set this does nothing, and a later Start
// builds a new one.
void CLocalPeers::Stop() noexcept {
    m_Running.reset();
}

// The set itself stays, so IsRunning remains true and Start does nothing until Stop has been
// called.
void CLocalPeers::StopGameServers() noexcept {
    if (m_Running) m_Running->StopGames();
}

bool CLocalPeers::IsRunning() const noexcept {
    return m_Running != nullptr;
}

namespace {
// Shared by the getters to report a call made outside Start and Stop, as opposed to the
// out_of_range for a bad index.
[[noreturn]] void NotRunning() {
    throw std::logic_error("the local peers are not running");
}
}  // namespace

// The index counts from 0, while ListeningLines prints it from 1: index 0 is "game server 1".
std::string CLocalPeers::GameServerUrl(int index) const {
    if (!m_Running) NotRunning();
    if (index < 0 || index >= kGameServerCount) throw std::out_of_range("no such game server");
    return m_Running->GameUrls[index];
}

std::string CLocalPeers::ResourceCheckUrl() const {
    if (!m_Running) NotRunning();
    return m_Running->Resource->CheckUrl();
}

std::string CLocalPeers::ContentBaseUrl() const {
    if (!m_Running) NotRunning();
    return m_Running->ContentHost->BaseUrl();
}

std::string CLocalPeers::LegalTextBaseUrl() const {
    if (!m_Running) NotRunning();
    return m_Running->LegalTextHost->BaseUrl();
}

// The reference points into the running set and dangles after Stop; copy the text to keep it
// longer. A client needs this authority to verify the resource and legal text hosts.
const std::string& CLocalPeers::CertificateAuthorityPem() const {
    if (!m_Running) NotRunning();
    return m_Running->Authority.CertificatePem();
}

std::uint16_t CLocalPeers::RelayNameServerPort() const {
    if (!m_Running) NotRunning();
    return m_Running->Relay->NameServerPort();
}

std::uint16_t CLocalPeers::VoiceControlPort() const {
    if (!m_Running) NotRunning();
    return m_Running->Voice->ControlPort();
}

// Also a reference into the running set, valid until Stop.
const relay::server::RelayConfig& CLocalPeers::RelayConfig() const {
    if (!m_Running) NotRunning();
    return m_Running->Relay->Config();
}

// Start-up report, one line per game server and relay region and one for each other server. It
// goes through the same getters, so it throws when nothing is running.
std::vector<std::string> CLocalPeers::ListeningLines() const {
    if (!m_Running) NotRunning();
    const std::string& host = m_Settings.Host;
    std::vector<std::string> lines;
    for (int i = 0; i < kGameServerCount; ++i)
        lines.push_back("game server " + std::to_string(i + 1) + " listening on " + m_Running->GameUrls[i]);
    lines.push_back("resource server listening on " + ResourceCheckUrl());
    lines.push_back("content host listening on " + ContentBaseUrl() + " serving " +
                    m_Settings.ContentDir.string());
    lines.push_back("legal text host listening on " + LegalTextBaseUrl() + " serving " +
                    (m_Settings.DataDir / "eula_page").string());
    lines.push_back("relay name server listening on " + host + ":" + std::to_string(RelayNameServerPort()));
    for (const auto& region : RelayConfig().Regions)
        lines.push_back("relay region " + region.Code + " listening on " + host + ":" +
                        std::to_string(region.Port) + " ping " + std::to_string(region.PingPort));
    lines.push_back(m_Running->Voice->ListeningLine());
    return lines;
}

}  // namespace servers::local
