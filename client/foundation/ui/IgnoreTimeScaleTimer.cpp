/*
 * Measures real seconds from a start time, where a start of 0 also means not playing.
 */
#include "client/foundation/ui/IgnoreTimeScaleTimer.h"

#include "platform/engine/Time.h"

namespace client {

void IgnoreTimeScaleTimer::Play() {
    m_fStartTime = engine::Time::RealtimeSinceStartup();
    m_fLastPauseTime = 0;
}

void IgnoreTimeScaleTimer::Stop() {
    m_fStartTime = 0;
    m_fLastPauseTime = 0;
}

void IgnoreTimeScaleTimer::Pause() {
    m_fLastPauseTime = engine::Time::RealtimeSinceStartup();
}

void IgnoreTimeScaleTimer::Resume() {
    if (m_fLastPauseTime <= 0) return;
    // Played at 10, paused at 15 and resumed at 20, the start moves to 15, so time() reads 5 and
    // goes on from there.
    m_fStartTime += engine::Time::RealtimeSinceStartup() - m_fLastPauseTime;
    m_fLastPauseTime = 0;
}

float IgnoreTimeScaleTimer::time() const {
    return IsPlaying() ? engine::Time::RealtimeSinceStartup() - m_fStartTime : 0;
}

}  // namespace client
