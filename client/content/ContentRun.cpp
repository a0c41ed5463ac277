/*
 * Takes a resource-server answer through a chain of callbacks: Start prepares the version state
 * and asks for the localisation update, whose end starts the version manager's downloads, whose
 * end loads the tables. A step begins only when the one before it has called back, and a failure
 * goes straight to Finish, the one place that makes IsDone true. The steps gather what they
 * deliver in m_Result, which is complete once IsDone answers true.
 */
#include "client/content/ContentRun.h"

#include "client/content/ClientVersion.h"
#include "client/content/DataManager.h"
#include "client/content/LocalVersionChecker.h"
#include "client/content/VersionManager.h"
#include "platform/engine/GameObject.h"

namespace client {

using VRAX::Engine::NetworkCommon::EServerGroupType;

ContentRun::ContentRun(VRAX::Engine::NetworkCommon::CResultResourceServer answer)
    : m_Answer(std::move(answer)) {}

ContentRun::~ContentRun() {
    // Dropped before Clear, so that a callback set off by Clear already finds the run gone.
    m_Self.reset();
    if (VRAXAssets::VersionManager* versions = m_Versions.Get()) versions->Clear();
}

namespace {

// A callback that runs `f` on the run only while the run lives.
template <class F>
auto WhileAlive(const std::shared_ptr<ContentRun*>& self, F f) {
    // The weak pointer watches the small holder in m_Self, not the run: a successful lock shows
    // that the destructor has not yet dropped the holder, but does not keep the run alive.
    return [weak = std::weak_ptr<ContentRun*>(self), f](auto&&... args) {
        if (const auto run = weak.lock()) f(**run, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace

VRAXAssets::VersionManager* ContentRun::Versions() const {
    return m_Versions.Get();
}

void ContentRun::Start() {
    m_Result = ContentRunResult{};
    m_Started = std::chrono::steady_clock::now();
    if (!m_Versions)
        m_Versions = engine::GameObject::Create("VersionManager")->AddComponent<VRAXAssets::VersionManager>();
    VRAXAssets::VersionManager& versions = *m_Versions;
    ClientVersion::Initialize(versions.GetAssetFileVersion(true));
    VRAXAssets::VersionManager::CheckDownLoadVersion();
    if (m_Answer.ServerGroupType != EServerGroupType::None)
        ClientVersion::CurrServer = m_Answer.ServerGroupType;
    LocalVersionChecker::Instance()->CheckLocalizationVersion(
        m_Answer.LocalFileName, WhileAlive(m_Self, [](ContentRun& run) { run.OnLocalizationDone(); }));
}

void ContentRun::OnLocalizationDone() {
    VRAXAssets::VersionManager* versions = m_Versions.Get();
    // Frames may have passed since Start, so the reference is checked again before use.
    if (versions == nullptr) {
        Finish(false, "the version manager is gone");
        return;
    }
    versions->LoadResourceData(
        m_Answer.ResourceVersion, m_Answer.RefsFileName, m_Answer.AvFileName, nullptr,
        WhileAlive(m_Self,
                   [](ContentRun& run, bool attached, const std::vector<std::uint8_t>& bytes) {
                       // Both vectors grow together, so entry i of one describes entry i of the
                       // other.
                       run.m_Result.AssetListAttached.push_back(attached);
                       run.m_Result.AssetLists.push_back(bytes);
                   }),
        WhileAlive(m_Self, [](ContentRun& run, bool success) { run.OnVersionListsDone(success); }));
}

void ContentRun::OnVersionListsDone(bool success) {
    const auto downloaded = std::chrono::steady_clock::now();
    m_Result.Downloads = downloaded - m_Started;
    m_Result.VersionListsSucceeded = success;
    if (!success) {
        Finish(false, "a version file failed to download twice");
        return;
    }
    // Load returns at once while the tables are marked loaded; without this Clear a second run
    // would keep the old ones.
    DataManager::Instance().Clear();
    m_Result.Tables = DataManager::Instance().Load();
    m_Result.TableLoad = std::chrono::steady_clock::now() - downloaded;
    if (!m_Result.Tables) {
        Finish(false,
               "the tables failed to load at " + m_Result.Tables.Table + ": " + m_Result.Tables.Message);
        return;
    }
    Finish(true, {});
}

void ContentRun::Finish(bool success, std::string failure) {
    m_Result.Finished = true;
    m_Result.Succeeded = success;
    m_Result.Failure = std::move(failure);
}

}  // namespace client
