/*
 * Sends each legal-text request through one shared HTTP client and wraps its handle for the
 * caller, who alternates IsDone and Poll and then reads Succeeded and Text. A refused address
 * yields a wrapper without a handle, which is done and failed from the start.
 */
#include "client/services/HttpsLegalTextDownloads.h"

#include <utility>

namespace client {
namespace {

class HttpsRequest final : public sdk::ILegalTextRequest {
public:
    HttpsRequest(std::shared_ptr<engine::HttpClient> http, engine::HttpRequestHandle request)
        : m_http(std::move(http)), m_request(std::move(request)) {}
    // Dropping an unfinished request cancels it, so the transfer does not outlive interest in it.
    ~HttpsRequest() override {
        if (m_request && !m_request->IsDone()) m_request->Abort();
    }
    [[nodiscard]] bool IsDone() const override { return !m_request || m_request->IsDone(); }
    [[nodiscard]] bool Succeeded() const override {
        return m_request && m_request->Succeeded() && m_request->ResponseCode() >= 200 &&
               m_request->ResponseCode() < 300;
    }
    // The body is fetched on the first successful read and kept. The returned reference lives only
    // as long as this request.
    [[nodiscard]] const std::string& Text() const override {
        if (Succeeded() && m_text.empty()) m_text = m_request->BodyText();
        return Succeeded() ? m_text : m_empty;
    }
    void Poll() override {
        if (m_http && !IsDone()) m_http->Pump(0);
    }

private:
    // Shared ownership keeps the client alive for a request that outlives the downloads object.
    std::shared_ptr<engine::HttpClient> m_http;
    engine::HttpRequestHandle m_request;  // none: the address was refused
    mutable std::string m_text;
    std::string m_empty;
};

}  // namespace

HttpsLegalTextDownloads::HttpsLegalTextDownloads(LegalTextHttpSettings settings)
    : m_settings(std::move(settings)) {
    engine::HttpSettings http;
    http.caFile = m_settings.caFile;
    http.maxBodyBytes = m_settings.maxBytes;
    m_http = std::make_shared<engine::HttpClient>(http);
}

std::shared_ptr<sdk::ILegalTextRequest> HttpsLegalTextDownloads::Get(const std::string& url) {
    if (!url.starts_with("https://")) return std::make_shared<HttpsRequest>(m_http, nullptr);
    engine::HttpRequestHandle request = engine::HttpRequest::Get(url);
    request->SetTimeoutSeconds(m_settings.timeoutSeconds);
    m_http->Send(request);
    return std::make_shared<HttpsRequest>(m_http, std::move(request));
}

}  // namespace client
