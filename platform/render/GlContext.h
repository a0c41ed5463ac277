#pragma once
// Where OpenGL 3.3 core draws: an offscreen context through EGL (Mesa's software rasteriser works
// with no display at all, for tests and CI), or an SDL2 window with its own context. Drawing goes
// to a framebuffer of the renderer; a window shows it with Present.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

struct SDL_Window;
union SDL_Event;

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

// Hands SDL's events to the engine's input: keys, the mouse wheel, and the mouse and each finger as
// pointer events queued in the order they came, in screen pixels of the drawn size. Apart from the
// window so that tests can feed it events without one.
class WindowInput {
public:
    // The window's size in its own units and the size drawn in pixels; the device's screen follows
    // the drawn size, so that the UI root scales to it from the next event on.
    void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // False for a request to close the window.
    bool Handle(const SDL_Event& event);
    // The pointer events queued since the last ClearQueued, for logs.
    [[nodiscard]] const std::vector<engine::PointerEvent>& Queued() const noexcept { return m_queued; }
    void ClearQueued() noexcept { m_queued.clear(); }

private:
    engine::Vector2 ToScreen(float windowX, float windowY) const;
    void Queue(engine::PointerEvent event);
    // The pointer id of a finger (touch device, finger): the lowest id not held by another finger.
    int FingerId(std::int64_t device, std::int64_t finger);

    engine::Vector2 m_windowSize{1, 1};
    engine::Vector2 m_screenSize{1, 1};
    std::map<std::pair<std::int64_t, std::int64_t>, int> m_fingers;
    std::vector<engine::PointerEvent> m_queued;
};

// An SDL2 window with an OpenGL 3.3 core context; PumpEvents hands its input to the engine.
class WindowContext final : public GlContext {
public:
    static std::unique_ptr<WindowContext> Create(const std::string& title, int width, int height,
                                                 std::string* error);
    ~WindowContext() override;
    void MakeCurrent() override;
    void Present() override;
    int Width() const override;
    int Height() const override;
    // Moves the window's events into the engine's input (see WindowInput); false once the window
    // is asked to close.
    bool PumpEvents();
    // The pointer events of the last PumpEvents.
    [[nodiscard]] const std::vector<engine::PointerEvent>& PumpedPointerEvents() const noexcept {
        return m_input.Queued();
    }
    // Whether Present waits for the display's refresh (on by default); off when the caller paces
    // its frames by the clock.
    void SetVsync(bool on);

private:
    WindowContext() = default;
    void UpdateSizes();
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    WindowInput m_input;
};

}  // namespace render
