// The content half of the title sequence against the local content host: fetch, cache and load;
// a second run that fetches nothing; the attached copy; one retry, then the failure; recovery from
// corrupt cached files. Every wait is a bounded number of frames.
#include "client/content/ContentRun.h"

#include <gtest/gtest.h>

#include <fstream>

#include "client/content/ClientVersion.h"
#include "client/content/DataManager.h"
#include "client/content/LocalVersionChecker.h"
#include "client/content/VersionManager.h"
#include "platform/content/ContentContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SettingsStore.h"
#include "platform/localization/LocalizationManager.h"
#include "servers/content/CContentHost.h"
#include "tests/client/content/ArchiveFixture.h"

namespace client {
namespace {

using content_test::ReadAll;
using content_test::TempDir;
using VRAX::Engine::NetworkCommon::CResultResourceServer;
using VRAX::ReferenceTable::CReferenceManager;
using VRAXAssets::VersionManager;

// Opening the file truncates it, so an empty text cuts an existing file down to zero bytes.
// Missing parent folders are created first.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Gives each test its own content host, cache folder and settings database. The version values,
// the tables, the terms and the current settings store are shared by the whole process, so both
// SetUp and TearDown reset them; otherwise one test's loaded tables could satisfy the checks of
// the next.
class ContentRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClientVersion::Reset();
        localization::LocalizationManager::Reset();
        DataManager::Instance().Clear();
        DataManager::Instance().SetTableBytesSource(nullptr);
        m_Store = std::make_unique<engine::SettingsStore>(m_Settings.Path() / "settings.db");
        // The process holds only a plain pointer to this store, so the store has to outlive its
        // use as the current one; TearDown clears the pointer before the member is destroyed.
        engine::SettingsStore::SetCurrent(m_Store.get());
        m_Host.Start();
        // This has to come before the wait, because the probe request is sent through the HTTP
        // client of the context created here.
        UseAppFolder(GAME_APP_DIR);
        WaitUntilTheHostServes();
    }

    // The host's accept loop may start a moment after Start returns, and a stop before that moment
    // is missed by the HTTP library (the loop then never ends); one answered request shows it runs.
    void WaitUntilTheHostServes() {
        const auto probe = engine::HttpRequest::Get(m_Host.BaseUrl() + "/probe");
        m_Context->Http().Send(probe);
        // No frames run yet, so the requests are pumped by hand, for at most 500 turns.
        for (int i = 0; i < 500 && !probe->IsDone(); ++i)
            m_Context->Http().Pump(10);
        // The kind of answer does not matter, only that one came. Being an ASSERT inside a helper,
        // this ends the helper and not SetUp.
        ASSERT_TRUE(probe->IsDone()) << "the content host does not answer";
        // Clears the host's counts, so that the probe does not appear among the requests that the
        // tests compare.
        m_Host.Reset();
    }
    void TearDown() override {
        // The run goes before the context, since it may still have work open there, and the host
        // stops only after its client is gone.
        m_Run.reset();
        // The pump belongs to its game object; this pointer is only forgotten, not deleted.
        m_Pump = nullptr;
        m_Context.reset();
        m_Host.Stop();
        engine::SettingsStore::SetCurrent(nullptr);
        DataManager::Instance().Clear();
        ClientVersion::Reset();
        localization::LocalizationManager::Reset();
    }

    // Builds a new context on another app folder with the same cache folder. The old context is
    // reset before the new one is built, because a plain assignment would create the second while
    // the first still exists. It also drops the current run, which makes results returned by Run
    // invalid.
    void UseAppFolder(const std::filesystem::path& app) {
        m_Run.reset();
        m_Context.reset();
        engine::ContentSettings settings;
        settings.appFolder = app;
        settings.temporaryCacheFolder = m_Cache.Path();
        m_Context = std::make_unique<engine::ContentContext>(settings);
        // SetUp has already been here once when a test calls this again, so the existing pump is
        // kept instead of adding a second one.
        if (!m_Pump) {
            m_Pump = engine::GameObject::Create("ContentPump")->AddComponent<engine::ContentPump>();
            m_Pump->waitMs = 2;
        }
    }

    // The port is known only after the host has started, so the addresses are put together at call
    // time. The numbers in the file names, 1001, 5 and 17, are the versions that the tests expect
    // afterwards.
    CResultResourceServer Answer(const std::string& refs = "/refs/1001.refs") const {
        CResultResourceServer answer;
        answer.ServerGroupType = VRAX::Engine::NetworkCommon::EServerGroupType::Review;
        answer.RefsFileName = m_Host.BaseUrl() + refs;
        answer.AvFileName = m_Host.BaseUrl() + "/av/5.av";
        answer.LocalFileName = m_Host.BaseUrl() + "/loc/17.zip";
        return answer;
    }

    // Runs a content run to its end (at most 3000 frames).
    const ContentRunResult& Run(const CResultResourceServer& answer) {
        // Replacing the run destroys the former one together with its result. A reference from an
        // earlier call must therefore not be read after this line.
        m_Run = std::make_unique<ContentRun>(answer);
        m_Run->Start();
        for (int frame = 0; frame < 3000 && !m_Run->IsDone(); ++frame)
            m_Driver.Step();
        // This is an EXPECT because an ASSERT returns without a value, which a function with a
        // return type does not allow.
        EXPECT_TRUE(m_Run->IsDone()) << "the run did not finish in time";
        return m_Run->Result();
    }

    int Hits(const std::string& path) const { return m_Host.RequestCount(path); }

    engine::HeadlessDriver m_Driver;
    TempDir m_Cache;
    TempDir m_Settings;
    std::unique_ptr<engine::SettingsStore> m_Store;
    // Port 0 lets the system pick a free port, so several test processes can run side by side.
    servers::content::CContentHost m_Host{
        servers::content::CContentHostSettings{"127.0.0.1", 0, GAME_CONTENT_DIR}};
    std::unique_ptr<engine::ContentContext> m_Context;
    engine::ContentPump* m_Pump = nullptr;
    std::unique_ptr<ContentRun> m_Run;
};

TEST_F(ContentRunTest, FetchesCachesAndLoadsThenTheSecondRunFetchesNothing) {
    const ContentRunResult& first = Run(Answer());
    ASSERT_TRUE(first.Succeeded) << first.Failure;
    // One request for each file: the first try succeeds, and nothing is fetched twice.
    EXPECT_EQ(Hits("/refs/1001.refs"), 1);
    EXPECT_EQ(Hits("/av/5.av"), 1);
    EXPECT_EQ(Hits("/loc/17.zip"), 1);
    EXPECT_EQ(first.AssetListAttached, (std::vector<bool>{true, false})) << "the attached list v3, then v5";
    for (const char* file : {"1001.refs", "5.av", "17.zip"})
        EXPECT_TRUE(std::filesystem::exists(m_Cache.Path() / file)) << file;
    // The version is the number in the file name: /refs/1001.refs gives 1001, and likewise 5 and
    // 17 below.
    EXPECT_EQ(ClientVersion::RefVersion(), 1001);
    EXPECT_EQ(ClientVersion::RefFileName(), "1001");
    EXPECT_EQ(ClientVersion::ABVersion(), 5);
    EXPECT_EQ(ClientVersion::LocalizationVersion(), 17);
    EXPECT_TRUE(DataManager::Instance().IsLoadTable());
    EXPECT_EQ(DataManager::Instance().GetSkillRef(11)->Type, 11);
    EXPECT_EQ(localization::LocalizationManager::GetTermTranslation("TitleLoadingText"), "Loading...");
    EXPECT_EQ(localization::LocalizationManager::GetTermTranslation("UI/Button_OK"), "OK");

    // The count is taken here and compared after the second run, so a request of any kind would
    // show, not just one for the three known paths.
    const int before = m_Host.TotalRequests();
    // Tables, terms and version values are dropped while the cache folder stays, so the second run
    // has to find its content on disk.
    localization::LocalizationManager::Reset();
    DataManager::Instance().Clear();
    ClientVersion::Reset();
    const ContentRunResult& second = Run(Answer());
    ASSERT_TRUE(second.Succeeded) << second.Failure;
    EXPECT_EQ(m_Host.TotalRequests(), before) << "everything came from the cache";
    EXPECT_EQ(ClientVersion::RefFileName(), "1001");
    EXPECT_EQ(ClientVersion::LocalizationVersion(), 17);
    EXPECT_EQ(localization::LocalizationManager::GetTermTranslation("UI/Button_OK"), "OK");
    EXPECT_EQ(DataManager::CachedTableFile(), m_Cache.Path() / "1001.refs")
        << "the tables came from the cache";
}

TEST_F(ContentRunTest, TheAttachedCopyIsTakenWhenTheVersionsMatch) {
    const TempDir app;
    // The test works on a copy, because it changes the version file and adds an archive, and the
    // shared app folder must stay as it is.
    std::filesystem::copy(GAME_APP_DIR, app.Path(), std::filesystem::copy_options::recursive);
    // The first number is the attached table version, here equal to the 1001 of the answer; the
    // second is the attached asset version 3, still behind the answer's 5.
    WriteText(app.Path() / "resources" / "Android.txt", "1001,3");
    std::filesystem::copy_file(std::filesystem::path(GAME_CONTENT_DIR) / "1001.refs",
                               app.Path() / "1001.refs");
    // SetUp built its context on the unchanged app folder, so a new one is needed before the run.
    UseAppFolder(app.Path());
    const ContentRunResult& result = Run(Answer());
    ASSERT_TRUE(result.Succeeded) << result.Failure;
    EXPECT_EQ(Hits("/refs/1001.refs"), 0);
    EXPECT_EQ(ClientVersion::RefFileName(), "0") << "an attached copy names no cached file";
    EXPECT_FALSE(std::filesystem::exists(m_Cache.Path() / "1001.refs")) << "nothing is written";
    EXPECT_FALSE(DataManager::CachedTableFile());
    EXPECT_TRUE(DataManager::Instance().GetMapRef(1)) << "the built-in table is loaded";
}

TEST_F(ContentRunTest, OneFailedTryIsRetriedAndTwoEndTheRun) {
    // The host fails the first request and answers the second, which makes two hits and a
    // successful run.
    m_Host.FailFirst("/refs/1001.refs", 1);
    const ContentRunResult& retried = Run(Answer());
    EXPECT_TRUE(retried.Succeeded) << retried.Failure;
    EXPECT_EQ(Hits("/refs/1001.refs"), 2);

    // Without this the second run would find the good file of the first one and send no request.
    std::filesystem::remove(m_Cache.Path() / "1001.refs");
    std::filesystem::remove(m_Cache.Path() / "5.av");
    // Restarts the request counts, so the 2 expected below belongs to the second run alone.
    m_Host.Reset();
    m_Host.FailFirst("/refs/1001.refs", 2);
    DataManager::Instance().Clear();
    std::vector<std::pair<int, float>> progress;
    // The steps of Run are written out here because the progress handler has to be attached after
    // Start and before the first frame.
    m_Run = std::make_unique<ContentRun>(Answer());
    m_Run->Start();
    m_Run->Versions()->m_eventProcessing = [&progress](VersionManager::VersionType type, float rate) {
        progress.emplace_back(static_cast<int>(type), rate);
    };
    for (int frame = 0; frame < 3000 && !m_Run->IsDone(); ++frame)
        m_Driver.Step();
    ASSERT_TRUE(m_Run->IsDone());
    EXPECT_FALSE(m_Run->Result().Succeeded);
    EXPECT_FALSE(m_Run->Result().VersionListsSucceeded);
    // The second failure uses up the tries, so there is no third request even though the host
    // would now answer it.
    EXPECT_EQ(Hits("/refs/1001.refs"), 2);
    EXPECT_EQ(Hits("/av/5.av"), 0) << "the run stopped at the table file";
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::pair<int, float>{0, 0.0f})) << "progress (None, 0) before the end";
    EXPECT_FALSE(DataManager::Instance().IsLoadTable());
    EXPECT_FALSE(std::filesystem::exists(m_Cache.Path() / "1001.refs"));
}

TEST_F(ContentRunTest, CorruptCachedFilesAreDeletedAndFetchedAgain) {
    // A complete run fills the cache, so that there are real files to spoil.
    ASSERT_TRUE(Run(Answer()).Succeeded);
    for (const char* file : {"1001.refs", "5.av", "17.zip"})
        WriteText(m_Cache.Path() / file, "garbage");
    // The version values are left as they are, so they still claim 1001, 5 and 17. Only looking
    // into the files can reveal that the content is bad.
    m_Host.Reset();
    localization::LocalizationManager::Reset();
    DataManager::Instance().Clear();
    const ContentRunResult& result = Run(Answer());
    ASSERT_TRUE(result.Succeeded) << result.Failure;
    EXPECT_EQ(Hits("/refs/1001.refs"), 1);
    EXPECT_EQ(Hits("/av/5.av"), 1);
    EXPECT_EQ(Hits("/loc/17.zip"), 1);
    // Comparing with the host's own file shows that the garbage was replaced by the full content,
    // which a mere existence check would not.
    EXPECT_EQ(ReadAll(m_Cache.Path() / "1001.refs"),
              ReadAll(std::filesystem::path(GAME_CONTENT_DIR) / "1001.refs"));
    EXPECT_EQ(ReadAll(m_Cache.Path() / "17.zip"),
              ReadAll(std::filesystem::path(GAME_CONTENT_DIR) / "loc/17.zip"));
    EXPECT_EQ(localization::LocalizationManager::GetTermTranslation("TitleLoadingText"), "Loading...");
}

TEST_F(ContentRunTest, CachedFilesCutToNothingCountAsMissingAndAreFetchedAgain) {
    ASSERT_TRUE(Run(Answer()).Succeeded);
    for (const char* file : {"1001.refs", "5.av", "17.zip"})
        WriteText(m_Cache.Path() / file, "");
    m_Host.Reset();
    localization::LocalizationManager::Reset();
    DataManager::Instance().Clear();
    // Unlike the garbage test, the version values are dropped too, so the run starts from nothing
    // but the empty files.
    ClientVersion::Reset();
    const ContentRunResult& result = Run(Answer());
    ASSERT_TRUE(result.Succeeded) << result.Failure;
    EXPECT_EQ(Hits("/refs/1001.refs"), 1);
    EXPECT_EQ(Hits("/av/5.av"), 1);
    EXPECT_EQ(ReadAll(m_Cache.Path() / "1001.refs"),
              ReadAll(std::filesystem::path(GAME_CONTENT_DIR) / "1001.refs"));
    EXPECT_EQ(ReadAll(m_Cache.Path() / "5.av"), ReadAll(std::filesystem::path(GAME_CONTENT_DIR) / "av/5.av"));
    EXPECT_EQ(DataManager::CachedTableFile(), m_Cache.Path() / "1001.refs");
    EXPECT_EQ(DataManager::Instance().GetSkillRef(11)->Type, 11);

    // An empty table file found at start is no cached table either.
    DataManager::Instance().Clear();
    WriteText(m_Cache.Path() / "1001.refs", "");
    // The query itself does the tidying: asking for the cached table finds the empty file, reports
    // none and removes it.
    EXPECT_FALSE(DataManager::CachedTableFile());
    EXPECT_FALSE(std::filesystem::exists(m_Cache.Path() / "1001.refs"));
}

TEST_F(ContentRunTest, ABodyThatIsNoArchiveIsNeverCached) {
    // The host answers normally but with six bytes of markup, so the fault shows only when the
    // body is opened as an archive.
    m_Host.ServeBytes("/refs/1001.refs", {'<', 'h', 't', 'm', 'l', '>'});
    const ContentRunResult& result = Run(Answer());
    EXPECT_FALSE(result.Succeeded);
    EXPECT_EQ(Hits("/refs/1001.refs"), 2) << "a bad body counts as a failed try";
    EXPECT_FALSE(std::filesystem::exists(m_Cache.Path() / "1001.refs"));
}

TEST_F(ContentRunTest, ACachedTableThatFailsToLoadIsDeletedAndReported) {
    // The version, the stored name and the file are set by hand, since a full run would not leave
    // a broken table behind. The name 7 leads to 7.refs in the cache folder.
    ClientVersion::SetRefVersion(7);
    ClientVersion::SetRefFileName("7");
    WriteText(m_Cache.Path() / "7.refs", "not an archive");
    const auto result = DataManager::Instance().Load();
    EXPECT_FALSE(result);
    EXPECT_FALSE(DataManager::Instance().IsLoadTable());
    EXPECT_FALSE(std::filesystem::exists(m_Cache.Path() / "7.refs"));
    // The version goes back to 0 together with the deleted file; that is what lets the next load
    // turn to the built-in table.
    EXPECT_EQ(ClientVersion::RefVersion(), 0);
    EXPECT_TRUE(DataManager::Instance().Load()) << "the next load takes the built-in table";
    EXPECT_TRUE(DataManager::Instance().GetMapRef(2));

    DataManager::Instance().Clear();
    ClientVersion::SetRefVersion(7);
    // Followed as a path, this name would leave the cache folder.
    ClientVersion::SetRefFileName("../7");
    EXPECT_FALSE(DataManager::CachedTableFile()) << "a stored name that is not a number is never a path";
}

TEST_F(ContentRunTest, TheLocalisationCallbackComesOnceOnEveryPath) {
    struct Case {
        const char* Name;
        std::string Url;
        // The host is not reset between the cases, so the number is a running total: 0 after the
        // first case and 1 from the second on.
        int Expected404;  // requests of the missing archive so far
        std::int32_t Version;
        bool Imported;
    };
    m_Host.SetNotFound("/loc/404.zip");
    m_Host.ServeBytes("/loc/18.zip", {'<', 'h', 't', 'm', 'l', '>'});
    const std::vector<Case> cases = {
        {"empty URL", "", 0, -1, false},
        {"HTTP error", m_Host.BaseUrl() + "/loc/404.zip", 1, -1, false},
        {"a query on the URL", m_Host.BaseUrl() + "/loc/17.zip?lang=en", 1, 17, true},
        {"a body that is no archive", m_Host.BaseUrl() + "/loc/18.zip", 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts from -1, so a version of 17 can only come from the current case, and -1
        // afterwards means that nothing was imported. The case with a query still gives 17, so the
        // text after the question mark is not part of the file name.
        ClientVersion::SetLocalizationVersion(-1);
        localization::LocalizationManager::Reset();
        int calls = 0;
        // The callback writes to a local counter by reference, so this case has to see it arrive
        // before the counter goes out of scope.
        LocalVersionChecker::Instance()->CheckLocalizationVersion(c.Url, [&calls] { ++calls; });
        for (int frame = 0; frame < 2000 && calls == 0; ++frame)
            m_Driver.Step();
        // The loop ends with the first callback; three more frames give a second one the chance to
        // show up and break the count of 1.
        m_Driver.StepFrames(3);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(Hits("/loc/404.zip"), c.Expected404);
        EXPECT_EQ(ClientVersion::LocalizationVersion(), c.Version);
        EXPECT_EQ(localization::LocalizationManager::Source().HasTerm("TitleLoadingText"), c.Imported);
    }
    EXPECT_FALSE(std::filesystem::exists(m_Cache.Path() / "18.zip"))
        << "a body that does not open is never cached";
    // An archive that is not in the cache has local version 0.
    EXPECT_EQ(LocalVersionChecker::GetLocalVersion(m_Host.BaseUrl() + "/loc/18.zip"), 0);
}

TEST_F(ContentRunTest, SimulationVersionsComeFromTheBuiltInTable) {
    // The component is created on an object of its own, without a content run, so the values below
    // come from the app folder alone.
    VersionManager* versions = engine::GameObject::Create("Versions")->AddComponent<VersionManager>();
    EXPECT_EQ(versions->QuantumSvnVersion(), "3-2");
    EXPECT_EQ(versions->GetQuantumVersion(1, false), "3");
    EXPECT_EQ(versions->GetQuantumVersion(2, true), "2-1");
    // A number that is not in the table gives "0" instead of failing.
    EXPECT_EQ(versions->GetQuantumVersion(99, false), "0");
    EXPECT_EQ(versions->RefsData().attached, 0);
    EXPECT_EQ(versions->AssetData().attached, 3);
    EXPECT_EQ(versions->GetAssetFileVersion(true), 3);
    // This value is static and outlives the component, which is why the last line of the test
    // clears it again.
    VersionManager::RelayAppVersion = "1.2";
    // With true the built-in version 3 is used although the relay version is set; with false the
    // relay version 1.2 takes its place.
    versions->LoadQuantumVersion(true);
    EXPECT_EQ(versions->QuantumVersion(), "3") << "the text version, when asked for";
    versions->LoadQuantumVersion(false);
    EXPECT_EQ(versions->QuantumVersion(), "1.2");
    VersionManager::RelayAppVersion.clear();
}

}  // namespace
}  // namespace client
