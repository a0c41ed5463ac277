#pragma once
// Client and devserver processes for tests: the client's log lines, a devserver with the addresses it
// printed, and the searches over a run's lines. CLIENT_EXE and DEVSERVER_EXE name the programs.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace client_process {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

inline std::chrono::steady_clock::time_point In(std::chrono::steady_clock::duration within) {
    return std::chrono::steady_clock::now() + within;
}

class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : m_Path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(m_Path);
        fs::create_directories(m_Path);
    }
    ~TempFolder() { fs::remove_all(m_Path); }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

// The "client: " lines of a run, without the prefix.
inline Lines ClientLines(const Lines& output) {
    Lines lines;
    for (const std::string& line : output)
        if (line.rfind("client: ", 0) == 0) lines.push_back(line.substr(8));
    return lines;
}

// The lines that start with `prefix`, in order.
inline Lines Starting(const Lines& lines, const std::string& prefix) {
    Lines found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

inline bool Has(const Lines& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Whether `wanted` appear in this order among `lines` (other lines between them).
inline bool InOrder(const Lines& lines, const Lines& wanted) {
    std::size_t at = 0;
    for (const std::string& line : lines)
        if (at < wanted.size() && line.find(wanted[at]) != std::string::npos) ++at;
    return at == wanted.size();
}

inline std::string Joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the client to its end; the exit code, with its lines in `lines`.
inline int RunClient(const std::vector<std::string>& args, Lines& lines,
                     std::chrono::seconds deadline = 90s) {
    test_support::ChildProcess client;
    std::vector<std::string> command{CLIENT_EXE};
    command.insert(command.end(), args.begin(), args.end());
    if (!client.Start(command)) return -2;
    const int code = client.Wait(In(deadline));
    lines = ClientLines(client.Lines());
    return code;
}

// The PID the client logged when it entered a phase ("phase Main pid 100001").
inline std::string PidIn(const Lines& lines, const std::string& phase) {
    for (const std::string& line : Starting(lines, "phase " + phase + " pid "))
        return line.substr(line.rfind(' ') + 1);
    return {};
}

// A devserver process, ready, with the addresses it printed.
class Devserver {
public:
    explicit Devserver(const fs::path& folder, std::vector<std::string> extra = {}) {
        std::vector<std::string> command{DEVSERVER_EXE, "--ca-out", (folder / "ca.pem").string(), "--store",
                                         (folder / "accounts.db").string()};
        command.insert(command.end(), extra.begin(), extra.end());
        Ca = folder / "ca.pem";
        if (!Process.Start(command)) return;
        const auto deadline = In(30s);
        while (auto line = Process.ReadLine(deadline)) {
            const auto at = line->find(" listening on ");
            if (at != std::string::npos) {
                const std::string rest = line->substr(at + 14);
                Listening[line->substr(0, at)] = rest.substr(0, rest.find(' '));
            }
            if (line->rfind("devserver ready", 0) == 0) {
                Ready = true;
                break;
            }
        }
    }
    ~Devserver() {
        Process.Signal(SIGTERM);
        (void)Process.Wait(In(15s));
    }
    // The client's options to use this devserver.
    std::vector<std::string> ClientArgs(const fs::path& data) {
        return {"--data",  data.string(), "--server", Listening["resource server"],
                "--trust", Ca.string(),   "--relay",  Listening["relay name server"]};
    }
    // Reads the devserver's lines until one starts with `prefix`.
    bool WaitFor(const std::string& prefix, std::chrono::seconds within) {
        const auto deadline = In(within);
        while (auto line = Process.ReadLine(deadline))
            if (line->rfind(prefix, 0) == 0) return true;
        return false;
    }

    test_support::ChildProcess Process;
    std::map<std::string, std::string> Listening;
    fs::path Ca;
    bool Ready = false;
};

inline std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Starts a client that keeps running, and reads its lines until it has entered the lobby.
inline bool StartInLobby(test_support::ChildProcess& client, const std::vector<std::string>& args) {
    if (!client.Start(With({CLIENT_EXE}, args))) return false;
    const auto deadline = In(60s);
    while (auto line = client.ReadLine(deadline))
        if (line->rfind("client: phase Main", 0) == 0) return true;
    return false;
}

}  // namespace client_process
