/*
 * Collects assets and scenes as a manifest and a list of payload files, then packs both into one
 * ZIP. Each added item puts the same path into the manifest and the payload, which is what ties an
 * entry to its bytes.
 */
#include "platform/content/BundleWriter.h"

#include "platform/content/ZipWriter.h"

namespace engine {

void BundleWriter::AddAsset(std::string name, AssetType type, std::vector<std::uint8_t> bytes) {
    // Built before `name` is moved away: "icon" as a Texture2D gives "assets/icon.tex".
    std::string file = "assets/" + name + std::string(AssetTypeExtension(type));
    m_manifest.assets.push_back({std::move(name), type, file});
    m_payload.push_back({std::move(file), std::move(bytes)});
}

void BundleWriter::AddAsset(std::string name, AssetType type, const std::string& text) {
    AddAsset(std::move(name), type, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void BundleWriter::AddScene(const std::string& sceneName, const std::string& document) {
    std::string file = "Scenes/" + sceneName + ".scene";
    m_manifest.sceneBundle = true;
    m_manifest.scenes.push_back(file);
    m_payload.push_back({std::move(file), std::vector<std::uint8_t>(document.begin(), document.end())});
}

// Changes nothing in the writer; the manifest goes in first, then the payloads in the order they
// were added.
std::vector<std::uint8_t> BundleWriter::Finish() const {
    ZipWriter zip;
    zip.Add("manifest.json", m_manifest.ToJson());
    for (const Payload& payload : m_payload)
        zip.Add(payload.file, payload.bytes);
    return zip.Finish();
}

}  // namespace engine
