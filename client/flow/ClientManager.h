#pragma once
// Owns the process's one relay client and everything the game does with it: the region (name
// server, region list, pings, the fixed region kept in the settings store), the relay room of a
// match, the relay callbacks, and access to the running simulation for the rest of the client.
//
// The collaborators of later subsystems (phases, round state, game-server session, notices, the
// round load and the simulation runner) register themselves in `Hooks`; an unset hook reads as
// "no" or does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/foundation/MonoObjectSingletonInScene.h"
#include "platform/engine/Routine.h"
#include "platform/lockstep/Runner.h"
#include "platform/relay/RelayClient.h"
#include "platform/relay/SessionRunner.h"
#include "simulation/RuntimeConfig.h"

#include "client/foundation/ClientSlots.h"

namespace client {

/// The relay settings asset: the service's application settings and the times to live in seconds.
struct RelaySettings {
    relay::AppSettings AppSettings;
    int32_t PlayerTTLInSeconds = 20;
    int32_t EmptyRoomTTLInSeconds = 20;
};

/// The client-side causes of a room leave; the member's name is sent as the leave's detail text.
enum class ClientLeaveRoomReason : int32_t {
    FailedReadytoStart = 200,
    LoadRoundFailed = 201,
    QuantumFailedJoinOrCreate = 202,
    QuantumOnCreateRoomFailed = 203,
    QuantumOnJoinRoomFailed = 204,
    QuantumOnJoinRandomFailed = 205,
    QuantumOnChecksumError = 206,
};
[[nodiscard]] std::string_view EnumName(ClientLeaveRoomReason reason) noexcept;

class ClientManager : public MonoObjectSingletonInScene<ClientManager>, public relay::IRelayCallbacks {
public:
    enum class RoomStates : int32_t { None = 0, CreateOrJoin = 1, Failed = 2 };

    static constexpr const char* kFixedRegionKey = "playerprefsfixedregion";
    static constexpr const char* kPluginName = "QuantumPlugin";
    static constexpr int32_t kGamePlayerMax = 16;
    /// Pings per region for the region choice.
    static constexpr int32_t kMinimumPings = 2;
    /// The join-or-create routine gives up after this long (see the report: it had no limit).
    static constexpr float kJoinOrCreateTimeLimit = 30;

    struct Hooks {
        /// The client is in the ready or the in-game phase.
        std::function<bool()> IsInMatch;
        /// The region is in the game data's "RegionAvailableList"; unset, the game data is asked.
        std::function<bool(const std::string&)> ValidQuantumRegion;
        /// The game-server room id in decimal: the relay room's name.
        std::function<std::string()> QuantumRoomID;
        /// The own player id.
        std::function<int64_t()> PID;
        /// Asks the game-server session to leave the room (icon delay, simulation failure, detail).
        std::function<void(float, bool, const std::string&)> SendNotifyLeaveRoom;
        std::function<bool()> IsLeaveRoom;
        std::function<bool()> IsNotiPopupError;
        std::function<bool()> IsEndGameResult;
        /// The common notice (type ErrorCode, button Ok, level Top) with the confirmation's action.
        std::function<void(const std::string&, std::function<void()>)> ShowErrorNotice;
        /// The round-load routine started once the relay room is joined.
        std::function<engine::Routine()> LoadRound;
        /// Shuts every simulation runner down (at once or not).
        std::function<void(bool)> ShutdownRunners;
        /// Resets the settings assets (game-play settings, dynamic objects, in-game items).
        std::function<void()> ClearSettingsAssets;
        /// Fills the game-play and item settings of the match before the simulation starts; false
        /// (the start refused) when a settings asset is missing.
        std::function<bool(int32_t maxPlayerCount)> FillSettings;
        /// The match configuration template of the view (Config or Config_TopView); none without one.
        std::function<std::optional<sim::RuntimeConfig>()> ConfigTemplate;
        /// The simulation's run context for the configuration (its settings assets resolved).
        std::function<std::unique_ptr<lockstep::FrameContext>(const sim::RuntimeConfig&)> MakeContext;
        /// The framework's deterministic configuration and the settings' hash for the session.
        std::function<relay::SessionSettings()> DeterministicConfig;
        std::function<bool()> IsSpectate;
    };
    /// The current client's hooks (FlowHooks).
    [[nodiscard]] static Hooks& hooks() noexcept;

    /// The relay client of the client, created at the first connection; none before.
    static relay::RelayClient* Client() noexcept { return shared().Client.get(); }
    /// The relay settings asset (set up by the application).
    static RelaySettings& Settings() noexcept { return shared().Settings; }
    /// The default runner of the running simulation, set by the simulation start; none without one.
    static lockstep::Runner*& DefaultRunner() noexcept { return shared().DefaultRunner; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Region and connection.
    [[nodiscard]] std::string FixedRegion();
    void FixedRegion(const std::string& region);
    void InitFixedRegion(bool isForceInit);
    [[nodiscard]] bool IsAbleQuantum() { return !FixedRegion().empty(); }
    [[nodiscard]] bool IsRegionList() const noexcept { return m_RegionHandler != nullptr; }
    [[nodiscard]] std::string BestRegion() const;
    [[nodiscard]] const std::vector<relay::Region>* Regions() const;
    [[nodiscard]] bool IsLockRegion() const noexcept { return m_isLockRegion; }
    void IsLockRegion(bool value) noexcept { m_isLockRegion = value; }
    void StartConnectToNameServer();
    [[nodiscard]] bool IsConnectToNameServer() const;
    [[nodiscard]] bool IsConnected() const { return shared().Client && shared().Client->IsConnected(); }
    [[nodiscard]] bool isMaster() const {
        return shared().Client && shared().Client->LocalPlayerIsMasterClient();
    }
    [[nodiscard]] std::string GetRegionPingString(const std::string& region) const;

    // Match room and simulation.
    void JoinOrCreateRoom();
    void StartQuantumGame();
    [[nodiscard]] bool IsLoadRoundComplete() const;
    [[nodiscard]] RoomStates RoomState() const noexcept { return m_RoomState; }
    [[nodiscard]] bool IsInGameConnecting() const;
    [[nodiscard]] lockstep::Runner* GetQuantumGame() const noexcept { return DefaultRunner(); }
    [[nodiscard]] int32_t GetQuantumGamePing() const;
    [[nodiscard]] lockstep::Frame* GetFramePredicted() const;
    [[nodiscard]] lockstep::Frame* GetFrameVerified() const;
    [[nodiscard]] int64_t GetQuantumTotalBytes(bool isIn) const;
    void ExitQuantum(float dealyIcon, const std::string& detailReason);
    void FailedJoinOrCreate();
    void EventActive();
    void EventClear();
    void EndQuantumGame(bool immediate);
    void Disconnect();
    void Clear(bool immediate, bool isClearAll);
    void LoadData() noexcept { m_QuantumReconnectTime = 30; }
    /// Fills the settings, builds the match configuration (the view's template with the map and the
    /// seed) and starts the simulation over the relay; false, with nothing started, when the
    /// settings cannot be filled.
    bool StartGameQuantum(int64_t mapGuid, int32_t maxPlayerCount, int32_t randomSeed);
    /// The simulation over the relay, none before StartGameQuantum.
    [[nodiscard]] static relay::SessionRunner* Session() noexcept { return shared().Session.get(); }
    /// Shuts the running simulation down.
    static void ShutdownSession();
    /// The simulation plug-in ended the session (delivered while subscribed, see EventActive).
    void OnCallbackPluginDisconnect(const std::string& reason);
    [[nodiscard]] bool IsPluginDisconnectSubscribed() const noexcept { return m_pluginSubscribed; }
    [[nodiscard]] const std::optional<relay::EnterRoomParams>& EnterRoomParams() const noexcept {
        return m_EnterRoomParams;
    }

    // Relay callbacks.
    void OnDisconnected(relay::DisconnectCause cause) override;
    void OnCreatedRoom() override;
    void OnCreateRoomFailed(int16_t code, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(int16_t code, const std::string& message) override;
    void OnJoinRandomFailed(int16_t code, const std::string& message) override;

    /// The region-list step and the ping-completion step.
    void OnRegionListCallback(const std::shared_ptr<relay::RegionHandler>& regionHandler);
    void OnCustomRegionPingCompleted(const std::shared_ptr<relay::RegionHandler>& regionHandler);

    /// The clock (milliseconds) of the relay client made from now on; none: the steady clock.
    static void SetRelayClock(std::function<int64_t()> clock) { shared().RelayClock = std::move(clock); }

    /// Drops the process's relay client (tests and a new application run).
    static void ResetClient() noexcept {
        ShutdownSession();
        shared().Session.reset();
        shared().SessionEnded = false;
        shared().Client.reset();
    }

private:
    static double Now();
    bool InMatch() const { return hooks().IsInMatch && hooks().IsInMatch(); }
    void ConnectToNameServer();
    void ConnectingQuantum();
    void ClearRelayState();
    void StopNameServerRoutine();
    void StopRoutine(engine::RoutineId& id);
    engine::Routine NameServerRoutine();
    engine::Routine JoinOrCreateRoutine();

    // What each client holds once, whichever ClientManager object is alive; the session goes before
    // the relay client it runs on.
    struct Shared {
        RelaySettings Settings;
        std::function<int64_t()> RelayClock;
        lockstep::Runner* DefaultRunner = nullptr;
        std::unique_ptr<relay::RelayClient> Client;
        std::unique_ptr<relay::SessionRunner> Session;
        bool SessionEnded = false;
    };
    static Shared& shared() noexcept { return CurrentSlot<Shared>(); }

    std::optional<relay::EnterRoomParams> m_EnterRoomParams;
    RoomStates m_RoomState = RoomStates::None;
    engine::RoutineId m_LoadRoundCoroutine = 0;
    engine::RoutineId m_CreateOrJoinCoroutine = 0;
    std::shared_ptr<relay::RegionHandler> m_RegionHandler;
    engine::RoutineId m_ConnectQuantumNameServerCoroutine = 0;
    float m_QuantumReconnectTime = 30;
    bool m_isInit = false;
    bool m_isLockRegion = false;
    bool m_pluginSubscribed = false;
    // Clearing the relay state from the name-server routine or the region-list step keeps the routine.
    bool m_keepNameServerRoutine = false;
};

}  // namespace client
