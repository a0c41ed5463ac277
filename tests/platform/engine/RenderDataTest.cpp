/*
 * Checks the data that drawing rests on: the properties and colours a shader gives a material,
 * material sharing and cloning in renderers, bone binding by name, camera projection, the drawn
 * state of a renderer and gyroscope input. The fixture's driver is constructed before a test body
 * runs, so objects made through GameObject::Create have an engine behind them. Most checks read a
 * result straight after the call that changes it. Gyroscope input is the exception: it is queued
 * and becomes visible through driver.Step().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Light.h"
#include "platform/engine/Renderer.h"

namespace engine {
namespace {

class RenderDataTest : public ::testing::Test {
protected:
    HeadlessDriver driver;
};

TEST_F(RenderDataTest, ShadersAreFoundByNameAndDecideWhatAMaterialHas) {
    EXPECT_EQ(Shader::Find("Nope/Missing"), nullptr);
    const auto transparent = Shader::Find("Custom/TransparentWithZWriteAndAlpha");
    ASSERT_NE(transparent, nullptr);
    Material m(Shader::Find("Lit"), "Body");
    EXPECT_TRUE(m.HasProperty("_BaseColor"));
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_FALSE(m.HasProperty("_Tiling"));
    // No colour has been set yet, so drawing falls back to white.
    EXPECT_EQ(m.DrawColor(), Color::White());
    m.SetColor("_Color", Color(1, 0, 0));
    EXPECT_EQ(m.DrawColor(), Color(1, 0, 0)) << "_Color until _BaseColor is set";
    m.SetColor("_BaseColor", Color(0, 1, 0));
    EXPECT_EQ(m.DrawColor(), Color(0, 1, 0));
    // Swapping the shader changes which properties count, not what is stored. The green _BaseColor
    // stays in the material, but this shader does not declare it, so DrawColor() goes back to the
    // red _Color.
    m.shader(transparent);
    EXPECT_FALSE(m.HasProperty("_BaseColor"));
    EXPECT_EQ(m.DrawColor(), Color(1, 0, 0)) << "the new shader draws with the colour it declares";
    EXPECT_EQ(m.GetColor("_BaseColor"), Color(0, 1, 0)) << "values survive a change of shader";
    Material line(Shader::Find("Line"));
    line.SetVector("_Tiling", {1, 2.5f, 0, 0});
    EXPECT_EQ(line.GetVector("_Tiling"), Vector4(1, 2.5f, 0, 0));
    // A material without a shader declares no properties, and asking it must not dereference the
    // null shader.
    EXPECT_EQ(Material(nullptr).HasProperty("_Color"), false);
}

TEST_F(RenderDataTest, SharedMaterialsAreSharedAndInstancesAreClonedOnce) {
    auto shared = std::make_shared<Material>(Shader::Find("Lit"), "Skin");
    auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
    a->sharedMaterial(shared);
    b->sharedMaterial(shared);
    EXPECT_FALSE(a->IsInstance(0));
    // The call to material() is what clones: slot 0 of this renderer now holds a copy, and later
    // reads return that same copy. Reading sharedMaterial() on b makes no clone.
    auto own = a->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->name(), "Skin (Instance)");
    EXPECT_EQ(a->material(), own) << "the instance is made once";
    own->SetColor("_BaseColor", Color(1, 0, 0, 0.3f));
    EXPECT_EQ(shared->GetColor("_BaseColor"), Color::White()) << "the shared one is untouched";
    EXPECT_EQ(b->sharedMaterial(), shared);
    // This adds a second slot holding the original, while slot 0 keeps its clone. The call to
    // materials() below then clones slot 1 too, which is why its name also ends in "(Instance)".
    a->AddMaterial(shared);
    ASSERT_EQ(a->sharedMaterials().size(), 2u);
    EXPECT_EQ(a->sharedMaterials()[0], own);
    EXPECT_EQ(a->materials()[1]->name(), "Skin (Instance)");
    a->sharedMaterial(shared);
    EXPECT_FALSE(a->IsInstance(0)) << "a new shared material ends the instance";
    // The renderer has two slots, so index 5 is out of range and yields null.
    EXPECT_EQ(a->material(5), nullptr);
    // A clone shares the materials and makes instances of its own.
    auto* copy = static_cast<MeshRenderer*>(Object::Instantiate(*a));
    // Slot 1 of the source already holds an instance. The copy points at that same material but
    // does not count it as its own instance, so the mark belongs to the renderer and is not
    // carried over by Instantiate.
    EXPECT_EQ(copy->sharedMaterials()[1], a->sharedMaterials()[1]);
    EXPECT_FALSE(copy->IsInstance(1));
}

TEST_F(RenderDataTest, SkinnedPartsRebindToTheBonesOfANewSkeletonByName) {
    GameObject* body = GameObject::Create("Body");
    GameObject* hips = GameObject::Create("Hips");
    hips->GetTransform()->SetParent(body->GetTransform(), false);
    GameObject* hand = GameObject::Create("Hand_R");
    hand->GetTransform()->SetParent(hips->GetTransform(), false);
    hand->GetTransform()->SetLocalPosition({0.5f, 1, 0});
    auto* part = GameObject::Create("Glove")->AddComponent<SkinnedMeshRenderer>();
    // The position of a name here is the index of its bone in the bones list. A missing name
    // leaves an empty entry rather than moving later bones down.
    part->boneNames = {"Hips", "Hand_R", "Tail"};
    part->rootBoneName = "Hand_R";
    // The result counts the names that were not found: "Hips" and "Hand_R" are found below the
    // body, "Tail" is not, which gives 1.
    EXPECT_EQ(part->RebindBones(*body->GetTransform()), 1) << "no tail on this body";
    ASSERT_EQ(part->bones.size(), 3u);
    EXPECT_EQ(part->bones[0].Get(), hips->GetTransform());
    EXPECT_EQ(part->bones[1].Get(), hand->GetTransform());
    EXPECT_FALSE(part->bones[2]);
    EXPECT_EQ(part->rootBone.Get(), hand->GetTransform());
    // Body and hips stand at the origin, so the hand's local offset is also its world position,
    // and the mesh origin lands there.
    const Vector3 drawn = part->DrawMatrix().MultiplyPoint({0, 0, 0});
    EXPECT_EQ(drawn, Vector3(0.5f, 1, 0)) << "drawn at the root bone";
    // The part holds its root bone through a reference that turns false when the bone is
    // destroyed. DrawMatrix() then uses the part's own transform, which is still at the origin.
    Object::DestroyImmediate(hand);
    EXPECT_FALSE(part->rootBone);
    EXPECT_EQ(part->DrawMatrix().MultiplyPoint({0, 0, 0}), Vector3()) << "without one, at its own object";
}

TEST_F(RenderDataTest, CameraProjectsIntoItsViewportAndTellsBehindByDepth) {
    Application::Device().screenWidth = 1600;
    Application::Device().screenHeight = 900;
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    auto* cam = go->AddComponent<Camera>();
    // With a vertical field of view of 90 degrees, half the view height equals the distance. At
    // distance 10 the view reaches from y = -10 to 10, so y = -5 maps to 5 / 20 = 0.25, and half
    // the width is 10 * aspect.
    cam->fieldOfView = 90;
    go->GetTransform()->SetPosition({0, 0, -10});
    EXPECT_EQ(Camera::main(), cam);
    struct Case {
        Vector3 world;
        Vector3 viewport;
    };
    const float aspect = 1600.0f / 900.0f;
    // The z of a viewport point is its depth along the view direction. The point at z = -11 is one
    // unit behind the camera, and only its depth of -1 tells it apart from one in the middle of
    // the view.
    for (const Case c : {Case{{0, 0, 0}, {0.5f, 0.5f, 10}}, Case{{0, 10, 0}, {0.5f, 1, 10}},
                         Case{{10 * aspect, 0, 0}, {1, 0.5f, 10}}, Case{{0, 0, -11}, {0.5f, 0.5f, -1}},
                         Case{{0, -5, 0}, {0.5f, 0.25f, 10}}}) {
        const Vector3 v = cam->WorldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
        EXPECT_NEAR(v.z, c.viewport.z, 1e-4f);
    }
    // Turned to look along +x, a point ahead is in the middle.
    go->GetTransform()->SetEulerAngles({0, 90, 0});
    const Vector3 ahead = cam->WorldToViewportPoint({10, 0, -10});
    EXPECT_NEAR(ahead.x, 0.5f, 1e-4f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
    // A render texture sets the aspect; its size is never 0.
    cam->targetTexture = std::make_shared<RenderTexture>(512, 256);
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
    EXPECT_EQ(RenderTexture(0, -3).Width(), 1);
    // Screen points are now in pixels of the render texture, not of the 1600 by 900 screen: the
    // middle is 0.5 * 512 = 256 and 0.5 * 256 = 128.
    const Vector3 s = cam->WorldToScreenPoint({10, 0, -10});
    EXPECT_NEAR(s.x, 256, 1e-2f);
    EXPECT_NEAR(s.y, 128, 1e-2f);
    // Camera::main() goes by the tag, so a live camera without it is not found.
    go->SetTag("Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderDataTest, RenderersAreDrawnOnlyWhenEnabledAndActive) {
    GameObject* parent = GameObject::Create("Room");
    GameObject* wall = GameObject::Create("Wall");
    wall->GetTransform()->SetParent(parent->GetTransform(), false);
    auto* r = wall->AddComponent<MeshRenderer>();
    r->mesh.type = PrimitiveType::Box;
    EXPECT_TRUE(r->IsDrawn());
    r->enabled = false;
    EXPECT_FALSE(r->IsDrawn());
    r->enabled = true;
    // The wall's own flags are unchanged; an inactive parent is enough to stop it being drawn.
    parent->SetActive(false);
    EXPECT_FALSE(r->IsDrawn());
    auto* line = GameObject::Create("Pull")->AddComponent<LineRenderer>();
    // A count of 2 makes indexes 0 and 1 valid. Writing index 2 is ignored and does not grow the
    // line, and reading it gives the zero vector.
    line->positionCount(2);
    line->SetPosition(1, {0, 0, 3});
    line->SetPosition(2, {9, 9, 9});
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 3));
    EXPECT_EQ(line->GetPosition(2), Vector3());
    EXPECT_EQ(line->GetKind(), Renderer::Kind::Line);
    EXPECT_EQ(Layers::NameToLayer("TargetPlayer"), 9);
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
}

TEST_F(RenderDataTest, TheGyroscopeIsInjectedForTheNextFrame) {
    EXPECT_FALSE(Input::Gyro().supported);
    const Quaternion turned = Quaternion::Euler({0, 30, 0});
    Input::Gyro().enabled = true;
    // The injected state waits for the next Step(), so code within one frame sees one steady
    // value. The step takes over supported and attitude but leaves enabled as the caller set it.
    Input::InjectGyroscope(true, turned);
    EXPECT_FALSE(Input::Gyro().supported) << "not before the next frame";
    driver.Step();
    EXPECT_TRUE(Input::Gyro().supported);
    EXPECT_TRUE(Input::Gyro().enabled) << "the game's flag stays";
    EXPECT_EQ(Input::Gyro().attitude, turned);
}

}  // namespace
}  // namespace engine
