#pragma once
// The client on screen: an SDL2 window or an offscreen EGL context with the renderer attached to the
// client's world, so that every frame of the client is drawn. After each frame it writes the
// screenshots that were asked for, reports where the named widgets, the followed player and the own
// model on the lobby stage show, and hands the window's events to the engine; closing the window
// asks the client to quit.
//
// Frames are paced by the client's own loop (one every 1/60 s by the clock), so a window does not
// also wait for the display's refresh.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Math.h"

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace render {
class GlContext;
class GlRenderer;
class WindowContext;
}  // namespace render

namespace client::app {

struct ClientDrawOptions {
    enum class Mode {
        Auto,       // a window when a display can show one, else headless (offscreen for screenshots)
        Headless,   // nothing drawn
        Window,     // an SDL2 window, resizable
        Offscreen,  // EGL without a display
    };
    Mode DrawMode = Mode::Auto;
    int Width = 1280;
    int Height = 720;
    /// Every this many drawn frames a PNG is written; 0: none.
    int ScreenshotEvery = 0;
    /// Where the screenshots go, as "frame-<n>.png" with n the drawn frame's number.
    std::filesystem::path Screenshots;
};

class ClientWindow {
public:
    using LogLine = std::function<void(const std::string&)>;

    /// Opens what the options ask for; null with no error when the client runs headless, null with
    /// `error` set when a window or an offscreen context was asked for and cannot be made.
    static std::unique_ptr<ClientWindow> Open(const ClientDrawOptions& options, LogLine log,
                                              std::string& error);
    ~ClientWindow();
    ClientWindow(const ClientWindow&) = delete;
    ClientWindow& operator=(const ClientWindow&) = delete;

    /// After each frame of `world`: draws from the next frame on (attaching on the first call), writes
    /// the due screenshot, logs widgets that moved and hands on the window's events.
    void AfterFrame(engine::World& world);

    [[nodiscard]] std::int64_t FramesDrawn() const { return m_framesDrawn; }

private:
    ClientWindow(ClientDrawOptions options, LogLine log);
    void Screenshot();
    void ReportWidgets();
    void ReportTouches();
    void ReportFollowed();
    void ReportLobbyModel();
    [[nodiscard]] std::optional<std::string> ImagePoint(const engine::Camera& camera,
                                                        engine::Vector3 world) const;

    ClientDrawOptions m_options;
    LogLine m_log;
    std::string m_opened;  // what was opened, logged once the client's log is open
    std::unique_ptr<render::GlContext> m_context;
    render::WindowContext* m_window = nullptr;  // the context when it is a window
    std::unique_ptr<render::GlRenderer> m_renderer;
    engine::World* m_world = nullptr;
    std::int64_t m_framesDrawn = 0;
    bool m_closed = false;
    // Widget rectangles by name: as seen last frame, and as last logged.
    std::map<std::string, std::string> m_seenWidgets;
    std::map<std::string, std::string> m_loggedWidgets;
};

}  // namespace client::app
