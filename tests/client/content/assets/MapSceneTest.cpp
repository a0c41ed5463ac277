/*
 * Checks how map scenes are loaded, first through the map loader alone and then through the asset
 * manager. The loader starts an asynchronous load with activation held back, and the caller moves
 * it on by stepping frames and polling IsLoadComplete in turn. Once the scene is in, lights and
 * lightmaps are examined on its objects. The manager test is about how long a scene stays, which
 * depends on the save flag and on the records of the resource manager.
 */
#include <gtest/gtest.h>

#include "client/content/ObjectDocument.h"
#include "client/content/ResourceManager.h"
#include "client/content/SceneAssetBundleLightmaps.h"
#include "client/content/loaderMap.h"
#include "platform/engine/Scene.h"
#include "tests/client/content/assets/AssetManagerFixture.h"

using VRAXAssets::Bits;
using VRAXAssets::SaveFlag;

namespace {

class MapSceneTest : public content_test::AssetManagerFixture {
protected:
    void SetUp() override { StartRun(); }
    // Opens the map straight from the sample content, without the asset manager, and registers its
    // scenes so that the loader can find them by name. Registering another map replaces the bundle
    // held in m_bundle.
    void RegisterSampleMap(const std::string& name) {
        auto bytes = ReadContent("bundles/5/" + name);
        ASSERT_TRUE(bytes);
        std::string error;
        m_bundle = engine::AssetBundle::Open(std::move(*bytes), error);
        ASSERT_TRUE(m_bundle) << error;
        VRAXAssets::ObjectDocument::RegisterScenes(m_bundle);
    }
    engine::BundleHandle m_bundle;
};

TEST_F(MapSceneTest, LoadsWithActivationHeldCollectsLightsAndAppliesLightmaps) {
    for (const auto& [name, rooms] : {std::pair<std::string, int>{"map_001", 9}, {"map_002", 25}}) {
        RegisterSampleMap(name);
        VRAXAssets::loaderMap loader;
        VRAXAssets::loaderMap::LightList lights;
        loader.LoadAsync(name, &lights, "");
        EXPECT_EQ(loader.GetProgress(), 0.0f);
        EXPECT_FALSE(loader.IsLoadComplete());
        m_driver->Step();
        EXPECT_FLOAT_EQ(loader.GetProgress(), 0.9f);  // held: activation not allowed yet
        m_driver->Step();
        EXPECT_FLOAT_EQ(loader.GetProgress(), 0.9f);
        EXPECT_FALSE(engine::SceneManager::GetSceneByName(name));
        EXPECT_FALSE(loader.IsLoadComplete());  // the call that reaches 0.9 allows activation only
        // The poll just before has allowed activation, so this step brings the scene in. The step
        // before that poll changed nothing, which shows that frames alone do not finish the load:
        // the caller has to keep polling.
        m_driver->Step();
        EXPECT_TRUE(loader.IsLoadComplete());
        EXPECT_EQ(loader.GetProgress(), 0.0f);  // the operation is released
        engine::Scene* scene = engine::SceneManager::GetSceneByName(name);
        ASSERT_TRUE(scene);
        // Each map has three roots besides its rooms: 9 + 3 = 12 for map_001 and 25 + 3 = 28 for
        // map_002.
        EXPECT_EQ(loader.m_objRoots.size(), static_cast<std::size_t>(rooms + 3));
        // The two lights that were on, switched off and handed over; the one already off is not.
        ASSERT_EQ(lights.size(), 2u);
        for (const auto& light : lights)
            EXPECT_FALSE(light->GetGameObject()->ActiveSelf());
        // The bundle data component is gone unapplied.
        for (engine::GameObject* root : scene->GetRootGameObjects()) {
            EXPECT_FALSE(root->GetComponentInChildren<VRAXAssets::AssetBundleEtcData>(true));
            EXPECT_FALSE(root->GetComponent<VRAXAssets::AssetBundleStringData>());
        }
        EXPECT_EQ(engine::LightmapSettings::lightmapsMode(), engine::LightmapsMode::CombinedDirectional);
        for (int i = 0; i < rooms; ++i) {
            auto* renderer = scene->GetRootGameObjects()[static_cast<std::size_t>(i)]
                                 ->GetTransform()
                                 ->GetChild(0)
                                 ->GetGameObject()
                                 ->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(renderer);
            // The rooms are the first roots, and their lightmaps go round in fours: room 3 uses
            // index 3, room 4 uses index 0 again.
            EXPECT_EQ(renderer->lightmapIndex, i % 4);
            EXPECT_TRUE(renderer->GetGameObject()->IsStatic());
        }
        loader.Clear();
        EXPECT_EQ(loader.GetProgress(), 0.0f);
        EXPECT_TRUE(engine::SceneManager::GetSceneByName(name));  // clearing does not unload
        // The mode is global, so it is set back here; otherwise the second map's check would pass
        // on what the first one left behind.
        engine::LightmapSettings::lightmapsMode(engine::LightmapsMode::NonDirectional);
    }
}

TEST_F(MapSceneTest, WithoutAListNoLightsAreCollectedButTheLoadCompletes) {
    RegisterSampleMap("map_001");
    VRAXAssets::loaderMap loader;
    loader.LoadAsync("map_001", nullptr, "");
    // The condition does more than look: polling is what allows activation, so the load would not
    // complete without it.
    ASSERT_TRUE(StepUntil([&] { return loader.IsLoadComplete(); }, 5));
    EXPECT_EQ(loader.m_LoadState, VRAXAssets::loaderMap::LoadState::Complete);
}

TEST_F(MapSceneTest, TheAssetManagerLoadsAMapBundlesSceneAndUnloadsItUnlessHeld) {
    StartHost();
    LoadSampleLists();
    for (const auto& [flag, stays] :
         {std::pair{SaveFlag::Caching, false}, std::pair{SaveFlag::Global, true}}) {
        std::vector<std::string> delivered;
        const bool held = stays;  // clang 14 cannot capture a structured binding
        m_manager->LoadScene(
            "map_001", Bits(flag),
            VRAXAssets::MakeCallback<const std::string&>([&delivered, held](const std::string& name) {
                delivered.push_back(name);
                // The scene must be present at delivery only under the Global flag; for the
                // caching-only download the condition holds either way.
                EXPECT_TRUE(engine::SceneManager::GetSceneByName("map_001") || !held);
            }),
            {.UseAsyncLoad = true});
        EXPECT_TRUE(delivered.empty());  // never within the call
        ASSERT_TRUE(StepUntilIdle());
        m_driver->StepFrames(2);
        // A scene callback receives its requested name, also from a caching-only download that
        // loads no scene.
        EXPECT_EQ(delivered, std::vector<std::string>{"map_001"});
        EXPECT_EQ(engine::SceneManager::GetSceneByName("map_001") != nullptr, stays);
    }
    // Its record cleared, the scene goes with the bundle.
    VRAXAssets::ResourceManager::Clear();
    // The unload needs frames to take effect, so the scene is looked up only after stepping.
    m_driver->StepFrames(2);
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("map_001"));
}

}  // namespace
