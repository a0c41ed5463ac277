#pragma once
// The content services of one run: the built-in resources of the app folder, the temporary cache
// folder, the bundle cache, the HTTP client and the open bundles. The context registers itself as
// the current one while it lives (like the engine's world) and is pumped once a frame, by a
// ContentPump component or by whoever drives the frames.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/BuiltinResources.h"
#include "platform/content/BundleCache.h"
#include "platform/content/BundleRegistry.h"
#include "platform/content/BundleRequest.h"
#include "platform/content/HttpClient.h"
#include "platform/engine/Behaviour.h"

namespace engine {

struct ContentSettings {
    std::filesystem::path appFolder;             // read-only files shipped with the app
    std::filesystem::path temporaryCacheFolder;  // writable; the bundle cache sits in "bundles" below it
    HttpSettings http;
    BundleCache::WallClock wallClock;  // last-used times of the bundle cache; empty: the system clock
};

class ContentContext {
public:
    explicit ContentContext(ContentSettings settings);
    ~ContentContext();
    ContentContext(const ContentContext&) = delete;
    ContentContext& operator=(const ContentContext&) = delete;

    // The live context; throws std::logic_error when there is none.
    [[nodiscard]] static ContentContext& Current();
    [[nodiscard]] static ContentContext* CurrentOrNull() noexcept;

    [[nodiscard]] const ContentSettings& Settings() const noexcept { return m_settings; }
    [[nodiscard]] const std::filesystem::path& TemporaryCacheFolder() const noexcept {
        return m_settings.temporaryCacheFolder;
    }
    [[nodiscard]] BuiltinResources& Builtins() noexcept { return m_builtins; }
    [[nodiscard]] BundleCache& Cache() noexcept { return m_cache; }
    [[nodiscard]] HttpClient& Http() noexcept { return m_http; }
    [[nodiscard]] BundleRegistry& Bundles() noexcept { return m_bundles; }

    // Starts a bundle request (its first step runs at once).
    [[nodiscard]] BundleRequestHandle RequestBundle(std::string url, Hash128 hash);
    // Moves every HTTP transfer and bundle request on; waits up to `waitMs` for network activity.
    void Pump(int waitMs = 0);

private:
    ContentSettings m_settings;
    BuiltinResources m_builtins;
    BundleCache m_cache;
    HttpClient m_http;
    BundleRegistry m_bundles;
    std::vector<BundleRequestHandle> m_requests;
    ContentContext* m_previous = nullptr;
    static ContentContext* s_current;
};

// Pumps the current content context once a frame, in Update.
class ContentPump : public Behaviour {
public:
    void Update() override;
    int waitMs = 0;
};

}  // namespace engine
