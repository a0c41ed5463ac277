#pragma once
// A child process for tests: started with its standard output on a pipe, read line by line with a
// deadline, killed and reaped when the test is done with it (or when the object goes).

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Kill(); }

    /// Starts `args[0]` with the arguments; false when it cannot be started.
    bool Start(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = fds[0];
        ::fcntl(m_out, F_SETFL, ::fcntl(m_out, F_GETFL, 0) | O_NONBLOCK);
        if (rc != 0) m_pid = -1;
        return rc == 0;
    }

    /// The next line of output, waiting at most until `deadline`; none at the deadline or the end.
    std::optional<std::string> ReadLine(std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                m_lines.push_back(line);
                return line;
            }
            if (m_out < 0) return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n > 0) {
                m_buffer.append(chunk, static_cast<size_t>(n));
            } else if (n == 0) {
                ::close(m_out);
                m_out = -1;
                if (!m_buffer.empty()) m_buffer += '\n';
            }
        }
    }

    /// Waits for the exit (reading what is left); the exit code, or -1 at the deadline or on a signal.
    int Wait(std::chrono::steady_clock::time_point deadline) {
        while (ReadLine(deadline)) {
        }
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(10000);
        }
        return -1;
    }

    /// The process id while it runs; -1 before the start and once it has been reaped.
    [[nodiscard]] pid_t Pid() const noexcept { return m_pid; }

    /// Sends `signal` to the process while it runs.
    void Signal(int signal) {
        if (m_pid > 0) ::kill(m_pid, signal);
    }

    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_out >= 0) ::close(m_out);
        m_out = -1;
    }

    /// Every line read so far.
    [[nodiscard]] const std::vector<std::string>& Lines() const noexcept { return m_lines; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    std::vector<std::string> m_lines;
};

}  // namespace test_support
