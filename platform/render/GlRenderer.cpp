/*
 * Draws a world's cameras and widgets with OpenGL into an own framebuffer, which Present copies to
 * the window and ReadPixels copies to memory. DrawFrame runs the cameras, those with a texture
 * target first, and then the widget pass on top. DrawCamera sorts renderers into m_instances and
 * m_batches for DrawBatches and streams lines and particles through DrawColored; DrawUi collects
 * quads in m_uiBatch and m_uiDraws until FlushUi draws them. Meshes, textures, targets and glyph
 * atlases are cached between frames. GL calls need the context current, which Create, DrawFrame
 * and the destructor see to, and each pass resets the GL state that the next one relies on.
 */
#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Light.h"
#include "platform/engine/Log.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIDrawCall.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"

namespace render {

using engine::Color;
using engine::Matrix4x4;
using engine::Vector3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Rings share m_meshes with the other primitives, whose keys are their PrimitiveType numbers, so
// this base must stay above those. A ring of thickness 0.25 has the key 1025.
constexpr int kRingKeyBase = 1000;  // mesh keys of rings: this plus the thickness in hundredths
// Opaque magenta for mesh renderers without a material or shader, so that the gap is plain to see
// instead of the object vanishing.
constexpr Color kMissingMaterial{1, 0, 1, 1};

// Instanced: the model matrix, the colour and whether it is lit come with each instance.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
layout(location = 7) in float aLit;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
flat out float vLit;
void main() {
    vNormal = mat3(aModel) * aNormal;
    vColor = aColor;
    vLit = aLit;
    gl_Position = uViewProjection * (aModel * vec4(aPos, 1.0));
})";

// uLightDir is the way the light travels, hence the minus sign. A white light met head on gives
// 0.55 + 0.45 = 1, the full colour; a face turned away keeps 0.55 of it. An instance with vLit 0
// shows its colour unchanged.
const char* const kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
flat in float vLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
out vec4 fragColor;
void main() {
    vec3 rgb = vColor.rgb;
    if (vLit > 0.5) {
        float d = max(dot(normalize(vNormal), -uLightDir), 0.0);
        rgb *= vec3(0.55) + 0.45 * d * uLightColor;
    }
    fragColor = vec4(rgb, vColor.a);
})";

// Takes vertices that are already in world space, so uMvp receives the view-projection matrix
// without a model matrix.
const char* const kColoredVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uMvp;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uMvp * vec4(aPos, 1.0);
})";

const char* const kColoredFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; })";

// Each vertex says how it is coloured (UiMode): by the widget texture, by the glyph atlas's
// coverage, or by its colour alone; so sprites, plain rectangles and text share one draw.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
flat out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
})";

// The mode arrives as a float, and the bounds 0.5 and 1.5 tell 0, 1 and higher values apart.
// UiMode must therefore keep the order widget texture, glyph, plain colour. Glyph atlases have a
// single channel, so coverage is read from red and scales the alpha alone.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in float vMode;
uniform sampler2D uTex;
uniform sampler2D uGlyphs;
out vec4 fragColor;
void main() {
    if (vMode < 0.5)
        fragColor = vColor * texture(uTex, vUv);
    else if (vMode < 1.5)
        fragColor = vec4(vColor.rgb, vColor.a * texture(uGlyphs, vUv).r);
    else
        fragColor = vColor;
})";

// Returns a shader that the caller must delete, or 0 with the compiler's log in error, cut to 1023
// characters; a failed shader is already deleted.
GLuint Compile(GLenum type, const char* source, std::string* error) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Appends six floats, position then normal. The {3, 3} layout of the scene meshes and the step of
// 6 in the capture loop of DrawBatches depend on this.
void Push(std::vector<float>& v, Vector3 p, Vector3 n) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// A unit cube around the origin: six faces of two triangles, 36 vertices. Corners are not shared
// between faces, so each face keeps a flat normal.
std::vector<float> BoxVertices() {
    std::vector<float> v;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3 n : normals) {
        // Two axes across the face.
        const Vector3 a = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        const Vector3 b = Vector3::Cross(n, a);
        // The centre of the face, half a unit out along its normal. For the normal (1, 0, 0) it is
        // (0.5, 0, 0), and the corners become (0.5, ±0.5, ±0.5).
        const Vector3 c = n * 0.5f;
        const Vector3 p[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f, c + a * 0.5f + b * 0.5f,
                              c - a * 0.5f + b * 0.5f};
        for (const int i : {0, 1, 2, 0, 2, 3})
            Push(v, p[i], n);
    }
    return v;
}

// A sphere of diameter 1, built from stacks times slices patches of two triangles: 12 * 18 * 2 =
// 432 triangles. The point on the unit sphere is itself the normal, and half of it is the
// position.
std::vector<float> SphereVertices(int stacks = 12, int slices = 18) {
    std::vector<float> v;
    auto at = [&](int i, int j) {
        // The angle from the top pole: i = 0 gives y = 1, i = 6 of 12 the equator and i = 12 y =
        // -1. At the poles two corners of a patch coincide, so one of its two triangles has no
        // area.
        const float theta = kPi * static_cast<float>(i) / static_cast<float>(stacks);
        const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(slices);
        return Vector3{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const Vector3 p[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            for (const int k : {0, 1, 2, 0, 2, 3})
                Push(v, p[k] * 0.5f, p[k]);
        }
    return v;
}

// Diameter 1 and height 1 around the origin. Each slice adds 12 vertices: two side triangles with
// radial normals, which shade round, and one triangle for each cap with a vertical normal, which
// keeps the rim sharp.
std::vector<float> CylinderVertices(int slices = 20) {
    std::vector<float> v;
    for (int j = 0; j < slices; ++j) {
        const float a0 = 2 * kPi * static_cast<float>(j) / static_cast<float>(slices);
        const float a1 = 2 * kPi * static_cast<float>(j + 1) / static_cast<float>(slices);
        const Vector3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        const Vector3 b0 = n0 * 0.5f + Vector3{0, -0.5f, 0}, b1 = n1 * 0.5f + Vector3{0, -0.5f, 0};
        const Vector3 t0 = n0 * 0.5f + Vector3{0, 0.5f, 0}, t1 = n1 * 0.5f + Vector3{0, 0.5f, 0};
        Push(v, b0, n0), Push(v, b1, n1), Push(v, t1, n1);
        Push(v, b0, n0), Push(v, t1, n1), Push(v, t0, n0);
        Push(v, {0, 0.5f, 0}, {0, 1, 0}), Push(v, t0, {0, 1, 0}), Push(v, t1, {0, 1, 0});
        Push(v, {0, -0.5f, 0}, {0, -1, 0}), Push(v, b1, {0, -1, 0}), Push(v, b0, {0, -1, 0});
    }
    return v;
}

// A unit square in the xy plane whose normal points to -z. It shows from behind too, since
// DrawCamera turns face culling off.
std::vector<float> QuadVertices() {
    std::vector<float> v;
    const Vector3 n{0, 0, -1};
    const Vector3 p[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    for (const int i : {0, 1, 2, 0, 2, 3})
        Push(v, p[i], n);
    return v;
}

// A flat ring in the xz plane facing up, with outer radius 0.5. Thickness is the share of the
// radius that is filled: 0.25 gives an inner radius of 0.375, and 1 closes the hole into a disc.
// The clamp keeps a ring of thickness 0 from losing its area.
std::vector<float> RingVertices(float thickness, int slices = 48) {
    std::vector<float> v;
    const float outer = 0.5f;
    const float inner = outer * (1 - std::clamp(thickness, 0.01f, 1.0f));
    const Vector3 up{0, 1, 0};
    for (int j = 0; j < slices; ++j) {
        const float a0 = 2 * kPi * static_cast<float>(j) / static_cast<float>(slices);
        const float a1 = 2 * kPi * static_cast<float>(j + 1) / static_cast<float>(slices);
        const Vector3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        Push(v, d0 * inner, up), Push(v, d0 * outer, up), Push(v, d1 * outer, up);
        Push(v, d0 * inner, up), Push(v, d1 * outer, up), Push(v, d1 * inner, up);
    }
    return v;
}

// Places a unit mesh at the given centre and size within the object's own space; callers multiply
// it on the right of the model matrix so that it applies first.
Matrix4x4 Scaled(Vector3 center, Vector3 size) {
    return Matrix4x4::TRS(center, engine::Quaternion::Identity(), size);
}

// A colour with alpha below 1 counts as blended even when the shader does not say so. Without a
// material or shader the answer is false, which sends the part to the opaque pass in
// kMissingMaterial's colour.
bool IsBlended(const engine::Material* m) {
    return m && m->shader() && (m->shader()->Blended() || m->DrawColor().a < 1);
}

// The scene's instance attributes: a model matrix in four columns, the colour and the lit flag.
constexpr GLuint kModelAttribute = 2;
// A mat4 attribute takes four locations, here 2 to 5, so the colour follows at 6. These numbers
// must agree with the layout lines of kLitVertex.
constexpr GLuint kColorAttribute = 6;
constexpr GLuint kLitAttribute = 7;

// Errors kept until taken; a fault repeated every frame must not grow them without end.
constexpr std::size_t kMaxGlErrors = 64;

#ifndef NDEBUG
// Switches on error reporting: through the debug callback where GL has one, else by polling in
// CheckGlErrors.
constexpr bool kGlDebug = true;
#else
constexpr bool kGlDebug = false;
#endif

const char* GlErrorName(GLenum e) {
    switch (e) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "GL error";
    }
}

// A captured vertex: the position in clip space, before the division by w, and its colour.
FlatVertex Flat(const engine::Vector4& clip, Color c) {
    return {clip.x, clip.y, clip.z, clip.w, c.r, c.g, c.b, c.a};
}

}  // namespace

struct GlRenderer::Program {
    GLuint id = 0;
    ~Program() {
        if (id) glDeleteProgram(id);
    }
    // Gives -1 for a name the linked program does not use, which glUniform calls silently ignore.
    GLint At(const char* name) const { return glGetUniformLocation(id, name); }
    static std::unique_ptr<Program> Build(const char* vs, const char* fs, std::string* error) {
        const GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
        // The fragment shader is not tried once the vertex shader has failed, so error keeps the
        // first message.
        const GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, error) : 0;
        if (!v || !f) {
            if (v) glDeleteShader(v);
            return nullptr;
        }
        // The object owns the program from here on, so the early return after a failed link
        // deletes it too.
        auto p = std::make_unique<Program>();
        p->id = glCreateProgram();
        glAttachShader(p->id, v);
        glAttachShader(p->id, f);
        glLinkProgram(p->id);
        // An attached shader is just marked for deletion here; GL frees it together with the
        // program.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
        if (!ok) {
            if (error) *error = "shader program does not link";
            return nullptr;
        }
        return p;
    }
};

// A vertex buffer with its layout: `attributes` floats per attribute, in order.
struct GlRenderer::Mesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
    // Floats per attribute, whose index is also its shader location. Stride and count are derived
    // from this list.
    std::vector<int> attributes;
    std::vector<float> vertices;  // of static meshes, for captured frames
    // Records the layout in the vertex array. The list {2, 2, 4, 1} gives a stride of 9 floats and
    // the offsets 0, 2, 4 and 8. The buffer has to be bound first, because glVertexAttribPointer
    // stores whichever buffer is bound at that moment.
    Mesh(std::vector<int> layout) : attributes(std::move(layout)) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        int stride = 0;
        for (const int a : attributes)
            stride += a;
        int offset = 0;
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            glEnableVertexAttribArray(static_cast<GLuint>(i));
            glVertexAttribPointer(
                static_cast<GLuint>(i), attributes[i], GL_FLOAT, GL_FALSE,
                stride * static_cast<GLsizei>(sizeof(float)),
                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset) * sizeof(float)));
            offset += attributes[i];
        }
        glBindVertexArray(0);
    }
    ~Mesh() {
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
    }
    // A copy would hold the same GL names, and the second destructor would delete them again.
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    int Stride() const {
        int s = 0;
        for (const int a : attributes)
            s += a;
        return s;
    }
    // Replaces the buffer's contents and works out count from the stride: the box has 216 floats,
    // 6 per vertex, so 36. Static data is also kept in vertices, because a captured frame is
    // computed from it without reading the buffer back. The stride must not be 0.
    void Upload(const std::vector<float>& data, GLenum usage) {
        if (usage == GL_STATIC_DRAW) vertices = data;
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     usage);
        count = static_cast<GLsizei>(data.size() / static_cast<std::size_t>(Stride()));
    }
};

struct GlRenderer::Framebuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    // Leaves the new framebuffer bound: Init checks completeness right after this without binding
    // it again, and other users bind the target they need themselves. The colour is a texture so
    // that widgets can show a camera's picture; the depth is not sampled and needs just a
    // renderbuffer.
    Framebuffer(int w, int h) : width(w), height(h) {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Without mipmaps the default minifying filter would leave the texture incomplete, hence a
        // plain linear one.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    ~Framebuffer() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
        glDeleteRenderbuffers(1, &depth);
    }
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;
};

struct GlRenderer::TextureEntry {
    // Weak, so that the cache does not keep the engine's texture alive; an expired source also
    // reveals an entry whose address now belongs to another texture.
    std::weak_ptr<const engine::Texture> source;
    GLuint id = 0;
    // The Version() of the pixels last uploaded; TextureOf uploads again when the two differ.
    std::uint32_t version = 0;
    ~TextureEntry() {
        if (id) glDeleteTextures(1, &id);
    }
};

struct GlRenderer::UiVertex {
    // Copied to the buffer as raw bytes, so the order and the nine floats must match the {2, 2, 4,
    // 1} layout of m_uiStream and the locations in kUiVertex.
    float x, y, u, v, r, g, b, a, mode;
};

struct GlRenderer::Instance {
    // Also uploaded as raw bytes; DrawBatches finds the fields through offsetof, so their order is
    // free but their element types are not.
    Matrix4x4 model;
    Color color;
    float lit;
};

// Instances [first, first + count) of m_instances drawn in one call.
struct GlRenderer::Batch {
    // Not owned. It points at a mesh held by unique_ptr in m_meshes, so it stays valid when
    // RingMesh adds another one during the same camera.
    const Mesh* mesh;
    bool depthWrite;
    bool blended;
    std::size_t first, count;
};

// Vertices [first, first + count) of the frame's widget vertices, with what they sample and cut.
struct GlRenderer::UiDraw {
    std::size_t first = 0, count = 0;
    unsigned texture = 0;  // 0 while no vertex of the draw samples a widget texture
    unsigned glyphs = 0;   // 0 while none samples a glyph atlas
    // In screen pixels from the bottom left, not yet whole numbers; FlushUi rounds it outwards.
    ScreenRect clip;
};

struct GlRenderer::DrawItem {
    // One item stands for one material of a renderer, so a renderer with two materials is drawn
    // twice.
    const engine::Renderer* renderer;
    const engine::Material* material;
    float distance;
};

// Keeps a reference and makes no GL calls, which are left to Init. The context must outlive the
// renderer, whose destructor makes it current once more.
GlRenderer::GlRenderer(GlContext& context) : m_context(context) {}

std::unique_ptr<GlRenderer> GlRenderer::Create(GlContext& context, std::string* error,
                                               const std::string& fontPath) {
    context.MakeCurrent();
    auto r = std::unique_ptr<GlRenderer>(new GlRenderer(context));
    // When Init fails part way, the destructor cleans up what was made, which is why it tests the
    // names it deletes for 0.
    if (!r->Init(error, fontPath)) return nullptr;
    return r;
}

bool GlRenderer::Init(std::string* error, const std::string& fontPath) {
    if (kGlDebug && epoxy_has_gl_extension("GL_KHR_debug")) {
        glEnable(GL_DEBUG_OUTPUT);
        // Reported on the calling thread, inside the call at fault.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(&GlRenderer::OnGlMessage, this);
        // Tells CheckGlErrors that the callback reports errors already, and the destructor that
        // there is a callback to remove.
        m_debugOutput = true;
    }
    m_lit = Program::Build(kLitVertex, kLitFragment, error);
    // Each program is built after the one before it succeeded, so testing m_ui below answers for
    // the three of them and error holds the first failure.
    m_colored = m_lit ? Program::Build(kColoredVertex, kColoredFragment, error) : nullptr;
    m_ui = m_colored ? Program::Build(kUiVertex, kUiFragment, error) : nullptr;
    if (!m_ui) return false;
    auto add = [&](engine::PrimitiveType t, const std::vector<float>& v) {
        auto mesh = std::make_unique<Mesh>(std::vector<int>{3, 3});
        mesh->Upload(v, GL_STATIC_DRAW);
        m_meshes[static_cast<int>(t)] = std::move(mesh);
    };
    add(engine::PrimitiveType::Box, BoxVertices());
    add(engine::PrimitiveType::Sphere, SphereVertices());
    add(engine::PrimitiveType::Cylinder, CylinderVertices());
    add(engine::PrimitiveType::Quad, QuadVertices());
    m_stream = std::make_unique<Mesh>(std::vector<int>{3, 4});
    m_uiStream = std::make_unique<Mesh>(std::vector<int>{2, 2, 4, 1});
    // Must exist before ReadInstances binds it for the meshes made above; rings are set up the
    // same way when RingMesh first builds them.
    glGenBuffers(1, &m_instanceBuffer);
    for (auto& [type, mesh] : m_meshes)
        ReadInstances(*mesh);
    // One white texel that stands in where there is no texture to show: multiplying by it leaves a
    // colour as it is. Quad recognises it and falls back to plain colour.
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::string fontError;
    m_fonts = FontLibrary::Create(fontPath, &fontError);
    // A missing default font does not fail the renderer: DrawLabel returns early while m_fonts is
    // null, and the rest is drawn.
    if (!m_fonts) engine::Log::Error("labels are not drawn: " + fontError);
    m_frame = std::make_unique<Framebuffer>(m_context.Width(), m_context.Height());
    // Checks the framebuffer that the constructor in the line above left bound.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "the frame's framebuffer is incomplete";
        return false;
    }
    return true;
}

// This body runs before the members are destroyed, and the members delete GL objects of their own,
// so the context is made current first and left so. The callback is removed because it holds a
// pointer to this object.
GlRenderer::~GlRenderer() {
    m_context.MakeCurrent();
    for (auto& [key, tex] : m_fontTextures)
        glDeleteTextures(1, &tex.first);
    if (m_white) glDeleteTextures(1, &m_white);
    if (m_instanceBuffer) glDeleteBuffers(1, &m_instanceBuffer);
    if (m_debugOutput) glDebugMessageCallback(nullptr, nullptr);
}

// Hands over the list and leaves it empty, so the kMaxGlErrors limit counts afresh from here.
std::vector<std::string> GlRenderer::TakeGlErrors() {
    std::vector<std::string> errors;
    errors.swap(m_glErrors);
    return errors;
}

void GlRenderer::OnGlMessage(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                             const char* message, const void* self) {
    (void)source;
    (void)id;
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) return;
    // GL hands the renderer back as it was given, constant only by the callback's type.
    auto* renderer = static_cast<GlRenderer*>(const_cast<void*>(self));
    // A negative length means a message that ends in a null character.
    const std::string text(message, length >= 0 ? static_cast<std::size_t>(length) : std::strlen(message));
    if (type == GL_DEBUG_TYPE_ERROR || type == GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR) {
        engine::Log::Error("GL: " + text);
        // Beyond the limit an error is still logged, but no longer kept for TakeGlErrors.
        if (renderer->m_glErrors.size() < kMaxGlErrors) renderer->m_glErrors.push_back(text);
    } else {
        engine::Log::Warning("GL: " + text);
    }
}

// Polls for errors in debug builds whose GL offers no callback. An error can be pinned down no
// closer than to the pass named here, since GL holds it until asked.
void GlRenderer::CheckGlErrors(const char* pass) {
    if (!kGlDebug || m_debugOutput) return;
    // At most a few: a lost context keeps answering with an error.
    for (int i = 0; i < 8; ++i) {
        // One call returns and clears one error flag, so several calls may be needed to empty
        // them.
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) return;
        const std::string text = std::string(GlErrorName(e)) + " in " + pass;
        engine::Log::Error("GL: " + text);
        if (m_glErrors.size() < kMaxGlErrors) m_glErrors.push_back(text);
    }
}

// The stored function captures this object, so the renderer must stay alive for as long as the
// world may call it. The device gets its size now, ahead of the first DrawFrame.
void GlRenderer::Attach(engine::World& world) {
    engine::Application::Device().screenWidth = m_context.Width();
    engine::Application::Device().screenHeight = m_context.Height();
    world.SetFrameRenderer([this] {
        DrawFrame();
        Present();
    });
}

// ---- Textures and targets

unsigned GlRenderer::TextureOf(const std::shared_ptr<const engine::Texture>& texture, bool* flipV) {
    *flipV = false;
    if (!texture) return m_white;
    if (const auto* rt = dynamic_cast<const engine::RenderTexture*>(texture.get())) {
        const auto it = m_targets.find(rt);
        // A render texture that no camera has drawn into yet has no target, so white is shown
        // until one has.
        if (it == m_targets.end() || it->second.first.expired()) return m_white;
        *flipV = true;  // drawn by GL, bottom row first
        return it->second.second->color;
    }
    if (texture->Pixels().empty()) return m_white;
    auto& entry = m_textures[texture.get()];
    // The map is keyed by address, which a new texture can take over from a destroyed one.
    // Comparing the weak source with the texture asked for catches that and starts a fresh entry.
    if (!entry || entry->source.expired() || entry->source.lock() != texture) {
        entry = std::make_unique<TextureEntry>();
        entry->source = texture;
        glGenTextures(1, &entry->id);
        // Any number other than the current version will do: it makes the test below upload the
        // new entry's pixels.
        entry->version = texture->Version() + 1;
    }
    // Uploads when the pixels have changed since the last time; an unchanged texture costs no more
    // than this comparison.
    if (entry->version != texture->Version()) {
        glBindTexture(GL_TEXTURE_2D, entry->id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->Pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        entry->version = texture->Version();
    }
    return entry->id;
}

// Gives the framebuffer behind a render texture, made anew when the texture is another one at the
// same address or has changed its size. Assigning the new framebuffer frees the old one. The
// reference is good until m_targets next drops or replaces the entry.
GlRenderer::Framebuffer& GlRenderer::TargetOf(const std::shared_ptr<engine::RenderTexture>& texture) {
    auto& slot = m_targets[texture.get()];
    if (!slot.second || slot.first.expired() || slot.first.lock() != texture ||
        slot.second->width != texture->Width() || slot.second->height != texture->Height()) {
        slot.first = texture;
        slot.second = std::make_unique<Framebuffer>(texture->Width(), texture->Height());
    }
    return *slot.second;
}

// ---- The frame

void GlRenderer::DrawFrame() {
    const auto start = std::chrono::steady_clock::now();
    m_context.MakeCurrent();
    m_stats = {};
    // Capturing is on while m_capture is set; it then holds the vertices of the latest frame
    // alone.
    if (m_capture) m_capture->clear();
    const int width = m_context.Width();
    const int height = m_context.Height();
    // A resized window gets a new framebuffer here, so m_frame matches the context's size for the
    // whole frame.
    if (width != m_frame->width || height != m_frame->height)
        m_frame = std::make_unique<Framebuffer>(width, height);
    engine::Application::Device().screenWidth = width;
    engine::Application::Device().screenHeight = height;
    // Textures of destroyed owners go.
    std::erase_if(m_textures, [](const auto& e) { return !e.second || e.second->source.expired(); });
    // Erasing an entry deletes its GL objects, which is why this comes after MakeCurrent.
    std::erase_if(m_targets, [](const auto& e) { return e.second.first.expired(); });

    glBindFramebuffer(GL_FRAMEBUFFER, m_frame->fbo);
    // glClear is cut by the scissor, so a rectangle left over from earlier would keep part of the
    // old picture.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    engine::World* world = engine::World::CurrentOrNull();
    if (!world) {
        // Waits for GL to finish, so that frameMilliseconds includes the drawing itself and not
        // just the issuing of commands.
        glFinish();
        m_stats.frameMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return;
    }
    std::vector<engine::Camera*> cameras;
    for (engine::Camera* c : world->FindObjectsOfType<engine::Camera>())
        if (c->Enabled()) cameras.push_back(c);
    // Cameras that draw into a texture go first, so those that draw the screen, and the widgets,
    // show this frame's picture of it. With depths 1 and 0 for the screen and 5 for a texture the
    // order is 5, 0, 1. Equal depths keep the order in which the world gave them.
    std::stable_sort(cameras.begin(), cameras.end(), [](const engine::Camera* a, const engine::Camera* b) {
        const bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
        if (at != bt) return at;
        return a->depth < b->depth;
    });
    for (const engine::Camera* c : cameras) {
        DrawCamera(*c, c->targetTexture ? TargetOf(c->targetTexture) : *m_frame);
        CheckGlErrors("a camera's pass");
    }

    // The last camera may have left a texture's framebuffer bound, and widgets belong on the
    // frame.
    glBindFramebuffer(GL_FRAMEBUFFER, m_frame->fbo);
    DrawUi(width, height);
    CheckGlErrors("the widget kit's pass");
    glFinish();
    m_stats.frameMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void GlRenderer::Present() {
    const unsigned screen = m_context.ScreenFramebuffer();
    // An offscreen context has no surface to copy to; its picture stays in m_frame for ReadPixels.
    if (dynamic_cast<OffscreenContext*>(&m_context)) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frame->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen);
    // The copy obeys the scissor test like a draw does, so it must be off for the whole picture to
    // arrive.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, m_frame->width, m_frame->height, 0, 0, m_context.Width(), m_context.Height(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_context.Present();
}

// Returns the last frame drawn, four bytes per pixel. It binds m_frame for reading but does not
// make the context current, so that is up to the caller.
Image GlRenderer::ReadPixels() const {
    Image image;
    image.width = m_frame->width;
    image.height = m_frame->height;
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frame->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL reads from the bottom row; images keep the top row first.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> line(row);
    // Swaps rows from both ends towards the middle. With a height of 5, rows 0 and 4 and rows 1
    // and 3 change places and row 2 stays.
    for (int y = 0; y < image.height / 2; ++y) {
        std::uint8_t* a = image.pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = image.pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * row;
        std::copy(a, a + row, line.data());
        std::copy(b, b + row, a);
        std::copy(line.data(), line.data() + row, b);
    }
    return image;
}

// ---- The 3D scene

void GlRenderer::DrawCamera(const engine::Camera& camera, const Framebuffer& target) {
    ++m_stats.cameras;
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    const engine::Rect r = camera.rect;
    // The camera's rect is in fractions of its target: x = 0.5 on a target 1280 wide starts at
    // pixel 640. Width and height are kept to at least 1, which also keeps the aspect ratio below
    // from dividing by zero.
    const int x = static_cast<int>(std::lround(r.x * static_cast<float>(target.width)));
    const int y = static_cast<int>(std::lround(r.y * static_cast<float>(target.height)));
    const int w = std::max(1, static_cast<int>(std::lround(r.width * static_cast<float>(target.width))));
    const int h = std::max(1, static_cast<int>(std::lround(r.height * static_cast<float>(target.height))));
    glViewport(x, y, w, h);
    // The viewport does not limit glClear, the scissor does; without it a camera that covers half
    // the screen would wipe the other half.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    using CF = engine::Camera::ClearFlags;
    // There is no skybox drawing: such a camera is cleared to its background colour. Flags that
    // match neither branch leave colour and depth as earlier cameras made them.
    if (camera.clearFlags == CF::SolidColor || camera.clearFlags == CF::Skybox) {
        const Color bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == CF::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // A camera that sees no layer has done its work by clearing, so the scene is not searched.
    if (camera.cullingMask == 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }

    engine::World& world = camera.GetGameObject()->GetWorld();
    // The first enabled directional light is used and the others are ignored. It is looked up anew
    // for each camera; if there is none, lit materials are drawn in their plain colour rather than
    // darkened.
    m_hasLight = false;
    for (const engine::Light* light : world.FindObjectsOfType<engine::Light>()) {
        if (!light->Enabled() || light->type != engine::Light::Type::Directional) continue;
        m_hasLight = true;
        m_lightDirection = light->GetTransform()->Forward().Normalized();
        m_lightColor = Color(light->color.r * light->intensity, light->color.g * light->intensity,
                             light->color.b * light->intensity);
        break;
    }

    const Matrix4x4 view = camera.worldToCameraMatrix();
    // Taken from the camera's own rectangle, not from the whole target, so a picture in a part of
    // the screen is not stretched.
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    const Matrix4x4 viewProjection =
        Matrix4x4::Perspective(camera.fieldOfView, aspect, camera.nearClipPlane, camera.farClipPlane) * view;
    const Vector3 eye = camera.GetTransform()->Position();
    const Vector3 camRight = camera.GetTransform()->Right();
    const Vector3 camUp = camera.GetTransform()->Up();
    const Vector3 camForward = camera.GetTransform()->Forward();

    std::vector<DrawItem> opaque, blended;
    std::vector<const engine::Renderer*> special;
    for (const engine::Renderer* renderer : world.FindObjectsOfType<engine::Renderer>()) {
        if (!renderer->enabled) continue;
        const int layer = renderer->GetGameObject()->Layer();
        // A layer is one bit of the mask: layer 5 tests 1 << 5 = 32. Layers outside 0 to 31 have
        // no bit and are left out.
        if (layer < 0 || layer >= 32 || (camera.cullingMask & (1 << layer)) == 0) continue;
        const auto kind = renderer->GetKind();
        // Lines and particles have no mesh; their triangles are built below for this camera,
        // because they turn to face it.
        if (kind == engine::Renderer::Kind::Line || kind == engine::Renderer::Kind::Particle) {
            special.push_back(renderer);
            continue;
        }
        if (renderer->mesh.type == engine::PrimitiveType::None) continue;
        // Measured from the eye to the object's origin, so one number orders the whole object
        // however large it is.
        const float distance = (renderer->DrawMatrix().MultiplyPoint({}) - eye).Magnitude();
        // Without any material the renderer is still drawn once; colourOf turns the null into the
        // missing-material colour.
        if (renderer->sharedMaterials().empty()) {
            opaque.push_back({renderer, nullptr, distance});
            continue;
        }
        for (const auto& m : renderer->sharedMaterials())
            (IsBlended(m.get()) ? blended : opaque).push_back({renderer, m.get(), distance});
    }
    // Blending needs what lies behind to be drawn first, but sortingOrder overrides distance.
    // Order 0 at distances 3 and 9 and order 1 at 20 are drawn as 9, 3, 20.
    std::stable_sort(blended.begin(), blended.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.renderer->sortingOrder != b.renderer->sortingOrder)
            return a.renderer->sortingOrder < b.renderer->sortingOrder;
        return a.distance > b.distance;
    });

    // Opaque parts of one mesh and depth writing share a batch, in the order the first of them
    // came; blended parts keep their far-to-near order, so only neighbours of one mesh share one.
    m_instances.clear();
    m_batches.clear();
    // An opaque part waits here with its batch number, because where its batch starts in
    // m_instances is known just after the counting.
    struct Part {
        std::size_t batch;
        Instance instance;
    };
    std::vector<Part> parts;
    // Settles colour, lighting and depth writing for both passes. Lit also needs a light in this
    // world; a part without a shader is unlit, writes depth and is magenta.
    auto colourOf = [&](const engine::Material* m, bool* lit, bool* depthWrite) {
        const bool shaded = m && m->shader();
        *lit = shaded && m->shader()->Lit() && m_hasLight;
        *depthWrite = !shaded || m->shader()->DepthWrite();
        return shaded ? m->DrawColor() : kMissingMaterial;
    };
    for (const DrawItem& item : opaque) {
        bool lit = false, depthWrite = true;
        const Color color = colourOf(item.material, &lit, &depthWrite);
        ForEachPart(
            item.renderer->mesh, item.renderer->DrawMatrix(), [&](const Mesh& mesh, const Matrix4x4& model) {
                auto it = std::find_if(m_batches.begin(), m_batches.end(), [&](const Batch& b) {
                    return b.mesh == &mesh && b.depthWrite == depthWrite;
                });
                if (it == m_batches.end())
                    it = m_batches.insert(m_batches.end(), Batch{&mesh, depthWrite, false, 0, 0});
                ++it->count;
                parts.push_back(
                    {static_cast<std::size_t>(it - m_batches.begin()), {model, color, lit ? 1.0f : 0.0f}});
            });
        ++m_stats.renderers;
    }
    // Turns the counts into starting places: counts of 3, 2 and 4 give the starts 0, 3 and 5 and a
    // total of 9. Each count goes back to 0 and serves as the fill position in the loop below,
    // which brings it up to its old value.
    std::size_t next = 0;
    for (Batch& b : m_batches) {
        b.first = next;
        next += b.count;
        b.count = 0;
    }
    m_instances.resize(next);
    for (const Part& p : parts) {
        Batch& b = m_batches[p.batch];
        m_instances[b.first + b.count++] = p.instance;
    }
    // Blended batches are appended after the opaque ones, and DrawBatches relies on that. Their
    // instances go straight to the end of m_instances, so the current size is where a new batch
    // starts.
    for (const DrawItem& item : blended) {
        bool lit = false, depthWrite = true;
        const Color color = colourOf(item.material, &lit, &depthWrite);
        ForEachPart(item.renderer->mesh, item.renderer->DrawMatrix(),
                    [&](const Mesh& mesh, const Matrix4x4& model) {
                        if (m_batches.empty() || !m_batches.back().blended ||
                            m_batches.back().mesh != &mesh || m_batches.back().depthWrite != depthWrite)
                            m_batches.push_back({&mesh, depthWrite, true, m_instances.size(), 0});
                        ++m_batches.back().count;
                        m_instances.push_back({model, color, lit ? 1.0f : 0.0f});
                    });
        ++m_stats.renderers;
    }
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a second material on the same mesh draws over the first instead of
    // being rejected.
    glDepthFunc(GL_LEQUAL);
    // Both sides of a triangle are drawn, so flat quads and rings show from either side and the
    // mesh builders need not mind their winding.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Alpha is combined with a factor of one for the source, so an opaque target stays opaque:
    // alpha 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the colour's factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawBatches(viewProjection);
    // DrawBatches turned blending on if it met a blended batch; here it has to be on in either
    // case.
    glEnable(GL_BLEND);

    // Lines and particles, blended, without writing depth.
    std::stable_sort(special.begin(), special.end(),
                     [](const engine::Renderer* a, const engine::Renderer* b) {
                         return a->sortingOrder < b->sortingOrder;
                     });
    glDepthMask(GL_FALSE);
    // One stream for all of them: triangles of one draw are drawn in their order.
    std::vector<float> v;
    for (const engine::Renderer* renderer : special) {
        const engine::Material* m = renderer->sharedMaterial().get();
        // Without a material, lines and particles keep their own look through a white tint, unlike
        // meshes, which turn magenta.
        const Color tint = m ? m->DrawColor() : Color::White();
        const std::size_t before = v.size();
        auto vertex = [&](Vector3 p, Color c) { v.insert(v.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a}); };
        auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color col) {
            vertex(a, col), vertex(b, col), vertex(c, col), vertex(a, col), vertex(c, col), vertex(d, col);
        };
        if (const auto* line = dynamic_cast<const engine::LineRenderer*>(renderer)) {
            const Matrix4x4 toWorld = line->GetTransform()->LocalToWorldMatrix();
            const int n = line->positionCount();
            // Fewer than two points draw nothing, and with two or more the divisor n - 1 below is
            // at least 1.
            for (int i = 0; i + 1 < n; ++i) {
                Vector3 a = line->GetPosition(i), b = line->GetPosition(i + 1);
                if (!line->useWorldSpace) a = toWorld.MultiplyPoint(a), b = toWorld.MultiplyPoint(b);
                const float f0 = static_cast<float>(i) / static_cast<float>(n - 1);
                const float f1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
                // The width runs evenly over the points, whatever their spacing. From 0.2 to 0.1
                // over three points the widths are 0.2, 0.15 and 0.1.
                const float w0 = line->startWidth + (line->endWidth - line->startWidth) * f0;
                const float w1 = line->startWidth + (line->endWidth - line->startWidth) * f1;
                // At right angles to both the segment and the camera's forward axis, so the strip
                // shows its full width to the camera.
                Vector3 side = Vector3::Cross(b - a, camForward).Normalized();
                // A segment of no length, or one that runs along the camera's forward axis, has a
                // zero cross product; the camera's right then gives it a width.
                if (side == Vector3::Zero()) side = camRight;
                quad(a - side * (w0 * 0.5f), b - side * (w1 * 0.5f), b + side * (w1 * 0.5f),
                     a + side * (w0 * 0.5f), tint);
            }
        } else if (const auto* ps = renderer->GetGameObject()->GetComponent<engine::ParticleSystem>()) {
            const Matrix4x4 toWorld = ps->GetTransform()->LocalToWorldMatrix();
            const bool local = ps->simulationSpace == engine::ParticleSystem::SimulationSpace::Local;
            for (const engine::Particle& p : ps->particles()) {
                // Particles simulated in local space move with their system's transform; the
                // others already hold world positions.
                const Vector3 c = local ? toWorld.MultiplyPoint(p.position) : p.position;
                // Half the particle's size along the camera's right and up axes makes a square
                // parallel to the screen plane.
                const Vector3 rx = camRight * (p.size * 0.5f), uy = camUp * (p.size * 0.5f);
                const Color col(p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b,
                                p.color.a * tint.a);
                quad(c - rx - uy, c + rx - uy, c + rx + uy, c - rx + uy, col);
            }
        }
        // Counts a line or particle system as drawn just when it added triangles to the stream.
        if (v.size() > before) ++m_stats.renderers;
    }
    if (!v.empty()) DrawColored(v, viewProjection);
    // glClear skips the depth buffer while depth writing is off, so leaving it off would keep the
    // next camera from clearing its depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
}

// Rounding to hundredths limits the cache to 100 rings, however finely a thickness is animated:
// 0.25 and 0.254 both use key 1025. The ring is built from the rounded value, so its shape does
// not depend on who asked first.
const GlRenderer::Mesh& GlRenderer::RingMesh(float thickness) {
    const int hundredths = std::clamp(static_cast<int>(std::lround(thickness * 100)), 1, 100);
    auto& mesh = m_meshes[kRingKeyBase + hundredths];
    if (!mesh) {
        mesh = std::make_unique<Mesh>(std::vector<int>{3, 3});
        mesh->Upload(RingVertices(static_cast<float>(hundredths) / 100.0f), GL_STATIC_DRAW);
        ReadInstances(*mesh);
    }
    return *mesh;
}

// Every scene mesh reads its instances from the one instance buffer; DrawBatches points them at
// each batch's first instance.
void GlRenderer::ReadInstances(const Mesh& mesh) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    for (GLuint a = kModelAttribute; a <= kLitAttribute; ++a) {
        // These switches are stored in the mesh's vertex array, so doing this once per mesh is
        // enough. A divisor of 1 moves an attribute on once per instance instead of once per
        // vertex.
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
}

// Calls emit(mesh, model) for each mesh a primitive is drawn with.
template <class Emit>
void GlRenderer::ForEachPart(const engine::PrimitiveMesh& mesh, const Matrix4x4& model, Emit&& emit) {
    using T = engine::PrimitiveType;
    const Vector3 s = mesh.size;
    switch (mesh.type) {
        case T::None:
            return;
        case T::Box:
        case T::Sphere:
        case T::Cylinder:
        case T::Quad:
            emit(*m_meshes[static_cast<int>(mesh.type)], model * Scaled(mesh.center, s));
            return;
        case T::Ring:
            emit(RingMesh(mesh.thickness), model * Scaled(mesh.center, s));
            return;
        case T::Capsule: {
            // A cylinder between two hemispheres of its diameter.
            const float d = s.x;
            // For the size (1, 2, 1) the diameter is 1 and the body 1: a cylinder of height 1 with
            // spheres centred at -0.5 and 0.5, which reach to -1 and 1 for a total height of 2.
            const float body = std::max(0.0f, s.y - d);
            const Mesh& sphere = *m_meshes[static_cast<int>(T::Sphere)];
            if (body > 0)
                emit(*m_meshes[static_cast<int>(T::Cylinder)], model * Scaled(mesh.center, {d, body, s.z}));
            // When the height is no more than the diameter, the body is 0: both spheres sit at the
            // centre, flattened to the height, and there is no cylinder.
            for (const float end : {-0.5f, 0.5f})
                emit(sphere,
                     model * Scaled(mesh.center + Vector3{0, end * body, 0}, {d, std::min(d, s.y), s.z}));
            return;
        }
    }
}

void GlRenderer::DrawBatches(const Matrix4x4& viewProjection) {
    // Beyond this line the batches must lie end to end in m_instances with the opaque ones first,
    // as DrawCamera leaves them.
    if (m_batches.empty()) return;
    glUseProgram(m_lit->id);
    // GL_FALSE means the matrix is already stored column by column; the instance matrices are read
    // in the same way.
    glUniformMatrix4fv(m_lit->At("uViewProjection"), 1, GL_FALSE, viewProjection.m);
    glUniform3f(m_lit->At("uLightDir"), m_lightDirection.x, m_lightDirection.y, m_lightDirection.z);
    glUniform3f(m_lit->At("uLightColor"), m_lightColor.r, m_lightColor.g, m_lightColor.b);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // One upload serves all batches of this camera; they differ in where they start reading.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instances.size() * sizeof(Instance)),
                 m_instances.data(), GL_STREAM_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Instance));
    for (const Batch& b : m_batches) {
        // Blending stays on once a blended batch has come, which is right because no opaque batch
        // follows one.
        if (b.blended) glEnable(GL_BLEND);
        glDepthMask(b.depthWrite ? GL_TRUE : GL_FALSE);
        glBindVertexArray(b.mesh->vao);
        // OpenGL 3.3 cannot start a draw at a later instance, so the attribute pointers are moved
        // to the batch's first one instead. For first = 3 they begin three Instance sizes into the
        // buffer.
        const std::size_t base = b.first * sizeof(Instance);
        auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
        for (GLuint column = 0; column < 4; ++column)
            glVertexAttribPointer(kModelAttribute + column, 4, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(Instance, model) + column * 4 * sizeof(float)));
        glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
        glVertexAttribPointer(kLitAttribute, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, lit)));
        glDrawArraysInstanced(GL_TRIANGLES, 0, b.mesh->count, static_cast<GLsizei>(b.count));
        ++m_stats.drawCalls;
        // A box has 36 vertices, so 5 instances of it count as 12 * 5 = 60 triangles.
        m_stats.triangles += static_cast<long long>(b.mesh->count / 3) * static_cast<long long>(b.count);
        if (!m_capture) continue;
        const std::vector<float>& v = b.mesh->vertices;
        // Repeats on the CPU what the vertex shader does, one copy of the mesh per instance. The
        // captured colour is the instance's own, without lighting.
        for (std::size_t i = b.first; i < b.first + b.count; ++i) {
            const Matrix4x4 mvp = viewProjection * m_instances[i].model;
            for (std::size_t k = 0; k + 6 <= v.size(); k += 6)
                m_capture->push_back(
                    Flat(mvp.MultiplyPoint4({v[k], v[k + 1], v[k + 2]}), m_instances[i].color));
        }
    }
    glBindVertexArray(0);
}

// Draws triangles of seven floats per vertex, a world position and a colour, in one call. Depth
// and blend state are the caller's; DrawCamera sets them beforehand.
void GlRenderer::DrawColored(const std::vector<float>& vertices, const Matrix4x4& viewProjection) {
    glUseProgram(m_colored->id);
    glUniformMatrix4fv(m_colored->At("uMvp"), 1, GL_FALSE, viewProjection.m);
    m_stream->attributes = {3, 4};
    glBindVertexArray(m_stream->vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_stream->vbo);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glDisableVertexAttribArray(2);
    m_stream->Upload(vertices, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, m_stream->count);
    ++m_stats.drawCalls;
    m_stats.triangles += m_stream->count / 3;
    if (!m_capture) return;
    for (std::size_t k = 0; k + 7 <= vertices.size(); k += 7)
        m_capture->push_back(
            Flat(viewProjection.MultiplyPoint4({vertices[k], vertices[k + 1], vertices[k + 2]}),
                 {vertices[k + 3], vertices[k + 4], vertices[k + 5], vertices[k + 6]}));
}

// ---- The widget kit

namespace {

// From the kit's world space to screen pixels (origin bottom left), as the UI camera maps it:
// the camera (or without one the root) at the screen's centre, one pixel per pixel size. Found
// once per frame, since finding the camera and the root searches the world.
struct ScreenMapping {
    // The world point shown at the centre of the screen; it stays at zero when there is neither a
    // UI camera nor a root.
    Vector3 origin;
    // World units per screen pixel. At 0.5 on a screen 1920 wide, a point 100 units right of the
    // origin lands at 100 / 0.5 + 960 = 1160.
    float pixelSize = 1;
    float halfWidth = 0, halfHeight = 0;

    ScreenMapping(int width, int height)
        : halfWidth(static_cast<float>(width) * 0.5f), halfHeight(static_cast<float>(height) * 0.5f) {
        const ui::UIRoot* root = ui::UIRoot::Find();
        if (root) pixelSize = root->pixelSizeAdjustment();
        if (const ui::UICamera* cam = ui::UICamera::current())
            origin = cam->GetTransform()->Position();
        else if (root)
            origin = root->GetTransform()->Position();
    }
    Vector3 operator()(Vector3 world) const {
        return {(world.x - origin.x) / pixelSize + halfWidth, (world.y - origin.y) / pixelSize + halfHeight,
                0};
    }
};

}  // namespace

void GlRenderer::DrawUi(int width, int height) {
    m_uiBatch.clear();
    m_uiDraws.clear();
    const ScreenRect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
    const ScreenMapping toScreen(width, height);

    // The upright box around the four corners on screen. It starts inside out, so the first corner
    // sets all four sides; a rotated widget is reduced to its bounding box.
    auto rectOf = [&](const std::array<Vector3, 4>& corners) {
        ScreenRect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Vector3& c : corners) {
            const Vector3 p = toScreen(c);
            r.x0 = std::min(r.x0, p.x), r.y0 = std::min(r.y0, p.y);
            r.x1 = std::max(r.x1, p.x), r.y1 = std::max(r.y1, p.y);
        }
        return r;
    };

    const ui::UIPanel* clipPanel = nullptr;
    ScreenRect clip = screen;
    for (const ui::UIDrawCall& call : ui::UIDrawCall::Rebuild()) {
        const ui::UIPanel* panel = call.panel;
        // The clip is worked out again when the panel changes, so a run of calls from one panel
        // walks up its parents once.
        if (panel != clipPanel) {
            // The clip: the screen, cut by every clipping panel from this one up.
            clipPanel = panel;
            clip = screen;
            for (const engine::Transform* t = panel->GetTransform(); t; t = t->Parent()) {
                const auto* p = t->GetGameObject()->GetComponent<ui::UIPanel>();
                if (!p || !p->hasClipping()) continue;
                const ScreenRect c = rectOf(p->worldCorners());
                // Keeps the overlap: a panel spanning x 50 to 300 inside one spanning 100 to 700
                // leaves 100 to 300. Panels that do not overlap leave the left side beyond the
                // right, which the test below drops.
                clip = {std::max(clip.x0, c.x0), std::max(clip.y0, c.y0), std::min(clip.x1, c.x1),
                        std::min(clip.y1, c.y1)};
            }
        }
        if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0) continue;
        for (const ui::UIWidget* widget : call.widgets) {
            Color color = widget->color;
            // The panel's alpha fades everything in it; a widget faded out completely is neither
            // drawn nor counted.
            color.a *= panel->finalAlpha();
            if (color.a <= 0) continue;
            const ScreenRect r = rectOf(widget->worldCorners());
            ++m_stats.widgets;
            if (const auto* sprite = dynamic_cast<const ui::UISprite*>(widget))
                DrawSprite(*sprite, r, color, clip);
            else if (const auto* texture = dynamic_cast<const ui::UITexture*>(widget))
                DrawTexture(*texture, r, color, clip);
            else if (const auto* label = dynamic_cast<const ui::UILabel*>(widget))
                DrawLabel(*label, r, color, clip);
        }
    }
    // Nothing has been drawn until here: the calls above just queued quads, in the order in which
    // they must cover one another.
    FlushUi(width, height);
}

void GlRenderer::Quad(unsigned texture, UiMode mode, const ScreenRect& clip, ScreenRect r, float u0, float v0,
                      float u1, float v1, Color color) {
    // Multiplying by white changes nothing, and a plain quad claims no texture slot, so it can
    // join whatever draw is open.
    if (mode == UiMode::Textured && texture == m_white) mode = UiMode::Plain;
    // A new draw where the clip changes or where the draw already samples another texture.
    UiDraw* draw = m_uiDraws.empty() ? nullptr : &m_uiDraws.back();
    // A draw has one slot for a widget texture and one for a glyph atlas. A sprite, its text, a
    // plain box and another sprite of the same texture share one draw; a sprite of a second
    // texture starts the next. Looking just at the last draw keeps the painting order.
    if (draw && (clip.x0 != draw->clip.x0 || clip.y0 != draw->clip.y0 || clip.x1 != draw->clip.x1 ||
                 clip.y1 != draw->clip.y1 ||
                 (mode == UiMode::Textured && draw->texture && draw->texture != texture) ||
                 (mode == UiMode::Glyph && draw->glyphs && draw->glyphs != texture)))
        draw = nullptr;
    if (!draw) {
        m_uiDraws.push_back({m_uiBatch.size(), 0, 0, 0, clip});
        draw = &m_uiDraws.back();
    }
    // Fills the slot if it was still free; if it was taken, the test above made sure that it holds
    // this same texture.
    if (mode == UiMode::Textured) draw->texture = texture;
    if (mode == UiMode::Glyph) draw->glyphs = texture;
    draw->count += 6;
    // v0 is the top edge, v1 the bottom.
    const auto m = static_cast<float>(mode);
    // Screen y grows upwards, so y1 is the top edge and goes with v0, the first row of the image.
    const UiVertex tl{r.x0, r.y1, u0, v0, color.r, color.g, color.b, color.a, m};
    const UiVertex tr{r.x1, r.y1, u1, v0, color.r, color.g, color.b, color.a, m};
    const UiVertex br{r.x1, r.y0, u1, v1, color.r, color.g, color.b, color.a, m};
    const UiVertex bl{r.x0, r.y0, u0, v1, color.r, color.g, color.b, color.a, m};
    m_uiBatch.insert(m_uiBatch.end(), {tl, tr, br, tl, br, bl});
}

void GlRenderer::FlushUi(int width, int height) {
    if (m_uiBatch.empty()) return;
    // The depth test is off, so widgets cover one another purely in the order in which they were
    // queued.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glUseProgram(m_ui->id);
    const Matrix4x4 proj = Matrix4x4::Ortho(static_cast<float>(width), static_cast<float>(height));
    glUniformMatrix4fv(m_ui->At("uProj"), 1, GL_FALSE, proj.m);
    glUniform1i(m_ui->At("uTex"), 0);
    glUniform1i(m_ui->At("uGlyphs"), 1);
    glBindVertexArray(m_uiStream->vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiStream->vbo);
    // Uploaded directly rather than through Upload, which takes plain floats; the draws below
    // bring their own vertex counts.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uiBatch.size() * sizeof(UiVertex)),
                 m_uiBatch.data(), GL_STREAM_DRAW);
    for (const UiDraw& d : m_uiDraws) {
        // The scissor takes whole pixels, so the clip grows outwards: from 10.4 to 20.2 it starts
        // at 10 and is 21 - 10 = 11 wide. No pixel that the clip touches is lost.
        const auto x = static_cast<GLint>(std::floor(d.clip.x0));
        const auto y = static_cast<GLint>(std::floor(d.clip.y0));
        glScissor(x, y, static_cast<GLsizei>(std::ceil(d.clip.x1)) - x,
                  static_cast<GLsizei>(std::ceil(d.clip.y1)) - y);
        // A sampler with nothing to sample still needs a complete texture bound.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, d.glyphs ? d.glyphs : m_white);
        // Unit 0 comes last and so stays active afterwards; the texture uploads elsewhere bind to
        // whichever unit is active.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, d.texture ? d.texture : m_white);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(d.first), static_cast<GLsizei>(d.count));
        ++m_stats.drawCalls;
        m_stats.triangles += static_cast<long long>(d.count / 3);
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    if (!m_capture) return;
    for (const UiVertex& v : m_uiBatch) {
        engine::Vector4 p = proj.MultiplyPoint4({v.x, v.y, 0});
        // Puts captured widgets on the near plane, z / w = -1, in front of the captured scene as
        // they are on screen.
        p.z = -p.w;
        m_capture->push_back(Flat(p, {v.r, v.g, v.b, v.a}));
    }
}

void GlRenderer::DrawSprite(const ui::UISprite& sprite, const ScreenRect& r, Color color,
                            const ScreenRect& clip) {
    ScreenRect shown = r;
    const bool filled = sprite.type == ui::UISprite::Type::Filled;
    const float fill = filled ? sprite.fillAmount() : 1.0f;
    if (fill <= 0) return;
    // A filled sprite is cut from the right, and u1 below shrinks by the same share, so the image
    // is cropped and not squeezed. A box from 100 to 300 filled to 0.25 ends at 150.
    shown.x1 = r.x0 + (r.x1 - r.x0) * fill;
    // Without an atlas, or with a name the atlas does not know, the sprite becomes a rectangle in
    // its own colour.
    const auto rect = sprite.atlas ? sprite.atlas->SpriteRect(sprite.spriteName()) : std::nullopt;
    if (!rect) {
        Quad(m_white, UiMode::Plain, clip, shown, 0, 0, 1, 1, color);
        return;
    }
    bool flip = false;
    const unsigned tex = TextureOf(sprite.atlas->texture, &flip);
    const float tw = static_cast<float>(sprite.atlas->texture->Width());
    const float th = static_cast<float>(sprite.atlas->texture->Height());
    // Atlas pixels become fractions of the texture: x 32 and width 64 in one 256 wide give 0.125
    // to 0.375, or to 0.25 when half filled.
    const float u0 = rect->x / tw, u1 = (rect->x + rect->width * fill) / tw;
    const float v0 = rect->y / th, v1 = (rect->y + rect->height) / th;
    Quad(tex, UiMode::Textured, clip, shown, u0, flip ? 1 - v0 : v0, u1, flip ? 1 - v1 : v1, color);
}

// Stretches the whole texture over the widget. Render textures have their bottom row first, so
// their v runs from 1 to 0; without a texture TextureOf gives white and the quad is plain colour.
void GlRenderer::DrawTexture(const ui::UITexture& texture, const ScreenRect& r, Color color,
                             const ScreenRect& clip) {
    bool flip = false;
    const unsigned tex = TextureOf(texture.mainTexture, &flip);
    Quad(tex, UiMode::Textured, clip, r, 0, flip ? 1 : 0, 1, flip ? 0 : 1, color);
}

void GlRenderer::DrawLabel(const ui::UILabel& label, const ScreenRect& r, Color color,
                           const ScreenRect& clip) {
    if (!m_fonts || label.text().empty()) return;
    // Lines split at line breaks; the text's size fills the label's height line by line.
    std::vector<std::vector<char32_t>> lines(1);
    // Decoded once for two uses: split into lines for the layout, and whole for Prepare, which
    // needs the characters of the entire label.
    const std::vector<char32_t> all = DecodeUtf8(label.text());
    for (const char32_t c : all) {
        if (c == U'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    // The font size is in the kit's virtual pixels; the label's height on screen gives the scale.
    const float scale = label.height > 0 ? (r.y1 - r.y0) / static_cast<float>(label.height) : 1.0f;
    // Glyphs are made at the size they have on screen instead of being scaled. A label 40 high
    // that covers 60 pixels has the scale 1.5, so font size 20 is prepared at 30. ClampSize may
    // still change the result.
    const int pixelSize =
        Font::ClampSize(static_cast<int>(std::lround(static_cast<float>(label.fontSize) * scale)));
    Font& font =
        m_fonts->Get(label.trueTypeFont ? std::string_view(label.trueTypeFont->name) : std::string_view());
    // Has to come before the version test below, so that characters added for this label are in
    // the pixels when the atlas is uploaded.
    Font::Atlas& atlas = font.Prepare(pixelSize, all);
    // One GL texture per font and pixel size, kept across frames and deleted by the destructor. A
    // new one gets a version that differs from the atlas's, which forces the first upload.
    auto& [texture, version] = m_fontTextures[{&font, pixelSize}];
    if (!texture) {
        glGenTextures(1, &texture);
        version = atlas.version + 1;
    }
    if (version != atlas.version) {
        glBindTexture(GL_TEXTURE_2D, texture);
        // The atlas has one byte per texel, so its rows are declared as tightly packed; GL
        // otherwise assumes rows padded to multiples of four bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::Atlas::kSize, Font::Atlas::kSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas.alpha.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        version = atlas.version;
    }
    const float lineHeight = std::max(atlas.lineHeight, 1.0f);
    const float total = lineHeight * static_cast<float>(lines.size());
    // Centres the block of lines in the widget. With y from 100 to 200 and two lines of 30, the
    // total is 60 and the top lies at 150 + 30 = 180. Empty lines count, including one after a
    // final line break.
    const float top = (r.y0 + r.y1) * 0.5f + total * 0.5f;
    const engine::Vector2 pivot = label.pivotOffset();
    const float k = static_cast<float>(Font::Atlas::kSize);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float width = 0;
        for (const char32_t c : lines[i])
            width += atlas.glyphs[c].advance;
        float pen = pivot.x < 0.25f ? r.x0 : pivot.x > 0.75f ? r.x1 - width : (r.x0 + r.x1 - width) * 0.5f;
        // Rounded to a whole pixel so that glyphs sampled with a linear filter are not blurred
        // between two rows.
        const float baseline = std::round(top - atlas.ascender - lineHeight * static_cast<float>(i));
        for (const char32_t c : lines[i]) {
            const Font::Glyph& g = atlas.glyphs[c];
            // Characters without a picture, such as a space, just move the pen.
            if (g.width > 0 && g.height > 0) {
                // The position is rounded for each glyph while the pen keeps its fraction, so
                // errors do not add up: advances of 7.4 place glyphs at 0, 7 and 15.
                const float x0 = std::round(pen) + static_cast<float>(g.bearingX);
                // bearingY is the height of the glyph's top above the baseline; its bottom edge
                // follows from the glyph's height.
                const float y1 = baseline + static_cast<float>(g.bearingY);
                const ScreenRect q{x0, y1 - static_cast<float>(g.height), x0 + static_cast<float>(g.width),
                                   y1};
                Quad(texture, UiMode::Glyph, clip, q, static_cast<float>(g.atlasX) / k,
                     static_cast<float>(g.atlasY) / k, static_cast<float>(g.atlasX + g.width) / k,
                     static_cast<float>(g.atlasY + g.height) / k, color);
            }
            pen += g.advance;
        }
    }
}

}  // namespace render
