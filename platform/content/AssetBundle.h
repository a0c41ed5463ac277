#pragma once
// Our asset-bundle format: a ZIP archive (no password) holding "manifest.json" and the payload
// entries it names:
//
//   {"format": 1, "name": "icons", "scene_bundle": false,
//    "scenes": ["Scenes/map_001.scene"],
//    "assets": [{"name": "Icon_Sword", "type": "Texture2D", "file": "assets/Icon_Sword.tex"}]}
//
// "format" must be 1; "scenes" is present (and "assets" usually empty) in a scene bundle. Every file
// named must be a safe relative path and present in the archive. Asset names are compared exactly.
// Loads are synchronous (LoadAsset) or complete in a later frame (LoadAssetAsync). Unloading with
// its objects destroys every asset handed out, so their handles read as gone.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentAsset.h"

namespace engine {

class ZipReader;

struct BundleManifest {
    struct Entry {
        std::string name;
        AssetType type = AssetType::Unknown;
        std::string file;
    };
    static constexpr int kFormat = 1;
    static constexpr std::size_t kMaxEntries = 10000;
    static constexpr std::uint64_t kMaxManifestBytes = 1u << 20;

    std::string name;
    bool sceneBundle = false;
    std::vector<std::string> scenes;
    std::vector<Entry> assets;

    // The manifest's JSON text.
    [[nodiscard]] std::string ToJson() const;
    // False with `error` set for a manifest that breaks any rule above.
    [[nodiscard]] static bool Parse(std::string_view text, BundleManifest& out, std::string& error);
};

// A load that completes in a later frame (at once when no world runs).
class AssetBundleRequest {
public:
    AssetBundleRequest(AssetHandle asset, std::int64_t readyFrame)
        : m_asset(std::move(asset)), m_readyFrame(readyFrame) {}
    [[nodiscard]] bool IsDone() const;
    [[nodiscard]] float Progress() const { return IsDone() ? 1.0f : 0.0f; }
    // The asset once done; none before, or when the bundle lacks it.
    [[nodiscard]] AssetHandle Asset() const { return IsDone() ? m_asset : nullptr; }

private:
    AssetHandle m_asset;
    std::int64_t m_readyFrame;
};

class AssetBundle {
public:
    // Opens a bundle; none with `error` set when the bytes are no valid bundle.
    [[nodiscard]] static std::shared_ptr<AssetBundle> Open(std::vector<std::uint8_t> bytes,
                                                           std::string& error);
    ~AssetBundle();

    [[nodiscard]] const std::string& Name() const noexcept { return m_manifest.name; }
    [[nodiscard]] bool IsAlive() const noexcept { return m_alive; }
    [[nodiscard]] bool isStreamedSceneBundle() const noexcept { return m_manifest.sceneBundle; }
    [[nodiscard]] const std::vector<std::string>& GetAllScenePaths() const noexcept {
        return m_manifest.scenes;
    }
    [[nodiscard]] std::vector<std::string> GetAllAssetNames() const;
    [[nodiscard]] const BundleManifest& Manifest() const noexcept { return m_manifest; }

    // The asset of that name, of `type` unless `type` is Unknown; none when missing or unloaded.
    // A second load gives the same handle.
    [[nodiscard]] AssetHandle LoadAsset(std::string_view name, AssetType type = AssetType::Unknown);
    [[nodiscard]] std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name,
                                                                     AssetType type = AssetType::Unknown);
    // The raw bytes of a payload entry (scene documents); none when missing or unloaded.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadEntry(std::string_view file) const;

    // Releases the bundle; with `unloadAllLoadedObjects` every asset handed out is destroyed too.
    void Unload(bool unloadAllLoadedObjects);

private:
    AssetBundle() = default;
    BundleManifest m_manifest;
    std::unique_ptr<ZipReader> m_reader;
    std::map<std::string, AssetHandle, std::less<>> m_loaded;  // by file
    bool m_alive = true;
};

using BundleHandle = std::shared_ptr<AssetBundle>;

}  // namespace engine
