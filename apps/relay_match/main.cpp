// One peer of a headless match over the relay: joins the named room in a region, takes its slot in
// the room's lockstep session, plays idle or scripted input and runs the runner by the relay's
// clock. The peer in slot 0 also plays the game server's part: it starts the match once every
// expected player's join data has been applied, and ends it once the winner is reported. Prints
// its slot, every verified checksum, slots that go absent, the winner and the end.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "apps/common/CommandLine.h"
#include "apps/common/DataFolders.h"
#include "apps/simulate/match/HeadlessMatch.h"
#include "apps/simulate/match/MatchSetup.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/Runner.h"
#include "platform/relay/RelayClient.h"
#include "platform/relay/SessionRunner.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandStartGame.h"
#include "simulation/Events.h"
#include "simulation/Frame.h"
#include "simulation/RuntimeConfig.h"
#include "simulation/RuntimePlayer.h"

namespace {

constexpr uint32_t kSimulationVersion = 1;

// Mixes in one byte at a time and returns the running value, so several pieces can be chained by
// passing the last result back in. An empty piece leaves the hash as it was. Bytes are read as
// unsigned so that values above 127 are not sign-extended, and overflow wraps at 64 bits.
uint64_t Fnv1a(uint64_t hash, std::string_view bytes) {
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// An unreadable file gives an empty string and no error. It is used for hashing only after the
// setup has loaded the same files, which is where a bad path is reported.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Turns the client's callbacks into two flags that the main loop polls after each Service call, so
// no decision about the match is taken inside a callback.
class Peer : public relay::IRelayCallbacks {
public:
    relay::RelayClient Client;
    // True while the peer is in the room. A drop clears it and a rejoin sets it again, and the
    // main loop acts on that change.
    bool Joined = false;
    // Final: the main loop ends with exit code 4 as soon as it sees this.
    bool Lost = false;
    void OnJoinedRoom() override { Joined = true; }
    void OnJoinRoomFailed(int16_t code, const std::string& message) override {
        std::printf("join refused: %d %s\n", code, message.c_str());
        Lost = true;
    }
    void OnDisconnected(relay::DisconnectCause cause) override {
        std::printf("disconnected: %s\n", std::string(relay::DisconnectCauseName(cause)).c_str());
        // Cleared first, so that a later rejoin shows up as a new change from false to true and
        // triggers the resync.
        Joined = false;
        // A dropped connection in the match: one attempt to come back into the same room.
        if (cause == relay::DisconnectCause::DisconnectByClientLogic || !Client.ReconnectAndRejoin())
            Lost = true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Supplies the default map and asset paths, so it has to run before the options are declared.
    const app::DataFolders folders = app::FindDataFolders();
    std::string region = "kr", room, mapFile = (folders.Maps / "grid-3x3.json").string(),
                assetFile = (folders.Maps / "assets.json").string(), settingsFile, input = "scripted";
    app::HostPort relayAddress;
    int32_t pid = 0, tickRate = 60, inputDelay = 2, interval = 30, deadline = 120;
    simulate::MatchSetup setup;
    setup.Players = 3;
    setup.Bots = 1;
    constexpr int32_t kSlots = simulate::MatchSetup::kSlots;

    app::CommandLine cli(
        "relay_match",
        "One peer of a headless match over the relay: joins the room, plays its slot and prints "
        "every verified checksum and the winner.\nExit codes: 0 the match ended, 2 usage, "
        "3 the deadline passed, 4 the session was lost or refused.");
    app::AddHostPort(cli, "--relay", relayAddress, "the relay's name server")->required();
    cli.add_option("--region", region, "region to play in")->capture_default_str()->type_name("CODE");
    cli.add_option("--room", room, "relay room of the match")->required()->type_name("NAME");
    app::AddNumber(cli, "--pid", pid, 1, INT32_MAX, "this player's id, its nickname on the relay")
        ->required();
    app::AddNumber(cli, "--players", setup.Players, 1, kSlots, "human players the match waits for")
        ->capture_default_str();
    app::AddNumber(cli, "--bots", setup.Bots, 0, kSlots, "bots")->capture_default_str();
    cli.add_option("--map", mapFile, "map file")->capture_default_str()->type_name("FILE");
    cli.add_option("--assets", assetFile, "asset file")->capture_default_str()->type_name("FILE");
    cli.add_option("--settings", settingsFile, "rule settings of ours in JSON")->type_name("FILE");
    app::AddNumber(cli, "--seed", setup.Seed, 0, INT32_MAX, "the match's seed")->capture_default_str();
    cli.add_option("--input", input, "idle or scripted")
        ->check(CLI::IsMember({"idle", "scripted"}))
        ->capture_default_str()
        ->type_name("MODE");
    app::AddNumber(cli, "--tick-rate", tickRate, 1, 1000, "ticks per second of the relay's clock")
        ->capture_default_str();
    app::AddNumber(cli, "--input-delay", inputDelay, 0, 60, "ticks between polling an input and its tick")
        ->capture_default_str();
    app::AddNumber(cli, "--interval", interval, 1, 3600, "ticks between checksums")->capture_default_str();
    app::AddNumber(cli, "--deadline", deadline, 1, 3600, "give up after N seconds")->capture_default_str();
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    const bool scripted = input == "scripted";
    // Each count is limited on its own when parsed, but their sum can still exceed the slots.
    if (setup.Players + setup.Bots > simulate::MatchSetup::kSlots) {
        std::fprintf(stderr, "relay_match: players and bots take at most %d slots\n", kSlots);
        return app::ExitCode::Usage;
    }
    // An empty sink drops the framework's log lines, leaving the output to the lines printed here.
    lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});
    std::string error;
    // The settings file is applied only after the map and assets have loaded, and both steps must
    // precede setup.Config() below, which serialises the result.
    if (!setup.Load(mapFile, assetFile, error) ||
        (!settingsFile.empty() && !setup.ApplySettingsFile(settingsFile, error))) {
        std::fprintf(stderr, "relay_match: %s\n", error.c_str());
        return app::ExitCode::Failure;
    }

    // The session's settings: a peer whose match settings differ is refused by the relay.
    relay::SessionSettings session;
    session.TickRate = tickRate;
    session.InputDelay = inputDelay;
    session.ChecksumInterval = interval;
    // The session covers every slot and not just the players and bots asked for.
    session.PlayerCount = simulate::MatchSetup::kSlots;
    session.SimulationVersion = kSimulationVersion;
    session.RuntimeConfig = sim::RuntimeConfig::ToByteArray(setup.Config());
    // Peers must start from the same value and add the pieces in the same order, or equal settings
    // would hash differently.
    uint64_t hash = 1469598103934665603ull;
    hash = Fnv1a(hash, ReadFile(mapFile));
    hash = Fnv1a(hash, settingsFile.empty() ? std::string() : ReadFile(settingsFile));
    // The slashes keep the numbers apart: 3/1/23 and 3/12/3 would both read 3123 without them.
    hash = Fnv1a(hash, std::to_string(setup.Players) + "/" + std::to_string(setup.Bots) + "/" +
                           std::to_string(setup.Seed));
    session.SettingsHash = hash;

    Peer peer;
    // Registered before connecting, so that no early callback is missed.
    peer.Client.AddCallbackTarget(&peer);
    peer.Client.NickName = std::to_string(pid);
    relay::AppSettings relaySettings;
    relaySettings.Server = relayAddress.Host;
    relaySettings.Port = relayAddress.Port;
    relaySettings.FixedRegion = region;
    peer.Client.ConnectUsingSettings(relaySettings);
    relay::SessionRunnerParams params;
    params.ClientId = peer.Client.NickName;
    params.Context = setup.MakeContext();
    params.Settings = session;
    // Built on peer.Client; peer is declared earlier and is therefore destroyed after the runner.
    relay::SessionRunner match(peer.Client, std::move(params));
    // Set when the plugin ends the session. The loop treats it like a lost connection.
    bool refused = false;
    match.OnPluginDisconnect = [&](const std::string& reason) {
        std::printf("plugin disconnect: %s\n", reason.c_str());
        refused = true;
    };
    // Slots whose player went away, reported once per change.
    std::vector<bool> absent(simulate::MatchSetup::kSlots, false);
    match.Transport().OnConfirmed = [&](const lockstep::TickInput& tick) {
        // Only the human slots are watched, and never more than the tick carries.
        for (int32_t s = 0; s < setup.Players && s < static_cast<int32_t>(tick.Players.size()); ++s) {
            const bool gone =
                (tick.Players[static_cast<size_t>(s)].Flags & lockstep::InputFlags::PlayerNotPresent) != 0;
            // Nothing is printed for the first tick, but the state is still stored. A slot flagged
            // at tick 1 stays silent then, and is reported as present once the flag clears, for
            // instance at tick 90.
            if (gone != absent[static_cast<size_t>(s)] && tick.Tick > 1)
                std::printf("slot %d %s at tick %d\n", s, gone ? "absent" : "present", tick.Tick);
            absent[static_cast<size_t>(s)] = gone;
        }
    };
    // Counts the join data applied so far. Its address also serves as the key under which both
    // event handlers are subscribed and later removed.
    int32_t playersSet = 0;
    int32_t endGameActions = 0;
    // Taken from the end-of-game action and printed once the verified state is finished.
    int64_t winner = 0;
    match.OnPollInput = [&](int32_t s, int32_t tick, lockstep::PlayerTickInput& in) {
        // Bots and idle players get input 0. Scripted input is computed from the slot and the
        // tick.
        in.Input = scripted && s < setup.Players ? simulate::HeadlessMatch::ScriptedInput(s, tick) : 0;
        in.Flags = lockstep::InputFlags::Repeatable;
        return true;
    };
    match.OnChecksum = [](int32_t tick, uint64_t c) {
        std::printf("checksum %d %016llx\n", tick, static_cast<unsigned long long>(c));
    };
    // An error does not stop the match; it is counted and judged in the verdict at the end.
    int32_t checksumErrors = 0;
    match.OnChecksumError = [&checksumErrors](int32_t tick, const std::string&) {
        ++checksumErrors;
        std::printf("checksum error at tick %d\n", tick);
    };
    // The slot is read here because it is known once the game starts. The handlers are subscribed
    // before this peer sends its own data, so that its own event is counted too.
    match.OnGameStart = [&](lockstep::Runner& game) {
        const int32_t slot = match.Transport().Slot();
        std::printf("slot %d actor %d\n", slot, peer.Client.LocalActorNr());
        game.Events().Subscribe<sim::EventPlayerDataSet>(
            &playersSet, [&](const sim::EventPlayerDataSet&) { ++playersSet; });
        game.Events().Subscribe<sim::EventPlayerAction>(&playersSet, [&](const sim::EventPlayerAction& e) {
            // Other player actions pass through the same event and are ignored.
            if (e.ActionType != sim::QActionType::EndGame) return;
            ++endGameActions;
            winner = e.PID;
        });
        // The relay appends the actor number to the join data.
        if (slot >= 0) game.SendPlayerData(slot, sim::RuntimePlayer::ToByteArray(setup.Player(slot)));
    };

    // The deadline therefore covers connecting and joining as well as the match itself.
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - started; };
    // Says that the request to enter the room went out, not that the room was entered; it prevents
    // a second request while the first is pending.
    bool sessionJoined = false;
    // Holds peer.Joined as of the previous pass, so that the code below runs once per join and not
    // on each pass.
    bool wasJoined = false;
    bool startSent = false, endSent = false;
    // Starts as "deadline passed", so leaving the loop because time ran out needs no further
    // assignment.
    int exitCode = 3;

    while (elapsed() < std::chrono::seconds(deadline)) {
        // The client's callbacks set the flags of peer that the checks right below read.
        peer.Client.Service();
        if (peer.Lost || refused) {
            exitCode = 4;
            break;
        }
        if (peer.Client.State() == relay::ClientState::ConnectedToMasterServer && !sessionJoined &&
            !peer.Joined) {
            relay::EnterRoomParams roomParams;
            roomParams.RoomName = room;
            roomParams.IsVisible = false;
            roomParams.MaxPlayers = simulate::MatchSetup::kSlots;
            roomParams.Plugins = {"QuantumPlugin"};
            roomParams.PlayerTtlMs = 20000;
            roomParams.EmptyRoomTtlMs = 20000;
            roomParams.CustomRoomProperties = {{"HIDE-ROOM", relay::PropertyValue::Of(true)},
                                               {"MAP-GUID", relay::PropertyValue::Of(int32_t{0})}};
            // If the request could not be sent, the flag stays false and the next pass tries
            // again.
            if (peer.Client.OpJoinOrCreateRoom(roomParams)) sessionJoined = true;
        }
        // Printed after a rejoin too, since that is also a change into the room.
        if (peer.Joined && !wasJoined && peer.Client.CurrentRoom()) {
            const relay::RoomInfo& info = *peer.Client.CurrentRoom();
            std::string properties;
            for (const relay::RoomProperty& p : info.Properties) {
                properties += " " + p.Key + "=";
                if (p.Value.ValueKind == relay::PropertyValue::Kind::Bool)
                    properties += p.Value.BoolValue ? "true" : "false";
                else if (p.Value.ValueKind == relay::PropertyValue::Kind::Int)
                    properties += std::to_string(p.Value.IntValue);
                else
                    properties += p.Value.TextValue;
            }
            std::printf("joined room %s actor %d max %d%s\n", info.Name.c_str(), peer.Client.LocalActorNr(),
                        info.MaxPlayers, properties.c_str());
        }
        if (peer.Joined && !wasJoined) {
            // First join: the session; after a rejoin: the ticks missed meanwhile.
            if (!match.Game())
                match.Start();
            else
                match.Resync();
        }
        // Updated only after both checks above have compared it with the new state.
        wasJoined = peer.Joined;
        match.Update();
        if (match.TimedOut()) {
            std::printf("the session did not start in time\n");
            exitCode = 4;
            break;
        }
        // There is no game until the session has started, so the start and end commands wait for
        // it.
        if (lockstep::Runner* game = match.Game()) {
            const int32_t slot = match.Transport().Slot();
            // Only slot 0 gives the start command, so one peer decides for all. With three players
            // it goes out once the third data event has been counted, and startSent keeps it from
            // being repeated.
            if (slot == 0 && !startSent && playersSet >= setup.Players) {
                sim::CommandStartGame start;
                start.PID = 1;
                start.GameStartCountSec = 1;
                start.EndTimeTotalSecond = 600;
                game->SendCommand(0, start);
                startSent = true;
            }
            // Waits for the end-of-game action that the handler counted, and is sent once as well.
            if (slot == 0 && !endSent && endGameActions > 0) {
                sim::CommandEndGame end;
                game->SendCommand(0, end);
                endSent = true;
            }
            // The verified frame is read and not a predicted one, because a predicted finish could
            // still be rolled back.
            auto& verified = static_cast<sim::Frame&>(game->Verified());
            if (verified.Global->GamePlayState == sim::QGameplayState::Finished) {
                std::printf("winner: pid %lld\n", static_cast<long long>(winner));
                std::printf("finished at tick %d, lead %d, rollbacks %llu\n", verified.Number(),
                            match.Transport().LeadTicks(),
                            static_cast<unsigned long long>(game->Stats().Rollbacks));
                exitCode = 0;
                break;
            }
        }
        // Flushed on each pass so that a program reading the output through a pipe sees the lines
        // as they happen.
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The handlers refer to local variables of main, so they are removed before those go away. The
    // game is missing if the session never started.
    if (lockstep::Runner* game = match.Game()) game->Events().Unsubscribe(&playersSet);
    if (exitCode == 3) std::printf("deadline passed\n");
    // One closing line, as simulate's: how the run ended, and whether this peer agreed with the others.
    const char* outcome = exitCode == 0   ? "finished"
                          : exitCode == 3 ? "deadline passed"
                                          : "session lost or refused";
    std::printf("verdict: %s, %d checksum error(s): %s\n", outcome, checksumErrors,
                checksumErrors == 0 ? "agree" : "DIFFER");
    // A finished match with differing checksums becomes a failure; codes 3 and 4 are kept, as they
    // already say why the run ended.
    if (exitCode == 0 && checksumErrors > 0) exitCode = app::ExitCode::Failure;
    std::fflush(stdout);
    // A disconnect asked for by the client is not answered with a reconnect, see
    // Peer::OnDisconnected. The last Service call gives the client one more pass to carry it out.
    peer.Client.Disconnect();
    peer.Client.Service();
    return exitCode;
}
