// The busiest match frame, drawn offscreen at 1280 x 720: a 5 x 5 grid of rooms (floors, walls and
// pillars as boxes), 16 capsule agents, balls in flight, the restricted-area ring and the HUD
// (panels with buttons, HP bars, a minimap and labels), made from engine primitives directly.
// Timed in small turns against the same frame's triangles merged into one buffer and drawn in one
// call; after the table the frame time, its draw calls and the ratio are printed with the goal.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/GoalReporter.h"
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

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Vector3;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRooms = 5;
// Five rooms of 10 make a floor 50 across, from -25 to 25 on both axes; the camera, agents, balls
// and ring below are placed by hand to suit that.
constexpr float kRoomSize = 10;
constexpr int kAgents = 16;
constexpr int kBalls = 24;

// The colour's property name depends on the shader, so a new shader name needs a look at this
// choice. The std::string makes the comparison one of text; comparing the two pointers would not
// be.
std::shared_ptr<engine::Material> MaterialOf(Color c, const char* shader = "Lit") {
    auto m = std::make_shared<engine::Material>(engine::Shader::Find(shader));
    m->SetColor(std::string(shader) == "Overlay" ? "_BaseColor" : "_Color", c);
    return m;
}

// The material is shared, not copied: shapes given the same pointer use one Material, so the whole
// scene needs only a handful. The created object is left to the world and no handle is returned.
void Shape(PrimitiveType type, Vector3 at, Vector3 size, const std::shared_ptr<engine::Material>& material) {
    GameObject* go = GameObject::Create("shape");
    go->GetTransform()->SetPosition(at);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh.type = type;
    r->mesh.size = size;
    r->sharedMaterial(material);
}

// Needs a live driver, since objects are created in its world. It makes 366 mesh renderers: 25
// rooms of 13 boxes, 16 agents, 24 balls and the ring.
void BuildScene() {
    GameObject* cam = GameObject::Create("Match Camera");
    cam->GetTransform()->SetPosition({0, 42, -44});
    cam->GetTransform()->SetEulerAngles({45, 0, 0});
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->backgroundColor = {0.12f, 0.14f, 0.2f, 1};
    // The grid's far corners are about 85 from the camera (25 across, 42 down, 69 ahead), well
    // inside this distance, so no room is cut off.
    camera->farClipPlane = 200;
    GameObject* sun = GameObject::Create("sun");
    sun->GetTransform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<engine::Light>();

    // Rooms of a few kinds, as the map's themes colour them.
    const std::shared_ptr<engine::Material> floors[3] = {MaterialOf({0.55f, 0.5f, 0.42f, 1}),
                                                         MaterialOf({0.4f, 0.5f, 0.55f, 1}),
                                                         MaterialOf({0.5f, 0.55f, 0.4f, 1})};
    const auto wall = MaterialOf({0.7f, 0.7f, 0.72f, 1});
    const auto pillar = MaterialOf({0.35f, 0.3f, 0.3f, 1});
    // With a room of 10: half = 5 and segment = 5 - 1.25 = 3.75, the length of wall on either side
    // of a door.
    const float half = kRoomSize / 2, door = 2.5f, segment = half - door / 2;
    for (int row = 0; row < kRooms; ++row)
        for (int column = 0; column < kRooms; ++column) {
            // The 2 is the middle index of five rooms, giving centres from -20 to 20. It does not
            // follow kRooms, so a different count would push the grid off centre.
            const Vector3 c{(static_cast<float>(column) - 2) * kRoomSize, 0,
                            (static_cast<float>(row) - 2) * kRoomSize};
            // The box is 0.2 thick and centred at -0.1, which puts its top at y = 0, where walls,
            // pillars and agents stand. The index (row + column) % 3 gives adjoining rooms
            // different floors.
            Shape(PrimitiveType::Box, c + Vector3{0, -0.1f, 0}, {kRoomSize, 0.2f, kRoomSize},
                  floors[(row + column) % 3]);
            // Four walls, each in two parts around a door.
            for (const float side : {-1.0f, 1.0f})
                for (const float part : {-1.0f, 1.0f}) {
                    // The centre of a wall part: 1.25 + 1.875 = 3.125, so it reaches from 1.25 to
                    // 5 and leaves the 2.5 wide door open in the middle.
                    const float along = part * (door / 2 + segment / 2);
                    // The first box runs along x on the sides facing z, the second along z on the
                    // sides facing x: eight per room. Each room builds its own, so neighbours both
                    // place walls on their common edge, such as x = -15 between columns 0 and 1.
                    Shape(PrimitiveType::Box, c + Vector3{along, 1, side * half}, {segment, 2, 0.3f}, wall);
                    Shape(PrimitiveType::Box, c + Vector3{side * half, 1, along}, {0.3f, 2, segment}, wall);
                }
            for (const float x : {-1.0f, 1.0f})
                for (const float z : {-1.0f, 1.0f})
                    Shape(PrimitiveType::Box, c + Vector3{x * half, 1.25f, z * half}, {0.6f, 2.5f, 0.6f},
                          pillar);
        }

    const std::shared_ptr<engine::Material> teams[2] = {MaterialOf({0.9f, 0.25f, 0.2f, 1}),
                                                        MaterialOf({0.2f, 0.4f, 0.9f, 1})};
    for (int i = 0; i < kAgents; ++i) {
        const int row = i / 8;
        // Two rows of eight: x from -19 to 19.5, z at -8 and 4. Teams alternate by index, a rule
        // the minimap's dots repeat.
        const float x = static_cast<float>(i % 8) * 5.5f - 19, z = static_cast<float>(row) * 12 - 8;
        Shape(PrimitiveType::Capsule, {x, 1, z}, {0.8f, 2, 0.8f}, teams[i % 2]);
    }
    const auto ball = MaterialOf({0.95f, 0.85f, 0.2f, 1});
    for (int i = 0; i < kBalls; ++i) {
        // t goes from 0 to 23/24 and drives both the path along x and the height, a parabola of
        // 1.5 + 8t(1 - t). Ball 12 has t = 0.5 and sits at the peak, (0, 3.5, 0).
        const float t = static_cast<float>(i) / kBalls;
        Shape(PrimitiveType::Sphere,
              {t * 40 - 20, 1.5f + 2 * t * (1 - t) * 4, static_cast<float>(i % 5) * 6 - 12},
              {0.5f, 0.5f, 0.5f}, ball);
    }
    // The restricted area's edge: a translucent ring around the shrinking safe zone.
    GameObject* ring = GameObject::Create("restricted area");
    // Raised slightly above the floor tops at y = 0, so that the ring does not compete with them
    // for the same depth.
    ring->GetTransform()->SetPosition({0, 0.05f, 0});
    auto* r = ring->AddComponent<engine::MeshRenderer>();
    r->mesh.type = PrimitiveType::Ring;
    r->mesh.size = {46, 1, 46};
    r->mesh.thickness = 0.08f;
    // Alpha 0.45 needs blending: the ring supplies 45% of the colour and what lies behind it 55%.
    r->sharedMaterial(MaterialOf({1, 0.1f, 0.1f, 0.45f}, "Overlay"));
}

// W must offer width, height, color and depth. The position is set after the parent because it is
// local to it. The returned pointer is borrowed: the component belongs to its object.
template <class W>
W* Widget(GameObject* parent, Vector3 at, int w, int h, Color c, int depth) {
    GameObject* go = GameObject::Create("widget");
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->GetTransform()->SetLocalPosition(at);
    auto* widget = go->AddComponent<W>();
    widget->width = w;
    widget->height = h;
    widget->color = c;
    widget->depth = depth;
    return widget;
}

// Returns the object and not the UIPanel, because children are attached to the object; a caller
// that needs the panel fetches it with GetComponent.
GameObject* Panel(GameObject* parent, const char* name, int depth) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->AddComponent<ui::UIPanel>()->depth(depth);
    return go;
}

// For a region of the atlas. Plain coloured rectangles are made with Widget<ui::UISprite> directly
// and have no atlas.
ui::UISprite* Sprite(GameObject* parent, const std::shared_ptr<ui::UIAtlas>& atlas, const char* name,
                     Vector3 at, int w, int h, Color c, int depth) {
    auto* s = Widget<ui::UISprite>(parent, at, w, h, c, depth);
    s->atlas = atlas;
    s->spriteName(name);
    return s;
}

// `w` and `h` are the widget's box while `size` is the font size; the colour is fixed to white.
ui::UILabel* Label(GameObject* parent, const std::string& text, Vector3 at, int w, int h, int size,
                   int depth) {
    auto* l = Widget<ui::UILabel>(parent, at, w, h, Color::White(), depth);
    l->text(text);
    l->fontSize = size;
    return l;
}

// Makes 121 widgets: 6 labels on the root, 48 for the HP bars, 17 for the buttons and movement pad
// and 50 in the minimap. The named panels have depths 1 to 3, and widget depths start again at 0
// in each.
void BuildHud() {
    // The HUD's atlas: a rounded button, an icon, a dot and a bar, in one texture.
    auto texture = std::make_shared<engine::Texture>("hud", 64, 64);
    std::vector<std::uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>(y * 64 + x) * 4];
            // x and y stop at 63, so the largest value is 252 and fits a byte. The whole texture
            // is one opaque gradient; the sprites below differ only in the region they take from
            // it.
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 4);
            p[2] = 200;
            p[3] = 255;
        }
    texture->SetPixels(px);
    auto atlas = std::make_shared<ui::UIAtlas>("Hud");
    atlas->texture = texture;
    // The four regions do not overlap and stay within 64 x 64; the bar, for instance, covers x 16
    // to 64 and y 32 to 40.
    atlas->AddSprite("button", engine::Rect(0, 0, 32, 32));
    atlas->AddSprite("icon", engine::Rect(32, 0, 32, 32));
    atlas->AddSprite("dot", engine::Rect(0, 32, 16, 16));
    atlas->AddSprite("bar", engine::Rect(16, 32, 48, 8));

    GameObject* root = GameObject::Create("UI Root");
    root->AddComponent<ui::UIRoot>()->scalingStyle = ui::UIRoot::Scaling::Flexible;
    root->AddComponent<ui::UIPanel>();
    Label(root, "02:41", {0, 330, 0}, 160, 40, 32, 1);
    Label(root, "RED 12  :  9 BLUE", {0, 290, 0}, 320, 30, 22, 1);
    for (int i = 0; i < 4; ++i)
        Label(root, "Player" + std::to_string(i) + " hit Player" + std::to_string(i + 4),
              {-480, 300 - 26.0f * i, 0}, 300, 24, 16, 2);

    // Every agent's HP bar with its name.
    GameObject* bars = Panel(root, "hp bars", 1);
    for (int i = 0; i < kAgents; ++i) {
        const int row = i / 8;
        // Eight bars to a row, x from -350 to 350, with the rows at y = -290 and -326. The
        // backdrop, fill and name of one agent all hang on this point.
        const Vector3 at{static_cast<float>(i % 8) * 100 - 350, static_cast<float>(row) * -36 - 290, 0};
        Widget<ui::UISprite>(bars, at, 90, 12, {0.1f, 0.1f, 0.1f, 0.8f}, 0);
        // At 86 x 8 over a backdrop of 90 x 12, the fill leaves a border of 2 on every side.
        auto* fill = Sprite(bars, atlas, "bar", at, 86, 8, {0.3f, 0.9f, 0.3f, 1}, 1);
        fill->type = ui::UISprite::Type::Filled;
        // The fill grows with the index from 0.3 for the first agent to 0.9 for the sixteenth, so
        // each bar is cut at a different place.
        fill->fillAmount(0.3f + 0.04f * static_cast<float>(i));
        Label(bars, "Agent " + std::to_string(i + 1), at + Vector3{0, 14, 0}, 90, 16, 13, 2);
    }

    // The buttons, each a frame, an icon and a caption.
    GameObject* buttons = Panel(root, "buttons", 2);
    const char* captions[] = {"JUMP", "THROW", "DASH", "SKILL", "EMOTE"};
    for (int i = 0; i < 5; ++i) {
        const int row = i / 3;
        // Three buttons to a row: the first three at x = 400, 490 and 580 with y = -150, the last
        // two below at y = -260.
        const Vector3 at{400 + static_cast<float>(i % 3) * 90, -150 - static_cast<float>(row) * 110, 0};
        Sprite(buttons, atlas, "button", at, 80, 80, Color::White(), 0);
        Sprite(buttons, atlas, "icon", at + Vector3{0, 10, 0}, 40, 40, Color::White(), 1);
        Label(buttons, captions[i], at + Vector3{0, -25, 0}, 80, 20, 16, 2);
    }
    Sprite(buttons, atlas, "dot", {-480, -200, 0}, 200, 200, {1, 1, 1, 0.4f}, 0);  // the movement pad
    Sprite(buttons, atlas, "dot", {-480, -200, 0}, 80, 80, Color::White(), 1);

    // The minimap: rooms, agents and balls, clipped to its frame.
    GameObject* minimap = Panel(root, "minimap", 3);
    minimap->GetTransform()->SetLocalPosition({520, 240, 0});
    auto* clip = minimap->GetComponent<ui::UIPanel>();
    clip->clipping = ui::UIPanel::Clipping::SoftClip;
    // The region has the size of the 200 x 200 background and is centred on the panel's own
    // origin, so it moves with the position set above.
    clip->baseClipRegion = {0, 0, 200, 200};
    Widget<ui::UISprite>(minimap, {}, 200, 200, {0, 0, 0, 0.6f}, 0);
    for (int row = 0; row < kRooms; ++row)
        for (int column = 0; column < kRooms; ++column)
            Widget<ui::UISprite>(minimap,
                                 {static_cast<float>(column - 2) * 38, static_cast<float>(row - 2) * 38, 0},
                                 34, 34, {0.5f, 0.5f, 0.5f, 0.8f}, 1);
    // 16 agents and 24 / 3 = 8 balls give 24 dots in three rows, the last row being the balls. The
    // dots lie on a grid of their own and do not follow the scene's positions.
    for (int i = 0; i < kAgents + kBalls / 3; ++i) {
        const int row = i / 8;
        const Color c = i >= kAgents ? Color(1, 0.9f, 0.2f, 1)
                        : i % 2      ? Color(0.2f, 0.4f, 1, 1)
                                     : Color(1, 0.3f, 0.2f, 1);
        Sprite(minimap, atlas, "dot",
               {static_cast<float>(i % 8) * 22 - 77, static_cast<float>(row) * 30 - 45, 0}, 8, 8, c, 2);
    }
}

// The captured frame in one buffer, drawn with one call into a target like the renderer's.
class MergedFrame {
public:
    // Needs a current GL context, the one Draw and the destructor will use too. glBufferData
    // copies the vertices, so the vector need not outlive the call.
    explicit MergedFrame(const std::vector<render::FlatVertex>& vertices) {
        // A count of vertices, as glDrawArrays expects, three to a triangle.
        m_count = static_cast<GLsizei>(vertices.size());
        m_program = Program();
        glGenVertexArrays(1, &m_vao);
        glGenBuffers(1, &m_vbo);
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(render::FlatVertex)),
                     vertices.data(), GL_STATIC_DRAW);
        constexpr auto stride = static_cast<GLsizei>(sizeof(render::FlatVertex));
        glEnableVertexAttribArray(0);
        // The layout must match FlatVertex: four position floats first, then four colour floats at
        // byte 16. The call records the buffer bound at that moment, so the buffer has to be bound
        // before it.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(4 * sizeof(float)));
        glBindVertexArray(0);
        glGenFramebuffers(1, &m_fbo);
        glGenTextures(1, &m_color);
        glBindTexture(GL_TEXTURE_2D, m_color);
        // The null pointer reserves storage without uploading anything; Draw clears the target
        // before each use.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    }
    // The context must still exist here. The benchmark ensures that by declaring the context
    // before this object, as locals are destroyed in reverse order.
    ~MergedFrame() {
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteTextures(1, &m_color);
        glDeleteRenderbuffers(1, &m_depth);
        glDeleteBuffers(1, &m_vbo);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteProgram(m_program);
    }
    // A copy would hold the same GL names, and both destructors would delete them.
    MergedFrame(const MergedFrame&) = delete;
    MergedFrame& operator=(const MergedFrame&) = delete;

    // The renderer draws between calls in the same context, so the target, viewport, scissor,
    // depth test and blending are set here on each call and not assumed.
    void Draw() const {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glViewport(0, 0, kWidth, kHeight);
        // Scissoring also limits glClear, so a rectangle left over from a clipped panel would
        // leave part of the target uncleared.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // With LEQUAL a later triangle at equal depth still passes, so coplanar triangles cover
        // one another in their captured order.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        // Colour is blended by source alpha, while alpha uses a source factor of ONE: 0.45 over an
        // opaque pixel gives 0.45 + 0.55 = 1, so the target stays opaque.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(m_program);
        glBindVertexArray(m_vao);
        glDrawArrays(GL_TRIANGLES, 0, m_count);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        // Waits until the GPU has finished; otherwise the timing would cover little more than
        // handing over the commands.
        glFinish();
    }

private:
    // The position goes out unchanged, so the vertices must already be in clip space. There is no
    // texture or lighting, only the interpolated vertex colour, which keeps the baseline close to
    // bare rasterising.
    static GLuint Program() {
        const char* vs = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = aPos; })";
        const char* fs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; })";
        const GLuint program = glCreateProgram();
        for (const auto& [type, source] :
             {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            const GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &source, nullptr);
            glCompileShader(s);
            glAttachShader(program, s);
            // An attached shader is only marked for deletion here and goes away with the program,
            // so the destructor has no shaders to track.
            glDeleteShader(s);
        }
        glLinkProgram(program);
        return program;
    }

    GLuint m_program = 0, m_vao = 0, m_vbo = 0, m_fbo = 0, m_color = 0, m_depth = 0;
    GLsizei m_count = 0;
};

// Order matters: build the scene, draw once to warm up, capture one frame, stop capturing, then
// time. The locals are destroyed in reverse, which releases the GL objects before the context.
void BusiestMatchFrame(benchmark::State& state) {
    engine::HeadlessDriver driver;
    std::string error;
    auto context = render::OffscreenContext::Create(kWidth, kHeight, &error);
    auto renderer = context ? render::GlRenderer::Create(*context, &error) : nullptr;
    if (!renderer) {
        state.SkipWithError(("no offscreen OpenGL: " + error).c_str());
        return;
    }
    BuildScene();
    BuildHud();
    renderer->DrawFrame();  // the meshes and the glyphs are made on the first frame
    std::vector<render::FlatVertex> captured;
    // The renderer writes into this vector during the next DrawFrame, so it must stay alive until
    // the null call. That call also keeps the cost of capturing out of the timed frames.
    renderer->CaptureTriangles(&captured);
    renderer->DrawFrame();
    renderer->CaptureTriangles(nullptr);
    const render::FrameStats stats = renderer->Stats();
    const MergedFrame merged(captured);
    // The order of the two lambdas decides the ratio: the single call is the base and the
    // renderer's frame is measured against it, so swapping them would invert x_one_call.
    benchsupport::MeasurePaired(
        state, 4, "x_one_call", [&] { merged.Draw(); }, [&] { renderer->DrawFrame(); });
    state.counters["draw_calls"] = renderer->Stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    // Three vertices to a triangle, so 3000 captured vertices show as 1000. Next to `triangles`,
    // from the same frame, it shows whether the baseline draws as much as the renderer reported.
    state.counters["merged_triangles"] = static_cast<double>(captured.size()) / 3;
    state.counters["renderers"] = stats.renderers;
    state.counters["widgets"] = stats.widgets;
}
// The fixed count keeps the library from choosing its own number of iterations.
BENCHMARK(BusiestMatchFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the run with code 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchsupport::GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Counters are looked up under the benchmark's name, a dot and the counter's name, so renaming
    // the function means changing this string and the one in PrintAtMost.
    const auto at = [&](const char* counter) {
        return reporter.Counter(std::string("BusiestMatchFrame.") + counter);
    };
    // Without a positive ratio, as after a skipped run, these two lines are left out. The _ns
    // counters are nanoseconds, and dividing by 1e6 gives milliseconds: 2,500,000 prints as 2.50.
    if (at("x_one_call") > 0) {
        std::printf("busiest match frame, 1280 x 720: %.2f ms in %.0f draw calls (%.0f triangles)\n",
                    at("x_one_call_ns") / 1e6, at("draw_calls"), at("triangles"));
        std::printf("the same triangles in one call:  %.2f ms\n", at("x_one_call_base_ns") / 1e6);
    }
    // The goal is a ratio of at most 2.0. Its outcome is only printed: the exit code is 0 either
    // way, so a script has to read the output.
    reporter.PrintAtMost("BusiestMatchFrame.x_one_call", "frame over its triangles drawn in one call", 2.0,
                         "x");
    benchmark::Shutdown();
    return 0;
}
