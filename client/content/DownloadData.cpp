/*
 * Keeps the shared state of one bundle download that several requesters may wait for. GetEmpty
 * makes an entry already counted for its first requester. Later ones join through UpdateData and
 * leave through ClearData, which move the count and the callback list together, and ReportProgress
 * tells the callbacks still attached.
 */
#include "client/content/DownloadData.h"

#include <algorithm>

namespace VRAXAssets {

std::shared_ptr<DownloadData> DownloadData::GetEmpty(std::string asset_name, std::string full_path,
                                                     std::int32_t save_flag, std::int32_t target_version,
                                                     const std::string& hash, bool parse_script,
                                                     bool load_first, const ProgressCallback& progress) {
    auto data = std::make_shared<DownloadData>();
    data->bundleName = std::move(asset_name);
    data->bundlePath = std::move(full_path);
    data->saveFlag = save_flag;
    data->version = target_version;
    if (!hash.empty()) data->hash = engine::Hash128::Parse(hash).value_or(engine::Hash128());
    data->parse_script = parse_script;
    data->load_immediately = load_first;
    data->AddProgress(progress);
    return data;
}

void DownloadData::UpdateData(std::int32_t save_flag, const ProgressCallback& progress) {
    // Flags are merged, not replaced: 1 joined by 2 gives 3.
    saveFlag |= save_flag;
    ++referenceCount;
    AddProgress(progress);
}

void DownloadData::ClearData(const ProgressCallback& progress) {
    // A count of zero triggers nothing here, and the merged save flags stay.
    --referenceCount;
    RemoveProgress(progress);
}

void DownloadData::AddProgress(const ProgressCallback& progress) {
    if (progress) callbackProgress.push_back(progress);
}

void DownloadData::RemoveProgress(const ProgressCallback& progress) {
    if (!progress) return;
    // A multicast removal takes out the last subscription of that callback.
    const auto found = std::find(callbackProgress.rbegin(), callbackProgress.rend(), progress);
    // base() of a reverse iterator points one element further on, hence the step by next. In [A,
    // B, A], removing A erases index 2 and leaves [A, B].
    if (found != callbackProgress.rend()) callbackProgress.erase(std::next(found).base());
}

void DownloadData::ReportProgress(float fraction) const {
    const std::vector<ProgressCallback> callbacks = callbackProgress;
    for (const ProgressCallback& callback : callbacks)
        (*callback)(bundleName, fraction);
}

}  // namespace VRAXAssets
