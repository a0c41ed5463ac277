#pragma once
// Plain HTTP requests on libcurl's multi interface, driven by Pump() once a frame on the main thread:
// nothing here starts a thread or blocks longer than the wait Pump is given, nor at all when the
// settings say never to wait. http, https and file
// URLs; redirects are not followed. A failure to connect, a time-out or a cut-off body is a
// connection error; a status of 400 or more is a protocol error; a body over the cap is a data
// error. Bodies are kept in memory, capped by the settings.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpSettings {
    long connectTimeoutMs = 15000;
    // A transfer slower than lowSpeedLimitBytes per second for lowSpeedTimeSeconds is abandoned.
    long lowSpeedLimitBytes = 1;
    long lowSpeedTimeSeconds = 30;
    // Extra certificate authorities (PEM file), for local test peers; empty: the system's only.
    std::string caFile;
    std::uint64_t maxBodyBytes = 256ull << 20;
    // Pump moves the transfers on without ever waiting for network activity, whatever wait it is
    // given: for a caller that serves the requests from the same thread (a whole match in one test).
    bool neverWait = false;
};

enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError, Aborted };

class HttpClient;

class HttpRequest {
public:
    enum class Method { Get, Post };

    [[nodiscard]] static std::shared_ptr<HttpRequest> Get(std::string url);
    // A form POST; the pairs are URL-encoded as "a=1&b=x".
    [[nodiscard]] static std::shared_ptr<HttpRequest> Post(
        std::string url, const std::vector<std::pair<std::string, std::string>>& form);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    [[nodiscard]] const std::string& Url() const noexcept { return m_url; }
    [[nodiscard]] Method GetMethod() const noexcept { return m_method; }
    [[nodiscard]] bool IsDone() const noexcept { return m_result != HttpResult::InProgress; }
    [[nodiscard]] HttpResult Result() const noexcept { return m_result; }
    [[nodiscard]] bool Succeeded() const noexcept { return m_result == HttpResult::Success; }
    // Empty on success; otherwise what went wrong, for logs and callers.
    [[nodiscard]] const std::string& Error() const noexcept { return m_error; }
    [[nodiscard]] long ResponseCode() const noexcept { return m_responseCode; }
    // The download's fraction, 0 while the length is unknown, 1 once done.
    [[nodiscard]] float Progress() const noexcept;
    [[nodiscard]] std::uint64_t BytesReceived() const noexcept { return m_body.size(); }
    [[nodiscard]] const std::vector<std::uint8_t>& Body() const noexcept { return m_body; }
    [[nodiscard]] std::string BodyText() const { return {m_body.begin(), m_body.end()}; }
    // A whole-request time limit in seconds, set before sending; 0 (the default) has none.
    void SetTimeoutSeconds(double seconds) noexcept { m_timeoutSeconds = seconds; }

    // Stops a running request; it is done with the result Aborted. Harmless when done.
    void Abort();

private:
    friend class HttpClient;
    friend struct HttpRequestAccess;
    HttpRequest(std::string url, Method method) : m_url(std::move(url)), m_method(method) {}
    void Finish(HttpResult result, std::string error);

    std::string m_url;
    Method m_method;
    std::string m_form;
    double m_timeoutSeconds = 0;
    HttpResult m_result = HttpResult::InProgress;
    std::string m_error;
    long m_responseCode = 0;
    std::vector<std::uint8_t> m_body;
    std::uint64_t m_cap = 0;
    bool m_overCap = false;
    double m_total = 0;
    double m_now = 0;
    void* m_easy = nullptr;
    HttpClient* m_client = nullptr;
};

using HttpRequestHandle = std::shared_ptr<HttpRequest>;

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    [[nodiscard]] const HttpSettings& Settings() const noexcept { return m_settings; }
    void SetSettings(HttpSettings settings) { m_settings = std::move(settings); }

    // Starts the request (a request is sent once; sending it again does nothing).
    void Send(const HttpRequestHandle& request);
    // Moves every transfer on, waiting up to `waitMs` for network activity (unless the settings say
    // never to wait), and completes the ones that ended.
    void Pump(int waitMs = 0);
    [[nodiscard]] std::size_t RunningCount() const noexcept { return m_running.size(); }

private:
    friend class HttpRequest;
    void Detach(HttpRequest& request);

    HttpSettings m_settings;
    void* m_multi = nullptr;
    std::vector<HttpRequestHandle> m_running;
};

}  // namespace engine
