#pragma once
// The content half of the title sequence, headless: from a resource-server answer it updates the
// localisation, fetches the table file and the asset lists through the version manager, and loads
// the tables. It runs inside the current world and content context and advances with their frames;
// what it fetched, cached and loaded is kept for the caller to report.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/content/CReferenceManager.h"
#include "client/content/VersionManager.h"
#include "net/protocol/CResultResourceServer.h"
#include "platform/engine/Ref.h"

namespace client {

struct ContentRunResult {
    bool Finished = false;
    bool Succeeded = false;
    std::string Failure;  // which step failed and why
    bool VersionListsSucceeded = false;
    // The asset lists in delivery order, with whether each was the attached copy.
    std::vector<bool> AssetListAttached;
    std::vector<std::vector<std::uint8_t>> AssetLists;
    VRAX::ReferenceTable::CReferenceLoadResult Tables;
    // Wall time of the localisation update and the downloads (cached files are not fetched again),
    // and of the table load after them.
    std::chrono::steady_clock::duration Downloads{};
    std::chrono::steady_clock::duration TableLoad{};
};

class ContentRun {
public:
    explicit ContentRun(VRAX::Engine::NetworkCommon::CResultResourceServer answer);
    ~ContentRun();
    ContentRun(const ContentRun&) = delete;
    ContentRun& operator=(const ContentRun&) = delete;

    /// Starts the run: the version state, then the localisation update; the rest follows frame by frame.
    void Start();
    [[nodiscard]] bool IsDone() const noexcept { return m_Result.Finished; }
    [[nodiscard]] const ContentRunResult& Result() const noexcept { return m_Result; }
    [[nodiscard]] VRAXAssets::VersionManager* Versions() const;

private:
    void OnLocalizationDone();
    void OnVersionListsDone(bool success);
    void Finish(bool success, std::string failure);

    VRAX::Engine::NetworkCommon::CResultResourceServer m_Answer;
    engine::Ref<VRAXAssets::VersionManager> m_Versions;
    ContentRunResult m_Result;
    std::chrono::steady_clock::time_point m_Started;
    // The callbacks handed out reach the run through this, so that none lands after it is gone.
    std::shared_ptr<ContentRun*> m_Self = std::make_shared<ContentRun*>(this);
};

}  // namespace client
