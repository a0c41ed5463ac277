#pragma once
// The local peers as one set on loopback ports: two game-server instances sharing one account store
// (random rooms found through the first are played on the second), the resource server over HTTPS
// with a throw-away certificate authority, the content host, the relay service and the voice service. The
// devserver hosts them in a process of their own; the client can host them in its own process.
//
// The protocol registry is the caller's: the servers only ask it which ids are numbered, which the
// game server's and the client's modules answer alike.
//
// Every peer runs on a thread of its own, or all of them on one loop that the caller runs (a whole
// match in one test process): then Start binds every port and returns, nothing is served until the
// caller polls the loop, and the caller calls Start and Stop from the loop's thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/engine/NetClock.h"
#include "servers/relay/RelayConfig.h"

namespace boost::asio {
class io_context;
}

namespace servers::local {

struct CLocalPeersSettings {
    /// The sample content set the game servers rule by.
    std::filesystem::path DataDir;
    /// The built content folder the content host serves.
    std::filesystem::path ContentDir;
    /// The account store; ":memory:" keeps it for the life of the peers only.
    std::filesystem::path StorePath = ":memory:";
    /// The address every peer binds.
    std::string Host = "127.0.0.1";
    /// How long the game servers keep a lost session for its client to resume it, in seconds.
    std::int32_t ReconnectSeconds = 30;
    /// The gold a new account starts with; none: the game server's own default.
    std::optional<std::int64_t> StartGold;
    /// Added to every round trip through the relay, in ms, in every region.
    std::int32_t RelayDelayMs = 0;
    /// Up to this much more on each message the relay sends, in ms, drawn per message.
    std::int32_t RelayJitterMs = 0;
    /// When set, every peer runs on this loop instead of threads of their own; the caller keeps it
    /// alive until the peers are stopped and their handlers have run (or the loop is destroyed).
    boost::asio::io_context* Loop = nullptr;
    /// The clock of the peers' times (the game servers' and their rooms', the relay's); the machine's
    /// when null. Their loop timers read the loop clock, which the caller drives with the same clock.
    const VRAX::Engine::NetworkCommon::INetClock* Clock = nullptr;
};

class CLocalPeers {
public:
    static constexpr int kGameServerCount = 2;

    explicit CLocalPeers(CLocalPeersSettings settings);
    ~CLocalPeers();
    CLocalPeers(const CLocalPeers&) = delete;
    CLocalPeers& operator=(const CLocalPeers&) = delete;

    /// Starts every peer (on the loop: binds every port); throws std::runtime_error with the peer's
    /// name when one cannot start, and then leaves none running.
    void Start();
    /// Stops every peer still running; safe to call twice.
    void Stop() noexcept;
    /// Stops the game servers only, as when they go down while the rest stays up.
    void StopGameServers() noexcept;

    [[nodiscard]] bool IsRunning() const noexcept;
    [[nodiscard]] std::string GameServerUrl(int index) const;
    [[nodiscard]] std::string ResourceCheckUrl() const;
    [[nodiscard]] std::string ContentBaseUrl() const;
    /// The HTTPS host of the legal texts ("/eula_page/..."), certified by the same authority.
    [[nodiscard]] std::string LegalTextBaseUrl() const;
    [[nodiscard]] const std::string& CertificateAuthorityPem() const;
    [[nodiscard]] std::uint16_t RelayNameServerPort() const;
    /// The voice service's control port (its audio port is in its listening line).
    [[nodiscard]] std::uint16_t VoiceControlPort() const;
    [[nodiscard]] const relay::server::RelayConfig& RelayConfig() const;
    [[nodiscard]] const CLocalPeersSettings& Settings() const noexcept { return m_Settings; }
    /// One "<peer> listening on <address>" line per peer, in a fixed order.
    [[nodiscard]] std::vector<std::string> ListeningLines() const;

private:
    struct Running;
    CLocalPeersSettings m_Settings;
    std::unique_ptr<Running> m_Running;
};

}  // namespace servers::local
