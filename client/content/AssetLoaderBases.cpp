/*
 * Drives asset loads through the asset manager and turns its callbacks into progress, assignment
 * and completion. Script data fills a queue of asset records; those found in resources are
 * answered at once, and the rest go through bundle loads one at a time, each answer starting the
 * next until the queue is empty. In-game loads are instead started together, and a list of awaited
 * names shrinks with each arrival until a delayed end callback runs. Progress over several bundles
 * is reported as their average. The handles given to the manager are kept as members, because
 * cancelling or detaching passes the same ones again.
 */
#include "client/content/AssetLoaderBases.h"

#include <algorithm>

#include "client/content/AssetManager.h"
#include "client/content/ResourceManager.h"
#include "platform/engine/World.h"

namespace VRAXAssets {

namespace {

// A callback that reaches its owner while the owner lives.
template <class Owner, class... Args, class F>
CallbackHandle<Args...> Bound(const std::shared_ptr<Owner*>& self, F member) {
    // The callback holds only a weak pointer to a shared cell with the owner's address. The
    // owner's destructor nulls the cell, so a callback that outlives the owner, or that has
    // already locked the cell, does nothing.
    std::weak_ptr<Owner*> weak = self;
    return MakeCallback<Args...>([weak, member](Args... args) {
        if (const auto owner = weak.lock(); owner && *owner) ((*owner)->*member)(args...);
    });
}

// The record kinds that the asset manager can load from a bundle; fonts have no bundle load.
bool HasBundleLoad(const ScriptValueType& type) {
    // Each kind accepted here needs its own case in LoadAssetData. A kind without one would become
    // the active record with no load to answer it, and the queue would stop there.
    return type.asset == ScriptAssetKind::Texture || type.asset == ScriptAssetKind::AudioClip ||
           type.asset == ScriptAssetKind::AnimationClip;
}

// Types are compared by pointer, so both records must refer to the same descriptor object. Two
// records without a name match as well.
bool SameAsset(const PostLoadingAssetInfo& a, const PostLoadingAssetInfo& b) {
    return a.asset_name == b.asset_name && a.asset_type == b.asset_type;
}

}  // namespace

// ---- AssetDownloadChecker -------------------------------------------------------------------------

AssetDownloadChecker::AssetDownloadChecker() {
    // This handle captures the bare this pointer, unlike the loaders below, so it has to be
    // detached before the checker goes away. The destructor does that through Detach.
    m_onProgress = MakeCallback<const std::string&, float>(
        [this](const std::string& bundle_name, float rate) { OnAssetProgress(bundle_name, rate); });
}

// Starts watching the bundles behind the given names. Bundles that are already watched stay in the
// map with their last rate and count towards the same average.
void AssetDownloadChecker::CheckPreloadState(const std::vector<std::string>& listToLoad,
                                             std::function<void(float)> progress) {
    m_callbackProgress = std::move(progress);
    AssetManager* manager = AssetManager::Instance();
    for (const std::string& name : listToLoad) {
        const std::string bundle = AssetManager::GetBundleFileName(name);
        // Several names can lead to one bundle, which is attached and counted once.
        if (!manager || m_dicBundleNamesToLoad.contains(bundle)) continue;
        // A bundle that the manager does not attach gets no entry, so it has no weight in the
        // average. An attached one starts at 0 and holds the average down until it reports.
        if (manager->AttachProgressState(true, bundle, m_onProgress))
            m_dicBundleNamesToLoad.emplace(bundle, 0.0f);
    }
    // With nothing to wait for, the caller gets 1 at once, since no progress call would come to
    // tell it.
    m_isProcessing = !listToLoad.empty() && !m_dicBundleNamesToLoad.empty();
    if (!m_isProcessing && m_callbackProgress) m_callbackProgress(1.0f);
}

void AssetDownloadChecker::OnAssetProgress(const std::string& bundle_name, float rate) {
    float value = 1.0f;
    if (!m_dicBundleNamesToLoad.empty()) {
        if (const auto found = m_dicBundleNamesToLoad.find(bundle_name);
            found != m_dicBundleNamesToLoad.end())
            found->second = rate;
        float sum = 0;
        for (const auto& [name, progress] : m_dicBundleNamesToLoad)
            sum += progress;
        value = sum / static_cast<float>(m_dicBundleNamesToLoad.size());
    }
    if (m_callbackProgress) m_callbackProgress(value);
    // The final value is reported before this call because Clear drops the callback.
    if (value >= 1.0f) Clear();
}

AssetDownloadChecker::~AssetDownloadChecker() {
    Detach();
}

void AssetDownloadChecker::Detach() {
    // Without a world there is no manager left to detach from.
    if (!m_dicBundleNamesToLoad.empty() && engine::World::CurrentOrNull())
        if (AssetManager* manager = AssetManager::Instance())
            for (const auto& [name, progress] : m_dicBundleNamesToLoad)
                manager->DetachProgressState(name, m_onProgress);
    // The names are needed for detaching, so the map is emptied last. A second Detach then finds
    // nothing to do.
    m_dicBundleNamesToLoad.clear();
}

void AssetDownloadChecker::Clear() {
    m_callbackProgress = nullptr;
    Detach();
    m_isProcessing = false;
}

// ---- BaseAssetLoaderWithScriptData -------------------------------------------------------------------

BaseAssetLoaderWithScriptData::BaseAssetLoaderWithScriptData()
    : m_self(std::make_shared<BaseAssetLoaderWithScriptData*>(this)) {
    using Self = BaseAssetLoaderWithScriptData;
    // The handles are made once for the loader's lifetime, so that Clear can hand CancelReserve
    // the same handle that the load was given.
    m_onAudio = Bound<Self, const std::string&, engine::AssetHandle>(m_self, &Self::OnResAudioCallback);
    m_onAnimation =
        Bound<Self, const std::string&, engine::AssetHandle>(m_self, &Self::OnResAnimationCallback);
    m_onTexture =
        Bound<Self, bool, const std::string&, engine::AssetHandle>(m_self, &Self::OnResTextureCallback);
}

BaseAssetLoaderWithScriptData::~BaseAssetLoaderWithScriptData() {
    *m_self = nullptr;
}

// Found records are collected in m_listPostAssetInfo, where they wait until LoadPostAsset is
// called.
bool BaseAssetLoaderWithScriptData::CheckScriptData(const std::vector<engine::GameObject*>& roots) {
    return AssetIOUtil::CheckScriptData(&m_listPostAssetInfo, roots);
}

// Answers the collected records, resources first and bundles after. The three options are stored
// because later bundle loads start from callbacks, long after these arguments are gone.
void BaseAssetLoaderWithScriptData::LoadPostAsset(bool load_async, std::int32_t save_flag, bool load_first) {
    m_bPostAsyncLoad = load_async;
    m_nPostSaveFlag = save_flag;
    m_bPostLoadFirst = load_first;
    std::vector<PostLoadingAssetInfo> local;
    // Moves the records that resources can answer into a local list, so that only bundle work
    // stays queued. A record without a name is judged by the empty string.
    std::erase_if(m_listPostAssetInfo, [&](const PostLoadingAssetInfo& info) {
        if (!IsLoadFromResourcesDirectly(*info.asset_type, info.asset_name.value_or(""))) return false;
        local.push_back(info);
        return true;
    });
    // Each distinct asset is loaded once. For records A, B, A the first pass loads A, applies it
    // to both A records and erases the later one; the second pass loads B.
    for (std::size_t i = 0; i < local.size(); ++i) {
        const std::string path =
            GetPostAssetFilePathInResources(*local[i].asset_type, local[i].asset_name.value_or(""));
        // A record without a path is dropped, as it has already left the member queue.
        if (path.empty()) continue;
        const engine::AssetHandle asset = ResourceManager::Load(path, true);
        for (std::size_t j = i; j < local.size(); ++j)
            if (j == i || SameAsset(local[i], local[j])) AssetIOUtil::ApplyLoadedAsset(&local[j], asset);
        // The records answered here are done.
        const PostLoadingAssetInfo answered = local[i];
        local.erase(
            std::remove_if(local.begin() + static_cast<std::ptrdiff_t>(i) + 1, local.end(),
                           [&](const PostLoadingAssetInfo& other) { return SameAsset(answered, other); }),
            local.end());
    }
    // This call is also needed when no bundle record is left, because it is what reports
    // completion.
    SetNextPostBundleLoad();
}

// Starts the next bundle load, or completes when neither an active nor a waiting record remains.
// While a record is active it does nothing, which keeps the loads strictly one after another.
void BaseAssetLoaderWithScriptData::SetNextPostBundleLoad() {
    while (!m_activatedPostAssetInfo && !m_listPostAssetInfo.empty()) {
        PostLoadingAssetInfo next = m_listPostAssetInfo.front();
        m_listPostAssetInfo.erase(m_listPostAssetInfo.begin());
        const std::string name = GetPostAssetFileNameFormat(*next.asset_type, next.asset_name.value_or(""));
        // A record that no bundle load would answer is dropped too, or the loader would never complete.
        if (name.empty() ||
            !AssetIOUtil::IsPostLoadingType(*next.asset_type, ScriptValue(ScriptNone{}), nullptr) ||
            !HasBundleLoad(*next.asset_type))
            continue;
        // The record and its file name must be set before LoadAssetData, which reads both, and
        // before any callback, which applies its asset to the active record.
        m_activatedPostAssetInfo = std::move(next);
        m_post_asset_filename = name;
        LoadAssetData();
        // Leaving here matters if the load answers within the call: the nested run has then
        // already continued the queue, and falling through could complete a second time.
        return;
    }
    if (!m_activatedPostAssetInfo && m_listPostAssetInfo.empty()) CompletePostLoad();
}

void BaseAssetLoaderWithScriptData::LoadAssetData() {
    AssetManager* manager = AssetManager::Instance();
    if (!m_activatedPostAssetInfo || !manager) return;
    switch (m_activatedPostAssetInfo->asset_type->asset) {
        case ScriptAssetKind::AudioClip:
            manager->LoadSound(m_post_asset_filename, m_nPostSaveFlag, m_onAudio,
                               {.LoadFirst = m_bPostLoadFirst});
            break;
        case ScriptAssetKind::AnimationClip:
            manager->LoadAni(m_post_asset_filename, m_nPostSaveFlag, m_onAnimation,
                             {.LoadFirst = m_bPostLoadFirst});
            break;
        case ScriptAssetKind::Texture:
            manager->LoadImage(m_post_asset_filename, m_nPostSaveFlag, m_onTexture,
                               {.LoadFirst = m_bPostLoadFirst, .UseAsyncLoad = m_bPostAsyncLoad});
            break;
        default:
            break;
    }
}

// Gives the asset to the active record and to each waiting record that names the same one, so
// three records for one texture cost one load. The callbacks ignore the reported name and rely on
// a single load being in progress.
void BaseAssetLoaderWithScriptData::ApplyToActive(const engine::AssetHandle& asset) {
    if (!m_activatedPostAssetInfo) return;
    // A copy is taken because the comparisons below still need the record's values while the queue
    // is being changed.
    const PostLoadingAssetInfo active = *m_activatedPostAssetInfo;
    AssetIOUtil::ApplyLoadedAsset(&active, asset);
    std::erase_if(m_listPostAssetInfo, [&](const PostLoadingAssetInfo& info) {
        if (!SameAsset(active, info)) return false;
        AssetIOUtil::ApplyLoadedAsset(&info, asset);
        return true;
    });
    // Resetting the active record is what lets SetNextPostBundleLoad move on.
    m_activatedPostAssetInfo.reset();
    m_post_asset_filename.clear();
}

void BaseAssetLoaderWithScriptData::OnResAudioCallback(const std::string&, const engine::AssetHandle& clip) {
    ApplyToActive(clip);
    SetNextPostBundleLoad();
}

void BaseAssetLoaderWithScriptData::OnResAnimationCallback(const std::string&,
                                                           const engine::AssetHandle& clip) {
    ApplyToActive(clip);
    SetNextPostBundleLoad();
}

void BaseAssetLoaderWithScriptData::OnResTextureCallback(bool is_default, const std::string&,
                                                         const engine::AssetHandle& img) {
    // A default image is not applied and leaves the record active, so the call below starts
    // nothing and the queue waits for a callback with the real image.
    if (!is_default) ApplyToActive(img);
    SetNextPostBundleLoad();
}

// Abandons the remaining work without calling CompletePostLoad. The cancel has to come first,
// since it needs the active record's kind and file name.
void BaseAssetLoaderWithScriptData::Clear() {
    if (m_activatedPostAssetInfo)
        if (AssetManager* manager = AssetManager::Instance()) {
            switch (m_activatedPostAssetInfo->asset_type->asset) {
                case ScriptAssetKind::AnimationClip:
                    manager->CancelReserve(LoadKind::Ani, m_post_asset_filename, m_onAnimation, {});
                    break;
                case ScriptAssetKind::AudioClip:
                    manager->CancelReserve(LoadKind::Sound, m_post_asset_filename, m_onAudio, {});
                    break;
                // Only three kinds can become active, so what remains here is a texture.
                default:
                    manager->CancelReserve(LoadKind::Image, m_post_asset_filename, m_onTexture, {});
                    break;
            }
        }
    m_post_asset_filename.clear();
    m_activatedPostAssetInfo.reset();
    m_listPostAssetInfo.clear();
    m_bPostLoadFirst = false;
    m_bPostAsyncLoad = false;
    m_nPostSaveFlag = 0;
}

// ---- BaseAssetLoaderIngames ------------------------------------------------------------------------

BaseAssetLoaderIngames::BaseAssetLoaderIngames() : m_self(std::make_shared<BaseAssetLoaderIngames*>(this)) {
    using Self = BaseAssetLoaderIngames;
    m_onScene = Bound<Self, const std::string&>(m_self, &Self::OnLoaded_Scene);
    m_onObject = Bound<Self, bool, const std::string&, engine::AssetHandle>(m_self, &Self::OnLoaded_GameObj);
    m_onTexture = Bound<Self, bool, const std::string&, engine::AssetHandle>(m_self, &Self::OnLoaded_Tex);
}

// Pending reservations are not cancelled here; their callbacks find the nulled cell and do
// nothing. The delayed coroutine is stopped if one is scheduled.
BaseAssetLoaderIngames::~BaseAssetLoaderIngames() {
    *m_self = nullptr;
    if (m_enumDelayed)
        if (AssetManager* manager = AssetManager::Instance()) manager->StopCoroutine(m_enumDelayed);
}

// Tests and registers in one step: a true result means that the name has just been added to the
// awaited list. A name already awaited or precached gives false, so a repeated request adds no
// second entry.
bool BaseAssetLoaderIngames::NeedCaching(const std::string& bundle_name, const std::string& res_name) {
    if (bundle_name.empty()) return false;
    // The requested name is stored in preference to the bundle name because the load callbacks
    // report that one, and Arrived erases by it.
    const std::string& target = res_name.empty() ? bundle_name : res_name;
    if (std::find(m_listPreDownload.begin(), m_listPreDownload.end(), target) != m_listPreDownload.end())
        return false;
    const AssetManager* manager = AssetManager::Instance();
    if (manager && manager->IsPreCached(target)) return false;
    m_listPreDownload.push_back(target);
    return true;
}

void BaseAssetLoaderIngames::LoadAsset(const std::string& res_name, IngameAssetType type, bool use_async,
                                       std::int32_t save_type, bool parse_attached_script) {
    std::string bundle, res, base;
    if (res_name.empty() || !AssetManager::GetBundleNames(res_name, bundle, res, base)) return;
    // Both calls must run, since each registers its own name; joined in one condition with a short
    // circuit, the second could be skipped. A request with a base can thus add two entries, and an
    // empty base adds none.
    const bool baseNeeds = NeedCaching(base, "");
    const bool bundleNeeds = NeedCaching(bundle, res_name);
    if (!baseNeeds && !bundleNeeds) return;
    AssetManager* manager = AssetManager::Instance();
    if (!manager) return;
    switch (type) {
        case IngameAssetType::Scene:
            manager->LoadScene(res_name, save_type, m_onScene,
                               {.UseAsyncLoad = use_async, .ParseAttachedScript = parse_attached_script});
            break;
        case IngameAssetType::GameObject:
            manager->LoadGameObject(
                res_name, save_type, m_onObject,
                {.UseAsyncLoad = use_async, .ParseAttachedScript = parse_attached_script});
            break;
        case IngameAssetType::Texture:
            manager->LoadImage(res_name, save_type, m_onTexture, {.UseAsyncLoad = use_async});
            break;
        case IngameAssetType::None:
            return;
    }
    // The kind is kept with the name so that Clear can choose the matching load kind and callback.
    m_listCaching.emplace_back(type, res_name);
}

// Covers the names awaited at the time of the call, so assets requested later are not part of this
// progress. With nothing awaited it reports 1 immediately.
void BaseAssetLoaderIngames::AttachProgress(std::function<void(float)> callback_progress) {
    m_progress.CheckPreloadState(m_listPreDownload, std::move(callback_progress));
}

void BaseAssetLoaderIngames::Arrived(const std::string& name) {
    std::erase(m_listPreDownload, name);
    // The callbacks report the requested name; a "base@res" request also awaited its base bundle,
    // which has necessarily arrived before the bundle that depends on it.
    std::string bundle, res, base;
    if (AssetManager::GetBundleNames(name, bundle, res, base) && !base.empty())
        std::erase(m_listPreDownload, base);
    ExecuteEnd();
}

void BaseAssetLoaderIngames::OnLoaded_Scene(const std::string& name) {
    // The finished scene leaves the list so that a later Clear does not try to cancel it.
    std::erase(m_listCaching, std::make_pair(IngameAssetType::Scene, name));
    Arrived(name);
}

void BaseAssetLoaderIngames::OnLoaded_GameObj(bool, const std::string& res_name, const engine::AssetHandle&) {
    Arrived(res_name);
}

void BaseAssetLoaderIngames::OnLoaded_Tex(bool, const std::string& res_name, const engine::AssetHandle&) {
    Arrived(res_name);
}

// Schedules the end callback once the awaited list is empty. A non-zero m_enumDelayed means that
// one is already scheduled, so several arrivals in a row lead to a single run.
void BaseAssetLoaderIngames::ExecuteEnd() {
    if (!m_listPreDownload.empty() || m_enumDelayed) return;
    if (AssetManager* manager = AssetManager::Instance())
        m_enumDelayed = manager->StartCoroutine(DelayedFunc());
}

engine::Routine BaseAssetLoaderIngames::DelayedFunc() {
    // The weak pointer is copied before the wait, so that after it the loader is reached only
    // through the checked cell and not through this.
    const std::weak_ptr<BaseAssetLoaderIngames*> weak = m_self;
    co_await engine::NextFrame();
    const auto self = weak.lock();
    if (!self || !*self) co_return;
    BaseAssetLoaderIngames* loader = *self;
    // Reset before the callback, so that loads started from within it can schedule their own end.
    loader->m_enumDelayed = 0;
    if (loader->m_callbackEnd) loader->m_callbackEnd();
}

// Cancels what is still listed and returns the loader to its idle state. The end callback is
// dropped too, so it must be set again before the loader is reused.
void BaseAssetLoaderIngames::Clear() {
    m_progress.Clear();
    if (AssetManager* manager = AssetManager::Instance()) {
        for (const auto& [type, name] : m_listCaching) {
            switch (type) {
                case IngameAssetType::Scene:
                    manager->CancelReserve(LoadKind::Scene, name, m_onScene, {});
                    break;
                case IngameAssetType::GameObject:
                    manager->CancelReserve(LoadKind::GameObject, name, m_onObject, {});
                    break;
                case IngameAssetType::Texture:
                    manager->CancelReserve(LoadKind::Image, name, m_onTexture, {});
                    break;
                case IngameAssetType::None:
                    break;
            }
        }
        // Stopped before the id is zeroed below; otherwise the scheduled run could still fire
        // after new loads were requested and report their end too early.
        if (m_enumDelayed) manager->StopCoroutine(m_enumDelayed);
    }
    m_listPreDownload.clear();
    m_listCaching.clear();
    m_enumDelayed = 0;
    m_callbackEnd = nullptr;
}

}  // namespace VRAXAssets
