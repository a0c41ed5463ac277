#pragma once
// The game client: the scene "Main" with the screen framework, the content managers, the
// relay connection, the game-server session, the account state and the phases, driven in real time
// by the engine's headless driver. It writes a log of every phase, title step, server message and
// notice, and runs a script of player steps against itself.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/client/ClientScript.h"
#include "apps/client/ClientVoice.h"
#include "net/protocol/CResourceServerCheck.h"
#include "platform/lockstep/Log.h"
#include "platform/relay/RelayClient.h"

namespace boost::asio {
class io_context;
}

namespace VRAX::Engine::NetworkCommon {
class INetClock;
}

namespace engine {
class Clock;
class World;
}  // namespace engine

namespace client::app {

struct ClientOptions {
    /// The data folder: the settings store, the credential store and the content cache.
    std::filesystem::path Data;
    /// The resource server's check address; empty: the local peers run inside the client.
    std::string Server;
    /// The certificate authority the resource server's certificate is checked against (PEM file).
    std::filesystem::path Trust;
    /// The relay name server as host:port; empty with a server: none, the region falls back.
    std::string Relay;
    std::vector<ScriptStep> Script;
    /// Where the log goes; empty: standard output.
    std::filesystem::path LogFile;
    /// The longest wait of a script step, in seconds.
    double StepTimeout = 30;
    /// How long the client runs without a script before it ends by itself; 0: until it quits.
    double RunSeconds = 0;
    /// Every this many verified checksums of a match one is written to the log.
    int ChecksumEvery = 10;
    /// The content set the local peers inside the client rule matches by; empty: the sample set.
    std::filesystem::path MatchData;
    /// Voice chat; without a voice server address it uses the local peers', and with a game server
    /// of its own but no voice server it has none.
    ClientVoiceOptions Voice;
    /// The splash, the terms popup and the real title, intro video and creation screens.
    bool StartupScreens = false;
    /// The game's diagnostic lines reach the console too, not only a log file.
    bool Verbose = false;
    /// The clock every time of the client is read from: the frame times, the waits and holds of the
    /// script, the region check's timer and the wait for a match's end. It must outlive the client;
    /// none: the steady clock.
    const engine::Clock* Clock = nullptr;
    /// The I/O loop every connection of the client runs on (the game server's socket, the resource
    /// check, the downloads, voice) when the caller runs one for the whole process, from the thread
    /// that steps the client; none: threads of their own.
    boost::asio::io_context* Loop = nullptr;
    /// The clock of the network's times (the game server's pings and resends, the relay's); none: the
    /// machine's. A caller that runs the loop drives the loop clock with the same one.
    const VRAX::Engine::NetworkCommon::INetClock* NetClock = nullptr;
};

/// The exit codes of the client.
enum class ExitCode : int {
    Done = 0,          // the script ran to its end, or the player quit
    ScriptFailed = 1,  // a step could not be done or its wait ran out
    BadArguments = 2,  // an option or the script could not be read
    StartFailed = 3,   // the data folder or the local peers could not be set up
};

class ClientApp {
public:
    explicit ClientApp(ClientOptions options);
    ~ClientApp();
    ClientApp(const ClientApp&) = delete;
    ClientApp& operator=(const ClientApp&) = delete;

    /// Sets everything up and runs until the script ends, a step fails or the player quits, one frame
    /// every 1/60 s of real time.
    [[nodiscard]] ExitCode Run();

    /// Sets everything up and loads the first scene; false (the exit code StartFailed) when the data
    /// folder, the log, the local peers or the maps cannot be set up. The caller then calls Step.
    [[nodiscard]] bool Start();
    /// One frame with the client's context current, then its script's step; false once the client has
    /// finished (its script ended or failed, or the player quit), and at every call after that.
    bool Step();
    /// How the client finished; none while it runs.
    [[nodiscard]] std::optional<ExitCode> Exit() const noexcept { return m_Exit; }

    /// Called at the end of every frame with the client's world (drawing, screenshots, a window's
    /// events); a quit asked for there ends the client after that frame.
    std::function<void(engine::World&)> AfterFrame;
    /// Writes a line of the client's log.
    void Write(const std::string& line);

private:
    struct Scene;
    enum class StepResult { Pending, Done, Failed };

    bool SetUp();
    void Finish(ExitCode code);
    [[nodiscard]] std::chrono::steady_clock::time_point Now() const;
    void BuildScene();
    void Frame();
    void Observe();
    StepResult RunStep(const ScriptStep& step, bool first);
    StepResult Request(const ScriptStep& step);
    StepResult Tap(const std::string& name);
    StepResult Type(const std::string& text);
    StepResult ExpectLabel(const std::string& name, const std::string& text);
    // The steps that play the match: the pad held or a HUD button tapped for a while.
    StepResult Hold(const ScriptStep& step, bool first);
    void PlayHold();
    void ReleaseHold();
    struct Holding;
    std::unique_ptr<Holding> m_Holding;
    // What the labels of an expect-label step's name showed at its last look, for its failure.
    std::string m_LabelsShown;

    ClientOptions m_Options;
    std::unique_ptr<Scene> m_Scene;
    std::FILE* m_Log = nullptr;
    std::vector<std::string> m_Lines;
    std::optional<std::chrono::steady_clock::time_point> m_RegionCheckStart;
    std::string m_Failure;
    std::chrono::steady_clock::time_point m_StepDeadline;
    std::chrono::steady_clock::time_point m_WaitUntil;
    std::optional<std::chrono::steady_clock::time_point> m_LastFrame;
    std::chrono::steady_clock::time_point m_Started;
    std::optional<ExitCode> m_Exit;
    // The sink of the game's diagnostic lines into this client's log, set again at every frame.
    lockstep::Log::Sink m_DiagnosticSink;

    // What the log has reported, to write only changes.
    std::string m_LastNotice;
    std::string m_LastState;
    bool m_LastOverlay = false;
};

}  // namespace client::app
