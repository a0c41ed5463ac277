/*
 * Exercises the static resource lookup against sample bundles, from the direct getters to the
 * callback-based bundle requests. Direct lookups answer within the call, while a bundle request
 * may need frames stepped until the manager is idle before its callback has run. The lookup's
 * tables are shared by the whole process, so the fixture clears them before and after each test.
 * Other cases cover a template delivered as a prepared copy and the choice between a built-in and
 * a downloaded reference table.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "client/content/AssetBundleData.h"
#include "client/content/ClientVersion.h"
#include "client/content/ResourceManager.h"
#include "tests/client/content/assets/AssetManagerFixture.h"

using VRAXAssets::AssetEnum;
using VRAXAssets::ResourceManager;

namespace {

// One recorded callback. Holding the handle lets a test still ask about the object after the
// tables have been cleared.
struct Delivery {
    bool is_default;
    std::string name;
    engine::AssetHandle obj;
};

class ResourceManagerTest : public content_test::AssetManagerFixture {
protected:
    // Clear runs once the run has started because it also empties the asset manager's bundles and
    // requests, as a later test checks. The sample lists are loaded last, onto that empty state.
    void SetUp() override {
        StartHost();
        StartRun();
        ResourceManager::Clear();  // the tables live for the process
        LoadSampleLists();
    }
    void TearDown() override { ResourceManager::Clear(); }
    // The callback keeps a reference to the vector, so the vector must outlive any request that
    // can still answer. Deliveries are appended in the order they arrive.
    VRAXAssets::ResourceCallback Record(std::vector<Delivery>& into) {
        return VRAXAssets::MakeCallback<bool, const std::string&, AssetEnum, engine::AssetHandle>(
            [&into](bool is_default, const std::string& name, AssetEnum, engine::AssetHandle obj) {
                into.push_back({is_default, name, std::move(obj)});
            });
    }
};

TEST_F(ResourceManagerTest, EveryGetterFallsBackToItsDefaultWhenTheAssetIsMissing) {
    EXPECT_FALSE(ResourceManager::Load("", true));
    EXPECT_TRUE(ResourceManager::m_LoadObjects.empty());
    EXPECT_FALSE(ResourceManager::Load("No/Such", true));
    EXPECT_TRUE(ResourceManager::m_LoadObjects.empty());  // a missing resource is never cached
    // Both defaults are asserted to exist because later lines compare handles with them. Two null
    // handles could compare equal and let a getter that finds nothing pass.
    const engine::AssetHandle defaultFlag = ResourceManager::Load("DefaultObject/UI/DefaultFlag", true);
    const engine::AssetHandle defaultIcon = ResourceManager::Load("DefaultObject/UI/DefaultIcon", true);
    ASSERT_TRUE(defaultFlag);
    ASSERT_TRUE(defaultIcon);
    // This also shows that the flag exists: were it missing, Load would give none while GetFlag
    // would give the non-null default.
    EXPECT_EQ(ResourceManager::GetFlag(" KR "),
              ResourceManager::Load("Flag/kr", true));  // lower-cased, trimmed
    EXPECT_EQ(ResourceManager::GetFlag("zz"), defaultFlag);
    EXPECT_EQ(ResourceManager::GetFlag(""), defaultFlag);
    // Getters without a default give none for a missing asset.
    EXPECT_FALSE(ResourceManager::GetSkillIcon("Missing"));
    EXPECT_FALSE(ResourceManager::GetSkillEffect("Missing"));
    EXPECT_FALSE(ResourceManager::GetMinimapIcon("Missing"));
    EXPECT_FALSE(ResourceManager::GetCustomizeIcon("Missing"));
    EXPECT_FALSE(ResourceManager::GetWeapons("Missing"));
    EXPECT_FALSE(ResourceManager::GetMapIcon(999));
    EXPECT_FALSE(ResourceManager::GetDropIngameItem(0));
    EXPECT_FALSE(ResourceManager::GetDropIngameItem(6));
    std::vector<std::tuple<bool, std::string>> found;
    const VRAXAssets::FoundCallback onFound =
        [&](bool ok, const std::string& name, const engine::AssetHandle&) { found.emplace_back(ok, name); };
    ResourceManager::GetMonster("Missing", onFound);
    ResourceManager::GetCustomizeItem(12, "Sword", onFound);  // weapons and shields have no folder
    ResourceManager::GetCustomizeItem(13, "Shield", onFound);
    ResourceManager::GetCustomizeItem(2, "Missing", onFound);
    ResourceManager::GetIngameItem("Missing", onFound);
    ResourceManager::GetCustomizeItemMaterial("Missing", onFound);
    // One monster, three customize items, one in-game item and one material make six. No frame is
    // stepped before this check, so each callback has to run within its own call, even for a miss.
    EXPECT_EQ(found.size(), 6u);
    for (const auto& [ok, name] : found)
        EXPECT_FALSE(ok) << name;
    // Icons: the default icon, flagged as a default.
    std::vector<Delivery> icons;
    ResourceManager::GetItemIcon("Missing", Record(icons));
    ResourceManager::GetRewardIcon("", Record(icons));
    ResourceManager::GetRewardIcon("Missing", Record(icons));
    // Cancelling still calls back with the default icon, which makes the fourth delivery after one
    // item icon and two reward icons.
    ResourceManager::CancelGetItemIcon("", Record(icons));
    ASSERT_EQ(icons.size(), 4u);
    for (const Delivery& icon : icons) {
        EXPECT_TRUE(icon.is_default);
        EXPECT_EQ(icon.obj, defaultIcon);
    }
    // A bundle request for a missing resource gets its default path's object, not flagged default.
    std::vector<Delivery> bundled;
    // A single request calls back twice here. The first delivery is flagged as a default, and the
    // second is the outcome of the load, after the bundle turned out to lack the resource.
    ResourceManager::AssetBundleLoad("icons^Icon_None", AssetEnum::Icons, Record(bundled), false, false,
                                     "DefaultObject/UI/DefaultIcon", "", true);
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_EQ(bundled.size(), 2u);
    EXPECT_TRUE(bundled[0].is_default);
    EXPECT_FALSE(bundled[1].is_default);
    EXPECT_EQ(bundled[1].obj, defaultIcon);
    EXPECT_EQ(ResourceManager::CustomizeFolder(14), "Costume/Cape/");
}

// The first two requests are made before any frame is stepped, so the second arrives while the
// first is still loading. Each callback must nevertheless be called exactly once.
TEST_F(ResourceManagerTest, BundleRequestsShareOneEntryAndClearDropsEverything) {
    std::vector<Delivery> first, second, missing;
    ResourceManager::AssetBundleLoad("icons^Icon_Sword", AssetEnum::Icons, Record(first));
    ResourceManager::AssetBundleLoad("icons^Icon_Sword", AssetEnum::Icons, Record(second));
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FALSE(first[0].is_default);
    ASSERT_TRUE(first[0].obj);
    // Held: answered within the call, no load started.
    std::vector<Delivery> third;
    ResourceManager::AssetBundleLoad("icons^Icon_Sword", AssetEnum::Icons, Record(third));
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].obj, first[0].obj);
    // A resource the bundle lacks, without a default: none, and the entry goes.
    ResourceManager::AssetBundleLoad("icons^Icon_None", AssetEnum::Icons, Record(missing));
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_FALSE(missing[0].obj);
    EXPECT_FALSE(ResourceManager::m_AssetBundleLoadObject.contains("icons^Icon_None"));
    // Clear: the tables and the asset manager are empty, and a pending callback is never called.
    std::vector<Delivery> pending;
    // No frame is stepped between this request and Clear, so it is still unanswered when the
    // tables go.
    ResourceManager::AssetBundleLoad("icons_extra^Icon_Boots", AssetEnum::Icons, Record(pending));
    ResourceManager::Clear();
    EXPECT_TRUE(ResourceManager::m_AssetBundleLoadObject.empty());
    EXPECT_TRUE(m_manager->LoadedAssetBundles().empty());
    EXPECT_TRUE(m_manager->PendingRequests().empty());
    // The recorded handle still keeps the C++ object reachable, so it can be asked, but the asset
    // behind it has ended.
    EXPECT_FALSE(first[0].obj->IsAlive());  // released with the bundle
    // Gives a late answer several frames in which to show up before the vector is checked.
    m_driver->StepFrames(5);
    EXPECT_TRUE(pending.empty());
}

// The handle carries an object that is already built but inactive. The missing data component
// shows that its script data has been dealt with, since applying that data removes the component.
TEST_F(ResourceManagerTest, AScriptedTemplateIsDeliveredAsAPreparedCopy) {
    std::vector<Delivery> delivered;
    ResourceManager::AssetBundleLoad("scripted^Scripted", AssetEnum::CostumeShape, Record(delivered), false,
                                     true);
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_TRUE(delivered[0].obj);
    engine::GameObject* copy = delivered[0].obj->PreparedObject();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(copy->Name(), "Scripted");
    EXPECT_FALSE(copy->GetComponent<VRAXAssets::AssetBundleEtcData>());
    EXPECT_EQ(copy->GetTransform()->Parent(), m_manager->GetTransform());
}

TEST_F(ResourceManagerTest, GetCacheDataPrefersTheDownloadedTableOnlyWhenNewer) {
    const auto folder = m_context->TemporaryCacheFolder();
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the lookup reads them.
    std::ofstream(folder / "1001.refs", std::ios::binary) << "downloaded";
    client::ClientVersion::SetRefFileName("1001");
    client::ClientVersion::SetRefVersion(0);
    // The downloaded file already exists here, yet at version 0 the built-in table is chosen: the
    // file's presence alone does not decide.
    const auto builtIn = ResourceManager::GetCacheData();
    client::ClientVersion::SetRefVersion(1001);
    const auto downloaded = ResourceManager::GetCacheData();
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(std::string(downloaded->begin(), downloaded->end()), "downloaded");
    EXPECT_NE(builtIn, downloaded);
    // The version stays at 1001, so only the refused name can bring the built-in table back.
    client::ClientVersion::SetRefFileName("../1001");  // refused: never leaves the cache folder
    EXPECT_EQ(ResourceManager::GetCacheData(), builtIn);
    // These values are set through static calls and would otherwise carry over into later tests.
    client::ClientVersion::SetRefVersion(-1);
    client::ClientVersion::SetRefFileName("");
}

}  // namespace
