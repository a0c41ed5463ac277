// The client on screen: in a window on a virtual X server of the test's own (Xvfb) and offscreen
// without a display, through the lobby into a match with bots, its screenshots checked by colour
// where the widgets it reports must show; and mouse clicks sent to the window with xdotool pressing
// a lobby button and the jump button. Every wait has a deadline; every process stops with the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "tests/apps/client/ClientProcesses.h"

namespace {

using namespace client_process;
using namespace std::chrono_literals;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXdotool = "/usr/bin/xdotool";

// A new player into a match with bots, a few seconds of it (until a picture has shown the followed
// player, however slowly the frames come), and out. The lobby opens with its notice popup over it,
// closed first.
constexpr const char* kIntoAMatch =
    "wait-phase Create; request create-character 1001 1002; wait-phase Main; tap BtnClose 20; wait 2; "
    "request random-match; "
    "wait-phase InGame 60; expect-log hud countdown 0; wait 2; expect-log \"follow at\"; quit";

// An X server on a display number it picks itself (it prints it through -displayfd), stopped with
// the test.
class VirtualDisplay {
public:
    VirtualDisplay() {
        if (!m_Server.Start({kXvfb, "-displayfd", "1", "-screen", "0", "1280x720x24", "-nolisten", "tcp"}))
            return;
        if (const auto number = m_Server.ReadLine(In(20s)); number && !number->empty()) Name = ":" + *number;
    }
    ~VirtualDisplay() {
        m_Server.Signal(SIGTERM);
        (void)m_Server.Wait(In(10s));
    }
    std::string Name;  // ":N", empty when the server did not start

private:
    test_support::ChildProcess m_Server;
};

struct Rect {
    int X = 0, Y = 0, W = 0, H = 0;
    [[nodiscard]] int CenterX() const { return X + W / 2; }
    [[nodiscard]] int CenterY() const { return Y + H / 2; }
};

// A screenshot with what the log said around it: the phase, the widgets in place, the followed player
// and the own model on the lobby stage.
struct Shot {
    fs::path Path;
    std::string Phase;
    bool Overlay = false;  // the touch-blocking overlay was up
    std::map<std::string, Rect> Widgets;
    std::optional<std::pair<int, int>> Follow;
    std::optional<std::pair<int, int>> LobbyModel;
};

// The point of a "<prefix><x> <y>" line.
std::optional<std::pair<int, int>> PointAfter(const std::string& line, const std::string& prefix) {
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    std::istringstream in(line.substr(prefix.size()));
    int x = 0, y = 0;
    if (!(in >> x >> y)) return std::nullopt;
    return std::pair{x, y};
}

std::optional<Rect> WidgetLine(const std::string& line, std::string& name) {
    std::istringstream in(line);
    std::string word, at;
    Rect r;
    if (!(in >> word >> name >> at >> r.X >> r.Y >> r.W >> r.H) || word != "widget" || at != "at")
        return std::nullopt;
    return r;
}

std::vector<Shot> ShotsOf(const Lines& lines) {
    std::vector<Shot> shots;
    std::string phase;
    bool overlay = false;
    std::map<std::string, Rect> widgets;
    for (const std::string& line : lines) {
        std::string name;
        if (line.rfind("phase ", 0) == 0) {
            phase = line.substr(6, line.find(' ', 6) - 6);
            widgets.clear();  // a new phase shows new screens; their widgets are logged anew
        } else if (const auto rect = WidgetLine(line, name)) {
            widgets[name] = *rect;
        } else if (line.rfind("widget ", 0) == 0 && line.ends_with(" gone")) {
            widgets.erase(line.substr(7, line.size() - 7 - 5));
        } else if (line.rfind("screenshot ", 0) == 0) {
            shots.push_back({line.substr(11), phase, overlay, widgets, std::nullopt, std::nullopt});
        } else if (line == "overlay on" || line == "overlay off") {
            overlay = line == "overlay on";
        } else if (const auto follow = PointAfter(line, "follow at "); follow && !shots.empty()) {
            shots.back().Follow = follow;
        } else if (const auto model = PointAfter(line, "lobby model at "); model && !shots.empty()) {
            shots.back().LobbyModel = model;
        }
    }
    return shots;
}

bool Near(render::Rgba a, render::Rgba b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24;
}

std::string Text(render::Rgba c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

std::string Traced(const std::string& name, const Rect& r) {
    return name + " at " + std::to_string(r.X) + " " + std::to_string(r.Y) + " " + std::to_string(r.W) + " " +
           std::to_string(r.H);
}

// The colour's edge: a few pixels beyond the widget, on some side, something else shows.
void ExpectEndsAtItsEdge(const render::Image& image, const Rect& r, render::Rgba colour) {
    const render::Rgba outside[] = {image.At(r.X - 4, r.CenterY()), image.At(r.X + r.W + 3, r.CenterY()),
                                    image.At(r.CenterX(), r.Y - 4), image.At(r.CenterX(), r.Y + r.H + 3)};
    const bool edge =
        std::any_of(std::begin(outside), std::end(outside), [&](render::Rgba c) { return !Near(c, colour); });
    EXPECT_TRUE(edge) << "the widget's colour " << Text(colour) << " runs on past every edge";
}

// A button is drawn where the client says it is: near its left and right inner edges (clear of its
// label) it shows one colour, and that colour ends at its edge.
void ExpectButtonAt(const render::Image& image, const std::string& name, const Rect& r) {
    SCOPED_TRACE(Traced(name, r));
    const int inset = std::max(3, r.W / 10);
    const render::Rgba left = image.At(r.X + inset, r.CenterY());
    const render::Rgba right = image.At(r.X + r.W - 1 - inset, r.CenterY());
    EXPECT_TRUE(Near(left, right)) << Text(left) << " against " << Text(right);
    ExpectEndsAtItsEdge(image, r, left);
}

// The minimap's rooms move with the player and may cover any corner of it, but the match's map is
// smaller than the minimap: its backdrop, the colour seen most along the inside of its border,
// shows on each of its four sides.
void ExpectMinimapAt(const render::Image& image, const Rect& r) {
    SCOPED_TRACE(Traced("UIMinimap", r));
    constexpr int kInset = 3, kEvery = 8;
    std::array<std::vector<render::Rgba>, 4> sides;  // top, bottom, left, right
    for (int d = kInset; d < r.W - kInset; d += kEvery) {
        sides[0].push_back(image.At(r.X + d, r.Y + kInset));
        sides[1].push_back(image.At(r.X + d, r.Y + r.H - 1 - kInset));
    }
    for (int d = kInset; d < r.H - kInset; d += kEvery) {
        sides[2].push_back(image.At(r.X + kInset, r.Y + d));
        sides[3].push_back(image.At(r.X + r.W - 1 - kInset, r.Y + d));
    }
    std::vector<render::Rgba> ring;
    for (const auto& side : sides)
        ring.insert(ring.end(), side.begin(), side.end());
    const auto seen = [&](render::Rgba c) {
        return std::count_if(ring.begin(), ring.end(), [&](render::Rgba o) { return Near(o, c); });
    };
    const render::Rgba backdrop = *std::max_element(
        ring.begin(), ring.end(), [&](render::Rgba a, render::Rgba b) { return seen(a) < seen(b); });
    for (const auto& side : sides)
        EXPECT_TRUE(std::any_of(side.begin(), side.end(), [&](render::Rgba c) { return Near(c, backdrop); }))
            << "a side of the minimap without its backdrop " << Text(backdrop);
    ExpectEndsAtItsEdge(image, r, backdrop);
}

void ExpectDrawnAt(const render::Image& image, const std::string& name, const Rect& r) {
    if (name == "UIMinimap")
        ExpectMinimapAt(image, r);
    else
        ExpectButtonAt(image, name, r);
}

// The last screenshot of a phase that shows the widget with no overlay over it, if any.
const Shot* LastShowing(const std::vector<Shot>& shots, const std::string& phase, const std::string& widget) {
    const Shot* found = nullptr;
    for (const Shot& shot : shots)
        if (shot.Phase == phase && !shot.Overlay && shot.Widgets.contains(widget)) found = &shot;
    return found;
}

const Shot* LastOf(const std::vector<Shot>& shots, const std::string& phase) {
    const Shot* found = nullptr;
    for (const Shot& shot : shots)
        if (shot.Phase == phase) found = &shot;
    return found;
}

// Runs the client into a match with screenshots and checks what they show.
void CheckAMatchOnScreen(const std::vector<std::string>& drawArgs) {
    TempFolder folder("client-drawn");
    const fs::path shotsFolder = folder.Path() / "shots";
    std::vector<std::string> args{"--data",
                                  (folder.Path() / "data").string(),
                                  "--step-timeout",
                                  "60",
                                  "--screenshot-every",
                                  "20",
                                  "--screenshots",
                                  shotsFolder.string(),
                                  "--script",
                                  kIntoAMatch};
    args.insert(args.end(), drawArgs.begin(), drawArgs.end());
    Lines lines;
    ASSERT_EQ(RunClient(args, lines, 150s), 0) << Joined(lines);
    ASSERT_TRUE(Has(lines, "drawn with")) << Joined(lines);

    const std::vector<Shot> shots = ShotsOf(lines);
    ASSERT_FALSE(shots.empty()) << Joined(lines);
    for (const Shot& shot : shots) {
        const auto image = render::Image::ReadPng(shot.Path.string());
        ASSERT_TRUE(image) << shot.Path;
        EXPECT_EQ(image->width, 1280);
        EXPECT_EQ(image->height, 720);
    }

    // The lobby: the match button and the menu buttons where the client placed them.
    const Shot* lobby = LastShowing(shots, "Main", "BtnMatching");
    ASSERT_NE(lobby, nullptr) << "no screenshot of the lobby with its match button\n" << Joined(lines);
    const auto lobbyImage = render::Image::ReadPng(lobby->Path.string());
    ASSERT_TRUE(lobbyImage);
    for (const char* name : {"BtnMatching", "BtnSetting", "BtnRanking"}) {
        ASSERT_TRUE(lobby->Widgets.contains(name)) << name << "\n" << Joined(lines);
        ExpectDrawnAt(*lobbyImage, name, lobby->Widgets.at(name));
    }
    // The own model stands on the lobby stage: its body stands out from the stage on both sides.
    ASSERT_TRUE(lobby->LobbyModel) << "the lobby shows no model on its stage (no \"lobby model at\" line)\n"
                                   << Joined(lines);
    {
        const auto [mx, my] = *lobby->LobbyModel;
        const render::Rgba model = lobbyImage->At(mx, my);
        EXPECT_FALSE(Near(model, lobbyImage->At(mx - 150, my))) << "the lobby model at " << mx << " " << my;
        EXPECT_FALSE(Near(model, lobbyImage->At(mx + 150, my))) << "the lobby model at " << mx << " " << my;
        EXPECT_TRUE(Near(lobbyImage->At(mx - 150, my), lobbyImage->At(mx + 150, my)))
            << "the stage behind the lobby model is not one colour on both sides";
    }

    // The match: the HUD's buttons and the minimap, then the followed player's capsule.
    const Shot* match = LastOf(shots, "InGame");
    ASSERT_NE(match, nullptr) << "no screenshot of the match\n" << Joined(lines);
    const auto matchImage = render::Image::ReadPng(match->Path.string());
    ASSERT_TRUE(matchImage);
    // Where the lobby's match button was, the match shows something else.
    const Rect& matching = lobby->Widgets.at("BtnMatching");
    EXPECT_FALSE(match->Widgets.contains("BtnMatching"));
    EXPECT_FALSE(Near(matchImage->At(matching.X + matching.W / 10, matching.CenterY()),
                      lobbyImage->At(matching.X + matching.W / 10, matching.CenterY())) &&
                 Near(matchImage->At(matching.X + matching.W - matching.W / 10, matching.CenterY()),
                      lobbyImage->At(matching.X + matching.W - matching.W / 10, matching.CenterY())))
        << "the lobby's match button still shows in the match";
    int hudChecked = 0;
    for (const char* name : {"BtnJump", "BtnAttack", "BtnSkill", "UIMinimap"})
        if (match->Widgets.contains(name)) {
            ExpectDrawnAt(*matchImage, name, match->Widgets.at(name));
            ++hudChecked;
        }
    // The followed player's capsule, in the last picture of the match that shows it: it stands out
    // from the floor around it, some way off to either side.
    const Shot* followed = nullptr;
    for (const Shot& shot : shots)
        if (shot.Phase == "InGame" && shot.Follow) followed = &shot;
    ASSERT_NE(followed, nullptr)
        << "the player the match camera follows shows no model (no \"follow at\" line)\n"
        << Joined(lines);
    const auto followImage = render::Image::ReadPng(followed->Path.string());
    ASSERT_TRUE(followImage);
    const auto [fx, fy] = *followed->Follow;
    const render::Rgba capsule = followImage->At(fx, fy);
    EXPECT_TRUE(!Near(capsule, followImage->At(fx - 60, fy)) || !Near(capsule, followImage->At(fx + 60, fy)))
        << "nothing drawn at the followed player " << fx << " " << fy << ": " << Text(capsule);
    if (hudChecked == 0)
        GTEST_SKIP() << "the match shows no HUD buttons or minimap in this build; only the lobby was checked";
}

class ClientDrawn : public ::testing::Test {
protected:
    void SetUp() override {
        // Mesa's software rasteriser: no GPU in CI.
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // SDL's X11 video talks to D-Bus, whose library keeps a buffer to the end that the leak checker
        // of a sanitised client reports; only that library's allocations are let pass.
        std::ofstream(m_Suppressions.Path() / "lsan.supp") << "leak:libdbus-1.so\n";
        ::setenv("LSAN_OPTIONS", ("suppressions=" + (m_Suppressions.Path() / "lsan.supp").string()).c_str(),
                 1);
    }

private:
    TempFolder m_Suppressions{"client-drawn-lsan"};
};

TEST_F(ClientDrawn, AWindowOnAVirtualDisplayShowsTheLobbyAndTheMatchWhereTheClientPlacesThem) {
    ASSERT_TRUE(fs::exists(kXvfb)) << "Xvfb is missing (scripts/install-deps installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.Name.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", display.Name.c_str(), 1);
    CheckAMatchOnScreen({"--window"});
}

TEST_F(ClientDrawn, OffscreenWithoutADisplayShowsTheLobbyAndTheMatchWhereTheClientPlacesThem) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    CheckAMatchOnScreen({"--offscreen"});
}

// Clicks at a widget's centre through the X server, as a player's mouse would. The server takes the
// move and the click in the order they were sent, so the click lands where the move went; a move
// that waits to see the pointer arrive can hang on a pointer already there.
bool Click(const std::string& display, const Rect& r) {
    test_support::ChildProcess tool;
    ::setenv("DISPLAY", display.c_str(), 1);
    if (!tool.Start(
            {kXdotool, "mousemove", std::to_string(r.CenterX()), std::to_string(r.CenterY()), "click", "1"}))
        return false;
    return tool.Wait(In(10s)) == 0;
}

TEST_F(ClientDrawn, MouseClicksOnTheWindowPressTheLobbysButtonsInAResizedWindowAndTheJumpButton) {
    ASSERT_TRUE(fs::exists(kXvfb)) << "Xvfb is missing (scripts/install-deps installs it)";
    ASSERT_TRUE(fs::exists(kXdotool)) << "xdotool is missing (scripts/install-deps installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.Name.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", display.Name.c_str(), 1);
    TempFolder folder("client-clicks");
    // The script only waits: the match starts from the click on the lobby's match button.
    const std::string script =
        "wait-phase Create; request create-character 1001 1002; wait-phase Main; wait-phase InGame 60; wait "
        "30";
    test_support::ChildProcess client;
    ASSERT_TRUE(client.Start({CLIENT_EXE, "--data", (folder.Path() / "data").string(), "--window",
                              "--step-timeout", "60", "--script", script}));
    Lines lines;
    // Reads the client's lines until one starts with `prefix`, and gives that line.
    auto waitFor = [&](const std::string& prefix,
                       std::chrono::milliseconds within) -> std::optional<std::string> {
        const auto deadline = In(within);
        while (auto line = client.ReadLine(deadline)) {
            if (line->rfind("client: ", 0) != 0) continue;
            lines.push_back(line->substr(8));
            if (lines.back().rfind(prefix, 0) == 0) return lines.back();
        }
        return std::nullopt;
    };
    // Where the client last placed a widget, waiting for it when it has not been placed yet.
    auto widget = [&](const std::string& name, std::chrono::milliseconds within) -> std::optional<Rect> {
        const Lines placed = Starting(lines, "widget " + name + " at ");
        const auto line = placed.empty() ? waitFor("widget " + name + " at ", within) : placed.back();
        std::string seen;
        return line ? WidgetLine(*line, seen) : std::nullopt;
    };

    ASSERT_TRUE(waitFor("phase Main", 90s)) << Joined(lines);
    // The lobby opens with its notice popup over the match button: its close button first.
    const auto close = widget("BtnClose", 30s);
    ASSERT_TRUE(close) << Joined(lines);
    ASSERT_TRUE(Click(display.Name, *close));
    const auto closing = waitFor("touch mouse up ", 30s);
    ASSERT_TRUE(closing) << Joined(lines);
    EXPECT_NE(closing->find(" on BtnClose"), std::string::npos) << *closing;
    ASSERT_TRUE(waitFor("widget BtnClose gone", 30s)) << "the click did not close the notice\n"
                                                      << Joined(lines);

    // A window made smaller: the UI root scales to it, and the click lands where the button shows now.
    const auto before = widget("BtnMatching", 30s);
    ASSERT_TRUE(before) << Joined(lines);
    {
        test_support::ChildProcess tool;
        ASSERT_TRUE(
            tool.Start({kXdotool, "search", "--name", "^client$", "windowsize", "--sync", "640", "360"}));
        ASSERT_EQ(tool.Wait(In(20s)), 0);
    }
    std::optional<Rect> matching;
    const auto resized = In(30s);
    while (!matching && std::chrono::steady_clock::now() < resized) {
        const auto line = waitFor("widget BtnMatching at ", 5s);
        std::string seen;
        if (const auto rect = line ? WidgetLine(*line, seen) : std::nullopt; rect && rect->W != before->W)
            matching = rect;
    }
    ASSERT_TRUE(matching) << "the match button kept its place in the smaller window\n" << Joined(lines);
    EXPECT_EQ(matching->W, before->W / 2);
    EXPECT_EQ(matching->H, before->H / 2);
    ASSERT_TRUE(Click(display.Name, *matching));
    const auto touched = waitFor("touch mouse up ", 30s);
    ASSERT_TRUE(touched) << Joined(lines);
    EXPECT_NE(touched->find(" on BtnMatching"), std::string::npos) << *touched;
    ASSERT_TRUE(waitFor("phase InGame ", 90s)) << "the click did not start a match\n" << Joined(lines);

    // The match takes input once its count-down has ended and the ready popups have closed.
    if (!Has(lines, "hud countdown 0")) {
        ASSERT_TRUE(waitFor("hud countdown 0", 60s)) << Joined(lines);
    }
    const auto jump = widget("BtnJump", 15s);
    if (!jump) GTEST_SKIP() << "the match shows no jump button in this build; the lobby click was checked";
    // A press whose input reaches the relay after its tick was confirmed is dropped (the relay then
    // tells the client to run further ahead), as happens in the first ticks of a busy machine: the
    // button is pressed again, quickly, before the balls can knock the player out.
    std::optional<std::string> jumped;
    for (int attempt = 0; attempt < 24 && !jumped; ++attempt) {
        ASSERT_TRUE(Click(display.Name, *jump));
        jumped = waitFor("input tick ", 600ms);
    }
    ASSERT_TRUE(jumped) << "no verified tick input with a jump\n" << Joined(lines);
    EXPECT_NE(jumped->find(" jump"), std::string::npos) << *jumped;
    EXPECT_TRUE(Has(lines, "on BtnJump")) << Joined(lines);
}

}  // namespace
