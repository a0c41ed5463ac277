/*
 * Advances the clock values of a world once per frame and serves them through static accessors.
 * BeginFrame writes the fields; the accessors look up the current world on each call, so their
 * answers follow whichever world is current. Real time is read from the clock on demand and can
 * move within a frame.
 */
#include "platform/engine/Time.h"

#include "platform/engine/Clock.h"
#include "platform/engine/World.h"

namespace engine {

namespace {
Time& Current() {
    return World::Current().GetTime();
}
}  // namespace

Time::Time(const Clock& clock) : m_clock(clock), m_startup(clock.Now()) {}

double Time::Realtime() const {
    return m_clock.Now() - m_startup;
}

void Time::BeginFrame(float unscaledDelta) {
    // A negative delta counts as 0, so time does not run backwards.
    if (unscaledDelta < 0) unscaledDelta = 0;
    ++m_frameCount;
    m_unscaledDeltaTime = unscaledDelta;
    m_deltaTime = unscaledDelta * m_timeScale;
    // The first frame seeds the average; later ones move it a fifth of the way, so 0.020 followed
    // by a frame of 0.030 gives 0.022.
    m_smoothDeltaTime =
        m_frameCount == 1 ? m_deltaTime : m_smoothDeltaTime + (m_deltaTime - m_smoothDeltaTime) * 0.2f;
    m_time += m_deltaTime;
    m_unscaledTime += unscaledDelta;
}

float Time::DeltaTime() {
    return Current().m_deltaTime;
}
float Time::UnscaledDeltaTime() {
    return Current().m_unscaledDeltaTime;
}
float Time::SmoothDeltaTime() {
    return Current().m_smoothDeltaTime;
}
float Time::ElapsedTime() {
    return static_cast<float>(Current().m_time);
}
float Time::UnscaledTime() {
    return static_cast<float>(Current().m_unscaledTime);
}
float Time::RealtimeSinceStartup() {
    return static_cast<float>(Current().Realtime());
}
float Time::TimeScale() {
    return Current().m_timeScale;
}
void Time::SetTimeScale(float scale) {
    Current().m_timeScale = scale > 0 ? scale : 0;
}
float Time::FixedDeltaTime() {
    return Current().m_fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float step) {
    if (step > 0) Current().m_fixedDeltaTime = step;
}
std::int64_t Time::FrameCount() {
    return Current().m_frameCount;
}
double Time::PreciseTime() {
    return Current().m_time;
}
double Time::PreciseRealtime() {
    return Current().Realtime();
}

}  // namespace engine
