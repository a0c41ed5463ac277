/*
 * Creates the OpenGL 3.3 core context that drawing needs, without a surface through EGL or with a
 * window through SDL, and turns SDL events into engine input. Both Create functions undo their
 * partial work on failure and return null with a reason. For a window, PumpEvents drains SDL's
 * queue: a size change first refreshes the sizes held by WindowInput, then Handle converts
 * positions with those sizes and passes keys, wheel and pointers on. The pointer events of one
 * pump stay readable until the next pump clears them.
 */
#include "platform/render/GlContext.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <set>

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/World.h"
#include "platform/ui/UICamera.h"

namespace render {

// Debug builds ask for a debug context, in which GL reports all it finds to the renderer.
#ifndef NDEBUG
constexpr bool kDebugContext = true;
#else
constexpr bool kDebugContext = false;
#endif

// Needs a current context: without one glGetString returns null, which is reported as "unknown"
// rather than passed to std::string.
std::string GlContext::RendererName() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "unknown";
}

// ---- Offscreen, through EGL

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    if (width <= 0 || height <= 0) return fail("the offscreen size must be positive");
    EGLDisplay display = EGL_NO_DISPLAY;
    // Asked with no display, this looks among the client extensions, which are known before a
    // display is opened. The surfaceless platform needs no X or Wayland server; the default
    // display is tried when it is absent or yields nothing.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) return fail("no EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return fail("eglInitialize failed");
    // EGL starts out bound to OpenGL ES, so desktop OpenGL must be bound before the context is
    // created. From here on, a failure also has to terminate the display that was just
    // initialised.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return fail("EGL has no desktop OpenGL");
    }
    // The surface type is named because EGL otherwise asks for window support, which a display
    // without windows may not offer. No pbuffer is created; the attribute just selects a
    // configuration.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    eglChooseConfig(display, configAttributes, &config, 1, &configs);
    const bool noConfig = epoxy_has_egl_extension(display, "EGL_KHR_no_config_context");
    // A count of zero is no failure where contexts can be created without a configuration;
    // eglCreateContext below then gets EGL_NO_CONFIG_KHR in its place.
    if (configs < 1 && !noConfig) {
        eglTerminate(display);
        return fail("no EGL configuration for OpenGL");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_CONTEXT_FLAGS_KHR,
                                        kDebugContext ? EGL_CONTEXT_OPENGL_DEBUG_BIT_KHR : 0,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                          contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        return fail("no OpenGL 3.3 core context");
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        eglTerminate(display);
        return fail("the context cannot be made current without a surface");
    }
    auto c = std::unique_ptr<OffscreenContext>(new OffscreenContext());
    c->m_display = display;
    c->m_context = context;
    c->m_width = width;
    c->m_height = height;
    return c;
}

// The context is released from the thread before it is destroyed, since EGL puts off destroying
// one that is still current. The display is left initialised.
OffscreenContext::~OffscreenContext() {
    auto* display = static_cast<EGLDisplay>(m_display);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(m_context));
    eglReleaseThread();
}

void OffscreenContext::MakeCurrent() {
    eglMakeCurrent(static_cast<EGLDisplay>(m_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   static_cast<EGLContext>(m_context));
}

// ---- A window, through SDL2

std::unique_ptr<WindowContext> WindowContext::Create(const std::string& title, int width, int height,
                                                     std::string* error) {
    // Appends SDL's last error, so it must run before another SDL call replaces that text.
    auto fail = [&](const std::string& why) {
        if (error) *error = why + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no video");
    // Without a display SDL may fall back to a driver that shows nothing; a window there would be
    // drawn for no one.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "x11" && driver != "wayland" && driver != "kmsdrm") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Set after the subsystem is shut down so that fail finds this text: with the driver
        // "dummy" the caller reads "no display for a window: video driver 'dummy'".
        SDL_SetError("video driver '%s'", driver.c_str());
        return fail("no display for a window");
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, kDebugContext ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    auto w = std::unique_ptr<WindowContext>(new WindowContext());
    w->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    // From here a failure returns while w owns what exists so far; its destructor skips a null
    // context or window.
    if (!w->m_window) return fail("no window");
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) return fail("no OpenGL 3.3 core context");
    // The swap interval belongs to the current context, which SDL_GL_CreateContext has just made
    // current.
    SDL_GL_SetSwapInterval(1);
    // Gives the input its sizes before the first event, whose position would otherwise be
    // converted with the initial 1 by 1.
    w->UpdateSizes();
    return w;
}

// SDL's video stays initialised for the process, as the EGL display does: shutting it down unloads
// the X and GL libraries it loaded before their own allocations are released, which the leak
// checker then reports as leaks of unknown modules.
WindowContext::~WindowContext() {
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
}

void WindowContext::MakeCurrent() {
    SDL_GL_MakeCurrent(m_window, m_context);
}

void WindowContext::Present() {
    SDL_GL_SwapWindow(m_window);
}

// Asked of SDL on each call and in pixels, not window units, so a resize shows up here without an
// event having been handled.
int WindowContext::Width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return w;
}

int WindowContext::Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return h;
}

namespace {

// Letters and digits are mapped by their distance from the first one: SDLK_c is two after SDLK_a
// and gives K::A + 2. This needs the engine's codes for A to Z and for Alpha0 to Alpha9 to be
// consecutive. Keys without a counterpart give None, which Handle drops.
engine::KeyCode KeyOf(SDL_Keycode k) {
    using K = engine::KeyCode;
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<K>(static_cast<int>(K::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<K>(static_cast<int>(K::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
            return K::Escape;
        case SDLK_RETURN:
            return K::Return;
        case SDLK_SPACE:
            return K::Space;
        case SDLK_BACKSPACE:
            return K::Backspace;
        case SDLK_TAB:
            return K::Tab;
        case SDLK_DELETE:
            return K::Delete;
        case SDLK_UP:
            return K::UpArrow;
        case SDLK_DOWN:
            return K::DownArrow;
        case SDLK_LEFT:
            return K::LeftArrow;
        case SDLK_RIGHT:
            return K::RightArrow;
        default:
            return K::None;
    }
}

}  // namespace

engine::Vector2 WindowInput::ToScreen(float windowX, float windowY) const {
    return engine::WindowToScreenPoint({windowX, windowY}, m_windowSize, m_screenSize);
}

void WindowInput::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    m_windowSize = {static_cast<float>(windowWidth), static_cast<float>(windowHeight)};
    m_screenSize = {static_cast<float>(drawableWidth), static_cast<float>(drawableHeight)};
    // A minimised window reports no size; the screen keeps its last one, never 0. Before any world
    // exists there is no device yet: the renderer sets its size once attached.
    if (drawableWidth > 0 && drawableHeight > 0 && engine::World::CurrentOrNull()) {
        engine::Application::Device().screenWidth = drawableWidth;
        engine::Application::Device().screenHeight = drawableHeight;
    }
}

// Finds or assigns the id. If fingers hold 0 and 1 and the first lifts, Handle erases its entry;
// the next finger down then gets 0 while the other keeps 1. A motion from a finger not seen before
// registers it as well.
int WindowInput::FingerId(std::int64_t device, std::int64_t finger) {
    const auto key = std::make_pair(device, finger);
    if (const auto it = m_fingers.find(key); it != m_fingers.end()) return it->second;
    std::set<int> held;
    for (const auto& entry : m_fingers)
        held.insert(entry.second);
    int id = 0;
    while (held.contains(id))
        ++id;
    m_fingers.emplace(key, id);
    return id;
}

void WindowInput::Queue(engine::PointerEvent event) {
    m_queued.push_back(event);
    engine::Input::QueuePointerEvent(event);
}

// A false result means a request to quit or close; events that are ignored return true like
// handled ones.
bool WindowInput::Handle(const SDL_Event& e) {
    constexpr int kMouse = engine::PointerEvent::kMousePointer;
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            return e.window.event != SDL_WINDOWEVENT_CLOSE;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Repeats of a held key are dropped, so the engine sees one key down until the key is
            // released.
            if (e.key.repeat) break;
            if (const engine::KeyCode k = KeyOf(e.key.keysym.sym); k != engine::KeyCode::None) {
                if (e.type == SDL_KEYDOWN)
                    engine::Input::InjectKeyDown(k);
                else
                    engine::Input::InjectKeyUp(k);
            }
            break;
        // SDL also reports touches as mouse events; those come as fingers below, not twice.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Queue({kMouse, ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                   e.type == SDL_MOUSEBUTTONDOWN ? engine::TouchPhase::Began : engine::TouchPhase::Ended});
            break;
        // Movement with the left button held is a drag (Moved); without it the pointer merely
        // hovers, which is passed on as Stationary.
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Queue({kMouse, ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                   (e.motion.state & SDL_BUTTON_LMASK) != 0 ? engine::TouchPhase::Moved
                                                            : engine::TouchPhase::Stationary});
            break;
        // The wheel goes straight to the UI camera and is not among the queued pointer events.
        // Purely horizontal scrolling has y 0 and is ignored.
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID && e.wheel.y != 0)
                ui::UICamera::InjectScroll(static_cast<float>(e.wheel.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            const engine::Vector2 pos = ToScreen(e.tfinger.x * m_windowSize.x, e.tfinger.y * m_windowSize.y);
            // The id is read before the entry is erased below, so the Ended event still carries
            // the id its finger had since Began. Erasing first would assign a new one and leave it
            // registered.
            const int id = FingerId(e.tfinger.touchId, e.tfinger.fingerId);
            const engine::TouchPhase phase = e.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                                             : e.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                                      : engine::TouchPhase::Moved;
            if (phase == engine::TouchPhase::Ended) m_fingers.erase({e.tfinger.touchId, e.tfinger.fingerId});
            Queue({id, pos, phase});
            break;
        }
        default:
            break;
    }
    return true;
}

void WindowContext::UpdateSizes() {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);
    m_input.SetSizes(w, h, dw, dh);
}

// SDL applies the interval to the current context, hence the MakeCurrent first.
void WindowContext::SetVsync(bool on) {
    MakeCurrent();
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

// Drains the whole queue even after a close request, so input that came with it still reaches the
// engine. The request is reported by the call that drained it and is not remembered for the next.
bool WindowContext::PumpEvents() {
    bool open = true;
    m_input.ClearQueued();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The new sizes must be in place before the events behind this one are converted to screen
        // positions.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSizes();
        if (!m_input.Handle(e)) open = false;
    }
    return open;
}

}  // namespace render
