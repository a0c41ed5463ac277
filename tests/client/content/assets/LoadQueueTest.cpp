/*
 * Follows bundles after their download, as assets are loaded from them, delivered to callbacks and
 * released. Requests for one bundle gather in a shared entry, which is served once the bundle is
 * open; later requests are mostly answered from the held bundle within the call. The first tests
 * disturb that path by cancelling, clearing from inside a callback or destroying the bundle, and
 * one releases bundles by flag. The parameterized tests then send every kind of request through
 * it, with synchronous and asynchronous loading.
 */
#include <gtest/gtest.h>

#include "platform/engine/Time.h"
#include "tests/client/content/assets/AssetManagerFixture.h"

using VRAXAssets::Bits;
using VRAXAssets::LoadKind;
using VRAXAssets::MakeCallback;
using VRAXAssets::SaveFlag;

namespace {

struct Calls {
    int count = 0;
    engine::AssetHandle asset;
};

class LoadQueueTest : public content_test::AssetManagerFixture {
protected:
    void SetUp() override {
        StartHost();
        StartRun();
        LoadSampleLists();
    }
    // `also` runs after the record is written, still inside the manager's delivery, which lets a
    // test call back into the manager at that point.
    VRAXAssets::delegateImageLoading Image(Calls& calls, const std::function<void()>& also = {}) {
        return MakeCallback<bool, const std::string&, engine::AssetHandle>(
            [&calls, also](bool, const std::string&, engine::AssetHandle asset) {
                ++calls.count;
                calls.asset = std::move(asset);
                if (also) also();
            });
    }
};

}  // namespace

TEST_F(LoadQueueTest, CancellingTheLastCallbackMidLoadStopsTheLoad) {
    Calls boots;
    // Kept in a variable because cancelling has to pass the same callback that was registered.
    const auto callback = Image(boots);
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Global), callback, {.UseAsyncLoad = true});
    // Asynchronous loading spreads the work over frames, leaving a moment when the load is active
    // but nothing has been delivered.
    ASSERT_TRUE(StepUntil([this] { return m_manager->ActivatedLoad() != nullptr; }));
    m_manager->CancelReserve(LoadKind::Image, "icons_extra^Icon_Boots", callback, {});
    EXPECT_FALSE(m_manager->ActivatedLoad());
    EXPECT_FALSE(m_manager->IsRoutineRunningByName("LoadAssets"));  // the bundle load runs nested in it
    // The cancelled load can no longer start its successor, so the next one must already be
    // scheduled. Without that, the request for the shield below would never be served.
    EXPECT_TRUE(m_manager->IsInvoking("IvkSetNextLoad"));
    EXPECT_TRUE(m_manager->PendingRequests().empty());
    // Lets frames pass so that a late delivery to the cancelled callback would be noticed.
    m_driver->StepFrames(3);
    EXPECT_EQ(boots.count, 0);
    // The next request is served again.
    Calls shield;
    m_manager->LoadImage("icons_extra^Icon_Shield", Bits(SaveFlag::Global), Image(shield),
                         {.UseAsyncLoad = true});
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(shield.count, 1);
}

TEST_F(LoadQueueTest, CallbacksMayRequestOrClearInsideADelivery) {
    Calls outer, inner;
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Global), Image(outer, [&] {
                             // Runs while the manager is still delivering the outer answer, so its
                             // request bookkeeping must stand being changed at that point.
                             m_manager->LoadImage("icons_extra^Icon_Shield", Bits(SaveFlag::Global),
                                                  Image(inner));
                         }));
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(outer.count, 1);
    EXPECT_EQ(inner.count, 1);  // the bundle is held by then: answered within the callback
    ASSERT_TRUE(inner.asset);

    // A callback that clears: the callbacks still waiting in the same delivery are dropped uncalled.
    Calls clearing, dropped;
    m_manager->LoadImage("fx^Burst_Base", Bits(SaveFlag::Global),
                         Image(clearing, [&] { m_manager->Clear(); }));
    // Shares the "fx" entry with the image request above, and the image is delivered first. Its
    // callback clears the manager, so this one is never called.
    m_manager->LoadMaterial("fx^Burst_Material", Bits(SaveFlag::Global), Image(dropped));
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(clearing.count, 1);
    EXPECT_EQ(dropped.count, 0);
    // Clear releases the held bundles as well as the requests, so icons_extra from the first half
    // is gone too.
    EXPECT_TRUE(m_manager->LoadedAssetBundles().empty());
}

TEST_F(LoadQueueTest, ABundleDestroyedMidLoadAnswersItsCallbacks) {
    Calls boots, shield;
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Global), Image(boots),
                         {.UseAsyncLoad = true});
    m_manager->LoadImage("icons_extra^Icon_Shield", Bits(SaveFlag::Global), Image(shield),
                         {.UseAsyncLoad = true});
    ASSERT_TRUE(StepUntil([this] { return m_manager->ActivatedLoad() != nullptr; }));
    // Destroys the bundle together with the objects loaded from it while both requests are still
    // waiting on it.
    m_manager->ActivatedLoad()->assetBundle->Unload(true);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(boots.count, 1);
    // The shield is still answered, with no asset, so its requester is not left waiting for a
    // bundle that no longer exists.
    EXPECT_EQ(shield.count, 1);
    EXPECT_FALSE(shield.asset);
    EXPECT_TRUE(m_manager->PendingRequests().empty());
}

TEST_F(LoadQueueTest, ReleaseByFlags) {
    Calls global, ingame, both;
    // This request and the next use one bundle with different flags, so icons_extra ends up held
    // as ingame | global, while "fx" is held as ingame alone.
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Ingame), Image(both));
    m_manager->LoadImage("icons_extra^Icon_Shield", Bits(SaveFlag::Global), Image(global));
    m_manager->LoadImage("fx^Burst_Base", Bits(SaveFlag::Ingame), Image(ingame));
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_TRUE(ingame.asset);
    m_manager->ClearIngameAssets();
    ASSERT_TRUE(m_manager->LoadedAssetBundles().contains("icons_extra"));
    // Clearing takes the ingame bit away and unloads a bundle when no flag remains: icons_extra
    // keeps global and stays, "fx" has nothing left and goes.
    EXPECT_EQ(m_manager->LoadedAssetBundles().at("icons_extra")->saveFlag, Bits(SaveFlag::Global));
    EXPECT_FALSE(m_manager->LoadedAssetBundles().contains("fx"));
    // The handle itself can still be used after the unload; it reports that its asset is dead.
    EXPECT_FALSE(ingame.asset->IsAlive());  // unloaded with the objects loaded from it
    EXPECT_TRUE(global.asset->IsAlive());

    // A keep list keeps what it names; the rest goes.
    m_manager->ClearAssets(std::vector<std::string>{"texts"});
    EXPECT_TRUE(m_manager->LoadedAssetBundles().empty());
    EXPECT_FALSE(global.asset->IsAlive());
}

namespace {

// One request of each kind, answered into the same record whatever the callback's shape.
struct KindRow {
    LoadKind kind;
    std::string name;
    std::optional<engine::AssetType> type;  // none for the scene, which delivers no asset
    std::string resource;                   // the asset's own name
};

struct Answer {
    int count = 0;
    // Stays -1 until the first answer, then holds the frame of the latest one.
    std::int64_t frame = -1;
    std::string name;
    engine::AssetHandle asset;
    std::optional<std::string> text;
    // Null both when no answer came and when the answer had no atlas; `count` tells the two apart.
    std::shared_ptr<const ui::UIAtlas> atlas;
};

class AllKindsTest : public content_test::AssetManagerFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        StartHost();
        StartRun();
        LoadSampleLists();
    }
    // Requests `row` with a callback that records into `answer`; `use_async` where the kind has it.
    void Request(const KindRow& row, Answer& answer, bool use_async) {
        const std::int32_t flag = Bits(SaveFlag::Global);
        // Shared by all the callback shapes. It captures `answer` by reference, so the record must
        // not move or go out of scope while the request is pending.
        auto note = [&answer](const std::string& name, engine::AssetHandle asset) {
            ++answer.count;
            answer.frame = engine::Time::FrameCount();
            answer.name = name;
            answer.asset = std::move(asset);
        };
        auto triple = MakeCallback<bool, const std::string&, engine::AssetHandle>(
            [note](bool, const std::string& name, engine::AssetHandle asset) {
                note(name, std::move(asset));
            });
        auto pair = MakeCallback<const std::string&, engine::AssetHandle>(note);
        switch (row.kind) {
            case LoadKind::Image:
                m_manager->LoadImage(row.name, flag, triple, {.UseAsyncLoad = use_async});
                break;
            case LoadKind::GameObject:
                m_manager->LoadGameObject(row.name, flag, triple, {.UseAsyncLoad = use_async});
                break;
            case LoadKind::Material:
                m_manager->LoadMaterial(row.name, flag, triple, {.UseAsyncLoad = use_async});
                break;
            // Sound and animation requests are made without the async option, so both parameter
            // values run the same call for them.
            case LoadKind::Sound:
                m_manager->LoadSound(row.name, flag, pair);
                break;
            case LoadKind::Ani:
                m_manager->LoadAni(row.name, flag, pair);
                break;
            case LoadKind::Atlas:
                m_manager->LoadAtlas(row.name, flag,
                                     MakeCallback<std::shared_ptr<const ui::UIAtlas>>(
                                         [note, &answer](std::shared_ptr<const ui::UIAtlas> atlas) {
                                             // This callback shape carries no name or asset, so
                                             // empty ones are passed just to record the count and
                                             // frame.
                                             note("", nullptr);
                                             answer.atlas = std::move(atlas);
                                         }),
                                     {.UseAsyncLoad = use_async});
                break;
            case LoadKind::Text:
                m_manager->LoadScriptInfo(row.name, flag,
                                          MakeCallback<const std::optional<std::string>&>(
                                              [note, &answer](const std::optional<std::string>& text) {
                                                  note("", nullptr);
                                                  answer.text = text;
                                              }),
                                          {.UseAsyncLoad = use_async});
                break;
            case LoadKind::Scene:
                m_manager->LoadScene(row.name, flag,
                                     MakeCallback<const std::string&>(
                                         [note](const std::string& name) { note(name, nullptr); }),
                                     {.UseAsyncLoad = use_async});
                break;
        }
    }
};

// icons_extra and costume_head each serve several kinds from one shared entry.
const std::vector<KindRow> kAllKinds = {
    {LoadKind::Image, "icons_extra^Icon_Boots", engine::AssetType::Texture2D, "Icon_Boots"},
    {LoadKind::Atlas, "icons_extra^UI_Icons", std::nullopt, "UI_Icons"},
    {LoadKind::GameObject, "costume_head^Head_01", engine::AssetType::GameObject, "Head_01"},
    {LoadKind::Material, "costume_head^Head_01_Mat", engine::AssetType::Material, "Head_01_Mat"},
    {LoadKind::Ani, "costume_head^Head_Idle", engine::AssetType::AnimationClip, "Head_Idle"},
    {LoadKind::Sound, "sounds^Click", engine::AssetType::AudioClip, "Click"},
    {LoadKind::Text, "texts^Notice", engine::AssetType::TextAsset, "Notice"},
    {LoadKind::Scene, "map_001", std::nullopt, ""},
};

}  // namespace

TEST_P(AllKindsTest, EveryKindIsAnsweredOnceFromSharedEntriesThenFromTheHeldBundle) {
    const bool useAsync = GetParam();
    // Sized up front because the callbacks keep references to the elements; growing the vector
    // later could move them and leave those references dangling.
    std::vector<Answer> answers(kAllKinds.size());
    std::vector<Answer> twins(kAllKinds.size());  // a second callback on the same name
    for (std::size_t i = 0; i < kAllKinds.size(); ++i) {
        Request(kAllKinds[i], answers[i], useAsync);
        Request(kAllKinds[i], twins[i], useAsync);
    }
    // Sixteen requests, eight kinds made twice, fold into one entry per bundle.
    ASSERT_EQ(m_manager->PendingRequests().size(), 5u);  // icons_extra, costume_head, sounds, texts, map_001
    ASSERT_TRUE(StepUntilIdle());
    for (std::size_t i = 0; i < kAllKinds.size(); ++i) {
        const KindRow& row = kAllKinds[i];
        SCOPED_TRACE(row.name);
        // A callback and its twin must receive the same result, each exactly once.
        for (const Answer* answer : {&answers[i], &twins[i]}) {
            EXPECT_EQ(answer->count, 1);
            if (row.kind == LoadKind::Text) {
                ASSERT_TRUE(answer->text);
                EXPECT_EQ(*answer->text, "notice text v5");
            } else if (row.kind == LoadKind::Atlas) {
                ASSERT_TRUE(answer->atlas);
                EXPECT_EQ(answer->atlas->Name(), row.resource);
            } else if (row.type) {
                // The scene has no type in its row and so skips this branch; its count and name
                // are checked instead.
                ASSERT_TRUE(answer->asset);
                EXPECT_EQ(answer->asset->Type(), *row.type);
                EXPECT_EQ(answer->asset->Name(), row.resource);
            }
        }
        if (row.kind == LoadKind::Image || row.kind == LoadKind::Sound || row.kind == LoadKind::Scene) {
            EXPECT_EQ(answers[i].name, row.name);  // the requested full name
        }
    }
    EXPECT_TRUE(m_manager->PendingRequests().empty());
    // A synchronous load serves an entry's kinds on one frame; an asynchronous one a frame apiece.
    const std::int64_t objectFrame = answers[2].frame, materialFrame = answers[3].frame;
    // Indices 2 and 3 are the GameObject and Material rows of kAllKinds, both served from
    // costume_head. Reordering that table means changing these indices too.
    if (useAsync) {
        EXPECT_NE(objectFrame, materialFrame);
    } else {
        EXPECT_EQ(objectFrame, materialFrame);
    }

    // The bundles are held now: every kind but the scene is answered within the call.
    std::vector<Answer> again(kAllKinds.size());
    for (std::size_t i = 0; i < kAllKinds.size(); ++i) {
        Request(kAllKinds[i], again[i], useAsync);
        // Checked before any frame is stepped, so a count of 1 means the answer came from inside
        // the call.
        EXPECT_EQ(again[i].count, kAllKinds[i].kind == LoadKind::Scene ? 0 : 1) << kAllKinds[i].name;
    }
    ASSERT_TRUE(StepUntilIdle());
    // back() is the scene because its row is the last one in kAllKinds.
    EXPECT_EQ(again.back().count, 1);  // the scene, a load later
}

// Runs each AllKindsTest twice, with false and true as the parameter, and names the variants
// "Sync" and "Async".
INSTANTIATE_TEST_SUITE_P(SyncAndAsync, AllKindsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Async" : "Sync";
                         });

TEST_P(AllKindsTest, AnAtlasLoadAnswersTheTemplatesAtlasOrNoneAndDropsWhatIsNoTemplate) {
    struct Case {
        std::string name;
        // Tells "answered without an atlas" (1) from "not answered" (0), as the atlas pointer is
        // null in both cases.
        int calls;
        bool atlas;
    };
    const Case cases[] = {
        {"icons_extra^UI_Icons", 1, true},     // a template carrying an atlas
        {"icons_extra^UI_Frame", 1, false},    // a template without one: answered with none
        {"icons_extra^Icon_Boots", 0, false},  // a texture, no template of that name: dropped
    };
    // All the cases name icons_extra, so the first one downloads it and the later ones find it
    // held.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer first, held;
        const KindRow row{LoadKind::Atlas, c.name, std::nullopt, ""};
        Request(row, first, GetParam());
        // The records belong to one pass of the loop, so everything must be settled before the
        // next pass begins.
        ASSERT_TRUE(StepUntilIdle());
        Request(row, held, GetParam());  // from the bundle held by now
        ASSERT_TRUE(StepUntilIdle());
        // Both requests must end alike: the outcome may not depend on whether the bundle was
        // already held.
        for (const Answer* answer : {&first, &held}) {
            EXPECT_EQ(answer->count, c.calls);
            EXPECT_EQ(answer->atlas != nullptr, c.atlas);
            if (answer->atlas) {
                EXPECT_EQ(answer->atlas->Name(), "UI_Icons");
                EXPECT_TRUE(answer->atlas->HasSprite("Icon_Boots"));
                EXPECT_TRUE(answer->atlas->HasSprite("Icon_Shield"));
                EXPECT_FALSE(answer->atlas->HasSprite("Icon_Sword"));
            }
        }
    }
    // The dropped requests must not leave an entry behind, even though their callbacks were never
    // called.
    EXPECT_TRUE(m_manager->PendingRequests().empty());
}
