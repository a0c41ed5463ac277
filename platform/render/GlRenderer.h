#pragma once
// Draws the current world with OpenGL 3.3 core: first the 3D scene, camera by camera (those with
// a target texture first, then the others, each group in increasing depth), each showing the
// enabled renderers on active objects whose layer is in its culling mask, opaque ones first and
// then the blended ones by sorting order and from far to near; then the widget kit on top, panel
// by panel in draw order, clipped to the clipping panels above each widget.
//
// Placeholders: each renderer draws its primitive (PrimitiveMesh) once per material slot with the
// material's draw colour, lit by the first directional light that is on; line renderers draw a
// band facing the camera; particle systems draw camera-facing squares of their particles' colours.
// Sprites draw their atlas rectangle (or a plain rectangle without an atlas texture), textures
// their pixels (render textures included), labels their text in their TrueType font (by name; DejaVu
// Sans when they name none) at their font size.
//
// Draws are batched: the scene's renderers of one mesh drawn in one instanced call (model matrix,
// colour and lighting per instance), the widget kit's quads and glyphs in one vertex buffer per
// frame, with a new draw only where the clip or a texture changes.
//
// Everything is drawn into a framebuffer of the renderer's own size; a window shows it with
// Present, and ReadPixels gives it as an image (a screenshot).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Texture.h"
#include "platform/engine/World.h"
#include "platform/render/Font.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/GlContext.h"
#include "platform/render/Image.h"

namespace ui {
class UIWidget;
class UISprite;
class UITexture;
class UILabel;
}  // namespace ui

namespace render {

struct FrameStats {
    int cameras = 0;
    int renderers = 0;  // drawn renderer-material pairs, lines and particle systems
    int widgets = 0;
    int drawCalls = 0;
    long long triangles = 0;
    double frameMilliseconds = 0;  // wall time of DrawFrame, until the GPU finished
};

// A vertex of a captured frame: its position in clip coordinates and its colour (textures and
// lighting left out). Widgets lie on the near plane, so that they stay in front of the scene.
struct FlatVertex {
    float x, y, z, w;
    float r, g, b, a;
};

class GlRenderer {
public:
    // Needs the context current. A default font that cannot be read leaves labels undrawn (and logged).
    static std::unique_ptr<GlRenderer> Create(GlContext& context, std::string* error,
                                              const std::string& fontPath = kDefaultFontPath);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws the current world into the renderer's framebuffer, sized to the context (the device's
    // screen size follows it, so that cameras and the widget kit measure the same screen).
    void DrawFrame();
    // Copies the last frame to the context's screen and presents it (windows only).
    void Present();
    // The last frame, rows from the top.
    Image ReadPixels() const;
    // Figures of the last frame.
    const FrameStats& Stats() const { return m_stats; }

    // While `out` is set, every frame also writes each triangle it draws to it (cleared first), so
    // that the same geometry can be drawn in one call to compare against.
    void CaptureTriangles(std::vector<FlatVertex>* out) { m_capture = out; }

    // In debug builds GL reports its errors to the renderer (through KHR_debug where the driver
    // has it, otherwise by glGetError after each pass); these are the errors seen since the last
    // call, which clears them. Release builds never record any.
    std::vector<std::string> TakeGlErrors();
    // Whether GL's debug output reaches the renderer (KHR_debug, in debug builds only).
    bool DebugOutput() const { return m_debugOutput; }

    // Draws every frame of `world` in its drawing step (and Present for windows).
    void Attach(engine::World& world);

private:
    struct Mesh;
    struct Framebuffer;
    struct TextureEntry;
    struct UiVertex;
    struct Program;
    struct DrawItem;
    struct Instance;
    struct Batch;
    struct UiDraw;
    enum class UiMode : int { Textured = 0, Glyph = 1, Plain = 2 };
    struct ScreenRect {
        float x0, y0, x1, y1;
    };

    explicit GlRenderer(GlContext& context);
    bool Init(std::string* error, const std::string& fontPath);

    void DrawCamera(const engine::Camera& camera, const Framebuffer& target);
    template <class Emit>
    void ForEachPart(const engine::PrimitiveMesh& mesh, const engine::Matrix4x4& model, Emit&& emit);
    void DrawBatches(const engine::Matrix4x4& viewProjection);
    void ReadInstances(const Mesh& mesh);
    void DrawColored(const std::vector<float>& vertices, const engine::Matrix4x4& viewProjection);
    const Mesh& RingMesh(float thickness);

    void DrawUi(int width, int height);
    void DrawSprite(const ui::UISprite& sprite, const ScreenRect& r, engine::Color color,
                    const ScreenRect& clip);
    void DrawTexture(const ui::UITexture& texture, const ScreenRect& r, engine::Color color,
                     const ScreenRect& clip);
    void DrawLabel(const ui::UILabel& label, const ScreenRect& r, engine::Color color,
                   const ScreenRect& clip);
    void Quad(unsigned texture, UiMode mode, const ScreenRect& clip, ScreenRect r, float u0, float v0,
              float u1, float v1, engine::Color color);
    void FlushUi(int width, int height);
    void CheckGlErrors(const char* pass);
    static void OnGlMessage(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                            const char* message, const void* self);

    unsigned TextureOf(const std::shared_ptr<const engine::Texture>& texture, bool* flipV);
    Framebuffer& TargetOf(const std::shared_ptr<engine::RenderTexture>& texture);

    GlContext& m_context;
    std::unique_ptr<FontLibrary> m_fonts;
    std::unique_ptr<Program> m_lit, m_colored, m_ui;
    std::map<int, std::unique_ptr<Mesh>> m_meshes;  // by primitive type, rings by thickness
    std::unique_ptr<Mesh> m_stream;                 // for lines and particles
    std::unique_ptr<Mesh> m_uiStream;               // for the widget kit
    unsigned m_instanceBuffer = 0;
    std::unique_ptr<Framebuffer> m_frame;
    std::map<const engine::Texture*, std::unique_ptr<TextureEntry>> m_textures;
    std::map<const engine::RenderTexture*,
             std::pair<std::weak_ptr<engine::RenderTexture>, std::unique_ptr<Framebuffer>>>
        m_targets;
    // By font and pixel size: texture, version.
    std::map<std::pair<const Font*, int>, std::pair<unsigned, std::uint32_t>> m_fontTextures;
    unsigned m_white = 0;

    // Light of the camera being drawn.
    engine::Vector3 m_lightDirection{0, -1, 0};
    engine::Color m_lightColor = engine::Color::White();
    bool m_hasLight = false;

    // The scene's instances of the camera being drawn, batch by batch.
    std::vector<Instance> m_instances;
    std::vector<Batch> m_batches;

    // The widget kit's vertices of the frame and the draws that cut them.
    std::vector<UiVertex> m_uiBatch;
    std::vector<UiDraw> m_uiDraws;

    FrameStats m_stats;
    std::vector<FlatVertex>* m_capture = nullptr;
    bool m_debugOutput = false;
    std::vector<std::string> m_glErrors;
};

}  // namespace render
