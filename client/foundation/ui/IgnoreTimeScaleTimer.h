#pragma once
// A stopwatch on real time that the time scale does not touch, with pause and resume.

#include "client/foundation/MonoBehaviourObject.h"

namespace client {

class IgnoreTimeScaleTimer : public MonoBehaviourObject {
public:
    void Play();
    void Stop();
    void Pause();
    // Moves the start later by the real time paused; a second resume without a new pause adds
    // nothing.
    void Resume();
    bool IsPlaying() const { return m_fStartTime > 0; }
    // Seconds since the start (less the pauses) while playing, else 0.
    float time() const;

private:
    float m_fStartTime = 0;
    float m_fLastPauseTime = 0;
};

}  // namespace client
