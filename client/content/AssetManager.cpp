/*
 * Turns requests for named assets into bundle downloads, loads and callbacks. A Load call answers
 * at once from a held bundle if it can; otherwise it files the callback in m_dicCallbackData under
 * the bundle name and queues a download. The activated download and load handles mark the work in
 * hand. A finished download passes its bundle to AddLoadData, and the load code then serves the
 * waiting callbacks and drops their entry. An asset list must be loaded first, since a bundle
 * without a version there cannot be queued. Callbacks may call back into the manager, so its state
 * is looked up again after them.
 */
#include "client/content/AssetManager.h"

#include "client/content/ObjectDocument.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

#include <algorithm>

#include "client/content/AssetVersions.h"
#include "platform/content/ContentContext.h"
#include "platform/content/ContentPath.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIAtlasComponent.h"

namespace VRAXAssets {

namespace {

// Lowers the ASCII letters alone and ignores the locale, so bundle names compare the same on every
// device. Other bytes, such as those of UTF-8 sequences, pass unchanged.
std::string ToLowerInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Carriage returns are removed first, so both line-ending styles split alike. A final newline
// yields one more empty line: "a\r\nb\n" gives "a", "b" and "". Callers have to skip the empty
// ones.
std::vector<std::string> SplitLines(std::string text) {
    std::erase(text, '\r');
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further newline, find returns npos and min turns it into the text length, so
        // the last line needs no special case.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Keeps empty pieces, so n separators give n + 1 pieces: "a::b" gives "a", "" and "b". The preload
// list relies on this when it checks for exactly two fields.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        pieces.emplace_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

bool Contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The atlas that a template's root carries, read from its prepared object or, without one, from a
// copy built for the look and destroyed at once; none when the root has no atlas component.
std::shared_ptr<const ui::UIAtlas> TemplateAtlas(const engine::AssetHandle& prefab) {
    // A prepared object belongs to the asset, so it is read in place and not destroyed.
    if (engine::GameObject* prepared = prefab->PreparedObject()) {
        auto* component = prepared->GetComponent<ui::UIAtlasComponent>();
        return component ? component->Atlas() : nullptr;
    }
    engine::GameObject* copy = ObjectDocument::Instantiate(prefab, nullptr, false);
    if (!copy) return nullptr;
    auto* component = copy->GetComponent<ui::UIAtlasComponent>();
    // The shared pointer is taken before the copy is destroyed. The component dies with the copy,
    // while the atlas lives on through this pointer.
    std::shared_ptr<const ui::UIAtlas> atlas = component ? component->Atlas() : nullptr;
    engine::Object::DestroyImmediate(copy);
    return atlas;
}

// How a stored callback of each kind is served with a delivered asset.
template <class Delegate>
std::function<void(const engine::AssetHandle&, const std::string&)> Invoker(LoadKind kind,
                                                                            Delegate callback) {
    // Resolved once and captured by value, so the stored function does not depend on the request
    // that made it.
    const auto type = ProcessData::GetResType(kind);
    return [type, callback](const engine::AssetHandle& asset, const std::string& file_name) {
        // An asset of another type counts as no asset. An image callback whose name turns out to
        // be a prefab is still called, but with null.
        const engine::AssetHandle fitting = asset && type && asset->Type() == *type ? asset : nullptr;
        if constexpr (std::is_same_v<Delegate, delegateSceneLoading>) {
            (*callback)(file_name);
        } else if constexpr (std::is_same_v<Delegate, delegateAtlasLoading>) {
            if (fitting) (*callback)(TemplateAtlas(fitting));  // no template: dropped without a call
        } else if constexpr (std::is_same_v<Delegate, delegateTextLoading>) {
            (*callback)(fitting ? std::optional<std::string>(fitting->Text()) : std::nullopt);
        } else if constexpr (std::is_same_v<Delegate, delegateSoundLoading>) {
            (*callback)(file_name, fitting);
        } else {
            // Game object and material delegates reach this branch because they are the same type
            // as the image delegate. A delegate with a new signature stops the build here instead
            // of being called with the wrong arguments.
            static_assert(std::is_same_v<Delegate, delegateImageLoading>);
            (*callback)(false, file_name, fitting);
        }
    };
}

}  // namespace

engine::ContentContext& AssetManager::Content() {
    return engine::ContentContext::Current();
}

// ---- Asset lists and lookup ---------------------------------------------------------------------

bool AssetManager::LoadAssetList(bool is_attached, const std::optional<std::vector<std::uint8_t>>& data) {
    AssetVersions::Result parsed = AssetVersions::Load(data);
    for (const std::string& refused : parsed.refused)
        engine::Log::Warning(refused);
    // Data that was given but could not be parsed is an error and returns before either table is
    // touched, so the lists in use stay as they were. Absent data is not an error.
    if (data && !parsed.list) {
        engine::Log::Error(parsed.error);
        return false;
    }
    // Loading the attached list also drops the downloaded one. Load the attached list first and
    // the downloaded one second; the other way round the downloaded list is lost.
    if (is_attached) {
        m_dicAttachedAssetData.reset();
        m_dicAssetData.reset();
        m_dicAttachedAssetData = std::move(parsed.list);
    } else {
        m_dicAssetData = std::move(parsed.list);
    }
    return true;
}

// The downloaded list wins over the one attached to the app. Null means that neither is loaded,
// and then each bundle counts as unknown.
const AssetVersionTable* AssetManager::GetActivatedAssetData() const {
    if (m_dicAssetData) return &*m_dicAssetData;
    if (m_dicAttachedAssetData) return &*m_dicAttachedAssetData;
    return nullptr;
}

// Returns -1 for an unknown bundle or when no list is loaded. Callers test for a value below zero.
std::int32_t AssetManager::GetAssetVersion(std::string_view bundle_name) const {
    const AssetVersionTable* list = GetActivatedAssetData();
    const AssetVersionData* entry = list ? list->Find(bundle_name) : nullptr;
    return entry ? entry->version : -1;
}

std::string AssetManager::GetAssetHash(std::string_view bundle_name) const {
    const AssetVersionTable* list = GetActivatedAssetData();
    const AssetVersionData* entry = list ? list->Find(bundle_name) : nullptr;
    return entry ? entry->hash : std::string();
}

// The pointer leads into the active table, so it must not be kept across the next LoadAssetList.
// The second lookup needs no null check on the list, because a version of zero or more proves that
// the list and the entry exist.
const AssetVersionData* AssetManager::GetVersionData(std::string_view bundle_name) const {
    if (GetAssetVersion(bundle_name) < 0) return nullptr;
    return GetActivatedAssetData()->Find(bundle_name);
}

// The copy shipped with the app is used only while its version equals the active one. With version
// 3 attached and 5 in the downloaded list the bundle is downloaded; with 5 in both it comes from
// the app folder. A name on the skip list is not taken from the app folder at all.
bool AssetManager::IsLoadFromAttached(std::string_view bundle_name) const {
    if (Contains(m_listSkipAssets, bundle_name)) return false;
    if (!m_dicAttachedAssetData) return false;
    const AssetVersionData* attached = m_dicAttachedAssetData->Find(bundle_name);
    return attached && attached->version == GetAssetVersion(bundle_name);
}

std::string AssetManager::GetBundlePath(std::string_view bundle_name) const {
    const AssetVersionData* entry = GetVersionData(bundle_name);
    // The list refuses such names already; a table filled another way must not reach outside either.
    if (!entry || !AssetVersionData::IsListFileName(entry->filename)) return {};
    if (IsLoadFromAttached(bundle_name)) return GetStreamingAssetResourceFolder(false) + entry->filename;
    // The version is part of the address, so a new version gets a new path. This path together
    // with the hash is also what the cache is asked about, so every caller has to build it here.
    return m_assetBaseUrl + "/" + std::to_string(entry->version) + "/" + entry->filename;
}

std::string AssetManager::GetStreamingAssetResourceFolder(bool is_common_os) {
    engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
    std::string folder = context ? context->Builtins().AppFolder().string() : std::string();
    if (folder.find("://") == std::string::npos) folder = "file://" + folder;
    if (!is_common_os) {
        if (!folder.empty() && folder.back() != '/') folder += '/';
        folder += "Android";
    }
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Cuts the resource part off at the caret and lowers the rest: "UI_Main^Icon" gives "ui_main". A
// name with an at sign stays whole, since there the full name is the bundle name.
std::string AssetManager::GetBundleFileName(std::string_view bundle_name) {
    if (bundle_name.empty()) return {};
    const std::size_t caret = bundle_name.find('^');
    return ToLowerInvariant(caret == std::string_view::npos ? bundle_name : bundle_name.substr(0, caret));
}

bool AssetManager::GetBundleNames(std::string_view name, std::string& bundle_name, std::string& res_name,
                                  std::string& base_bundle_name) {
    // Takes the text up to the next separator of the same kind, so "A^B^C" gives "B".
    auto between = [](std::string_view text, std::size_t first) {
        const std::size_t next = text.find(text[first], first + 1);
        return std::string(text.substr(
            first + 1, next == std::string_view::npos ? std::string_view::npos : next - first - 1));
    };
    // The at sign is tested before the caret. "Hero@Red" gives bundle "hero@red", base "hero" and
    // resource "Red"; "UI^Icon" gives "ui" and "Icon" without a base; plain "Icon" gives "icon"
    // and "Icon". Bundle names are lowered, while the resource keeps its case for the lookup
    // inside the bundle.
    if (const std::size_t at = name.find('@'); at != std::string_view::npos) {
        bundle_name = ToLowerInvariant(name);
        base_bundle_name = ToLowerInvariant(name.substr(0, at));
        res_name = between(name, at);
    } else {
        base_bundle_name.clear();
        if (const std::size_t caret = name.find('^'); caret != std::string_view::npos) {
            bundle_name = ToLowerInvariant(name.substr(0, caret));
            res_name = between(name, caret);
        } else {
            bundle_name = ToLowerInvariant(name);
            res_name = std::string(name);
        }
    }
    // The outputs are written even when this is false, for example for "^Icon" with its empty
    // bundle name, so callers have to check the result before using them.
    return !bundle_name.empty() && !res_name.empty();
}

// Maps each resource name to the bundles that list it. LoadAssetList does not refresh the table,
// so call this again after a list changes. The order of the list entries matters, because the
// first bundle of a name is the default choice.
void AssetManager::LoadLookupTable() {
    m_dicLookupTable.clear();
    const AssetVersionTable* list = GetActivatedAssetData();
    if (!list) return;
    for (const AssetVersionData& entry : list->Entries()) {
        if (!entry.lookuptable || entry.lookuptable->empty()) continue;
        const std::string key = entry.Key();
        for (const std::string& piece : Split(*entry.lookuptable, ':'))
            m_dicLookupTable[piece].push_back(key);
    }
}

std::string AssetManager::FindFullAssetNameFromLookup(const std::string& bundle_name,
                                                      std::string_view prefix) const {
    // A caret means the bundle is already named, so the text is returned as it came.
    if (bundle_name.find('^') != std::string::npos) return bundle_name;
    const auto found = m_dicLookupTable.find(bundle_name);
    if (found == m_dicLookupTable.end() || found->second.empty()) return {};
    const std::vector<std::string>& bundles = found->second;
    std::string chosen = bundles.front();
    // The prefix matters only when several bundles hold the name, and it may match anywhere in the
    // bundle name. With "Icon" in "ui_a" and "ui_b", prefix "B" gives "ui_b^Icon"; without a
    // prefix, or with one that matches nothing, the result is "ui_a^Icon".
    if (bundles.size() > 1 && !prefix.empty()) {
        const std::string lowered = ToLowerInvariant(prefix);
        for (const std::string& bundle : bundles)
            if (bundle.find(lowered) != std::string::npos) {
                chosen = bundle;
                break;
            }
    }
    return chosen + "^" + bundle_name;
}

// Falls back to the name as given when the table does not know it, so the result can be passed on
// to a Load call without a check.
std::string AssetManager::GetFullAssetNameFromLookup(const std::string& bundle_name,
                                                     std::string_view prefix) const {
    std::string full = FindFullAssetNameFromLookup(bundle_name, prefix);
    return full.empty() ? bundle_name : full;
}

void AssetManager::LoadSkipAssetsList() {
    m_listSkipAssets.clear();
    engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
    const engine::AssetHandle text =
        context ? context->Builtins().Load(SKIPLIST_FILENAME, engine::AssetType::TextAsset) : nullptr;
    // The list is optional. Without it, or without a content context, no bundle is skipped.
    if (!text) return;
    for (std::string& line : SplitLines(text->Text()))
        if (!line.empty()) m_listSkipAssets.push_back(std::move(line));
}

// Has two sources. The built-in list queues its bundles with the caller's save flag ahead of
// others. The caller's list is fetched into the cache with low priority and is not recorded in
// m_listPreloadAssets.
void AssetManager::PreloadAssetData(std::int32_t save_flag, const std::vector<std::string>* list_to_preload) {
    m_listPreloadAssets.clear();
    engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
    if (const engine::AssetHandle text =
            context ? context->Builtins().Load(PRELOADLIST_FILENAME, engine::AssetType::TextAsset)
                    : nullptr) {
        for (const std::string& line : SplitLines(text->Text())) {
            const std::vector<std::string> fields = Split(line, ',');
            // Lines that lack exactly two fields or name an unknown bundle are passed over, which
            // also covers the empty last line. This comes before the flag is read, so a bad flag
            // on an unknown bundle does not throw.
            if (fields.size() != 2 || GetAssetVersion(fields[0]) < 0) continue;
            const std::string flag = ToLowerInvariant(fields[1]);
            // Throwing here ends the whole call, while the bundles of the earlier lines are
            // already queued.
            if (flag != "true" && flag != "false")
                throw std::invalid_argument("preloadasset: not a boolean: " + fields[1]);
            m_listPreloadAssets.push_back(fields[0]);
            // The boolean from the line chooses script parsing, not priority; priority is fixed to
            // true for this list.
            ProcessDownLoad(fields[0], {}, save_flag, true, flag == "true", {});
        }
    }
    if (!list_to_preload) return;
    std::vector<std::string> names;
    for (const std::string& entry : *list_to_preload) {
        // Reduces each entry to its bundle, so "UI^a" and "UI^b" ask for "ui" once.
        std::string name = GetBundleFileName(entry);
        if (!name.empty() && !Contains(names, name)) names.push_back(std::move(name));
    }
    for (const std::string& name : names)
        ProcessDownLoad(name, {}, Bits(SaveFlag::Caching), false, false, {});
}

std::optional<std::vector<std::string>> AssetManager::GetBundleListsToPass(
    const std::vector<std::string>& list_assets) const {
    // No value means there is nothing to name from either source, which is different from a list
    // with entries. The result has the form that the keep list of ClearAssets expects.
    if (list_assets.empty() && m_listPreloadAssets.empty()) return std::nullopt;
    std::vector<std::string> out;
    for (const std::string& asset : list_assets) {
        std::string name = GetBundleFileName(asset);
        if (!Contains(out, name)) out.push_back(std::move(name));
    }
    // Preloaded bundles are added so that a clear made with this list does not throw them away.
    for (const std::string& name : m_listPreloadAssets)
        if (!Contains(out, name)) out.push_back(name);
    return out;
}

// True when the bundle needs no network: it is in the cache under its current hash or comes with
// the app in the active version.
bool AssetManager::IsLoadFromLocal(std::string_view asset_name) const {
    if (asset_name.empty()) return false;
    const std::string name = GetBundleFileName(asset_name);
    return IsPreCached(name) || IsLoadFromAttached(name);
}

void AssetManager::OnAwake() {
    Initialize();
}

void AssetManager::Initialize() {
    InitDownloadEnvs();
    LoadSkipAssetsList();
}

bool AssetManager::GetAvailableStage(int, bool) const {
    return false;
}

void AssetManager::GetMapVersionInfo(std::map<int, std::string>& mapinfos, bool) const {
    mapinfos.clear();
}

// ---- Downloads ----------------------------------------------------------------------------------

void AssetManager::InitDownloadEnvs() {
    engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
    // Without a content context there is no cache to configure, and start-up goes on without these
    // settings.
    if (!context) return;
    context->Cache().SetCompressed(true);
    context->Cache().SetMaxBytes(engine::BundleCache::kDefaultMaxBytes);
}

DownloadHandle AssetManager::FindIn(const std::vector<DownloadHandle>& queue, std::string_view bundle_name) {
    for (const DownloadHandle& data : queue)
        if (data->bundleName == bundle_name) return data;
    return nullptr;
}

bool AssetManager::InAnyQueue(const std::vector<DownloadHandle>& queue, std::string_view bundle_name) {
    return FindIn(queue, bundle_name) != nullptr;
}

void AssetManager::RemoveFrom(std::vector<DownloadHandle>& queue, const DownloadHandle& data) {
    std::erase(queue, data);
}

// Covers the stage after the download, in which the bundle is at hand and its assets are being
// loaded or wait their turn.
bool AssetManager::IsLoadingOrQueuedForLoad(std::string_view bundle_name) const {
    if (m_activatedLoadData && m_activatedLoadData->bundleName == bundle_name) return true;
    auto holds = [&](const std::vector<ProcessHandle>& queue) {
        return std::any_of(queue.begin(), queue.end(),
                           [&](const ProcessHandle& data) { return data->bundleName == bundle_name; });
    };
    return holds(m_listBundlesToLoad) || holds(m_listBundlesToLoadFirst);
}

// Keeps one handle per bundle: a repeated request is merged into the handle found in a queue or in
// the running download. True means that the bundle is on its way or already being loaded; false
// means that the active list gives no usable path or version.
bool AssetManager::AddDownloadList(const std::string& bundle_name, std::int32_t save_type, bool load_first,
                                   bool parse_attached_script, const ProgressCallback& callback_progress) {
    if (DownloadHandle late = FindIn(m_listBundlesToDownloadLate, bundle_name)) {
        late->UpdateData(save_type, callback_progress);
        // An urgent request moves a waiting entry to the first queue, and load_immediately keeps
        // that priority for retries and for the load stage.
        if (load_first) {
            RemoveFrom(m_listBundlesToDownloadLate, late);
            late->load_immediately = true;
            m_listBundlesToDownloadFirst.push_back(late);
        } else if (late->saveFlag != Bits(SaveFlag::Caching)) {
            RemoveFrom(m_listBundlesToDownloadLate, late);
            m_listBundlesToDownload.push_back(late);
        }
        return true;
    }
    if (DownloadHandle normal = FindIn(m_listBundlesToDownload, bundle_name)) {
        normal->UpdateData(save_type, callback_progress);
        if (load_first) {
            RemoveFrom(m_listBundlesToDownload, normal);
            normal->load_immediately = true;
            m_listBundlesToDownloadFirst.push_back(normal);
        }
        return true;
    }
    if (DownloadHandle first = FindIn(m_listBundlesToDownloadFirst, bundle_name)) {
        first->UpdateData(save_type, callback_progress);
        return true;
    }
    if (m_activatedDownloadData && m_activatedDownloadData->bundleName == bundle_name) {
        m_activatedDownloadData->UpdateData(save_type, callback_progress);
        return true;
    }
    // The bundle is past downloading. The asset loops read the size of the entry's name list again
    // on each pass, so a name added now is still reached without a second download.
    if (IsLoadingOrQueuedForLoad(bundle_name)) return true;
    const std::string path = GetBundlePath(bundle_name);
    if (path.empty()) return false;
    const std::int32_t version = GetAssetVersion(bundle_name);
    if (version < 0) return false;
    DownloadHandle data =
        DownloadData::GetEmpty(bundle_name, path, save_type, version, GetAssetHash(bundle_name),
                               parse_attached_script, load_first, callback_progress);
    // Urgency decides before the save flag, so an urgent caching request goes to the first queue.
    // Caching alone waits in the late queue, and everything else goes to the normal one.
    if (load_first)
        m_listBundlesToDownloadFirst.push_back(data);
    else if (save_type == Bits(SaveFlag::Caching))
        m_listBundlesToDownloadLate.push_back(data);
    else
        m_listBundlesToDownload.push_back(data);
    return true;
}

// Queues the base bundle before the bundle that depends on it, so within one queue the base is
// picked first. True does not mean that anything has arrived, only that the request was taken up.
bool AssetManager::ProcessDownLoad(const std::string& bundle_name, const std::string& base_bundle_name,
                                   std::int32_t save_type, bool load_first, bool parse_attached_script,
                                   const ProgressCallback& callback_progress) {
    if (bundle_name.empty()) return false;
    if (!base_bundle_name.empty()) {
        const std::int32_t baseVersion = GetAssetVersion(base_bundle_name);
        // A base record of another version is released first, so the dependent bundle is not
        // paired with an outdated base.
        if (const auto found = m_dicSourceAssetBundles.find(base_bundle_name);
            found != m_dicSourceAssetBundles.end() && found->second->version != baseVersion) {
            found->second->Clear();
            m_dicSourceAssetBundles.erase(found);
        }
        // The record is created without a bundle as a mark that the base has been requested.
        // DownloadAssetbundle puts the bundle into it on arrival.
        if (AddDownloadList(base_bundle_name, save_type, load_first, false, callback_progress) &&
            !m_dicSourceAssetBundles.contains(base_bundle_name))
            m_dicSourceAssetBundles.emplace(base_bundle_name,
                                            std::make_shared<SourceAssetbundleData>(nullptr, baseVersion, 0));
    }
    if (const auto found = m_dicLoadedAssetBundles.find(bundle_name);
        found != m_dicLoadedAssetBundles.end()) {
        // A held bundle of the current version skips the download and goes straight to the load
        // stage. With another version its record is dropped and the bundle is fetched anew.
        if (found->second->version == GetAssetVersion(bundle_name)) {
            const std::shared_ptr<AssetbundleData> record = found->second;
            if (parse_attached_script) record->ReadyToParseScript();
            AddLoadData(record->bundle, bundle_name, 0, load_first);
            return true;
        }
        m_dicLoadedAssetBundles.erase(found);
    }
    if (!AddDownloadList(bundle_name, save_type, load_first, parse_attached_script, callback_progress))
        return false;
    RestartNextDownload();
    return true;
}

void AssetManager::ClearDownloadData(const DownloadHandle& data, const ProgressCallback& callback_progress) {
    if (!data) return;
    data->ClearData(callback_progress);
    // Requests for one bundle share the handle, so it leaves the queues only when no reference is
    // left. A running download is in none of these lists after being picked; DownloadAssetbundle
    // checks the count for it at the end.
    if (data->referenceCount == 0) {
        RemoveFrom(m_listBundlesToDownload, data);
        RemoveFrom(m_listBundlesToDownloadFirst, data);
        RemoveFrom(m_listBundlesToDownloadLate, data);
    }
}

// Pausing holds back the late queue alone; the other two go on. On resuming, the picker has to be
// started by hand if no download runs, because the chain from one download to the next may have
// ended while paused. A running download starts the picker itself when it finishes.
void AssetManager::SetPauseCaching(bool set_pause) {
    m_bPauseLateQueue = set_pause;
    if (!set_pause && !m_listBundlesToDownloadLate.empty() && !m_activatedDownloadData)
        StartRoutineByName("GetNextDownload", GetNextDownload());
}

// Needs a hash in the active list, because the cache is asked for that exact content under the
// bundle's current path. A missing or unreadable hash and a missing context all answer false,
// which leads to a download rather than an error.
bool AssetManager::IsPreCached(std::string_view bundle_name) const {
    if (bundle_name.empty()) return false;
    const std::string name = GetBundleFileName(bundle_name);
    const std::string hashText = GetAssetHash(name);
    if (hashText.empty()) return false;
    const auto hash = engine::Hash128::Parse(hashText);
    engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
    return hash && context && context->Cache().IsVersionCached(GetBundlePath(name), *hash);
}

bool AssetManager::IsCached(const std::vector<std::string>* data) const {
    // Tested separately because all_of is true for an empty range, and having nothing to check
    // must not read as cached.
    if (!data || data->empty()) return false;
    return std::all_of(data->begin(), data->end(),
                       [this](const std::string& name) { return IsPreCached(name); });
}

bool AssetManager::IsPreCachedMap(std::string_view assetbundle) const {
    return IsPreCached(ToLowerInvariant(assetbundle));
}

bool AssetManager::PreCachedAssets(int) {
    const AssetVersionTable* list = GetActivatedAssetData();
    if (!list) return true;
    // The names are copied out first, so the loop below does not depend on the table staying in
    // place while ProcessDownLoad runs.
    std::vector<std::string> keys;
    for (const AssetVersionData& entry : list->Entries())
        keys.push_back(entry.Key());
    for (const std::string& key : keys) {
        // Passes over bundles that are cached, held or queued. A bundle being downloaded right now
        // is not tested here; AddDownloadList merges the request into the running one.
        if (IsPreCached(key) || m_dicLoadedAssetBundles.contains(key) ||
            InAnyQueue(m_listBundlesToDownload, key) || InAnyQueue(m_listBundlesToDownloadFirst, key) ||
            InAnyQueue(m_listBundlesToDownloadLate, key))
            continue;
        ProcessDownLoad(key, {}, Bits(SaveFlag::Caching), false, false, {});
    }
    return true;
}

// False means there is nothing to report on: the bundle is cached already, if isPreCached asks for
// that check, or it is neither queued nor being downloaded. A caller that waits for progress
// should then count it as settled.
bool AssetManager::AttachProgressState(bool isPreCached, std::string_view bundle_name,
                                       const ProgressCallback& progress) {
    if (isPreCached && IsPreCached(bundle_name)) return false;
    const std::string name = GetBundleFileName(bundle_name);
    bool found = false;
    for (auto* queue :
         {&m_listBundlesToDownloadFirst, &m_listBundlesToDownload, &m_listBundlesToDownloadLate})
        if (DownloadHandle data = FindIn(*queue, name)) {
            data->UpdateData(0, progress);
            found = true;
        }
    if (m_activatedDownloadData && m_activatedDownloadData->bundleName == name) {
        m_activatedDownloadData->AddProgress(progress);
        found = true;
    }
    return found;
}

// Needs the same progress handle that was attached. It covers the queues and the running download,
// because the bundle may have moved on since then.
void AssetManager::DetachProgressState(std::string_view bundle_name, const ProgressCallback& progress) {
    const std::string name = GetBundleFileName(bundle_name);
    for (auto* queue :
         {&m_listBundlesToDownload, &m_listBundlesToDownloadFirst, &m_listBundlesToDownloadLate})
        for (const DownloadHandle& data : *queue)
            if (data->bundleName == name) data->RemoveProgress(progress);
    if (m_activatedDownloadData && m_activatedDownloadData->bundleName == name)
        m_activatedDownloadData->RemoveProgress(progress);
}

// Replaces a picker that is still waiting. Since the picker waits for the end of the frame,
// several requests made in one frame lead to a single pick, made when all of them are in their
// queues.
void AssetManager::RestartNextDownload() {
    StopRoutineByName("GetNextDownload");
    StartRoutineByName("GetNextDownload", GetNextDownload());
}

void AssetManager::StartRoutineByName(const std::string& name, engine::Routine routine) {
    // On an inactive object the routine is not started. The queues keep their entries until a
    // later call starts a routine for them.
    if (!GetGameObject() || !GetGameObject()->ActiveInHierarchy()) return;
    // The id is recorded before the first step runs inside StartCoroutine, so a routine that ends
    // at once and starts its successor leaves the right ids behind.
    m_routineIds[name] = 0;
    const engine::RoutineId id = StartCoroutine(std::move(routine));
    // Zero still standing means that nobody touched the name during the first step. If that step
    // stopped the name or started a successor, the entry is gone or holds another id, and writing
    // ours would hide the real one.
    if (const auto found = m_routineIds.find(name); found != m_routineIds.end() && found->second == 0)
        found->second = id;
}

void AssetManager::StopRoutineByName(const std::string& name) {
    const auto found = m_routineIds.find(name);
    if (found == m_routineIds.end()) return;
    // The entry is removed before the stop. An id of zero belongs to a routine still inside its
    // first step, for which there is no number to stop by yet.
    const engine::RoutineId id = found->second;
    m_routineIds.erase(found);
    if (id != 0) StopCoroutine(id);
}

bool AssetManager::IsRoutineRunningByName(std::string_view name) const {
    const auto found = m_routineIds.find(name);
    return found != m_routineIds.end() && IsRoutineRunning(found->second);
}

engine::Routine AssetManager::GetNextDownload() {
    co_await engine::WaitForEndOfFrame();
    // A download is running; it calls RestartNextDownload when it ends, so returning here loses
    // nothing.
    if (m_activatedDownloadData) co_return;
    DownloadHandle next;
    // The first queue is emptied before the normal one is looked at, and each is served in order
    // of arrival. The late queue gets its turn when both are empty and it is not paused.
    for (auto* queue : {&m_listBundlesToDownloadFirst, &m_listBundlesToDownload}) {
        if (!queue->empty()) {
            next = queue->front();
            queue->erase(queue->begin());
            break;
        }
    }
    if (!next && !m_bPauseLateQueue && !m_listBundlesToDownloadLate.empty()) {
        next = m_listBundlesToDownloadLate.front();
        m_listBundlesToDownloadLate.erase(m_listBundlesToDownloadLate.begin());
    }
    if (!next) co_return;
    // Set before the start, because DownloadAssetbundle takes its work from this member and may do
    // so in its very first step.
    m_activatedDownloadData = next;
    StartRoutineByName("DownloadAssetbundle", DownloadAssetbundle());
}

// Answers whoever waits for the bundle with a null asset, so that nobody waits forever for
// something that will not come.
void AssetManager::DeliverNothing(const std::string& bundle_name) {
    const auto found = m_dicCallbackData.find(bundle_name);
    if (found == m_dicCallbackData.end()) return;
    const ProcessHandle entry = found->second;
    // Index loop: a callback may request more names of this entry while it runs.
    for (std::size_t i = 0; i < entry->listResNames.size(); ++i) {
        // Copied because Execute can change the list, which would leave a reference into it
        // dangling.
        const std::string name = entry->listResNames[i].first;
        entry->Execute(name, nullptr);
    }
    // Looked up again after the callbacks, since one of them may have removed the entry or put a
    // new one under the same name. Only the entry served here may be erased.
    if (!entry->IsExistDelegate()) {
        const auto again = m_dicCallbackData.find(bundle_name);
        if (again != m_dicCallbackData.end() && again->second == entry) m_dicCallbackData.erase(again);
    }
}

engine::Routine AssetManager::DownloadAssetbundle() {
    engine::ContentContext& context = Content();
    // The cache must be ready before the request, which depends on it to find a stored copy.
    while (!context.Cache().Ready())
        co_await engine::NextFrame();
    // Read after the wait, since the work may have been cleared meanwhile. The local handle keeps
    // the data alive and is compared with the member at the end.
    const DownloadHandle data = m_activatedDownloadData;
    if (!data) co_return;
    const engine::BundleRequestHandle request = context.RequestBundle(data->bundlePath, data->hash);
    while (!request->IsDone()) {
        data->ReportProgress(request->Progress());
        co_await engine::NextFrame();
    }
    float pause = 0;
    const engine::BundleHandle bundle = request->Bundle();
    // A count below one means that all requesters withdrew during the download. A bundle that
    // arrived anyway is just unloaded further down.
    if (data->referenceCount >= 1) {
        const bool failed = !request->Error().empty() || !bundle;
        if (failed) {
            ++data->attempts;
            if (data->attempts >= kMaxDownloadAttempts) {
                // Given up: the entry is dropped and whoever waits for it hears nothing.
                engine::Log::Error("asset manager: giving up on " + data->bundleName + " after " +
                                   std::to_string(data->attempts) + " attempts: " + request->Error());
                // Reset before the callbacks run. Otherwise a callback that asks for the same
                // bundle again would be merged into this finished handle by AddDownloadList and
                // get no new download.
                m_activatedDownloadData.reset();
                DeliverNothing(data->bundleName);
            } else if (request->Error().empty()) {
                // Neither an error nor a bundle: the entry goes to the end of the normal queue and
                // is tried again after a short pause.
                m_listBundlesToDownload.push_back(data);
                pause = 0.1f;
            } else {
                engine::Log::Warning("asset manager: " + request->Error());
                (data->load_immediately ? m_listBundlesToDownloadFirst : m_listBundlesToDownload)
                    .push_back(data);
                // The pause grows with each failure, so the second one waits twice as long as the
                // first. The entry goes to the end of its queue, so others can go before it.
                pause = kRetryPauseSeconds * static_cast<float>(data->attempts);
            }
        } else {
            data->ReportProgress(1.0f);
            context.Cache().MarkAsUsed(data->bundlePath, data->hash);
            // Comes after the success check, so older cached versions are given up only once the
            // new one has arrived.
            context.Cache().ClearOtherCachedVersions(data->bundlePath, data->hash);
            // The caching part of the request is done, so its bit is removed. If nothing else is
            // set, the bundle was wanted in the cache alone and is unloaded. With the in-game bit
            // also set, that bit remains and the bundle is kept in a record.
            data->saveFlag &= ~Bits(SaveFlag::Caching);
            if (data->saveFlag == 0) {
                DeliverNothing(data->bundleName);
                bundle->Unload(true);
            } else {
                // Fills the empty base record that ProcessDownLoad made; a bundle already there is
                // not replaced.
                if (const auto base = m_dicSourceAssetBundles.find(data->bundleName);
                    base != m_dicSourceAssetBundles.end() && !base->second->bundle)
                    base->second->bundle = bundle;
                std::shared_ptr<AssetbundleData>& record = m_dicLoadedAssetBundles[data->bundleName];
                if (record)
                    record->saveFlag = data->saveFlag;
                else
                    record = std::make_shared<AssetbundleData>(bundle, data->version, data->saveFlag);
                // A pointer of its own, because the reference into the map would dangle if the
                // record were erased.
                const std::shared_ptr<AssetbundleData> held = record;
                if (data->parse_script) held->ReadyToParseScript();
                // Must follow the storing of the record. AddLoadData and the load code check
                // whether a record holds the bundle, and without one they let it go after
                // delivery.
                AddLoadData(bundle, data->bundleName, 0, data->load_immediately);
            }
        }
    } else if (request->Error().empty() && bundle) {
        bundle->Unload(false);
    }
    // The member is still set during the pause, so no other download starts until it is over.
    if (pause > 0) co_await engine::WaitForSecondsRealtime(pause);
    // Cleared only if it still names this download, so that work set by someone else meanwhile is
    // left alone.
    if (m_activatedDownloadData == data) m_activatedDownloadData.reset();
    RestartNextDownload();
}

// ---- Requests and loads -------------------------------------------------------------------------

engine::AssetHandle AssetManager::GetLoadedData(LoadKind kind, const std::string& img_name,
                                                std::int32_t save_flag, bool get_cloned) {
    // Answers from held bundles alone and starts nothing. Null sends the caller on to the download
    // path.
    std::string bundle, res, base;
    if (!GetBundleNames(img_name, bundle, res, base)) return nullptr;
    // A bundle with an at sign in its name depends on its base, so it is not served while the base
    // has no record.
    if (!base.empty() && !m_dicSourceAssetBundles.contains(base)) return nullptr;
    const auto found = m_dicLoadedAssetBundles.find(bundle);
    if (found == m_dicLoadedAssetBundles.end()) return nullptr;
    // A record whose bundle has been unloaded is useless; dropping it makes the next request fetch
    // the bundle again.
    if (!found->second->IsBundleAlive()) {
        m_dicLoadedAssetBundles.erase(found);
        return nullptr;
    }
    const auto type = ProcessData::GetResType(kind);
    if (!type) return nullptr;
    // Atlases are stored as prefabs, so the file inside the bundle carries that extension while
    // the request does not.
    const std::string file = kind == LoadKind::Atlas ? res + ".prefab" : res;
    return found->second->GetAsset(file, *type, save_flag, get_cloned);
}

template <class Delegate>
void AssetManager::Request(LoadKind kind, const std::string& file_name, std::int32_t save_type,
                           const Delegate& callback, bool use_async_load, bool load_first,
                           bool parse_attached_script, const ProgressCallback& callback_progress,
                           bool get_cloned) {
    // A request without a callback is allowed: it fetches and holds the bundle, and nobody is
    // told.
    auto invoke = callback ? Invoker(kind, callback) : nullptr;
    if (kind != LoadKind::Scene) {
        // With a held asset the callback runs inside the Load call, before it returns. Callers
        // must have their state ready first. Scenes skip this path and go through the load queue.
        if (engine::AssetHandle asset = GetLoadedData(kind, file_name, save_type, get_cloned)) {
            if (invoke) invoke(asset, file_name);
            return;
        }
    }
    AddToDownload(kind, callback, std::move(invoke), file_name, save_type, use_async_load, load_first,
                  parse_attached_script, callback_progress);
}

void AssetManager::LoadImage(const std::string& img_name, std::int32_t save_type,
                             const delegateImageLoading& callback, LoadOptions options,
                             const ProgressCallback& callback_progress) {
    Request(LoadKind::Image, img_name, save_type, callback, options.UseAsyncLoad, options.LoadFirst, false,
            callback_progress, false);
}

void AssetManager::LoadGameObject(const std::string& name, std::int32_t save_type,
                                  const delegateGameObjectLoading& callback, LoadOptions options,
                                  const ProgressCallback& callback_progress) {
    // ParseAttachedScript is passed twice: once for the parsing of the bundle and once as the wish
    // for a cloned asset from a held bundle.
    Request(LoadKind::GameObject, name, save_type, callback, options.UseAsyncLoad, options.LoadFirst,
            options.ParseAttachedScript, callback_progress, options.ParseAttachedScript);
}

void AssetManager::LoadScene(const std::string& img_name, std::int32_t save_type,
                             const delegateSceneLoading& callback, LoadOptions options,
                             const ProgressCallback& callback_progress) {
    Request(LoadKind::Scene, img_name, save_type, callback, options.UseAsyncLoad, options.LoadFirst,
            options.ParseAttachedScript, callback_progress, false);
}

void AssetManager::LoadSound(const std::string& name, std::int32_t save_type,
                             const delegateSoundLoading& callback, LoadOptions options,
                             const ProgressCallback& callback_progress) {
    // UseAsyncLoad from the options is not used for sounds. An entry created by this request is
    // served in one go by LoadAssetsDirect.
    Request(LoadKind::Sound, name, save_type, callback, false, options.LoadFirst, false, callback_progress,
            false);
}

void AssetManager::LoadAni(const std::string& name, std::int32_t save_type,
                           const delegateAniLoading& callback, LoadOptions options,
                           const ProgressCallback& callback_progress) {
    Request(LoadKind::Ani, name, save_type, callback, false, options.LoadFirst, false, callback_progress,
            false);
}

void AssetManager::LoadAtlas(const std::string& img_name, std::int32_t save_type,
                             const delegateAtlasLoading& callback, LoadOptions options,
                             const ProgressCallback& callback_progress) {
    Request(LoadKind::Atlas, img_name, save_type, callback, options.UseAsyncLoad, options.LoadFirst, false,
            callback_progress, false);
}

void AssetManager::LoadScriptInfo(const std::string& name, std::int32_t save_type,
                                  const delegateTextLoading& callback, LoadOptions options,
                                  const ProgressCallback& callback_progress) {
    Request(LoadKind::Text, name, save_type, callback, options.UseAsyncLoad, options.LoadFirst, false,
            callback_progress, false);
}

void AssetManager::LoadMaterial(const std::string& img_name, std::int32_t save_type,
                                const delegateMaterialLoading& callback, LoadOptions options,
                                const ProgressCallback& callback_progress) {
    Request(LoadKind::Material, img_name, save_type, callback, options.UseAsyncLoad, options.LoadFirst, false,
            callback_progress, false);
}

void AssetManager::AddToDownload(LoadKind kind, std::shared_ptr<const void> identity,
                                 std::function<void(const engine::AssetHandle&, const std::string&)> invoke,
                                 const std::string& file_name, std::int32_t save_type, bool use_async_load,
                                 bool load_first, bool parse_attached_script,
                                 const ProgressCallback& callback_progress) {
    std::string bundle, res, base;
    // A name without a usable bundle or resource part ends here, and the callback is not called.
    if (!GetBundleNames(file_name, bundle, res, base)) return;
    // The callback is filed before the download is asked for, because a held bundle may be served
    // while ProcessDownLoad is still running.
    if (identity) {
        ProcessHandle& entry = m_dicCallbackData[bundle];
        // Requests for one bundle share an entry, and the one that creates it decides between
        // direct and async loading for those that join later.
        if (!entry) entry = ProcessData::GetEmpty(bundle, base, use_async_load);
        const ProcessHandle held = entry;
        held->AddCallback(kind, std::move(identity), std::move(invoke), res, file_name);
    }
    if (ProcessDownLoad(bundle, base, save_type, load_first, parse_attached_script, callback_progress))
        return;
    const auto found = m_dicCallbackData.find(bundle);
    if (found == m_dicCallbackData.end()) return;
    const ProcessHandle entry = found->second;
    // The bundle cannot be had, so callers waiting for this resource get null at once instead of
    // waiting. Other names in the entry are not touched.
    entry->Execute(res, nullptr);
    if (!entry->IsExistDelegate()) {
        const auto again = m_dicCallbackData.find(bundle);
        if (again != m_dicCallbackData.end() && again->second == entry) m_dicCallbackData.erase(again);
    }
}

void AssetManager::AddLoadData(const engine::BundleHandle& bundle, const std::string& bundle_name,
                               std::int32_t, bool load_first) {
    const auto found = m_dicCallbackData.find(bundle_name);
    // An entry being loaded right now is not queued a second time; the running loop picks up its
    // new names.
    if (found != m_dicCallbackData.end() && found->second != m_activatedLoadData) {
        const ProcessHandle entry = found->second;
        entry->SetData(bundle);
        const bool inFirst = std::find(m_listBundlesToLoadFirst.begin(), m_listBundlesToLoadFirst.end(),
                                       entry) != m_listBundlesToLoadFirst.end();
        const bool inNormal = std::find(m_listBundlesToLoad.begin(), m_listBundlesToLoad.end(), entry) !=
                              m_listBundlesToLoad.end();
        if (load_first) {
            // An urgent call moves the entry from the normal queue to the first one. A later call
            // without urgency leaves it there, so priority rises but does not fall.
            std::erase(m_listBundlesToLoad, entry);
            if (!inFirst) m_listBundlesToLoadFirst.push_back(entry);
        } else if (!inFirst && !inNormal) {
            m_listBundlesToLoad.push_back(entry);
        }
    } else if (found == m_dicCallbackData.end() && bundle && !m_dicLoadedAssetBundles.contains(bundle_name) &&
               !m_dicSourceAssetBundles.contains(bundle_name)) {
        // Nobody waits for the bundle and no record holds it, so it is released here. The argument
        // false leaves objects already loaded from it alive.
        bundle->Unload(false);
    }
    SetNextLoad();
}

// Starts loading unless a load is running, whose loop goes through the queues by itself. Entries
// that need no waiting are served first, and the coroutine is started only for what remains.
void AssetManager::SetNextLoad() {
    if (m_activatedLoadData) return;
    if (m_listBundlesToLoad.empty() && m_listBundlesToLoadFirst.empty()) return;
    CheckSyncLoad();
    if (!m_listBundlesToLoad.empty() || !m_listBundlesToLoadFirst.empty())
        StartRoutineByName("LoadAssets", LoadAssets());
}

// Serves the entries that can be loaded in one go. After each one the scan starts over, because
// its callbacks may have changed the queue and the index can no longer be relied on. For the same
// reason the entry is removed by value, not by position.
void AssetManager::CheckSyncLoad() {
    for (auto* queue : {&m_listBundlesToLoadFirst, &m_listBundlesToLoad}) {
        bool removed = true;
        while (removed) {
            removed = false;
            for (std::size_t i = 0; i < queue->size(); ++i) {
                const ProcessHandle entry = (*queue)[i];
                if (entry->useAsyncLoad || !LoadAssetsDirect(entry)) continue;
                std::erase(*queue, entry);
                removed = true;
                break;
            }
        }
    }
}

bool AssetManager::LoadAssetsDirect(const ProcessHandle& process_data) {
    const engine::BundleHandle bundle = process_data->assetBundle;
    // False leaves the entry queued for the coroutine. Scenes need frames to load, so they cannot
    // be handled here.
    if (!bundle || bundle->isStreamedSceneBundle()) return false;
    // Decided before the callbacks run, since one of them may drop the record.
    const bool stays = m_dicLoadedAssetBundles.contains(process_data->bundleName);
    for (std::size_t i = 0; i < process_data->listResNames.size(); ++i) {
        const auto [name, kind] = process_data->listResNames[i];
        const std::string file = kind == LoadKind::Atlas ? name + ".prefab" : name;
        const auto type = kind ? ProcessData::GetResType(*kind) : std::nullopt;
        const engine::AssetHandle asset = type ? bundle->LoadAsset(file, *type) : nullptr;
        // Delivered under the resource name without the extension, because callbacks are filed
        // under that name.
        process_data->Execute(name, asset);
        // A callback that cancelled or cleared this entry ends its delivery: nothing more is called.
        const auto still = m_dicCallbackData.find(process_data->bundleName);
        if (still == m_dicCallbackData.end() || still->second != process_data) break;
    }
    // No record holds the bundle, so this entry was its last user and lets it go.
    if (!stays) process_data->ClearBundle();
    const auto found = m_dicCallbackData.find(process_data->bundleName);
    if (found != m_dicCallbackData.end() && found->second == process_data) m_dicCallbackData.erase(found);
    return true;
}

// Works through both queues one entry at a time until they are empty. The queue is chosen anew in
// each round, so an urgent entry that arrives during a load is next in line.
engine::Routine AssetManager::LoadAssets() {
    while (true) {
        if (m_listBundlesToLoad.empty() && m_listBundlesToLoadFirst.empty()) {
            m_activatedLoadData.reset();
            co_return;
        }
        auto& queue = m_listBundlesToLoadFirst.empty() ? m_listBundlesToLoad : m_listBundlesToLoadFirst;
        // Set before the await, because LoadAssetbundle reads its entry from here and other
        // methods see by it that a load is running.
        m_activatedLoadData = queue.front();
        queue.erase(queue.begin());
        co_await LoadAssetbundle();
        // Entries for direct loading may have arrived during the wait; they are served here
        // instead of going through a coroutine round.
        CheckSyncLoad();
    }
}

engine::Routine AssetManager::LoadAssetbundle() {
    // A local handle keeps the entry alive across the waits. Comparing it with the member
    // afterwards shows whether the load was cancelled in the meantime.
    const ProcessHandle entry = m_activatedLoadData;
    if (!entry || !entry->assetBundle) co_return;
    const engine::BundleHandle bundle = entry->assetBundle;
    if (bundle->isStreamedSceneBundle()) {
        // The bundle's first scene is loaded additively, delivered, and unloaded again when no
        // record holds the bundle.
        ObjectDocument::RegisterScenes(bundle);
        const auto& paths = bundle->GetAllScenePaths();
        const std::string sceneName =
            paths.empty() ? std::string() : ObjectDocument::SceneName(paths.front());
        if (entry->useAsyncLoad) {
            const auto op = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
            while (op && !op->IsDone())
                co_await engine::NextFrame();
        } else if (engine::SceneManager::LoadScene(sceneName, engine::LoadSceneMode::Additive)) {
            // A scene loaded at once still counts as loaded from the next frame on, so that a scene
            // request is never answered within the call, even for a held bundle.
            do {
                co_await engine::NextFrame();
            } while (engine::SceneManager::GetSceneByName(sceneName) &&
                     !engine::SceneManager::GetSceneByName(sceneName)->IsLoaded());
        }
        // Scene callbacks receive the scene name instead of an asset, so null is passed here.
        entry->Execute(sceneName, nullptr);
        if (m_activatedLoadData != entry) co_return;  // cancelled or cleared from inside a callback
        if (!m_dicLoadedAssetBundles.contains(entry->bundleName)) {
            const auto op = engine::SceneManager::UnloadSceneAsync(sceneName);
            while (op && !op->IsDone())
                co_await engine::NextFrame();
        }
        const auto found = m_dicCallbackData.find(entry->bundleName);
        if (found != m_dicCallbackData.end() && found->second == entry) m_dicCallbackData.erase(found);
        co_return;
    }
    const bool stays = m_dicLoadedAssetBundles.contains(entry->bundleName);
    for (std::size_t i = 0; i < entry->listResNames.size(); ++i) {
        // Checked in each round, because the bundle can be unloaded while the routine waits for an
        // asset.
        if (!bundle->IsAlive()) break;
        const auto [name, kind] = entry->listResNames[i];
        const std::string file = kind == LoadKind::Atlas ? name + ".prefab" : name;
        const auto type = kind ? ProcessData::GetResType(*kind) : std::nullopt;
        engine::AssetHandle asset;
        if (type) {
            const auto request = bundle->LoadAssetAsync(file, *type);
            while (!request->IsDone())
                co_await engine::NextFrame();
            asset = request->Asset();
        }
        if (asset)
            if (const auto record = m_dicLoadedAssetBundles.find(entry->bundleName);
                record != m_dicLoadedAssetBundles.end()) {
                // Keeps the record alive during the preparation even if the map lets go of it.
                const std::shared_ptr<AssetbundleData> held = record->second;
                const engine::AssetHandle prepared = held->CheckParsingScript(name, asset, GetTransform());
                // A different handle means that the asset was prepared from its script. It is
                // delivered one frame later, and a cancel during that frame ends the routine
                // before the callback.
                if (prepared != asset) {
                    asset = prepared;
                    co_await engine::NextFrame();
                    if (m_activatedLoadData != entry) co_return;
                }
            }
        entry->Execute(name, asset);
        if (m_activatedLoadData != entry) co_return;  // cancelled or cleared from inside a callback
    }
    if (!bundle->IsAlive()) {
        // The bundle went away mid-load: whoever still waits hears nothing rather than never.
        for (std::size_t i = 0; i < entry->listResNames.size(); ++i) {
            const std::string name = entry->listResNames[i].first;
            entry->Execute(name, nullptr);
        }
    }
    if (!stays) entry->ClearBundle();
    const auto found = m_dicCallbackData.find(entry->bundleName);
    if (found != m_dicCallbackData.end() && found->second == entry) m_dicCallbackData.erase(found);
}

// Takes back one callback. Kind, resource name and callback handle must be those of the request.
// Other requests for the same bundle go on, since the entry is dropped only when its last callback
// is gone.
void AssetManager::CancelReserve(LoadKind kind, const std::string& data_name,
                                 const std::shared_ptr<const void>& callback,
                                 const ProgressCallback& callback_progress) {
    std::string bundle, res, base;
    if (!GetBundleNames(data_name, bundle, res, base)) return;
    auto withdraw = [&](const std::string& name) {
        for (auto* queue :
             {&m_listBundlesToDownload, &m_listBundlesToDownloadFirst, &m_listBundlesToDownloadLate})
            if (DownloadHandle data = FindIn(*queue, name)) ClearDownloadData(data, callback_progress);
        // A running download is not broken off. It loses the reference, and DownloadAssetbundle
        // unloads the bundle at the end if no reference remains.
        if (m_activatedDownloadData && m_activatedDownloadData->bundleName == name)
            m_activatedDownloadData->ClearData(callback_progress);
    };
    withdraw(bundle);
    if (!base.empty()) {
        m_dicCallbackData.erase(base);
        withdraw(base);
    }
    const auto found = m_dicCallbackData.find(bundle);
    if (found == m_dicCallbackData.end()) return;
    const ProcessHandle entry = found->second;
    entry->CancelCallback(kind, callback, res);
    // Others still wait for this bundle, so queues and load stay as they are.
    if (entry->IsExistDelegate()) return;
    m_dicCallbackData.erase(found);
    for (auto* queue : {&m_listBundlesToLoad, &m_listBundlesToLoadFirst})
        if (std::find(queue->begin(), queue->end(), entry) != queue->end()) {
            entry->ClearBundle();
            std::erase(*queue, entry);
        }
    // The load in progress was for this entry alone, so its routines are stopped. They would have
    // gone on to the next entry, so a call to SetNextLoad is scheduled in their place, once even
    // if several cancels follow each other.
    if (entry == m_activatedLoadData) {
        entry->ClearBundle();
        StopRoutineByName("LoadAssetbundle");
        StopRoutineByName("LoadAssets");
        m_activatedLoadData.reset();
        if (!IsInvoking("IvkSetNextLoad")) Invoke("IvkSetNextLoad", 0, [this] { IvkSetNextLoad(); });
    }
}

// ---- Release ------------------------------------------------------------------------------------

void AssetManager::ClearIngameAssets() {
    // Removes the in-game bit from each record and releases those left with no bit. A record that
    // also has another bit stays. Erasing ends the validity of the iterator, so the scan starts
    // over; bits already removed make the repeat harmless.
    bool again = true;
    while (again) {
        again = false;
        for (auto it = m_dicLoadedAssetBundles.begin(); it != m_dicLoadedAssetBundles.end(); ++it) {
            it->second->saveFlag &= ~Bits(SaveFlag::Ingame);
            if (it->second->saveFlag != 0) continue;
            const std::shared_ptr<AssetbundleData> record = it->second;
            m_dicLoadedAssetBundles.erase(it);
            record->Clear();
            again = true;
            break;
        }
    }
    // Moved out before the release, so that the table is already empty while the records are
    // cleared.
    const auto bases = std::move(m_dicSourceAssetBundles);
    m_dicSourceAssetBundles.clear();
    for (const auto& [name, record] : bases)
        record->Clear();
    SetPauseCaching(false);
}

void AssetManager::ClearAssets() {
    // The download is stopped and the queues emptied before SetPauseCaching, which would otherwise
    // start the picker for late entries.
    StopRoutineByName("DownloadAssetbundle");
    m_listBundlesToDownload.clear();
    m_listBundlesToDownloadFirst.clear();
    m_listBundlesToDownloadLate.clear();
    m_activatedDownloadData.reset();
    SetPauseCaching(false);
    StopRoutineByName("LoadAssets");
    StopRoutineByName("LoadAssetbundle");
    StopRoutineByName("GetNextDownload");
    // Queued entries hold bundles of their own, which have to be let go before the lists forget
    // them. The waiting callbacks are dropped without a call.
    for (auto* queue : {&m_listBundlesToLoad, &m_listBundlesToLoadFirst})
        for (const ProcessHandle& entry : *queue)
            entry->ClearBundle();
    m_dicCallbackData.clear();
    m_listBundlesToLoad.clear();
    m_listBundlesToLoadFirst.clear();
    if (m_activatedLoadData) m_activatedLoadData->ClearBundle();
    m_activatedLoadData.reset();
    // The table is emptied before the records are cleared, so nothing can find a record that is
    // being released.
    const auto records = std::move(m_dicLoadedAssetBundles);
    m_dicLoadedAssetBundles.clear();
    for (const auto& [name, record] : records)
        record->Clear();
    m_listPreloadAssets.clear();
}

// Keeps what the list names and releases the other records, waiting callbacks and queued loads.
// Without a value nothing is kept. Names are compared as they are, so they must be lowered bundle
// names, such as GetBundleFileName returns. Running work is not stopped.
void AssetManager::ClearAssets(const std::optional<std::vector<std::string>>& list_using_bundles) {
    const std::vector<std::string> keep = list_using_bundles.value_or(std::vector<std::string>{});
    for (auto it = m_dicLoadedAssetBundles.begin(); it != m_dicLoadedAssetBundles.end();) {
        if (Contains(keep, it->first)) {
            ++it;
            continue;
        }
        const std::shared_ptr<AssetbundleData> record = it->second;
        // The record is taken out first and cleared afterwards; erase returns the next valid
        // position.
        it = m_dicLoadedAssetBundles.erase(it);
        record->Clear();
    }
    // The late queue is left out, so downloads that merely fill the cache go on.
    for (auto* queue : {&m_listBundlesToDownload, &m_listBundlesToDownloadFirst})
        std::erase_if(*queue, [&](const DownloadHandle& data) { return !Contains(keep, data->bundleName); });
    for (auto it = m_dicCallbackData.begin(); it != m_dicCallbackData.end();) {
        if (Contains(keep, it->first)) {
            ++it;
            continue;
        }
        // Whoever waits for a bundle that is not kept is dropped without a call.
        it->second->ClearBundle();
        it = m_dicCallbackData.erase(it);
    }
    for (auto* queue : {&m_listBundlesToLoad, &m_listBundlesToLoadFirst})
        std::erase_if(*queue, [&](const ProcessHandle& entry) {
            if (Contains(keep, entry->bundleName)) return false;
            entry->ClearBundle();
            return true;
        });
}

void AssetManager::Clear() {
    // The order matters: ClearIngameAssets ends the pause and may start the picker, which
    // ClearAssets then stops. It also releases the base records, which ClearAssets does not touch.
    ClearIngameAssets();
    ClearAssets();
    // A load scheduled by an earlier cancel must not run after everything has been released.
    CancelInvoke("IvkSetNextLoad");
}

// One matching bit is enough. A target of 6 matches a flag with bit value 2, but not one with bit
// value 1. An empty list gives false.
bool AssetManager::IsExistFlag(std::int32_t target, const std::vector<SaveFlag>& flags) {
    return std::any_of(flags.begin(), flags.end(),
                       [target](SaveFlag flag) { return (target & Bits(flag)) > 0; });
}

// Returns the new value and leaves the argument alone: 6 without bit value 2 is 4. Removing a bit
// that is not set changes nothing.
std::int32_t AssetManager::DeleteFlag(std::int32_t target, SaveFlag flag) {
    return target & ~Bits(flag);
}

}  // namespace VRAXAssets
