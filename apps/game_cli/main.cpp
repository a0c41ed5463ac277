// A command-line client of the game server: logs in through the game-server facade (a new account
// when PID 0 is asked), waits for the notices that follow the login, prints the account and quits.
// The access key is read from a file or the environment and is never printed.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "apps/common/CommandLine.h"
#include "net/engine/NetClock.h"
#include "net/protocol/C2GSProtocolData.h"
#include "net/protocol/CNetworkManager.h"

namespace {

using namespace Osvek::NetworkCommon;
namespace NC = VRAX::Engine::NetworkCommon;

// The shared codes, and the ways a login can fail beyond them.
constexpr int Ok = app::ExitCode::Ok;
// The --help text in ParseOptions spells these codes out as numbers: 0 for a printed login, 1 for
// a refused one, 2 for bad arguments. A change to a code has to be made there too.
constexpr int Refused = app::ExitCode::Failure;
// Besides bad arguments, Run returns this code when the key of a successful login cannot be saved.
constexpr int Usage = app::ExitCode::Usage;
// These continue after the shared codes, so a calling script can tell a network failure (3), a
// timeout (4) and a missing server address (5) from a refusal by the server (1).
enum LoginExitCode { NoConnection = 3, Deadline = 4, NoResource = 5 };

// The limit applies to the file as read, line break included: 4096 key bytes followed by a newline
// make 4097 and are refused.
constexpr std::size_t MaxAccessKeyBytes = 4096;
// Notices that the server sends after the ones the login waits for still arrive within this quiet span.
constexpr auto QuietSpan = std::chrono::milliseconds(300);

// ParseOptions binds the command line directly to these fields, so the initial values are also the
// defaults. After a successful parse exactly one of the two URLs is filled, and an empty ServerUrl
// is what makes Run ask the resource server.
struct Options {
    std::string ServerUrl;
    std::string ResourceServerUrl;
    std::string CaFile;
    // 0 asks for a new account and needs no access key; main refuses other values when it has no
    // key.
    std::int64_t PID = 0;
    std::string AccessKeyFile;
    std::string SaveAccessKeyFile;
    // Kept as text here; Run parses it and turns a malformed version into a usage error.
    std::string Build = "1.00.00.000001";
    int TimeoutSec = 15;
};

// Returns the exit code as well as printing, so a caller can report and quit in one return
// statement.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "game_cli: %s (see --help)\n", message.c_str());
    return Usage;
}

/// The key without the line break that editors add; none when the file cannot be read.
std::optional<std::string> ReadAccessKey(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    // The buffer is one byte longer than the limit, so an oversized file is noticed without
    // reading it whole. A file of 5000 bytes fills all 4097 and is refused; one of 40 bytes yields
    // 40 and passes.
    std::string key(MaxAccessKeyBytes + 1, '\0');
    file.read(key.data(), static_cast<std::streamsize>(key.size()));
    // A file shorter than the buffer puts the stream into a failed state, which is the normal case
    // here, so the byte count decides and not the stream's state.
    key.resize(static_cast<std::size_t>(file.gcount()));
    if (key.size() > MaxAccessKeyBytes) {
        error = path + ": larger than " + std::to_string(MaxAccessKeyBytes) + " bytes";
        return std::nullopt;
    }
    // Only the end is trimmed. A file of nothing but blanks gives an empty key and no error here;
    // main then refuses it for an existing account.
    while (!key.empty() &&
           (key.back() == '\n' || key.back() == '\r' || key.back() == ' ' || key.back() == '\t'))
        key.pop_back();
    return key;
}

/// Writes the key to a file that only its owner can read.
bool SaveAccessKey(const std::string& path, const std::string& key) {
    // The mode given to open counts only when the file is created. A file that already exists
    // keeps its old permissions, which is why fchmod follows.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Permissions are narrowed before anything is written. If that fails, the && below skips the
    // write, so the key does not land in a file that others may read.
    bool ok = ::fchmod(fd, 0600) == 0;
    const std::string text = key + "\n";
    // A partial write counts as a failure, since a cut-off key would be useless at the next login.
    ok = ok && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close stands first so that the descriptor is released even after an earlier failure; an
    // error from close itself also makes the result false.
    return ::close(fd) == 0 && ok;
}

// An empty result means that the program ends at once with the code left in exitCode; on success
// exitCode is not touched.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options options;
    app::CommandLine cli(
        "game_cli",
        "Logs in to the game server, waits for the account's notices, prints the account and quits.\n\n"
        "The access key is a secret: it is read from --access-key-file, or else from the environment\n"
        "variable GAME_ACCESS_KEY, never from the command line, where other users of the machine could\n"
        "read it. It is never printed.\n\n"
        "Exit codes: 0 logged in and printed; 1 the server refused the login; 2 bad arguments;\n"
        "3 no connection (or it was lost); 4 the deadline passed; 5 the resource server gave no game "
        "server.");
    // The option is kept in a variable so that --resource-server can be declared as excluding it.
    CLI::Option* server = cli.add_option("--server", options.ServerUrl,
                                         "the game server (wss://HOST:PORT/, or ws:// on this machine)")
                              ->type_name("URL");
    cli.add_option("--resource-server", options.ResourceServerUrl,
                   "ask the resource server (https://.../CheckClient.aspx) for the game server")
        ->type_name("URL")
        ->excludes(server);
    cli.add_option("--ca-file", options.CaFile,
                   "trusted certificate authorities (PEM) for wss:// and https://")
        ->type_name("FILE");
    app::AddNumber(cli, "--pid", options.PID, 0, INT64_MAX, "the account to log in (0: create a new account)")
        ->capture_default_str();
    cli.add_option("--access-key-file", options.AccessKeyFile, "file holding the account's access key")
        ->type_name("FILE");
    cli.add_option("--save-access-key", options.SaveAccessKeyFile,
                   "write the access key of the login to FILE (readable by you only)")
        ->type_name("FILE");
    cli.add_option("--build", options.Build, "the build reported to the servers")
        ->capture_default_str()
        ->type_name("VERSION");
    app::AddNumber(cli, "--timeout", options.TimeoutSec, 1, 3600,
                   "deadline for connecting, the login and its notices")
        ->capture_default_str()
        ->type_name("SECONDS");
    if (const auto exit = cli.Parse(argc, argv)) {
        exitCode = *exit;
        return std::nullopt;
    }
    // Equal emptiness means that neither address was given or both were. With one of them filled
    // the two sides differ and the check passes; an address given as an empty string counts as
    // missing.
    if (options.ServerUrl.empty() == options.ResourceServerUrl.empty()) {
        exitCode = UsageError("give one of --server and --resource-server");
        return std::nullopt;
    }
    return options;
}

/// What the login and its notices told of the account.
struct Account {
    // Each slot stays empty until its message arrives, and a later message of the same type
    // replaces the earlier one.
    std::optional<GS2CProtocolData::LoginAck> Login;
    std::optional<GS2CProtocolData::NotifyProfileInfo> Profile;
    std::optional<GS2CProtocolData::NotifyMoneyInfo> Money;
    std::optional<GS2CProtocolData::NotifySkillInfo> Skills;
    std::optional<GS2CProtocolData::NotifyCustomizeSetInfo> Sets;
    std::optional<GS2CProtocolData::NotifyCustomizePartsInfo> Parts;
    std::optional<GS2CProtocolData::NotifyGiftBoxInfo> Gifts;
    std::optional<GS2CProtocolData::NotifyRankingSeasonInfo> Season;

    /// The login succeeded and the notices that follow it have come: the skills, then the outfit
    /// parts of an account with a character or the profile of one without.
    [[nodiscard]] bool IsComplete() const {
        // Login is tested before it is dereferenced. A refused login is never complete; Run
        // recognises it by its error code and ends the wait.
        if (!Login || Login->ErrorCode != EErrorCode::SUCCESS || !Skills) return false;
        return Login->IsCustomizeCharacterCreated ? Parts.has_value() : Profile.has_value();
    }
};

// The handlers hold references to account and lastMessage, so both have to stay alive while the
// facade delivers messages.
void Listen(CNetworkManager& facade, Account& account, std::chrono::steady_clock::time_point& lastMessage) {
    // Makes one handler per slot. The slot comes in by reference, so the handler fills the
    // account's own field, and it also stamps the time, which restarts the quiet span that Run
    // waits for.
    const auto keep = [&](auto& slot) {
        return [&](const auto& message) {
            slot = message;
            lastMessage = std::chrono::steady_clock::now();
        };
    };
    facade.LoginAckEvent = keep(account.Login);
    facade.NotifyProfileInfoEvent = keep(account.Profile);
    facade.NotifyMoneyInfoEvent = keep(account.Money);
    facade.NotifySkillInfoEvent = keep(account.Skills);
    facade.NotifyCustomizeSetInfoEvent = keep(account.Sets);
    facade.NotifyCustomizePartsInfoEvent = keep(account.Parts);
    facade.NotifyGiftBoxInfoEvent = keep(account.Gifts);
    facade.NotifyRankingSeasonInfoEvent = keep(account.Season);
}

// Needs an account whose Login is set, which Run ensures by printing only after IsComplete has
// held. The other parts are optional and are left out when their notice did not come.
void Print(const Account& account, bool isNewAccount) {
    const auto& login = *account.Login;
    std::printf("PID %lld\n", static_cast<long long>(login.PID));
    // This tells what was asked for (PID 0), while the PID line above shows the number in the
    // server's answer.
    std::printf("new account %s\n", isNewAccount ? "yes" : "no");
    std::printf("character %s\n", login.IsCustomizeCharacterCreated ? "yes" : "no");
    if (account.Profile) std::printf("nickname %s\n", account.Profile->Nickname.c_str());
    if (account.Money)
        std::printf("money gold %lld diamond %lld\n", static_cast<long long>(account.Money->Gold),
                    static_cast<long long>(account.Money->Diamond));
    if (account.Skills)
        for (const auto& skill : account.Skills->SkillInfos)
            if (skill)
                std::printf("skill %d level %d%s\n", skill->SkillID, static_cast<int>(skill->Level),
                            skill->Equipped ? " equipped" : "");
    if (account.Sets)
        for (const auto& set : account.Sets->CustomizeSetInfos)
            if (set) std::printf("outfit set %d%s\n", set->SetID, set->Equipped ? " equipped" : "");
    if (account.Parts)
        for (const auto& part : account.Parts->CustomizePartsInfos)
            if (part)
                std::printf("outfit part %s %s %d\n", NC::EnumToString(part->Type).c_str(),
                            NC::EnumToString(part->Slot).c_str(), part->PartsID);
    if (account.Gifts)
        for (const auto& gift : account.Gifts->GiftInfos)
            if (gift) {
                // A gift without an expiration time gets an empty suffix instead of a date.
                const std::string until = gift->ExpirationTime
                                              ? " until " + NC::FormatDateTime(*gift->ExpirationTime)
                                              : std::string();
                std::printf("gift %lld %s %s %d x%d \"%s\"%s\n", static_cast<long long>(gift->GiftID),
                            NC::EnumToString(gift->GiftType).c_str(),
                            NC::EnumToString(gift->ItemType).c_str(), gift->ItemID, gift->ItemAmount,
                            gift->Comment.c_str(), until.c_str());
            }
    // Both levels are checked, because the notice can arrive without a season in it.
    if (account.Season && account.Season->RankingSeasonInfo) {
        const auto& season = *account.Season->RankingSeasonInfo;
        std::printf("ranking season %s %d %s from %s to %s\n", NC::EnumToString(season.RankingType).c_str(),
                    season.SeasonNum, NC::EnumToString(season.State).c_str(),
                    NC::FormatDateTime(season.StartTime).c_str(), NC::FormatDateTime(season.EndTime).c_str());
    }
}

// Settles the server address, connects, then pumps the facade until the account is complete,
// something fails or the deadline passes. The handlers only record what happened; the loop decides
// what it means and picks the exit code.
int Run(const Options& options, const std::string& accessKey) {
    CNetworkManagerSettings settings;
    settings.Socket.CaFile = options.CaFile;
    settings.ResourceCheck.CaFile = options.CaFile;
    // Set only when given, so that the setting otherwise keeps its own default.
    if (!options.ResourceServerUrl.empty()) settings.ResourceCheck.Url = options.ResourceServerUrl;
    CNetworkManager facade(std::move(settings));
    facade.StoreType = NC::EStoreType::AOS;
    if (!facade.BuildVersion.Create(options.Build))
        return UsageError("--build needs a version like 1.02.03.000004");

    // Also called from the connection's own threads; it only prints.
    facade.ExceptionHandler = [](const std::exception& e) {
        std::fprintf(stderr, "game_cli: %s\n", e.what());
    };

    // Filled from the command line or by the handler below; Connect needs it settled.
    std::string serverUrl = options.ServerUrl;
    if (serverUrl.empty()) {
        facade.CheckResourceServerHandler = [&](const CResultResourceServer& result) {
            if (result.ErrorCode == NC::EResourceErrorCode::SUCCESS)
                serverUrl = result.ServerURL;
            else
                std::fprintf(stderr, "game_cli: the resource server answered with code %d\n",
                             static_cast<int>(result.ErrorCode));
        };
        facade.CheckResourceServer(0, EServerGroupType::None);
        // Still empty if the answer carried an error code, if no answer reached the handler or if
        // the address in it was blank. It is read as soon as the call returns, so the handler must
        // have run by then.
        if (serverUrl.empty()) return NoResource;
        std::printf("game server %s\n", serverUrl.c_str());
    }

    Account account;
    // Starts at the present so that the quiet span has a defined beginning before the first
    // message.
    auto lastMessage = std::chrono::steady_clock::now();
    Listen(facade, account, lastMessage);
    // Also chooses the error text later: a loss before joining reads as no connection, one after
    // it as a lost connection.
    bool joined = false;
    bool lost = false;
    std::optional<NC::ERejectReason> rejected;
    // The login request goes out from here because it can be sent only once the server has been
    // joined.
    facade.JoinServerHandler = [&] {
        joined = true;
        C2GSProtocolData::LoginReq login;
        login.PID = options.PID;
        login.AccessKey = accessKey;
        login.BuildVersion = facade.BuildVersion.ToDetailString();
        login.StoreType = facade.StoreType;
        login.DeviceModel = "game_cli";
        login.OSVersion = "Linux";
        login.LanguageCode = "en";
        login.NetworkType = 2;
        facade.SendProtocol(login);
    };
    // Leaving in order to change servers is not a loss, so the loop keeps waiting in that case.
    facade.LeaveServerHandler = [&](bool isChangeServer) { lost = !isChangeServer; };
    facade.RejectServerHandler = [&](NC::ERejectReason reason, const std::string&) { rejected = reason; };

    facade.Connect(serverUrl);
    if (facade.ServerUrl().empty()) return NoConnection;  // the address was refused
    // The clock starts after the resource server was asked, so the time spent on that question
    // does not count. A steady clock keeps changes of the system time out of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.TimeoutSec);
    bool complete = false;
    while (std::chrono::steady_clock::now() < deadline) {
        facade.Update();
        // A rejection and a refused login are tested before the lost connection: a server that
        // refuses and then hangs up should be reported as a refusal, not as a network failure.
        if (rejected) {
            std::fprintf(stderr, "game_cli: the server rejected the connection: %s\n",
                         NC::EnumToString(*rejected).c_str());
            return Refused;
        }
        if (account.Login && account.Login->ErrorCode != EErrorCode::SUCCESS) {
            std::fprintf(stderr, "game_cli: login refused: error code %d\n",
                         static_cast<int>(account.Login->ErrorCode));
            facade.Close(true);
            return Refused;
        }
        if (lost) {
            std::fprintf(stderr, "game_cli: %s\n",
                         joined ? "the connection was lost" : "no connection to the game server");
            return NoConnection;
        }
        // Once true it stays true. The loop then waits for silence: with the last message at 1000
        // ms it ends at about 1300 ms, but another one at 1200 ms moves that to 1500 ms.
        complete = complete || account.IsComplete();
        if (complete && std::chrono::steady_clock::now() - lastMessage >= QuietSpan) break;
        // A short pause keeps the polling from occupying a whole core.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    facade.Close(true);
    // An account that was complete but never quiet before the deadline still counts as a success
    // and is printed.
    if (!complete) {
        std::fprintf(stderr, "game_cli: %s within %d s\n",
                     joined ? "the login and its notices did not arrive" : "no connection",
                     options.TimeoutSec);
        return Deadline;
    }
    // The key comes from the server's answer and not from the input, so a new account's key can be
    // saved as well. If saving fails, the account is not printed.
    if (!options.SaveAccessKeyFile.empty() &&
        !SaveAccessKey(options.SaveAccessKeyFile, account.Login->AccessKey)) {
        std::fprintf(stderr, "game_cli: %s: cannot write the access key\n",
                     options.SaveAccessKeyFile.c_str());
        return Usage;
    }
    Print(account, options.PID == 0);
    return Ok;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = Ok;
    const std::optional<Options> options = ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;

    std::string accessKey;
    // The file takes precedence: when it is given, the environment is not consulted, even if the
    // key in the file turns out empty.
    if (!options->AccessKeyFile.empty()) {
        std::string error;
        const auto key = ReadAccessKey(options->AccessKeyFile, error);
        if (!key) return UsageError(error);
        accessKey = *key;
    } else if (const char* fromEnvironment = std::getenv("GAME_ACCESS_KEY")) {
        accessKey = fromEnvironment;
    }
    // Only an existing account needs a key; with PID 0 an empty one is passed on.
    if (options->PID != 0 && accessKey.empty())
        return UsageError("--pid needs the account's access key (--access-key-file or GAME_ACCESS_KEY)");

    return Run(*options, accessKey);
}
