#include "apps/client/ClientWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "client/presentation/CameraManager.h"
#include "client/presentation/LobbyManager.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RunPlayer.h"
#include "client/presentation/RunPlayerModel.h"
#include "client/screens/UIMinimap.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/World.h"
#include "platform/render/GlContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"

namespace client::app {
namespace {

bool DisplayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The rectangle an object's active widgets show on, in image pixels from the top left
// ("<x> <y> <w> <h>"), or empty when nothing of it shows. A widget of a clipping panel counts only
// inside the panel's clip region, as it is drawn.
std::string ImageRect(const engine::GameObject& go, int imageHeight) {
    const ui::UICamera* camera = ui::UICamera::current();
    if (!camera) return {};
    struct Box {
        float x0, y0, x1, y1;
    };
    const auto screenBox = [&](const std::array<engine::Vector3, 4>& corners) {
        Box box{0, 0, 0, 0};
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const engine::Vector2 p = camera->WorldToScreenPoint(corners[i]);
            box = i == 0 ? Box{p.x, p.y, p.x, p.y}
                         : Box{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
                               std::max(box.y1, p.y)};
        }
        return box;
    };
    std::optional<Box> covered;
    for (const ui::UIWidget* widget : go.GetComponentsInChildren<ui::UIWidget>()) {
        if (!widget->GetGameObject()->ActiveInHierarchy()) continue;
        Box box = screenBox(widget->worldCorners());
        if (const ui::UIPanel* panel = widget->panel(); panel && panel->hasClipping()) {
            const Box clip = screenBox(panel->worldCorners());
            box = {std::max(box.x0, clip.x0), std::max(box.y0, clip.y0), std::min(box.x1, clip.x1),
                   std::min(box.y1, clip.y1)};
            if (box.x1 <= box.x0 || box.y1 <= box.y0) continue;
        }
        covered = covered ? Box{std::min(covered->x0, box.x0), std::min(covered->y0, box.y0),
                                std::max(covered->x1, box.x1), std::max(covered->y1, box.y1)}
                          : box;
    }
    if (!covered || covered->x1 - covered->x0 < 1 || covered->y1 - covered->y0 < 1) return {};
    const auto px = [](float v) { return std::to_string(static_cast<long>(std::lround(v))); };
    return px(covered->x0) + " " + px(static_cast<float>(imageHeight) - covered->y1) + " " +
           px(covered->x1 - covered->x0) + " " + px(covered->y1 - covered->y0);
}

// The middle of a character model's body when something of it draws (its blob shadow does not
// count): the rig's centre bone, or a metre above its feet without a rig.
std::optional<engine::Vector3> DrawnBody(const RunPlayerModel& model) {
    const engine::GameObject* go = model.GetGameObject();
    if (!go->ActiveInHierarchy()) return std::nullopt;
    const engine::GameObject* shadow = model.m_objShadow.Get();
    const auto drawn = [&](const engine::Renderer* r) {
        return r->enabled && r->mesh.type != engine::PrimitiveType::None &&
               r->GetKind() != engine::Renderer::Kind::Particle && r->GetGameObject() != shadow;
    };
    const std::vector<engine::Renderer*> renderers = go->GetComponentsInChildren<engine::Renderer>();
    if (std::none_of(renderers.begin(), renderers.end(), drawn)) return std::nullopt;
    if (const engine::Transform* centre = model.Bone_Data().transCenter.Get()) return centre->Position();
    return model.GetTransform()->Position() + engine::Vector3{0, 1, 0};
}

}  // namespace

ClientWindow::ClientWindow(ClientDrawOptions options, LogLine log)
    : m_options(std::move(options)), m_log(std::move(log)) {}

ClientWindow::~ClientWindow() {
    if (m_world) m_world->SetFrameRenderer(nullptr);
}

std::unique_ptr<ClientWindow> ClientWindow::Open(const ClientDrawOptions& options, LogLine log,
                                                 std::string& error) {
    using Mode = ClientDrawOptions::Mode;
    const Mode mode = options.DrawMode;
    if (mode == Mode::Headless) return nullptr;
    auto window = std::unique_ptr<ClientWindow>(new ClientWindow(options, std::move(log)));
    if (mode == Mode::Window || (mode == Mode::Auto && DisplayNamed())) {
        std::string why;
        auto context = render::WindowContext::Create("client", options.Width, options.Height, &why);
        if (context) {
            context->SetVsync(false);
            window->m_window = context.get();
            window->m_context = std::move(context);
        } else if (mode == Mode::Window) {
            error = "no window: " + why;
            return nullptr;
        } else {
            std::fprintf(stderr, "client: no window (%s)\n", why.c_str());
        }
    }
    if (!window->m_context) {
        // Without a display the client is headless, unless pictures were asked for.
        if (mode == Mode::Auto && options.ScreenshotEvery == 0) return nullptr;
        std::string why;
        window->m_context = render::OffscreenContext::Create(options.Width, options.Height, &why);
        if (!window->m_context) {
            error = "no offscreen drawing: " + why;
            return nullptr;
        }
    }
    std::string why;
    window->m_renderer = render::GlRenderer::Create(*window->m_context, &why);
    if (!window->m_renderer) {
        error = "no renderer: " + why;
        return nullptr;
    }
    if (options.ScreenshotEvery > 0) {
        std::error_code made;
        std::filesystem::create_directories(options.Screenshots, made);
        if (made) {
            error = "the screenshot folder " + options.Screenshots.string() + ": " + made.message();
            return nullptr;
        }
    }
    window->m_opened = std::string(window->m_window ? "window " : "offscreen ") +
                       std::to_string(window->m_context->Width()) + "x" +
                       std::to_string(window->m_context->Height()) + " drawn with " +
                       window->m_context->RendererName();
    return window;
}

void ClientWindow::AfterFrame(engine::World& world) {
    if (!m_world) {
        // From the next frame on every frame is drawn in the world's drawing step.
        m_world = &world;
        m_renderer->Attach(world);
        m_log(m_opened);
    } else {
        ++m_framesDrawn;
        if (m_options.ScreenshotEvery > 0 && m_framesDrawn % m_options.ScreenshotEvery == 0) Screenshot();
        ReportWidgets();
    }
    if (!m_window || m_closed) return;
    const bool open = m_window->PumpEvents();
    ReportTouches();
    if (!open) {
        // The client's own quit: the loop ends after this frame as after a quit request of the game.
        m_closed = true;
        m_log("window closed");
        engine::Application::Quit();
    }
}

void ClientWindow::Screenshot() {
    const std::filesystem::path path =
        m_options.Screenshots / ("frame-" + std::to_string(m_framesDrawn) + ".png");
    std::string error;
    if (!m_renderer->ReadPixels().WritePng(path.string(), &error)) {
        m_log("screenshot failed: " + error);
        return;
    }
    m_log("screenshot " + path.string());
    ReportFollowed();
    ReportLobbyModel();
}

// Logs a widget once it has settled at a new place: buttons by name (the topmost of a name, as a
// tap finds it) and the minimap.
void ClientWindow::ReportWidgets() {
    const int height = m_context->Height();
    std::map<std::string, std::string> now;
    for (const ui::UIButton* button : m_world->FindObjectsOfType<ui::UIButton>()) {
        const engine::GameObject* go = button->GetGameObject();
        if (!go->ActiveInHierarchy() || !button->isEnabled) continue;
        if (std::string rect = ImageRect(*go, height); !rect.empty()) now[go->Name()] = std::move(rect);
    }
    for (const UIMinimap* minimap : m_world->FindObjectsOfType<UIMinimap>()) {
        const engine::GameObject* go = minimap->GetGameObject();
        if (!go->ActiveInHierarchy()) continue;
        if (std::string rect = ImageRect(*go, height); !rect.empty()) now[UIMinimap::kName] = std::move(rect);
    }
    for (const auto& [name, rect] : now) {
        const auto seen = m_seenWidgets.find(name);
        const auto logged = m_loggedWidgets.find(name);
        // A popup sliding in moves every frame: only a place held for two frames is logged.
        if (seen == m_seenWidgets.end() || seen->second != rect) continue;
        if (logged != m_loggedWidgets.end() && logged->second == rect) continue;
        m_loggedWidgets[name] = rect;
        std::string line = "widget " + name;
        line += " at ";
        line += rect;
        m_log(line);
    }
    for (auto it = m_loggedWidgets.begin(); it != m_loggedWidgets.end();) {
        if (now.contains(it->first)) {
            ++it;
            continue;
        }
        m_log("widget " + it->first + " gone");
        it = m_loggedWidgets.erase(it);
    }
    m_seenWidgets = std::move(now);
}

// The presses and releases just taken from the window, with what lies under them for the widget
// kit, which routes them in the next frame.
void ClientWindow::ReportTouches() {
    const int height = m_context->Height();
    for (const engine::PointerEvent& e : m_window->PumpedPointerEvents()) {
        const bool down = e.phase == engine::TouchPhase::Began;
        if (!down && e.phase != engine::TouchPhase::Ended && e.phase != engine::TouchPhase::Canceled)
            continue;
        const engine::GameObject* under = ui::UICamera::Raycast(e.position);
        m_log("touch " +
              (e.id == engine::PointerEvent::kMousePointer ? std::string("mouse") : std::to_string(e.id)) +
              (down ? " down" : " up") + " at " + std::to_string(std::lround(e.position.x)) + " " +
              std::to_string(std::lround(static_cast<float>(height) - e.position.y)) + " on " +
              (under ? under->Name() : std::string("nothing")));
    }
}

// Where the player the match camera follows shows in the last picture, in image pixels.
void ClientWindow::ReportFollowed() {
    const CameraManager* cameras = CameraManager::Instance();
    const engine::Camera* camera = cameras ? cameras->MainCamera() : nullptr;
    const auto* target = cameras ? dynamic_cast<const RunPlayer*>(cameras->TargetPlayer()) : nullptr;
    if (!camera || !target || !target->GetGameObject()->ActiveInHierarchy()) return;
    const RunPlayerModel* model = target->GetRunPlayerModel();
    const std::optional<engine::Vector3> body = model ? DrawnBody(*model) : std::nullopt;
    if (!body) return;
    if (const auto at = ImagePoint(*camera, *body)) m_log("follow at " + *at);
}

// Where the own model stands on the lobby stage in the last picture, seen by the stage's camera.
void ClientWindow::ReportLobbyModel() {
    const LobbyManager* lobby = LobbyManager::Instance();
    const PlayerManager* players = PlayerManager::Instance();
    const engine::GameObject* stage = lobby ? lobby->ObjLobby() : nullptr;
    if (!stage || !stage->ActiveInHierarchy() || !players) return;
    const engine::GameObject* lens = lobby->m_objLobby->m_objResultCamera.Get();
    const engine::Camera* camera = lens ? lens->GetComponent<engine::Camera>() : nullptr;
    const RunPlayerModel* model = players->LobbyPlayerMy();
    if (!camera || !camera->Enabled() || !lens->ActiveInHierarchy() || !model) return;
    const std::optional<engine::Vector3> body = DrawnBody(*model);
    if (!body) return;
    if (const auto at = ImagePoint(*camera, *body)) m_log("lobby model at " + *at);
}

// "<x> <y>" in image pixels from the top left; none behind the camera or outside the picture.
std::optional<std::string> ClientWindow::ImagePoint(const engine::Camera& camera,
                                                    engine::Vector3 world) const {
    const engine::Vector3 p = camera.WorldToScreenPoint(world);
    if (p.z <= 0) return std::nullopt;
    const long x = std::lround(p.x);
    const long y = std::lround(static_cast<float>(m_context->Height()) - p.y);
    if (x < 0 || y < 0 || x >= m_context->Width() || y >= m_context->Height()) return std::nullopt;
    return std::to_string(x) + " " + std::to_string(y);
}

}  // namespace client::app
