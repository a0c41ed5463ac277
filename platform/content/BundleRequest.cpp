/*
 * Carries one bundle request from its first step to a bundle or an error. The first Advance
 * refuses an escaping file URL, then tries the cache, then sends a download. Later calls return at
 * once until the transfer is done, then check the hash, open the body and store it. Failures go
 * through Fail, which sets the message and the done flag together.
 */
#include "platform/content/BundleRequest.h"

#include "platform/content/ContentContext.h"
#include "platform/content/ContentPath.h"

namespace engine {

float BundleRequest::Progress() const noexcept {
    if (m_done) return 1.0f;
    return m_http ? m_http->Progress() : 0.0f;
}

void BundleRequest::Fail(std::string error) {
    m_error = std::move(error);
    m_done = true;
    m_http.reset();
}

void BundleRequest::Dispose() {
    if (m_http) m_http->Abort();
    m_http.reset();
    // A finished request keeps its bundle or its error; only a pending one turns into a failure.
    if (!m_done) Fail("disposed");
}

void BundleRequest::Advance(ContentContext& context) {
    if (m_done) return;
    if (!m_started) {
        m_started = true;
        // The URL reader decodes percent forms, so "%2e%2e" would climb out of the bundle folder.
        if (ContentPath::IsEscapingFileUrl(m_url))
            return Fail(m_url + ": refused a path that leaves its folder");
        if (m_hash.IsValid()) {
            // A cached copy that is absent or does not open falls through to the download.
            if (auto cached = context.Cache().Load(m_url, m_hash)) {
                std::string error;
                m_bundle = context.Bundles().Open(std::move(*cached), error);
                if (m_bundle) {
                    m_fromCache = true;
                    m_done = true;
                    return;
                }
            }
        }
        m_http = HttpRequest::Get(m_url);
        context.Http().Send(m_http);
        return;
    }
    if (!m_http || !m_http->IsDone()) return;
    // The local handle keeps the body alive while `bytes` refers to it, and leaves m_http empty
    // for the finished request.
    const HttpRequestHandle http = std::move(m_http);
    if (!http->Succeeded()) return Fail(m_url + ": " + http->Error());
    const std::vector<std::uint8_t>& bytes = http->Body();
    if (m_hash.IsValid() && Hash128::Compute(bytes) != m_hash)
        return Fail(m_url + ": content hash mismatch (expected " + m_hash.ToString() + ")");
    std::string error;
    // Passes a copy of the body, because Store needs the same bytes afterwards.
    BundleHandle bundle = context.Bundles().Open(bytes, error);
    if (!bundle) return Fail(m_url + ": " + error);
    // Stored only once it opened, so the cache never keeps a bundle that cannot be read.
    if (m_hash.IsValid()) m_stored = context.Cache().Store(m_url, m_hash, bytes);
    m_bundle = std::move(bundle);
    m_done = true;
}

}  // namespace engine
