// The placeholder art of the model bundles: materials read from their assets, and template documents
// whose shapes become mesh, skinned and particle renderers once, before the first copy.
#include <gtest/gtest.h>

#include "client/presentation/ModelBundleAssets.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"

namespace client {
namespace {

// Wraps text as the bytes of an asset. The type is given separately, so a test can pair good text
// with the wrong type.
engine::AssetHandle Asset(std::string name, engine::AssetType type, const std::string& text) {
    return std::make_shared<engine::ContentAsset>(std::move(name), type,
                                                  std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST(ModelBundleAssetsTest, MaterialsFromTheirAssets) {
    // The shader and colour are compared only when a material is expected.
    struct Case {
        std::string text;
        engine::AssetType type;
        bool made;
        std::string shader;
        engine::Color color;
    };
    // The shader name Standard is mapped to Lit, while Unlit stays. The second text has no name,
    // so Mat_A must come from the asset itself. The last two are refused for different reasons:
    // text that does not parse, and readable text in an asset that is not a material.
    for (const Case& c :
         std::vector<Case>{{R"j({"shader":"Standard","color":"RGBA(1, 0.5, 0, 1)","name":"Mat_A"})j",
                            engine::AssetType::Material,
                            true,
                            "Lit",
                            {1, 0.5f, 0, 1}},
                           {R"j({"shader":"Unlit","color":"RGBA(0, 0, 1, 0.5)"})j",
                            engine::AssetType::Material,
                            true,
                            "Unlit",
                            {0, 0, 1, 0.5f}},
                           {R"j(not json)j", engine::AssetType::Material, false, "", {}},
                           {R"j({"shader":"Lit"})j", engine::AssetType::Texture2D, false, "", {}}}) {
        SCOPED_TRACE(c.text);
        const MaterialPtr m = ModelBundleAssets::MaterialOf(Asset("Mat_A", c.type, c.text));
        // Fatal, so that an unexpected null never reaches the reads below.
        ASSERT_EQ(m != nullptr, c.made);
        // A refused asset has nothing more to compare.
        if (!m) continue;
        EXPECT_EQ(m->shader()->Name(), c.shader);
        EXPECT_EQ(m->color(), c.color);
        EXPECT_EQ(m->name(), "Mat_A");
    }
}

TEST(ModelBundleAssetsTest, ShapesBecomeRenderersOfEveryCopy) {
    engine::HeadlessDriver driver;
    // One document with each outcome: Torso names a root and bones and becomes skinned, Cap names
    // neither and becomes a plain mesh, Plain has no shape and gets no renderer, and Sparks asks
    // for particles.
    const auto asset =
        Asset("Body", engine::AssetType::GameObject, R"j({"objects":[{"name":"Body","children":[
        {"name":"Torso","shape":{"type":"Capsule","size":"(0.5, 1, 0.4)","center":"(0, 0.1, 0)",
                                 "color":"RGBA(1, 0, 0, 1)","root":"Bip001 Spine1","bones":["Bip001 Head"]}},
        {"name":"Plain","children":[{"name":"Cap","shape":{"type":"Sphere","size":"(0.3, 0.3, 0.3)"}}]},
        {"name":"Sparks","shape":{"type":"Sphere","particles":true}}]}]})j");
    const ModelTemplatePtr made = ModelBundleAssets::TemplateOf(asset);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "Body");
    // Two copies are made from the one template, because the renderers belong to the template and
    // the second copy must carry them just like the first.
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        engine::GameObject* body = made->Instantiate(nullptr);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->ActiveSelf());
        const auto* torso =
            body->GetTransform()->Find("Torso")->GetGameObject()->GetComponent<engine::SkinnedMeshRenderer>();
        ASSERT_NE(torso, nullptr);
        EXPECT_EQ(torso->mesh.type, engine::PrimitiveType::Capsule);
        // The size and centre are written as text in the document, so these comparisons also cover
        // the parsing of vectors.
        EXPECT_EQ(torso->mesh.size, (engine::Vector3{0.5f, 1, 0.4f}));
        EXPECT_EQ(torso->mesh.center, (engine::Vector3{0, 0.1f, 0}));
        // The bones are kept as names in the renderer, in the words the document uses.
        EXPECT_EQ(torso->rootBoneName, "Bip001 Spine1");
        EXPECT_EQ(torso->boneNames, (std::vector<std::string>{"Bip001 Head"}));
        // The shape names a colour and no material, so a material of that colour has to be made
        // for it.
        EXPECT_EQ(torso->sharedMaterials().front()->color(), (engine::Color{1, 0, 0, 1}));
        // Cap lies one level deeper, which shows that shapes are found below an object that has
        // none.
        const auto* cap =
            body->GetTransform()->Find("Plain/Cap")->GetGameObject()->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(cap, nullptr);
        EXPECT_EQ(cap->mesh.type, engine::PrimitiveType::Sphere);
        // Asks for the base type, so a renderer of any kind on the empty parent would be noticed.
        EXPECT_EQ(body->GetTransform()->Find("Plain")->GetGameObject()->GetComponent<engine::Renderer>(),
                  nullptr);
        // Its type is Sphere, as for Cap; the particles flag is what makes it a particle system
        // with its renderer.
        const engine::GameObject* sparks = body->GetTransform()->Find("Sparks")->GetGameObject();
        EXPECT_NE(sparks->GetComponent<engine::ParticleSystem>(), nullptr);
        EXPECT_NE(sparks->GetComponent<engine::ParticleSystemRenderer>(), nullptr);
    }
    // The text is valid JSON, so the refusal comes from the asset's type.
    EXPECT_EQ(ModelBundleAssets::TemplateOf(Asset("Text", engine::AssetType::TextAsset, "{}")), nullptr);
}

}  // namespace
}  // namespace client
