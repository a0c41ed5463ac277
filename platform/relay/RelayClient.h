#pragma once
// The relay and matchmaking client: the name server (region list and pings), a region's master
// server (login with a nickname), rooms joined or created by name, reconnect and rejoin, the
// disconnect cause, keep-alives and traffic counters; inside a room it carries the lockstep session
// for RelayTransport. Nothing runs by itself: Service(), called once a frame, sends and receives,
// and every callback fires inside it on the caller's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/relay/Protocol.h"
#include "platform/relay/RegionHandler.h"

namespace relay {

/// How a connection is made; each connection works on its own copy.
struct AppSettings {
    std::string AppVersion = "1.0";
    std::string FixedRegion;
    bool UseNameServer = true;
    /// The name server, or the region's master server when the name server is not used.
    std::string Server = "127.0.0.1";
    uint16_t Port = 0;
    std::string Protocol = "tcp";
};

/// The room options of a join-or-create request.
struct EnterRoomParams {
    std::string RoomName;
    bool IsVisible = true;
    uint8_t MaxPlayers = 0;
    std::vector<std::string> Plugins;
    int32_t PlayerTtlMs = 0;
    int32_t EmptyRoomTtlMs = 0;
    std::vector<RoomProperty> CustomRoomProperties;
};

struct RoomInfo {
    std::string Name;
    uint8_t MaxPlayers = 0;
    int32_t PlayerTtlMs = 0;
    int32_t EmptyRoomTtlMs = 0;
    int32_t MasterActorNr = 0;
    std::vector<ActorInfo> Actors;
    std::vector<RoomProperty> Properties;
};

enum class ClientState {
    Disconnected,
    ConnectingToNameServer,
    ConnectedToNameServer,
    ConnectingToMasterServer,
    Authenticating,
    ConnectedToMasterServer,
    Joining,
    Joined,
};
enum class ServerConnection { None, NameServer, MasterServer, GameServer };

/// Targets of the client's callbacks; every operation has an empty default.
class IRelayCallbacks {
public:
    virtual ~IRelayCallbacks() = default;
    virtual void OnConnected() {}
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause cause) { (void)cause; }
    virtual void OnRegionListReceived(RegionHandler& regions) { (void)regions; }
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(int16_t code, const std::string& message) { (void)code, (void)message; }
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(int16_t code, const std::string& message) { (void)code, (void)message; }
    virtual void OnJoinRandomFailed(int16_t code, const std::string& message) { (void)code, (void)message; }
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const ActorInfo& actor) { (void)actor; }
    virtual void OnPlayerLeftRoom(int32_t actorNr, bool inactive) { (void)actorNr, (void)inactive; }
    virtual void OnMasterClientSwitched(int32_t actorNr) { (void)actorNr; }
};

/// What the lockstep session inside the room receives (RelayTransport).
class ISessionHandler {
public:
    virtual ~ISessionHandler() = default;
    virtual void OnSessionStart(const SessionStartMsg& start) = 0;
    virtual void OnTickConfirmed(TickConfirmedMsg& tick) = 0;
    virtual void OnTimeHint(int32_t lateByTicks) = 0;
    virtual void OnChecksumError(int32_t tick) = 0;
    virtual void OnPluginDisconnect(const std::string& reason) = 0;
};

class RelayClient {
public:
    static constexpr int64_t kKeepAliveMs = 250;
    static constexpr int64_t kTimeoutMs = 5000;
    static constexpr int64_t kConnectTimeoutMs = 5000;

    /// `clock` gives milliseconds; the default is the steady clock.
    explicit RelayClient(std::function<int64_t()> clock = {});
    ~RelayClient();
    RelayClient(const RelayClient&) = delete;
    RelayClient& operator=(const RelayClient&) = delete;

    /// Connects to the name server of the settings and stays there with the region list.
    bool ConnectToNameServer(const AppSettings& settings);
    /// Connects to the settings' fixed region: through the name server when it is used (or no
    /// region list is held), else straight to that region's master from the held list (or to the
    /// settings' server when the list does not have it); ends on that region's master.
    bool ConnectUsingSettings(const AppSettings& settings);
    /// Asks the master to join the named room or create it; false when not ready for it.
    bool OpJoinOrCreateRoom(const EnterRoomParams& params);
    /// Leaves the room, staying on the master.
    bool OpLeaveRoom(bool becomeInactive);
    /// After a lost connection: connects to the last master again and rejoins the last room, keeping
    /// the actor number. False when there is nothing to rejoin (also after a failed attempt) or the
    /// client is still connected.
    bool ReconnectAndRejoin();
    /// Closes the connection; OnDisconnected(DisconnectByClientLogic) follows in the next Service().
    void Disconnect();
    /// Sends and receives what is waiting, advances pings and keep-alives, fires the callbacks.
    void Service();

    void AddCallbackTarget(IRelayCallbacks* target);
    void RemoveCallbackTarget(IRelayCallbacks* target);
    /// Called with every region list the name server sends.
    std::function<void(RegionHandler&)> RegionListCallback;
    void SetSessionHandler(ISessionHandler* handler) noexcept { m_session = handler; }
    /// Sends a session frame inside the room; false outside one.
    bool SendSession(std::vector<uint8_t> frame);

    std::string NickName;

    [[nodiscard]] ClientState State() const noexcept { return m_state; }
    [[nodiscard]] ServerConnection Server() const noexcept;
    [[nodiscard]] bool IsConnected() const noexcept { return m_state != ClientState::Disconnected; }
    [[nodiscard]] bool IsConnectedAndReady() const noexcept {
        return m_state == ClientState::ConnectedToNameServer ||
               m_state == ClientState::ConnectedToMasterServer || m_state == ClientState::Joined;
    }
    [[nodiscard]] DisconnectCause DisconnectedCause() const noexcept { return m_cause; }
    [[nodiscard]] const std::string& CurrentRegion() const noexcept { return m_region; }
    [[nodiscard]] const std::shared_ptr<RegionHandler>& Regions() const noexcept { return m_regions; }
    [[nodiscard]] const std::optional<RoomInfo>& CurrentRoom() const noexcept { return m_room; }
    [[nodiscard]] int32_t LocalActorNr() const noexcept { return m_actorNr; }
    [[nodiscard]] bool LocalPlayerIsMasterClient() const noexcept {
        return m_room && m_actorNr != 0 && m_room->MasterActorNr == m_actorNr;
    }
    /// Smoothed keep-alive round trip in milliseconds, -1 before the first answer.
    [[nodiscard]] int32_t RoundTripTimeMs() const noexcept { return m_rttMs; }
    /// The relay's clock minus ours (half a round trip allowed for), from the login's answer and then
    /// from the last keep-alive.
    [[nodiscard]] int64_t ServerTimeOffsetMs() const noexcept { return m_serverOffsetMs; }
    [[nodiscard]] int64_t NowMs() const { return m_clock(); }

    bool TrafficStatsEnabled = false;
    void ResetTrafficStats() noexcept { m_bytesIn = m_bytesOut = 0; }
    [[nodiscard]] uint64_t BytesIn() const noexcept { return m_bytesIn; }
    [[nodiscard]] uint64_t BytesOut() const noexcept { return m_bytesOut; }

    /// Closes the socket as if the network had dropped it: no leave, no callback until the next
    /// Service(), which reports the broken connection (for tests of rejoin).
    void KillSocket();

private:
    class Link;
    void Open(const std::string& host, uint16_t port, ServerConnection kind);
    void OnOpened();
    void OnFrame(const FrameReader::Frame& frame);
    void OnLinkClosed(DisconnectCause cause);
    void ConnectToRegion(const Region& region);
    bool Send(std::vector<uint8_t> frame);
    template <class F>
    void Each(F&& call);

    std::function<int64_t()> m_clock;
    std::unique_ptr<Link> m_link;
    ClientState m_state = ClientState::Disconnected;
    ServerConnection m_kind = ServerConnection::None;
    DisconnectCause m_cause = DisconnectCause::None;
    std::optional<DisconnectCause> m_pendingDisconnect;
    AppSettings m_settings;
    bool m_goToRegion = false;  // after the name server's list, go on to the fixed region
    std::string m_region;
    std::string m_masterHost;
    uint16_t m_masterPort = 0;
    std::string m_lastRoom;
    bool m_rejoin = false;     // send the rejoin once logged in
    bool m_rejoining = false;  // a rejoin is under way
    std::shared_ptr<RegionHandler> m_regions;
    std::optional<RoomInfo> m_room;
    int32_t m_actorNr = 0;
    std::vector<IRelayCallbacks*> m_targets;
    ISessionHandler* m_session = nullptr;
    int64_t m_openedMs = 0;
    int64_t m_lastReceiveMs = 0;
    int64_t m_lastPingMs = 0;
    int32_t m_rttMs = -1;
    int64_t m_serverOffsetMs = 0;
    uint64_t m_bytesIn = 0;
    uint64_t m_bytesOut = 0;
};

}  // namespace relay
