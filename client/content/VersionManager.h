#pragma once
// The downloader of the table file and the asset list. Given the locations the resource server names,
// a run queues the table file (the copy attached to the app when the versions match, else a download
// or the copy cached under its version), then the attached asset list, then the downloaded one when
// its version differs. One download runs at a time; every entry is tried twice at most, and a second
// failure ends the run with progress (None, 0) and the end callback's false.
//
// Downloaded files are cached once under their version number ("<version>.refs", "<version>.av") and
// never overwritten. A body is checked before it is cached (the table archive opens with its password,
// the asset list reads as one), and written through a temporary file and a rename; a cached copy that
// no longer reads is deleted and fetched again.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/foundation/MonoObjectSingletonInScene.h"
#include "net/engine/EServerGroupType.h"
#include "platform/content/HttpClient.h"

namespace VRAXAssets {

class BaseVersionManagerStatics {
public:
    static constexpr std::string_view REFSFILE_EXTENTION = ".refs";
    static constexpr std::string_view PATTERN_REFSFILE_EXTENTION = "*.refs";
    /// The temporary cache folder of the current content context, where version files are kept.
    [[nodiscard]] static std::filesystem::path GetVersionFilePath();
    /// The URL's file name without extension as a decimal integer; 0 when empty or not an integer.
    [[nodiscard]] static std::int32_t GetVersionFromUrl(std::string_view url);
    /// Writes the bytes to the cache under `fileName` unless such a file exists (then true); false when
    /// the name is unsafe or writing failed, leaving no file of that name.
    static bool WriteData(const std::vector<std::uint8_t>& bytes, std::string_view fileName);
    /// Whether the bytes read as an asset list (the asset lists' own reader accepts them).
    [[nodiscard]] static bool IsReadableAssetList(const std::vector<std::uint8_t>& bytes);
    /// Whether the bytes open as the table archive with its password.
    [[nodiscard]] static bool IsReadableTableArchive(const std::vector<std::uint8_t>& bytes);
};

/// The engine of a run, over the deriving manager T (a scene singleton).
template <class T>
class BaseVersionManager : public client::MonoObjectSingletonInScene<T>, public BaseVersionManagerStatics {
public:
    static constexpr int TRY_MAX_COUNT = 2;

    enum class VersionType : std::int32_t { None = 0, Ref = 1, Asset = 2 };

    struct VersionData {
        std::int32_t attached = 0;
        std::int32_t download = 0;
        std::int32_t revision = 0;
        std::string extension;
    };

    struct DownloadData {
        VersionType type = VersionType::None;
        std::int32_t target_version = 0;
        std::string target_url;
        std::int32_t try_count = 0;
        // The remote location of a download that was queued as its cached copy.
        std::string remote_url;
    };

    using ProcessingCallback = std::function<void(VersionType, float)>;
    using EndCallback = std::function<void(bool)>;
    using TablesCallback = std::function<void(const std::vector<std::uint8_t>&)>;
    using AssetListsCallback = std::function<void(bool attached, const std::vector<std::uint8_t>&)>;

    void OnAwake() override { LoadVersion(); }
    void Update() override;

    virtual void LoadVersion();
    /// The versions of the attached copies from the built-in text "Android" ("refVersion,avVersion");
    /// both 0 and false without it.
    bool ReadAttachedVersion(std::int32_t& refVersion, std::int32_t& assetVersion) const;

    void LoadResourceData(std::int32_t revision, std::string_view fileURL, std::string_view avURL,
                          TablesCallback eventTables, AssetListsCallback eventAssetLists,
                          EndCallback eventEnd);
    void SetCallback(ProcessingCallback callbackProcess) { m_eventProcessing = std::move(callbackProcess); }
    [[nodiscard]] std::int32_t GetRefFileVersion(bool attachedOnly) const;
    [[nodiscard]] std::int32_t GetAssetFileVersion(bool attachedOnly) const;
    void Clear();
    void ReLoadVersion(bool isLoadAttached);

    [[nodiscard]] const VersionData& RefsData() const noexcept { return m_RefsData; }
    [[nodiscard]] const VersionData& AssetData() const noexcept { return m_AssetData; }
    [[nodiscard]] std::size_t QueuedCount() const noexcept { return m_listDownload.size(); }
    [[nodiscard]] bool IsDownloading() const noexcept { return m_activatedDownload.has_value(); }

    ProcessingCallback m_eventProcessing;

protected:
    virtual void SendWWW(const std::string& url);
    virtual void CompleteDownload(VersionType, std::int32_t, const std::string&) {}
    virtual bool DownloadError(const std::string& url, bool retry);

private:
    void CheckDownloadData(VersionType type, std::string_view url, std::int32_t revision, VersionData& data,
                           std::int32_t version);
    void QueueDownload(VersionType type, std::int32_t version, std::string_view url,
                       std::string_view extension);
    void SetNextDownload(bool success);
    void OnCallbackDownload(const engine::HttpRequest& request);
    [[nodiscard]] std::string AttachedFolderUrl(bool assetList) const;

    VersionData m_RefsData{0, 0, 0, ".refs"};
    VersionData m_AssetData{0, 0, 0, ".av"};
    std::deque<DownloadData> m_listDownload;
    std::optional<DownloadData> m_activatedDownload;
    EndCallback m_eventEnd;
    TablesCallback m_eventLoadTables;
    AssetListsCallback m_eventLoadAssetLists;
    engine::HttpRequestHandle m_wwwEnum;
};

/// One entry of the simulation version table.
struct QuantumVersionInfo {
    std::int32_t ID = 0;
    std::int32_t Version = 0;
    std::int32_t SubVersion = 0;
    /// "3" for version 3, sub-version 0; "3-2" for sub-version 2.
    [[nodiscard]] std::string GetVersionString() const;
};

/// The game's version manager: stores the table version it downloads and holds the simulation
/// versions of the server group.
class VersionManager : public BaseVersionManager<VersionManager> {
public:
    static constexpr std::string_view QuanTumVersionFilePath = "QuantumVersion";
    static constexpr std::string_view QuanTumVersionFileName = "QuantumVersion";

    void LoadVersion() override;
    /// Forgets a cached table version whose file is gone, so the check reports version 0.
    static void CheckDownLoadVersion();
    /// Reads the simulation version table of the current server group from the built-in resources.
    void LoadQuantumVersion(bool readTextVersion);
    [[nodiscard]] static std::string GetPathQuantumVersionFile(
        VRAX::Engine::NetworkCommon::EServerGroupType group);
    [[nodiscard]] std::string GetQuantumVersion(std::int32_t mapID, bool isRefMapSearch) const;
    /// Adds map 1 to the list when it is not there.
    static void GetMapVersionInfo(std::vector<std::int32_t>* usableMapIDs);

    [[nodiscard]] const std::string& QuantumVersion() const noexcept { return m_QuantumVersion; }
    [[nodiscard]] const std::string& QuantumSvnVersion() const noexcept { return m_QuantumSvnVersion; }
    [[nodiscard]] const std::optional<std::vector<QuantumVersionInfo>>& QuantumVersions() const noexcept {
        return m_listQuantumVersion;
    }
    /// The relay service's app version, which the client announces as its simulation version.
    static inline std::string RelayAppVersion;

protected:
    void CompleteDownload(VersionType type, std::int32_t version, const std::string& fileName) override;

private:
    std::optional<std::vector<QuantumVersionInfo>> m_listQuantumVersion;
    std::string m_QuantumVersion;
    std::string m_QuantumSvnVersion;
};

}  // namespace VRAXAssets
