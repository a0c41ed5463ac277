/*
 * Rebuilds script components from JSON text held by a data component, and pins how each kind of
 * value is converted, refused or reset. Types and fields must first be registered by name, since
 * those names are the keys in the JSON. Applying a document finds the target object by its path
 * from the root list, adds the component there and fills its fields. Assets that are not attached
 * yet come out as records, which are applied once the asset has loaded. A document that is valid
 * removes its data component, while an invalid one leaves it in place.
 */
#include <gtest/gtest.h>

#include "client/content/AssetIOUtil.h"
#include "client/content/ObjectDocument.h"
#include "platform/content/BuiltinResources.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Light.h"

namespace script_test {

enum class Kind { Alpha = 0, Beta = 1, Gamma = 2 };

// Registered as a plain type, not a component, so it can only live inside a field of another type.
struct Inner {
    std::int64_t number = 0;
    std::string name;
};

// Holds one field for each conversion rule. Where a rule resets a field, the initial value is not
// zero: count32 and exact start at 9, so ending at 0 shows a reset and not a field left alone.
class ScriptSample final : public engine::Component {
public:
    bool flag = false;
    std::int64_t count64 = 0;
    std::int32_t count32 = 9;
    float ratio = 0;
    float exact = 9;
    std::string label = "unset";
    std::optional<std::string> nothing = "set";
    Kind kind = Kind::Alpha;
    Kind kindNumber = Kind::Alpha;
    engine::Vector2 at2;
    engine::Vector3 at3;
    engine::Vector4 at4;
    engine::Color tint;
    engine::Color tintAlpha;
    engine::Rect area;
    VRAXAssets::Bounds box{{9, 9, 9}, {9, 9, 9}};
    engine::Ref<engine::GameObject> child;
    engine::Ref<engine::Light> childLight;
    VRAXAssets::TextureRef icon;
    VRAXAssets::TextureRef iconLater;
    VRAXAssets::MaterialRef mat;
    // Starts with an element so that the test can see loading add to the list instead of replacing
    // it.
    VRAXAssets::ScriptList<std::string> tags{"kept"};
    std::vector<std::string> names;
    // Starts null, so the loader has to create the object before it can fill its members.
    std::shared_ptr<Inner> inner;
};

}  // namespace script_test

// Supplies the names by which enum text is matched. "Beta" gives 1, while "Delta" is not listed
// and leaves the field at its default. These pairs must be kept in step with the enum by hand.
template <>
struct VRAXAssets::ScriptEnumMembers<script_test::Kind> {
    static const std::vector<std::pair<std::string, std::int64_t>>& Members() {
        static const std::vector<std::pair<std::string, std::int64_t>> members{
            {"Alpha", 0}, {"Beta", 1}, {"Gamma", 2}};
        return members;
    }
};

namespace {

using namespace script_test;
using VRAXAssets::AssetIOUtil;
using VRAXAssets::PostLoadingAssetInfo;

// Runs for every test, because the fixture's constructor calls it, while the registry is reached
// through one shared instance. Registering the same names again therefore has to work. A field
// left out here cannot be filled from a document by name.
void RegisterSample() {
    auto& registry = VRAXAssets::ScriptTypeRegistry::Instance();
    registry.Plain<Inner>("Inner").Field("number", &Inner::number).Field("name", &Inner::name);
    registry.Component<ScriptSample>("ScriptSample")
        .Field("flag", &ScriptSample::flag)
        .Field("count64", &ScriptSample::count64)
        .Field("count32", &ScriptSample::count32)
        .Field("ratio", &ScriptSample::ratio)
        .Field("exact", &ScriptSample::exact)
        .Field("label", &ScriptSample::label)
        .Field("nothing", &ScriptSample::nothing)
        .Field("kind", &ScriptSample::kind)
        .Field("kindNumber", &ScriptSample::kindNumber)
        .Field("at2", &ScriptSample::at2)
        .Field("at3", &ScriptSample::at3)
        .Field("at4", &ScriptSample::at4)
        .Field("tint", &ScriptSample::tint)
        .Field("tintAlpha", &ScriptSample::tintAlpha)
        .Field("area", &ScriptSample::area)
        .Field("box", &ScriptSample::box)
        .Field("child", &ScriptSample::child)
        .Field("childLight", &ScriptSample::childLight)
        .Field("icon", &ScriptSample::icon)
        .Field("iconLater", &ScriptSample::iconLater)
        .Field("mat", &ScriptSample::mat)
        .Field("tags", &ScriptSample::tags)
        .Field("names", &ScriptSample::names)
        .Field("inner", &ScriptSample::inner);
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The driver member is constructed before the constructor's body runs and is destroyed after the
// asset handles, which are declared below it.
class ScriptDataTest : public ::testing::Test {
protected:
    ScriptDataTest() { RegisterSample(); }
    // The sample template of the "scripted" bundle, built in this world.
    engine::GameObject* BuildSample() {
        const auto bytes = engine::ReadWholeFile(
            std::filesystem::path(GAME_SOURCE_DIR) / "data/bundles/templates/scripted.prefab.json", 1 << 20);
        EXPECT_TRUE(bytes);
        auto prefab =
            std::make_shared<engine::ContentAsset>("Scripted", engine::AssetType::GameObject, *bytes);
        m_icon = std::make_shared<engine::ContentAsset>("Scripted_Icon", engine::AssetType::Texture2D,
                                                        Bytes("{}"));
        m_iconTwin = std::make_shared<engine::ContentAsset>("Scripted_Icon", engine::AssetType::Texture2D,
                                                            Bytes("{}"));
        // Only this texture is attached. The template also asks for "Later_Icon", which cannot be
        // resolved yet and so ends up as a post-load record.
        VRAXAssets::AttachedAssets assets{{"Scripted_Icon", m_icon}};
        engine::GameObject* root = VRAXAssets::ObjectDocument::Instantiate(prefab, nullptr, true, &assets);
        EXPECT_TRUE(root);
        return root;
    }
    engine::HeadlessDriver m_driver;
    engine::AssetHandle m_icon, m_iconTwin;
};

TEST_F(ScriptDataTest, RestoresComponentsAndFieldsByEveryValueRule) {
    engine::GameObject* root = BuildSample();
    std::vector<PostLoadingAssetInfo> records;
    // The list receives one record for each asset that could not be resolved during this call.
    ASSERT_TRUE(AssetIOUtil::CheckScriptData(&records, root));
    EXPECT_FALSE(root->GetComponent<VRAXAssets::AssetBundleEtcData>());  // applied once, then removed
    const auto samples = root->GetComponents<ScriptSample>();
    ASSERT_EQ(samples.size(), 1u);
    // A reference into the live component, not a copy, so the asset applied at the end of the test
    // is visible through it.
    const ScriptSample& s = *samples[0];
    engine::GameObject* child = root->GetTransform()->GetChild(0)->GetGameObject();
    ASSERT_EQ(child->GetComponents<ScriptSample>().size(), 1u);  // the "#second" member
    EXPECT_EQ(child->GetComponent<ScriptSample>()->label, "second");

    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.count64, 7);
    EXPECT_EQ(s.count32, 0);   // a JSON integer does not fit a 32-bit field: its default
    EXPECT_EQ(s.ratio, 2.0f);  // an integer widens into a float field
    EXPECT_EQ(s.exact, 0.0f);  // a real fits only double fields
    EXPECT_EQ(s.label, "hello");
    EXPECT_FALSE(s.nothing);  // "null" is none
    EXPECT_EQ(s.kind, Kind::Beta);
    EXPECT_EQ(s.kindNumber, Kind::Gamma);
    EXPECT_EQ(s.at2, (engine::Vector2{1.5f, 2}));
    EXPECT_EQ(s.at3, (engine::Vector3{0, 1, 0}));
    EXPECT_EQ(s.at4, (engine::Vector4{0, 0, 0, 1}));
    EXPECT_EQ(s.tint, (engine::Color{1, 0.5f, 0, 1}));  // RGB: alpha 1
    EXPECT_FLOAT_EQ(s.tintAlpha.a, 0.4f);
    EXPECT_EQ(s.area, (engine::Rect{1, 2, 3, 4}));
    EXPECT_EQ(s.box, (VRAXAssets::Bounds{{1, 2, 3}, {0, 0, 0}}));  // a missing member is zero
    EXPECT_EQ(s.child.Get(), child);
    EXPECT_EQ(s.childLight.Get(), child->GetComponent<engine::Light>());
    EXPECT_EQ(s.icon.asset, m_icon);  // attached
    EXPECT_FALSE(s.iconLater.asset);  // a post-load record instead
    EXPECT_FALSE(s.mat.asset);        // a material name that is not attached does not fit
    // The list gap rule: two members "0" and "2" read "0" and "1"; "2" is never reached.
    EXPECT_EQ(s.tags, (VRAXAssets::ScriptList<std::string>{"kept", "a"}));
    EXPECT_EQ(s.names, (std::vector<std::string>{"x", "y"}));
    ASSERT_TRUE(s.inner);
    EXPECT_EQ(s.inner->number, 5);
    EXPECT_EQ(s.inner->name, "inner");

    // The texture alone leaves a record. The unattached material is dropped without one, or the
    // count would be two.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].asset_name, "Later_Icon");
    EXPECT_EQ(records[0].variable_name, "iconLater");
    EXPECT_EQ(records[0].number, 0);
    auto later =
        std::make_shared<engine::ContentAsset>("Later_Icon", engine::AssetType::Texture2D, Bytes("{}"));
    // The record is all that is passed along with the asset, so it has to identify both the
    // component and the field to set.
    AssetIOUtil::ApplyLoadedAsset(&records[0], later);
    EXPECT_EQ(s.iconLater.asset, later);
}

// Runs each text through a whole document on a new object. A misfit leaves the field equal to its
// default and does not make the document fail, so ApplyScriptData returns true in every case.
TEST_F(ScriptDataTest, TextFormsAtTheirEdgesAndMisfits) {
    struct Case {
        const char* field;
        const char* value;
        // True when the field ends up different from a fresh component's. A case that is accepted
        // therefore needs a value other than the default: "(3,4)" shows up, but a text for the
        // default value would look like a misfit. The kind "-1" is taken as a number although no
        // member has it.
        bool changes;
    };
    const Case cases[] = {
        {"at2", "(1)", false},           {"at2", "(", false},           {"at2", "", false},
        {"at3", "(1, 2)", false},        {"tint", "RGBA(1, 2)", false}, {"area", "(x:1, y:2)", false},
        {"area", "(1, 2, 3, 4)", false}, {"at2", " ( 3 , 4 ) ", false}, {"at2", "(3,4)", true},
        {"kind", "Delta", false},        {"kind", "-1", true},
    };
    for (const Case& c : cases) {
        // Each case needs its own object, because applying a document removes the data component
        // and adds a sample that would still be there for the next case.
        engine::GameObject* root = engine::GameObject::Create("root");
        auto* data = root->AddComponent<VRAXAssets::AssetBundleEtcData>();
        data->objLists = {root};
        nlohmann::ordered_json doc;
        // Pairs in braces become JSON object members. For the field "at2" this gives
        // {"ScriptSample":{"pos":"0","data":{"at2":"(3,4)"}}}, where "0" selects the only root.
        doc["ScriptSample"] = {{"pos", "0"}, {"data", {{c.field, c.value}}}};
        data->ScriptData = doc.dump();
        ASSERT_TRUE(AssetIOUtil::ApplyScriptData(nullptr, data)) << c.field << " " << c.value;
        const ScriptSample* s = root->GetComponent<ScriptSample>();
        const ScriptSample fresh;
        // The names are wrapped in std::string because comparing two char pointers would compare
        // addresses. A field name not listed here falls through to the kind comparison, so a case
        // for a new field needs its own branch.
        const bool changed = std::string(c.field) == "at2"    ? !(s->at2 == fresh.at2)
                             : std::string(c.field) == "at3"  ? !(s->at3 == fresh.at3)
                             : std::string(c.field) == "tint" ? !(s->tint == fresh.tint)
                             : std::string(c.field) == "area" ? !(s->area == fresh.area)
                                                              : s->kind != fresh.kind;
        EXPECT_EQ(changed, c.changes) << c.field << " " << c.value;
    }
}

TEST_F(ScriptDataTest, InvalidDocumentsAndRootsAndCaps) {
    engine::GameObject* root = engine::GameObject::Create("root");
    auto* data = root->AddComponent<VRAXAssets::AssetBundleEtcData>();
    data->objLists = {root};
    // An empty text, an array as the root, an unclosed object and arrays nested 40 deep. One data
    // component serves all four because a refused document leaves it on the object.
    for (const std::string& text :
         std::vector<std::string>{"", "[1]", "{", std::string(40, '[') + std::string(40, ']')}) {
        data->ScriptData = text;
        EXPECT_FALSE(AssetIOUtil::ApplyScriptData(nullptr, data));
        EXPECT_TRUE(root->GetComponent<VRAXAssets::AssetBundleEtcData>());  // stays for an invalid document
    }
    // Paths: "0" is the first root, the root count names nothing; unknown types and bad members skip.
    data->ScriptData = R"({"ScriptSample":{"pos":"1","data":{}},"Nope":{"pos":"0","data":{}},
                           "ScriptSample#b":{"pos":0,"data":{}},"ScriptSample#c":{"data":{}}})";
    // None of the four entries can be applied. With one root, "1" is already past the end; "Nope"
    // is not registered; "#b" gives its position as a number instead of text; "#c" has no
    // position. The document itself is valid, so the result is still true and the data component
    // goes, after which the old pointer must not be used.
    EXPECT_TRUE(AssetIOUtil::ApplyScriptData(nullptr, data));
    EXPECT_FALSE(root->GetComponent<ScriptSample>());
    EXPECT_FALSE(root->GetComponent<VRAXAssets::AssetBundleEtcData>());
    // An empty root list: false, and still removed.
    auto* empty = root->AddComponent<VRAXAssets::AssetBundleEtcData>();
    // The text is valid here and the root list is left empty, so the false result comes from the
    // missing roots.
    empty->ScriptData = "{}";
    EXPECT_FALSE(AssetIOUtil::ApplyScriptData(nullptr, empty));
    EXPECT_FALSE(root->GetComponent<VRAXAssets::AssetBundleEtcData>());
}

}  // namespace
