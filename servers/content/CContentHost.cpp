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
    if (m_Settings.MakeTlsServer) {
        m_Server = m_Settings.MakeTlsServer();
        // Requests are small and quick: a slow or idle client gives its worker back soon.
        m_Server->set_read_timeout(5, 0);
        m_Server->set_write_timeout(10, 0);
        m_Server->set_keep_alive_timeout(1);
        m_Server->new_task_queue = [workers = m_Settings.Limits.Workers] {
            return new httplib::ThreadPool(workers);
        };
    } else {
        auto connections = std::make_unique<CHttpConnections>(m_Settings.Limits);
        m_Connections = connections.get();
        m_Server = std::move(connections);
    }
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = false;
    }
    // A request with a body (never needed here) is refused unread, and a Range of many parts is
    // refused.
    m_Server->set_payload_max_length(kMaxRequestBody);
    m_Server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        const std::string length = request.get_header_value("Content-Length");
        const bool hasBody = request.has_header("Transfer-Encoding") || length.size() > 6 ||
                             (!length.empty() && std::stoull("0" + length) > kMaxRequestBody);
        if (hasBody || request.headers.size() > kMaxHeaders) {
            response.status = hasBody ? 413 : 431;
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
            Hooks& held = m_Hooks[path];
            ++held.count;
            if (held.failLeft > 0) {
                --held.failLeft;
                response.status = held.failStatus;
                return;
            }
            hooks = held;
        }
        if (hooks.held) {
            std::unique_lock lock(m_Mutex);
            m_Released.wait_for(lock, std::chrono::seconds(60),
                                [this, &path] { return m_Stopping || !m_Hooks[path].held; });
        }
        if (hooks.notFound) {
            response.status = 404;
            return;
        }
        std::shared_ptr<const std::vector<std::uint8_t>> body = hooks.bytes;
        if (!body) {
            const auto file = CContentCatalogue::Resolve(m_Settings.Root, path);
            std::error_code error;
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
            auto changed = std::make_shared<std::vector<std::uint8_t>>(*body);
            (*changed)[changed->size() / 2] ^= 0x5a;
            body = changed;
        }
        const std::string contentType(CContentCatalogue::ContentTypeOf(path));
        const std::size_t stopAt =
            hooks.stalled ? body->size() / 2 : std::min(hooks.truncateAt, body->size());
        const bool stalled = hooks.stalled;
        response.set_content_provider(
            body->size(), contentType,
            [this, body, stopAt, stalled](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (offset < stopAt) {
                    const std::size_t n = std::min(length, stopAt - offset);
                    sink.write(reinterpret_cast<const char*>(body->data() + offset), n);
                    return true;
                }
                if (offset >= body->size()) return true;
                if (stalled) {
                    std::unique_lock lock(m_Mutex);
                    m_Released.wait_for(lock, std::chrono::seconds(60), [this] { return m_Stopping; });
                }
                return false;  // closes the connection with the body cut short
            });
    });
    if (m_Connections)
        m_Port = m_Connections->Listen(m_Settings.Host, std::max(0, m_Settings.Port));
    else if (m_Settings.Port > 0)
        m_Port = m_Server->bind_to_port(m_Settings.Host, m_Settings.Port) ? m_Settings.Port : -1;
    else
        m_Port = m_Server->bind_to_any_port(m_Settings.Host);
    if (m_Port <= 0) {
        m_Server.reset();
        m_Connections = nullptr;
        throw std::runtime_error("content host: cannot bind " + m_Settings.Host);
    }
    // The socket listens once bound, so connections made before the loop runs wait in its backlog.
    m_Thread = std::thread([this] {
        if (m_Connections)
            m_Connections->Serve();
        else
            m_Server->listen_after_bind();
    });
    // A stop before the accept loop runs would be lost by the library's loop, so Start returns only
    // once it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_Connections && !m_Server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

int CContentHost::CutOffRequests() const noexcept {
    return m_Connections ? m_Connections->CutOff() : 0;
}

void CContentHost::ReleaseStalls() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Released.notify_all();
}

void CContentHost::Stop() {
    if (!m_Server) return;
    ReleaseStalls();
    if (m_Connections)
        m_Connections->Shutdown();
    else
        m_Server->stop();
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
    m_Hooks[path].stalled = stalled;
}

void CContentHost::SetHeld(const std::string& path, bool held) {
    {
        std::lock_guard lock(m_Mutex);
        m_Hooks[path].held = held;
    }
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
    m_Hooks[path].bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

void CContentHost::Reset() {
    std::lock_guard lock(m_Mutex);
    m_Hooks.clear();
    m_Total = 0;
}

}  // namespace servers::content
