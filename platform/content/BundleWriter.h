#pragma once
// Builds a bundle of our format (see AssetBundle.h) in memory; the bundle tool and the tests use it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/content/AssetBundle.h"

namespace engine {

class BundleWriter {
public:
    explicit BundleWriter(std::string name) { m_manifest.name = std::move(name); }

    // Adds an asset stored as "assets/<name><extension of the type>".
    void AddAsset(std::string name, AssetType type, std::vector<std::uint8_t> bytes);
    void AddAsset(std::string name, AssetType type, const std::string& text);
    // Adds a scene document as "Scenes/<sceneName>.scene" and marks the bundle a scene bundle.
    void AddScene(const std::string& sceneName, const std::string& document);
    // The bundle's bytes; the same content gives the same bytes.
    [[nodiscard]] std::vector<std::uint8_t> Finish() const;

private:
    struct Payload {
        std::string file;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Payload> m_payload;
    BundleManifest m_manifest;
};

}  // namespace engine
