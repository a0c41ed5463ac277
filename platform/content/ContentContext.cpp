/*
 * Owns the content services and drives the bundle requests that are still pending. Contexts nest:
 * each one remembers the context that was current before it and restores it when destroyed, so
 * they must be destroyed in reverse order of creation.
 */
#include "platform/content/ContentContext.h"

#include <stdexcept>

namespace engine {

ContentContext* ContentContext::s_current = nullptr;

ContentContext::ContentContext(ContentSettings settings)
    : m_settings(std::move(settings)),
      m_builtins(m_settings.appFolder),
      m_cache(m_settings.temporaryCacheFolder / "bundles", m_settings.wallClock),
      m_http(m_settings.http),
      m_previous(s_current) {
    s_current = this;
}

ContentContext::~ContentContext() {
    // Handles held elsewhere outlive the context, so pending requests are ended here rather than
    // left waiting for a pump.
    for (const auto& request : m_requests)
        request->Dispose();
    s_current = m_previous;
}

ContentContext& ContentContext::Current() {
    if (!s_current) throw std::logic_error("no content context");
    return *s_current;
}

ContentContext* ContentContext::CurrentOrNull() noexcept {
    return s_current;
}

BundleRequestHandle ContentContext::RequestBundle(std::string url, Hash128 hash) {
    auto request = std::make_shared<BundleRequest>(std::move(url), hash);
    request->Advance(*this);
    // A request that ends in its first step, by a cache hit or a refused URL, is never queued.
    if (!request->IsDone()) m_requests.push_back(request);
    return request;
}

void ContentContext::Pump(int waitMs) {
    // Transfers move first, so that the requests below see their state from this same pump.
    m_http.Pump(waitMs);
    // Advancing may add requests; walk by index over the ones present now.
    const std::size_t count = m_requests.size();
    for (std::size_t i = 0; i < count && i < m_requests.size(); ++i) {
        // A copy of the handle, because a request added during Advance may reallocate the vector.
        const BundleRequestHandle request = m_requests[i];
        request->Advance(*this);
    }
    std::erase_if(m_requests, [](const BundleRequestHandle& request) { return request->IsDone(); });
}

void ContentPump::Update() {
    if (ContentContext* context = ContentContext::CurrentOrNull()) context->Pump(waitMs);
}

}  // namespace engine
