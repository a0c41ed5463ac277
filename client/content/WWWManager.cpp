/*
 * Downloads content one frame at a time through two independent queues. A load call wraps its
 * arguments in a shared object and puts it in a waiting list; Update moves it to the running list
 * and starts a routine that sends the request, polls it each frame and then puts the object in a
 * callback queue. Update later takes it from there, runs the callback and either keeps the object
 * in the memory cache or releases its web request. The general routine looks in memory, then in
 * the file cache, then on the web, while the title routine goes straight to the web and can give
 * up after a time limit.
 */
#include "client/content/WWWManager.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <system_error>

#include "client/foundation/ui/IgnoreTimeScaleTimer.h"
#include "platform/content/BuiltinResources.h"
#include "platform/content/ContentContext.h"
#include "platform/content/ContentPath.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace client {

namespace {

// Changes ASCII letters only, independent of the locale, so the bytes of multi-byte characters
// pass through untouched: 'Q' (81) becomes 81 - 65 + 97 = 113, 'q'. Both caches rely on it to give
// one key per spelling.
std::string ToLowerInvariant(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// 256 shifted left by 20 bits is 268,435,456 bytes (256 MiB). It bounds how much either load
// method reads from one cache file.
constexpr std::uint64_t kMaxCacheFileBytes = 256ull << 20;

}  // namespace

// ---- WWWObject ----------------------------------------------------------------------------------

WWWManager::WWWObject::WWWObject(DownLoadTypes type, std::string wwwPath_, std::string privateKey_,
                                 CallbackLoadComplete onCallback_, bool isSaveFile_, bool isMemory_,
                                 bool isRequest_, std::int32_t priority_, CallbackProgress onCallbackProgress)
    : wwwPath(std::move(wwwPath_)),
      privateKey(std::move(privateKey_)),
      onCallback(std::move(onCallback_)),
      isSaveFile(isSaveFile_),
      isMemory(isMemory_),
      isRequest(isRequest_),
      progressCallBack(std::move(onCallbackProgress)),
      priority(priority_),
      downdloadType(type) {}

// Builds a new asset from the response body on each call. It needs the web request, so a callback
// should fetch the texture before it returns: afterwards Update may release the request, and this
// then gives null.
engine::AssetHandle WWWManager::WWWObject::Texture() const {
    if (downdloadType != DownLoadTypes::Texture || !www || !www->Succeeded()) return nullptr;
    // Our textures are small JSON documents with at least a width and a height.
    auto asset = std::make_shared<engine::ContentAsset>(MakePrivateKey(wwwPath), engine::AssetType::Texture2D,
                                                        www->Body());
    // The body is parsed here so that a response that isn't an object with integer dimensions
    // gives null instead of an asset that fails later.
    const auto json = asset->Json();
    if (!json || !json->is_object() || !json->contains("width") || !json->contains("height") ||
        !(*json)["width"].is_number_integer() || !(*json)["height"].is_number_integer())
        return nullptr;
    return asset;
}

// With dispose set, a finished request is aborted as well; without it only one that still runs is.
// A borrowed request is merely let go of, because the memory cache entry shares the same handle.
// Calling this twice does no harm, since www is null after the first call.
void WWWManager::WWWObject::Release(bool dispose) {
    if (www && !borrowed && dispose) www->Abort();
    if (www && !borrowed && !www->IsDone()) www->Abort();
    www.reset();
}

// ---- WWWLoading ---------------------------------------------------------------------------------

void WWWManager::WWWLoading::AddWWWObject(const WWWHandle& object) {
    // Finds the first waiting request of strictly lower priority, which keeps equal priorities in
    // order of arrival. With 5, 3, 3, 1 waiting, a new 3 goes in just before the 1; if none is
    // lower, it goes to the end.
    const auto at = std::find_if(m_vIdleList.begin(), m_vIdleList.end(), [&](const WWWHandle& waiting) {
        return waiting->priority < object->priority;
    });
    m_vIdleList.insert(at, object);
}

void WWWManager::WWWLoading::AddWWWObjectFirstPriority(const WWWHandle& object) {
    // The highest value keeps the list sorted, so a later AddWWWObject can't slip in ahead of this
    // request. Of several requests added this way, the latest one starts first.
    object->priority = std::numeric_limits<std::int32_t>::max();
    m_vIdleList.insert(m_vIdleList.begin(), object);
}

bool WWWManager::WWWLoading::DeleteWWWObject(const WWWHandle& object) {
    // Compares handles, not keys, so another request with the same key stays in its list.
    for (auto* list : {&m_vLoadingList, &m_vIdleList})
        if (const auto found = std::find(list->begin(), list->end(), object); found != list->end()) {
            list->erase(found);
            return true;
        }
    return false;
}

// Releases both running and waiting requests but leaves their callbacks set. A routine still alive
// would find www null and go on to queue its callback, which is why StopAllLoadWWW stops the
// routines first.
void WWWManager::WWWLoading::ClearWWWObject(bool bIsDispose) {
    for (auto* list : {&m_vLoadingList, &m_vIdleList}) {
        for (const WWWHandle& object : *list)
            object->Release(bIsDispose);
        list->clear();
    }
}

// Handles at most one running and one waiting request, the first match in each list. The
// comparison is case-sensitive, unlike the lookups in the two caches.
void WWWManager::WWWLoading::StopWWW(const std::string& privateKey) {
    if (const auto running = std::find_if(m_vLoadingList.begin(), m_vLoadingList.end(),
                                          [&](const WWWHandle& o) { return o->privateKey == privateKey; });
        running != m_vLoadingList.end()) {
        (*running)->onCallback = nullptr;
        (*running)->isStop = true;
        // Removing the request frees its slot at once, though its routine goes on polling until
        // the transfer ends. The isStop flag then keeps that routine from queueing a callback, and
        // its own DeleteWWWObject call simply finds nothing.
        m_vLoadingList.erase(running);
    }
    if (const auto waiting = std::find_if(m_vIdleList.begin(), m_vIdleList.end(),
                                          [&](const WWWHandle& o) { return o->privateKey == privateKey; });
        waiting != m_vIdleList.end()) {
        (*waiting)->Release(false);
        (*waiting)->onCallback = nullptr;
        m_vIdleList.erase(waiting);
    }
}

float WWWManager::WWWLoading::GetProgressWithPath(const std::string& wwwPath) const {
    // The default of 1 also covers a request that is still waiting or isn't known. The comparison
    // below uses the address the request was sent to, so a path completed with the base path must
    // be given here in its full form.
    float progress = 1;
    for (const WWWHandle& object : m_vLoadingList)
        if (object->www && object->www->Url() == wwwPath) progress = object->www->Progress();
    return progress;
}

WWWManager::WWWHandle WWWManager::WWWLoading::NextWWWObject() {
    // Gives null when no slot is free, so Update can call this each frame without checking first.
    if (IsFullLoading() || m_vIdleList.empty()) return nullptr;
    WWWHandle next = m_vIdleList.front();
    m_vIdleList.erase(m_vIdleList.begin());
    m_vLoadingList.push_back(next);
    // Counts starts and isn't lowered when a request ends. Update compares it with the previous
    // frame's value to notice a new start.
    ++m_totalLoadingCount;
    return next;
}

// ---- WWWMemory ----------------------------------------------------------------------------------

bool WWWManager::WWWMemory::AddWWWObject(const WWWHandle& object) {
    // emplace doesn't replace, so the first object stored under a key stays and a second gets
    // false. "Icon.json" and "icon.json" are the same key.
    return m_dict.emplace(ToLowerInvariant(object->privateKey), object).second;
}

bool WWWManager::WWWMemory::IsExistPrivateKey(const std::string& privateKey) const {
    return !privateKey.empty() && m_dict.contains(ToLowerInvariant(privateKey));
}

WWWManager::WWWHandle WWWManager::WWWMemory::GetWWWObjectWithPrivateKey(const std::string& privateKey) const {
    const auto found = m_dict.find(ToLowerInvariant(privateKey));
    return found == m_dict.end() ? nullptr : found->second;
}

bool WWWManager::WWWMemory::DeleteWWWObject(const std::string& privateKey) {
    const auto found = m_dict.find(ToLowerInvariant(privateKey));
    if (found == m_dict.end()) return false;
    // An entry whose request is still running stays in the cache. One without a web request can be
    // removed.
    if (found->second->www && !found->second->www->IsDone()) return false;
    // Anyone still holding this object sees www become null, while a request that borrowed it has
    // its own handle and keeps the response.
    found->second->www.reset();
    m_dict.erase(found);
    return true;
}

void WWWManager::WWWMemory::ClearWWW() {
    // The keys are copied first because DeleteWWWObject erases from the map, which would
    // invalidate the iterator of a loop running over it. Entries whose request still runs survive
    // the clearing.
    std::vector<std::string> keys;
    for (const auto& [key, object] : m_dict)
        keys.push_back(key);
    for (const std::string& key : keys)
        DeleteWWWObject(key);
}

// ---- WWWCache -----------------------------------------------------------------------------------

std::string WWWManager::WWWCache::MakeStringCacheDirectoryPath() const {
    // The folder is worked out on first use and then remembered. Without a current content context
    // it stays empty, and the next call tries again.
    if (m_cacheDirectoryPath.empty()) {
        engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
        if (context) m_cacheDirectoryPath = (context->TemporaryCacheFolder() / "cache").string();
    }
    return m_cacheDirectoryPath;
}

std::string WWWManager::WWWCache::MakeStringCachePath(const std::string& fileName) const {
    const std::string key = ToLowerInvariant(fileName);
    const std::string folder = MakeStringCacheDirectoryPath();
    // The check runs on the lower-cased key, the same text that becomes the file name. An empty
    // result therefore means either an unusable key or a folder that isn't known yet, and the
    // callers treat both as "no cache file".
    if (folder.empty() || !engine::ContentPath::IsSafeFileName(key)) return {};
    return (std::filesystem::path(folder) / key).string();
}

std::string WWWManager::WWWCache::MakeStringCacheWWWPath(const std::string& fileName) const {
    const std::string path = MakeStringCachePath(fileName);
    return path.empty() ? std::string() : "file://" + path;
}

void WWWManager::WWWCache::MakeCacheDirectory() const {
    const std::string folder = MakeStringCacheDirectoryPath();
    std::error_code error;
    // An existing folder is not an error here. A failure is not reported at this point; it shows
    // when the file is written.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
}

bool WWWManager::WWWCache::IsExistFile(const std::string& filePath) const {
    if (filePath.empty()) return false;
    const std::string path = MakeStringCachePath(filePath);
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool WWWManager::WWWCache::SaveCache(const std::string& fileName, const std::vector<std::uint8_t>& bytes,
                                     bool isOverlap) {
    const std::string path = MakeStringCachePath(fileName);
    if (path.empty()) return false;
    MakeCacheDirectory();
    // Without isOverlap an existing file is kept and the result is false, the same result as for a
    // failed write or an unusable key.
    if (!isOverlap && IsExistFile(fileName)) return false;
    return engine::WriteFileAtomically(path, bytes);
}

std::optional<std::vector<std::uint8_t>> WWWManager::WWWCache::LoadCache(const std::string& fileName) const {
    const std::string path = MakeStringCachePath(fileName);
    if (path.empty()) return std::nullopt;
    return engine::ReadWholeFile(path, kMaxCacheFileBytes);
}

// The callback doesn't run when the file is missing, too large or can't be opened, so a caller
// can't wait on it alone. The name is taken by value because the routine outlives the call that
// started it.
engine::Routine WWWManager::WWWCache::LoadCacheAsync(std::string fileName,
                                                     CacheCallback cacheCallback) const {
    const std::string path = MakeStringCachePath(fileName);
    std::error_code error;
    const auto size = path.empty() ? 0 : std::filesystem::file_size(path, error);
    if (path.empty() || error || size > kMaxCacheFileBytes) co_return;
    std::ifstream in(path, std::ios::binary);
    if (!in) co_return;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (true) {
        // The step shrinks to what is left, and a full buffer asks for 0 bytes, which ends the
        // loop. A file of 1300 bytes is read as 512, 512 and 276 over three frames; an empty file
        // ends at once and still calls back.
        const std::size_t want = std::min<std::size_t>(512, buffer.size() - done);
        in.read(reinterpret_cast<char*>(buffer.data() + done), static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        done += got;
        co_await engine::NextFrame();
    }
    // If the file became shorter after its size was taken, the unread tail is cut off. The
    // callback gets a reference to this local buffer, so it must copy whatever it wants to keep.
    buffer.resize(done);
    if (cacheCallback) cacheCallback(buffer);
}

void WWWManager::WWWCache::ClearCacheFiles() {
    const std::string folder = MakeStringCacheDirectoryPath();
    std::error_code error;
    if (folder.empty()) return;
    // If the folder doesn't exist, the iterator starts at its end and nothing happens. Subfolders
    // and their contents are left in place.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file()) std::filesystem::remove(entry.path(), error);
}

// ---- WWWRequest ---------------------------------------------------------------------------------

void WWWManager::WWWRequest::AddPostData(const std::string& name, const std::string& value) {
    // The separator goes in front of every pair but the first: a=1 followed by b=2 gives
    // "a=1&b=2".
    if (!m_postData.empty()) m_postData += '&';
    m_postData += name + "=" + value;
}

void WWWManager::WWWRequest::AddPostData(const std::string& name, std::int32_t value) {
    AddPostData(name, std::to_string(value));
}

void WWWManager::WWWRequest::AddHeaderData(const std::string& headerKey, const std::string& headerValue) {
    // A repeated header throws instead of overwriting the earlier value. Names are compared
    // case-sensitively, and the set stays filled until a load with isRequest takes it or
    // ClearHeaders is called.
    if (m_headers.contains(headerKey)) throw std::invalid_argument("header already added: " + headerKey);
    m_headers.emplace(headerKey, headerValue);
}

std::string WWWManager::WWWRequest::GetStringHeaders() const {
    std::string text;
    // The lines come out sorted by header name, not in the order they were added, because the
    // headers are held in a map.
    for (const auto& [key, value] : m_headers)
        text.append(key).append(": ").append(value).append("\n");
    return text;
}

// ---- WWWManager ---------------------------------------------------------------------------------

WWWManager* WWWManager::Instance() {
    if (m_instance()) return m_instance().Get();
    if (WWWManager* found = engine::World::Current().FindObjectOfType<WWWManager>()) {
        m_instance() = found;
        return found;
    }
    engine::GameObject* go = engine::GameObject::Create("_WWWManager");
    WWWManager* created = go->AddComponent<WWWManager>();
    // Sets the slot whether or not Awake has already filled it with this same component.
    m_instance() = created;
    return created;
}

void WWWManager::Awake() {
    // The first manager to wake takes the slot; a later one doesn't displace it.
    if (!m_instance()) m_instance() = this;
    m_ignoreTimeScaleTimer = GetGameObject()->GetComponent<IgnoreTimeScaleTimer>();
    if (!m_ignoreTimeScaleTimer)
        m_ignoreTimeScaleTimer = GetGameObject()->AddComponent<IgnoreTimeScaleTimer>();
    engine::Object::DontDestroyOnLoad(GetGameObject());
}

void WWWManager::OnApplicationPause(bool paused) {
    if (!m_ignoreTimeScaleTimer || !m_ignoreTimeScaleTimer->IsPlaying()) return;
    if (paused)
        m_ignoreTimeScaleTimer->Pause();
    else
        m_ignoreTimeScaleTimer->Resume();
}

WWWManager::WWWHandle WWWManager::MakeObject(DownLoadTypes type, const std::string& wwwPath,
                                             const std::string& privateKey, bool isSaveFile, bool isMemory,
                                             bool isRequest, std::int32_t priority,
                                             CallbackLoadComplete onCallback, bool bTimeOut,
                                             CallbackProgress onCallbackProgress) {
    auto object = std::make_shared<WWWObject>(type, wwwPath, privateKey, std::move(onCallback), isSaveFile,
                                              isMemory, isRequest, priority, std::move(onCallbackProgress));
    // Read by TimedRoutine and by the title step of Update; the general routine doesn't look at
    // it.
    object->isTimeCheck = bTimeOut;
    if (isRequest) {
        // The collected headers pass to this one request and the shared set is emptied, so the
        // next request starts without them. Callers must therefore add headers before the load
        // call. A load without isRequest leaves the set as it is.
        object->headers = m_wwwRequest.Headers();
        m_wwwRequest.ClearPostData();
        m_wwwRequest.ClearHeaders();
    }
    return object;
}

bool WWWManager::LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                              bool isSaveFile, bool isMemory, bool isRequest, std::int32_t priority,
                              CallbackLoadComplete onCallback, bool bTimeOut,
                              CallbackProgress onCallbackProgress) {
    WWWHandle object = MakeObject(type, wwwPath, privateKey, isSaveFile, isMemory, isRequest, priority,
                                  std::move(onCallback), bTimeOut, std::move(onCallbackProgress));
    // A response already in memory needs no download, so its request goes to the head of the
    // queue. GeneralRoutine looks the key up again when it starts, so an entry removed in the
    // meantime just leads to an ordinary load.
    if (isMemory && m_wwwMemory.IsExistPrivateKey(privateKey))
        m_wwwLoading.AddWWWObjectFirstPriority(object);
    else
        m_wwwLoading.AddWWWObject(object);
    // True means queued, not loaded. Success or failure is known once the callback runs.
    return true;
}

// The short forms fill in what the caller leaves out: the key is the last segment of the path, the
// priority is 0, and saving, memory, posting and the time limit are off.
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, CallbackLoadComplete c,
                              CallbackProgress g) {
    return LoadWWWAsync(t, p, MakePrivateKey(p), false, false, false, 0, std::move(c), false, std::move(g));
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, MakePrivateKey(p), false, false, false, 0, std::move(c), false, {});
}
// An integer in this place is the priority, while a bool there selects the form with isRequest.
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, std::int32_t priority,
                              CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, MakePrivateKey(p), false, false, false, priority, std::move(c), false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, const std::string& k,
                              CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, k, false, false, false, 0, std::move(c), false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, std::int32_t priority,
                              const std::string& k, CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, k, false, false, false, priority, std::move(c), false, {});
}
// A single bool means isRequest; the forms with two bools take isSaveFile and isMemory instead.
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, bool isRequest, CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, MakePrivateKey(p), false, false, isRequest, 0, std::move(c), false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, bool isRequest, std::int32_t priority,
                              CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, MakePrivateKey(p), false, false, isRequest, priority, std::move(c), false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, const std::string& k, bool isRequest,
                              CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, k, false, false, isRequest, 0, std::move(c), false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, const std::string& k, bool isRequest,
                              std::int32_t priority, CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, k, false, false, isRequest, priority, std::move(c), false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, bool isSaveFile, bool isMemory) {
    return LoadWWWAsync(t, p, MakePrivateKey(p), isSaveFile, isMemory, false, 0, {}, false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, bool isSaveFile, bool isMemory,
                              std::int32_t priority) {
    return LoadWWWAsync(t, p, MakePrivateKey(p), isSaveFile, isMemory, false, priority, {}, false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, const std::string& k, bool isSaveFile,
                              bool isMemory) {
    return LoadWWWAsync(t, p, k, isSaveFile, isMemory, false, 0, {}, false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, const std::string& k, bool isSaveFile,
                              bool isMemory, std::int32_t priority) {
    return LoadWWWAsync(t, p, k, isSaveFile, isMemory, false, priority, {}, false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, bool isSaveFile, bool isMemory,
                              CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, MakePrivateKey(p), isSaveFile, isMemory, false, 0, std::move(c), false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, bool isSaveFile, bool isMemory,
                              std::int32_t priority, CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, MakePrivateKey(p), isSaveFile, isMemory, false, priority, std::move(c), false,
                        {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, const std::string& k, bool isSaveFile,
                              bool isMemory, CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, k, isSaveFile, isMemory, false, 0, std::move(c), false, {});
}
bool WWWManager::LoadWWWAsync(DownLoadTypes t, const std::string& p, const std::string& k, bool isSaveFile,
                              bool isMemory, std::int32_t priority, CallbackLoadComplete c) {
    return LoadWWWAsync(t, p, k, isSaveFile, isMemory, false, priority, std::move(c), false, {});
}

// Title requests wait in their own queue, so they neither hold up general ones nor are held up by
// them. There is no lookup in memory here, and so no jump to the head.
bool WWWManager::LoadTitleWWWAsync(DownLoadTypes type, const std::string& wwwPath,
                                   const std::string& privateKey, bool isSaveFile, bool isMemory,
                                   bool isRequest, std::int32_t priority, CallbackLoadComplete onCallback,
                                   bool bTimeOut, CallbackProgress onCallbackProgress) {
    m_wwwTitleLoading.AddWWWObject(MakeObject(type, wwwPath, privateKey, isSaveFile, isMemory, isRequest,
                                              priority, std::move(onCallback), bTimeOut,
                                              std::move(onCallbackProgress)));
    return true;
}

bool WWWManager::LoadTitleWWWAsync(DownLoadTypes type, const std::string& wwwPath, bool isRequest,
                                   CallbackLoadComplete onCallback, bool bTimeOut) {
    return LoadTitleWWWAsync(type, wwwPath, MakePrivateKey(wwwPath), false, false, isRequest, 0,
                             std::move(onCallback), bTimeOut, {});
}

void WWWManager::StopWWW(const std::string& privateKey) {
    // Reaches the general queue only. A request that has finished and is waiting for its callback
    // has left both lists, so it is still called back.
    m_wwwLoading.StopWWW(privateKey);
}

void WWWManager::StopAllLoadWWW(bool bIsDispose) {
    // Must come first: a routine that kept running would find its request gone and queue a
    // callback after the queues below were emptied.
    StopAllCoroutines();
    m_wwwLoading.ClearWWWObject(bIsDispose);
    m_wwwTitleLoading.ClearWWWObject(bIsDispose);
    for (auto* queue : {&m_qTitleCallback, &m_qCallback}) {
        for (const WWWHandle& object : *queue) {
            // Finished requests still waiting for their callback are dropped silently. Responses
            // in the memory cache aren't touched.
            object->onCallback = nullptr;
            object->Release(bIsDispose);
        }
        queue->clear();
    }
}

WWWManager::WWWHandle WWWManager::GetWWWObject(const std::string& privateKey) const {
    return m_wwwMemory.GetWWWObjectWithPrivateKey(privateKey);
}

engine::HttpRequestHandle WWWManager::LoadMemoryObject(const std::string& privateKey) const {
    const WWWHandle object = GetWWWObject(privateKey);
    // The handle is shared with the cache entry, so the caller must not abort it.
    return object ? object->www : nullptr;
}

bool WWWManager::IsExistMemory(const std::string& privateKey) const {
    return m_wwwMemory.IsExistPrivateKey(privateKey);
}

bool WWWManager::IsExistCacheFile(const std::string& privateKey) const {
    return m_wwwCache.IsExistFile(privateKey);
}

float WWWManager::GetProgressWithPath(const std::string& wwwPath) const {
    return m_wwwLoading.GetProgressWithPath(wwwPath);
}

// Only reports; nothing is stopped here. Update restarts the stopwatch at each new general start,
// so the time runs from the latest one. With the default of 10, exactly 10 s is not yet a timeout
// but 10.1 s is.
bool WWWManager::IsTimeOut() const {
    const float elapsed = m_ignoreTimeScaleTimer ? m_ignoreTimeScaleTimer->time() : 0;
    return elapsed > 0 && m_wwwLoading.IsLoading() && elapsed > timeout_time;
}

bool WWWManager::IsProtocolPath(const std::string& path) {
    // The scheme may stand anywhere in the text, and only its lower-case spelling counts.
    return path.find("http://") != std::string::npos || path.find("https://") != std::string::npos ||
           path.find("file://") != std::string::npos;
}

std::string WWWManager::MakeWebPath(const std::string& filePath) const {
    if (IsProtocolPath(filePath)) return filePath;
    // The two parts are joined as they are, so the base path must bring its own trailing slash.
    // Without a base path the file path comes back unchanged.
    return m_baseWebPath.value_or(std::string()) + filePath;
}

std::string WWWManager::MakePrivateKey(const std::string& wwwPath) {
    // Paths that differ only in their folders get the same key: "a/icon.json" and "b/icon.json"
    // both give "icon.json" and would share one entry in each cache. Pass an explicit key to keep
    // them apart.
    return std::string(engine::ContentPath::LastSegment(wwwPath));
}

bool WWWManager::IsSuccessWWWObject(const WWWObject* wwwObject) {
    // Accepts null, as well as an object whose request was released or timed out, and gives false
    // for them.
    return wwwObject && wwwObject->www && wwwObject->www->IsDone() && wwwObject->www->Error().empty();
}

void WWWManager::AddCallback(const WWWHandle& wwwObject) {
    // The object joins the general callback queue, so after its callback Update stores or releases
    // it like any finished request.
    if (wwwObject && wwwObject->onCallback) m_qCallback.push_back(wwwObject);
}

engine::HttpRequestHandle WWWManager::Send(const WWWObject& object, const std::string& url) {
    engine::HttpRequestHandle request =
        object.isRequest ? engine::HttpRequest::Post(url, {object.headers.begin(), object.headers.end()})
                         : engine::HttpRequest::Get(url);
    engine::ContentContext::Current().Http().Send(request);
    return request;
}

engine::Routine WWWManager::GeneralRoutine(WWWHandle object) {
    // Memory is searched whatever the isMemory flag says, so any general request with a known key
    // reuses the stored response.
    if (const WWWHandle cached = m_wwwMemory.GetWWWObjectWithPrivateKey(object->privateKey);
        cached && cached->www) {
        object->www = cached->www;
        // Keeps Release from aborting the shared request and Update from storing it a second time.
        // This branch doesn't wait for a frame and makes no progress calls.
        object->borrowed = true;
    } else {
        const std::string source = m_wwwCache.IsExistFile(object->privateKey)
                                       ? m_wwwCache.MakeStringCacheWWWPath(object->privateKey)
                                       : MakeWebPath(object->wwwPath);
        object->www = Send(*object, source);
        // The null check matters after each wait, because Release can take the request away
        // between two frames.
        while (object->www && !object->www->IsDone()) {
            if (object->progressCallBack) object->progressCallBack(object->www->Progress());
            co_await engine::NextFrame();
        }
        // A final 1 is reported after a failure too, so it means finished, not successful.
        if (object->progressCallBack) object->progressCallBack(1.0f);
        // Lets go of whatever the progress callback captured, since the object itself may live on
        // in the memory cache.
        object->progressCallBack = nullptr;
    }
    // A file is written when there is none for the key, so a response read from the cache isn't
    // written back and an existing file isn't refreshed. Failed and empty responses aren't saved.
    if (object->isSaveFile && IsSuccessWWWObject(object.get()) && !object->www->Body().empty() &&
        !m_wwwCache.IsExistFile(object->privateKey))
        m_wwwCache.SaveCache(object->privateKey, object->www->Body(), true);
    // Frees the slot after success and failure alike; with the default limit of one running
    // request, the queue would stand still without it.
    m_wwwLoading.DeleteWWWObject(object);
    if (!object->isStop && object->onCallback) m_qCallback.push_back(object);
}

engine::Routine WWWManager::TimedRoutine(WWWHandle object) {
    object->isTimeOut = false;
    object->www = Send(*object, MakeWebPath(object->wwwPath));
    const double start = engine::Time::PreciseRealtime();
    while (object->www && !object->www->IsDone()) {
        // The limit is checked once a frame against real time. With the default of 30, a request
        // sent at 100.0 is given up in the first frame at or after 130.0.
        if (object->isTimeCheck && engine::Time::PreciseRealtime() - start >= _cfTimeOutMaxTime) {
            // This also sets www to null, so the callback of a timed-out request must test
            // isTimeOut or www before using the response.
            object->Release(true);
            object->isTimeOut = true;
            break;
        }
        co_await engine::NextFrame();
    }
    m_wwwTitleLoading.DeleteWWWObject(object);
    if (!object->isStop && object->onCallback) m_qTitleCallback.push_back(object);
}

void WWWManager::Update() {
    // Title step: one callback, then one start.
    if (!m_qTitleCallback.empty()) {
        // The object is copied and removed before its callback runs, so the callback may queue new
        // loads or call StopAllLoadWWW without pulling the object away from under this step.
        const WWWHandle object = m_qTitleCallback.front();
        m_qTitleCallback.pop_front();
        if (object->onCallback) object->onCallback(*object);
        // AddWWWObject stands last because it changes the cache: it runs only if the other
        // conditions hold. When it refuses a key that is already taken, the newer response is
        // released below.
        const bool kept = object->isMemory && !object->isTimeCheck && IsSuccessWWWObject(object.get()) &&
                          m_wwwMemory.AddWWWObject(object);
        if (!kept) object->Release(false);
    }
    if (const WWWHandle next = m_wwwTitleLoading.NextWWWObject()) StartCoroutine(TimedRoutine(next));

    // General step: one callback, one start, then the stopwatch.
    if (!m_qCallback.empty()) {
        const WWWHandle object = m_qCallback.front();
        m_qCallback.pop_front();
        if (object->onCallback) object->onCallback(*object);
        // Without the borrowed test, a callback that deletes its own key from memory would see the
        // entry come straight back.
        const bool kept = object->isMemory && IsSuccessWWWObject(object.get()) && !object->borrowed &&
                          m_wwwMemory.AddWWWObject(object);
        if (!kept) object->Release(false);
    }
    if (const WWWHandle next = m_wwwLoading.NextWWWObject()) StartCoroutine(GeneralRoutine(next));
    if (m_ignoreTimeScaleTimer) {
        // A higher count means a request started in this frame, so the stopwatch begins again from
        // there: 3 starts now against 2 in the last frame restarts it. With no new start and
        // nothing running, it stops.
        if (m_wwwLoading.TotalLoadingCount() > m_lastTotalLoadinCount) {
            m_ignoreTimeScaleTimer->Stop();
            m_ignoreTimeScaleTimer->Play();
        } else if (!m_wwwLoading.IsLoading()) {
            m_ignoreTimeScaleTimer->Stop();
        }
    }
    // Has to follow the comparison above, which would otherwise see two equal counts and miss the
    // start.
    m_lastTotalLoadinCount = m_wwwLoading.TotalLoadingCount();
}

}  // namespace client
