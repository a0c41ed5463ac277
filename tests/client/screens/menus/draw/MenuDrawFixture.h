#pragma once
// The menu fixture drawn offscreen (EGL on Mesa's software rasteriser) at the fixture's screen size,
// with colour reads at the screen places of widgets.

#include <cmath>
#include <memory>
#include <string>

#include "platform/render/GlRenderer.h"
#include "tests/client/screens/menus/MenuFixture.h"

namespace client::test {

class MenuDrawTest : public MenuFixture {
protected:
    bool WithServer() const override { return false; }
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        const auto& device = engine::Application::Device();
        std::string error;
        context = render::OffscreenContext::Create(device.screenWidth, device.screenHeight, &error);
        ASSERT_TRUE(context) << error;
        renderer = render::GlRenderer::Create(*context, &error);
        ASSERT_TRUE(renderer) << error;
        renderer->Attach(driver.GetWorld());
    }
    void TearDown() override {
        renderer.reset();
        context.reset();
        MenuFixture::TearDown();
    }
    void Draw() {
        driver.Step();
        frame = renderer->ReadPixels();
    }
    // The drawn colour at an object's place, moved by (dx, dy) screen pixels.
    render::Rgba At(engine::GameObject* target, float dx = 0, float dy = 0) const {
        const engine::Vector2 s = ScreenOf(target);
        return frame.At(static_cast<int>(s.x + dx), frame.height - 1 - static_cast<int>(s.y + dy));
    }
    static bool Near(render::Rgba a, engine::Color b, int tolerance = 8) {
        auto c = [](float v) { return static_cast<int>(std::lround(v * 255)); };
        return std::abs(a.r - c(b.r)) <= tolerance && std::abs(a.g - c(b.g)) <= tolerance &&
               std::abs(a.b - c(b.b)) <= tolerance;
    }
    static std::string Describe(render::Rgba c) {
        return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
    }

    std::unique_ptr<render::OffscreenContext> context;
    std::unique_ptr<render::GlRenderer> renderer;
    render::Image frame;
};

}  // namespace client::test
