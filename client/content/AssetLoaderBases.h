/*
 * Declares helpers that stand between game code and the asset manager's callback-driven loading.
 * Each takes names or records from its caller, keeps them as state, and receives arrivals through
 * On methods whose arguments match the manager's delegates. The delegates are kept as members
 * beside that state, which is one reason the classes with such members cannot be copied. The
 * in-game loader also owns a progress checker, so tracking ends together with the loader.
 */
#pragma once
// Loader bases over the asset manager: an averaged download progress of a set of bundles, a loader
// that loads the assets named by bundle script data (post-load records) one after the other, and a
// pre-downloader of in-game bundles with an end callback one frame after the last arrival.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/content/AssetCallbacks.h"
#include "client/content/AssetIOUtil.h"
#include "platform/engine/Routine.h"

namespace VRAXAssets {

class AssetDownloadChecker {
public:
    AssetDownloadChecker();
    // Detaches from the bundles still tracked: the asset manager must not call a gone checker.
    ~AssetDownloadChecker();
    AssetDownloadChecker(const AssetDownloadChecker&) = delete;
    AssetDownloadChecker& operator=(const AssetDownloadChecker&) = delete;
    // Keyed by bundle name, so a bundle listed twice has one rate and weighs once in the average.
    // Rates of 1.0 and 0.5 for two bundles average to 0.75.
    std::map<std::string, float> m_dicBundleNamesToLoad;
    std::function<void(float)> m_callbackProgress;
    bool m_isProcessing = false;

    void CheckPreloadState(const std::vector<std::string>& listToLoad, std::function<void(float)> progress);
    [[nodiscard]] bool IsProcessing() const noexcept { return m_isProcessing; }
    void Clear();
    void OnAssetProgress(const std::string& bundle_name, float rate);

private:
    void Detach();
    ProgressCallback m_onProgress;
};

// The virtual destructor lets a derived loader be deleted through a pointer to this base and still
// run its own cleanup.
class BaseAssetLoader {
public:
    virtual ~BaseAssetLoader() = default;
};

class BaseAssetLoaderWithScriptData : public BaseAssetLoader {
public:
    BaseAssetLoaderWithScriptData();
    ~BaseAssetLoaderWithScriptData() override;
    BaseAssetLoaderWithScriptData(const BaseAssetLoaderWithScriptData&) = delete;
    BaseAssetLoaderWithScriptData& operator=(const BaseAssetLoaderWithScriptData&) = delete;

    std::vector<PostLoadingAssetInfo> m_listPostAssetInfo;
    // Held apart from the waiting list; an empty optional means that no record is being served at
    // the moment.
    std::optional<PostLoadingAssetInfo> m_activatedPostAssetInfo;
    std::string m_post_asset_filename;
    bool m_bPostLoadFirst = false;
    bool m_bPostAsyncLoad = false;
    std::int32_t m_nPostSaveFlag = 0;

    // This and the two pure hooks after it receive the same type and resource name, so a derived
    // loader can settle for each record which file it comes from.
    virtual std::string GetPostAssetFileNameFormat(const ScriptValueType& type,
                                                   const std::string& res_name) = 0;
    virtual bool IsLoadFromResourcesDirectly(const ScriptValueType& type, const std::string& res_name) = 0;
    virtual std::string GetPostAssetFilePathInResources(const ScriptValueType& type,
                                                        const std::string& res_name) = 0;
    virtual void Clear();
    // Empty by default, so a derived loader overrides it only if it has something to do at the
    // end.
    virtual void CompletePostLoad() {}

    bool CheckScriptData(const std::vector<engine::GameObject*>& roots);
    void LoadPostAsset(bool load_async, std::int32_t save_flag, bool load_first);
    void SetNextPostBundleLoad();
    void LoadAssetData();
    void OnResAudioCallback(const std::string& name, const engine::AssetHandle& clip);
    void OnResAnimationCallback(const std::string& name, const engine::AssetHandle& clip);
    void OnResTextureCallback(bool is_default, const std::string& name, const engine::AssetHandle& img);

private:
    // Applies the asset to the active record and every waiting record of the same name and type.
    void ApplyToActive(const engine::AssetHandle& asset);
    // A shared box around a raw back pointer. Whoever holds a copy keeps the box alive but not the
    // loader, whose lifetime stays with its owner.
    std::shared_ptr<BaseAssetLoaderWithScriptData*> m_self;
    delegateSoundLoading m_onAudio;
    delegateAniLoading m_onAnimation;
    delegateImageLoading m_onTexture;
};

class BaseAssetLoaderIngames {
public:
    enum class IngameAssetType { None = 0, Scene = 1, GameObject = 2, Texture = 3 };

    BaseAssetLoaderIngames();
    ~BaseAssetLoaderIngames();
    BaseAssetLoaderIngames(const BaseAssetLoaderIngames&) = delete;
    BaseAssetLoaderIngames& operator=(const BaseAssetLoaderIngames&) = delete;

    std::vector<std::string> m_listPreDownload;
    std::vector<std::pair<IngameAssetType, std::string>> m_listCaching;
    std::function<void()> m_callbackEnd;
    engine::RoutineId m_enumDelayed = 0;
    // Held by value, so destroying the loader also runs the checker's destructor and detaches it.
    AssetDownloadChecker m_progress;

    void LoadAsset(const std::string& res_name, IngameAssetType type, bool use_async, std::int32_t save_type,
                   bool parse_attached_script);
    void AttachProgress(std::function<void(float)> callback_progress);
    void Clear();
    bool NeedCaching(const std::string& bundle_name, const std::string& res_name);
    void ExecuteEnd();
    void OnLoaded_Scene(const std::string& name);
    void OnLoaded_GameObj(bool is_default, const std::string& res_name, const engine::AssetHandle& obj);
    void OnLoaded_Tex(bool is_default, const std::string& res_name, const engine::AssetHandle& img);

private:
    // A member coroutine keeps the this pointer in its frame, so it must have finished or been
    // stopped before the loader goes away.
    engine::Routine DelayedFunc();
    void Arrived(const std::string& name);
    std::shared_ptr<BaseAssetLoaderIngames*> m_self;
    delegateSceneLoading m_onScene;
    delegateGameObjectLoading m_onObject;
    delegateImageLoading m_onTexture;
};

}  // namespace VRAXAssets
