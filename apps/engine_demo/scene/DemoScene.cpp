/*
 * Builds the demo scene entirely in code: three characters on a ringed floor, a ball with sparks,
 * a camera and a light, and a widget overlay with a title, a button and a clipped strip. Small
 * helpers create a child, a shape or a widget and return a pointer for further settings;
 * MakeCharacter and Build combine them. Layers decide which of the two cameras draws an object,
 * and a child copies its parent's layer when it is created, so a parent needs its layer before its
 * children are added. The animation poses find body parts by name, which ties them to the
 * hierarchy MakeCharacter builds.
 */
#include "apps/engine_demo/scene/DemoScene.h"

#include <cmath>
#include <memory>

#include "platform/engine/Animator.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Light.h"
#include "platform/engine/Material.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIRoot.h"

namespace demo {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

// Makes a new material on each call, so recolouring one shape leaves the others alone.
std::shared_ptr<engine::Material> Lit(Color c, const char* name) {
    auto m = std::make_shared<engine::Material>(engine::Shader::Find("Lit"), name);
    m->SetColor("_BaseColor", c);
    return m;
}

// The position is relative to the parent. The layer is copied at this moment, so call SetLayer on
// the parent beforehand.
GameObject* Child(GameObject* parent, const char* name, Vector3 at) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->GetTransform()->SetLocalPosition(at);
    go->SetLayer(parent->Layer());
    return go;
}

// The size goes into the mesh and not into the transform's scale, so children keep their own
// proportions: the head is not stretched by the tall body it hangs from. The renderer is returned
// for settings such as the ring thickness.
engine::MeshRenderer* Shape(GameObject* go, engine::PrimitiveType type, Vector3 size,
                            std::shared_ptr<engine::Material> material) {
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh.type = type;
    r->mesh.size = size;
    r->sharedMaterial(std::move(material));
    return r;
}

// The character controller: Idle and Run on "Speed"; procedural poses bob the body and swing the
// sword.
std::shared_ptr<engine::AnimatorController> CharacterController() {
    // Built on the first call and shared by all characters. That works because the poses capture
    // nothing and receive the object to move as an argument, while the value of "Speed" is set on
    // each Animator.
    static const std::shared_ptr<engine::AnimatorController> controller = [] {
        using engine::AnimationClip;
        auto idle = std::make_shared<AnimationClip>();
        idle->name = "Idle";
        idle->length = 2;
        idle->loop = true;
        // Over the clip's 2 s the sine runs through 2 x 3.14159, one full turn, so the loop has no
        // visible jump. The body moves between 0.97 and 1.03; the centre of 1 repeats the height
        // MakeCharacter gives it, and both must change together.
        idle->pose = [](GameObject& g, float t) {
            if (engine::Transform* body = g.GetTransform()->Find("Body"))
                body->SetLocalPosition({0, 1 + 0.03f * std::sin(t * 3.14159f), 0});
        };
        auto run = std::make_shared<AnimationClip>();
        run->name = "Run";
        run->length = 0.6f;
        run->loop = true;
        // Again one full turn per loop: 0.6 s x 10.47 is about 6.28. The sword swings 40 degrees
        // to each side, and a character without that child is left as it is.
        run->pose = [](GameObject& g, float t) {
            if (engine::Transform* sword = g.GetTransform()->Find("Body/Sword"))
                sword->SetLocalEulerAngles({40 * std::sin(t * 10.47f), 0, 0});
        };
        auto c = std::make_shared<engine::AnimatorController>("Character");
        c->AddParameter("Speed", engine::AnimatorControllerParameterType::Float);
        const int idleState = c->AddState("Idle", idle);
        const int runState = c->AddState("Run", run);
        // A speed of 1 leads to Run and 0 leads back to Idle. Exactly 0.1 meets neither condition,
        // so the current state stays.
        c->AddTransition(idleState, runState).When(engine::AnimatorConditionMode::Greater, "Speed", 0.1f);
        c->AddTransition(runState, idleState).When(engine::AnimatorConditionMode::Less, "Speed", 0.1f);
        return c;
    }();
    return controller;
}

// An atlas of one white sprite with a darker rim, made in code.
std::shared_ptr<ui::UIAtlas> ButtonAtlas() {
    // Four bytes per pixel, 1024 in all. The pixel at x = 3, y = 2 starts at byte (2 x 16 + 3) x 4
    // = 140. The rim is the same on all four sides, so the picture does not depend on which row is
    // the top.
    auto texture = std::make_shared<engine::Texture>("DemoAtlas", 16, 16);
    std::vector<std::uint8_t> px(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool rim = x == 0 || y == 0 || x == 15 || y == 15;
            const std::uint8_t v = rim ? 170 : 255;
            const std::size_t i = static_cast<std::size_t>(y * 16 + x) * 4;
            px[i] = px[i + 1] = px[i + 2] = v;
            px[i + 3] = 255;
        }
    texture->SetPixels(std::move(px));
    auto atlas = std::make_shared<ui::UIAtlas>("Demo");
    atlas->texture = std::move(texture);
    atlas->AddSprite("button", engine::Rect(0, 0, 16, 16));
    return atlas;
}

// Works for widget types whose width, height, color and depth are plain public fields.
template <class W>
W* Widget(GameObject* parent, const char* name, Vector3 at, int width, int height, Color color, int depth) {
    GameObject* go = Child(parent, name, at);
    auto* w = go->AddComponent<W>();
    w->width = width;
    w->height = height;
    w->color = color;
    w->depth = depth;
    return w;
}

}  // namespace

// The root stands at floor level and the parts are stacked from there: the body is centred at 1
// and 1.6 tall, so it ends at 1.8, where the head, centred at 2.1 with a radius of 0.3, begins.
// "Body" and "Body/Sword" are the paths the poses search, so renaming or moving these parts stops
// the animation without an error.
GameObject* MakeCharacter(const std::string& name, Vector3 at, Color color) {
    GameObject* root = GameObject::Create(name);
    root->SetLayer(engine::Layers::NameToLayer("Player"));
    root->GetTransform()->SetPosition(at);
    GameObject* body = Child(root, "Body", {0, 1, 0});
    Shape(body, engine::PrimitiveType::Capsule, {0.8f, 1.6f, 0.8f}, Lit(color, "Body"));
    // The collider does not take its height from the mesh; keep this equal to the 1.6 above.
    body->AddComponent<engine::CapsuleCollider>()->height = 1.6f;
    GameObject* head = Child(body, "Head", {0, 1.1f, 0});
    Shape(head, engine::PrimitiveType::Sphere, {0.6f, 0.6f, 0.6f}, Lit({0.95f, 0.8f, 0.65f, 1}, "Skin"));
    GameObject* sword = Child(body, "Sword", {0.55f, 0, 0});
    Shape(sword, engine::PrimitiveType::Box, {0.1f, 0.1f, 1.2f}, Lit({0.8f, 0.8f, 0.85f, 1}, "Steel"));
    // Raised by 0.02 so that it does not lie in the same plane as the floor's top and flicker.
    GameObject* shadow = Child(root, "Shadow", {0, 0.02f, 0});
    auto* disc = Shape(shadow, engine::PrimitiveType::Ring, {1.1f, 1, 1.1f},
                       std::make_shared<engine::Material>(engine::Shader::Find("Overlay"), "Shadow"));
    // Full thickness closes the hole of the ring and makes it a disc.
    disc->mesh.thickness = 1;
    disc->sharedMaterial()->SetColor("_BaseColor", {0, 0, 0, 0.45f});
    // Sits on the root because the poses search for their parts from the object they are given.
    auto* animator = root->AddComponent<engine::Animator>();
    animator->runtimeAnimatorController(CharacterController());
    return root;
}

// Fills the current world, so the engine driver must exist before this is called. The result gives
// access to the parts a caller may want to change; dropping it does not remove the scene.
DemoScene DemoScene::Build() {
    DemoScene s;
    // Camera and light.
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform()->SetPosition({0, 6, -9});
    cam->GetTransform()->SetEulerAngles({30, 0, 0});
    s.camera = cam->AddComponent<engine::Camera>();
    s.camera->fieldOfView = 50;
    s.camera->backgroundColor = kBackground;
    // Everything except the UI layer. The widget camera takes exactly that layer, so no object is
    // drawn by both.
    s.camera->cullingMask = ~engine::Layers::GetMask({"UI"});
    GameObject* sun = GameObject::Create("Directional Light");
    sun->GetTransform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<engine::Light>();

    // The floor, a ring and the characters.
    s.floor = GameObject::Create("Floor");
    s.floor->SetLayer(engine::Layers::NameToLayer("Ground"));
    // Centred 0.1 below zero with a thickness of 0.2, which puts the top at height 0, where the
    // characters stand.
    s.floor->GetTransform()->SetPosition({0, -0.1f, 0});
    Shape(s.floor, engine::PrimitiveType::Box, {14, 0.2f, 14}, Lit(kFloor, "Floor"));
    s.floor->AddComponent<engine::BoxCollider>()->size = {14, 0.2f, 14};
    GameObject* ring = GameObject::Create("RestrictedArea");
    ring->GetTransform()->SetPosition({0, 0.03f, 0});
    auto* ringRenderer =
        Shape(ring, engine::PrimitiveType::Ring, {11, 1, 11}, Lit({0.9f, 0.2f, 0.6f, 1}, "Ring"));
    ringRenderer->mesh.thickness = 0.04f;
    // Positions, names and kCharacterColors are read with the same index, so another character
    // needs an entry in each.
    const Vector3 spots[3] = {{-3, 0, 0}, {0, 0, 1.5f}, {3, 0, 0}};
    const char* names[3] = {"Red", "Blue", "Yellow"};
    for (int i = 0; i < 3; ++i)
        s.characters[i] = MakeCharacter(names[i], spots[i], kCharacterColors[i]);
    // Index 2 is "Yellow": it goes over to Run while the other two stay in Idle.
    s.characters[2]->GetComponent<engine::Animator>()->SetFloat("Speed", 1);

    // A ball with sparks.
    s.ball = GameObject::Create("Ball");
    s.ball->SetLayer(engine::Layers::NameToLayer("Ball"));
    s.ball->GetTransform()->SetPosition({1.5f, 2.5f, -1});
    Shape(s.ball, engine::PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}, Lit({1, 1, 1, 1}, "Ball"));
    // Half the sphere's size of 0.5, so the collider fits the visible ball.
    s.ball->AddComponent<engine::SphereCollider>()->radius = 0.25f;
    GameObject* sparks = Child(s.ball, "Sparks", {});
    auto* ps = sparks->AddComponent<engine::ParticleSystem>();
    ps->startLifetime = 0.6f;
    ps->startSpeed = 1.5f;
    ps->startSize = 0.12f;
    // 30 particles a second that live 0.6 s each make about 18 at a time.
    ps->rateOverTime = 30;
    ps->shapeRadius = 0.3f;
    // A fixed seed gives the same sparks on each run with the same frame times, which keeps
    // screenshots comparable.
    ps->randomSeed = 7;
    ps->startColor = {1, 0.8f, 0.2f, 1};
    auto* psRenderer = sparks->AddComponent<engine::ParticleSystemRenderer>();
    psRenderer->sharedMaterial(
        std::make_shared<engine::Material>(engine::Shader::Find("Particles"), "Sparks"));

    // The widget kit: a root of 1280 x 720 virtual pixels with its camera, one panel for the title
    // and the button, a clipping panel above it.
    GameObject* uiRoot = GameObject::Create("UI Root");
    uiRoot->SetLayer(engine::Layers::NameToLayer("UI"));
    uiRoot->AddComponent<ui::UIRoot>();
    GameObject* uiCam = Child(uiRoot, "Camera", {});
    auto* uiCamera = uiCam->AddComponent<engine::Camera>();
    // Clears depth alone and keeps the colours, so the widgets appear over the scene; the depth of
    // 10 makes this camera draw after the main one.
    uiCamera->clearFlags = engine::Camera::ClearFlags::Depth;
    uiCamera->cullingMask = engine::Layers::GetMask({"UI"});
    uiCamera->depth = 10;
    uiCam->AddComponent<ui::UICamera>();
    uiRoot->AddComponent<ui::UIPanel>();
    // Positions count from the centre of the screen: at 300 and 64 high the title reaches up to
    // 332, inside the upper half of 360.
    s.title = Widget<ui::UILabel>(uiRoot, "Title", {0, 300, 0}, 600, 64, kText, 1);
    s.title->text("Party Game");
    s.title->fontSize = 48;

    GameObject* button = Child(uiRoot, "ButtonStart", {0, -160, 0});
    s.button = button->AddComponent<ui::UIButton>();
    // Same 240 x 80 as the background sprite, so the clickable area matches what is seen.
    button->AddComponent<engine::BoxCollider>()->size = {240, 80, 0};
    s.buttonBackground = Widget<ui::UISprite>(button, "Background", {}, 240, 80, kButton, 2);
    s.buttonBackground->atlas = ButtonAtlas();
    s.buttonBackground->spriteName("button");
    s.buttonLabel = Widget<ui::UILabel>(button, "Label", {}, 200, 44, kText, 3);
    s.buttonLabel->text("Start");
    s.buttonLabel->fontSize = 30;
    auto* click = button->AddComponent<engine::AudioSource>();
    click->playOnAwake = false;
    auto clickClip = std::make_shared<engine::AudioClip>();
    clickClip->name = "ui_click";
    clickClip->length = 0.15f;
    click->clip = std::move(clickClip);
    // The handler outlives this function, so it holds its own references instead of touching s.
    // Both are tested at each click, because the label or the sound may have been destroyed in the
    // meantime.
    s.button->onClick.Add(
        [label = engine::Ref<ui::UILabel>(s.buttonLabel), sound = engine::Ref<engine::AudioSource>(click)] {
            if (label) label->text("Started");
            if (sound) sound->Play();
        });

    GameObject* clip = Child(uiRoot, "ClipPanel", {0, -280, 0});
    s.clipPanel = clip->AddComponent<ui::UIPanel>();
    s.clipPanel->depth(1);
    s.clipPanel->clipping = ui::UIPanel::Clipping::SoftClip;
    // The strip is 600 wide and the region 300, so about half of it is cut away, 150 on each side;
    // its height of 40 fits within the 60.
    s.clipPanel->baseClipRegion = {0, 0, 300, 60};
    s.clippedStrip = Widget<ui::UISprite>(clip, "Strip", {}, 600, 40, kStrip, 0);
    return s;
}

}  // namespace demo
