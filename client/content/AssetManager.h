#pragma once
// The asset-bundle manager, a scene singleton of "Main". It knows which bundles exist (the attached
// and downloaded asset lists, the lookup table from bare resource names to bundles, the built-in
// skip and preload lists), fetches them one at a time through three download queues (first, normal
// and late) and the engine's bundle cache, and hands each arrived bundle to its pending load entry,
// whose callbacks then receive their resources. Loaded bundles stay while a save flag holds them.
//
// Resource names come in three forms: "bundle^res" (a resource of a bundle), a bare name (a bundle
// whose one resource has its name) and "base@res" (the bundle named by the whole text, which
// depends on the base bundle). Bundle names are lower-cased.
//
// Rules that keep bad input from doing harm:
// - a list that fails to parse leaves the lists in use untouched and is reported (false);
// - a list line whose file name would leave the bundle folder is skipped and logged;
// - a bundle whose download fails is tried kMaxDownloadAttempts times with a growing pause, then
//   dropped, and its waiting callbacks receive nothing;
// - every download checks the bundle's content hash, and connect and low-speed time-outs apply.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/content/AssetCallbacks.h"
#include "client/content/AssetVersionData.h"
#include "client/content/AssetbundleData.h"
#include "client/content/DownloadData.h"
#include "client/content/ProcessData.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "platform/engine/Routine.h"

namespace engine {
class ContentContext;
}

namespace VRAXAssets {

/// How a load request is served.
struct LoadOptions {
    bool LoadFirst = false;            // download and load ahead of the ordinary queues
    bool UseAsyncLoad = false;         // load from the bundle over later frames, not within the request
    bool ParseAttachedScript = false;  // a game object or scene brings the script data of its bundle
};

class AssetManager : public client::MonoObjectSingletonInScene<AssetManager> {
public:
    static constexpr const char* SKIPLIST_FILENAME = "skipassets";
    static constexpr const char* PRELOADLIST_FILENAME = "preloadasset";
    static constexpr int kMaxDownloadAttempts = 3;
    static constexpr float kRetryPauseSeconds = 0.5f;  // times the attempt number

    // ---- What the queues and tables hold, for progress displays and tests.
    /// Nothing downloads or loads, and nothing waits to.
    [[nodiscard]] bool IsIdle() const noexcept {
        return !m_activatedDownloadData && m_listBundlesToDownload.empty() &&
               m_listBundlesToDownloadFirst.empty() && m_listBundlesToDownloadLate.empty() &&
               !m_activatedLoadData && m_listBundlesToLoad.empty() && m_listBundlesToLoadFirst.empty();
    }
    [[nodiscard]] const std::vector<DownloadHandle>& BundlesToDownload() const noexcept {
        return m_listBundlesToDownload;
    }
    [[nodiscard]] const std::vector<DownloadHandle>& BundlesToDownloadFirst() const noexcept {
        return m_listBundlesToDownloadFirst;
    }
    [[nodiscard]] const std::vector<DownloadHandle>& BundlesToDownloadLate() const noexcept {
        return m_listBundlesToDownloadLate;
    }
    [[nodiscard]] const DownloadHandle& ActivatedDownload() const noexcept { return m_activatedDownloadData; }
    [[nodiscard]] const ProcessHandle& ActivatedLoad() const noexcept { return m_activatedLoadData; }
    [[nodiscard]] const std::map<std::string, std::shared_ptr<AssetbundleData>>& LoadedAssetBundles()
        const noexcept {
        return m_dicLoadedAssetBundles;
    }
    /// The requests waiting for their bundle, by bundle name.
    [[nodiscard]] const std::map<std::string, ProcessHandle>& PendingRequests() const noexcept {
        return m_dicCallbackData;
    }
    [[nodiscard]] const std::vector<std::string>& SkipAssets() const noexcept { return m_listSkipAssets; }
    [[nodiscard]] const std::map<std::string, std::vector<std::string>>& LookupTable() const noexcept {
        return m_dicLookupTable;
    }

    // ---- Asset lists and lookup.
    // Parses `data` and, only when it parses, replaces the attached list (dropping the downloaded
    // one too) or the downloaded list. False when the text fails; the lists in use then stay.
    bool LoadAssetList(bool is_attached, const std::optional<std::vector<std::uint8_t>>& data);
    [[nodiscard]] const AssetVersionTable* GetActivatedAssetData() const;
    [[nodiscard]] std::int32_t GetAssetVersion(std::string_view bundle_name) const;
    [[nodiscard]] std::string GetAssetHash(std::string_view bundle_name) const;
    [[nodiscard]] const AssetVersionData* GetVersionData(std::string_view bundle_name) const;
    [[nodiscard]] bool IsLoadFromAttached(std::string_view bundle_name) const;
    [[nodiscard]] std::string GetBundlePath(std::string_view bundle_name) const;
    // "file://<app folder>/" (with "Android/" unless `is_common_os`).
    [[nodiscard]] static std::string GetStreamingAssetResourceFolder(bool is_common_os);
    void SetBaseUrl(std::string path) { m_assetBaseUrl = std::move(path); }
    [[nodiscard]] static std::string GetBundleFileName(std::string_view bundle_name);
    [[nodiscard]] static bool GetBundleNames(std::string_view name, std::string& bundle_name,
                                             std::string& res_name, std::string& base_bundle_name);
    void LoadLookupTable();
    [[nodiscard]] std::string FindFullAssetNameFromLookup(const std::string& bundle_name,
                                                          std::string_view prefix) const;
    [[nodiscard]] std::string GetFullAssetNameFromLookup(const std::string& bundle_name,
                                                         std::string_view prefix) const;
    void LoadSkipAssetsList();
    // Throws std::invalid_argument on a line whose second field is no boolean text, after queueing
    // the lines before it.
    void PreloadAssetData(std::int32_t save_flag, const std::vector<std::string>* list_to_preload);
    [[nodiscard]] std::optional<std::vector<std::string>> GetBundleListsToPass(
        const std::vector<std::string>& list_assets) const;
    [[nodiscard]] bool IsLoadFromLocal(std::string_view asset_name) const;
    void OnAwake() override;
    void Initialize();
    [[nodiscard]] bool GetAvailableStage(int stageID, bool isPreCache) const;
    void GetMapVersionInfo(std::map<int, std::string>& mapinfos, bool isPreCache) const;

    // ---- Downloads.
    void InitDownloadEnvs();
    bool ProcessDownLoad(const std::string& bundle_name, const std::string& base_bundle_name,
                         std::int32_t save_type, bool load_first, bool parse_attached_script,
                         const ProgressCallback& callback_progress);
    bool AddDownloadList(const std::string& bundle_name, std::int32_t save_type, bool load_first,
                         bool parse_attached_script, const ProgressCallback& callback_progress);
    void ClearDownloadData(const DownloadHandle& data, const ProgressCallback& callback_progress);
    void SetPauseCaching(bool set_pause);
    [[nodiscard]] bool IsPreCached(std::string_view bundle_name) const;
    [[nodiscard]] bool IsCached(const std::vector<std::string>* data) const;
    [[nodiscard]] bool IsPreCachedMap(std::string_view assetbundle) const;
    bool PreCachedAssets(int unlock_stage_id);
    bool AttachProgressState(bool isPreCached, std::string_view bundle_name,
                             const ProgressCallback& progress);
    void DetachProgressState(std::string_view bundle_name, const ProgressCallback& progress);

    // ---- Requests and loads.
    // Each loader takes the options that apply to its kind: sounds and animations load at once and
    // read only `LoadFirst`; only game objects and scenes read `ParseAttachedScript`.
    void LoadImage(const std::string& img_name, std::int32_t save_type, const delegateImageLoading& callback,
                   LoadOptions options = {}, const ProgressCallback& callback_progress = {});
    void LoadGameObject(const std::string& name, std::int32_t save_type,
                        const delegateGameObjectLoading& callback, LoadOptions options = {},
                        const ProgressCallback& callback_progress = {});
    void LoadSound(const std::string& name, std::int32_t save_type, const delegateSoundLoading& callback,
                   LoadOptions options = {}, const ProgressCallback& callback_progress = {});
    void LoadAni(const std::string& name, std::int32_t save_type, const delegateAniLoading& callback,
                 LoadOptions options = {}, const ProgressCallback& callback_progress = {});
    void LoadAtlas(const std::string& img_name, std::int32_t save_type, const delegateAtlasLoading& callback,
                   LoadOptions options = {}, const ProgressCallback& callback_progress = {});
    void LoadScriptInfo(const std::string& name, std::int32_t save_type, const delegateTextLoading& callback,
                        LoadOptions options = {}, const ProgressCallback& callback_progress = {});
    void LoadMaterial(const std::string& img_name, std::int32_t save_type,
                      const delegateMaterialLoading& callback, LoadOptions options = {},
                      const ProgressCallback& callback_progress = {});

    // A scene bundle's scene, loaded additively; never answered within the call.
    void LoadScene(const std::string& img_name, std::int32_t save_type, const delegateSceneLoading& callback,
                   LoadOptions options = {}, const ProgressCallback& callback_progress = {});

    // The loaded asset of a full name and kind, or none; see the load queue's rules.
    [[nodiscard]] engine::AssetHandle GetLoadedData(LoadKind kind, const std::string& img_name,
                                                    std::int32_t save_flag, bool get_cloned);
    void AddLoadData(const engine::BundleHandle& bundle, const std::string& bundle_name,
                     std::int32_t save_flag, bool load_first);
    void SetNextLoad();
    void IvkSetNextLoad() { SetNextLoad(); }
    void CheckSyncLoad();
    bool LoadAssetsDirect(const ProcessHandle& process_data);

    // Withdraws one callback of a request (the same handle it was requested with).
    void CancelReserve(LoadKind kind, const std::string& data_name,
                       const std::shared_ptr<const void>& callback,
                       const ProgressCallback& callback_progress);

    // ---- Release.
    void ClearIngameAssets();
    void ClearAssets();
    void ClearAssets(const std::optional<std::vector<std::string>>& list_using_bundles);
    void Clear();
    [[nodiscard]] static bool IsExistFlag(std::int32_t target, const std::vector<SaveFlag>& flags);
    [[nodiscard]] static std::int32_t DeleteFlag(std::int32_t target, SaveFlag flag);

    // The routine names, for tests and for stopping by name.
    [[nodiscard]] bool IsRoutineRunningByName(std::string_view name) const;

private:
    template <class Delegate>
    void Request(LoadKind kind, const std::string& file_name, std::int32_t save_type,
                 const Delegate& callback, bool use_async_load, bool load_first, bool parse_attached_script,
                 const ProgressCallback& callback_progress, bool get_cloned);
    void AddToDownload(LoadKind kind, std::shared_ptr<const void> identity,
                       std::function<void(const engine::AssetHandle&, const std::string&)> invoke,
                       const std::string& file_name, std::int32_t save_type, bool use_async_load,
                       bool load_first, bool parse_attached_script,
                       const ProgressCallback& callback_progress);
    [[nodiscard]] static bool InAnyQueue(const std::vector<DownloadHandle>& queue,
                                         std::string_view bundle_name);
    [[nodiscard]] static DownloadHandle FindIn(const std::vector<DownloadHandle>& queue,
                                               std::string_view bundle_name);
    static void RemoveFrom(std::vector<DownloadHandle>& queue, const DownloadHandle& data);
    [[nodiscard]] bool IsLoadingOrQueuedForLoad(std::string_view bundle_name) const;
    void DeliverNothing(const std::string& bundle_name);
    void RestartNextDownload();
    void StartRoutineByName(const std::string& name, engine::Routine routine);
    void StopRoutineByName(const std::string& name);
    [[nodiscard]] static engine::ContentContext& Content();

    engine::Routine GetNextDownload();
    engine::Routine DownloadAssetbundle();
    engine::Routine LoadAssets();
    engine::Routine LoadAssetbundle();

    std::string m_assetBaseUrl;
    std::map<std::string, std::shared_ptr<AssetbundleData>> m_dicLoadedAssetBundles;
    std::map<std::string, std::shared_ptr<SourceAssetbundleData>> m_dicSourceAssetBundles;
    std::vector<std::string> m_listSkipAssets;
    std::vector<DownloadHandle> m_listBundlesToDownload;
    std::vector<DownloadHandle> m_listBundlesToDownloadFirst;
    std::vector<DownloadHandle> m_listBundlesToDownloadLate;
    DownloadHandle m_activatedDownloadData;
    bool m_bPauseLateQueue = false;
    std::map<std::string, ProcessHandle> m_dicCallbackData;
    std::vector<ProcessHandle> m_listBundlesToLoad;
    std::vector<ProcessHandle> m_listBundlesToLoadFirst;
    ProcessHandle m_activatedLoadData;
    std::optional<AssetVersionTable> m_dicAssetData;
    std::optional<AssetVersionTable> m_dicAttachedAssetData;
    std::map<std::string, std::vector<std::string>> m_dicLookupTable;
    std::vector<std::string> m_listPreloadAssets;

    std::map<std::string, engine::RoutineId, std::less<>> m_routineIds;
};

}  // namespace VRAXAssets
