// A window's mouse and fingers as the widget kit sees them: SDL events fed to the window input, one
// engine frame, and the kit's events on the buttons under them. No window is opened.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/render/GlContext.h"
#include "tests/platform/ui/UIFixture.h"

namespace render {
namespace {

using Lines = std::vector<std::string>;

// Motion and button events keep their position in different members of SDL's union, so the type
// decides which one is filled; every type but motion is treated as a button. Positions are in
// window units from the top left. The special `which` value is how SDL marks mouse events it made
// from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, bool fromTouch = false) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    }
    return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1, which is why callers divide
// by 1280. The touch device is the same for all, so only the finger id tells two fingers apart.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class WindowInputTest : public ::testing::Test, public ui::test::UIFixture {
protected:
    WindowInputTest() {
        // The buttons sit 100 units either side of the centre and are 50 wide, so on a 1280 wide
        // window "Ok" covers x 715 to 765 and "Cancel" 515 to 565.
        panel = Panel("P", 1);
        Button("Ok", panel, {100, 0, 0}, 50, 50);
        Button("Cancel", panel, {-100, 0, 0}, 50, 50);
    }
    // The events in one frame, then that frame.
    void Frame(const std::vector<SDL_Event>& events) {
        // All events are handed over before the single step, so the kit must replay them from one
        // frame in order. Handle returns true as long as the window should stay open.
        for (const SDL_Event& e : events)
            EXPECT_TRUE(input.Handle(e));
        driver.Step();
    }

    WindowInput input;
    engine::GameObject* panel = nullptr;
};

TEST_F(WindowInputTest, EveryPressAndReleaseReachesTheButtonsInTheOrderTheyCame) {
    struct Case {
        const char* name;
        // The window's size is in the units of mouse positions and the drawn size is in pixels;
        // they differ on a high-density display. With 640 units over 1280 pixels, a mouse at 270
        // is at pixel 540, on "Cancel". When both are 640 the interface shrinks too, so "Ok" moves
        // to 320 + 100 / 2 = 370.
        int windowW, windowH, drawW, drawH;
        // Each inner list is one frame, so the grouping decides what arrives together.
        std::vector<std::vector<SDL_Event>> frames;
        Lines expected;
    };
    // On a 1280 x 720 window "Ok" is at window (740, 360), "Cancel" at (540, 360).
    const Case cases[] = {
        {"a press and release of the mouse within one frame is one click",
         1280,
         720,
         1280,
         720,
         {{Mouse(SDL_MOUSEBUTTONDOWN, 740, 360), Mouse(SDL_MOUSEBUTTONUP, 740, 360)}},
         {"Ok OnPress true", "Ok OnSelect true", "Ok OnPress false", "Ok OnClick"}},
        {"two clicks within one frame are two clicks",
         1280,
         720,
         1280,
         720,
         {{Mouse(SDL_MOUSEBUTTONDOWN, 740, 360), Mouse(SDL_MOUSEBUTTONUP, 740, 360),
           Mouse(SDL_MOUSEBUTTONDOWN, 540, 360), Mouse(SDL_MOUSEBUTTONUP, 540, 360)}},
         {"Ok OnPress true", "Ok OnSelect true", "Ok OnPress false", "Ok OnClick", "Cancel OnPress true",
          "Ok OnSelect false", "Cancel OnSelect true", "Cancel OnPress false", "Cancel OnClick"}},
        {"a touch that SDL also reports as the mouse counts once",
         1280,
         720,
         1280,
         720,
         {{Finger(SDL_FINGERDOWN, 3, 740.0f / 1280, 0.5f), Mouse(SDL_MOUSEBUTTONDOWN, 740, 360, true)},
          {Finger(SDL_FINGERUP, 3, 740.0f / 1280, 0.5f), Mouse(SDL_MOUSEBUTTONUP, 740, 360, true)}},
         {"Ok OnPress true", "Ok OnSelect true", "Ok OnPress false", "Ok OnClick"}},
        {"two fingers at once press and click both buttons",
         1280,
         720,
         1280,
         720,
         {{Finger(SDL_FINGERDOWN, 11, 740.0f / 1280, 0.5f), Finger(SDL_FINGERDOWN, 12, 540.0f / 1280, 0.5f)},
          {Finger(SDL_FINGERUP, 12, 540.0f / 1280, 0.5f)},
          {Finger(SDL_FINGERUP, 11, 740.0f / 1280, 0.5f)}},
         {"Ok OnPress true", "Ok OnSelect true", "Cancel OnPress true", "Ok OnSelect false",
          "Cancel OnSelect true", "Cancel OnPress false", "Cancel OnClick", "Ok OnPress false",
          "Ok OnClick"}},
        {"a window resized to half the size still finds the button under the mouse",
         640,
         360,
         640,
         360,
         {{Mouse(SDL_MOUSEBUTTONDOWN, 370, 180), Mouse(SDL_MOUSEBUTTONUP, 370, 180)}},
         {"Ok OnPress true", "Ok OnSelect true", "Ok OnPress false", "Ok OnClick"}},
        {"a high-density window maps its units to the pixels drawn",
         640,
         360,
         1280,
         720,
         {{Mouse(SDL_MOUSEBUTTONDOWN, 270, 180), Mouse(SDL_MOUSEBUTTONUP, 270, 180)}},
         {"Cancel OnPress true", "Cancel OnSelect true", "Cancel OnPress false", "Cancel OnClick"}},
        {"a press that moves off the button before its release is no click",
         1280,
         720,
         1280,
         720,
         {{Mouse(SDL_MOUSEBUTTONDOWN, 740, 360), Mouse(SDL_MOUSEMOTION, 900, 360),
           Mouse(SDL_MOUSEBUTTONUP, 900, 360)}},
         {"Ok OnPress true", "Ok OnSelect true", "Ok OnDragStart", "Ok OnDragOut Ok", "Ok OnDrag 160,0",
          "Ok OnDragEnd", "Ok OnPress false"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sizes come first, since the positions in the events that follow are mapped with
        // them.
        input.SetSizes(c.windowW, c.windowH, c.drawW, c.drawH);
        EXPECT_EQ(engine::Application::Device().screenWidth, c.drawW);
        EXPECT_EQ(engine::Application::Device().screenHeight, c.drawH);
        // The fixture and its buttons serve all the cases, so the log is emptied to leave only
        // this case's events.
        log.clear();
        for (const auto& frame : c.frames)
            Frame(frame);
        // Nothing still held leaks into the next case: a frame away from both buttons.
        Frame({Mouse(SDL_MOUSEBUTTONDOWN, 1, 1), Mouse(SDL_MOUSEBUTTONUP, 1, 1)});
        // Hovering is not what this shows, and that last frame only takes the selection away.
        std::erase_if(log, [](const std::string& line) { return line.find("OnHover") != std::string::npos; });
        // The click in the empty corner deselects the button that was selected last, which adds
        // one closing line. It is removed only when it is the last line, so an earlier
        // deselection, such as "Ok" giving way to "Cancel", is still compared.
        if (!log.empty() && log.back().ends_with("OnSelect false")) log.pop_back();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(WindowInputTest, WindowPointsMapToScreenPixelsFromTheBottomLeft) {
    struct Case {
        engine::Vector2 window, windowSize, screenSize, screen;
    };
    // Window points count down from the top and screen points up from the bottom. In the third
    // case the scale is 2, so x is 320 * 2 = 640 and y is 720 - 90 * 2 = 540. The last case shows
    // that a window without a size does not lead to a division by zero.
    const Case cases[] = {
        {{0, 0}, {1280, 720}, {1280, 720}, {0, 720}},
        {{1280, 720}, {1280, 720}, {1280, 720}, {1280, 0}},
        {{320, 90}, {640, 360}, {1280, 720}, {640, 540}},
        {{10, 10}, {0, 0}, {1280, 720}, {0, 720}},  // a window of no size: every point at the top left
    };
    for (const Case& c : cases) {
        const engine::Vector2 s = engine::WindowToScreenPoint(c.window, c.windowSize, c.screenSize);
        EXPECT_FLOAT_EQ(s.x, c.screen.x) << c.window.x << "," << c.window.y;
        EXPECT_FLOAT_EQ(s.y, c.screen.y) << c.window.x << "," << c.window.y;
    }
}

TEST_F(WindowInputTest, AClosedWindowAsksToQuitAndAFingerIdIsReusedOnceLifted) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // False is the signal to quit. It is given both for the application's quit event and for the
    // close event of a single window.
    EXPECT_FALSE(input.Handle(quit));
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_FALSE(input.Handle(close));

    input.SetSizes(1280, 720, 1280, 720);
    // The SDL ids are large and arbitrary, while the engine's pointer ids are small and count from
    // 0 in the order the fingers land.
    Frame({Finger(SDL_FINGERDOWN, 100, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 200, 0.5f, 0.5f)});
    std::vector<int> ids;
    // The list still holds the events of the frame just stepped, so it is read before the next
    // one.
    for (const engine::PointerEvent& e : engine::Input::PointerEvents())
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1}));
    // The order within the frame matters: finger 100 lifts and frees id 0 before finger 300 lands.
    // Finger 200 still holds id 1.
    Frame({Finger(SDL_FINGERUP, 100, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 300, 0.5f, 0.5f)});
    ids.clear();
    for (const engine::PointerEvent& e : engine::Input::PointerEvents())
        ids.push_back(e.id);
    // The first 0 is the release of the old finger and the second is the press of the new one,
    // which took over the freed id.
    EXPECT_EQ(ids, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace render
