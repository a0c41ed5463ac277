// The game client: the title sequence, the game-server session, the account, the lobby and the
// matches, driven in real time, with a log of every phase, title step, server message and notice.
// It draws into a window when a display is present, offscreen on request, or not at all. Without a
// server address it runs the local peers inside its own process.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "apps/client/ClientApp.h"
#include "apps/client/ClientWindow.h"
#include "apps/common/CommandLine.h"

namespace {

// Help text shown above the options. The choice it describes for a missing display is Mode::Auto,
// which main picks when none of the three drawing flags is given.
constexpr const char* kDescription =
    "The game client. It runs the title sequence (resource-server check, content downloads, table\n"
    "load, relay region, game-server login), then the lobby and the matches, and logs each phase,\n"
    "title step, server message, notice and overlay change as a line \"client: ...\". The access key\n"
    "is never logged. It draws into a window when a display is present (DISPLAY or WAYLAND_DISPLAY)\n"
    "and runs headless otherwise; --window, --offscreen and --headless choose.";

// Help text shown after the options. It is plain text that nothing checks, so a change to the
// steps ParseScript accepts, or to the client's ExitCode values, has to be repeated here by hand.
constexpr const char* kFooter =
    "Script steps (see apps/client/README.md):\n"
    "  wait-phase PHASE [SECONDS]   Initialize, Title, Create, Main, InGameReady, InGame, InGameResult\n"
    "  wait-title INDEX [SECONDS]   the title sequence has reached INDEX (0-7)\n"
    "  tap BUTTON [SECONDS]         clicks the topmost active button of that name (BtnCenterOk, ...)\n"
    "  open POPUP                   opens a lobby popup by its template name (PanelMail, ...)\n"
    "  request WHAT [ARGS]          buy-skill ID, level-skill ID, equip-skill ID, buy-set ID, equip-set ID,\n"
    "                               unequip-set ID, gift ID|first, nickname TEXT, ranking daily|rankpoint,\n"
    "                               create-character PART..., random-match, create-friendly,\n"
    "                               join-friendly CODE, start-friendly, kick PID|other, leave,\n"
    "                               claim-item SEQ INDEX|first (in a match: a pick-up claim, action SEQ)\n"
    "  type TEXT                    puts TEXT into the topmost text input that shows\n"
    "  expect-label NAME TEXT       waits until a label of that name shows TEXT\n"
    "  expect-notice TEXT           waits until the notice shows a text containing TEXT\n"
    "  expect-no-notice             fails when a notice shows\n"
    "  wait-overlay on|off [SECS]   waits until the touch-blocking overlay is up or down\n"
    "  expect-log TEXT              waits until a log line so far, other than a step's, contains TEXT\n"
    "  wait SECONDS                 lets the client run\n"
    "  move DIR FOR                 in a match: holds the movement pad towards DIR (up, down, left, right\n"
    "                               or degrees clockwise from up)\n"
    "  jump|attack|skill FOR        in a match: taps that HUD button four times a second\n"
    "  interact FOR                 in a match: taps the interaction button that shows (door, chest,\n"
    "                               item), else the first entry of the pick-up list\n"
    "                               FOR: SECONDS, until TEXT (a log line after the step's start; fails\n"
    "                               when the step's wait runs out) or SECONDS until TEXT (ends early)\n"
    "  quit                         ends the client\n"
    "\n"
    "Exit codes: 0 the script ended or the player quit, 1 a step failed or its wait ran out,\n"
    "2 bad options or script, 3 the data folder, the local peers or the drawing could not be set up.";

// A number of seconds above 0, at most a day.
CLI::Validator Seconds() {
    // CLI11 takes an empty string from a validator as acceptance and any other string as the
    // reason for refusal. The text itself is left as typed, and CLI11 converts it to the option's
    // own type afterwards.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // The first test catches text with no number at all, the second a tail as in "5s". The
            // comparison is written as !(value > 0) so that "nan", which compares false with
            // everything, is refused too; "inf" fails the upper limit. "0" is refused and "0.5"
            // passes.
            if (end == text.c_str() || *end != '\0' || !(value > 0) || value > 86400)
                return "needs a number of seconds above 0 and at most 86400, not \"" + text + "\"";
            return {};
        },
        "", "SECONDS");
}

}  // namespace

// Nothing is started until the whole command line and the script have been accepted. After that
// the client is built first, the window is opened on it, and Run drives both until it returns the
// exit code.
int main(int argc, char** argv) {
    using client::app::ExitCode;
    using Mode = client::app::ClientDrawOptions::Mode;
    // The options below hold references to these locals and write into them during cli.Parse, so a
    // value that is not given keeps the default of its struct.
    client::app::ClientOptions options;
    client::app::ClientDrawOptions draw;
    std::string script;
    // An empty Host marks the address as not given. ParseHostPort refuses an empty host, so an
    // option that was given can't look like a missing one.
    app::HostPort relay;
    app::HostPort voice;

    app::CommandLine cli("client", kDescription);
    cli.footer(kFooter);
    cli.add_option(
           "--data", options.Data,
           "the settings store, the credential store and the content cache (made when missing); with the "
           "local peers also their account store")
        ->required()
        ->type_name("DIR");
    // The pointer is kept only to tie the option to --trust once that exists.
    auto* server =
        cli.add_option("--server", options.Server,
                       "the resource server's check address (https://.../CheckClient.aspx); without it "
                       "the local peers start inside the client")
            ->type_name("URL");
    auto* trust = cli.add_option("--trust", options.Trust,
                                 "the certificate authority the resource server is checked against")
                      ->type_name("CA.pem");
    // --server without --trust is refused at parse time. The tie goes one way: --trust alone is
    // still accepted.
    server->needs(trust);
    app::AddHostPort(cli, "--relay", relay, "the relay's name server (with --server)");
    // Taken as plain text here; whether it names a file or holds the steps is decided after
    // parsing.
    cli.add_option("--script", script, "player steps: a file, or the steps themselves separated by ';'")
        ->type_name("FILE|STEPS");
    cli.add_option("--log", options.LogFile, "append the log to FILE instead of standard output")
        ->type_name("FILE");
    cli.add_flag("--verbose", options.Verbose,
                 "also shows the game's diagnostic lines on the console (a --log file always has them)");
    // The check runs on the text before it is converted, so a refused value never reaches
    // StepTimeout.
    cli.add_option("--step-timeout", options.StepTimeout, "the longest wait of a script step (default 30)")
        ->check(Seconds())
        ->type_name("SECONDS");
    cli.add_option("--run-seconds", options.RunSeconds,
                   "without a script, end after this long (default: run until quit)")
        ->check(Seconds())
        ->type_name("SECONDS");
    // AddNumber also rewrites the text as plain decimal before the conversion, so "010" means ten
    // and not octal eight.
    app::AddNumber(cli, "--checksum-every", options.ChecksumEvery, 1, 100000,
                   "logs every Nth verified checksum of a match (default 10: one every ten seconds)");
    cli.add_option(
           "--match-data", options.MatchData,
           "the content set the local peers inside the client play matches by (default: the sample set)")
        ->type_name("DIR");
    cli.add_flag(
        "--startup-screens", options.StartupScreens,
        "starts with the splash and the terms popup, and shows the real title, intro video and character "
        "creation screens");
    app::AddHostPort(
        cli, "--voice", voice,
        "the voice service's control address (default: the local peers'; with --server and without "
        "it, no voice chat)");
    cli.add_option("--voice-capture", options.Voice.Capture,
                   "the microphone: device, silence (default), tone:HZ or file:PATH (raw 16-bit mono 48 kHz)")
        ->type_name("SPEC");
    cli.add_option("--voice-playback", options.Voice.Playback,
                   "the speaker: device, none (default) or file:PATH, several joined by ','")
        ->type_name("SPEC");
    cli.add_flag("--voice-mute", options.Voice.MuteMicrophone, "starts with the microphone muted");

    // All three stay false when no flag is given, which is what selects the automatic mode below.
    bool window = false, offscreen = false, headless = false;
    auto* windowFlag = cli.add_flag("--window", window, "draws into a window (resizable; closing it quits)");
    auto* offscreenFlag =
        cli.add_flag("--offscreen", offscreen, "draws offscreen through EGL, without a display");
    auto* headlessFlag = cli.add_flag("--headless", headless, "draws nothing");
    // excludes returns the option it is called on, so both calls in the chain apply to --window.
    // CLI11 makes an exclusion hold in both directions, so these two and the next one cover all
    // three pairs.
    windowFlag->excludes(offscreenFlag)->excludes(headlessFlag);
    offscreenFlag->excludes(headlessFlag);
    cli.add_option_function<std::string>(
           "--size",
           [&](const std::string& text) {
               // Splits at the first 'x': "1280x720" gives "1280" and "720". A second 'x', as in
               // "1280x720x2", leaves "720x2" for the height, which ParseDecimal refuses, as it
               // does the empty part of "1280x".
               const size_t x = text.find('x');
               std::int64_t w = 0, h = 0;
               // Both numbers are read into locals and checked before either is stored, so a
               // refused size leaves the default size whole. The missing 'x' has to be tested
               // first, because the substr calls count on a real position.
               if (x == std::string::npos || !app::ParseDecimal(text.substr(0, x), 64, 8192, w) ||
                   !app::ParseDecimal(text.substr(x + 1), 64, 8192, h))
                   throw CLI::ValidationError(
                       "--size", "needs WIDTHxHEIGHT, each from 64 to 8192, not \"" + text + "\"");
               // Cannot narrow, since both values are at most 8192.
               draw.Width = static_cast<int>(w);
               draw.Height = static_cast<int>(h);
           },
           "the window's or the offscreen picture's size in pixels (default 1280x720)")
        ->type_name("WxH");
    auto* every = app::AddNumber(cli, "--screenshot-every", draw.ScreenshotEvery, 1, 1000000,
                                 "writes a PNG of every Nth drawn frame (with --screenshots)");
    auto* folder =
        cli.add_option("--screenshots", draw.Screenshots, "the folder of the screenshots, as frame-<n>.png")
            ->type_name("DIR");
    // The two screenshot options need each other, so giving only one of them is refused instead of
    // quietly writing nothing.
    every->needs(folder);
    folder->needs(every);
    // Excluding --screenshot-every is enough to rule out --screenshots as well, because neither is
    // accepted without the other.
    headlessFlag->excludes(every);
    // Set after the help or the version (0) and after a refused command line (2). These values
    // come from app::ExitCode, not from the client's own ExitCode used further down.
    if (const auto exit = cli.Parse(argc, argv)) return *exit;

    if (!relay.Host.empty()) options.Relay = relay.ToString();
    if (!voice.Host.empty()) options.Voice.Server = voice.ToString();
    // The exclusions above let at most one flag through, so the order of the tests does not
    // matter.
    draw.DrawMode = window      ? Mode::Window
                    : offscreen ? Mode::Offscreen
                    : headless  ? Mode::Headless
                                : Mode::Auto;
    if (!script.empty()) {
        // The argument counts as the steps themselves unless a file of that name can be opened.
        // "wait 2; quit" is therefore parsed directly, while a mistyped file name reaches
        // ParseScript as if it were a step.
        std::string text = script;
        if (std::ifstream file(script, std::ios::binary); file) {
            std::ostringstream read;
            // Inserting an empty file's buffer sets the stream's fail bit, but str() still returns
            // the empty text, so an empty file is parsed as an empty script.
            read << file.rdbuf();
            text = read.str();
        }
        // Parsed before the client is built, so a script with an error ends the program with
        // nothing started.
        client::app::ScriptParse parse = client::app::ParseScript(text);
        if (!parse.Error.empty()) {
            std::fprintf(stderr, "client: script: %s\n", parse.Error.c_str());
            return static_cast<int>(ExitCode::BadArguments);
        }
        options.Script = std::move(parse.Steps);
    }

    // The options are moved from here; anything that still has to change in them must be set
    // above. The client is declared before the view so that the view's callbacks always find it
    // alive.
    client::app::ClientApp client(std::move(options));
    std::string error;
    // The window closes before the client, whose world it draws.
    std::unique_ptr<client::app::ClientWindow> view = client::app::ClientWindow::Open(
        draw, [&client](const std::string& line) { client.Write(line); }, error);
    // A null view alone is no failure: without an error text the client simply runs undrawn. Only
    // a null view together with a reason ends the program.
    if (!view && !error.empty()) {
        std::fprintf(stderr, "client: %s\n", error.c_str());
        return static_cast<int>(ExitCode::StartFailed);
    }
    // The callback captures the unique_ptr itself by reference, so the view has to stay in place
    // for as long as Run may call it. Without a view the hook is left as it was.
    if (view) client.AfterFrame = [&view](engine::World& world) { view->AfterFrame(world); };
    const ExitCode code = client.Run();
    // Closes the window while the client is still whole. AfterFrame still refers to this pointer,
    // which is null from here on, so no frame may be run after this.
    view.reset();
    return static_cast<int>(code);
}
