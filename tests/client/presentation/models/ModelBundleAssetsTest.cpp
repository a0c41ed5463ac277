// Outfit parts, materials, items and monsters of placeholder primitives, downloaded from the local
// content host as asset bundles through the client's bundle loads: a model dressed from them, and an
// older outfit request held back by the host while a newer one completes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "client/content/AssetManager.h"
#include "client/content/DataManager.h"
#include "client/content/ResourceManager.h"
#include "client/presentation/CharacterTemplates.h"
#include "client/presentation/ModelAssets.h"
#include "client/presentation/ModelBundleAssets.h"
#include "client/presentation/PlayerManager.h"
#include "platform/content/ContentContext.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Renderer.h"
#include "servers/content/CContentHost.h"

namespace client {
namespace {

// Drives real bundle loads against a content host running in the same process and checks what the
// character models end up wearing. The fixture starts the host first, since the asset manager
// needs its URL, then loads both asset lists, the lookup table and the data tables, and last
// installs its bundle source for models. A test asks for a model, which returns before its parts
// have arrived, and then steps the headless driver until a condition holds. Teardown withdraws the
// bundle source before the engine goes away and stops the host after it.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ModelBundleAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random folder name keeps two runs on one machine from sharing a cache, so each test
        // begins with nothing downloaded.
        std::random_device device;
        m_scratch = std::filesystem::temp_directory_path() /
                    ("model-bundle-test-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(m_scratch);
        // The host is given port 0, so the system picks a free port and BaseUrl() is usable only
        // once the host has started.
        m_host.Start();
        std::printf("content host listening on %s\n", m_host.BaseUrl().c_str());
        engine::ContentSettings settings;
        settings.appFolder = GAME_APP_DIR;
        settings.temporaryCacheFolder = m_scratch / "cache";
        // Every read of this clock moves it on by one, 1001 then 1002 and so on, so content timing
        // does not depend on the machine's clock.
        settings.wallClock = [this] { return ++m_wallTime; };
        m_context = std::make_unique<engine::ContentContext>(settings);
        m_driver = std::make_unique<engine::HeadlessDriver>();
        engine::GameObject::Create("ContentPump")->AddComponent<engine::ContentPump>()->waitMs = 2;
        m_assets = engine::GameObject::Create("AssetManager")->AddComponent<VRAXAssets::AssetManager>();
        // The resource cache is static and would otherwise carry entries over from an earlier test
        // in the same process.
        VRAXAssets::ResourceManager::Clear();
        const auto content = std::filesystem::path(GAME_CONTENT_DIR);
        ASSERT_TRUE(m_assets->LoadAssetList(true, ReadFile(content / "av/3.av")));
        ASSERT_TRUE(m_assets->LoadAssetList(false, ReadFile(content / "av/7.av")));
        m_assets->SetBaseUrl(m_host.BaseUrl() + "/bundles");
        m_assets->LoadLookupTable();
        DataManager& data = DataManager::Instance();
        // The data manager is one instance for the whole process, so its rows and hooks are reset
        // before this test's archive is read.
        data.Clear();
        data.SetLocalClientSource(nullptr);
        data.SetLoadDataHook(nullptr);
        data.SetTableBytesSource([] { return ReadFile(GAME_REFS_ARCHIVE); });
        ASSERT_TRUE(data.Load());
        CharacterTemplates::Register();
        // Only the address is handed over, so m_bundles must outlive its use; TearDown takes it
        // out again.
        ModelAssets::Set(&m_bundles);
        m_manager = engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    }
    void TearDown() override {
        ModelAssets::Set(nullptr);
        VRAXAssets::ResourceManager::Clear();
        // The driver goes before the content context it was created after, and the host stops only
        // when neither can ask it for anything.
        m_driver.reset();
        m_context.reset();
        m_host.Stop();
        std::error_code error;
        // The overload with an error code does not throw, so a leftover file cannot fail the test.
        std::filesystem::remove_all(m_scratch, error);
    }

    // The condition is tested before the deadline and before the first step, so a state already
    // reached costs no frame. The limit is real time, not frames, and a timeout gives false for
    // the caller to assert on.
    bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            m_driver->Step();
        }
        return true;
    }
    RunPlayerModel* Dressed(const std::vector<std::int32_t>& parts, std::int64_t pid) {
        // An empty list rather than null: the model then starts with bare hands, which the item
        // test relies on when it counts exactly two. The list lives only for the duration of the
        // call.
        const std::vector<IngameItemRow> noItems;
        return m_manager->CreateRunPlayerModel(pid, true, 0, &noItems, &parts);
    }
    // Gives one "part@bone" string per linked part, in list order. A copy named "Hair_01(Clone)"
    // under the head bone becomes "Hair_01@Bip001 Head".
    static std::vector<std::string> Linked(const RunPlayerModel& model) {
        std::vector<std::string> out;
        for (const auto& part : model.ListAppliedLinkedParts()) {
            std::string name = part.objShape->Name();
            if (const auto at = name.find("(Clone)"); at != std::string::npos) name.erase(at);
            out.push_back(name + "@" + part.transShape->Parent()->GetGameObject()->Name());
        }
        return out;
    }

    std::filesystem::path m_scratch;
    double m_wallTime = 1000;
    servers::content::CContentHost m_host{{"127.0.0.1", 0, GAME_CONTENT_DIR}};
    std::unique_ptr<engine::ContentContext> m_context;
    std::unique_ptr<engine::HeadlessDriver> m_driver;
    // Both this and m_manager are components on engine objects; the fixture never deletes them,
    // and they must not be used once the driver is reset.
    VRAXAssets::AssetManager* m_assets = nullptr;
    ModelBundleAssets m_bundles;
    PlayerManager* m_manager = nullptr;
};

TEST_F(ModelBundleAssetsTest, ModelIsDressedFromDownloadedPlaceholderParts) {
    RunPlayerModel* model = Dressed({1001, 1002, 1008}, 1);
    // Both halves are needed: the checks below index into the lists, so the model must have
    // finished and actually be wearing something.
    ASSERT_TRUE(StepUntil([&] { return !model->IsShapePending() && !model->ListAppliedParts().empty(); }));
    // Three ids give three linked parts, but not one each: 1001 is the body and links nothing,
    // 1002 is the hair, and 1008 brings a left and a right pad.
    EXPECT_EQ(Linked(*model),
              (std::vector<std::string>{"Hair_01@Bip001 Head", "Shoulder_01_L@Bip001 L UpperArm",
                                        "Shoulder_01_R@Bip001 R UpperArm"}));
    // The base body's three skinned pieces, bound to the rig by name.
    ASSERT_EQ(model->ListAppliedParts().size(), 3u);
    EXPECT_EQ(model->ListAppliedParts()[0].renderer->rootBone.Get(), model->Bone_Data().transCenter.Get());
    EXPECT_EQ(model->ListAppliedParts()[1].renderer->rootBone.Get(), model->Bone_Data().transHead.Get());
    const auto* hair =
        model->ListAppliedLinkedParts()[0].objShape->GetComponentInChildren<engine::MeshRenderer>(true);
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->mesh.type, engine::PrimitiveType::Box);
    EXPECT_EQ(hair->sharedMaterials().front()->color(), (engine::Color{0.1f, 0.8f, 0.15f, 1}));
    EXPECT_EQ(model->HitMaterials().size(), 6u);  // three body pieces, hair and two pads
}

// The older request waits on the host; the newer one, whose bundles are loaded already, is worn at
// once and stays worn when the older one's parts arrive.
TEST_F(ModelBundleAssetsTest, SlowOlderRequestDoesNotReplaceAFastNewerOne) {
    RunPlayerModel* first = Dressed({1001, 1002}, 1);
    // Waiting for the first model is what gets the hair and body bundles loaded, so the later
    // request for them needs nothing from the host.
    ASSERT_TRUE(
        StepUntil([&] { return !first->IsShapePending() && !first->ListAppliedLinkedParts().empty(); }));
    const std::string slowPath = "/bundles/7/costume_slow";
    // The hold has to be in place before the request is made, or the answer could slip through.
    m_host.SetHeld(slowPath);
    RunPlayerModel* model = Dressed({1016}, 2);
    // Seeing the request at the host proves the load is really under way; without this the pending
    // check could pass merely because nothing had been sent.
    ASSERT_TRUE(StepUntil([&] { return m_host.RequestCount(slowPath) > 0; }));
    m_driver->StepFrames(5);
    EXPECT_TRUE(model->IsShapePending());
    const std::vector<std::int32_t> fast{1001, 1002};
    model->LoadShape(&fast);
    ASSERT_TRUE(StepUntil([&] { return !model->ListAppliedLinkedParts().empty(); }));
    EXPECT_EQ(Linked(*model), (std::vector<std::string>{"Hair_01@Bip001 Head"}));
    // The older download is still held here, so pending speaks of the newest request alone.
    EXPECT_FALSE(model->IsShapePending());
    m_host.SetHeld(slowPath, false);
    // Idle means the released download has finished, and the extra frames give a late answer the
    // chance to be applied wrongly.
    ASSERT_TRUE(StepUntil([&] { return m_assets->IsIdle(); }));
    m_driver->StepFrames(3);
    EXPECT_EQ(Linked(*model), (std::vector<std::string>{"Hair_01@Bip001 Head"}));
    // Three pieces, not six: the late answer has not added a second body either.
    EXPECT_EQ(model->ListAppliedParts().size(), 3u);
}

TEST_F(ModelBundleAssetsTest, ItemsAndAMonsterFromBundles) {
    RunPlayerModel* model = Dressed({1001}, 1);
    model->LoadItem(100);
    model->LoadItem(102);
    // The checks below go by index, so both items must be on, item 100 first and 102 second.
    ASSERT_TRUE(StepUntil([&] { return model->ListAppliedIngameItem().size() == 2; }));
    EXPECT_EQ(model->ListAppliedIngameItem()[0].transShape->Parent(), model->Bone_Data().transRHand.Get());
    EXPECT_EQ(model->ListAppliedIngameItem()[1].transShape->Parent(), model->Bone_Data().transHead.Get());
    RunPlayerModel* monster = m_manager->CreateMonsterModel(50, true, 1);
    // The bone object stays empty until the monster's bundle has been loaded and copied, and the
    // other bones are read only after that.
    ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(monster->Bone_Data().objBone); }));
    EXPECT_EQ(monster->Bone_Data().transHead->GetGameObject()->Name(), "Bip001 Head");
    EXPECT_EQ(monster->ListAliveParticles().size(), 1u);
    EXPECT_FALSE(monster->_activeSelf());
}

}  // namespace
}  // namespace client
