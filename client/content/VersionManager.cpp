/*
 * Fetches the table archive and the asset lists one after another and hands their bytes to the
 * caller's callbacks. LoadResourceData fills a queue, SetNextDownload moves its front entry into
 * m_activatedDownload and sends the request, and Update polls that request until
 * OnCallbackDownload checks, caches and delivers the body and starts the next entry. LoadVersion
 * has to run before that, because the attached versions it reads decide what is queued. The
 * deriving VersionManager records the table version in ClientVersion and also reads the simulation
 * versions from a built-in JSON table.
 */
#include "client/content/VersionManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "client/content/AssetVersions.h"
#include "client/content/CFileCompressor.h"
#include "client/content/ClientVersion.h"
#include "client/content/TableText.h"
#include "platform/content/BuiltinResources.h"
#include "platform/content/ContentContext.h"
#include "platform/content/ContentPath.h"

namespace VRAXAssets {

namespace {

using VRAX::ReferenceTable::ECellError;
using VRAX::ReferenceTable::ParseInt32;
using VRAX::ReferenceTable::SplitText;

// "file://" and the path, as the download routine reads local copies.
std::string FileUrl(const std::filesystem::path& path) {
    return "file://" + path.string();
}

bool IsFileUrl(std::string_view url) {
    // Searching backwards from position 0 can match only at the start of the text.
    return url.rfind("file://", 0) == 0;
}

}  // namespace

std::filesystem::path BaseVersionManagerStatics::GetVersionFilePath() {
    return engine::ContentContext::Current().TemporaryCacheFolder();
}

// A query or fragment is cut off first: "tables/57.refs?t=3" becomes "tables/57.refs", then "57",
// then 57. CheckDownloadData takes the result 0 to mean that no version is known.
std::int32_t BaseVersionManagerStatics::GetVersionFromUrl(std::string_view url) {
    if (url.empty()) return 0;
    const std::size_t cut = url.find_first_of("?#");
    const std::string stem = engine::ContentPath::FileNameWithoutExtension(url.substr(0, cut));
    std::int32_t version = 0;
    return ParseInt32(stem, version) == ECellError::None ? version : 0;
}

bool BaseVersionManagerStatics::WriteData(const std::vector<std::uint8_t>& bytes, std::string_view fileName) {
    // The name is checked before it is joined to the cache folder, so a rejected name does not
    // reach the file system.
    if (!engine::ContentPath::IsSafeFileName(fileName)) return false;
    const std::filesystem::path file = GetVersionFilePath() / std::string(fileName);
    // An existing file counts as success without its bytes being compared, so replacing a cached
    // version means deleting its file first, as OnCallbackDownload does.
    if (engine::HasCachedFile(file)) return true;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // A failure to create the folder is not reported above; the result of this write decides.
    return engine::WriteFileAtomically(file, bytes);
}

bool BaseVersionManagerStatics::IsReadableAssetList(const std::vector<std::uint8_t>& bytes) {
    return AssetVersions::Load(bytes).list.has_value();
}

// Unpacks the archive into a local result that is dropped. Exceptions from a malformed body become
// false, so the caller can treat it like a failed download.
bool BaseVersionManagerStatics::IsReadableTableArchive(const std::vector<std::uint8_t>& bytes) {
    try {
        VRAX::Engine::Utility::CFileCompressor::TableTexts tables;
        return !bytes.empty() && VRAX::Engine::Utility::CFileCompressor::ExtractToDataStrings(bytes, tables);
    } catch (const std::exception&) {
        return false;
    }
}

// Starts both records afresh, which also forgets the download versions and revision of an earlier
// run, then fills in the attached versions.
template <class T>
void BaseVersionManager<T>::LoadVersion() {
    m_RefsData = VersionData{0, 0, 0, std::string(REFSFILE_EXTENTION)};
    m_AssetData = VersionData{0, 0, 0, ".av"};
    (void)ReadAttachedVersion(m_RefsData.attached, m_AssetData.attached);
}

template <class T>
bool BaseVersionManager<T>::ReadAttachedVersion(std::int32_t& refVersion, std::int32_t& assetVersion) const {
    refVersion = 0;
    assetVersion = 0;
    engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
    const engine::AssetHandle text = context != nullptr ? context->Builtins().Load("Android") : nullptr;
    if (!text) return false;
    // The text is kept in a local string because the pieces are views into it.
    const std::string content = text->Text();
    const std::vector<std::string_view> pieces = SplitText(content, ",");
    // The first piece exists even for an empty text, as SplitText returns at least one. "412,88"
    // gives 412 and 88; "412" alone still sets the table version but returns false.
    if (ParseInt32(pieces[0], refVersion) != ECellError::None) refVersion = 0;
    if (pieces.size() < 2) return false;
    if (ParseInt32(pieces[1], assetVersion) != ECellError::None) assetVersion = 0;
    return true;
}

template <class T>
void BaseVersionManager<T>::LoadResourceData(std::int32_t revision, std::string_view fileURL,
                                             std::string_view avURL, TablesCallback eventTables,
                                             AssetListsCallback eventAssetLists, EndCallback eventEnd) {
    m_eventLoadTables = std::move(eventTables);
    m_eventLoadAssetLists = std::move(eventAssetLists);
    m_eventEnd = std::move(eventEnd);
    // The table file is queued before the asset lists, and the queue is worked off from the front,
    // so its callback comes first.
    CheckDownloadData(VersionType::Ref, fileURL, revision, m_RefsData, 0);
    // Without a URL the attached version stands in for the wanted one: with 88 attached, both are
    // 88, so just the attached list is queued and nothing is downloaded.
    CheckDownloadData(VersionType::Asset, avURL, 0, m_AssetData, avURL.empty() ? m_AssetData.attached : 0);
    // If nothing was queued and no download is active, this calls the end callback with true
    // before LoadResourceData returns.
    SetNextDownload(true);
}

template <class T>
std::int32_t BaseVersionManager<T>::GetRefFileVersion(bool attachedOnly) const {
    // The download version is set when an entry is queued, not when it arrives, so the result can
    // name a file still being fetched.
    return !attachedOnly && m_RefsData.download > 0 ? m_RefsData.download : m_RefsData.attached;
}

template <class T>
std::int32_t BaseVersionManager<T>::GetAssetFileVersion(bool attachedOnly) const {
    return !attachedOnly && m_AssetData.download > 0 ? m_AssetData.download : m_AssetData.attached;
}

// Drops the run without calling its end callback. The progress callback goes too, so SetCallback
// has to be called again before another run that wants progress.
template <class T>
void BaseVersionManager<T>::Clear() {
    m_listDownload.clear();
    m_activatedDownload.reset();
    m_eventProcessing = nullptr;
    m_eventEnd = nullptr;
    m_eventLoadTables = nullptr;
    m_eventLoadAssetLists = nullptr;
    if (m_wwwEnum) m_wwwEnum->Abort();
    m_wwwEnum.reset();
}

template <class T>
void BaseVersionManager<T>::ReLoadVersion(bool isLoadAttached) {
    Clear();
    if (isLoadAttached) {
        // This call is virtual, so the deriving manager's own version data is reloaded as well;
        // the other branch leaves that data alone and sets the attached versions to 0.
        LoadVersion();
    } else {
        m_RefsData = VersionData{0, 0, 0, std::string(REFSFILE_EXTENTION)};
        m_AssetData = VersionData{0, 0, 0, ".av"};
    }
}

template <class T>
std::string BaseVersionManager<T>::AttachedFolderUrl(bool assetList) const {
    std::filesystem::path folder = engine::ContentContext::Current().Settings().appFolder;
    // The attached table file lies directly in the app folder, the attached asset list in a
    // subfolder. Callers append the file name, hence the closing slash below.
    if (assetList) folder /= "Android";
    return FileUrl(folder) + "/";
}

// Decides which copies to queue. Table file: with 57 attached, a URL for 57 queues the attached
// copy and a URL for 60 only version 60. Asset list: with 88 attached, a URL for 90 queues 88 and
// then 90. Attached copies get target_version 0, which later keeps them out of the cache.
template <class T>
void BaseVersionManager<T>::CheckDownloadData(VersionType type, std::string_view url, std::int32_t revision,
                                              VersionData& data, std::int32_t version) {
    if (version == 0) version = GetVersionFromUrl(url);
    // Without a version there is no file name to cache under, so nothing is queued and the record
    // stays as it was.
    if (version == 0) return;
    data.download = version;
    // A caller that has no separate revision passes 0, and the file version serves as the
    // revision.
    data.revision = revision != 0 ? revision : version;
    if (type == VersionType::Ref) {
        if (version == data.attached) {
            m_listDownload.push_back(
                {type, 0, AttachedFolderUrl(false) + std::to_string(data.attached) + data.extension, 0, {}});
            return;
        }
    } else {
        if (data.attached > 0)
            m_listDownload.push_back(
                {type, 0, AttachedFolderUrl(true) + std::to_string(data.attached) + data.extension, 0, {}});
        if (version == data.attached) return;
    }
    QueueDownload(type, version, url, data.extension);
}

template <class T>
void BaseVersionManager<T>::QueueDownload(VersionType type, std::int32_t version, std::string_view url,
                                          std::string_view extension) {
    const std::filesystem::path cached =
        GetVersionFilePath() / (std::to_string(version) + std::string(extension));
    if (engine::HasCachedFile(cached)) {
        // The real URL travels along as remote_url, so that OnCallbackDownload can fall back to it
        // when the cached copy turns out unreadable.
        m_listDownload.push_back({type, version, FileUrl(cached), 0, std::string(url)});
        return;
    }
    if (url.empty()) return;
    m_listDownload.push_back({type, version, std::string(url), 0, {}});
}

template <class T>
void BaseVersionManager<T>::SetNextDownload(bool success) {
    // Keeps to one download at a time. Entries queued meanwhile wait until the active one is
    // finished.
    if (m_activatedDownload) return;
    if (success && !m_listDownload.empty()) {
        m_activatedDownload = m_listDownload.front();
        m_listDownload.pop_front();
        SendWWW(m_activatedDownload->target_url);
        return;
    }
    if (m_eventProcessing) m_eventProcessing(VersionType::None, 0.0f);
    // The callback may start the next run; take it out first.
    const EndCallback end = m_eventEnd;
    if (end) end(success);
}

template <class T>
void BaseVersionManager<T>::SendWWW(const std::string& url) {
    m_wwwEnum = engine::HttpRequest::Get(url);
    engine::ContentContext::Current().Http().Send(m_wwwEnum);
}

// Discards the current request and, for a retry, sends a new one. The result tells the caller
// whether a request is under way again.
template <class T>
bool BaseVersionManager<T>::DownloadError(const std::string& url, bool retry) {
    if (m_wwwEnum) m_wwwEnum->Abort();
    m_wwwEnum.reset();
    if (retry) SendWWW(url);
    return retry;
}

template <class T>
void BaseVersionManager<T>::Update() {
    if (!m_wwwEnum || !m_activatedDownload) return;
    if (!m_wwwEnum->IsDone()) {
        if (m_eventProcessing) m_eventProcessing(m_activatedDownload->type, m_wwwEnum->Progress());
        return;
    }
    // Holds on to the request during the call below, which resets or replaces m_wwwEnum while the
    // body is still in use.
    const engine::HttpRequestHandle request = m_wwwEnum;
    if (request->Succeeded() && m_eventProcessing) m_eventProcessing(m_activatedDownload->type, 1.0f);
    OnCallbackDownload(*request);
}

template <class T>
void BaseVersionManager<T>::OnCallbackDownload(const engine::HttpRequest& request) {
    DownloadData& active = *m_activatedDownload;
    const std::vector<std::uint8_t>& bytes = request.Body();
    // An empty body counts as a failed download even when the request succeeded.
    bool ok = request.Succeeded() && !bytes.empty();
    if (ok) {
        const bool readable =
            active.type == VersionType::Ref ? IsReadableTableArchive(bytes) : IsReadableAssetList(bytes);
        // Only an entry queued as a cached copy meets all these conditions; an attached copy has
        // version 0 and no remote URL, so it is not deleted.
        if (!readable && IsFileUrl(active.target_url) && active.target_version > 0 &&
            !active.remote_url.empty()) {
            // A cached copy that no longer reads: delete it and fetch the file again.
            std::error_code ec;
            std::filesystem::remove(
                GetVersionFilePath() /
                    (std::to_string(active.target_version) +
                     (active.type == VersionType::Ref ? m_RefsData.extension : m_AssetData.extension)),
                ec);
            active.target_url = active.remote_url;
            // With remote_url empty this branch cannot run twice for one entry. The switch to the
            // remote file does not count as a try.
            active.remote_url.clear();
            (void)DownloadError(active.target_url, true);
            return;
        }
        ok = readable;
    }
    if (!ok) {
        // The first failure raises the count to 1, which is below 2, so the same URL is sent
        // again; the second raises it to 2 and ends the run.
        ++active.try_count;
        if (DownloadError(active.target_url, active.try_count < TRY_MAX_COUNT)) return;
        m_activatedDownload.reset();
        SetNextDownload(false);
        return;
    }
    const VersionData& data = active.type == VersionType::Ref ? m_RefsData : m_AssetData;
    // The body is delivered below even if it could not be cached. For an entry read from the cache
    // the file already exists, so nothing is written.
    if (active.target_version > 0)
        (void)WriteData(bytes, std::to_string(active.target_version) + data.extension);
    // A callback may call Clear, which resets m_activatedDownload and leaves "active" dangling;
    // the code below therefore works on a copy.
    const DownloadData done = active;
    const std::vector<std::uint8_t>& body = bytes;
    m_wwwEnum.reset();
    if (done.type == VersionType::Ref) {
        // Passes the revision as the version and the file's version as the name: revision 1200
        // with file 60 reports 1200 and "60". An attached copy reports the name "0".
        CompleteDownload(VersionType::Ref, m_RefsData.revision, std::to_string(done.target_version));
        if (m_eventLoadTables) m_eventLoadTables(body);
    } else {
        // An attached list leaves the recorded asset version unchanged; the callback below still
        // receives it, flagged as attached.
        if (done.target_version > 0) {
            client::ClientVersion::SetABVersion(done.target_version);
            CompleteDownload(VersionType::Asset, done.target_version, std::to_string(done.target_version));
        }
        if (m_eventLoadAssetLists) m_eventLoadAssetLists(done.target_version == 0, body);
    }
    // Must come before SetNextDownload, which does nothing while an entry is active.
    m_activatedDownload.reset();
    SetNextDownload(true);
}

// The template's members are defined in this source file, so another deriving manager would need
// its own instantiation here.
template class BaseVersionManager<VersionManager>;

std::string QuantumVersionInfo::GetVersionString() const {
    return SubVersion == 0 ? std::to_string(Version)
                           : std::to_string(Version) + "-" + std::to_string(SubVersion);
}

void VersionManager::LoadVersion() {
    // The base is named explicitly because a plain LoadVersion() would call this override again.
    BaseVersionManager<VersionManager>::LoadVersion();
    LoadQuantumVersion(false);
}

// Asset versions are ignored here because OnCallbackDownload has already stored them.
void VersionManager::CompleteDownload(VersionType type, std::int32_t version, const std::string& fileName) {
    if (type != VersionType::Ref) return;
    client::ClientVersion::SetRefVersion(version);
    client::ClientVersion::SetRefFileName(fileName);
}

void VersionManager::CheckDownLoadVersion() {
    const std::string& name = client::ClientVersion::RefFileName();
    if (name.empty()) return;
    const bool cached =
        engine::ContentPath::IsSafeFileName(name + std::string(REFSFILE_EXTENTION)) &&
        engine::HasCachedFile(GetVersionFilePath() / (name + std::string(REFSFILE_EXTENTION)));
    // Falls back to the built-in table version when the recorded file is no longer in the cache;
    // the recorded file name stays as it is.
    if (!cached) client::ClientVersion::SetRefVersion(client::ClientVersion::BuiltInRefVersion());
}

std::string VersionManager::GetPathQuantumVersionFile(VRAX::Engine::NetworkCommon::EServerGroupType group) {
    // The number is the fallback for a group missing from the member list; otherwise the member's
    // name replaces it, and the path ends in "_" and that name.
    std::string name = std::to_string(static_cast<int>(group));
    for (const auto& member :
         VRAX::Engine::NetworkCommon::EnumInfo<VRAX::Engine::NetworkCommon::EServerGroupType>::Members)
        if (member.Value == group) name = std::string(member.Name);
    return std::string(QuanTumVersionFilePath) + "/" + std::string(QuanTumVersionFileName) + "_" + name;
}

void VersionManager::LoadQuantumVersion(bool readTextVersion) {
    // The defaults are set first, so every early return below leaves the relay's app version and
    // no table.
    m_QuantumVersion = RelayAppVersion;
    m_QuantumSvnVersion.clear();
    m_listQuantumVersion.reset();
    engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
    const engine::AssetHandle text =
        context != nullptr
            ? context->Builtins().Load(GetPathQuantumVersionFile(client::ClientVersion::CurrServer))
            : nullptr;
    if (!text) return;
    try {
        const nlohmann::json doc = nlohmann::json::parse(text->Text());
        std::vector<QuantumVersionInfo> list;
        if (!doc.is_array()) throw std::runtime_error("the simulation version table is not an array");
        for (const auto& entry : doc) {
            list.push_back({entry.at("ID").get<std::int32_t>(), entry.at("Version").get<std::int32_t>(),
                            entry.at("SubVersion").get<std::int32_t>()});
        }
        // An empty array is treated like an absent table: the list stays unset.
        if (list.empty()) return;
        m_listQuantumVersion = list;
        // ID -1 carries the text for m_QuantumSvnVersion, and ID 0 replaces the relay's app
        // version only on request. If such an ID occurs twice, the last entry wins.
        for (const QuantumVersionInfo& info : list)
            if (info.ID == -1) m_QuantumSvnVersion = info.GetVersionString();
        if (readTextVersion)
            for (const QuantumVersionInfo& info : list)
                if (info.ID == 0) m_QuantumVersion = info.GetVersionString();
    } catch (const std::exception&) {
        // Malformed JSON, a missing key or a value of the wrong type ends here, and the table
        // counts as absent.
        m_listQuantumVersion.reset();
    }
}

// The first entry with the map's ID decides; an unknown map and an absent table both give "0".
std::string VersionManager::GetQuantumVersion(std::int32_t mapID, bool /*isRefMapSearch*/) const {
    if (!m_listQuantumVersion) return "0";
    for (const QuantumVersionInfo& info : *m_listQuantumVersion)
        if (info.ID == mapID) return info.GetVersionString();
    return "0";
}

void VersionManager::GetMapVersionInfo(std::vector<std::int32_t>* usableMapIDs) {
    if (usableMapIDs == nullptr) return;
    if (std::find(usableMapIDs->begin(), usableMapIDs->end(), 1) == usableMapIDs->end())
        usableMapIDs->push_back(1);
}

}  // namespace VRAXAssets
