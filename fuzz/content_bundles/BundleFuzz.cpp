// Bundles read from the network or the cache: any bytes either open as a bundle whose assets and
// scenes then load, or are refused; nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/content/AssetBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto bundle = engine::AssetBundle::Open(std::vector<std::uint8_t>(data, data + size), error);
    if (!bundle) return 0;
    for (const std::string& name : bundle->GetAllAssetNames())
        (void)bundle->LoadAsset(name);
    for (const std::string& scene : bundle->GetAllScenePaths())
        (void)bundle->ReadEntry(scene);
    bundle->Unload(true);
    return 0;
}
