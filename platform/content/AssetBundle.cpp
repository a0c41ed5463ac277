/*
 * Turns the bytes of a ZIP archive into a bundle whose assets are unpacked on demand. Open parses
 * the manifest and checks that the entries it names exist before it hands out a bundle, so later
 * loads search a list already matched against the archive. LoadAsset unpacks an entry once and
 * keeps the handle in m_loaded under its file; LoadAssetAsync wraps the same load in a request
 * that waits for a frame. Unload clears m_alive, and from then on loads and reads return nothing,
 * since the reader is gone.
 */
#include "platform/content/AssetBundle.h"

#include "platform/content/ContentPath.h"
#include "platform/content/ZipReader.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace engine {

namespace {

std::int64_t CurrentFrame() {
    return World::CurrentOrNull() ? Time::FrameCount() : 0;
}

}  // namespace

// ordered_json keeps the keys in the order they are set here, where the plain json type would sort
// them. Limits and paths are not checked on this side; Parse does that.
std::string BundleManifest::ToJson() const {
    nlohmann::ordered_json json;
    json["format"] = kFormat;
    json["name"] = name;
    json["scene_bundle"] = sceneBundle;
    json["scenes"] = scenes;
    json["assets"] = nlohmann::ordered_json::array();
    for (const Entry& entry : assets)
        json["assets"].push_back(
            {{"name", entry.name}, {"type", AssetTypeName(entry.type)}, {"file", entry.file}});
    return json.dump(1);
}

// Fills a local manifest and moves it to `out` at the very end, so a failure leaves `out` as it
// was. A missing scene_bundle, scenes or assets key reads as false or empty, while one of the
// wrong type is refused.
bool BundleManifest::Parse(std::string_view text, BundleManifest& out, std::string& error) {
    // With exceptions turned off, malformed text yields a discarded value, which the first test
    // below catches.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    auto fail = [&error](std::string message) {
        error = "bundle manifest: " + std::move(message);
        return false;
    };
    if (json.is_discarded() || !json.is_object()) return fail("not a JSON object");
    // The contains test has to come first, here and below: operator[] on a const json must not be
    // given a missing key.
    if (!json.contains("format") || json["format"] != kFormat) return fail("unknown format");
    if (!json.contains("name") || !json["name"].is_string()) return fail("no name");
    BundleManifest manifest;
    manifest.name = json["name"].get<std::string>();
    if (json.contains("scene_bundle")) {
        if (!json["scene_bundle"].is_boolean()) return fail("scene_bundle is not a boolean");
        manifest.sceneBundle = json["scene_bundle"].get<bool>();
    }
    if (json.contains("scenes")) {
        const auto& scenes = json["scenes"];
        if (!scenes.is_array() || scenes.size() > kMaxEntries) return fail("bad scene list");
        for (const auto& scene : scenes) {
            if (!scene.is_string() || !ContentPath::IsSafeRelativePath(scene.get<std::string>()))
                return fail("bad scene path");
            manifest.scenes.push_back(scene.get<std::string>());
        }
    }
    if (json.contains("assets")) {
        const auto& assets = json["assets"];
        if (!assets.is_array() || assets.size() > kMaxEntries) return fail("bad asset list");
        for (const auto& asset : assets) {
            if (!asset.is_object() || !asset.contains("name") || !asset["name"].is_string() ||
                !asset.contains("type") || !asset["type"].is_string() || !asset.contains("file") ||
                !asset["file"].is_string())
                return fail("bad asset entry");
            const auto type = AssetTypeFromName(asset["type"].get<std::string>());
            if (!type) return fail("unknown asset type " + asset["type"].get<std::string>());
            Entry entry{asset["name"].get<std::string>(), *type, asset["file"].get<std::string>()};
            if (!ContentPath::IsSafeRelativePath(entry.file)) return fail("bad asset file " + entry.file);
            manifest.assets.push_back(std::move(entry));
        }
    }
    out = std::move(manifest);
    return true;
}

bool AssetBundleRequest::IsDone() const {
    return CurrentFrame() >= m_readyFrame;
}

std::shared_ptr<AssetBundle> AssetBundle::Open(std::vector<std::uint8_t> bytes, std::string& error) {
    auto reader = ZipReader::Open(std::move(bytes), error);
    if (!reader) return nullptr;
    auto manifestBytes = reader->Read("manifest.json", error, BundleManifest::kMaxManifestBytes);
    if (!manifestBytes) return nullptr;
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    if (!BundleManifest::Parse(
            std::string_view(reinterpret_cast<const char*>(manifestBytes->data()), manifestBytes->size()),
            bundle->m_manifest, error))
        return nullptr;
    for (const auto& entry : bundle->m_manifest.assets)
        if (!reader->Contains(entry.file)) {
            error = "bundle " + bundle->m_manifest.name + ": missing entry " + entry.file;
            return nullptr;
        }
    for (const auto& scene : bundle->m_manifest.scenes)
        if (!reader->Contains(scene)) {
            error = "bundle " + bundle->m_manifest.name + ": missing scene " + scene;
            return nullptr;
        }
    bundle->m_reader = std::move(reader);
    return bundle;
}

// Defined here, where ZipReader is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
AssetBundle::~AssetBundle() = default;

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& entry : m_manifest.assets)
        names.push_back(entry.name);
    return names;
}

// Entries are tried in manifest order. With "a" listed as Texture2D and then as Material, Unknown
// gives the texture, while Material skips to the second entry. When the matching entry cannot be
// read, nothing is cached, so the next call tries again.
AssetHandle AssetBundle::LoadAsset(std::string_view name, AssetType type) {
    if (!m_alive) return nullptr;
    for (const auto& entry : m_manifest.assets) {
        if (entry.name != name || (type != AssetType::Unknown && entry.type != type)) continue;
        if (auto found = m_loaded.find(entry.file); found != m_loaded.end()) return found->second;
        std::string error;
        auto bytes = m_reader->Read(entry.file, error);
        if (!bytes) return nullptr;
        auto asset = std::make_shared<ContentAsset>(entry.name, entry.type, std::move(*bytes));
        m_loaded.emplace(entry.file, asset);
        return asset;
    }
    return nullptr;
}

// The asset is read during this call and only its delivery waits: asked for in frame 41, it is
// ready from frame 42 on. A failed load completes too, with a null asset.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name, AssetType type) {
    return std::make_shared<AssetBundleRequest>(LoadAsset(name, type), CurrentFrame() + 1);
}

// Nothing is cached here, and `file` need not be named in the manifest.
std::optional<std::vector<std::uint8_t>> AssetBundle::ReadEntry(std::string_view file) const {
    if (!m_alive) return std::nullopt;
    std::string error;
    return m_reader->Read(file, error);
}

// A repeated call returns at once, so Unload(true) after Unload(false) destroys nothing. Destroy
// must run before the clear, because m_loaded is the bundle's record of what it handed out.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!m_alive) return;
    m_alive = false;
    if (unloadAllLoadedObjects)
        for (auto& [file, asset] : m_loaded)
            asset->Destroy();
    m_loaded.clear();
    m_reader.reset();
}

}  // namespace engine
