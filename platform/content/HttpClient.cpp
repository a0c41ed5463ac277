/*
 * Runs HTTP transfers through one libcurl multi handle that HttpClient owns. Send configures an
 * easy handle from the settings and the request, then stores the shared handle in m_running. Pump
 * lets curl move data, which fills the request's body and progress through the HttpRequestAccess
 * callbacks, and then turns curl's completion messages into results. A request that joined the
 * multi handle leaves it through Detach, from either Pump or Abort. Results only change inside
 * these calls, so a caller has to keep pumping until IsDone.
 */
#include "platform/content/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

// curl_global_init must come before other curl calls. Both the client's constructor and Post come
// here, since a form may be escaped before a client exists; the once_flag makes the repeat calls
// harmless.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// libcurl's callbacks reach the request's private state through these.
struct HttpRequestAccess {
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* request = static_cast<HttpRequest*>(user);
        const std::size_t bytes = size * count;
        // A body of exactly the cap is accepted. With a cap of 10 and 8 bytes held, a chunk of 2
        // passes but a chunk of 3 stops the transfer. The flag is what lets Pump tell this stop
        // from an ordinary write failure.
        if (request->m_body.size() + bytes > request->m_cap) {
            request->m_overCap = true;
            return 0;  // makes curl stop with a write error
        }
        request->m_body.insert(request->m_body.end(), data, data + bytes);
        return bytes;
    }
    static int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto* request = static_cast<HttpRequest*>(user);
        request->m_total = static_cast<double>(total);
        request->m_now = static_cast<double>(now);
        // Any other value would make curl abort the transfer.
        return 0;
    }
};

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), Method::Get));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url,
                                               const std::vector<std::pair<std::string, std::string>>& form) {
    GlobalInit();
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url), Method::Post));
    for (const auto& [name, value] : form) {
        // curl measures the text itself when the length is 0, which still gives an empty result
        // for an empty string. The pairs ("a", "1") and ("b", "x y") become "a=1&b=x%20y".
        char* escapedName = curl_easy_escape(nullptr, name.data(), static_cast<int>(name.size()));
        char* escapedValue = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
        if (!request->m_form.empty()) request->m_form += '&';
        request->m_form += escapedName ? escapedName : "";
        request->m_form += '=';
        request->m_form += escapedValue ? escapedValue : "";
        curl_free(escapedName);
        curl_free(escapedValue);
    }
    return request;
}

// An easy handle must be out of the multi handle before its cleanup. That holds because m_running
// keeps a started request alive until Detach has removed it.
HttpRequest::~HttpRequest() {
    if (m_easy) curl_easy_cleanup(static_cast<CURL*>(m_easy));
}

float HttpRequest::Progress() const noexcept {
    if (m_result == HttpResult::Success) return 1.0f;
    // curl reports a total of 0 while the length is unknown, so this also avoids a division by
    // zero. With 512 of 2048 bytes received the result is 0.25.
    if (m_total <= 0) return 0.0f;
    return static_cast<float>(std::min(1.0, m_now / m_total));
}

void HttpRequest::Finish(HttpResult result, std::string error) {
    m_result = result;
    m_error = std::move(error);
}

void HttpRequest::Abort() {
    if (IsDone()) return;
    Finish(HttpResult::Aborted, "aborted");
    // Last: the client may hold the only reference, so the request may be gone after this.
    if (m_client) m_client->Detach(*this);
}

HttpClient::HttpClient(HttpSettings settings) : m_settings(std::move(settings)) {
    GlobalInit();
    m_multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Abort makes Detach erase the front entry, so the list shrinks on each turn and the loop
    // ends. The multi handle must still exist here, because Detach uses it.
    while (!m_running.empty())
        m_running.front()->Abort();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void HttpClient::Send(const HttpRequestHandle& request) {
    // A set m_easy marks a request that was sent before, and a request aborted before sending is
    // already done; neither is started.
    if (!request || request->m_easy || request->IsDone()) return;
    CURL* easy = curl_easy_init();
    if (!easy) {
        request->Finish(HttpResult::ConnectionError, "cannot create an HTTP transfer");
        return;
    }
    request->m_easy = easy;
    // The cap is fixed at sending, so a later SetSettings leaves the write limit of a running
    // request alone.
    request->m_cap = m_settings.maxBodyBytes;
    curl_easy_setopt(easy, CURLOPT_URL, request->m_url.c_str());
    // A URL with another scheme makes curl fail the transfer, which Pump reports as
    // ConnectionError.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A 302 therefore completes as Success with its own body, since only a status of 400 or more
    // counts as a protocol error.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its time-outs, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, m_settings.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, m_settings.lowSpeedLimitBytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, m_settings.lowSpeedTimeSeconds);
    // Lets curl refuse a body early when its length is announced; the check in Write covers
    // lengths that are not known beforehand.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_settings.maxBodyBytes));
    if (request->m_timeoutSeconds > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request->m_timeoutSeconds * 1000));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, m_settings.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequestAccess::Write);
    // curl keeps this raw pointer, here and in the two options below. It stays valid during the
    // transfer because m_running holds the request.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpRequestAccess::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    if (request->m_method == HttpRequest::Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // curl does not copy this text, so m_form must stay unchanged until the transfer is over.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->m_form.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->m_form.size()));
    }
    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy) != CURLM_OK) {
        request->Finish(HttpResult::ConnectionError, "cannot start the HTTP transfer");
        return;
    }
    request->m_client = this;
    m_running.push_back(request);
}

// Leaves the result alone: Abort sets it before calling this, Pump afterwards.
void HttpClient::Detach(HttpRequest& request) {
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(request.m_easy));
    request.m_client = nullptr;
    // The handle may hold the last reference: keep it alive until this call is over.
    const auto found = std::find_if(m_running.begin(), m_running.end(),
                                    [&](const HttpRequestHandle& held) { return held.get() == &request; });
    if (found != m_running.end()) {
        HttpRequestHandle keep = *found;
        m_running.erase(found);
    }
}

void HttpClient::Pump(int waitMs) {
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    // The wait ends early on network activity, and the second perform handles what arrived. With
    // nothing running there is no reason to wait.
    if (waitMs > 0 && running > 0 && !m_settings.neverWait) {
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        curl_multi_perform(multi, &running);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // Copied now because the message is no longer valid once Detach removes the easy handle.
        const CURLcode code = message->data.result;
        HttpRequest* raw = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
        if (!raw) continue;
        // Finds the owning handle, not just the raw pointer, so the request outlives its removal
        // from m_running and can still be finished below.
        HttpRequestHandle request;
        for (const auto& held : m_running)
            if (held.get() == raw) request = held;
        if (!request) continue;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &request->m_responseCode);
        Detach(*request);
        // Must be tested before the general failure case: a stop by Write reaches curl as a write
        // error and would otherwise be reported as a ConnectionError.
        if (request->m_overCap || code == CURLE_FILESIZE_EXCEEDED) {
            request->m_body.clear();
            request->Finish(HttpResult::DataProcessingError,
                            "body larger than " + std::to_string(m_settings.maxBodyBytes) + " bytes");
        } else if (code != CURLE_OK) {
            request->m_body.clear();
            request->Finish(HttpResult::ConnectionError, curl_easy_strerror(code));
        } else if (request->m_responseCode >= 400) {
            request->Finish(HttpResult::ProtocolError, "HTTP " + std::to_string(request->m_responseCode));
        } else {
            request->Finish(HttpResult::Success, {});
        }
    }
}

}  // namespace engine
