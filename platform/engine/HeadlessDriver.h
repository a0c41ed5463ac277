#pragma once
// Runs a world without a window: frames are stepped with a given frame time and the real clock is a
// manual one that moves by exactly that much, so that tests and the demo never sleep.

#include "platform/engine/Clock.h"
#include "platform/engine/World.h"

namespace engine {

class HeadlessDriver {
public:
    static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

    HeadlessDriver() : m_world(m_clock) { m_world.GetLog().m_echo = false; }

    World& GetWorld() { return m_world; }
    ManualClock& GetClock() { return m_clock; }

    // One frame of `frameTime` real seconds.
    void Step(float frameTime = kDefaultFrameTime) {
        m_clock.Advance(frameTime);
        m_world.Step(frameTime);
    }
    void StepFrames(int frames, float frameTime = kDefaultFrameTime) {
        for (int i = 0; i < frames; ++i)
            Step(frameTime);
    }
    // Steps whole frames until at least `seconds` of real time have passed.
    void RunFor(double seconds, float frameTime = kDefaultFrameTime) {
        const double end = m_clock.Now() + seconds - 1e-9;
        while (m_clock.Now() < end)
            Step(frameTime);
    }

private:
    ManualClock m_clock;
    World m_world;
};

}  // namespace engine
