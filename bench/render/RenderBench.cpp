// The frame time of drawing 500 placeholder primitives and 200 widgets (sprites and labels)
// offscreen, against clearing the same 1280 x 720 target alone, measured in the same run: the
// counter x_clear is the frame's time over the clear's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/support/MeasureAgainst.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Light.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISprite.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A world with one camera, and the renderer drawing it offscreen.
struct Stage {
    // Member order matters. The driver comes first, so it is there when the constructor creates
    // objects and goes last; the renderer is declared after its context and so is destroyed while
    // the context still exists.
    engine::HeadlessDriver driver;
    std::unique_ptr<render::OffscreenContext> context;
    std::unique_ptr<render::GlRenderer> renderer;

    // Failure does not throw: the message goes to stderr and `renderer` stays null, so callers
    // must test it before the first Frame, which dereferences it unchecked.
    Stage() {
        std::string error;
        context = render::OffscreenContext::Create(kWidth, kHeight, &error);
        if (context) renderer = render::GlRenderer::Create(*context, &error);
        if (!renderer) std::fprintf(stderr, "render bench: %s\n", error.c_str());
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->GetTransform()->SetPosition({0, 14, -22});
        cam->GetTransform()->SetEulerAngles({35, 0, 0});
        cam->AddComponent<engine::Camera>()->backgroundColor = {0.1f, 0.1f, 0.2f, 1};
    }
    void Frame() {
        renderer->DrawFrame();
        benchmark::DoNotOptimize(renderer->Stats().drawCalls);
    }
};

void Populate() {
    engine::GameObject* sun = engine::GameObject::Create("sun");
    sun->GetTransform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<engine::Light>();
    const engine::PrimitiveType types[] = {engine::PrimitiveType::Capsule, engine::PrimitiveType::Sphere,
                                           engine::PrimitiveType::Box, engine::PrimitiveType::Cylinder,
                                           engine::PrimitiveType::Ring};
    // The grid has 25 columns and 20 rows: x runs from -12 to 12 and z from -10 to 9, so i = 499
    // lands at (12, 0.5, 9). As 25 is a multiple of 5, every column holds a single primitive type.
    for (int i = 0; i < 500; ++i) {
        engine::GameObject* go = engine::GameObject::Create("p");
        const int row = i / 25;
        go->GetTransform()->SetPosition(
            {static_cast<float>(i % 25) - 12, 0.5f, static_cast<float>(row) - 10});
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->mesh.type = types[i % 5];
        r->mesh.size = {0.7f, 1, 0.7f};
        // Each primitive gets a material of its own, even where colours repeat (7 x 3 = 21
        // different ones), so 500 materials reach the renderer.
        auto m = std::make_shared<engine::Material>(engine::Shader::Find("Lit"));
        m->SetColor("_BaseColor", {static_cast<float>(i % 7) / 7, 0.5f, static_cast<float>(i % 3) / 3, 1});
        r->sharedMaterial(m);
    }
    engine::GameObject* root = engine::GameObject::Create("UI Root");
    root->AddComponent<ui::UIRoot>();
    root->AddComponent<ui::UIPanel>();
    // 20 columns by 10 rows, 60 apart and centred: x from -570 to 570, y from -270 to 270. At 56 x
    // 24 the widgets do not overlap.
    for (int i = 0; i < 200; ++i) {
        engine::GameObject* go = engine::GameObject::Create("w");
        go->GetTransform()->SetParent(root->GetTransform(), false);
        const int row = i / 20;
        go->GetTransform()->SetLocalPosition(
            {static_cast<float>(i % 20) * 60 - 570, static_cast<float>(row) * 60 - 270, 0});
        ui::UIWidget* w = nullptr;
        if (i % 2 == 0) {
            w = go->AddComponent<ui::UISprite>();
        } else {
            auto* label = go->AddComponent<ui::UILabel>();
            label->text("Label " + std::to_string(i));
            w = label;
        }
        w->width = 56;
        w->height = 24;
        // A distinct depth for each widget makes sprites and labels alternate in depth order
        // instead of forming two groups.
        w->depth = i;
    }
}

// The stage lives only inside this function, so its world and context are gone before the caller
// builds another. One frame is drawn before timing to keep first-frame setup out of the result; 0
// means there was no renderer.
double ClearSeconds() {
    Stage stage;
    if (!stage.renderer) return 0;
    stage.Frame();
    return benchsupport::SecondsPerRound(60, [&](int) { stage.Frame(); });
}

void BM_Draw500PrimitivesAnd200Widgets(benchmark::State& state) {
    // Measured before this function's own Stage exists, so two drivers and two contexts are never
    // alive together.
    const double clear = ClearSeconds();
    Stage stage;
    if (!stage.renderer) {
        state.SkipWithError("no offscreen OpenGL");
        return;
    }
    Populate();
    stage.Frame();  // the font's glyphs and the meshes are made on the first frame
    benchsupport::MeasureAgainst(state, clear, "x_clear", [&] { stage.Frame(); });
    // The counters are read once after the timing and describe a frame, not a sum over iterations.
    state.counters["draw_calls"] = stage.renderer->Stats().drawCalls;
    state.counters["widgets"] = stage.renderer->Stats().widgets;
}
BENCHMARK(BM_Draw500PrimitivesAnd200Widgets)->Unit(benchmark::kMillisecond);

// Nothing is populated here: with only the camera in the world, a frame comes down to the clear to
// its background colour.
void BM_ClearOnly(benchmark::State& state) {
    Stage stage;
    if (!stage.renderer) {
        state.SkipWithError("no offscreen OpenGL");
        return;
    }
    for (auto _ : state)
        stage.Frame();
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond);

}  // namespace

// The stock main is enough, since the ratio is already a counter in the table and needs no
// printing afterwards.
BENCHMARK_MAIN();
