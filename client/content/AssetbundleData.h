#pragma once
// The record of a loaded bundle: the bundle, the version it came under and the save flags that hold
// it. Base bundles of "@" names have records of the same shape (SourceAssetbundleData).

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/content/AssetBundle.h"

namespace engine {
class Transform;
}

namespace VRAXAssets {

// The bits that hold a loaded bundle, combined by OR over its requesters.
enum class SaveFlag : std::int32_t { None = 0, Global = 1, Ingame = 2, Caching = 4 };

[[nodiscard]] constexpr std::int32_t operator|(SaveFlag a, SaveFlag b) noexcept {
    return static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b);
}
[[nodiscard]] constexpr std::int32_t Bits(SaveFlag flag) noexcept {
    return static_cast<std::int32_t>(flag);
}

class AssetbundleData {
public:
    AssetbundleData(engine::BundleHandle bundle_, std::int32_t version_, std::int32_t saveFlag_)
        : bundle(std::move(bundle_)), version(version_), saveFlag(saveFlag_) {}
    virtual ~AssetbundleData() = default;

    engine::BundleHandle bundle;
    std::int32_t version = 0;
    std::int32_t saveFlag = 0;
    // Prepared template copies by resource name (none stored where the script data applied none);
    // none until script parsing is prepared.
    std::optional<std::map<std::string, engine::AssetHandle>> dicScriptedObject;

    [[nodiscard]] bool IsBundleAlive() const noexcept { return bundle && bundle->IsAlive(); }
    // The bundle's asset of that name and type (ORing `save_flag` into the record's flags); with
    // `get_cloned` for templates, the prepared copy (or the template when none applied).
    [[nodiscard]] engine::AssetHandle GetAsset(const std::string& res_name, engine::AssetType type,
                                               std::int32_t save_flag, bool get_cloned);
    void ReadyToParseScript();
    // With script parsing prepared, a template gets an inactive copy under `parent` with the
    // bundle's script data applied, kept (and returned) only when the data applied; otherwise
    // the template itself.
    [[nodiscard]] engine::AssetHandle CheckParsingScript(const std::string& res_name,
                                                         const engine::AssetHandle& origin_asset,
                                                         engine::Transform* parent);
    // Releases the bundle together with every asset loaded from it.
    void Clear();
};

class SourceAssetbundleData : public AssetbundleData {
public:
    using AssetbundleData::AssetbundleData;
};

}  // namespace VRAXAssets
