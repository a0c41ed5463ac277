/*
 * Serves the catalogue's files over HTTP or HTTPS, with per-path hooks that can fail, hold, stall,
 * truncate, corrupt or replace an answer. Start installs the handlers, binds the port and then
 * serves either on the given loop or on a thread of its own; Stop undoes this. Each request is
 * counted and copies its path's hooks under m_Mutex, then works from that copy. The same mutex
 * guards m_Stopping, and m_Released wakes the requests that wait.
 */
#include "servers/content/CContentHost.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/content/BuiltinResources.h"
#include "servers/content/CContentCatalogue.h"

namespace servers::content {

namespace {

constexpr std::uint64_t kMaxServedBytes = 1ull << 30;
constexpr std::size_t kMaxRequestBody = 4096;
constexpr std::size_t kMaxHeaders = 100;
constexpr std::size_t kMaxRanges = 16;

}  // namespace

CContentHost::CContentHost(CContentHostSettings settings) : m_Settings(std::move(settings)) {}

CContentHost::~CContentHost() {
    Stop();
}

void CContentHost::Start() {
    if (m_Server) return;
    // Over TLS the server made for it lends its context (certificate and key); the connections
    // are served by the same bounded layer as plain HTTP.
    SSL_CTX* tls = nullptr;
    std::unique_ptr<httplib::Server> tlsServer;
    if (m_Settings.MakeTlsServer) {
        tlsServer = m_Settings.MakeTlsServer();
        const auto* made = dynamic_cast<const httplib::SSLServer*>(tlsServer.get());
        tls = made ? made->ssl_context() : nullptr;
        if (!tls) throw std::runtime_error("content host: the TLS server has no TLS context");
    }
    auto connections = std::make_unique<CHttpConnections>(m_Settings.Limits, tls);
    // m_Server owns the object and this is only a typed view of it, so the two are set and cleared
    // together.
    m_Connections = connections.get();
    m_Server = std::move(connections);
    {
        std::lock_guard lock(m_Mutex);
        // ReleaseStalls leaves the flag set; without this, holds would have no effect after a
        // restart.
        m_Stopping = false;
    }
    // A request with a body (never needed here) is refused unread, and a Range of many parts is
    // refused.
    m_Server->set_payload_max_length(kMaxRequestBody);
    m_Server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        const std::string length = request.get_header_value("Content-Length");
        // The length test runs first and keeps std::stoull from overflowing. The leading "0" gives
        // it a digit to parse, so text such as "abc" yields 0 instead of throwing. A
        // Content-Length of 4096 passes, 4097 is refused.
        const bool hasBody = request.has_header("Transfer-Encoding") || length.size() > 6 ||
                             (!length.empty() && std::stoull("0" + length) > kMaxRequestBody);
        if (hasBody || request.headers.size() > kMaxHeaders) {
            response.status = hasBody ? 413 : 431;
            // The body was not read, so on a connection kept open its bytes would be taken for the
            // next request.
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (request.ranges.size() > kMaxRanges) {
            response.status = 416;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_Server->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string& path = request.path;
        Hooks hooks;
        {
            std::lock_guard lock(m_Mutex);
            ++m_Total;
            // Creates the entry on a first request, so paths without hooks are counted too.
            // Counting comes before the failure check: after FailFirst(path, 2, 503) two requests
            // get 503, the third goes on, and the count is 3.
            Hooks& held = m_Hooks[path];
            ++held.count;
            if (held.failLeft > 0) {
                --held.failLeft;
                response.status = held.failStatus;
                return;
            }
            hooks = held;
        }
        // On a loop the connection layer holds the request back instead.
        if (hooks.held && !m_Connections->OnLoop()) {
            std::unique_lock lock(m_Mutex);
            // Reads the held flag from m_Hooks again because the copy in `hooks` cannot change.
            // After 60 seconds the request is answered even if it is still held.
            m_Released.wait_for(lock, std::chrono::seconds(60),
                                [this, &path] { return m_Stopping || !m_Hooks[path].held; });
        }
        if (hooks.notFound) {
            response.status = 404;
            return;
        }
        std::shared_ptr<const std::vector<std::uint8_t>> body = hooks.bytes;
        // Bytes set by ServeBytes take the file's place, so such a path need not be in the
        // catalogue.
        if (!body) {
            const auto file = CContentCatalogue::Resolve(m_Settings.Root, path);
            std::error_code error;
            // With the error code, a file system error counts as "not a file" and ends in a 404
            // instead of an exception.
            auto bytes = file && std::filesystem::is_regular_file(*file, error)
                             ? engine::ReadWholeFile(*file, kMaxServedBytes)
                             : std::nullopt;
            if (!bytes) {
                response.status = 404;
                return;
            }
            body = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
        }
        if (hooks.corrupted && !body->empty()) {
            // Works on a copy, since the body may be the very vector that m_Hooks shares with
            // other requests. One middle byte changes and the length stays the same.
            auto changed = std::make_shared<std::vector<std::uint8_t>>(*body);
            (*changed)[changed->size() / 2] ^= 0x5a;
            body = changed;
        }
        const std::string contentType(CContentCatalogue::ContentTypeOf(path));
        // A stall takes precedence over truncation: a stalled body of 1000 bytes stops at 500,
        // whatever truncateAt says.
        const std::size_t stopAt =
            hooks.stalled ? body->size() / 2 : std::min(hooks.truncateAt, body->size());
        const bool stalled = hooks.stalled;
        // The full size is announced even when less will be sent, so the client can tell that the
        // body was cut short. Capturing `body` keeps the bytes alive after this handler returns.
        response.set_content_provider(
            body->size(), contentType,
            [this, body, stopAt, stalled](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (offset < stopAt) {
                    // Never writes past stopAt: at offset 400 with length 200 and stopAt 500, only
                    // 100 bytes go out, and the next call falls through to the checks below.
                    const std::size_t n = std::min(length, stopAt - offset);
                    sink.write(reinterpret_cast<const char*>(body->data() + offset), n);
                    return true;
                }
                if (offset >= body->size()) return true;
                // Waiting here would block the loop's thread, so the connection layer takes over
                // the stall.
                if (stalled && m_Connections->OnLoop()) {
                    m_Connections->StallAnswer();
                    return false;
                }
                if (stalled) {
                    std::unique_lock lock(m_Mutex);
                    m_Released.wait_for(lock, std::chrono::seconds(60), [this] { return m_Stopping; });
                }
                return false;  // closes the connection with the body cut short
            });
    });
    // A negative port is treated as 0. BaseUrl reports the port that Listen returned, not the one
    // in the settings.
    m_Port = m_Connections->Listen(m_Settings.Host, std::max(0, m_Settings.Port));
    if (m_Port <= 0) {
        m_Server.reset();
        m_Connections = nullptr;
        throw std::runtime_error("content host: cannot bind " + m_Settings.Host);
    }
    // The socket listens once bound, so connections made before the loop runs wait in its backlog.
    if (m_Settings.Loop != nullptr) {
        m_Connections->SetHold([this](const std::string& path) {
            std::lock_guard lock(m_Mutex);
            // Uses find so that asking about a path adds no entry to m_Hooks.
            const auto found = m_Hooks.find(path);
            return !m_Stopping && found != m_Hooks.end() && found->second.held;
        });
        m_Connections->ServeOn(*m_Settings.Loop);
        return;
    }
    m_Thread = std::thread([this] { m_Connections->Serve(); });
}

int CContentHost::CutOffRequests() const noexcept {
    return m_Connections ? m_Connections->CutOff() : 0;
}

// Ends the waits on m_Released. The flag stays set until the next Start, so later holds do not
// wait either.
void CContentHost::ReleaseStalls() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Released.notify_all();
}

void CContentHost::Stop() {
    if (!m_Server) return;
    // Waiting handlers must be released first, or they could delay the join by up to 60 seconds.
    // The join comes before the reset because the thread is still using m_Connections; on a loop
    // there is no thread to join.
    ReleaseStalls();
    m_Connections->Shutdown();
    if (m_Thread.joinable()) m_Thread.join();
    m_Server.reset();
    m_Connections = nullptr;
}

std::string CContentHost::BaseUrl() const {
    return (m_Settings.MakeTlsServer ? "https://" : "http://") + m_Settings.Host + ":" +
           std::to_string(m_Port);
}

int CContentHost::RequestCount(const std::string& path) const {
    std::lock_guard lock(m_Mutex);
    const auto found = m_Hooks.find(path);
    return found == m_Hooks.end() ? 0 : found->second.count;
}

int CContentHost::TotalRequests() const {
    std::lock_guard lock(m_Mutex);
    return m_Total;
}

void CContentHost::FailFirst(const std::string& path, int count, int status) {
    std::lock_guard lock(m_Mutex);
    m_Hooks[path].failLeft = count;
    m_Hooks[path].failStatus = status;
}

void CContentHost::SetNotFound(const std::string& path, bool notFound) {
    std::lock_guard lock(m_Mutex);
    m_Hooks[path].notFound = notFound;
}

void CContentHost::SetStalled(const std::string& path, bool stalled) {
    std::lock_guard lock(m_Mutex);
    // Read when a request arrives, so a change affects later requests and not an answer already
    // stalled.
    m_Hooks[path].stalled = stalled;
}

void CContentHost::SetHeld(const std::string& path, bool held) {
    {
        std::lock_guard lock(m_Mutex);
        m_Hooks[path].held = held;
    }
    // Wakes every waiter; each checks its own path again, and those still held go back to waiting.
    m_Released.notify_all();
}

void CContentHost::SetTruncated(const std::string& path, std::size_t bytes) {
    std::lock_guard lock(m_Mutex);
    m_Hooks[path].truncateAt = bytes;
}

void CContentHost::SetCorrupted(const std::string& path, bool corrupted) {
    std::lock_guard lock(m_Mutex);
    m_Hooks[path].corrupted = corrupted;
}

void CContentHost::ServeBytes(const std::string& path, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(m_Mutex);
    // Swaps the pointer and leaves the old bytes untouched, so answers in progress finish with
    // what they started with.
    m_Hooks[path].bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

void CContentHost::Reset() {
    std::lock_guard lock(m_Mutex);
    // The per-path request counts live in the hooks and are cleared with them.
    m_Hooks.clear();
    m_Total = 0;
}

}  // namespace servers::content
