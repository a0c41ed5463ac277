#include <gtest/gtest.h>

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
    const auto callback = Image(boots);
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Global), callback, false, true);
    ASSERT_TRUE(StepUntil([this] { return m_manager->m_activatedLoadData != nullptr; }));
    m_manager->CancelReserve(LoadKind::Image, "icons_extra^Icon_Boots", callback, {});
    EXPECT_FALSE(m_manager->m_activatedLoadData);
    EXPECT_FALSE(m_manager->IsRoutineRunningByName("LoadAssets"));  // the bundle load runs nested in it
    EXPECT_TRUE(m_manager->IsInvoking("IvkSetNextLoad"));
    EXPECT_TRUE(m_manager->m_dicCallbackData.empty());
    m_driver->StepFrames(3);
    EXPECT_EQ(boots.count, 0);
    // The next request is served again.
    Calls shield;
    m_manager->LoadImage("icons_extra^Icon_Shield", Bits(SaveFlag::Global), Image(shield), false, true);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(shield.count, 1);
}

TEST_F(LoadQueueTest, CallbacksMayRequestOrClearInsideADelivery) {
    Calls outer, inner;
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Global), Image(outer, [&] {
                             m_manager->LoadImage("icons_extra^Icon_Shield", Bits(SaveFlag::Global), Image(inner));
                         }));
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(outer.count, 1);
    EXPECT_EQ(inner.count, 1);  // the bundle is held by then: answered within the callback
    ASSERT_TRUE(inner.asset);

    // A callback that clears: the callbacks still waiting in the same delivery are dropped uncalled.
    Calls clearing, dropped;
    m_manager->LoadImage("fx^Burst_Base", Bits(SaveFlag::Global), Image(clearing, [&] { m_manager->Clear(); }));
    m_manager->LoadMaterial("fx^Burst_Material", Bits(SaveFlag::Global), Image(dropped));
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(clearing.count, 1);
    EXPECT_EQ(dropped.count, 0);
    EXPECT_TRUE(m_manager->m_dicLoadedAssetBundles.empty());
}

TEST_F(LoadQueueTest, ABundleDestroyedMidLoadAnswersItsCallbacks) {
    Calls boots, shield;
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Global), Image(boots), false, true);
    m_manager->LoadImage("icons_extra^Icon_Shield", Bits(SaveFlag::Global), Image(shield), false, true);
    ASSERT_TRUE(StepUntil([this] { return m_manager->m_activatedLoadData != nullptr; }));
    m_manager->m_activatedLoadData->assetBundle->Unload(true);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(boots.count, 1);
    EXPECT_EQ(shield.count, 1);
    EXPECT_FALSE(shield.asset);
    EXPECT_TRUE(m_manager->m_dicCallbackData.empty());
}

TEST_F(LoadQueueTest, ReleaseByFlags) {
    Calls global, ingame, both;
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Ingame), Image(both));
    m_manager->LoadImage("icons_extra^Icon_Shield", Bits(SaveFlag::Global), Image(global));
    m_manager->LoadImage("fx^Burst_Base", Bits(SaveFlag::Ingame), Image(ingame));
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_TRUE(ingame.asset);
    m_manager->ClearIngameAssets();
    ASSERT_TRUE(m_manager->m_dicLoadedAssetBundles.contains("icons_extra"));
    EXPECT_EQ(m_manager->m_dicLoadedAssetBundles["icons_extra"]->saveFlag, Bits(SaveFlag::Global));
    EXPECT_FALSE(m_manager->m_dicLoadedAssetBundles.contains("fx"));
    EXPECT_FALSE(ingame.asset->IsAlive());  // unloaded with the objects loaded from it
    EXPECT_TRUE(global.asset->IsAlive());

    // A keep list keeps what it names; the rest goes.
    m_manager->ClearAssets(std::vector<std::string>{"texts"});
    EXPECT_TRUE(m_manager->m_dicLoadedAssetBundles.empty());
    EXPECT_FALSE(global.asset->IsAlive());
}
