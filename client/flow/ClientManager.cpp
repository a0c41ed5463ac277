/*
 * Drives a match's network side from region choice to simulation. A name-server routine fetches
 * the region list and pings it, and the ping step stores one fixed region. A join routine then
 * reaches the master server and enters the match's relay room; joining starts the round load, and
 * StartGameQuantum runs the simulation over the same relay client. Client, session and default
 * runner sit in a slot shared by all ClientManager objects, while region handler, room state and
 * routine ids belong to each object. Update must run each frame, since it pumps the relay and
 * destroys ended sessions.
 */
#include "client/flow/ClientManager.h"

#include "client/flow/FlowHooks.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "client/content/DataManager.h"
#include "client/flow/CustomQunantumCallbacks.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/LocalInput.h"
#include "client/foundation/Utility.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace client {

ClientManager::Hooks& ClientManager::hooks() noexcept {
    return FlowHooks::Current().Relay;
}

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run. A value outside the
// enumeration gives an empty view.
std::string_view EnumName(ClientLeaveRoomReason reason) noexcept {
    switch (reason) {
        case ClientLeaveRoomReason::FailedReadytoStart:
            return "FailedReadytoStart";
        case ClientLeaveRoomReason::LoadRoundFailed:
            return "LoadRoundFailed";
        case ClientLeaveRoomReason::QuantumFailedJoinOrCreate:
            return "QuantumFailedJoinOrCreate";
        case ClientLeaveRoomReason::QuantumOnCreateRoomFailed:
            return "QuantumOnCreateRoomFailed";
        case ClientLeaveRoomReason::QuantumOnJoinRoomFailed:
            return "QuantumOnJoinRoomFailed";
        case ClientLeaveRoomReason::QuantumOnJoinRandomFailed:
            return "QuantumOnJoinRandomFailed";
        case ClientLeaveRoomReason::QuantumOnChecksumError:
            return "QuantumOnChecksumError";
    }
    return {};
}

// Time base, in seconds, of the reconnect and join deadlines: with the default window of 30, a
// wait begun at 100 ends at 130.
double ClientManager::Now() {
    return engine::Time::PreciseRealtime();
}

void ClientManager::Awake() {
    MonoObjectSingletonInScene<ClientManager>::Awake();
    // A new object has not read the region yet, so this copies the stored one into the shared
    // settings before anything connects.
    InitFixedRegion(false);
}

void ClientManager::Update() {
    // Every relay callback, ping completions included, arrives from here.
    if (shared().Client) shared().Client->Service();
    // An ended session gets no further update. A shutdown leaves the object in place until the end
    // of this block, because the call may have come from inside the session's own Update and
    // destroying it there would pull it from under the running code.
    if (shared().Session) {
        if (!shared().SessionEnded) shared().Session->Update();
        if (shared().Session->TimedOut()) {
            engine::Log::Warning("the simulation did not start within its start time-out");
            ShutdownSession();
        }
        // Ended from inside its own update (a checksum error clears the relay state): it goes here.
        if (shared().SessionEnded) shared().Session.reset();
        shared().SessionEnded = false;
    }
}

// Ends the session but does not free it: SessionEnded marks it for Update, StartGameQuantum or
// ResetClient to destroy. Without a session it just clears the runner pointer and the mark, so
// repeated calls do no harm.
void ClientManager::ShutdownSession() {
    // Unsubscribing comes before Shutdown, while the session whose events the game play listens to
    // is still up.
    if (shared().Session)
        if (GamePlayManager* gameplay = GamePlayManager::Instance()) gameplay->Unsubscribe();
    if (shared().Session) shared().Session->Shutdown();
    // From here the frame getters return null, so callers stop reaching frames of the ended
    // simulation.
    DefaultRunner() = nullptr;
    shared().SessionEnded = shared().Session != nullptr;
}

bool ClientManager::StartGameQuantum(int64_t mapGuid, int32_t maxPlayerCount, int32_t randomSeed) {
    // Settings left from an earlier match would desynchronise the peers: no settings, no start.
    if (hooks().FillSettings && !hooks().FillSettings(maxPlayerCount)) return false;
    // A copy of the view's template through its byte form; the client sets only the map and seed.
    sim::RuntimeConfig config;
    if (hooks().ConfigTemplate)
        if (const std::optional<sim::RuntimeConfig> templ = hooks().ConfigTemplate())
            if (auto copy = sim::RuntimeConfig::FromByteArray(sim::RuntimeConfig::ToByteArray(*templ)))
                config = *copy;
    // Map and seed are written after the template copy, which would otherwise overwrite them. With
    // no template, or one that fails the byte round trip, the rest of the configuration keeps its
    // defaults.
    config.Map = sim::AssetId{mapGuid};
    config.Seed = randomSeed;
    // True means the settings were accepted, not that a simulation runs: with no relay client, no
    // context hook or a null context the method also returns true. Callers that need the
    // simulation must look at Session().
    if (!shared().Client || !hooks().MakeContext) return true;
    ShutdownSession();
    // The old session is destroyed here instead of in Update, and the mark is cleared with it; a
    // mark left set would make the next Update destroy the new session.
    shared().Session.reset();
    shared().SessionEnded = false;
    relay::SessionRunnerParams params;
    params.ClientId = std::to_string(hooks().PID ? hooks().PID() : 0);
    params.Context = hooks().MakeContext(config);
    if (!params.Context) return true;
    if (hooks().DeterministicConfig) params.Settings = hooks().DeterministicConfig();
    // The session is always sized for kGamePlayerMax, 16 slots; maxPlayerCount reaches the
    // FillSettings hook and nothing else here.
    params.Settings.PlayerCount = kGamePlayerMax;
    params.Settings.RuntimeConfig = sim::RuntimeConfig::ToByteArray(config);
    // A spectator brings no local player into the session; everyone else brings one.
    params.LocalPlayerCount = hooks().IsSpectate && hooks().IsSpectate() ? 0 : 1;
    params.StartTimeoutMs = 10000;
    shared().Session = std::make_unique<relay::SessionRunner>(*shared().Client, std::move(params));
    // Without a LocalInput the callback returns false, leaving the input untouched.
    shared().Session->OnPollInput = [](int32_t, int32_t, lockstep::PlayerTickInput& input) {
        LocalInput* local = LocalInput::Current();
        return local && local->PollInput(input);
    };
    // The runner becomes visible to the rest of the client here, before the game play subscribes
    // and the scene's callbacks run, so both can already use the frame getters.
    shared().Session->OnGameStart = [](lockstep::Runner& game) {
        DefaultRunner() = &game;
        if (GamePlayManager* gameplay = GamePlayManager::Instance()) gameplay->Subscribe(game.Events());
        if (auto* callbacks =
                engine::World::CurrentOrNull()
                    ? engine::World::CurrentOrNull()->FindObjectOfType<CustomQunantumCallbacks>()
                    : nullptr)
            callbacks->OnGameStart(game);
    };
    shared().Session->OnChecksumError = [](int32_t tick, const std::string& dump) {
        if (auto* callbacks =
                engine::World::CurrentOrNull()
                    ? engine::World::CurrentOrNull()->FindObjectOfType<CustomQunantumCallbacks>()
                    : nullptr)
            callbacks->OnChecksumError(tick, dump);
    };
    // The manager is looked up when the event arrives, not captured, because the session is shared
    // and the object that started it may be gone by then.
    shared().Session->OnPluginDisconnect = [](const std::string& reason) {
        if (ClientManager* manager = Instance()) manager->OnCallbackPluginDisconnect(reason);
    };
    // Start comes after the handlers are in place, so no early event is missed.
    shared().Session->Start();
    return true;
}

void ClientManager::OnDestroy() {
    // Keeps the region handler but stops the name-server routine and disconnects. The shared relay
    // client object itself stays for the next manager.
    Clear(true, false);
}

// --- Region and connection

std::string ClientManager::FixedRegion() {
    if (!m_isInit) InitFixedRegion(false);
    return Settings().AppSettings.FixedRegion;
}

// Store and live settings are written together so that they agree. An empty region means none is
// chosen, which makes IsAbleQuantum false and lets the name-server routine go on waiting.
void ClientManager::FixedRegion(const std::string& region) {
    Utility::TrySetString(kFixedRegionKey, region);
    Settings().AppSettings.FixedRegion = region;
}

// A forced call erases the stored region so that a new choice can be made; an unforced one reads
// the store once per object and does nothing afterwards.
void ClientManager::InitFixedRegion(bool isForceInit) {
    if (isForceInit) {
        // Set before the region is touched, so a later FixedRegion() does not read the store
        // again.
        m_isInit = true;
        FixedRegion(std::string());
    } else if (!m_isInit) {
        m_isInit = true;
        Settings().AppSettings.FixedRegion = Utility::TryGetString(kFixedRegionKey, "");
    }
}

std::string ClientManager::BestRegion() const {
    if (!m_RegionHandler) return {};
    const relay::Region* best = m_RegionHandler->BestRegion();
    return best ? best->Code : std::string();
}

const std::vector<relay::Region>* ClientManager::Regions() const {
    return m_RegionHandler ? &m_RegionHandler->EnabledRegions : nullptr;
}

// Codes are compared without regard to case, so "EU" finds "eu". A ping of INT32_MAX stands for no
// result and shows as "-", as do an unknown region and a missing list; a ping of 48 shows as "48".
std::string ClientManager::GetRegionPingString(const std::string& region) const {
    if (region.empty() || !m_RegionHandler) return "-";
    const std::string wanted = Lower(region);
    for (const relay::Region& r : m_RegionHandler->EnabledRegions)
        if (Lower(r.Code) == wanted) return r.Ping == INT32_MAX ? "-" : std::to_string(r.Ping);
    return "-";
}

// A nonzero id is not enough, since a routine can finish without its id being cleared.
bool ClientManager::IsConnectToNameServer() const {
    return m_ConnectQuantumNameServerCoroutine != 0 && IsRoutineRunning(m_ConnectQuantumNameServerCoroutine);
}

void ClientManager::StartConnectToNameServer() {
    if (IsConnectToNameServer()) return;
    // Lifts the region lock, because a locked region makes the list and ping steps return before
    // they choose anything.
    m_isLockRegion = false;
    m_ConnectQuantumNameServerCoroutine = 0;
    m_ConnectQuantumNameServerCoroutine = StartCoroutine(NameServerRoutine());
}

void ClientManager::ConnectToNameServer() {
    const relay::AppSettings copy = Settings().AppSettings;
    if (!shared().Client) shared().Client = std::make_unique<relay::RelayClient>(shared().RelayClock);
    // The callback's reference is ignored in favour of the client's shared pointer, as the handler
    // has to be co-owned by this object and by the pending ping callback.
    shared().Client->RegionListCallback = [this](relay::RegionHandler&) {
        if (shared().Client) OnRegionListCallback(shared().Client->Regions());
    };
    shared().Client->ConnectToNameServer(copy);
}

// Connects for a match. AddCallbackTarget makes this object receive the room and disconnect
// callbacks, which the name-server connection does not ask for.
void ClientManager::ConnectingQuantum() {
    relay::AppSettings copy = Settings().AppSettings;
    if (!shared().Client) shared().Client = std::make_unique<relay::RelayClient>(shared().RelayClock);
    // A region list arriving during the match connection would otherwise run OnRegionListCallback,
    // which can clear the relay state and cut that connection.
    shared().Client->RegionListCallback = nullptr;
    shared().Client->AddCallbackTarget(this);
    // With no region list fetched so far, the connection is made to go through the name server.
    // The change is on the local copy, so the shared settings keep their value.
    if (!m_RegionHandler) copy.UseNameServer = true;
    shared().Client->NickName = std::to_string(hooks().PID ? hooks().PID() : 0);
    shared().Client->ConnectUsingSettings(copy);
}

void ClientManager::StopRoutine(engine::RoutineId& id) {
    if (id != 0) StopCoroutine(id);
    id = 0;
}

void ClientManager::StopNameServerRoutine() {
    StopRoutine(m_ConnectQuantumNameServerCoroutine);
}

// Clears match and connection but spares the name-server routine, which calls this from its own
// body and would otherwise stop itself. The region handler survives too, as isClearAll is false.
void ClientManager::ClearRelayState() {
    m_keepNameServerRoutine = true;
    Clear(true, false);
    m_keepNameServerRoutine = false;
}

engine::Routine ClientManager::NameServerRoutine() {
    int32_t reconnects = 0;  // counted, never read
    // True means a disconnect is under way and a new connection has to wait until it is complete;
    // false means a connection attempt is running against the deadline.
    bool disconnectCheck = true;
    double deadline = Now() + m_QuantumReconnectTime;
    if (shared().Client) {
        ClearRelayState();
    } else {
        ConnectToNameServer();
        disconnectCheck = false;
    }
    // Connect to the name server, then wait for its region list.
    for (bool listed = false; !listed;) {
        // A match has priority over the region search. Leaving this loop leads to the later loop,
        // whose first check ends the routine while the match lasts.
        if (InMatch()) {
            deadline = Now() + m_QuantumReconnectTime;
            co_await engine::NextFrame();
            break;
        }
        // Reached once the old connection is really down. The deadline restarts here, so time
        // spent disconnecting does not count against the new attempt.
        if (disconnectCheck && !shared().Client->IsConnected()) {
            disconnectCheck = false;
            ConnectToNameServer();
            ++reconnects;
            deadline = Now() + m_QuantumReconnectTime;
            co_await engine::NextFrame();
            continue;
        }
        co_await engine::NextFrame();
        for (;;) {
            if (shared().Client->Server() == relay::ServerConnection::NameServer &&
                shared().Client->Regions()) {
                OnRegionListCallback(shared().Client->Regions());
                deadline = Now() + m_QuantumReconnectTime;
                co_await engine::NextFrame();
                listed = true;
                break;
            }
            if (disconnectCheck || Now() < deadline) break;  // back to the connection check in this frame
            // The window has run out: the attempt is dropped, and the raised flag makes the outer
            // loop connect again once the client reports disconnected. For an attempt begun at 100
            // with a 30-second window, that happens at the first frame from 130 on.
            ClearRelayState();
            disconnectCheck = true;
            co_await engine::NextFrame();
            break;
        }
    }
    (void)reconnects;
    // Without a region handler there are no regions to ping.
    if (!m_RegionHandler) {
        m_ConnectQuantumNameServerCoroutine = 0;
        co_return;
    }
    // Wait for a region, pinging again after each window.
    for (;;) {
        // A fixed region, whether chosen by the ping step or set from elsewhere, ends the wait.
        if (InMatch() || !FixedRegion().empty()) {
            m_ConnectQuantumNameServerCoroutine = 0;
            co_return;
        }
        if (Now() < deadline) {
            co_await engine::NextFrame();
            continue;
        }
        if (m_RegionHandler) {
            // The running pings are aborted and given a second to wind down before the next round
            // starts on the same handler.
            m_RegionHandler->Abort();
            co_await engine::WaitForSecondsRealtime(1);
            std::shared_ptr<relay::RegionHandler> held = m_RegionHandler;
            if (held)
                held->PingMinimumOfRegions(
                    [this, held](relay::RegionHandler&) { OnCustomRegionPingCompleted(held); },
                    kMinimumPings);
        }
        deadline = Now() + m_QuantumReconnectTime;
        co_await engine::NextFrame();
    }
}

void ClientManager::OnRegionListCallback(const std::shared_ptr<relay::RegionHandler>& regionHandler) {
    // Pings of a replaced handler are stopped, so a late result cannot bring the old list back.
    if (m_RegionHandler && m_RegionHandler != regionHandler) m_RegionHandler->Abort();
    m_RegionHandler = regionHandler;
    // The new list is kept for display even when a match or a region lock forbids choosing from
    // it.
    if (!m_RegionHandler || InMatch() || m_isLockRegion) return;
    // Having the list, the client no longer needs the name server, and this disconnects it. The
    // pings run on the handler afterwards.
    ClearRelayState();
    std::shared_ptr<relay::RegionHandler> held = m_RegionHandler;
    held->Abort();
    held->PingMinimumOfRegions([this, held](relay::RegionHandler&) { OnCustomRegionPingCompleted(held); },
                               kMinimumPings);
}

void ClientManager::OnCustomRegionPingCompleted(const std::shared_ptr<relay::RegionHandler>& regionHandler) {
    // The search is over once pings are in, so the routine stops even when the checks below
    // prevent a choice.
    StopNameServerRoutine();
    m_RegionHandler = regionHandler;
    if (!m_RegionHandler || InMatch() || m_isLockRegion) return;
    // The hook, when set, replaces the game data's answer altogether.
    const auto valid = [](const std::string& code) {
        return hooks().ValidQuantumRegion ? hooks().ValidQuantumRegion(code)
                                          : DataManager::Instance().ValidQuantumRegion(code);
    };
    std::vector<relay::Region>& regions = m_RegionHandler->EnabledRegions;
    std::string choice;
    if (const relay::Region* best = m_RegionHandler->BestRegion(); best && valid(best->Code)) {
        choice = best->Code;
    } else {
        // The list itself is changed: its first entry goes, the rest is ordered by ping.
        while (regions.size() > 1) {
            regions.erase(regions.begin());
            std::stable_sort(regions.begin(), regions.end(),
                             [](const relay::Region& a, const relay::Region& b) { return a.Ping < b.Ping; });
            // With pings 20, 80 and 50 in that order and a best region of 20 that is not valid,
            // the 20 is erased, sorting gives 50 and 80, and 50 is tried first. If it fails it is
            // erased and 80 is tried. A list of one entry never enters the loop.
            if (valid(regions.front().Code)) {
                choice = regions.front().Code;
                break;
            }
        }
    }
    // With no valid region the stored one stays as it was.
    if (!choice.empty()) FixedRegion(choice);
}

// --- Match room

void ClientManager::JoinOrCreateRoom() {
    StopRoutine(m_CreateOrJoinCoroutine);
    m_CreateOrJoinCoroutine = StartCoroutine(JoinOrCreateRoutine());
}

engine::Routine ClientManager::JoinOrCreateRoutine() {
    bool disconnectCheck = false;
    if (shared().Client) {
        // A connection already on the master server is reused. Any other, including one the region
        // search is using, is dropped and made anew.
        if (IsConnectToNameServer() || shared().Client->Server() != relay::ServerConnection::MasterServer) {
            // Unregistered before disconnecting, so that this intended disconnect does not reach
            // OnDisconnected, which during a match would try to rejoin.
            shared().Client->RemoveCallbackTarget(this);
            shared().Client->Disconnect();
            StopNameServerRoutine();
        }
        disconnectCheck = true;
    } else {
        ConnectingQuantum();
    }
    const double limit = Now() + kJoinOrCreateTimeLimit;
    while (!(shared().Client->State() == relay::ClientState::ConnectedToMasterServer &&
             shared().Client->IsConnectedAndReady())) {
        // The flag lets this reconnect happen once; after that the loop just waits for the master
        // server or the limit.
        if (disconnectCheck && !shared().Client->IsConnected()) {
            disconnectCheck = false;
            ConnectingQuantum();
        }
        if (Now() >= limit) {
            // Without a limit a relay that never answers would hold the match forever.
            m_CreateOrJoinCoroutine = 0;
            // The id is zero by now because ExitQuantum stops the routine stored under it, which
            // would be the one making this call.
            FailedJoinOrCreate();
            co_return;
        }
        co_await engine::NextFrame();
    }
    relay::EnterRoomParams params;
    // Players of one match share the game-server room id, so whoever comes first creates the relay
    // room and the others join it by the same name.
    params.RoomName = hooks().QuantumRoomID ? hooks().QuantumRoomID() : std::string();
    params.IsVisible = false;
    params.MaxPlayers = kGamePlayerMax;
    params.Plugins = {kPluginName};
    // Settings hold seconds and the relay takes milliseconds: the default 20 becomes 20000.
    params.PlayerTtlMs = Settings().PlayerTTLInSeconds * 1000;
    params.EmptyRoomTtlMs = Settings().EmptyRoomTTLInSeconds * 1000;
    params.CustomRoomProperties = {{"HIDE-ROOM", relay::PropertyValue::Of(true)},
                                   {"MAP-GUID", relay::PropertyValue::Of(int32_t{0})}};
    m_EnterRoomParams = params;
    // False means the request was not sent, so no relay callback would follow; the player gets a
    // notice, and confirming it leaves the match.
    if (!shared().Client->OpJoinOrCreateRoom(params) && hooks().ShowErrorNotice)
        hooks().ShowErrorNotice("Failed to send join random operation", [this] { FailedJoinOrCreate(); });
}

// Runs once the room is joined. Stopping the join routine also zeroes its id, which ends the
// joining part of IsInGameConnecting.
void ClientManager::StartQuantumGame() {
    StopRoutine(m_CreateOrJoinCoroutine);
    StopRoutine(m_LoadRoundCoroutine);
    if (hooks().LoadRound) m_LoadRoundCoroutine = StartCoroutine(hooks().LoadRound());
    // A load that has already finished leaves no id behind.
    if (m_LoadRoundCoroutine != 0 && !IsRoutineRunning(m_LoadRoundCoroutine)) m_LoadRoundCoroutine = 0;
}

// No load running also describes the time before any load, so the room state has to confirm the
// room first.
bool ClientManager::IsLoadRoundComplete() const {
    return m_RoomState == RoomStates::CreateOrJoin &&
           (m_LoadRoundCoroutine == 0 || !IsRoutineRunning(m_LoadRoundCoroutine));
}

bool ClientManager::IsInGameConnecting() const {
    // The id alone is tested on purpose of the wait: it stays set after the routine has sent its
    // request, so waiting for the relay's answer still counts as connecting until the id is
    // cleared.
    const bool joining = m_CreateOrJoinCoroutine != 0;
    const bool loading = m_LoadRoundCoroutine != 0 && IsRoutineRunning(m_LoadRoundCoroutine);
    return joining || loading || GetFramePredicted() != nullptr;
}

int32_t ClientManager::GetQuantumGamePing() const {
    if (!DefaultRunner() || !shared().Client) return -1;
    return shared().Client->RoundTripTimeMs();
}

// Null unless the runner is running, so callers must check each time and not keep the pointer past
// the session.
lockstep::Frame* ClientManager::GetFramePredicted() const {
    return DefaultRunner() && DefaultRunner()->IsRunning() ? &DefaultRunner()->Predicted() : nullptr;
}

lockstep::Frame* ClientManager::GetFrameVerified() const {
    return DefaultRunner() && DefaultRunner()->IsRunning() ? &DefaultRunner()->Verified() : nullptr;
}

int64_t ClientManager::GetQuantumTotalBytes(bool isIn) const {
    if (!shared().Client || !shared().Client->IsConnected()) return -1;
    // The first call resets and switches on the counters, so the totals count from that call.
    // EndQuantumGame switches them off again, and the next match starts from zero; -1 means not
    // connected.
    if (!shared().Client->TrafficStatsEnabled) {
        shared().Client->ResetTrafficStats();
        shared().Client->TrafficStatsEnabled = true;
    }
    return static_cast<int64_t>(isIn ? shared().Client->BytesIn() : shared().Client->BytesOut());
}

// Stops the pending work and asks the game-server session to leave; it does not itself end the
// simulation or disconnect the relay. The false argument says that this is not a simulation
// failure.
void ClientManager::ExitQuantum(float dealyIcon, const std::string& detailReason) {
    StopRoutine(m_CreateOrJoinCoroutine);
    StopRoutine(m_LoadRoundCoroutine);
    if (hooks().SendNotifyLeaveRoom) hooks().SendNotifyLeaveRoom(dealyIcon, false, detailReason);
}

void ClientManager::FailedJoinOrCreate() {
    ExitQuantum(1, std::string(EnumName(ClientLeaveRoomReason::QuantumFailedJoinOrCreate)));
}

void ClientManager::EventActive() {
    m_pluginSubscribed = true;
}

// Returns the room side to its state before a match. Plug-in disconnects are ignored from here
// until EventActive is called again.
void ClientManager::EventClear() {
    m_EnterRoomParams.reset();
    m_RoomState = RoomStates::None;
    m_pluginSubscribed = false;
    StopRoutine(m_CreateOrJoinCoroutine);
}

void ClientManager::OnCallbackPluginDisconnect(const std::string& reason) {
    if (!m_pluginSubscribed) return;
    engine::Log::Info("Plugin Disconnect " + reason);
    // The leave waits for the player's confirmation; without the notice hook the event is just
    // logged.
    if (hooks().ShowErrorNotice)
        hooks().ShowErrorNotice("Plugin Disconnect " + reason,
                                [this] { ExitQuantum(1, "PluginDisconnect"); });
}

void ClientManager::EndQuantumGame(bool immediate) {
    StopRoutine(m_LoadRoundCoroutine);
    EventClear();
    ShutdownSession();
    if (hooks().ShutdownRunners) hooks().ShutdownRunners(immediate);
    if (shared().Client) shared().Client->TrafficStatsEnabled = false;
}

void ClientManager::Disconnect() {
    if (!shared().Client) return;
    // Unregistering first keeps a deliberate disconnect from being handled as a lost connection.
    shared().Client->RemoveCallbackTarget(this);
    if (shared().Client->IsConnected()) shared().Client->Disconnect();
}

// Ends the simulation before cutting the relay it runs on, and resets the settings assets after
// both.
void ClientManager::Clear(bool immediate, bool isClearAll) {
    EndQuantumGame(immediate);
    StopRoutine(m_LoadRoundCoroutine);
    Disconnect();
    if (hooks().ClearSettingsAssets) hooks().ClearSettingsAssets();
    if (!m_keepNameServerRoutine) StopNameServerRoutine();
    // Dropping the handler makes IsRegionList false, so a later match connection goes through the
    // name server.
    if (isClearAll && m_RegionHandler) {
        m_RegionHandler->Abort();
        m_RegionHandler.reset();
    }
}

// --- Relay callbacks

void ClientManager::OnCreatedRoom() {
    // Records the state; the round load waits for OnJoinedRoom.
    m_RoomState = RoomStates::CreateOrJoin;
}

void ClientManager::OnJoinedRoom() {
    m_RoomState = RoomStates::CreateOrJoin;
    // Back in the room after a lost connection: the running simulation catches up on the ticks it
    // missed; loading the round again would throw the match away.
    if (shared().Session && !shared().SessionEnded) {
        shared().Session->Resync();
        return;
    }
    StartQuantumGame();
}

void ClientManager::OnCreateRoomFailed(int16_t, const std::string&) {
    m_RoomState = RoomStates::Failed;
    ExitQuantum(1, std::string(EnumName(ClientLeaveRoomReason::QuantumOnCreateRoomFailed)));
}

void ClientManager::OnJoinRoomFailed(int16_t, const std::string&) {
    m_RoomState = RoomStates::Failed;
    ExitQuantum(1, std::string(EnumName(ClientLeaveRoomReason::QuantumOnJoinRoomFailed)));
}

void ClientManager::OnJoinRandomFailed(int16_t, const std::string&) {
    m_RoomState = RoomStates::Failed;
    ExitQuantum(1, std::string(EnumName(ClientLeaveRoomReason::QuantumOnJoinRandomFailed)));
}

void ClientManager::OnDisconnected(relay::DisconnectCause) {
    // Outside a match a lost connection needs no answer here, as the name-server routine watches
    // its own connection.
    if (!InMatch()) return;
    // When the rejoin is under way nothing is reported; its success arrives in OnJoinedRoom, which
    // resynchronises the running session.
    if (shared().Client && shared().Client->ReconnectAndRejoin()) return;
    const auto is = [](const std::function<bool()>& f) { return f && f(); };
    // An error notice, a leave in progress or a shown result already settles how the match ends,
    // so no second leave is sent.
    if (is(hooks().IsNotiPopupError) || is(hooks().IsLeaveRoom) || is(hooks().IsEndGameResult)) return;
    if (hooks().SendNotifyLeaveRoom) hooks().SendNotifyLeaveRoom(0, true, "QuantumTimeOut");
}

}  // namespace client
