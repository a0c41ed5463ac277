/*
 * Exercises asset bundles from archive bytes built in memory to the handles a caller receives.
 * Well-formed bundles come from BundleWriter, while broken ones are zipped by hand around a
 * manifest given as text. AssetBundle::Open either returns a bundle or fills the error string.
 * From an open bundle the tests follow loading at once and over a frame, unloading with or without
 * the loaded objects, and the registry that keeps one open bundle for each name.
 */
#include "platform/content/AssetBundle.h"

#include <gtest/gtest.h>

#include "platform/content/BundleRegistry.h"
#include "platform/content/BundleWriter.h"
#include "platform/content/ZipWriter.h"
#include "platform/engine/HeadlessDriver.h"

using engine::AssetBundle;
using engine::AssetType;
using engine::BundleRegistry;
using engine::BundleWriter;

namespace {

// Two assets of different types and no scene. The name is what the registry test relies on, as
// each call builds fresh bytes that still count as the same bundle.
std::vector<std::uint8_t> SampleBundle(const std::string& name = "icons") {
    BundleWriter writer(name);
    writer.AddAsset("Icon_Sword", AssetType::Texture2D, std::string("sword"));
    writer.AddAsset("Notice", AssetType::TextAsset, std::string("hello"));
    return writer.Finish();
}

// Writes the manifest text unchecked, which lets a test state something BundleWriter might not
// produce. The payload entry assets/a.tex is there so that a manifest naming it refers to a real
// entry.
std::vector<std::uint8_t> Archive(const std::string& manifest, bool withPayload = true) {
    engine::ZipWriter zip;
    zip.Add("manifest.json", manifest);
    if (withPayload) zip.Add("assets/a.tex", std::string("x"));
    return zip.Finish();
}

}  // namespace

TEST(AssetBundleTest, LoadsAssetsByNameAndTypeAndKeepsOneHandlePerAsset) {
    std::string error;
    auto bundle = AssetBundle::Open(SampleBundle(), error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->Name(), "icons");
    EXPECT_FALSE(bundle->isStreamedSceneBundle());
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Icon_Sword", "Notice"}));

    auto sword = bundle->LoadAsset("Icon_Sword", AssetType::Texture2D);
    ASSERT_TRUE(sword);
    EXPECT_EQ(sword->Text(), "sword");
    // The type may be left out, and a repeated load returns the same handle, so callers can
    // compare assets by pointer.
    EXPECT_EQ(bundle->LoadAsset("Icon_Sword"), sword);
    // A name that exists under another type is treated as not found. Names are also
    // case-sensitive, as the lower-case lookup after this shows.
    EXPECT_FALSE(bundle->LoadAsset("Icon_Sword", AssetType::AudioClip));
    EXPECT_FALSE(bundle->LoadAsset("icon_sword"));
    EXPECT_FALSE(bundle->LoadAsset("Missing"));
}

TEST(AssetBundleTest, AsyncLoadsCompleteInTheNextFrame) {
    engine::HeadlessDriver driver;
    std::string error;
    auto bundle = AssetBundle::Open(SampleBundle(), error);
    ASSERT_TRUE(bundle);
    auto request = bundle->LoadAssetAsync("Notice", AssetType::TextAsset);
    auto missing = bundle->LoadAssetAsync("Missing");
    // Even though the bundle is already in memory, the request must not finish inside the call;
    // code that starts a load can count on it being pending until the next frame.
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(request->Asset());
    // One step completes both requests, the one that finds its asset and the one that does not.
    driver.Step();
    ASSERT_TRUE(request->IsDone());
    ASSERT_TRUE(request->Asset());
    EXPECT_EQ(request->Asset()->Text(), "hello");
    // Done does not mean found: a request for a missing name finishes with no asset, so callers
    // need to check both.
    EXPECT_TRUE(missing->IsDone());
    EXPECT_FALSE(missing->Asset());
}

TEST(AssetBundleTest, UnloadWithObjectsDestroysWhatWasHandedOut) {
    for (bool withObjects : {false, true}) {
        std::string error;
        auto bundle = AssetBundle::Open(SampleBundle(), error);
        // The handle is taken before unloading, because the flag decides the fate of objects
        // already handed out.
        auto sword = bundle->LoadAsset("Icon_Sword");
        bundle->Unload(withObjects);
        EXPECT_FALSE(bundle->IsAlive());
        // The bundle itself dies in both rounds, but the sword lives on when the flag is false.
        // The handle can still be asked after its object was destroyed.
        EXPECT_EQ(sword->IsAlive(), !withObjects);
        // Notice was never loaded before, so this shows that a dead bundle serves no new loads
        // whatever the flag was.
        EXPECT_FALSE(bundle->LoadAsset("Notice"));
    }
}

TEST(AssetBundleTest, SceneBundlesListTheirScenePaths) {
    BundleWriter writer("map_001");
    // Only the bare scene name is passed in; the bundle lists it as Scenes/map_001.scene, and that
    // full path is the key for ReadEntry.
    writer.AddScene("map_001", R"({"roots":[]})");
    std::string error;
    auto bundle = AssetBundle::Open(writer.Finish(), error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_TRUE(bundle->isStreamedSceneBundle());
    EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string>{"Scenes/map_001.scene"});
    const auto document = bundle->ReadEntry("Scenes/map_001.scene");
    ASSERT_TRUE(document);
    EXPECT_EQ(std::string(document->begin(), document->end()), R"({"roots":[]})");
}

TEST(AssetBundleTest, RefusesBrokenBundles) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Each manifest aims at one defect. The two path cases name a file outside the bundle's own
    // folders, by '..' and by a leading slash, and the last two name entries that the archive does
    // not hold.
    const Case cases[] = {
        {"not a zip", {'n', 'o', 't', ' ', 'z', 'i', 'p'}},
        {"no manifest",
         [] {
             // Built by hand since Archive always writes a manifest.json.
             engine::ZipWriter zip;
             zip.Add("other.json", std::string("{}"));
             return zip.Finish();
         }()},
        {"manifest not JSON", Archive("{")},
        {"wrong format", Archive(R"({"format":2,"name":"x"})")},
        {"no name", Archive(R"({"format":1})")},
        {"unknown type",
         Archive(R"({"format":1,"name":"x","assets":[{"name":"a","type":"Blob","file":"assets/a.tex"}]})")},
        {"traversal",
         Archive(R"({"format":1,"name":"x","assets":[{"name":"a","type":"Texture2D","file":"../a.tex"}]})")},
        {"absolute",
         Archive(R"({"format":1,"name":"x","assets":[{"name":"a","type":"Texture2D","file":"/a.tex"}]})")},
        {"missing entry",
         Archive(
             R"({"format":1,"name":"x","assets":[{"name":"a","type":"Texture2D","file":"assets/b.tex"}]})")},
        {"missing scene",
         Archive(R"({"format":1,"name":"x","scene_bundle":true,"scenes":["Scenes/x.scene"]})")},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AssetBundle::Open(c.bytes, error)) << c.what;
        // A refusal must come with a reason, as the error text is all the caller has to report.
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    // The counterpart to the refusals: this manifest differs from the missing-entry case only in
    // naming a.tex instead of b.tex, so it shows that the shared shape is valid.
    EXPECT_TRUE(AssetBundle::Open(
        Archive(
            R"({"format":1,"name":"x","assets":[{"name":"a","type":"Texture2D","file":"assets/a.tex"}]})"),
        error))
        << error;
}

TEST(AssetBundleTest, RegistryGivesTheOpenHandleForTheSameName) {
    BundleRegistry registry;
    std::string error;
    auto first = registry.Open(SampleBundle(), error);
    // The second call brings its own copy of the bytes, yet the name decides and the first handle
    // comes back.
    auto again = registry.Open(SampleBundle(), error);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, again);
    EXPECT_EQ(registry.Find("icons"), first);
    // Unloading takes the bundle out of the registry's lookup even though the test still holds a
    // handle to it, which frees the name for a new one.
    first->Unload(false);
    EXPECT_FALSE(registry.Find("icons"));
    auto reopened = registry.Open(SampleBundle(), error);
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened, first);
    // The unloaded first bundle must not be counted beside the reopened one.
    EXPECT_EQ(registry.OpenBundles().size(), 1u);
}
