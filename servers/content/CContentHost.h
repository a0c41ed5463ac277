#pragma once
// The local content host: serves the files of CContentCatalogue over HTTP or HTTPS on a loopback
// port, with hooks that tests use to make it misbehave. Hooks and counters are keyed by the URL path without
// its query ("/bundles/5/icons").

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "servers/content/CHttpConnections.h"

namespace servers::content {

struct CContentHostSettings {
    std::string Host = "127.0.0.1";
    int Port = 0;  // 0: a free port chosen by the system
    std::filesystem::path Root;
    // When set, the host serves HTTPS with the TLS context of the server this makes (a TLS server
    // with its certificate); otherwise plain HTTP.
    std::function<std::unique_ptr<httplib::Server>()> MakeTlsServer{};
    // What a request may send, and how slowly, before it is cut off (over TLS, the handshake too).
    CHttpConnectionLimits Limits{};
    // When set, the host serves on this loop, whose thread the caller runs, and starts no thread of
    // its own; Start, Stop and the hooks are then called from that thread.
    boost::asio::io_context* Loop = nullptr;
};

class CContentHost {
public:
    explicit CContentHost(CContentHostSettings settings);
    ~CContentHost();
    CContentHost(const CContentHost&) = delete;
    CContentHost& operator=(const CContentHost&) = delete;

    // Binds and serves on a thread of its own (or on the given loop once it runs); returns once the
    // port is bound. Throws
    // std::runtime_error when the port cannot be bound.
    void Start();
    // Stops serving; stalled bodies are released first.
    void Stop();

    [[nodiscard]] int Port() const noexcept { return m_Port; }
    // "http://<host>:<port>", or "https://..." over TLS.
    [[nodiscard]] std::string BaseUrl() const;

    // Requests seen for `path` (whatever their answer), and in total.
    [[nodiscard]] int RequestCount(const std::string& path) const;
    [[nodiscard]] int TotalRequests() const;
    // Requests (and TLS handshakes) cut off for sending too much or too slowly.
    [[nodiscard]] int CutOffRequests() const noexcept;
    // The next `count` requests of `path` get `status` with no content.
    void FailFirst(const std::string& path, int count, int status = 500);
    // `path` answers 404 while set.
    void SetNotFound(const std::string& path, bool notFound = true);
    // `path` sends its headers and half of its body, then nothing until released or stopped.
    void SetStalled(const std::string& path, bool stalled = true);
    // `path` answers only once the hold is lifted (or the host stops), so a test decides when it arrives.
    void SetHeld(const std::string& path, bool held = true);
    // `path` declares its whole length but sends only `bytes` of it and closes.
    void SetTruncated(const std::string& path, std::size_t bytes);
    // `path` is served with one byte changed, so its content hash no longer matches.
    void SetCorrupted(const std::string& path, bool corrupted = true);
    // Serves `bytes` for `path` instead of a file.
    void ServeBytes(const std::string& path, std::vector<std::uint8_t> bytes);
    // Drops every hook and counter.
    void Reset();

private:
    struct Hooks {
        int count = 0;
        int failLeft = 0;
        int failStatus = 500;
        bool notFound = false;
        bool stalled = false;
        bool held = false;
        bool corrupted = false;
        std::size_t truncateAt = SIZE_MAX;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    };
    void ReleaseStalls();

    CContentHostSettings m_Settings;
    std::unique_ptr<httplib::Server> m_Server;
    CHttpConnections* m_Connections = nullptr;  // m_Server, as the connection layer it is
    std::thread m_Thread;
    int m_Port = 0;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_Stopping = false;
    int m_Total = 0;
    std::map<std::string, Hooks> m_Hooks;
};

}  // namespace servers::content
