/*
 * Reads the engine clock and sets its time scale, which all callers share.
 */
#include "client/foundation/TimeHelper.h"

#include "platform/engine/Time.h"

namespace client {

using engine::Time;

float TimeHelper::CheckDeltaTime() {
    return Time::TimeScale() >= 1.0f ? Time::DeltaTime() : Time::UnscaledDeltaTime();
}
float TimeHelper::time() {
    return Time::ElapsedTime();
}
float TimeHelper::realtimeSinceStartup() {
    return Time::RealtimeSinceStartup();
}
float TimeHelper::updateDeltaTime() {
    return Time::DeltaTime();
}
// A fixed step of 0.02 at scale 0.5 gives 0.01.
float TimeHelper::updateFixedDeltaTime() {
    return Time::FixedDeltaTime() * Time::TimeScale();
}
float TimeHelper::fixedDeltaTime() {
    return Time::FixedDeltaTime();
}
float TimeHelper::timeScale() {
    return Time::TimeScale();
}
float TimeHelper::DurationTime(float t) {
    return time() - t;
}

// maxScale is tested first, so it wins if the limits cross.
void TimeHelper::SlowTime(float scale, float minScale, float maxScale) {
    if (scale >= maxScale)
        Time::SetTimeScale(maxScale);
    else if (scale <= minScale)
        Time::SetTimeScale(minScale);
    else
        Time::SetTimeScale(scale);
}

void TimeHelper::NormalTime() {
    Time::SetTimeScale(m_NomalPlayScale());
}
void TimeHelper::Pause() {
    Time::SetTimeScale(0);
}

// Acts only at a scale of exactly 0, so a slowed game keeps its scale. It sets the stored
// m_fTimeScale, which neither Pause nor SlowTime writes.
void TimeHelper::Resume() {
    if (Time::TimeScale() == 0.0f) Time::SetTimeScale(m_fTimeScale());
}

void TimeHelper::RestoreTimeScale(bool /*isForce*/) {
    m_fTimeScale() = m_NomalPlayScale();
    Time::SetTimeScale(m_fTimeScale());
}

void TimeHelper::Reset() {
    RestoreTimeScale(false);
}

}  // namespace client
