#pragma once
// The playback of one clip on a legacy animation component: where it is, how fast it goes and
// whether it is playing.

#include <memory>
#include <string>

#include "platform/engine/AnimationClip.h"

namespace engine {

class AnimationState {
public:
    AnimationState(std::string name, std::shared_ptr<const AnimationClip> clip)
        : m_name(std::move(name)), m_clip(std::move(clip)) {}

    const std::string& Name() const { return m_name; }
    const std::shared_ptr<const AnimationClip>& Clip() const { return m_clip; }
    float Length() const { return m_clip->length; }

    // Seconds into the clip, growing past its length while a looping clip repeats.
    float time = 0;
    float speed = 1;
    // Whether the clip plays (the frame loop advances it) and is sampled.
    bool enabled = false;

    // The time as a fraction of the length (0 for a clip of no length).
    float NormalizedTime() const { return Length() > 0 ? time / Length() : 0; }
    void SetNormalizedTime(float t) { time = t * Length(); }

private:
    std::string m_name;
    std::shared_ptr<const AnimationClip> m_clip;
};

}  // namespace engine
