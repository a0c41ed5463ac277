#pragma once
// A world drawn offscreen (EGL on Mesa's software rasteriser, no display needed) and helpers that
// read the colours of the last frame at points of the scene or of the screen. A GL error in any
// frame (recorded in debug builds) fails the test.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/render/GlRenderer.h"

namespace render::testing {

inline Rgba ToRgba(engine::Color c) {
    auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Whether two colours differ by at most `tolerance` in each of red, green and blue.
inline bool Near(Rgba a, Rgba b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
inline bool Near(Rgba a, engine::Color b, int tolerance = 6) {
    return Near(a, ToRgba(b), tolerance);
}

// Whether the colour is mostly of the hue of `c` (lighting changes brightness, not the channel
// that leads): each channel that is high in `c` is well above each that is low.
inline bool SameHue(Rgba a, engine::Color c) {
    const int v[3] = {a.r, a.g, a.b};
    const float want[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (want[i] >= 0.6f && want[j] <= 0.35f && v[i] < v[j] + 50) return false;
    return v[0] + v[1] + v[2] > 60;
}

inline std::string Describe(Rgba c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class OffscreenTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    explicit OffscreenTest(int width = kWidth, int height = kHeight) : m_width(width), m_height(height) {}

    void SetUp() override {
        std::string error;
        context = OffscreenContext::Create(m_width, m_height, &error);
        ASSERT_TRUE(context) << error;
        renderer = GlRenderer::Create(*context, &error);
        ASSERT_TRUE(renderer) << error;
        renderer->Attach(driver.GetWorld());
    }

    void TearDown() override {
        if (renderer) {
            EXPECT_THAT(renderer->TakeGlErrors(), ::testing::IsEmpty()) << "GL errors while drawing";
        }
    }

    // Steps one frame (which draws it) and reads it back.
    const Image& Draw() {
        driver.Step();
        frame = renderer->ReadPixels();
        return frame;
    }
    // The colour at a screen point (pixels from the bottom left).
    Rgba AtScreen(float x, float y) const {
        return frame.At(static_cast<int>(x), frame.height - 1 - static_cast<int>(y));
    }
    // The colour where the camera sees a world point.
    Rgba AtWorld(const engine::Camera& camera, engine::Vector3 world) const {
        const engine::Vector3 s = camera.WorldToScreenPoint(world);
        return AtScreen(s.x, s.y);
    }

    int m_width;
    int m_height;
    engine::HeadlessDriver driver;
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<GlRenderer> renderer;
    Image frame;
};

}  // namespace render::testing
