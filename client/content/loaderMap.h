#pragma once
// Brings in a round's map scene additively, holding back its activation until the load reaches 90 %, and
// fetches the bot-data template as a bundle when one is named. After the load the scene's lights that are
// on are turned off and given to the caller, and the scene's bundle data component is dropped unapplied.

#include <memory>
#include <string>
#include <vector>

#include "client/content/AssetMatData.h"
#include "client/content/ResourceManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Light.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneManager.h"

namespace VRAXAssets {

class loaderMap {
public:
    enum class LoadState { Null = 0, WaitLoading = 1, Complete = 2 };
    using LightList = std::vector<engine::Ref<engine::Light>>;

    loaderMap();
    ~loaderMap();
    loaderMap(const loaderMap&) = delete;
    loaderMap& operator=(const loaderMap&) = delete;

    LoadState m_LoadState = LoadState::Null;
    std::string m_assetname;
    std::string m_subAssetName;
    bool m_isAiDataLoaded = false;
    std::shared_ptr<engine::AsyncOperation> m_op;
    LightList* m_listLight = nullptr;  // the caller's list; it outlives the load
    engine::Scene* m_loadedScene = nullptr;
    std::vector<engine::Ref<engine::GameObject>> m_objRoots;
    engine::AssetHandle m_objAiDataOrigin;
    engine::Ref<engine::GameObject> m_objAIDataCopy;

    void LoadAsync(const std::string& map_asset, LightList* list, const std::string& sub_mapdata);
    // Call once a frame while loading: allows activation once the engine holds at 0.9, completes
    // on a later call once the scene is in. True once the scene is loaded and processed.
    bool IsLoadComplete();
    // 0 with no operation held, 1 once it is done, else the engine's progress.
    [[nodiscard]] float GetProgress() const;
    void CreateSubMapData();
    // Releases everything; neither stops a running load nor unloads the scene.
    void Clear();
    [[nodiscard]] static std::optional<std::vector<std::string>> GetAssetListToLoad(const std::string&) {
        return std::nullopt;
    }
    void CheckCompleted() {}

    void OnSceneLoadComplete(bool is_default, const std::string& scene_name, AssetEnum type,
                             const engine::AssetHandle& obj);
    void OnCompleteLoad(bool is_default, const std::string& name, AssetEnum type,
                        const engine::AssetHandle& obj);
    void OnSceneDirectLoad(std::shared_ptr<engine::AsyncOperation> operation);

private:
    ResourceCallback m_sceneCallback;
    ResourceCallback m_aiCallback;
    std::shared_ptr<loaderMap*> m_self;  // the callbacks reach this loader while it lives
};

// A loader base with a material-tracking record; nothing derives from it.
class loaderBase {
public:
    static constexpr std::int32_t FLAG_GAMEOBJECT = 1;

    struct loadData {
        std::string name;
        std::int32_t state = 0;
        engine::Ref<engine::GameObject> obj;
        std::optional<std::vector<std::shared_ptr<AssetMatData>>> listMaterials;

        void ReserveData(const std::shared_ptr<AssetMatData>& data);
        void UpdateTexData(const std::string& tex_name, const engine::AssetHandle& tex);
        void UpdateGameObjectData(engine::GameObject* loaded_obj);
    };

    virtual ~loaderBase() = default;
    virtual void Clear() {}
    [[nodiscard]] virtual bool IsLoadComplete() { return false; }
    static std::string& m_strBuilder() {
        static std::string builder;
        return builder;
    }
};

}  // namespace VRAXAssets
