// Character models dressed from the sample content's built-in resources, the default model asset
// source: the placeholders there name only themselves, so each part, item and monster shows its
// stand-in primitive on the bone its slot names, in the colour of the material the part row names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "client/content/DataManager.h"
#include "client/content/ResourceManager.h"
#include "client/presentation/CharacterTemplates.h"
#include "client/presentation/ModelResourceAssets.h"
#include "client/presentation/PlayerManager.h"
#include "platform/content/ContentContext.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Renderer.h"

namespace client {
namespace {

// Dresses models from the default resource source and checks shapes, bones and colours. Unlike a
// bundle load, this source answers within the call, so the tests look at the model straight after
// asking and never step the driver. The fixture sets up a content context, a driver and the data
// tables before it creates the player manager, and clears the static resource cache on both sides
// of each test. The last two tests call the source directly, one with names it must refuse and one
// with an application folder written on the spot.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives an empty string for a null transform or one without a parent, so a part that was never
// attached shows up as a failed comparison instead of a crash.
std::string BoneOf(const engine::Transform* t) {
    return t && t->Parent() ? t->Parent()->GetGameObject()->Name() : "";
}

class ModelResourceAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device device;
        // A random name gives each test its own cache folder, so runs side by side do not meet.
        m_scratch = std::filesystem::temp_directory_path() /
                    ("model-resource-test-" + std::to_string(device()) + std::to_string(device()));
        engine::ContentSettings settings;
        settings.appFolder = GAME_APP_DIR;
        settings.temporaryCacheFolder = m_scratch / "cache";
        m_context = std::make_unique<engine::ContentContext>(settings);
        m_driver = std::make_unique<engine::HeadlessDriver>();
        // Cached resources are static and may come from another test's application folder.
        VRAXAssets::ResourceManager::Clear();
        DataManager& data = DataManager::Instance();
        data.Clear();
        // The hooks sit on a process-wide instance, so any left by another test are dropped before
        // the tables load.
        data.SetLocalClientSource(nullptr);
        data.SetLoadDataHook(nullptr);
        data.SetTableBytesSource([] { return ReadFile(GAME_REFS_ARCHIVE); });
        ASSERT_TRUE(data.Load());
        CharacterTemplates::Register();
        ModelAssets::Set(nullptr);  // the default source
        m_manager = engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    }
    void TearDown() override {
        // Cached resources are released while the driver and context still exist; those two then
        // go in the reverse order of their creation.
        VRAXAssets::ResourceManager::Clear();
        m_driver.reset();
        m_context.reset();
        std::error_code error;
        std::filesystem::remove_all(m_scratch, error);
    }

    // A model as the lobby makes one: the given parts and the starting item.
    RunPlayerModel* Dressed(const std::vector<std::int32_t>& parts) {
        // Null for the items, not an empty list, is what makes the model take the starting item.
        return m_manager->CreateRunPlayerModel(1, false, 0, nullptr, &parts);
    }

    std::filesystem::path m_scratch;
    std::unique_ptr<engine::ContentContext> m_context;
    std::unique_ptr<engine::HeadlessDriver> m_driver;
    PlayerManager* m_manager = nullptr;
};

TEST_F(ModelResourceAssetsTest, TheBaseBodyIsSkinnedToTheRigInItsMaterialsColour) {
    RunPlayerModel* model = Dressed({1001});
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->IsShapePending());
    const BoneData& rig = model->Bone_Data();
    // The one id 1001 yields five pieces. They are compared by index, so this order is part of
    // what is checked.
    const std::vector<std::pair<std::string, const engine::Transform*>> expected{
        {"Torso", rig.transCenter.Get()},    {"Head", rig.transHead.Get()},
        {"Legs", rig.transPelvis.Get()},     {"Arm_L", rig.transLUpperArm.Get()},
        {"Arm_R", rig.transRUpperArm.Get()},
    };
    const auto& parts = model->ListAppliedParts();
    // Stops the test on a wrong count, since the loop uses one index for both lists.
    ASSERT_EQ(parts.size(), expected.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        ASSERT_TRUE(parts[i].renderer);
        EXPECT_EQ(parts[i].objShape->Name(), expected[i].first);
        // Without this, a bone missing from the rig and a renderer without a root bone would both
        // be null and compare as equal.
        ASSERT_NE(expected[i].second, nullptr);
        EXPECT_EQ(parts[i].renderer->rootBone.Get(), expected[i].second);
        // The pieces stand on the model, not on the destroyed copy they came in.
        EXPECT_EQ(parts[i].objShape->GetTransform()->Parent(), model->GetTransform());
        // The built-in "Mat_BaseBody_01" is white.
        EXPECT_EQ(parts[i].renderer->sharedMaterials().front()->color(), engine::Color::White());
    }
}

// Each slot's stand-in on the bone of its slot and side; a part without a material keeps the
// stand-in's own colour, and the starting item is the sword in the right hand.
TEST_F(ModelResourceAssetsTest, OutfitPartsAndTheStartingItemLandOnTheBonesOfTheirSlots) {
    // Seven ids give eight linked parts: the body links none, shoulders and bracelets come as a
    // left and right pair, and hair, earrings, hat and cape count once each.
    RunPlayerModel* model = Dressed({1001, 1002, 1005, 1008, 1009, 1011, 1014});
    ASSERT_NE(model, nullptr);
    std::vector<std::string> linked;
    for (const auto& part : model->ListAppliedLinkedParts()) {
        const auto* mesh = part.objShape->GetComponentInChildren<engine::MeshRenderer>(true);
        ASSERT_NE(mesh, nullptr) << part.objShape->Name();
        EXPECT_NE(mesh->mesh.type, engine::PrimitiveType::None);
        linked.push_back(mesh->GetGameObject()->Name() + "@" + BoneOf(part.transShape.Get()));
        const bool ownColour = part.Type == Osvek::NetworkCommon::ECustomizeType::Earrings;
        // Compares two truth values, so it checks both directions: every part must be white except
        // the earrings, and the earrings must not be white.
        EXPECT_EQ(mesh->sharedMaterials().front()->color() == engine::Color::White(), !ownColour)
            << linked.back();
    }
    EXPECT_EQ(linked, (std::vector<std::string>{"Hair@Bip001 Head", "Earrings@Bip001 Head",
                                                "Shoulder@Bip001 L UpperArm", "Shoulder@Bip001 R UpperArm",
                                                "Bracelet@Bip001 L Forearm", "Bracelet@Bip001 R Forearm",
                                                "Hat@Bip001 Head", "Cape@Bip001 Spine1"}));
    ASSERT_EQ(model->ListAppliedIngameItem().size(), 1u);
    const auto& sword = model->ListAppliedIngameItem().front();
    EXPECT_EQ(sword.transShape->Parent(), model->Bone_Data().transRHand.Get());
    // Checked on its own because the next line reads through the pointer.
    ASSERT_NE(sword.objShape->GetComponentInChildren<engine::MeshRenderer>(true), nullptr);
    EXPECT_EQ(sword.objShape->GetComponentInChildren<engine::MeshRenderer>(true)->GetGameObject()->Name(),
              "Sword");
}

TEST_F(ModelResourceAssetsTest, PickedUpItemsTakeTheShapeOfTheirSlotType) {
    RunPlayerModel* model = Dressed({1001});
    ASSERT_NE(model, nullptr);
    const struct {
        std::int32_t item;
        const char* shape;
        // A string and not a literal pointer, because the shoes hang on the model itself and their
        // expected parent name is read from the model at run time.
        std::string bone;
    } cases[] = {{101, "Shield", "Bip001 L Hand"},
                 {102, "Helmet", "Bip001 Head"},
                 {103, "Cloak", "Bip001 Spine1"},
                 {104, "Shoes", model->GetGameObject()->Name()}};
    for (const auto& c : cases)
        model->LoadItem(c.item);
    // Four cases and the sword make five, which also keeps the index i + 1 below within the list.
    ASSERT_EQ(model->ListAppliedIngameItem().size(), 5u);  // with the starting sword
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The sword is entry 0, so case 0, the shield, is entry 1 and case 3, the shoes, is entry
        // 4.
        const auto& item = model->ListAppliedIngameItem()[i + 1];
        SCOPED_TRACE(cases[i].shape);
        EXPECT_EQ(item.objShape->GetComponentInChildren<engine::MeshRenderer>(true)->GetGameObject()->Name(),
                  cases[i].shape);
        EXPECT_EQ(BoneOf(item.transShape.Get()), cases[i].bone);
    }
}

// A monster has no outfit: its body mesh is found beneath the same bone object that supplies its
// rig, so that object is asserted before anything is read through it.
TEST_F(ModelResourceAssetsTest, AMonsterBringsItsOwnBodyAndBones) {
    RunPlayerModel* monster = m_manager->CreateMonsterModel(50, true, 1);
    ASSERT_NE(monster, nullptr);
    ASSERT_TRUE(monster->Bone_Data().objBone);
    EXPECT_EQ(monster->Bone_Data().transHead->GetGameObject()->Name(), "Bip001 Head");
    EXPECT_EQ(monster->Bone_Data().transCenter->GetGameObject()->Name(), "Bip001 Spine1");
    const auto* body = monster->Bone_Data().objBone->GetComponentInChildren<engine::MeshRenderer>(true);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mesh.type, engine::PrimitiveType::Sphere);
    // The model is fully built while hidden; making it visible is a separate step.
    EXPECT_FALSE(monster->_activeSelf());
}

// What the built-in resources do not hold fails, and a model asking for it keeps waiting.
TEST_F(ModelResourceAssetsTest, NamesTheResourcesDoNotHoldFail) {
    ModelResourceAssets assets;
    // Answers are kept in the order they come. As no frame is stepped before the comparison, a
    // callback that did not run within its call would be missing from the list.
    std::vector<std::string> answers;
    // The last parameter is generic so that one callback serves parts, materials, items and
    // monsters alike. An answer counts as found only if the flag is set and the result is not
    // empty.
    const auto record = [&](bool found, const std::string& name, const auto& made) {
        answers.push_back(name + (found && made ? " found" : " failed"));
    };
    // Type 2 is the hair slot, the same number the document test below uses for its Costume/Hair
    // folder.
    assets.GetCustomizeItem(2, "Hair_01", record);
    assets.GetCustomizeItem(2, "Hair_99", record);
    assets.GetCustomizeItem(12, "Weapon_01", record);  // no outfit folder for weapons
    // A name is looked up only inside its slot's folder, so one that steps up to a parent folder
    // fails like a missing one.
    assets.GetCustomizeItem(2, "../Character/PlayerModel", record);
    assets.GetCustomizeItemMaterial("Mat_Hair_01", record);
    assets.GetCustomizeItemMaterial("Mat_Missing", record);
    assets.GetIngameItem("Item_Sword_01", record);
    assets.GetIngameItem("Item_Missing", record);
    assets.GetMonster("Monster_Golem", record);
    assets.GetMonster("Monster_Missing", record);
    // Ten requests, ten answers: comparing the whole list also catches a callback that ran twice
    // or out of order.
    EXPECT_EQ(answers,
              (std::vector<std::string>{"Hair_01 found", "Hair_99 failed", "Weapon_01 failed",
                                        "../Character/PlayerModel failed", "Mat_Hair_01 found",
                                        "Mat_Missing failed", "Item_Sword_01 found", "Item_Missing failed",
                                        "Monster_Golem found", "Monster_Missing failed"}));
}

// A built-in template written as an object document keeps its own shapes; one that holds no object
// gets its slot's stand-in.
TEST(ModelResourceAssetsDocuments, ADocumentKeepsItsShapesAndABarePlaceholderGetsTheStandIn) {
    // This test stands outside the fixture because it needs an application folder of its own,
    // filled before the context is created.
    std::random_device device;
    const std::filesystem::path app =
        std::filesystem::temp_directory_path() /
        ("model-resource-docs-" + std::to_string(device()) + std::to_string(device()));
    // Slot type 2 leads to this folder, and the name asked for is the file name without
    // ".prefab.json".
    const std::filesystem::path hair = app / "resources" / "Costume" / "Hair";
    std::filesystem::create_directories(hair);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before anything reads it.
    std::ofstream(hair / "Hair_Doc.prefab.json")
        << R"json({"objects":[{"name":"Hair_Doc","children":[{"name":"Tuft","shape":{"type":"Sphere",)json"
           R"json("size":"(0.3, 0.3, 0.3)","color":"RGBA(0, 1, 0, 1)"}}]}]})json";
    std::ofstream(hair / "Hair_Bare.prefab.json") << R"({"name":"Hair_Bare"})";
    {
        // The inner scope ends the driver and then the context before the folder beneath them is
        // removed.
        engine::ContentSettings settings;
        settings.appFolder = app;
        settings.temporaryCacheFolder = app / "cache";
        engine::ContentContext context(settings);
        engine::HeadlessDriver driver;
        // An earlier test may have left cached entries that belong to a different application
        // folder.
        VRAXAssets::ResourceManager::Clear();
        ModelResourceAssets assets;
        // Declared after the driver and context, so the templates are released before either of
        // them.
        std::map<std::string, ModelTemplatePtr> made;
        for (const char* name : {"Hair_Doc", "Hair_Bare"})
            assets.GetCustomizeItem(2, name,
                                    [&](bool found, const std::string& asked, const ModelTemplatePtr& t) {
                                        // Only successes are stored, so a count of two means that
                                        // both names were found.
                                        if (found) made[asked] = t;
                                    });
        // Must stop the test on failure: indexing the map with a missing name would insert an
        // empty template, and shapeOf calls through it.
        ASSERT_EQ(made.size(), 2u);
        // Makes a throwaway copy without a parent and reports the name and shape of its first
        // mesh; no copy or no mesh gives an empty name and None.
        const auto shapeOf = [](const ModelTemplatePtr& t) {
            engine::GameObject* copy = t->Instantiate(nullptr);
            const auto* mesh = copy ? copy->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
            // Name and type are copied out here because the mesh goes away with the copy two lines
            // on.
            std::pair<std::string, engine::PrimitiveType> shape{
                mesh ? mesh->GetGameObject()->Name() : "",
                mesh ? mesh->mesh.type : engine::PrimitiveType::None};
            if (copy) engine::Object::DestroyImmediate(copy);
            return shape;
        };
        // The document's own child and sphere come through, whereas the bare one below gets a box
        // named after its slot, not after its file.
        EXPECT_EQ(shapeOf(made["Hair_Doc"]), std::pair(std::string("Tuft"), engine::PrimitiveType::Sphere));
        EXPECT_EQ(shapeOf(made["Hair_Bare"]), std::pair(std::string("Hair"), engine::PrimitiveType::Box));
        // Emptied before the scope closes, so no resource outlives the context it was loaded
        // through.
        VRAXAssets::ResourceManager::Clear();
    }
    std::error_code error;
    std::filesystem::remove_all(app, error);
}

}  // namespace
}  // namespace client
