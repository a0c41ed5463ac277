#include "client/content/AssetbundleData.h"

namespace VRAXAssets {

engine::AssetHandle AssetbundleData::GetAsset(const std::string& res_name, engine::AssetType type,
                                              std::int32_t save_flag, bool get_cloned) {
    if (!bundle) return nullptr;
    saveFlag |= save_flag;
    if (get_cloned && type == engine::AssetType::GameObject) {
        if (!dicScriptedObject) return nullptr;
        const auto found = dicScriptedObject->find(res_name);
        if (found == dicScriptedObject->end()) return nullptr;
        if (found->second) return found->second;
    }
    return bundle->LoadAsset(res_name, type);
}

void AssetbundleData::ReadyToParseScript() {
    if (!dicScriptedObject) dicScriptedObject.emplace();
}

void AssetbundleData::Clear() {
    if (!IsBundleAlive()) return;
    if (dicScriptedObject) {
        for (auto& [name, copy] : *dicScriptedObject)
            if (copy) copy->Destroy();
        dicScriptedObject->clear();
    }
    bundle->Unload(true);
}

}  // namespace VRAXAssets
