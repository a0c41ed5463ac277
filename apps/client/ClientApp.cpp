/*
 * Runs one game client without a window, either on its own or stepped by a caller. Start builds
 * everything through SetUp and BuildScene; after that each Step makes the client's context
 * current, advances the game by one frame, logs what changed and moves the script on by at most
 * one step. The log is the shared spine: screens, phases, network messages and Observe all write
 * lines through Write, and script steps search those lines to decide when they are done. Setting
 * m_Exit ends the run, and from then on Step does nothing and returns false.
 */
#include "apps/client/ClientApp.h"

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

#include "apps/client/ClientAudio.h"
#include "apps/client/DataFolder.h"
#include "apps/client/HudBinding.h"
#include "apps/client/MatchHost.h"
#include "apps/client/MatchPresentation.h"
#include "apps/common/DataFolders.h"
#include "client/context/ClientContext.h"

#include "client/content/ClientVersion.h"
#include "client/content/ContentRun.h"
#include "client/content/DataManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/ClientPhases.h"
#include "client/flow/CostumeRegionPinger.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/FlowScreens.h"
#include "client/flow/GiftManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/PhaseTitle.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/flow/SimulationStart.h"
#include "client/flow/TouchPad.h"
#include "client/flow/UIMoveVirtualPad.h"
#include "client/foundation/ClientSlots.h"
#include "client/foundation/ui/ClientSeams.h"
#include "client/foundation/ui/DisplayPopupManager.h"
#include "client/foundation/ui/FontManager.h"
#include "client/foundation/ui/FoundationTemplates.h"
#include "client/foundation/ui/PanelPopupCommon.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/presentation/AudioManager.h"
#include "client/screens/HudWidgets.h"
#include "client/screens/InGameScreens.h"
#include "client/screens/LobbyMenuScreens.h"
#include "client/screens/LobbyScreens.h"
#include "client/screens/PanelInGame.h"
#include "client/screens/StartupScreens.h"
#include "client/screens/UIInGameItemEquipSlot.h"
#include "client/services/PlatformServices.h"
#include "client/services/VoiceChatManager.h"
#include "net/engine/NetClock.h"
#include "net/protocol/CResultResourceServer.h"
#include "net/protocol/EErrorCode.h"
#include "net/protocol/ExtensionMethod.h"
#include "platform/content/ContentContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/CredentialStore.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SettingsStore.h"
#include "platform/lockstep/Log.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRoot.h"
#include "servers/local/CLocalPeers.h"

namespace client::app {
namespace {

namespace NC = VRAX::Engine::NetworkCommon;
using Clock = std::chrono::steady_clock;
using Phase = PhaseManager::Phase;
using Osvek::NetworkCommon::CNetworkManager;
using Osvek::NetworkCommon::ERankingType;

// What the headless title screen and the logged phases report to their own client's log.
struct Reports {
    // The title screen reports each index it is told.
    std::function<void(int)> TitleIndex;
    // Every entry into a phase, re-entries included, is reported before the phase's own enter step.
    std::function<void(Phase)> PhaseEntered;
};

// Looked up on each call, so the screens and phases below hold no pointer to the app. SetUp fills
// both callbacks; until then they are empty, which is why callers test them before use.
Reports& CurrentReports() {
    return CurrentSlot<Reports>();
}

// The title screen without drawing: it keeps and reports the indices.
class HeadlessPanelTitle final : public IPanelTitle {
public:
    void UpdateData(int index) override {
        // The base stores the index first, so a report that reads the screen's state sees the new
        // index.
        IPanelTitle::UpdateData(index);
        if (const auto& report = CurrentReports().TitleIndex) report(index);
    }
};

// There is no video to play without a window: the intro ends the frame after it opens.
class HeadlessIntroVideo final : public IPanelIntroVideo {
public:
    void OnUpdate() override {
        // Once the flag is set, Finish is not called again on later updates.
        if (!IsVideoPlayFinished) Finish();
    }
};

// Character creation: the creation is sent by the script; the screen learns of its success from
// the session, as the real screen does.
class HeadlessPanelCreate final : public IPanelCreate {
public:
    void OnIn(bool) override {
        if (RunNetworkManager* session = RunNetworkManager::Instance()) {
            // OnIn and OnOut must stay a pair. The delegate points at this screen, so it has to
            // leave the session's list when the screen goes out.
            session->OnCreateCustomizeCharacterDelegate.Add(m_onCreated);
            session->NotifyWriteNRUPlayStep(1);
        }
    }
    void OnOut(bool) override {
        if (RunNetworkManager* session = RunNetworkManager::Instance())
            session->OnCreateCustomizeCharacterDelegate.Remove(m_onCreated);
    }

private:
    // Kept as a member because Add and Remove are given the same delegate object. A fresh lambda
    // in OnOut would not be the one that OnIn added.
    engine::Delegate<void()> m_onCreated = [this] { IsCharacterCreateSuccess = true; };
};

// Wraps a phase class without changing its behaviour. The phase value is a template argument
// because the wrapper has to name the phase itself; it must match P, and nothing here checks that
// it does.
template <class P, Phase kPhase>
class LoggedPhase final : public P {
public:
    void OnEnter(Phase prevPhase) override {
        if (const auto& report = CurrentReports().PhaseEntered) report(kPhase);
        P::OnEnter(prevPhase);
    }
};

// Puts T in place of a screen that needs a window. The template is filed under the base's prefab
// name, so code that asks for the base's screen gets T, and T must derive from Base for that to
// work.
template <class T, class Base>
void RegisterScreen() {
    engine::Resources::Register(std::string(PrefabManager::kPrefabFolder) + Base::kName,
                                [](engine::GameObject& root) {
                                    ui::build::Panel(root, 2);
                                    root.AddComponent<T>();
                                });
}

// What the screen framework asks of the game flow.
class FlowSource final : public IGameFlowSource {
public:
    void OnDisconnectOk() override {
        if (RunNetworkManager* session = RunNetworkManager::Instance()) session->OnDisconnectOk();
    }
    bool IsMainMenu() const override {
        const PhaseManager* phases = PhaseManager::Instance();
        return phases && phases->IsMainMenu();
    }
    std::optional<std::uint8_t> CurrMatchMaxUserCount() const override {
        const RoundManager* round = RoundManager::Instance();
        // No value means there is no round manager, which the caller can tell apart from a count
        // of zero.
        if (!round) return std::nullopt;
        return round->CurrMatchMaxUserCount();
    }
};

// The round state the flow's phases read: the type of the room the client is in, whatever else runs.
class RoundState final : public IRoundState {
public:
    int CurrentRoomType() const override {
        const RoundManager* round = RoundManager::Instance();
        // Without a round manager the room type reads as 0.
        return round ? static_cast<int>(round->MatchRoomType()) : 0;
    }
};

// Accepts a text only when all of it is one decimal integer. "12" gives 12; "12a" stops after two
// of three characters and gives nothing. A number too large for long long makes stoll throw, which
// also ends as no value.
std::optional<std::int64_t> ParseInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const long long value = std::stoll(text, &used, 10);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Finds a phase by trying the name of each value from -1 up to InGameResult, so the spelling must
// match exactly. A phase placed after InGameResult in the enum would not be found until the loop's
// bound is moved.
std::optional<Phase> ParsePhase(const std::string& name) {
    for (int i = -1; i <= static_cast<int>(Phase::InGameResult); ++i)
        if (name == EnumName(static_cast<Phase>(i))) return static_cast<Phase>(i);
    return std::nullopt;
}

// Reads the argument at the given position as seconds. A missing argument, trailing characters
// ("2s" uses one of two), a negative number or more than 3600 all give no value, and the caller
// words the error.
std::optional<double> ParseSeconds(const std::vector<std::string>& args, std::size_t at) {
    if (args.size() <= at) return std::nullopt;
    try {
        std::size_t used = 0;
        const double seconds = std::stod(args[at], &used);
        if (used != args[at].size() || seconds < 0 || seconds > 3600) return std::nullopt;
        return seconds;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Puts back together a text that was split into words: {"a", "b", "c"} from 1 gives "b c". A start
// at or past the end gives an empty text.
std::string Join(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i)
        text += (i > from ? " " : "") + words[i];
    return text;
}

// The common notice panel while it is on screen. A missing popup manager, a missing panel and a
// hidden panel all come back as null, so callers have one case to test.
PanelPopupCommon* ShownNotice() {
    UIPopupPanelManager* popups = UIPopupPanelManager::Instance();
    PanelPopupCommon* common = popups ? popups->panelPopupCommon() : nullptr;
    return common && common->GetGameObject()->ActiveInHierarchy() ? common : nullptr;
}

// Takes null as well, so the result of ShownNotice can be passed straight in; no notice then reads
// as an empty text.
std::string NoticeText(const PanelPopupCommon* common) {
    return common && common->m_NoticeLabel ? common->m_NoticeLabel->text() : std::string();
}

// Newlines in the system's texts would split a log line.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// A value outside the listed ones gives an empty name, and ErrorOfNotice then logs the term alone.
// A new enumerator needs a case here to be named in the log.
std::string ResourceErrorName(NC::EResourceErrorCode code) {
    switch (code) {
        case NC::EResourceErrorCode::SUCCESS:
            return "SUCCESS";
        case NC::EResourceErrorCode::INVALID:
            return "INVALID";
        case NC::EResourceErrorCode::UNKNOWN:
            return "UNKNOWN";
        case NC::EResourceErrorCode::NOT_FOUND_CONNECT_INFO:
            return "NOT_FOUND_CONNECT_INFO";
        case NC::EResourceErrorCode::MAINTENANCE_TIME:
            return "MAINTENANCE_TIME";
    }
    return {};
}

// " error <term> <name>" for a notice that shows a server's error code: the term the player's text
// came from and the code's name, so that a log reader need not look the number up.
std::string ErrorOfNotice(const PanelPopupCommon* common) {
    const std::string term = common ? common->ErrorTerm() : std::string();
    // A notice that carries no error term adds nothing to its log line.
    if (term.empty()) return {};
    const auto number = [&](std::string_view prefix) -> std::optional<std::int64_t> {
        // Searching backwards from position 0 can match at the very start only. That keeps
        // "ResourceError_3" from being taken for an "Error_" term, although it contains one.
        if (term.rfind(prefix, 0) != 0) return std::nullopt;
        return ParseInteger(term.substr(prefix.size()));
    };
    // The term "Error_12" is parsed to 12 and logged as " error Error_12" followed by the name of
    // code 12. A term with neither prefix, or with something other than a number behind it, is
    // logged without a name.
    std::string name;
    if (const auto code = number("Error_"))
        name = NC::EnumToString(static_cast<Osvek::NetworkCommon::EErrorCode>(*code));
    else if (const auto resource = number("ResourceError_"))
        name = ResourceErrorName(static_cast<NC::EResourceErrorCode>(*resource));
    return " error " + term + (name.empty() ? "" : " " + name);
}

}  // namespace

// Everything that lives from SetUp to the end of the client. Context is declared first and so is
// destroyed last, after the members that were built on it. Flow, Round and Platform are registered
// with the context by address, so a Scene must stay where it was created.
struct ClientApp::Scene {
    std::unique_ptr<ClientContext> Context;
    std::unique_ptr<servers::local::CLocalPeers> Peers;
    FlowSource Flow;
    RoundState Round;
    std::unique_ptr<MatchHost> Match;
    ClientAudio Audio;
    PlatformServices Platform;
    std::unique_ptr<ClientVoice> Voice;
    // The room last seen by Observe; 0 stands for no room.
    int64_t ReportedRoom = 0;
    // The code found in the options of a joined room, handed to the voice client on each Observe.
    std::string RoomCode;
    // Index of the current script step. StepStarted tells whether that step has already had its
    // first RunStep call, which is the one that logs it and sets its deadline.
    std::size_t ScriptAt = 0;
    bool StepStarted = false;

    // This body runs before the members are destroyed, so these three end while the context, the
    // audio and the registered sources still exist. The peers go last of the three because the
    // match and the voice client may still be connected to them.
    ~Scene() {
        Match.reset();
        Voice.reset();
        Peers.reset();
    }
};

// A playing step under way: what it holds, since when, and the touch source it replaced.
struct ClientApp::Holding {
    HoldStep Step;
    std::size_t Scanned = 0;  // the until text is looked for from this log line on
    // Read only when the step has a length in seconds; otherwise the step's deadline applies.
    Clock::time_point Ends{};
    // Starts at the clock's zero, so the first tap is not held back.
    Clock::time_point NextTap{};
    engine::Ref<engine::GameObject> Knob;  // the pad's knob while the step holds it
    bool Touching = false;
    // Holds a meaningful source only while Touching is true.
    TouchPad::TouchSource Replaced;

    // The finger leaves the knob, which puts the pad back to rest.
    void LetGo() {
        // A second call must do nothing: it would put Replaced back over whatever touch source has
        // been installed since.
        if (!Touching) return;
        // The knob can be gone by now, as its screen may have closed, so it is fetched through the
        // reference and tested. The touch source is put back in either case.
        if (engine::GameObject* knob = Knob.Get()) ui::UICamera::Notify(knob, "OnPress", false);
        TouchPad::Touch() = Replaced;
        Knob = engine::Ref<engine::GameObject>();
        Touching = false;
    }
};

namespace {

// How often a playing step taps its button: about as fast as a thumb does.
constexpr auto kTapEvery = std::chrono::milliseconds(250);

// The first HUD that is active in the hierarchy, or null. Inactive ones can be in the world too,
// so finding the type alone is not enough.
PanelInGame* ShownHud(const engine::World& world) {
    for (PanelInGame* hud : world.FindObjectsOfType<PanelInGame>())
        if (hud->GetGameObject()->ActiveInHierarchy()) return hud;
    return nullptr;
}

bool Shows(const engine::GameObject* go) {
    return go && go->ActiveInHierarchy();
}

// A touch as a finger makes it on a HUD button: its press, then its release.
void Press(engine::GameObject* button) {
    ui::UICamera::Notify(button, "OnPress", true);
    ui::UICamera::Notify(button, "OnPress", false);
}

// The ray of a finger that holds the pad's knob at its full reach towards `degrees` (clockwise
// from up): it meets the pad's plane there, whatever the plane's distance.
std::optional<TouchRay> KnobRay(const UIMoveVirtualPad* pad, double degrees) {
    // No ray can be made without the pad, its centre and the centre's parent, whose local space
    // the knob's position is given in.
    if (!pad || !pad->m_trCenter || !pad->m_trCenter->Parent()) return std::nullopt;
    // Sine goes to x and cosine to y, which makes 0 degrees up and 90 degrees right: with a reach
    // of 50, 90 gives about (50, 0) and 180 gives about (0, -50). TransformPoint then applies the
    // parent's scale and rotation.
    const double radians = degrees * std::numbers::pi / 180;
    const float reach = pad->m_PadMoveRadius;
    const engine::Vector3 target = pad->m_trCenter->Parent()->TransformPoint(
        {static_cast<float>(std::sin(radians)) * reach, static_cast<float>(std::cos(radians)) * reach, 0});
    // The ray starts on the pad's front side and runs straight back through the target. Because it
    // is perpendicular to the pad, it meets the plane at the target whatever kFar is.
    const engine::Vector3 normal = pad->GetTransform()->Rotation() * engine::Vector3(0, 0, -1);
    constexpr float kFar = 10000;
    return TouchRay{target + normal * kFar, -normal};
}

// The screens' clock is the game server's, as the session estimates it.
class SessionServerTime final : public IServerTimeSource {
public:
    engine::DateTime ServerTime() const override {
        // The network's time and the engine's are different types; the tick count carries the
        // value across.
        return engine::DateTime(RunNetworkManager::Net().ServerTime().Ticks);
    }
};

// The screens' configuration values are the downloaded common configuration's.
class ContentCommonConfig final : public ICommonConfigSource {
public:
    std::optional<std::string> GetCommonConfig(std::string_view key) const override {
        // Asked again on each call, so the answer comes from the configuration loaded at that
        // moment.
        return DataManager::Instance().GetCommonConfig<std::string>(key);
    }
};

}  // namespace

// Where the client's later subsystems register what they implement, on the client's context, before
// its first frame.
// (The audio manager registers itself when the main scene makes it.)
void RegisterImplementations(ClientContext& context, IGameFlowSource& flow, IRoundState& round,
                             MatchHost& match, IPlatformServices& platform) {
    // Both sources are without state of their own, so one static object of each can serve several
    // clients. The context keeps their addresses, which static storage keeps valid.
    static const SessionServerTime serverTime;
    static const ContentCommonConfig commonConfig;
    context.Seams().serverTime = &serverTime;
    context.Seams().commonConfig = &commonConfig;
    // From here on the objects belong to the caller and are registered by address. They have to
    // outlive their use through this context; Scene holds them for that reason.
    context.Seams().gameFlow = &flow;
    context.Services().Register(&round);
    context.Services().Register(&platform);
    match.Install();
    InstallTutorialCompletedReport();
}

// Nothing is opened or started here. Start does that work, where a failure can be reported.
ClientApp::ClientApp(ClientOptions options) : m_Options(std::move(options)) {}

ClientApp::~ClientApp() {
    // The client's parts go with its own context current, whichever client ran last.
    if (m_Scene && m_Scene->Context) m_Scene->Context->MakeCurrent();
    // A held knob is let go while the game objects still exist, since that sends a release to the
    // knob and restores the touch source.
    if (m_Scene) ReleaseHold();
    // The diagnostic sink holds the log's file handle, so it is taken out before the file is
    // closed.
    lockstep::Log::SetSink(nullptr);
    m_Scene.reset();
    // Closed after the scene is gone, because parts of the scene were given callbacks that end in
    // Write.
    if (m_Log && m_Log != stdout) std::fclose(m_Log);
}

// The one way into the client's log. The line is also kept in m_Lines, without the "client: "
// prefix, because expect-log and the until text of a playing step search there. Each line is
// flushed at once, so that a reader of the file sees it while the client still runs.
void ClientApp::Write(const std::string& line) {
    m_Lines.push_back(line);
    std::fprintf(m_Log ? m_Log : stdout, "client: %s\n", line.c_str());
    std::fflush(m_Log ? m_Log : stdout);
}

// Builds the client in an order where each part finds what it needs: data folder, log, stores,
// context, servers, maps, voice and finally the scene. A false return has already printed its
// reason to stderr; exceptions pass through to Start. What was built before a failure stays in
// m_Scene until the destructor.
bool ClientApp::SetUp() {
    if (std::string folderError; !CheckDataFolder(m_Options.Data, folderError)) {
        std::fprintf(stderr, "client: %s\n", folderError.c_str());
        std::printf("client: %s\n", folderError.c_str());
        return false;
    }
    if (!m_Options.LogFile.empty()) {
        // Opened for appending, so lines from earlier runs stay in the file.
        m_Log = std::fopen(m_Options.LogFile.c_str(), "a");
        if (!m_Log) {
            std::fprintf(stderr, "client: cannot open the log %s\n", m_Options.LogFile.c_str());
            return false;
        }
    }

    // The game's own diagnostic lines keep their level; they reach the console only when asked for,
    // and a log file always.
    m_DiagnosticSink = [file = m_Log, verbose = m_Options.Verbose](lockstep::LogLevel level,
                                                                   std::string_view text) {
        const char* tag = level == lockstep::LogLevel::Error  ? "error"
                          : level == lockstep::LogLevel::Warn ? "warn"
                                                              : "info";
        // Either target can be null: with no log file and no verbose option the line goes nowhere.
        for (std::FILE* out : {file, verbose ? stdout : nullptr}) {
            if (!out) continue;
            // The text is a view that need not end in a zero byte, so its length is passed along.
            std::fprintf(out, "client: [%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
            std::fflush(out);
        }
    };
    lockstep::Log::SetSink(m_DiagnosticSink);

    // The stores are checked before anything reads them: a damaged one is never taken for a new player.
    DataStores stores;
    std::vector<std::string> storeReport;
    std::string storeError;
    const bool storesOpen = OpenDataStores(m_Options.Data, stores, storeReport, storeError);
    // Written before the result is tested, so that the report is in the log when opening fails
    // too.
    for (const std::string& line : storeReport)
        Write(line);
    if (!storesOpen) {
        std::fprintf(stderr, "client: %s\n", storeError.c_str());
        Write(storeError);
        return false;
    }

    m_Scene = std::make_unique<Scene>();
    Scene& scene = *m_Scene;
    // The sample data beside the installed program, or in the tree it was built in.
    const ::app::DataFolders folders = ::app::FindDataFolders();
    ClientContextSettings contextSettings;
    contextSettings.Data = m_Options.Data;
    contextSettings.AppFolder = folders.App;
    // The stores move into the context here; the local variable is not to be used afterwards.
    contextSettings.SettingsStore = std::move(stores.Settings);
    contextSettings.CredentialStore = std::move(stores.Credentials);
    // Loop is null unless the caller supplies one. When it does, the loop is used by raw pointer
    // here and in callbacks below, so it must outlive the client.
    contextSettings.Network.Socket.Loop = m_Options.Loop;
    contextSettings.Network.Clock = m_Options.NetClock;
    // On the caller's loop the downloads are served from the thread that steps the client: waiting
    // for the network there would only hold up the server.
    contextSettings.Http.neverWait = m_Options.Loop != nullptr;
    scene.Context = std::make_unique<ClientContext>(std::move(contextSettings));
    scene.Context->Driver().GetWorld().GetLog().m_echo = false;

    VRAX::Engine::NetworkCommon::CResourceCheckSettings check;
    // Begins from default relay settings. This has to come before the branches below, which fill
    // in the server and port.
    ClientManager::Settings() = RelaySettings{};
    // With no server named, the client starts its own peers in this process and takes the resource
    // check address, the certificate authority and the relay from them. Otherwise these come from
    // the options.
    if (m_Options.Server.empty()) {
        servers::local::CLocalPeersSettings peers;
        peers.DataDir = folders.Data;
        peers.ContentDir = folders.Content;
        peers.StorePath = m_Options.Data / "accounts.db";
        // A match data folder given in the options replaces the default for the peers only; the
        // client's own folders stay as found.
        if (!m_Options.MatchData.empty()) peers.DataDir = m_Options.MatchData;
        scene.Peers = std::make_unique<servers::local::CLocalPeers>(peers);
        try {
            scene.Peers->Start();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "client: the local peers: %s\n", e.what());
            return false;
        }
        Write("local data " + folders.Data.string());
        for (const std::string& line : scene.Peers->ListeningLines())
            Write("local " + line);
        // The addresses and ports are asked for after Start has succeeded, when the peers are
        // listening.
        check.Url = scene.Peers->ResourceCheckUrl();
        check.CaPem = scene.Peers->CertificateAuthorityPem();
        // A voice server named in the options wins over the local one.
        if (m_Options.Voice.Server.empty())
            m_Options.Voice.Server = peers.Host + ":" + std::to_string(scene.Peers->VoiceControlPort());
        ClientManager::Settings().AppSettings.Server = peers.Host;
        ClientManager::Settings().AppSettings.Port = scene.Peers->RelayNameServerPort();
    } else {
        check.Url = m_Options.Server;
        check.CaFile = m_Options.Trust.string();
        // The relay is optional with a remote server; without it the default relay settings from
        // above stay in place.
        if (!m_Options.Relay.empty()) {
            // Split at the last colon: "host:5055" becomes the server "host" and the port 5055. A
            // port that is not a number makes stoi throw, and Start turns that into a failed
            // start.
            const auto colon = m_Options.Relay.rfind(':');
            ClientManager::Settings().AppSettings.Server = m_Options.Relay.substr(0, colon);
            ClientManager::Settings().AppSettings.Port =
                static_cast<std::uint16_t>(std::stoi(m_Options.Relay.substr(colon + 1)));
        }
    }
    // The resource check waits on this thread, so the caller's loop is pumped meanwhile; otherwise
    // nothing that depends on that loop could answer. An io_context that has run out of work stays
    // stopped, hence the restart before each poll, and poll itself returns without waiting.
    if (m_Options.Loop)
        check.WhileWaiting = [loop = m_Options.Loop] {
            loop->restart();
            loop->poll();
        };
    // The relay counts time in milliseconds and the clock in ticks, hence the division. The clock
    // is captured by raw pointer and must outlive the client.
    if (m_Options.NetClock)
        ClientManager::SetRelayClock([clock = m_Options.NetClock] {
            return clock->UtcNow().Ticks / VRAX::Engine::NetworkCommon::DateTime::TicksPerMillisecond;
        });
    scene.Context->Network().SetResourceCheckSettings(check);
    // The region pings are timed on the client's clock too.
    if (const engine::Clock* clock = m_Options.Clock)
        CostumeRegionPinger::Clock() = [clock] { return static_cast<std::int64_t>(clock->Now() * 1000); };

    // The match writes to this client's log and reads this client's clock through the two
    // callbacks. Both capture the app, which owns the match and so outlives it.
    scene.Match = std::make_unique<MatchHost>(
        folders.Maps, m_Options.ChecksumEvery, [this](const std::string& line) { Write(line); },
        [this] { return Now(); });
    if (std::string mapError; !scene.Match->Load(mapError)) {
        std::fprintf(stderr, "client: the maps: %s\n", mapError.c_str());
        return false;
    }
    // Done after the maps are loaded and before BuildScene, whose components can then find the
    // services registered here.
    RegisterImplementations(*scene.Context, scene.Flow, scene.Round, *scene.Match, scene.Platform);

    m_Options.Voice.Loop = m_Options.Loop;
    // An empty voice server at this point means a remote server was chosen without one; the client
    // then runs without voice, and users of scene.Voice test it for null.
    if (!m_Options.Voice.Server.empty()) {
        scene.Voice =
            std::make_unique<ClientVoice>(m_Options.Voice, [this](const std::string& line) { Write(line); });
        if (std::string voiceError; !scene.Voice->Install(scene.Context->Services(), voiceError)) {
            std::fprintf(stderr, "client: voice: %s\n", voiceError.c_str());
            return false;
        }
        // Stays behind a successful Install, since the instance is used without a null test. The
        // manager keeps the address of the scene's audio, which the scene destroys after the voice
        // client.
        VoiceChatManager::Instance()->SetVolumeDuck(&scene.Audio);
    }

    CurrentReports().TitleIndex = [this](int index) {
        Write("title " + std::to_string(index));
        // How long the region check took, and what it chose: the pings decide it on a first start.
        if (index == 4) {
            // Index 4 starts the measurement, and a repeated 4 starts it again. The next different
            // index ends it.
            m_RegionCheckStart = Now();
        } else if (m_RegionCheckStart) {
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(Now() - *m_RegionCheckStart);
            // Cleared so that later title indices do not write a second region line for the same
            // check.
            m_RegionCheckStart.reset();
            ClientManager* relay = ClientManager::Instance();
            Write("region " + (relay ? relay->FixedRegion() : std::string()) + " after " +
                  std::to_string(took.count()) + " ms");
        }
    };
    CurrentReports().PhaseEntered = [this](Phase phase) {
        // The account's PID goes with each phase, so the log shows at which phase the client had
        // which account.
        Write(std::string("phase ") + EnumName(phase) + " pid " +
              std::to_string(AccountManager::Instance()->PID));
    };
    BuildScene();
    // Logs the starting state and sets the last-seen values that later calls compare against.
    Observe();
    return true;
}

// Registers the screen templates, then the main scene, then loads the first scene, in that order
// because loading may already ask for templates. Finally it wraps the network's receive handler
// for the log.
void ClientApp::BuildScene() {
    // There is no window to take a size from, so the layout is given a fixed one before any screen
    // is built.
    engine::Application::Device().screenWidth = 1280;
    engine::Application::Device().screenHeight = 720;
    FoundationTemplates::Register();
    RegisterScreen<HeadlessPanelTitle, IPanelTitle>();
    RegisterScreen<HeadlessIntroVideo, IPanelIntroVideo>();
    RegisterScreen<HeadlessPanelCreate, IPanelCreate>();
    if (m_Options.StartupScreens) {
        StartupSettings startup;
        startup.askConsent = true;
        if (m_Scene->Peers) {
            startup.legalTextHost = m_Scene->Peers->LegalTextBaseUrl();
            // The startup settings take the certificate authority as a file path, while the local
            // peers hand it over as text, so it is written into the data folder first.
            startup.legalTextCaFile = (m_Options.Data / "legal-ca.pem").string();
            std::FILE* ca = std::fopen(startup.legalTextCaFile.c_str(), "w");
            if (ca) {
                std::fputs(m_Scene->Peers->CertificateAuthorityPem().c_str(), ca);
                std::fclose(ca);
            }
        }
        // Set before the screens are registered, so that their first lines reach this client's
        // log.
        StartupScreens::SetLog([this](const std::string& line) { Write(line); });
        RegisterStartupScreens(startup);
    }
    RegisterHudWidgets();
    RegisterLobbyMenuScreens();
    RegisterLobbyScreens();
    RegisterInGameScreens();
    FlowScreens::RegisterTemplates();

    // This function runs when the scene is loaded, not here. Without startup screens that is a few
    // lines further down; with them, another scene comes first.
    engine::SceneManager::Register("Main", [this](engine::Scene&) {
        engine::GameObject* root = engine::GameObject::Create("UI Root");
        root->AddComponent<ui::UIRoot>();
        engine::GameObject* camera = ui::build::Child(*root, "Camera");
        // The UI camera draws over the match camera and sees only the UI layer, so the scene is
        // drawn once, from the match camera.
        auto* uiCamera = camera->AddComponent<engine::Camera>();
        uiCamera->depth = 1;
        uiCamera->clearFlags = engine::Camera::ClearFlags::Depth;
        uiCamera->cullingMask = 1 << engine::Layers::NameToLayer("UI");
        camera->AddComponent<ui::UICamera>();
        engine::GameObject* managers = engine::GameObject::Create("Managers");
        // The prefab manager is given the UI camera made just above, so the camera has to exist
        // before the managers.
        managers->AddComponent<PrefabManager>()->UI2DCamera = camera->GetComponent<engine::Camera>();
        if (FontManager* fonts = managers->AddComponent<FontManager>()) SetClientFonts(*fonts);
        managers->AddComponent<UIPopupPanelManager>();
        managers->AddComponent<DisplayPopupManager>();
        engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
        engine::GameObject::Create("ContentPump")->AddComponent<engine::ContentPump>()->waitMs = 0;
        engine::GameObject::Create("ClientManager")->AddComponent<ClientManager>();
        engine::GameObject::Create("EquipItemManager")->AddComponent<EquipItemManager>();
        engine::GameObject::Create("RunNetworkManager")->AddComponent<RunNetworkManager>();
        m_Scene->Match->SceneLoaded();
        MatchPresentation::Create([this](const std::string& line) { Write(line); });
        AddHudBinding([this](const std::string& line) { Write(line); });
        engine::GameObject::Create("Initialize")
            ->AddComponent<LoggedPhase<PhaseInitialize, Phase::Initialize>>();
        auto* title =
            engine::GameObject::Create("Title")->AddComponent<LoggedPhase<PhaseTitle, Phase::Title>>();
        // Turns the durations of a content run into text with one decimal: 12345 microseconds
        // become "12.3".
        title->OnContentRunDone = [this](const ContentRunResult& run) {
            const auto ms = [](Clock::duration d) {
                char text[32];
                std::snprintf(text, sizeof text, "%.1f",
                              std::chrono::duration<double, std::milli>(d).count());
                return std::string(text);
            };
            Write("content downloads " + ms(run.Downloads) + " ms, table load " + ms(run.TableLoad) + " ms");
        };
        engine::GameObject::Create("Create")->AddComponent<LoggedPhase<PhaseCreate, Phase::Create>>();
        engine::GameObject::Create("Main")->AddComponent<LoggedPhase<PhaseMain, Phase::Main>>();
        engine::GameObject::Create("InGameReady")
            ->AddComponent<LoggedPhase<PhaseInGameReady, Phase::InGameReady>>();
        engine::GameObject::Create("InGame")->AddComponent<LoggedPhase<PhaseInGame, Phase::InGame>>();
        engine::GameObject::Create("InGameResult")
            ->AddComponent<LoggedPhase<PhaseInGameResult, Phase::InGameResult>>();
        // Made last, when all seven phase objects above it exist.
        engine::GameObject::Create("PhaseManager")->AddComponent<PhaseManager>();
    });
    const char* first = m_Options.StartupScreens ? StartupScreens::kStartupScene : "Main";
    if (!engine::SceneManager::LoadScene(first))
        throw std::runtime_error(std::string("the scene ") + first + " cannot be loaded");

    // Every server message is logged by name before its handler runs, and what it changed right after,
    // so that the log keeps the order of a notice and the answer it explains even when both arrive in
    // one frame.
    auto& netClient = CNetworkManager::Instance().NetClient();
    // The handler in place is copied and called from the new one; replacing it outright would cut
    // the game off from its messages.
    auto deliver = netClient.RecvMessageHandler;
    netClient.RecvMessageHandler = [this, &netClient,
                                    deliver](const VRAX::Engine::NetworkCommon::IMessage& message) {
        const std::string& name = netClient.Registry().FindProtocolName(message.ProtocolID());
        // Only the part after the last dot is logged: "A.B.CNotify" becomes "CNotify". With no
        // dot, rfind gives npos, adding 1 wraps to 0, and the whole name stays.
        Write("recv " + name.substr(name.rfind('.') + 1));
        if (deliver) deliver(message);
        Observe();
    };
}

// The log of what changed in the frame: the phase, the notice, the overlay.
void ClientApp::Observe() {
    // Each part below compares the present state with the last one logged and writes only on a
    // difference. That is why this can be called after a frame, after each message and after a
    // finished step without repeating lines.
    m_Scene->Match->Observe();
    // The room joined, with its master and, for a friendly room, its code.
    if (const RoundManager* round = RoundManager::Instance();
        round && round->MatchRoomID() != m_Scene->ReportedRoom) {
        // Stored even when it is 0, so that leaving writes no line but joining the same room again
        // does.
        m_Scene->ReportedRoom = round->MatchRoomID();
        if (m_Scene->ReportedRoom != 0) {
            std::string line = "room " + std::to_string(m_Scene->ReportedRoom);
            if (const auto& options = round->RoomOptionsInfo()) {
                const auto code = Osvek::NetworkCommon::ExtensionMethod::GetAddOption<std::string>(
                    *options, Osvek::NetworkCommon::ERoomAddOptionKey::RoomCode, std::string());
                // Only rooms with a code show one; the empty default stands for none.
                if (!code.empty()) line += " code " + code;
                m_Scene->RoomCode = code;
            }
            Write(line);
        }
    }
    if (m_Scene->Voice) m_Scene->Voice->Observe(m_Scene->RoomCode);
    // Flattened before the comparison, so m_LastNotice is exactly the text that script steps match
    // against. A shown panel with an empty text counts as no notice.
    const std::string notice = OneLine(NoticeText(ShownNotice()));
    if (notice != m_LastNotice) {
        m_LastNotice = notice;
        Write(notice.empty() ? std::string("notice closed")
                             : "notice \"" + notice + "\"" + ErrorOfNotice(ShownNotice()));
    }
    // The account as the server's notices left it; the access key is never part of it.
    const AccountManager* account = AccountManager::Instance();
    std::string state = "account gold " + std::to_string(account->Gold()) + " diamond " +
                        std::to_string(account->TotalDiamond()) + " nickname \"" + account->NickName() + "\"";
    if (const EquipItemManager* equip = EquipItemManager::Instance()) {
        state += " skills";
        // Each skill is written as number and level, with a star when equipped: skill 3 at level 2
        // in use reads " 3:2*".
        for (const auto& skill : equip->SkillInfoList())
            state += " " + std::to_string(skill.SkillID) + ":" + std::to_string(skill.Level) +
                     (skill.Equipped ? "*" : "");
    }
    const auto& gifts = GiftManager::Instance()->GiftInfos();
    // A gift list that has not arrived counts as 0, the same as an empty box.
    state += " gifts " + std::to_string(gifts ? gifts->size() : 0);
    if (state != m_LastState) {
        m_LastState = state;
        Write(state);
    }
    const bool overlay = UIPopupPanelManager::IsActiveInputDefence();
    // m_LastOverlay is also what wait-overlay reads, so that step sees the state as of the last
    // Observe.
    if (overlay != m_LastOverlay) {
        m_LastOverlay = overlay;
        Write(overlay ? "overlay on" : "overlay off");
    }
}

void ClientApp::Frame() {
    // The frame time is the real time since the last frame, held to a quarter second so that one
    // blocking call does not leap the clock.
    const auto now = Now();
    // The first frame has no predecessor to measure from and takes the default length.
    const double elapsed = m_LastFrame ? std::chrono::duration<double>(now - *m_LastFrame).count()
                                       : engine::HeadlessDriver::kDefaultFrameTime;
    m_LastFrame = now;
    // The game's diagnostic lines of this frame go to this client's log.
    lockstep::Log::SetSink(m_DiagnosticSink);
    // A two second stall advances the game by 0.25 s. Two frames at the same instant, possible
    // with a caller's clock, still advance it by 0.001 s, so the step is not zero.
    m_Scene->Context->Step(static_cast<float>(std::clamp(elapsed, 0.001, 0.25)));
    Observe();
    // An optional hook for the caller. It runs after the frame's changes are logged and before the
    // script's step.
    if (AfterFrame) AfterFrame(m_Scene->Context->Driver().GetWorld());
}

// Walks the buttons from the back and taps the first enabled one of that name. Without a match it
// answers Pending, and RunStep tries again on the next frame until the step's deadline, so a
// script may tap a button before it appears.
ClientApp::StepResult ClientApp::Tap(const std::string& name) {
    // The topmost active button of that name: the one added last.
    std::vector<ui::UIButton*> buttons =
        m_Scene->Context->Driver().GetWorld().FindObjectsOfType<ui::UIButton>();
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        engine::GameObject* go = (*it)->GetGameObject();
        if (go->Name() != name || !(*it)->isEnabled) continue;
        // A tap as a finger makes it: the press, the release, then the click.
        ui::UICamera::Notify(go, "OnPress", true);
        ui::UICamera::Notify(go, "OnPress", false);
        ui::UICamera::Notify(go, "OnClick");
        return StepResult::Done;
    }
    return StepResult::Pending;
}

// Sets the whole value of the input in one go, replacing what it held. Pending means no input
// shows yet, and the step is tried again on the next frame.
ClientApp::StepResult ClientApp::Type(const std::string& text) {
    // The topmost text input that shows, as if the player typed the text into it.
    std::vector<ui::UIInput*> inputs = m_Scene->Context->Driver().GetWorld().FindObjectsOfType<ui::UIInput>();
    for (auto it = inputs.rbegin(); it != inputs.rend(); ++it) {
        if (!(*it)->GetGameObject()->ActiveInHierarchy()) continue;
        (*it)->value(text);
        return StepResult::Done;
    }
    return StepResult::Pending;
}

// Succeeds when one active label of that name contains the text; part of the label is enough. The
// texts that did not match are collected for the failure message, which RunStep builds if the wait
// runs out.
ClientApp::StepResult ClientApp::ExpectLabel(const std::string& name, const std::string& text) {
    std::string shown;
    for (const ui::UILabel* label : m_Scene->Context->Driver().GetWorld().FindObjectsOfType<ui::UILabel>()) {
        if (label->GetGameObject()->Name() != name || !label->GetGameObject()->ActiveInHierarchy()) continue;
        if (label->text().find(text) != std::string::npos) return StepResult::Done;
        shown += " \"" + label->text() + "\"";
    }
    // Rewritten on each failed try, so the message shows the labels as they were last: two labels
    // give ' "1" "2"', no label gives " none".
    m_LabelsShown = shown.empty() ? " none" : shown;
    return StepResult::Pending;
}

// Sends one request in the name of the player. Done means it was sent, not that the server agreed;
// a script checks the outcome with a later step such as expect-log. It does not answer Pending, so
// a request goes out once.
ClientApp::StepResult ClientApp::Request(const ScriptStep& step) {
    RunNetworkManager* session = RunNetworkManager::Instance();
    if (!session) {
        m_Failure = "no game-server session";
        return StepResult::Failed;
    }
    const std::string& what = step.Args[0];
    // Parsed up front for the requests that take a number; no value when the argument is absent or
    // not a number. The branches that need it say so through needId.
    const std::optional<std::int64_t> id = step.Args.size() > 1 ? ParseInteger(step.Args[1]) : std::nullopt;
    auto needId = [&]() -> bool {
        // Exactly one argument after the request's name is accepted, so "buy-skill 12 13" is
        // refused, not sent for 12.
        if (id && step.Args.size() == 2) return true;
        m_Failure = "\"request " + what + "\" takes one number";
        return false;
    };
    if (what == "buy-skill" || what == "level-skill" || what == "equip-skill" || what == "buy-set" ||
        what == "equip-set" || what == "unequip-set") {
        if (!needId()) return StepResult::Failed;
        const auto value = static_cast<std::int32_t>(*id);
        if (what == "buy-skill") session->SendBuySkillReq(value);
        if (what == "level-skill") session->SendLevelUpSkillReq(value);
        if (what == "equip-skill") session->SendEquipSkillReq(value);
        if (what == "buy-set") session->SendBuyCusomizeSetReq(value);
        if (what == "equip-set") session->SendEquipCustomizeSetReq(value, true);
        if (what == "unequip-set") session->SendEquipCustomizeSetReq(value, false);
    } else if (what == "gift") {
        std::int64_t giftID = 0;
        // "first" takes the gift at the front of the list as the client knows it now. An empty or
        // missing list fails the step at once, as this branch does not wait for gifts to arrive.
        if (step.Args.size() == 2 && step.Args[1] == "first") {
            const auto& gifts = GiftManager::Instance()->GiftInfos();
            if (!gifts || gifts->empty()) {
                m_Failure = "the gift box is empty";
                return StepResult::Failed;
            }
            giftID = gifts->front().GiftID;
        } else if (needId()) {
            giftID = *id;
        } else {
            return StepResult::Failed;
        }
        session->SendReceiveGiftReq(giftID);
    } else if (what == "nickname" && step.Args.size() >= 2) {
        // The remaining words are joined again, so a nickname may contain spaces.
        session->SendChangeNicknameReq(Join(step.Args, 1));
    } else if (what == "ranking" && step.Args.size() == 2 &&
               (step.Args[1] == "daily" || step.Args[1] == "rankpoint")) {
        session->SearchRankingReq(step.Args[1] == "daily" ? ERankingType::Daily : ERankingType::RankPoint);
    } else if (what == "random-match" && step.Args.size() == 1) {
        session->SendSearchRandomRoomReq(Osvek::NetworkCommon::ERoomType::Normal, "");
    } else if (what == "create-friendly" && step.Args.size() == 1) {
        session->SendCreateRoomReq_FriendlyMatch();
    } else if (what == "join-friendly" && step.Args.size() == 2) {
        session->SendSearchRoomReq_FriendlyMatch(step.Args[1]);
    } else if (what == "start-friendly" && step.Args.size() == 1) {
        session->SendStartGame_FriendlyMatch();
    } else if (what == "kick" && step.Args.size() == 2 && step.Args[1] == "other") {
        // The first player of the friendly room who is not this one.
        const RoundManager* round = RoundManager::Instance();
        // The result is a temporary vector in both cases, and the reference keeps it alive, so the
        // entry found below stays valid until the kick is sent.
        const auto& players =
            round ? round->FriendlyPlayerList() : std::vector<RoundManager::CRoomUserInfo>{};
        const auto other =
            std::find_if(players.begin(), players.end(), [](const RoundManager::CRoomUserInfo& user) {
                return user.PID != AccountManager::Instance()->PID;
            });
        if (other == players.end()) {
            m_Failure = "no other player in the friendly room";
            return StepResult::Failed;
        }
        session->SendNotifyKickUser_FriendlyMatch(other->PID);
    } else if (what == "kick") {
        // The form with a player's number. The "other" form has to be tested before it, since
        // needId would refuse that word.
        if (!needId()) return StepResult::Failed;
        session->SendNotifyKickUser_FriendlyMatch(*id);
    } else if (what == "claim-item" && step.Args.size() == 3) {
        // claim-item SEQ first|INDEX
        std::optional<std::int16_t> index;  // none: the first item in reach
        // needId does not fit here, as this request takes two arguments. The action number must
        // lie between 1 and the largest 32-bit value, which makes the cast below exact.
        bool valid = id && *id > 0 && *id <= INT32_MAX;
        if (valid && step.Args[2] != "first") {
            // Text that is not a number becomes -1 and is turned away by the same range check as a
            // negative index.
            const std::int64_t item = ParseInteger(step.Args[2]).value_or(-1);
            valid = item >= 0 && item <= INT16_MAX;
            if (valid) index = static_cast<std::int16_t>(item);
        }
        if (!valid) {
            m_Failure = "\"request claim-item\" takes an action number and an item index or first";
            return StepResult::Failed;
        }
        // The match words its own failure into m_Failure, so none is set here.
        if (!m_Scene->Match->ClaimItem(static_cast<std::int32_t>(*id), index, m_Failure))
            return StepResult::Failed;
    } else if (what == "leave" && step.Args.size() == 1) {
        session->SendNotifyLeaveRoom(false, 1, "");
    } else if (what == "finish-tutorial" && step.Args.size() == 1) {
        // Marks the tutorial as done on this device, as its first match would.
        AccountManager::Instance()->IsTutorialFinished(true);
    } else if (what == "create-character" && step.Args.size() >= 2) {
        std::vector<std::int32_t> parts;
        // Each part is parsed before anything is sent; one bad argument stops the whole request.
        for (std::size_t i = 1; i < step.Args.size(); ++i) {
            const auto part = ParseInteger(step.Args[i]);
            if (!part) {
                m_Failure = "\"" + step.Args[i] + "\" is not a part number";
                return StepResult::Failed;
            }
            parts.push_back(static_cast<std::int32_t>(*part));
        }
        session->SendCreateCustomizeCharacterReq(parts);
    } else {
        // Known requests with the wrong number of arguments end up here as well: "leave now" is
        // reported as an unknown request.
        m_Failure = "unknown request \"" + Join(step.Args, 0) + "\"";
        return StepResult::Failed;
    }
    return StepResult::Done;
}

// Plays a control over many frames. The first call reads the step and sets up m_Holding; each call
// then looks for the until text, checks the time and only then plays, so no touch is made after
// the step has ended.
ClientApp::StepResult ClientApp::Hold(const ScriptStep& step, bool first) {
    const auto now = Now();
    if (first) {
        std::string error;
        const std::optional<HoldStep> hold = ParseHold(step, error);
        if (!hold) {
            m_Failure = error;
            return StepResult::Failed;
        }
        // The old hold must restore the touch source before the new one saves it, or the new one
        // would save the old one's ray.
        ReleaseHold();
        m_Holding = std::make_unique<Holding>();
        m_Holding->Step = *hold;
        // Only lines logged from now on count. With 40 lines so far, the search starts at index
        // 40, so an earlier appearance of the text does not end the step.
        m_Holding->Scanned = m_Lines.size();
        if (hold->Seconds)
            m_Holding->Ends = now + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(*hold->Seconds));
    }
    Holding& held = *m_Holding;
    if (!held.Step.Until.empty()) {
        // Scanned is kept between calls, so each line is examined once however long the step
        // lasts.
        for (; held.Scanned < m_Lines.size(); ++held.Scanned) {
            const std::string& line = m_Lines[held.Scanned];
            // The script's own step lines are passed over, since they quote the text being waited
            // for.
            if (!line.starts_with("step ") && line.find(held.Step.Until) != std::string::npos) {
                // This destroys the object that held refers to, so nothing may touch held
                // afterwards.
                ReleaseHold();
                return StepResult::Done;
            }
        }
    }
    // With a length in seconds, reaching the end is success, even when an until text was given and
    // did not appear. Without one, the step's deadline is the limit and reaching it is a failure.
    if (held.Step.Seconds ? now >= held.Ends : now >= m_StepDeadline) {
        // Read before ReleaseHold, which destroys the step it is read from.
        const bool ranOut = !held.Step.Seconds;
        ReleaseHold();
        if (!ranOut) return StepResult::Done;
        m_Failure = "the wait ran out";
        return StepResult::Failed;
    }
    PlayHold();
    return StepResult::Pending;
}

// Makes this frame's touch for the step under way. Moving keeps one continuous press on the pad's
// knob, while the other controls are tapped over and over. The HUD is looked up each time, as it
// can appear, vanish or be replaced during the step.
void ClientApp::PlayHold() {
    Holding& held = *m_Holding;
    PanelInGame* hud = ShownHud(m_Scene->Context->Driver().GetWorld());
    // Before the match starts, after it ends and while watching, the HUD's controls are not there.
    if (!hud) return;
    if (held.Step.What == HoldStep::Control::Move) {
        UIMoveVirtualPad* pad = hud->m_VirtualPad.Get();
        engine::GameObject* knob = pad ? pad->m_btnJoystick : nullptr;
        // When the knob is hidden or is a different object from the one pressed, the old press is
        // ended first. If a new knob shows, it is pressed afresh below.
        if (!Shows(knob) || held.Knob.Get() != knob) held.LetGo();
        if (!Shows(knob)) return;
        if (!held.Touching) {
            // The finger stays on the knob, at its full reach in the step's direction.
            held.Touching = true;
            // Saved before the ray is replaced on the next line, so that LetGo can restore it.
            held.Replaced = TouchPad::Touch();
            // The pad is held through a reference that can be tested, since this function may be
            // called after the pad is gone; KnobRay then gives no ray.
            TouchPad::Touch().CurrentRay = [pad = engine::Ref<UIMoveVirtualPad>(pad),
                                            degrees = held.Step.Degrees] {
                return KnobRay(pad.Get(), degrees);
            };
            // The press goes out after the ray is installed, so a handler that asks for the touch
            // gets the step's ray.
            ui::UICamera::Notify(knob, "OnPress", true);
            held.Knob = knob;
        }
        // The movement is zero because the direction is carried by the ray, not by the drag's
        // distance.
        ui::UICamera::Notify(knob, "OnDrag", engine::Vector2());
        return;
    }
    const auto now = Now();
    // Limits the taps to one per kTapEvery. At 60 frames a second that is roughly every fifteenth
    // frame.
    if (now < held.NextTap) return;
    engine::GameObject* button = nullptr;
    switch (held.Step.What) {
        case HoldStep::Control::Jump:
            button = hud->m_btnJump.Get();
            break;
        case HoldStep::Control::Attack:
            button = hud->m_btnAttack.Get();
            break;
        case HoldStep::Control::Skill:
            button = hud->m_btnSkill.Get();
            break;
        case HoldStep::Control::Interact:
            // A door or a chest first, then a dropped item, then the first entry of the pick-up list.
            for (engine::GameObject* shown : {hud->m_btnInteraction.Get(), hud->m_btnInteractionItem.Get()})
                if (!button && Shows(shown)) button = shown;
            if (!button && Shows(hud->m_objItemPopup.Get()))
                for (const auto& slot : hud->m_SlotList)
                    if (!button && slot && Shows(slot->m_btnPickUp.Get())) button = slot->m_btnPickUp.Get();
            break;
        // Moving has returned above; the case is here to complete the switch.
        case HoldStep::Control::Move:
            break;
    }
    // NextTap is left alone when the button does not show, so the tap comes on the first frame it
    // does.
    if (!Shows(button)) return;
    Press(button);
    held.NextTap = now + kTapEvery;
}

// Does nothing without a hold, so Finish, the destructor and a new Hold can call it without asking
// first.
void ClientApp::ReleaseHold() {
    if (!m_Holding) return;
    m_Holding->LetGo();
    m_Holding.reset();
}

// Gives the current script step one try. The first call logs it and sets its deadline, and later
// calls only look again. Branches that return directly are decided at once or keep their own time;
// those that set result fall through to the shared deadline at the end.
ClientApp::StepResult ClientApp::RunStep(const ScriptStep& step, bool first) {
    const auto now = Now();
    if (first) {
        // Steps are counted from 1 in the log. The "step " prefix is what the log searches use to
        // skip these lines, so it must change in both places or not at all.
        Write("step " + std::to_string(m_Scene->ScriptAt + 1) + ": " + step.Text);
        // The four verbs below accept their own timeout as a second argument, as in "wait-phase
        // Main 20". The rest use the one from the options.
        double timeout = m_Options.StepTimeout;
        if ((step.Verb == "wait-phase" || step.Verb == "wait-title" || step.Verb == "tap" ||
             step.Verb == "wait-overlay") &&
            step.Args.size() == 2) {
            const auto seconds = ParseSeconds(step.Args, 1);
            if (!seconds) {
                m_Failure = "\"" + step.Args[1] + "\" is not a number of seconds";
                return StepResult::Failed;
            }
            timeout = *seconds;
        }
        m_StepDeadline =
            now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
        if (step.Verb == "wait") {
            const auto seconds = ParseSeconds(step.Args, 0);
            if (!seconds) {
                m_Failure = "\"" + step.Args[0] + "\" is not a number of seconds";
                return StepResult::Failed;
            }
            m_WaitUntil =
                now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*seconds));
        }
    }
    StepResult result = StepResult::Pending;
    if (step.Verb == "wait-phase") {
        const auto phase = ParsePhase(step.Args[0]);
        if (!phase) {
            // A name that is no phase fails at once, without using up the timeout.
            m_Failure = "no phase \"" + step.Args[0] + "\"";
            return StepResult::Failed;
        }
        const PhaseManager* phases = PhaseManager::Instance();
        if (phases && phases->CurrentPhase() == *phase) result = StepResult::Done;
    } else if (step.Verb == "wait-title") {
        const auto index = ParseInteger(step.Args[0]);
        const PhaseTitle* title = m_Scene->Context->Driver().GetWorld().FindObjectOfType<PhaseTitle>();
        if (!index) {
            m_Failure = "\"" + step.Args[0] + "\" is not a title index";
            return StepResult::Failed;
        }
        // A title that has already moved past the index counts too: waiting for 4 succeeds at 5.
        if (title && title->CurrentIndex() >= *index) result = StepResult::Done;
    } else if (step.Verb == "tap") {
        result = Tap(step.Args[0]);
    } else if (step.Verb == "type") {
        result = Type(step.Args[0]);
    } else if (step.Verb == "expect-label") {
        result = ExpectLabel(step.Args[0], Join(step.Args, 1));
    } else if (step.Verb == "open") {
        // A popup by its template name, as the lobby's buttons open them.
        auto* popup = PrefabManager::Get<UIPopupPanel>(step.Args[0]);
        if (!popup) {
            m_Failure = "no popup \"" + step.Args[0] + "\"";
            return StepResult::Failed;
        }
        UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
        return StepResult::Done;
    } else if (step.Verb == "request") {
        return Request(step);
    } else if (step.Verb == "expect-notice") {
        const std::string text = Join(step.Args, 0);
        // Compared with the notice as last logged, where line breaks have become spaces, so the
        // expected text is written on one line.
        if (m_LastNotice.find(text) != std::string::npos) result = StepResult::Done;
    } else if (step.Verb == "expect-no-notice") {
        // Judged on this frame alone, without waiting for an open notice to close.
        if (!m_LastNotice.empty()) {
            m_Failure = "a notice shows: \"" + m_LastNotice + "\"";
            return StepResult::Failed;
        }
        return StepResult::Done;
    } else if (step.Verb == "wait-overlay") {
        if (step.Args[0] != "on" && step.Args[0] != "off") {
            m_Failure = "wait-overlay takes on or off";
            return StepResult::Failed;
        }
        if (m_LastOverlay == (step.Args[0] == "on")) result = StepResult::Done;
    } else if (step.Verb == "expect-log") {
        // The whole log counts, back to the start of the client, so a line written before this
        // step satisfies it. A playing step's until text differs in this.
        const std::string text = Join(step.Args, 0);
        // The script's own step lines quote the text they wait for; they do not count.
        const bool seen = std::any_of(m_Lines.begin(), m_Lines.end(), [&](const std::string& line) {
            return !line.starts_with("step ") && line.find(text) != std::string::npos;
        });
        if (seen) result = StepResult::Done;
    } else if (step.Verb == "wait") {
        // Leaves before the deadline check, so a wait may be longer than the step timeout.
        return now >= m_WaitUntil ? StepResult::Done : StepResult::Pending;
    } else if (step.Verb == "quit") {
        // The step itself has nothing to do; Step sees the verb and ends the run.
        return StepResult::Done;
    } else if (IsHoldVerb(step.Verb)) {
        return Hold(step, first);
    }
    // Tested after the condition, so a step that is fulfilled on the very frame of its deadline
    // still succeeds.
    if (result == StepResult::Pending && now >= m_StepDeadline) {
        m_Failure = "the wait ran out";
        if (step.Verb == "expect-label") m_Failure += " (" + step.Args[0] + " shows" + m_LabelsShown + ")";
        return StepResult::Failed;
    }
    return result;
}

// The time all deadlines and frame lengths are measured with. A caller's clock in seconds is
// converted to the steady clock's type so the arithmetic stays the same, but its points must not
// be compared with Clock::now().
std::chrono::steady_clock::time_point ClientApp::Now() const {
    if (!m_Options.Clock) return Clock::now();
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_Options.Clock->Now())));
}

bool ClientApp::Start() {
    // Calling Start again is harmless: it builds nothing and tells whether the client is still
    // running. After a failed start it stays false.
    if (m_Scene || m_Exit) return !m_Exit;
    bool started = false;
    try {
        started = SetUp();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "client: %s\n", e.what());
    }
    if (!started) {
        m_Exit = ExitCode::StartFailed;
        return false;
    }
    // Taken after the setup, so the time spent starting does not count towards RunSeconds.
    m_Started = Now();
    return true;
}

// Ends the run but leaves the scene in place, so its state can still be read until the app is
// destroyed. It uses the scene without a test; Step, its caller, has made sure there is one.
void ClientApp::Finish(ExitCode code) {
    m_Exit = code;
    ReleaseHold();
    if (m_Scene->Voice) Write(m_Scene->Voice->Summary());
}

// One frame and at most one script step, without sleeping, so a caller can drive several clients
// in turn. Returns false once the run is over, and the reason is then in m_Exit.
bool ClientApp::Step() {
    if (m_Exit || !m_Scene) return false;
    Scene& scene = *m_Scene;
    // Must come before anything else, since another client may have run in between and the frame's
    // lookups go through the current context.
    scene.Context->MakeCurrent();
    Frame();
    // A quit asked for by the game itself ends the run as done, even with script steps left.
    if (engine::Application::QuitRequested()) {
        Write("quit requested");
        Finish(ExitCode::Done);
    } else if (scene.ScriptAt < m_Options.Script.size()) {
        const ScriptStep& step = m_Options.Script[scene.ScriptAt];
        // The script sees the state after this step's frame. The second argument is true on the
        // step's first call only.
        const StepResult result = RunStep(step, !scene.StepStarted);
        scene.StepStarted = true;
        if (result == StepResult::Failed) {
            Write("script failed at line " + std::to_string(step.Line) + ": " + m_Failure);
            Finish(ExitCode::ScriptFailed);
        } else if (result == StepResult::Done) {
            // What the step changed is logged before the next frame can undo it: a request's
            // overlay goes down again in the frame its answer arrives.
            Observe();
            // The next step starts with the next Step call, so at least one frame runs between two
            // steps.
            scene.StepStarted = false;
            ++scene.ScriptAt;
            // Lines after a quit are not run.
            if (step.Verb == "quit") {
                Write("script done");
                Finish(ExitCode::Done);
            }
        }
    } else if (!m_Options.Script.empty()) {
        // Reached one frame after the last step finished, when the script has no quit of its own.
        Write("script done");
        Finish(ExitCode::Done);
    } else if (m_Options.RunSeconds > 0 &&
               Now() - m_Started >= std::chrono::duration<double>(m_Options.RunSeconds)) {
        // Without a script, the run lasts RunSeconds from the end of Start. Zero or less sets no
        // limit, and the client runs until it is asked to quit.
        Finish(ExitCode::Done);
    }
    return !m_Exit;
}

// Drives the client by itself until it ends. The pace is taken from the real clock, not from Now,
// so that frames are spaced in real time even when the options supply another clock.
ExitCode ClientApp::Run() {
    if (!Start()) return ExitCode::StartFailed;
    // Real time: one frame every 1/60 s, without catching up after a slow frame.
    const auto frameTime = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(engine::HeadlessDriver::kDefaultFrameTime));
    auto nextFrame = Clock::now();
    while (Step()) {
        nextFrame += frameTime;
        const auto now = Clock::now();
        // Early frames sleep until they are due. After a late one the schedule restarts from now:
        // if a frame was due at 117 ms and it is already 130, the next is due at about 147, where
        // catching up would run several at once.
        if (nextFrame > now)
            std::this_thread::sleep_until(nextFrame);
        else
            nextFrame = now;
    }
    // Step returns false here only after m_Exit was set, since a successful Start leaves a scene
    // behind.
    return *m_Exit;
}

}  // namespace client::app
