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
    const FrameStats& Stats() const { return m_stats; }

    // Draws every frame of `world` in its drawing step (and Present for windows).
    void Attach(engine::World& world);

private:
    struct Mesh;
    struct Framebuffer;
    struct TextureEntry;
    struct UiVertex;
    struct Program;
    struct DrawItem;
    struct ScreenRect {
        float x0, y0, x1, y1;
    };

    explicit GlRenderer(GlContext& context);
    bool Init(std::string* error, const std::string& fontPath);

    void DrawCamera(const engine::Camera& camera, const Framebuffer& target);
    void DrawPrimitive(const engine::PrimitiveMesh& mesh, const engine::Matrix4x4& model,
                       const engine::Matrix4x4& viewProjection, engine::Color color, bool lit);
    void DrawMesh(const Mesh& mesh, const engine::Matrix4x4& model, const engine::Matrix4x4& viewProjection,
                  engine::Color color, bool lit);
    void DrawColored(const std::vector<float>& vertices, const engine::Matrix4x4& viewProjection);
    const Mesh& RingMesh(float thickness);

    void DrawUi(int width, int height);
    void DrawSprite(const ui::UISprite& sprite, const ScreenRect& r, engine::Color color, const ScreenRect& clip);
    void DrawTexture(const ui::UITexture& texture, const ScreenRect& r, engine::Color color, const ScreenRect& clip);
    void DrawLabel(const ui::UILabel& label, const ScreenRect& r, engine::Color color, const ScreenRect& clip);
    void Quad(unsigned texture, int mode, const ScreenRect& clip, ScreenRect r, float u0, float v0, float u1,
              float v1, engine::Color color);
    void FlushUi();

    unsigned TextureOf(const std::shared_ptr<const engine::Texture>& texture, bool* flipV);
    Framebuffer& TargetOf(const std::shared_ptr<engine::RenderTexture>& texture);

    GlContext& m_context;
    std::unique_ptr<FontLibrary> m_fonts;
    std::unique_ptr<Program> m_lit, m_colored, m_ui;
    std::map<int, std::unique_ptr<Mesh>> m_meshes;  // by primitive type, rings by thickness
    std::unique_ptr<Mesh> m_stream;  // for lines, particles and the widget kit
    std::unique_ptr<Framebuffer> m_frame;
    std::map<const engine::Texture*, std::unique_ptr<TextureEntry>> m_textures;
    std::map<const engine::RenderTexture*, std::pair<std::weak_ptr<engine::RenderTexture>, std::unique_ptr<Framebuffer>>>
        m_targets;
    // By font and pixel size: texture, version.
    std::map<std::pair<const Font*, int>, std::pair<unsigned, std::uint32_t>> m_fontTextures;
    unsigned m_white = 0;

    // Light of the camera being drawn.
    engine::Vector3 m_lightDirection{0, -1, 0};
    engine::Color m_lightColor = engine::Color::White();
    bool m_hasLight = false;

    // The widget kit's pending batch.
    std::vector<UiVertex> m_uiBatch;
    unsigned m_uiTexture = 0;
    int m_uiMode = 0;
    ScreenRect m_uiClip{0, 0, 0, 0};
    int m_frameHeight = 0;

    FrameStats m_stats;
};

}  // namespace render
