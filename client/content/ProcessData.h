#pragma once
// The pending load entry of one bundle: the requested resources and the callbacks waiting for them.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/content/AssetCallbacks.h"
#include "platform/content/AssetBundle.h"

namespace VRAXAssets {

class ProcessData {
public:
    // One stored callback: its kind, its identity (the callback handle), how to call it, the
    // resource name inside the bundle and the name the caller asked with.
    struct CallbackData {
        std::shared_ptr<const void> callback;
        std::function<void(const engine::AssetHandle& asset, const std::string& file_name)> invoke;
        std::string res_name;
        std::string file_name;
    };

    bool useAsyncLoad = false;
    std::string bundleName;
    std::string sourceBundleName;
    engine::BundleHandle assetBundle;
    // Requested resources with the kind that asked for them (which gives the engine type); none for
    // scenes, which have no type.
    std::vector<std::pair<std::string, std::optional<LoadKind>>> listResNames;
    // One list per kind, none until the first callback of the kind.
    std::array<std::optional<std::vector<CallbackData>>, kLoadKindCount> lists;

    [[nodiscard]] static std::shared_ptr<ProcessData> GetEmpty(std::string asset_name,
                                                               std::string source_asset_name,
                                                               bool use_async_load);
    void SetData(engine::BundleHandle bundle) { assetBundle = std::move(bundle); }
    // Unloads the bundle (without its objects) and forgets it.
    void ClearBundle();

    // The engine type a kind loads; none for scenes.
    [[nodiscard]] static std::optional<engine::AssetType> GetResType(LoadKind kind) noexcept;
    // Records the resource (scenes on every call; others once per name and type).
    void AddResName(LoadKind kind, const std::string& res_name);
    // Records the resource and stores the callback unless the same callback waits for it already.
    void AddCallback(LoadKind kind, std::shared_ptr<const void> identity,
                     std::function<void(const engine::AssetHandle&, const std::string&)> invoke,
                     const std::string& res_name, const std::string& file_name);
    // Removes every stored callback of the kind with that identity and resource name.
    void CancelCallback(LoadKind kind, const std::shared_ptr<const void>& identity,
                        const std::string& res_name);
    [[nodiscard]] bool IsExistDelegate() const noexcept;
    // Serves the callbacks waiting for `res_name` (every scene callback), kind by kind, each once.
    // Safe against callbacks that add or cancel on this entry while it runs.
    void Execute(const std::string& res_name, const engine::AssetHandle& asset);
};

using ProcessHandle = std::shared_ptr<ProcessData>;

}  // namespace VRAXAssets
