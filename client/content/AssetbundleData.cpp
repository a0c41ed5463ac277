/*
 * Serves assets from a loaded bundle and keeps prepared copies of the game objects that carry
 * script data. ReadyToParseScript must come first, because without its table CheckParsingScript
 * hands back the original and GetAsset gives null for cloned game objects. The table has three
 * states per name: absent means not checked yet, null means checked without a prepared copy, and a
 * handle is the prepared copy. Clear destroys those copies before it unloads the bundle.
 */
#include "client/content/AssetbundleData.h"

#include "client/content/AssetIOUtil.h"
#include "client/content/ObjectDocument.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace VRAXAssets {

engine::AssetHandle AssetbundleData::GetAsset(const std::string& res_name, engine::AssetType type,
                                              std::int32_t save_flag, bool get_cloned) {
    if (!bundle) return nullptr;
    // The flags only add up over calls, and they are kept even when the lookup below finds
    // nothing.
    saveFlag |= save_flag;
    if (get_cloned && type == engine::AssetType::GameObject) {
        if (!dicScriptedObject) return nullptr;
        const auto found = dicScriptedObject->find(res_name);
        if (found == dicScriptedObject->end()) return nullptr;
        // A null entry falls through, so an object without script data is loaded from the bundle.
        if (found->second) return found->second;
    }
    return bundle->LoadAsset(res_name, type);
}

void AssetbundleData::ReadyToParseScript() {
    // Calling emplace on an existing table would replace it and lose its prepared copies.
    if (!dicScriptedObject) dicScriptedObject.emplace();
}

engine::AssetHandle AssetbundleData::CheckParsingScript(const std::string& res_name,
                                                        const engine::AssetHandle& origin_asset,
                                                        engine::Transform* parent) {
    if (!dicScriptedObject || !origin_asset || origin_asset->Type() != engine::AssetType::GameObject)
        return origin_asset;
    // Later calls for a name end here, so parent matters only in the call that makes the copy.
    if (const auto found = dicScriptedObject->find(res_name); found != dicScriptedObject->end())
        return found->second ? found->second : origin_asset;
    const AttachedAssets assets = bundle ? ObjectDocument::AssetsOf(*bundle) : AttachedAssets{};
    engine::GameObject* copy = ObjectDocument::Instantiate(origin_asset, parent, false, &assets);
    if (copy && AssetIOUtil::CheckScriptData(nullptr, copy)) {
        copy->SetName(origin_asset->Name());
        auto prepared = std::make_shared<engine::ContentAsset>(
            origin_asset->Name(), engine::AssetType::GameObject, origin_asset->Bytes());
        prepared->SetPreparedObject(copy);
        (*dicScriptedObject)[res_name] = prepared;
        return prepared;
    }
    if (copy) engine::Object::Destroy(copy);
    (*dicScriptedObject)[res_name] = nullptr;
    return origin_asset;
}

void AssetbundleData::Clear() {
    if (!IsBundleAlive()) return;
    if (dicScriptedObject) {
        for (auto& [name, copy] : *dicScriptedObject)
            if (copy) {
                // The object is destroyed first, while its handle can still lead to it.
                if (engine::GameObject* object = copy->PreparedObject()) engine::Object::Destroy(object);
                copy->Destroy();
            }
        dicScriptedObject->clear();
    }
    if (bundle->isStreamedSceneBundle())
        if (const engine::Scene* scene = engine::SceneManager::GetSceneByName(bundle->Name());
            scene && scene->IsLoaded())
            (void)engine::SceneManager::UnloadSceneAsync(bundle->Name());
    bundle->Unload(true);
}

}  // namespace VRAXAssets
