/*
 * Checks how vectors, colours, rectangles and object paths are read from text, and how material
 * texture slots map to shader property names. The functions under test are static and are called
 * directly, without an asset manager. Only the path test needs a headless driver, because it
 * builds a small tree of game objects. Text that cannot be read must give an empty result or null,
 * not a default value.
 */
#include "client/content/AssetScriptText.h"

#include <gtest/gtest.h>

#include "client/content/AssetMatData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Transform.h"

using engine::Color;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using VRAXAssets::AssetMatData;
using VRAXAssets::AssetScriptText;
using VRAXAssets::MatTexType;

TEST(AssetScriptTextTest, TextFormsAtTheirEdges) {
    EXPECT_EQ(AssetScriptText::GetVector2("(1.5, 2)"), Vector2(1.5f, 2));
    EXPECT_EQ(AssetScriptText::GetVector2("( -1 ,+2 )"), Vector2(-1, 2));
    EXPECT_EQ(AssetScriptText::GetVector3("(0, 1, 0)"), Vector3(0, 1, 0));
    EXPECT_EQ(AssetScriptText::GetVector4("(0, 0, 0, 1)"), Vector4(0, 0, 0, 1));
    EXPECT_EQ(AssetScriptText::GetColor("RGBA(1.000, 0.500, 0.000, 0.250)"), Color(1, 0.5f, 0, 0.25f));
    EXPECT_EQ(AssetScriptText::GetColor("RGB(1, 0.5, 0)"), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(AssetScriptText::GetRect("(x:0.00, y:1.00, width:2.50, height:3.00)"), Rect(0, 1, 2.5f, 3));
    // The opening is dropped by length, whatever it is: "[1,2]" reads like "(1,2)".
    EXPECT_EQ(AssetScriptText::GetVector2("[1,2]"), Vector2(1, 2));

    // These cover missing brackets, the wrong number of parts, an empty part, a wrong separator
    // and parts that are not finite numbers: "1e999" is too large for a float.
    const char* bad[] = {"",       "(",      ")",     "()",         "(1)",      "(1, 2, 3)",
                         "(1,,2)", "(a, 2)", "(1, 2", "(1e999, 2)", "(nan, 1)", "(1; 2)"};
    for (const char* text : bad)
        EXPECT_FALSE(AssetScriptText::GetVector2(text)) << text;
    // The prefix decides the count: "RGBA(1, 2, 3)" fails for want of a fourth part, while "RGB(1,
    // 0.5, 0)" above is complete and gets alpha 1.
    for (const char* text : {"RGBA", "RGBA(", "RGBA()", "RGBA(1, 2, 3)", "RGB(1, 2)", "RGB", "R"})
        EXPECT_FALSE(AssetScriptText::GetColor(text)) << text;
    for (const char* text : {"(0, 0, 1, 1)", "(x:0, y:0, width:1)", "(x:a, y:0, width:1, height:1)", "(x:"})
        EXPECT_FALSE(AssetScriptText::GetRect(text)) << text;
}

TEST(AssetScriptTextTest, ObjectPathsCountFromTheRootsThenChildren) {
    engine::HeadlessDriver driver;
    engine::GameObject* a = engine::GameObject::Create("A");
    engine::GameObject* b = engine::GameObject::Create("B");
    engine::GameObject* b0 = engine::GameObject::Create("B0");
    engine::GameObject* b1 = engine::GameObject::Create("B1");
    engine::GameObject* b10 = engine::GameObject::Create("B10");
    // The order of these calls sets the child indices the paths rely on: B0 becomes child 0 of B
    // and B1 child 1.
    b0->GetTransform()->SetParent(b->GetTransform());
    b1->GetTransform()->SetParent(b->GetTransform());
    b10->GetTransform()->SetParent(b1->GetTransform());
    const std::vector<engine::GameObject*> roots{a, b};
    struct Case {
        const char* path;
        engine::GameObject* expected;
    };
    // "1/1/0" takes root 1 (B), its child 1 (B1), then that one's child 0 (B10). An index out of
    // range or a malformed part gives null for the whole path, not the last object reached.
    const Case cases[] = {
        {"0", a},          {"1", b},         {"1/0", b0},      {"1/1/0", b10},  {"1\\1\\0", b10},
        {"2", nullptr},    {"", nullptr},    {"1/2", nullptr}, {"-1", nullptr}, {"1/x", nullptr},
        {"1//0", nullptr}, {"0/0", nullptr}, {"1/", nullptr},  {" 1", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssetScriptText::GetTargetObjectByPath(roots, c.path), c.expected) << c.path;
}

TEST(AssetMatDataTest, SlotsPropertiesAndNewData) {
    // Both "-" and an empty name stand for no texture, so no data is made.
    EXPECT_FALSE(AssetMatData::GetNewData(MatTexType::Albedo, "-", false));
    EXPECT_FALSE(AssetMatData::GetNewData(MatTexType::Albedo, "", false));
    const auto data = AssetMatData::GetNewData(MatTexType::Normal, "Tex_N", true);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->name, "Tex_N");
    EXPECT_TRUE(data->useAlpha);
    EXPECT_FALSE(data->tex);
    EXPECT_EQ(AssetMatData::GetPropertyName(MatTexType::Albedo), "_MainTex");
    EXPECT_EQ(AssetMatData::GetPropertyKeyword(MatTexType::Normal), "_NORMALMAP");
    EXPECT_EQ(AssetMatData::GetPropertyKeyword(MatTexType::Albedo), "");
    EXPECT_EQ(AssetMatData::GetPropertyName(static_cast<MatTexType>(3)), "");
    // Going from slot to property and back must return the same slot, so no two of these slots may
    // share a property name.
    for (MatTexType type : {MatTexType::Albedo, MatTexType::Normal, MatTexType::Metallic, MatTexType::AO,
                            MatTexType::CT, MatTexType::DetailAlbedo, MatTexType::DetailNormal})
        EXPECT_EQ(AssetMatData::GetTexTypeFromProperty(AssetMatData::GetPropertyName(type)), type);
    // The lookup is case-sensitive: this differs from "_MainTex" in one letter.
    EXPECT_EQ(AssetMatData::GetTexTypeFromProperty("_mainTex"), MatTexType::None);
}
