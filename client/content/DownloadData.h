#pragma once
// One queued or active bundle download of the asset manager.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/content/AssetCallbacks.h"
#include "platform/content/Hash128.h"

namespace VRAXAssets {

class DownloadData {
public:
    std::string bundleName;
    std::string bundlePath;
    std::int32_t version = 0;
    engine::Hash128 hash;
    std::int32_t saveFlag = 0;
    std::vector<ProgressCallback> callbackProgress;
    std::int32_t referenceCount = 1;
    bool load_immediately = false;
    bool parse_script = false;
    // Failed attempts so far; the manager gives up after a few.
    int attempts = 0;

    // A new entry; an unparsable or empty hash text gives the all-zero hash.
    [[nodiscard]] static std::shared_ptr<DownloadData> GetEmpty(
        std::string asset_name, std::string full_path, std::int32_t save_flag, std::int32_t target_version,
        const std::string& hash, bool parse_script, bool load_first, const ProgressCallback& progress);
    void UpdateData(std::int32_t save_flag, const ProgressCallback& progress);
    void ClearData(const ProgressCallback& progress);
    void AddProgress(const ProgressCallback& progress);
    void RemoveProgress(const ProgressCallback& progress);
    // Tells every progress callback (over a copy, so that a callback may detach itself).
    void ReportProgress(float fraction) const;
};

using DownloadHandle = std::shared_ptr<DownloadData>;

}  // namespace VRAXAssets
