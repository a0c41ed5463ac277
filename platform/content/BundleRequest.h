#pragma once
// A request for a bundle by URL and content hash. With a valid hash that the bundle cache holds, the
// bundle opens from the cache; otherwise it is downloaded (http, https or file), its hash checked
// (a mismatch is an error and nothing is cached), stored in the cache when the hash is valid and the
// bundle fits the cap, and opened. It moves on each time the content context is pumped.

#include <memory>
#include <string>

#include "platform/content/AssetBundle.h"
#include "platform/content/Hash128.h"
#include "platform/content/HttpClient.h"

namespace engine {

class ContentContext;

class BundleRequest {
public:
    BundleRequest(std::string url, Hash128 hash) : m_url(std::move(url)), m_hash(hash) {}

    [[nodiscard]] const std::string& Url() const noexcept { return m_url; }
    [[nodiscard]] const Hash128& Hash() const noexcept { return m_hash; }
    [[nodiscard]] bool IsDone() const noexcept { return m_done; }
    [[nodiscard]] float Progress() const noexcept;
    // Empty unless the request failed.
    [[nodiscard]] const std::string& Error() const noexcept { return m_error; }
    // The opened bundle once done without error.
    [[nodiscard]] BundleHandle Bundle() const noexcept { return m_bundle; }
    [[nodiscard]] bool ServedFromCache() const noexcept { return m_fromCache; }
    [[nodiscard]] bool StoredInCache() const noexcept { return m_stored; }
    // Stops the request; it ends without a bundle.
    void Dispose();

    // One step: called by the content context's pump.
    void Advance(ContentContext& context);

private:
    void Fail(std::string error);
    std::string m_url;
    Hash128 m_hash;
    bool m_started = false;
    bool m_done = false;
    bool m_fromCache = false;
    bool m_stored = false;
    std::string m_error;
    BundleHandle m_bundle;
    HttpRequestHandle m_http;
};

using BundleRequestHandle = std::shared_ptr<BundleRequest>;

}  // namespace engine
