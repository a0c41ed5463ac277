/*
 * Tests four loaders that sit on top of the asset manager: a progress checker, a post loader fed
 * by script data, an in-game preloader and an image component. Each test begins with a fresh run
 * and the sample bundle lists, asks for assets by bundle and asset name joined with ^ or by bundle
 * name alone, and then steps the driver, since a download takes frames to finish. Results are read
 * from the manager's queues and pending requests and from the loaders' own public lists. A
 * recurring concern is lifetime: a loader that was cleared or destroyed must leave no callback
 * behind in the manager.
 */
#include <gtest/gtest.h>

#include <map>

#include "client/content/AssetBundleData.h"
#include "client/content/AssetLoaderBases.h"
#include "client/content/AssetLoaderImage.h"
#include "client/content/ResourceManager.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIPanel.h"
#include "tests/client/content/assets/AssetManagerFixture.h"

using VRAXAssets::AssetDownloadChecker;
using VRAXAssets::BaseAssetLoaderIngames;
using VRAXAssets::Bits;
using VRAXAssets::MakeCallback;
using VRAXAssets::SaveFlag;

namespace loader_test {

// A component whose fields name assets that the bundles of the sample set hold.
class PostSample final : public engine::Component {
public:
    VRAXAssets::TextureRef icon;
    VRAXAssets::TextureRef iconTwin;  // the same name as `icon`: answered by the same load
    VRAXAssets::AudioClipRef click;
    VRAXAssets::AnimationClipRef idle;
    VRAXAssets::TextureRef builtin;  // from the built-in resources
    VRAXAssets::TextureRef noPath;   // from the built-in resources, but it has no path there
    VRAXAssets::FontRef font;        // no bundle load exists for fonts
    VRAXAssets::TextureRef unnamed;  // the loader knows no bundle name for it
    // Each element is recorded on its own, so the two elements of the sample document add two
    // records; with the eight single fields that makes the ten records counted in the post-load
    // test.
    VRAXAssets::ScriptList<VRAXAssets::TextureRef> icons;
};

// The loader of a game: which names come from which bundle, and which from the built-in resources.
class SampleLoader final : public VRAXAssets::BaseAssetLoaderWithScriptData {
public:
    // Turns a recorded name into the bundle^asset form. A name outside the table gives an empty
    // string, and the loader then drops the record. Title_Font does have an entry, so the font is
    // dropped for its kind and not for want of a bundle name.
    std::string GetPostAssetFileNameFormat(const VRAXAssets::ScriptValueType&,
                                           const std::string& res_name) override {
        static const std::map<std::string, std::string> names{{"Icon_Boots", "icons_extra^Icon_Boots"},
                                                              {"Icon_Shield", "icons_extra^Icon_Shield"},
                                                              {"Click", "sounds^Click"},
                                                              {"Head_Idle", "costume_head^Head_Idle"},
                                                              {"Title_Font", "fonts^Title_Font"}};
        const auto found = names.find(res_name);
        return found == names.end() ? std::string() : found->second;
    }
    // The prefix sends both DefaultIcon and DefaultMissing to the built-in resources, so neither
    // needs an entry in the bundle table above.
    bool IsLoadFromResourcesDirectly(const VRAXAssets::ScriptValueType&,
                                     const std::string& res_name) override {
        return res_name.starts_with("Default");
    }
    // An empty path means there is nothing to load. DefaultMissing gets one here, and its record
    // is dropped without holding up the others.
    std::string GetPostAssetFilePathInResources(const VRAXAssets::ScriptValueType&,
                                                const std::string& res_name) override {
        return res_name == "DefaultIcon" ? "DefaultObject/UI/DefaultIcon" : "";
    }
    // A count instead of a flag, so that a second completion would show. Tests also read 0 from it
    // to see that a cleared load does not complete.
    void CompletePostLoad() override { ++completed; }
    int completed = 0;
};

// Counts the panel refreshes that the image loader asks for.
class PanelRefreshes final : public engine::Behaviour {
public:
    // Returns true only for the refresh message, matched by its exact name; any other message
    // leaves the count as it is.
    bool OnMessage(std::string_view name, const std::any&) override {
        if (name != "FillAllDrawCalls") return false;
        ++count;
        return true;
    }
    int count = 0;
};

}  // namespace loader_test

namespace {

using namespace loader_test;

// The field names given here are the keys used in the sample document, so the two must change
// together. It runs before each test, so the registry meets the same component again when several
// tests share a process.
void RegisterPostSample() {
    VRAXAssets::ScriptTypeRegistry::Instance()
        .Component<PostSample>("PostSample")
        .Field("icon", &PostSample::icon)
        .Field("iconTwin", &PostSample::iconTwin)
        .Field("click", &PostSample::click)
        .Field("idle", &PostSample::idle)
        .Field("builtin", &PostSample::builtin)
        .Field("noPath", &PostSample::noPath)
        .Field("font", &PostSample::font)
        .Field("unnamed", &PostSample::unnamed)
        .Field("icons", &PostSample::icons);
}

// A list is written as an object keyed by index. Icon_Boots appears three times, in icon, in
// iconTwin and as element 1 of icons, which lets a test check that one loaded asset ends up in all
// three places.
constexpr const char* kPostDocument =
    R"({"PostSample": {"pos": "0", "data": {"icon": "Icon_Boots", "iconTwin": "Icon_Boots", "click": "Click",
        "idle": "Head_Idle", "builtin": "DefaultIcon", "noPath": "DefaultMissing", "font": "Title_Font",
        "unnamed": "Nowhere", "icons": {"0": "Icon_Shield", "1": "Icon_Boots"}}}})";

class LoaderBasesTest : public content_test::AssetManagerFixture {
protected:
    // The component type has to be registered before CheckScriptData reads a document that names
    // it, so doing it here covers every test that uses a scripted root.
    void SetUp() override {
        RegisterPostSample();
        StartHost();
        StartRun();
        VRAXAssets::ResourceManager::Clear();  // its path cache lives for the process
        LoadSampleLists();
    }
    void TearDown() override { VRAXAssets::ResourceManager::Clear(); }
    // A root whose bundle data adds a PostSample from `document`.
    engine::GameObject* ScriptedRoot(const std::string& document) {
        // The object puts itself into objLists as the only entry. PostSample is not on it yet: it
        // appears when CheckScriptData reads the document, so a test has to call that before it
        // asks for the component.
        engine::GameObject* root = engine::GameObject::Create("Scripted");
        auto* data = root->AddComponent<VRAXAssets::AssetBundleEtcData>();
        data->objLists.emplace_back(root);
        data->ScriptData = document;
        return root;
    }
    // The returned callback keeps a reference, so the vector has to live until the last report
    // that can reach it.
    std::function<void(float)> Into(std::vector<float>& values) {
        return [&values](float value) { values.push_back(value); };
    }
    // Queues the download of `name`'s bundle without stepping.
    void Queue(const std::string& name) {
        // The answer is ignored, because the tests need only the pending download that this
        // request creates for a checker to find.
        m_manager->LoadImage(name, Bits(SaveFlag::Global),
                             MakeCallback<bool, const std::string&, engine::AssetHandle>(
                                 [](bool, const std::string&, const engine::AssetHandle&) {}));
    }
    // Looks through both waiting queues and then at the running download, since a bundle may be in
    // any of these places. The name is compared exactly, case included. Zero can mean that nobody
    // has subscribed or that no download of the bundle exists, so a test that relies on zero
    // should first have seen a higher count.
    std::size_t ProgressSubscribers(const std::string& bundle) const {
        for (const auto* queue : {&m_manager->BundlesToDownload(), &m_manager->BundlesToDownloadFirst()})
            for (const auto& data : *queue)
                if (data->bundleName == bundle) return data->callbackProgress.size();
        if (m_manager->ActivatedDownload() && m_manager->ActivatedDownload()->bundleName == bundle)
            return m_manager->ActivatedDownload()->callbackProgress.size();
        return 0;
    }
};

// ---- AssetDownloadChecker ----------------------------------------------------------------------------

TEST_F(LoaderBasesTest, CheckerReportsOneAtOnceWhenNothingIsToBeAwaited) {
    // With an empty list there is no download that could ever report, so the 1.0 has to come
    // within the call; a caller waiting for it would otherwise wait for good.
    AssetDownloadChecker checker;
    std::vector<float> values;
    checker.CheckPreloadState({}, Into(values));
    EXPECT_EQ(values, (std::vector<float>{1.0f}));
    EXPECT_FALSE(checker.IsProcessing());

    // A bundle with no pending download is not tracked either.
    values.clear();
    checker.CheckPreloadState({"icons_extra^Icon_Boots"}, Into(values));
    EXPECT_EQ(values, (std::vector<float>{1.0f}));
    EXPECT_FALSE(checker.IsProcessing());

    // A pending download of a bundle that is already in the cache is skipped.
    Queue("icons_extra^Icon_Boots");
    ASSERT_TRUE(StepUntilIdle());
    // The first download has left the bundle in the cache, and a new run lets the same bundle be
    // queued once more. The checker now meets a download that is pending and cached at the same
    // time; the IsPreCached assertion makes sure that this is really the case under test.
    StartRun();
    LoadSampleLists();
    Queue("icons_extra^Icon_Boots");
    ASSERT_TRUE(m_manager->IsPreCached("icons_extra"));
    AssetDownloadChecker cached;
    values.clear();
    cached.CheckPreloadState({"icons_extra^Icon_Boots"}, Into(values));
    EXPECT_EQ(values, (std::vector<float>{1.0f}));
    EXPECT_FALSE(cached.IsProcessing());
    EXPECT_TRUE(cached.m_dicBundleNamesToLoad.empty());
    // The checker ignored the queued request, but the manager still has it, so it is run to its
    // end before the test is over.
    ASSERT_TRUE(StepUntilIdle());
}

TEST_F(LoaderBasesTest, CheckerAveragesTrackedBundlesAndClearsItselfAtOne) {
    Queue("icons_extra^Icon_Boots");
    Queue("fx^Burst_Base");
    AssetDownloadChecker checker;
    std::vector<float> values;
    // Three names but two bundles: the last name differs from the first only in its case and its
    // asset, so both fall under icons_extra and the average is taken over two entries, not three.
    checker.CheckPreloadState({"icons_extra^Icon_Boots", "fx^Burst_Base", "ICONS_EXTRA^Icon_Shield"},
                              Into(values));
    EXPECT_TRUE(checker.IsProcessing());
    EXPECT_EQ(checker.m_dicBundleNamesToLoad.size(), 2u);  // one entry a bundle, by its lower-cased name
    EXPECT_TRUE(values.empty());
    const std::size_t attached = ProgressSubscribers("fx");
    EXPECT_EQ(attached, 1u);

    // Each report is the mean over the two tracked bundles, where one not heard from counts as 0:
    // (0.5 + 0) / 2 = 0.25, then (0.5 + 1) / 2 = 0.75. The untracked name changes no entry but
    // still causes a report, hence 0.75 twice. Once both entries stand at 1 the mean is 1.0, and
    // that ends the tracking.
    checker.OnAssetProgress("icons_extra", 0.5f);
    checker.OnAssetProgress("fx", 1.0f);
    checker.OnAssetProgress("untracked", 0.3f);  // stores nothing
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.75f, 0.75f}));
    EXPECT_TRUE(checker.IsProcessing());
    checker.OnAssetProgress("icons_extra", 1.0f);
    EXPECT_EQ(values.back(), 1.0f);
    EXPECT_FALSE(checker.IsProcessing());
    EXPECT_TRUE(checker.m_dicBundleNamesToLoad.empty());
    EXPECT_EQ(ProgressSubscribers("fx"), 0u);  // detached

    // Cleared: the downloads that follow reach it no more.
    ASSERT_TRUE(StepUntilIdle());
    // Still the four reports made by hand above: the real downloads have run to their end by now
    // without adding a fifth.
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(LoaderBasesTest, CheckerFollowsRealDownloadsToOneAndAGoneCheckerIsDetached) {
    Queue("icons_extra^Icon_Boots");
    Queue("texts^Notice");
    // Declared before the checker so that it is destroyed after it; the checker's callback writes
    // into this vector.
    std::vector<float> values;
    AssetDownloadChecker checker;
    checker.CheckPreloadState({"icons_extra^Icon_Boots", "texts^Notice"}, Into(values));
    {
        // This checker leaves its scope before any frame has run, while the download of texts is
        // still pending. Its destructor has to take its callback off that download, as the count
        // going from 2 to 1 shows. A callback left there would run on a dead object once the
        // stepping starts.
        AssetDownloadChecker gone;
        gone.CheckPreloadState({"texts^Notice"}, [](float) { ADD_FAILURE() << "a gone checker was called"; });
        EXPECT_EQ(ProgressSubscribers("texts"), 2u);
    }
    EXPECT_EQ(ProgressSubscribers("texts"), 1u);
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_FALSE(values.empty());
    // Sorted means here that the average never falls from one report to the next; equal neighbours
    // pass, as a report may repeat a value.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 1.0f);
    EXPECT_FALSE(checker.IsProcessing());
}

// ---- BaseAssetLoaderWithScriptData ---------------------------------------------------------------

TEST_F(LoaderBasesTest, PostLoadPutsEveryRecordedAssetIntoPlaceOneLoadAName) {
    engine::GameObject* root = ScriptedRoot(kPostDocument);
    SampleLoader loader;
    // CheckScriptData adds the component and records the names to load. LoadPostAsset then works
    // through those records, so it has to come second.
    ASSERT_TRUE(loader.CheckScriptData({root}));
    auto* sample = root->GetComponent<PostSample>();
    ASSERT_TRUE(sample);
    ASSERT_EQ(loader.m_listPostAssetInfo.size(), 10u);

    loader.LoadPostAsset(true, Bits(SaveFlag::Global), true);
    // The built-in resource is in place at once; the record without a path is dropped.
    EXPECT_EQ(sample->builtin.asset, VRAXAssets::ResourceManager::Load("DefaultObject/UI/DefaultIcon", true));
    EXPECT_FALSE(sample->noPath.asset);
    ASSERT_TRUE(loader.m_activatedPostAssetInfo);
    EXPECT_EQ(loader.m_post_asset_filename, "icons_extra^Icon_Boots");
    // Ten records less three: the built-in icon is done, the one without a path is dropped, and
    // the first bundle record has left the list to become the active one.
    EXPECT_EQ(loader.m_listPostAssetInfo.size(), 7u);
    EXPECT_TRUE(loader.m_bPostAsyncLoad);
    EXPECT_TRUE(loader.m_bPostLoadFirst);
    EXPECT_EQ(loader.completed, 0);

    ASSERT_TRUE(StepUntil([&] { return loader.completed > 0; }));
    // Two more frames give a wrongly repeated completion time to show up before the count is
    // checked.
    m_driver->StepFrames(2);
    EXPECT_EQ(loader.completed, 1);
    ASSERT_TRUE(sample->icon.asset);
    EXPECT_EQ(sample->icon.asset->Name(), "Icon_Boots");
    // The handles are compared and not just the names, which shows that both fields share one
    // loaded asset.
    EXPECT_EQ(sample->iconTwin.asset, sample->icon.asset);
    ASSERT_TRUE(sample->click.asset);
    EXPECT_EQ(sample->click.asset->Type(), engine::AssetType::AudioClip);
    ASSERT_TRUE(sample->idle.asset);
    EXPECT_EQ(sample->idle.asset->Type(), engine::AssetType::AnimationClip);
    EXPECT_FALSE(sample->font.asset);     // dropped: no bundle load answers a font
    EXPECT_FALSE(sample->unnamed.asset);  // dropped: no bundle name
    ASSERT_EQ(sample->icons.size(), 2u);  // the elements land at their indexes
    ASSERT_TRUE(sample->icons[0].asset);
    EXPECT_EQ(sample->icons[0].asset->Name(), "Icon_Shield");
    EXPECT_EQ(sample->icons[1].asset, sample->icon.asset);
    EXPECT_FALSE(loader.m_activatedPostAssetInfo);
    EXPECT_TRUE(loader.m_listPostAssetInfo.empty());
    EXPECT_TRUE(m_manager->PendingRequests().empty());
}

TEST_F(LoaderBasesTest, PostLoadWaitsForTheRealTextureAfterADefaultDelivery) {
    engine::GameObject* root =
        ScriptedRoot(R"({"PostSample": {"pos": "0", "data": {"icon": "Icon_Boots"}}})");
    SampleLoader loader;
    ASSERT_TRUE(loader.CheckScriptData({root}));
    loader.LoadPostAsset(true, Bits(SaveFlag::Global), false);
    ASSERT_TRUE(loader.m_activatedPostAssetInfo);
    // This texture is made by hand and passed to the callback with success and with the very name
    // being awaited. Among the arguments only the asset itself can tell the loader that its own
    // load has not been answered yet.
    const auto stand_in = std::make_shared<engine::ContentAsset>("Stand_In", engine::AssetType::Texture2D,
                                                                 content_test::Bytes("{}"));
    loader.OnResTextureCallback(true, "icons_extra^Icon_Boots", stand_in);
    auto* sample = root->GetComponent<PostSample>();
    EXPECT_FALSE(sample->icon.asset);
    EXPECT_TRUE(loader.m_activatedPostAssetInfo);  // still waiting for its own load
    // The active record has outlived the early delivery, so the real load still finds the field it
    // belongs to. Had the record been used up, the icon would stay unset.
    ASSERT_TRUE(StepUntil([&] { return loader.completed > 0; }));
    ASSERT_TRUE(sample->icon.asset);
    EXPECT_EQ(sample->icon.asset->Name(), "Icon_Boots");
}

TEST_F(LoaderBasesTest, ClearingOrDestroyingAPostLoaderMidLoadWithdrawsIt) {
    engine::GameObject* root = ScriptedRoot(kPostDocument);
    {
        SampleLoader loader;
        ASSERT_TRUE(loader.CheckScriptData({root}));
        const auto* sample = root->GetComponent<PostSample>();
        loader.LoadPostAsset(true, Bits(SaveFlag::Ingame), true);
        ASSERT_TRUE(loader.m_activatedPostAssetInfo);
        // Clear has to undo all that LoadPostAsset set up: the active record, the remaining list,
        // the two options, the save flag and the reservation at the manager. With the reservation
        // still in place, the stepping below would deliver the icon to a loader that no longer
        // expects it.
        loader.Clear();
        EXPECT_FALSE(loader.m_activatedPostAssetInfo);
        EXPECT_TRUE(loader.m_post_asset_filename.empty());
        EXPECT_TRUE(loader.m_listPostAssetInfo.empty());
        EXPECT_FALSE(loader.m_bPostAsyncLoad);
        EXPECT_FALSE(loader.m_bPostLoadFirst);
        EXPECT_EQ(loader.m_nPostSaveFlag, 0);
        EXPECT_TRUE(m_manager->PendingRequests().empty());  // the reservation is withdrawn
        ASSERT_TRUE(StepUntilIdle());
        EXPECT_FALSE(sample->icon.asset);
        EXPECT_EQ(loader.completed, 0);
    }
    // A loader destroyed while its load runs is never called back.
    engine::GameObject* other = ScriptedRoot(kPostDocument);
    // Held by a pointer so that it can be destroyed between the start of the load and its answer.
    // Stepping on afterwards runs the download to its end with no loader there to receive it.
    auto loader = std::make_unique<SampleLoader>();
    ASSERT_TRUE(loader->CheckScriptData({other}));
    loader->LoadPostAsset(true, Bits(SaveFlag::Ingame), false);
    loader.reset();
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_FALSE(other->GetComponent<PostSample>()->icon.asset);
}

// ---- BaseAssetLoaderIngames ----------------------------------------------------------------------

TEST_F(LoaderBasesTest, IngameLoaderEndsOneFrameAfterTheLastArrival) {
    BaseAssetLoaderIngames loader;
    using Type = BaseAssetLoaderIngames::IngameAssetType;
    int ends = 0;
    // -1 marks a frame that has not been seen yet; the polling below relies on that sign to record
    // the arrival once.
    std::int64_t endFrame = -1, lastArrival = -1;
    loader.m_callbackEnd = [&] {
        ++ends;
        endFrame = engine::Time::FrameCount();
    };
    const std::int32_t ingame = Bits(SaveFlag::Ingame);
    loader.LoadAsset("icons_extra^Icon_Boots", Type::Texture, true, ingame, false);
    loader.LoadAsset("costume_head^Head_01", Type::GameObject, true, ingame, false);
    loader.LoadAsset("map_001", Type::Scene, true, ingame, false);
    // A name with @ puts its base bundle in front, so fx@burst is awaited as fx and then as
    // fx@burst. The four different requests thus give five awaited names, while the caching list
    // holds four records.
    loader.LoadAsset("fx@burst", Type::GameObject, false, ingame, false);  // awaits the base bundle too
    loader.LoadAsset("icons_extra^Icon_Boots", Type::Texture, true, ingame, false);  // already awaited
    EXPECT_EQ(loader.m_listPreDownload,
              (std::vector<std::string>{"icons_extra^Icon_Boots", "costume_head^Head_01", "map_001", "fx",
                                        "fx@burst"}));
    ASSERT_EQ(loader.m_listCaching.size(), 4u);
    std::vector<float> progress;
    loader.AttachProgress(Into(progress));
    EXPECT_TRUE(loader.m_progress.IsProcessing());

    ASSERT_TRUE(StepUntil([&] {
        // Notes the first frame in which no name is awaited any more; later frames no longer pass
        // the sign test. The end must come exactly one frame after it: if the list runs empty in
        // frame 40, the callback has to be seen in frame 41.
        if (lastArrival < 0 && loader.m_listPreDownload.empty()) lastArrival = engine::Time::FrameCount();
        return ends > 0;
    }));
    m_driver->StepFrames(3);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endFrame, lastArrival + 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0f);
    // The scene's record leaves with its arrival; the others stay until Clear.
    EXPECT_EQ(loader.m_listCaching.size(), 3u);
    // Clear drops the end callback together with the records, so a loader that is to be used again
    // needs a new callback first.
    loader.Clear();
    EXPECT_TRUE(loader.m_listCaching.empty());
    EXPECT_FALSE(loader.m_callbackEnd);
}

TEST_F(LoaderBasesTest, IngameLoaderStartsNothingForCachedEmptyOrUnknownNames) {
    {
        // Downloads the bundle and goes out of scope, so that the next run starts with the bundle
        // cached and with no loader left over from this one.
        BaseAssetLoaderIngames first;
        first.LoadAsset("icons_extra^Icon_Boots", BaseAssetLoaderIngames::IngameAssetType::Texture, false,
                        Bits(SaveFlag::Ingame), false);
        ASSERT_TRUE(StepUntilIdle());
    }
    StartRun();
    LoadSampleLists();
    BaseAssetLoaderIngames loader;
    using Type = BaseAssetLoaderIngames::IngameAssetType;
    bool ended = false;
    loader.m_callbackEnd = [&] { ended = true; };
    loader.LoadAsset("icons_extra^Icon_Boots", Type::Texture, true, Bits(SaveFlag::Ingame), false);  // cached
    loader.LoadAsset("", Type::Texture, true, Bits(SaveFlag::Ingame), false);
    loader.LoadAsset("^Icon_Boots", Type::Texture, true, Bits(SaveFlag::Ingame), false);  // no bundle name
    EXPECT_TRUE(loader.m_listPreDownload.empty());
    EXPECT_TRUE(loader.m_listCaching.empty());
    EXPECT_TRUE(m_manager->PendingRequests().empty());
    // A kind without a load awaits its name but starts nothing.
    loader.LoadAsset("fx^Burst_Base", Type::None, true, Bits(SaveFlag::Ingame), false);
    EXPECT_EQ(loader.m_listPreDownload, (std::vector<std::string>{"fx^Burst_Base"}));
    EXPECT_TRUE(loader.m_listCaching.empty());
    EXPECT_TRUE(m_manager->PendingRequests().empty());
    // Nothing will answer the name awaited for a kind without a load, so the list does not run
    // empty and the end callback stays silent however many frames pass.
    m_driver->StepFrames(3);
    EXPECT_FALSE(ended);
}

TEST_F(LoaderBasesTest, IngameLoaderClearWithdrawsItsLoadsAndPendingEnd) {
    BaseAssetLoaderIngames loader;
    using Type = BaseAssetLoaderIngames::IngameAssetType;
    int ends = 0;
    loader.m_callbackEnd = [&] { ++ends; };
    // One texture and one scene, both still unanswered when Clear is called, so it has to withdraw
    // two kinds of request and detach the progress checker as well.
    loader.LoadAsset("icons_extra^Icon_Boots", Type::Texture, true, Bits(SaveFlag::Ingame), false);
    loader.LoadAsset("map_001", Type::Scene, true, Bits(SaveFlag::Ingame), false);
    loader.AttachProgress([](float) {});
    loader.Clear();
    EXPECT_TRUE(loader.m_listPreDownload.empty());
    EXPECT_TRUE(loader.m_listCaching.empty());
    EXPECT_FALSE(loader.m_progress.IsProcessing());
    EXPECT_TRUE(m_manager->PendingRequests().empty());
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(ends, 0);

    // A pending end is one call, however often it is asked for, and Clear stops it.
    loader.m_callbackEnd = [&] { ++ends; };
    // The callback had to be set again because the Clear above dropped it. The end is put off to a
    // later frame, so nothing has happened when these calls return, and the second call joins the
    // one already waiting.
    loader.ExecuteEnd();
    loader.ExecuteEnd();
    EXPECT_EQ(ends, 0);
    m_driver->StepFrames(2);
    EXPECT_EQ(ends, 1);
    loader.ExecuteEnd();
    loader.Clear();
    m_driver->StepFrames(2);
    EXPECT_EQ(ends, 1);
}

// ---- AssetLoaderImage ----------------------------------------------------------------------------

class AssetLoaderImageTest : public LoaderBasesTest {
protected:
    // The image component is added last, when the widget already has its parent panel and its
    // UITexture, so both are in place whenever the component looks for them.
    void SetUp() override {
        LoaderBasesTest::SetUp();
        panel = engine::GameObject::Create("Panel");
        panel->AddComponent<ui::UIPanel>();
        refreshes = panel->AddComponent<PanelRefreshes>();
        widget = engine::GameObject::Create("Widget");
        widget->GetTransform()->SetParent(panel->GetTransform());
        texture = widget->AddComponent<ui::UITexture>();
        // A material is set beforehand so that a test can see it being taken away when a texture
        // is shown.
        texture->textureMaterial = std::make_shared<engine::Material>(nullptr);
        image = widget->AddComponent<VRAXAssets::AssetLoaderImage>();
    }
    engine::GameObject* panel = nullptr;
    engine::GameObject* widget = nullptr;
    PanelRefreshes* refreshes = nullptr;
    ui::UITexture* texture = nullptr;
    VRAXAssets::AssetLoaderImage* image = nullptr;
};

TEST_F(AssetLoaderImageTest, FindsItsTargetAndPanelAndShowsTheTexture) {
    EXPECT_EQ(image->texTarget.Get(), texture);
    EXPECT_EQ(image->m_objPanel.Get(), panel);

    // Pixel-perfect, refreshing the panel at once: the widget takes the texture's size.
    image->SetUIImageNoDefault("icons_extra^Icon_Boots", Bits(SaveFlag::Global), false, true, true);
    EXPECT_EQ(image->m_filename, "icons_extra^Icon_Boots");
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_TRUE(texture->mainTexture);
    EXPECT_EQ(texture->mainTexture->Width(), 32);
    EXPECT_EQ(texture->width, 32);
    EXPECT_EQ(texture->height, 32);
    EXPECT_EQ(refreshes->count, 1);
    EXPECT_FALSE(texture->textureMaterial);
    EXPECT_TRUE(widget->ActiveSelf());

    // A held texture is shown within the call; without the two options size and panel stay.
    texture->width = 7;
    // Icon_Shield comes from the same bundle as Icon_Boots, which is already loaded, so no
    // stepping is needed before the checks. The width of 7 set just before would be overwritten if
    // the widget still took the texture's size.
    image->SetUIImageNoDefault("icons_extra^Icon_Shield", Bits(SaveFlag::Global), false, false, false);
    ASSERT_TRUE(texture->mainTexture);
    EXPECT_EQ(texture->mainTexture->Name(), "Icon_Shield");
    EXPECT_EQ(texture->width, 7);
    EXPECT_EQ(refreshes->count, 1);

    // A missing texture hides the widget's object.
    image->SetUIImageNoDefault("icons^No_Such_Icon", Bits(SaveFlag::Global), false, false, false);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_FALSE(widget->ActiveSelf());
}

TEST_F(AssetLoaderImageTest, ClearOrANewRequestWithdrawsThePendingOne) {
    image->Clear(true);  // nothing requested: nothing happens
    image->SetUIImageNoDefault("icons_extra^Icon_Boots", Bits(SaveFlag::Global), false, false, false);
    // Replaces the first request before any frame has run. The two icons differ in width, 32 for
    // Icon_Boots and 64 for Icon_Sword, which tells the answers apart.
    image->SetUIImageNoDefault("icons^Icon_Sword", Bits(SaveFlag::Global), false, false, false);
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_TRUE(texture->mainTexture);
    EXPECT_EQ(texture->mainTexture->Width(), 64);  // only the second request was answered

    // Icon_Sword is on show here while a new request is waiting, so Clear has two things to
    // remove: the texture and the request. The stepping afterwards checks that no late answer
    // brings a texture back.
    image->SetUIImageNoDefault("fx^Burst_Base", Bits(SaveFlag::Global), false, false, false);
    image->Clear(true);
    EXPECT_TRUE(image->m_filename.empty());
    EXPECT_FALSE(texture->mainTexture);
    EXPECT_TRUE(m_manager->PendingRequests().empty());
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_FALSE(texture->mainTexture);

    // Without a target the answer changes nothing.
    engine::GameObject* bare = engine::GameObject::Create("Bare");
    auto* lone = bare->AddComponent<VRAXAssets::AssetLoaderImage>();
    // This object has neither a UITexture nor a panel above it, so both references stay empty, and
    // that must be no error. The request below asks for the texture's size and a panel refresh,
    // yet the object stays active and the other panel's count stays at 0.
    EXPECT_FALSE(lone->texTarget);
    EXPECT_FALSE(lone->m_objPanel);
    lone->SetUIImageNoDefault("icons^Icon_Sword", Bits(SaveFlag::Global), false, true, true);
    EXPECT_TRUE(bare->ActiveSelf());
    EXPECT_EQ(refreshes->count, 0);
}

}  // namespace
