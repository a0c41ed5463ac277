/*
 * Runs one additive scene load by polling. LoadAsync starts the engine operation and the optional
 * bundle request, repeated calls to IsLoadComplete move the operation along, and
 * OnSceneLoadComplete gathers the scene's roots and lights at the end. The bundle's result arrives
 * separately through OnCompleteLoad, and the two meet in m_isAiDataLoaded, which the poll checks
 * before it finishes. CreateSubMapData then works from the stored template, and Clear returns the
 * loader to idle. The loadData methods at the end are separate: they keep a bit mask of what is
 * still awaited.
 */
#include "client/content/loaderMap.h"

#include "client/content/AssetBundleData.h"
#include "client/content/ObjectDocument.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace VRAXAssets {

// The callbacks capture a weak pointer to a shared cell holding this loader's address, not the
// address itself, because a request can outlast the loader.
loaderMap::loaderMap() : m_self(std::make_shared<loaderMap*>(this)) {
    std::weak_ptr<loaderMap*> self = m_self;
    m_sceneCallback = MakeCallback<bool, const std::string&, AssetEnum, engine::AssetHandle>(
        [self](bool is_default, const std::string& name, AssetEnum type, const engine::AssetHandle& obj) {
            if (const auto loader = self.lock(); loader && *loader)
                (*loader)->OnSceneLoadComplete(is_default, name, type, obj);
        });
    m_aiCallback = MakeCallback<bool, const std::string&, AssetEnum, engine::AssetHandle>(
        [self](bool is_default, const std::string& name, AssetEnum type, const engine::AssetHandle& obj) {
            if (const auto loader = self.lock(); loader && *loader)
                (*loader)->OnCompleteLoad(is_default, name, type, obj);
        });
}

// Emptying the cell makes a callback that can still lock it find null and do nothing.
loaderMap::~loaderMap() {
    *m_self = nullptr;
}

void loaderMap::LoadAsync(const std::string& map_asset, LightList* list, const std::string& sub_mapdata) {
    m_LoadState = LoadState::Null;
    m_assetname = map_asset;
    m_listLight = list;
    m_subAssetName = sub_mapdata;
    // With no second asset there is nothing to wait for, so the flag starts true. It and the names
    // are set before the request, because OnCompleteLoad compares against m_subAssetName and
    // raises this flag.
    m_isAiDataLoaded = sub_mapdata.empty();
    if (!sub_mapdata.empty())
        ResourceManager::AssetBundleLoad(sub_mapdata, AssetEnum::MapAIData, m_aiCallback, true, false, {}, {},
                                         false);
    auto op = engine::SceneManager::LoadSceneAsync(map_asset, engine::LoadSceneMode::Additive);
    if (!op) {
        // No such scene: the load ends at once with nothing found.
        engine::Log::Error("map loader: no scene " + map_asset);
        // Completing here keeps a poller from waiting forever. Complete therefore means finished,
        // not found: m_loadedScene tells whether there is a scene.
        OnSceneLoadComplete(false, m_assetname, AssetEnum::Map, nullptr);
        return;
    }
    OnSceneDirectLoad(std::move(op));
}

void loaderMap::OnSceneDirectLoad(std::shared_ptr<engine::AsyncOperation> operation) {
    m_op = std::move(operation);
    if (m_op) m_op->allowSceneActivation = false;
}

// A load passes through three kinds of call. At progress 0.5 nothing happens; at 0.9 activation is
// allowed but the result is still false; a later call that finds the operation done, and the
// bundle answered if one was named, does the processing and returns true.
bool loaderMap::IsLoadComplete() {
    if (m_op && m_op->allowSceneActivation) {
        if (m_op->IsDone() && (m_subAssetName.empty() || m_isAiDataLoaded)) {
            OnSceneLoadComplete(false, m_assetname, AssetEnum::Map, nullptr);
            // Dropping the operation makes the processing run once per load. From here GetProgress
            // returns 0 again, so completion has to be read from this method.
            m_op.reset();
        }
    } else if (m_op && m_op->Progress() >= 0.9f) {
        m_op->allowSceneActivation = true;
    }
    return m_LoadState > LoadState::Null;
}

float loaderMap::GetProgress() const {
    if (!m_op) return 0;
    return m_op->IsDone() ? 1.0f : m_op->Progress();
}

void loaderMap::OnSceneLoadComplete(bool is_default, const std::string& scene_name, AssetEnum,
                                    const engine::AssetHandle&) {
    // Clear empties m_assetname, so a completion that arrives after it is ignored and the state
    // stays Null.
    if (is_default || m_assetname.empty()) return;
    m_loadedScene = engine::SceneManager::GetSceneByName(scene_name);
    if (m_loadedScene) {
        m_objRoots.clear();
        AssetBundleEtcData* data = nullptr;
        for (engine::GameObject* root : m_loadedScene->GetRootGameObjects()) {
            m_objRoots.emplace_back(root);
            // The first data component found among the roots is kept, and later roots are not
            // searched for one. It is destroyed only after the loop, once all roots have been
            // walked.
            if (!data) data = root->GetComponentInChildren<AssetBundleEtcData>(true);
            if (!m_listLight) continue;
            for (engine::Light* light : root->GetComponentsInChildren<engine::Light>(false)) {
                if (!light->IsActiveAndEnabled()) continue;
                // The whole object is switched off, not just its light component, so whatever else
                // sits on it goes off too.
                light->GetGameObject()->SetActive(false);
                m_listLight->emplace_back(light);
            }
        }
        // The map's script data is not for this client: removed unapplied.
        if (data) engine::Object::DestroyImmediate(data);
    }
    m_LoadState = LoadState::Complete;
}

void loaderMap::OnCompleteLoad(bool is_default, const std::string& name, AssetEnum type,
                               const engine::AssetHandle& obj) {
    // A null result counts as an answer, so a failed bundle does not hold up the scene. This test
    // comes before the name check and accepts any name.
    if (type == AssetEnum::MapAIData && !obj) {
        m_objAiDataOrigin = nullptr;
        m_isAiDataLoaded = true;
        return;
    }
    if (is_default || name != m_subAssetName) return;
    // An asset that is not a GameObject is treated like a missing one: no template is kept, but
    // the wait still ends.
    m_objAiDataOrigin = obj && obj->Type() == engine::AssetType::GameObject ? obj : nullptr;
    m_isAiDataLoaded = true;
}

// Destroys the earlier copy first, so repeated calls leave at most one. Without a template there
// is no copy afterwards.
void loaderMap::CreateSubMapData() {
    if (engine::GameObject* copy = m_objAIDataCopy.Get()) engine::Object::Destroy(copy);
    m_objAIDataCopy = nullptr;
    if (m_objAiDataOrigin) m_objAIDataCopy = ObjectDocument::Instantiate(m_objAiDataOrigin, nullptr, true);
}

void loaderMap::Clear() {
    if (engine::GameObject* copy = m_objAIDataCopy.Get()) engine::Object::Destroy(copy);
    m_objAIDataCopy = nullptr;
    // The cancel calls need the names, so each name is cleared only after its request is
    // cancelled.
    if (!m_assetname.empty()) {
        ResourceManager::AssetBundleCancelReserve(m_assetname, AssetEnum::Map, m_sceneCallback);
        m_assetname.clear();
    }
    if (!m_subAssetName.empty()) {
        ResourceManager::AssetBundleCancelReserve(m_subAssetName, AssetEnum::MapAIData, m_aiCallback);
        m_subAssetName.clear();
    }
    m_isAiDataLoaded = false;
    m_objAiDataOrigin = nullptr;
    m_LoadState = LoadState::Null;
    m_loadedScene = nullptr;
    m_objRoots.clear();
    m_listLight = nullptr;
    m_op.reset();
}

// Marks the entry's type as awaited in the shared mask and lists the entry. An entry of type None
// is listed without setting a bit.
void loaderBase::loadData::ReserveData(const std::shared_ptr<AssetMatData>& data) {
    if (!data || !listMaterials) return;
    if (data->type != MatTexType::None) state |= static_cast<std::int32_t>(data->type);
    listMaterials->push_back(data);
}

void loaderBase::loadData::UpdateTexData(const std::string& tex_name, const engine::AssetHandle& tex) {
    if (!listMaterials) return;
    for (const auto& data : *listMaterials) {
        if (!data) continue;
        const auto bit = static_cast<std::int32_t>(data->type);
        // A texture is taken only while its type's bit is set. Clearing the bit afterwards means a
        // repeated delivery does not replace the one already stored.
        if (data->name != tex_name || (state & bit) == 0) continue;
        data->tex = tex;
        state &= ~bit;
    }
}

void loaderBase::loadData::UpdateGameObjectData(engine::GameObject* loaded_obj) {
    // An object nobody is waiting for is ignored. When bit 1 is set, only that bit is removed: a
    // state of 5 becomes 4.
    if ((state & FLAG_GAMEOBJECT) == 0) return;
    obj = loaded_obj;
    state &= ~FLAG_GAMEOBJECT;
}

}  // namespace VRAXAssets
