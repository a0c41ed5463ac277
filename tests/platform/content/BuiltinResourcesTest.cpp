/*
 * Lays out a small resources folder on disk and loads from it by logical path, without extension.
 * The file's extension decides the asset type, and a path that could leave the folder is refused.
 */
#include "platform/content/BuiltinResources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/content/ContentTestSupport.h"

using engine::AssetType;
using engine::BuiltinResources;

TEST(BuiltinResourcesTest, LoadsByLogicalPathTypedByExtension) {
    content_test::ScratchFolder app;
    const auto resources = app.Path() / "resources";
    std::filesystem::create_directories(resources / "Data");
    std::filesystem::create_directories(resources / "UI" / "SkillIcon");
    // The explicit length keeps the NUL inside the string; without it the text would end after PK.
    std::ofstream(resources / "Data" / "table.bytes", std::ios::binary) << std::string("PK\0\1", 4);
    std::ofstream(resources / "skipassets.txt") << "sounds\n";
    std::ofstream(resources / "UI" / "SkillIcon" / "Dash.tex") << "{}";
    std::ofstream(resources / "UI" / "Panel.prefab.json") << R"({"name":"Panel"})";
    // This file really exists beside the resources folder, so refusing '../secret' below cannot be
    // put down to a missing file.
    std::ofstream(app.Path() / "secret.txt") << "outside";

    const BuiltinResources builtins(app.Path());
    auto table = builtins.Load("Data/table");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Type(), AssetType::TextAsset);
    EXPECT_EQ(table->Bytes().size(), 4u);  // binary-safe
    EXPECT_EQ(table->Name(), "table");
    ASSERT_TRUE(builtins.Load("skipassets"));
    EXPECT_EQ(builtins.Load("skipassets")->Text(), "sounds\n");
    EXPECT_EQ(builtins.Load("UI/SkillIcon/Dash")->Type(), AssetType::Texture2D);
    EXPECT_EQ(builtins.Load("UI/Panel")->Type(), AssetType::GameObject);
    EXPECT_TRUE(builtins.Load("UI/Panel")->Json());
    EXPECT_FALSE(builtins.Load("UI/SkillIcon/Dash", AssetType::AudioClip));
    EXPECT_FALSE(builtins.Load("UI/Missing"));
    // 'UI/../skipassets' would land on a file that loads by its plain name, so '..' is refused
    // even where it stays inside.
    for (const char* refused :
         {"../secret", "/etc/passwd", "UI\\Panel", "UI/../skipassets", "", "Flag/../../secret"})
        EXPECT_FALSE(builtins.Load(refused)) << refused;
}
