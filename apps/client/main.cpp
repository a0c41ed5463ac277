// The game client, headless: the title sequence, the game-server session, the account and the
// lobby, driven in real time, with a log of every phase, title step, server message and notice.
// Without a server address it runs the local peers inside its own process.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "apps/client/ClientApp.h"

namespace {

constexpr const char* Usage =
    "usage: client --data DIR [--server URL --trust CA.pem [--relay HOST:PORT]] [--script FILE|STEPS]\n"
    "              [--log FILE] [--step-timeout SECONDS] [--run-seconds SECONDS] [--checksum-every N]\n"
    "              [--match-data DIR] [--voice HOST:PORT] [--voice-capture SPEC] [--voice-playback SPEC]\n"
    "              [--voice-mute] [--startup-screens]\n"
    "\n"
    "The game client without a window. It runs the title sequence (resource-server check, content\n"
    "downloads, table load, relay region, game-server login), then the lobby, and logs each phase,\n"
    "title step, server message, notice and overlay change as a line \"client: ...\". The access key\n"
    "is never logged.\n"
    "  --data DIR              the settings store, the credential store and the content cache (made\n"
    "                          when missing); with the local peers also their account store\n"
    "  --server URL            the resource server's check address (https://.../CheckClient.aspx);\n"
    "                          without it the local peers start inside the client\n"
    "  --trust CA.pem          the certificate authority the resource server is checked against\n"
    "  --relay HOST:PORT       the relay's name server (with --server)\n"
    "  --script FILE|STEPS     player steps: a file, or the steps themselves separated by ';'\n"
    "  --log FILE              append the log to FILE instead of standard output\n"
    "  --step-timeout SECONDS  the longest wait of a script step (default 30)\n"
    "  --run-seconds SECONDS   without a script, end after this long (default: run until quit)\n"
    "  --checksum-every N      logs every Nth verified checksum of a match (default 10: one every ten seconds)\n"
    "  --match-data DIR        the content set the local peers inside the client play matches by\n"
    "  --startup-screens       starts with the splash and the terms popup, and shows the real title,\n"
    "                          intro video and character creation screens\n"
    "                          (default: the sample set)\n"
    "  --voice HOST:PORT       the voice service's control address (default: the local peers'; with\n"
    "                          --server and without it, no voice chat)\n"
    "  --voice-capture SPEC    the microphone: device, silence (default), tone:HZ or file:PATH (raw\n"
    "                          16-bit mono 48 kHz)\n"
    "  --voice-playback SPEC   the speaker: device, none (default) or file:PATH, several joined by ','\n"
    "  --voice-mute            starts with the microphone muted\n"
    "  --help                  this text\n"
    "\n"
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
    "  expect-notice TEXT           waits until the notice shows a text containing TEXT\n"
    "  expect-no-notice             fails when a notice shows\n"
    "  wait-overlay on|off [SECS]   waits until the touch-blocking overlay is up or down\n"
    "  expect-log TEXT              waits until a log line so far, other than a step's, contains TEXT\n"
    "  wait SECONDS                 lets the client run\n"
    "  quit                         ends the client\n"
    "\n"
    "Exit codes: 0 the script ended or the player quit, 1 a step failed or its wait ran out,\n"
    "2 bad options or script, 3 the data folder or the local peers could not be set up.\n";

bool ReadSeconds(const char* text, double& out) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value > 0) || value > 86400) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using client::app::ExitCode;
    client::app::ClientOptions options;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--data" && hasValue) {
            options.Data = argv[++i];
        } else if (arg == "--server" && hasValue) {
            options.Server = argv[++i];
        } else if (arg == "--trust" && hasValue) {
            options.Trust = argv[++i];
        } else if (arg == "--relay" && hasValue) {
            options.Relay = argv[++i];
        } else if (arg == "--script" && hasValue) {
            script = argv[++i];
        } else if (arg == "--log" && hasValue) {
            options.LogFile = argv[++i];
        } else if (arg == "--step-timeout" && hasValue) {
            if (!ReadSeconds(argv[++i], options.StepTimeout)) {
                std::fprintf(stderr, "client: --step-timeout takes a number of seconds\n");
                return static_cast<int>(ExitCode::BadArguments);
            }
        } else if (arg == "--run-seconds" && hasValue) {
            if (!ReadSeconds(argv[++i], options.RunSeconds)) {
                std::fprintf(stderr, "client: --run-seconds takes a number of seconds\n");
                return static_cast<int>(ExitCode::BadArguments);
            }
        } else if (arg == "--checksum-every" && hasValue) {
            char* end = nullptr;
            const long every = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || every < 1 || every > 100000) {
                std::fprintf(stderr, "client: --checksum-every takes a number from 1 to 100000\n");
                return static_cast<int>(ExitCode::BadArguments);
            }
            options.ChecksumEvery = static_cast<int>(every);
        } else if (arg == "--match-data" && hasValue) {
            options.MatchData = argv[++i];
        } else if (arg == "--voice" && hasValue) {
            options.Voice.Server = argv[++i];
            const auto colon = options.Voice.Server.rfind(':');
            char* end = nullptr;
            const long port = colon == std::string::npos ? 0 : std::strtol(options.Voice.Server.c_str() + colon + 1, &end, 10);
            if (colon == std::string::npos || colon == 0 || *end != '\0' || port < 1 || port > 65535) {
                std::fprintf(stderr, "client: --voice takes HOST:PORT\n");
                return static_cast<int>(ExitCode::BadArguments);
            }
        } else if (arg == "--voice-capture" && hasValue) {
            options.Voice.Capture = argv[++i];
        } else if (arg == "--voice-playback" && hasValue) {
            options.Voice.Playback = argv[++i];
        } else if (arg == "--voice-mute") {
            options.Voice.MuteMicrophone = true;
        } else if (arg == "--startup-screens") {
            options.StartupScreens = true;
        } else {
            std::fprintf(stderr, "client: unknown or incomplete option %s (see --help)\n", argv[i]);
            return static_cast<int>(ExitCode::BadArguments);
        }
    }
    if (options.Data.empty()) {
        std::fprintf(stderr, "client: --data DIR is required (see --help)\n");
        return static_cast<int>(ExitCode::BadArguments);
    }
    if (!options.Server.empty() && options.Trust.empty()) {
        std::fprintf(stderr, "client: --server needs --trust CA.pem\n");
        return static_cast<int>(ExitCode::BadArguments);
    }
    if (!options.Relay.empty()) {
        const auto colon = options.Relay.rfind(':');
        const std::string port = colon == std::string::npos ? std::string() : options.Relay.substr(colon + 1);
        char* end = nullptr;
        const long value = port.empty() ? 0 : std::strtol(port.c_str(), &end, 10);
        if (colon == 0 || port.empty() || *end != '\0' || value < 1 || value > 65535) {
            std::fprintf(stderr, "client: --relay takes HOST:PORT\n");
            return static_cast<int>(ExitCode::BadArguments);
        }
    }
    if (!script.empty()) {
        std::string text = script;
        if (std::ifstream file(script, std::ios::binary); file) {
            std::ostringstream read;
            read << file.rdbuf();
            text = read.str();
        }
        client::app::ScriptParse parse = client::app::ParseScript(text);
        if (!parse.Error.empty()) {
            std::fprintf(stderr, "client: script: %s\n", parse.Error.c_str());
            return static_cast<int>(ExitCode::BadArguments);
        }
        options.Script = std::move(parse.Steps);
    }
    client::app::ClientApp app(std::move(options));
    return static_cast<int>(app.Run());
}
