#pragma once
// A general HTTP download manager: requests wait in two priority queues (the general queue, with a
// file cache in "<temporary cache>/cache" and a memory cache by key, and the title queue, whose
// requests may be limited to 30 s), run one at a time per queue as routines, may be form POSTs, and
// are called back one per queue per frame.
//
// Cache keys are lower-cased; a key that is not a plain file name (one segment of [A-Za-z0-9._-],
// not "." or "..") has no cache file, so that no key from an address reaches outside the folder.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "platform/content/ContentAsset.h"
#include "platform/content/HttpClient.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace client {

class IgnoreTimeScaleTimer;

enum class DownLoadTypes { None = 0, Texture = 1 };

class WWWManager : public MonoBehaviourObject {
public:
    class WWWObject;
    using CallbackLoadComplete = std::function<void(WWWObject&)>;
    using CallbackProgress = std::function<void(float)>;

    class WWWObject {
    public:
        WWWObject(DownLoadTypes type, std::string wwwPath, std::string privateKey,
                  CallbackLoadComplete onCallback, bool isSaveFile, bool isMemory, bool isRequest,
                  std::int32_t priority, CallbackProgress onCallbackProgress);

        engine::HttpRequestHandle www;
        std::string wwwPath;
        std::string privateKey;
        CallbackLoadComplete onCallback;
        bool isSaveFile = false;
        bool isMemory = false;
        bool isRequest = false;
        bool isTimeOut = false;
        bool isTimeCheck = false;
        std::map<std::string, std::string> headers;
        CallbackProgress progressCallBack;
        std::int32_t priority = 0;
        bool isStop = false;
        DownLoadTypes downdloadType = DownLoadTypes::None;
        // The request borrowed the memory cache's web request and must not release it.
        bool borrowed = false;

        // The decoded texture of a Texture request; none for other requests or other content.
        [[nodiscard]] engine::AssetHandle Texture() const;
        // Lets go of the web request (stopping it when it still runs), unless it is borrowed.
        void Release(bool dispose);
    };
    using WWWHandle = std::shared_ptr<WWWObject>;

    class WWWLoading {
    public:
        std::int32_t MaxLoadingCount() const { return m_iMaxLoadingCount; }
        void MaxLoadingCount(std::int32_t count) { m_iMaxLoadingCount = count; }
        std::int32_t TotalLoadingCount() const { return m_totalLoadingCount; }
        std::int32_t IdleCount() const { return static_cast<std::int32_t>(m_vIdleList.size()); }

        // Inserted after every waiting request of an equal or higher priority.
        void AddWWWObject(const WWWHandle& object);
        // To the head of the waiting list with the highest priority.
        void AddWWWObjectFirstPriority(const WWWHandle& object);
        // From the running list, else from the waiting list; whether it was found.
        bool DeleteWWWObject(const WWWHandle& object);
        void ClearWWWObject(bool bIsDispose);
        void StopWWW(const std::string& privateKey);
        [[nodiscard]] float GetProgressWithPath(const std::string& wwwPath) const;
        // The next request to start, moved to the running list; none when full or idle.
        WWWHandle NextWWWObject();
        [[nodiscard]] bool IsFullLoading() const {
            return static_cast<std::int32_t>(m_vLoadingList.size()) >= m_iMaxLoadingCount;
        }
        [[nodiscard]] bool IsLoading() const { return !m_vLoadingList.empty(); }
        [[nodiscard]] const std::vector<WWWHandle>& Running() const { return m_vLoadingList; }
        [[nodiscard]] const std::vector<WWWHandle>& Waiting() const { return m_vIdleList; }

    private:
        std::int32_t m_iMaxLoadingCount = 1;
        std::int32_t m_totalLoadingCount = 0;
        std::vector<WWWHandle> m_vLoadingList;
        std::vector<WWWHandle> m_vIdleList;
    };

    class WWWMemory {
    public:
        bool AddWWWObject(const WWWHandle& object);
        [[nodiscard]] bool IsExistPrivateKey(const std::string& privateKey) const;
        [[nodiscard]] WWWHandle GetWWWObjectWithPrivateKey(const std::string& privateKey) const;
        // False when the key is absent or its web request still runs.
        bool DeleteWWWObject(const std::string& privateKey);
        void ClearWWW();

    private:
        std::map<std::string, WWWHandle> m_dict;
    };

    class WWWCache {
    public:
        using CacheCallback = std::function<void(const std::vector<std::uint8_t>&)>;
        bool SaveCache(const std::string& fileName, const std::vector<std::uint8_t>& bytes, bool isOverlap);
        [[nodiscard]] std::optional<std::vector<std::uint8_t>> LoadCache(const std::string& fileName) const;
        // Reads the file 512 bytes a frame, then calls back with the whole content.
        engine::Routine LoadCacheAsync(std::string fileName, CacheCallback cacheCallback) const;
        [[nodiscard]] bool IsExistFile(const std::string& filePath) const;
        void ClearCacheFiles();
        // The key's file; empty for a key that is no plain file name.
        [[nodiscard]] std::string MakeStringCachePath(const std::string& fileName) const;
        [[nodiscard]] std::string MakeStringCacheWWWPath(const std::string& fileName) const;
        [[nodiscard]] std::string MakeStringCacheDirectoryPath() const;
        void MakeCacheDirectory() const;

    private:
        mutable std::string m_cacheDirectoryPath;
    };

    class WWWRequest {
    public:
        void AddPostData(const std::string& name, const std::string& value);
        void AddPostData(const std::string& name, std::int32_t value);
        void AddHeaderData(const std::string& headerKey, const std::string& headerValue);
        void ClearPostData() { m_postData.clear(); }
        void ClearHeaders() { m_headers.clear(); }
        [[nodiscard]] std::vector<std::uint8_t> PostData() const {
            return {m_postData.begin(), m_postData.end()};
        }
        [[nodiscard]] const std::map<std::string, std::string>& Headers() const { return m_headers; }
        [[nodiscard]] std::string GetStringHeaders() const;
        [[nodiscard]] const std::string& PostText() const { return m_postData; }

    private:
        std::string m_postData;
        std::map<std::string, std::string> m_headers;
    };

    float timeout_time = 10;
    static inline float _cfTimeOutMaxTime = 30;

    // The registered instance, else the first one found, else a new "_WWWManager" that survives
    // scene loads.
    static WWWManager* Instance();

    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                      bool isSaveFile, bool isMemory, bool isRequest, std::int32_t priority,
                      CallbackLoadComplete onCallback, bool bTimeOut, CallbackProgress onCallbackProgress);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, CallbackLoadComplete onCallback,
                      CallbackProgress onCallbackProgress);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, std::int32_t priority,
                      CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                      CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, std::int32_t priority,
                      const std::string& privateKey, CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, bool isRequest,
                      CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, bool isRequest, std::int32_t priority,
                      CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                      bool isRequest, CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                      bool isRequest, std::int32_t priority, CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, bool isSaveFile, bool isMemory);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, bool isSaveFile, bool isMemory,
                      std::int32_t priority);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                      bool isSaveFile, bool isMemory);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                      bool isSaveFile, bool isMemory, std::int32_t priority);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, bool isSaveFile, bool isMemory,
                      CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, bool isSaveFile, bool isMemory,
                      std::int32_t priority, CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                      bool isSaveFile, bool isMemory, CallbackLoadComplete onCallback);
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                      bool isSaveFile, bool isMemory, std::int32_t priority, CallbackLoadComplete onCallback);
    // A text literal for a key would otherwise be taken as a bool.
    template <std::size_t N, class... Rest>
    bool LoadWWWAsync(DownLoadTypes type, const std::string& wwwPath, const char (&privateKey)[N],
                      Rest&&... rest) {
        return LoadWWWAsync(type, wwwPath, std::string(privateKey), std::forward<Rest>(rest)...);
    }

    bool LoadTitleWWWAsync(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                           bool isSaveFile, bool isMemory, bool isRequest, std::int32_t priority,
                           CallbackLoadComplete onCallback, bool bTimeOut,
                           CallbackProgress onCallbackProgress);
    bool LoadTitleWWWAsync(DownLoadTypes type, const std::string& wwwPath, bool isRequest,
                           CallbackLoadComplete onCallback, bool bTimeOut);

    void StopWWW(const std::string& privateKey);
    void StopAllLoadWWW(bool bIsDispose);
    bool DeleteWWW(const std::string& privateKey) { return m_wwwMemory.DeleteWWWObject(privateKey); }
    bool DeleteWWWObject(const std::string& privateKey) { return m_wwwMemory.DeleteWWWObject(privateKey); }
    void ClearWWW() { m_wwwMemory.ClearWWW(); }
    [[nodiscard]] WWWHandle GetWWWObject(const std::string& privateKey) const;
    [[nodiscard]] engine::HttpRequestHandle LoadMemoryObject(const std::string& privateKey) const;
    [[nodiscard]] bool IsExistMemory(const std::string& privateKey) const;
    [[nodiscard]] bool IsExistCacheFile(const std::string& privateKey) const;
    [[nodiscard]] std::string GetCahchPath() const { return m_wwwCache.MakeStringCacheDirectoryPath(); }
    [[nodiscard]] float GetProgressWithPath(const std::string& wwwPath) const;
    [[nodiscard]] bool IsWWWLoading() const { return m_wwwLoading.IsLoading(); }
    [[nodiscard]] bool IsTimeOut() const;
    void SetBaseWebPath(std::string basePath) { m_baseWebPath = std::move(basePath); }
    [[nodiscard]] const std::optional<std::string>& GetBaseWebPath() const { return m_baseWebPath; }
    [[nodiscard]] std::string MakeWebPath(const std::string& filePath) const;
    [[nodiscard]] static bool IsProtocolPath(const std::string& path);
    [[nodiscard]] static std::string MakePrivateKey(const std::string& wwwPath);
    [[nodiscard]] static bool IsSuccessWWWObject(const WWWObject* wwwObject);
    WWWRequest& GetWWWRequest() { return m_wwwRequest; }
    void AddCallback(const WWWHandle& wwwObject);

    [[nodiscard]] WWWLoading& GeneralQueue() { return m_wwwLoading; }
    [[nodiscard]] WWWLoading& TitleQueue() { return m_wwwTitleLoading; }
    [[nodiscard]] WWWCache& Cache() { return m_wwwCache; }

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    WWWHandle MakeObject(DownLoadTypes type, const std::string& wwwPath, const std::string& privateKey,
                         bool isSaveFile, bool isMemory, bool isRequest, std::int32_t priority,
                         CallbackLoadComplete onCallback, bool bTimeOut, CallbackProgress onCallbackProgress);
    engine::HttpRequestHandle Send(const WWWObject& object, const std::string& url);
    engine::Routine GeneralRoutine(WWWHandle object);
    engine::Routine TimedRoutine(WWWHandle object);

    WWWMemory m_wwwMemory;
    WWWCache m_wwwCache;
    WWWLoading m_wwwLoading;
    WWWRequest m_wwwRequest;
    WWWLoading m_wwwTitleLoading;
    std::deque<WWWHandle> m_qTitleCallback;
    std::deque<WWWHandle> m_qCallback;
    std::optional<std::string> m_baseWebPath;
    std::int32_t m_lastTotalLoadinCount = 0;
    IgnoreTimeScaleTimer* m_ignoreTimeScaleTimer = nullptr;
    struct InstanceSlot {
        engine::Ref<WWWManager> Value{};
    };
    [[nodiscard]] static engine::Ref<WWWManager>& m_instance() noexcept {
        return CurrentSlot<InstanceSlot>().Value;
    }
};

}  // namespace client
