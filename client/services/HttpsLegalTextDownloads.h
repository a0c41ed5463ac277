#pragma once
// The legal-text downloads over HTTPS: any other scheme is refused, a status outside 2xx is a
// failure and a body is capped, so a misconfigured or hostile host cannot hand the client a page of
// another kind or an endless body. Requests move on when polled, once a frame.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/content/HttpClient.h"
#include "platform/sdk/LegalTextDownloads.h"

namespace client {

struct LegalTextHttpSettings {
    std::string caFile;  // extra certificate authorities (PEM file); empty: the system's only
    std::uint64_t maxBytes = 1u << 20;
    double timeoutSeconds = 30;
};

class HttpsLegalTextDownloads final : public sdk::ILegalTextDownloads {
public:
    explicit HttpsLegalTextDownloads(LegalTextHttpSettings settings = {});
    [[nodiscard]] std::shared_ptr<sdk::ILegalTextRequest> Get(const std::string& url) override;

private:
    LegalTextHttpSettings m_settings;
    std::shared_ptr<engine::HttpClient> m_http;
};

}  // namespace client
