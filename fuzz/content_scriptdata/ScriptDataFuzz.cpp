// Script data documents from bundles: any text either applies to a small object tree or is refused;
// nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <string>

#include "client/content/AssetIOUtil.h"
#include "platform/engine/HeadlessDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::HeadlessDriver driver;
    engine::GameObject* root = engine::GameObject::Create("root");
    engine::GameObject* child = engine::GameObject::Create("child");
    child->GetTransform()->SetParent(root->GetTransform(), false);
    auto* script = root->AddComponent<VRAXAssets::AssetBundleEtcData>();
    script->objLists = {root, child};
    script->ScriptData.assign(reinterpret_cast<const char*>(data), size);
    std::vector<VRAXAssets::PostLoadingAssetInfo> records;
    (void)VRAXAssets::AssetIOUtil::ApplyScriptData(&records, script);
    auto asset = std::make_shared<engine::ContentAsset>("any", engine::AssetType::Texture2D, std::vector<std::uint8_t>{});
    for (const auto& record : records)
        VRAXAssets::AssetIOUtil::ApplyLoadedAsset(&record, asset);
    driver.Step();
    return 0;
}
