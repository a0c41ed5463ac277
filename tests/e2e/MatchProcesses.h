#pragma once
// The match tests' devserver and players: each player has a data folder and a log of its own, and
// starts its client process with a script.

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/client/ClientProcesses.h"

namespace match_process {

using namespace client_process;
using namespace std::chrono_literals;

// One player of the match: its data folder and log, and the process while it runs.
struct Player {
    fs::path Data;
    fs::path Log;
    test_support::ChildProcess Process;

    bool Start(Devserver& devserver, const std::string& script) {
        return Process.Start(
            With({CLIENT_EXE}, With(devserver.ClientArgs(Data),
                                    {"--log", Log.string(), "--script", script, "--checksum-every", "5"})));
    }
    Lines Read() const { return ClientLines(SplitLines(ReadFile(Log))); }
    // Waits until the log has a line containing `text`.
    bool WaitForLog(const std::string& text, std::chrono::seconds within) const {
        const auto deadline = In(within);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Has(Read(), text)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    static Lines SplitLines(const std::string& text) {
        Lines lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// A devserver and `count` players with new accounts, each with its character made, in the lobby's door.
class Match {
public:
    Match(const std::string& name, int count, std::vector<std::string> devserverOptions = {})
        : m_Folder(name), m_Devserver(m_Folder.Path(), std::move(devserverOptions)) {
        for (int i = 0; i < count; ++i) {
            auto player = std::make_unique<Player>();
            player->Data = m_Folder.Path() / ("player" + std::to_string(i));
            player->Log = m_Folder.Path() / ("player" + std::to_string(i) + ".log");
            Players.push_back(std::move(player));
        }
    }
    bool Ready() const { return m_Devserver.Ready; }
    // Makes every player's account and character, all at once.
    bool CreateAccounts() {
        for (auto& p : Players)
            if (!p->Start(m_Devserver,
                          "wait-phase Create; request create-character 1001 1002; wait-phase Main; quit"))
                return false;
        bool ok = true;
        for (auto& p : Players)
            ok = p->Process.Wait(In(90s)) == 0 && ok;
        return ok;
    }
    // Starts every player with the script at about the same time.
    bool StartAll(const std::string& script) {
        for (auto& p : Players) {
            fs::remove(p->Log);
            if (!p->Start(m_Devserver, script)) return false;
        }
        return true;
    }
    // How a player's process ended: its exit code and its log.
    struct Ended {
        int Code;
        Lines Log;
    };
    // Waits for every player's process to end, each within `within`, and reads its log.
    std::vector<Ended> WaitAll(std::chrono::seconds within) {
        std::vector<Ended> ended;
        for (auto& p : Players) {
            const int code = p->Process.Wait(In(within));
            ended.push_back({code, p->Read()});
        }
        return ended;
    }
    Devserver& Server() { return m_Devserver; }
    std::vector<std::unique_ptr<Player>> Players;

private:
    TempFolder m_Folder;
    Devserver m_Devserver;
};

// The value after `prefix` on the first line starting with it ("room 12" -> "12").
inline std::string ValueOf(const Lines& lines, const std::string& prefix) {
    for (const std::string& line : Starting(lines, prefix))
        return line.substr(prefix.size());
    return {};
}

// "checksum <tick> <hex>" lines by tick.
inline std::map<std::string, std::string> Checksums(const Lines& lines) {
    std::map<std::string, std::string> byTick;
    for (const std::string& line : Starting(lines, "checksum ")) {
        const auto space = line.find(' ', 9);
        byTick[line.substr(9, space - 9)] = line.substr(space + 1);
    }
    return byTick;
}

}  // namespace match_process
