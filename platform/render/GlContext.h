#pragma once
// Where OpenGL 3.3 core draws: an offscreen context through EGL (Mesa's software rasteriser works
// with no display at all, for tests and CI), or an SDL2 window with its own context. Drawing goes
// to a framebuffer of the renderer; a window shows it with Present.

#include <memory>
#include <string>

struct SDL_Window;

namespace render {

class GlContext {
public:
    virtual ~GlContext() = default;
    virtual void MakeCurrent() = 0;
    // The framebuffer that shows on screen (0 for a window), or none offscreen.
    virtual unsigned ScreenFramebuffer() const { return 0; }
    virtual void Present() {}
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The GL renderer's name ("llvmpipe ...") for logs.
    std::string RendererName() const;
};

// An EGL context without a surface (EGL_MESA_platform_surfaceless, else the default display);
// it draws only into framebuffer objects of the given size.
class OffscreenContext final : public GlContext {
public:
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string* error);
    ~OffscreenContext() override;
    void MakeCurrent() override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }

private:
    OffscreenContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// An SDL2 window with an OpenGL 3.3 core context; PumpEvents hands its input to the engine.
class WindowContext final : public GlContext {
public:
    static std::unique_ptr<WindowContext> Create(const std::string& title, int width, int height, std::string* error);
    ~WindowContext() override;
    void MakeCurrent() override;
    void Present() override;
    int Width() const override;
    int Height() const override;
    // Moves window events into the engine's input (keys, the mouse as touch 0 and as the UI
    // camera's mouse); false once the window is asked to close.
    bool PumpEvents();

private:
    WindowContext() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
};

}  // namespace render
