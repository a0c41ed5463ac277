#pragma once
// The legacy clip player: clips by name, each with its playback state, and a default clip. The
// frame loop advances playing clips in scaled time in its animation step (after the routines) and
// poses the object and its descendants with them; a clip that does not loop stops at its end, a
// looping one starts over. Clip events are sent by whoever drives a clip by hand
// (Utility::AnimationPlay), not by the frame loop, so that a clip played by hand sends each once.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AnimationClip.h"
#include "platform/engine/AnimationState.h"
#include "platform/engine/Behaviour.h"

namespace engine {

class Animation final : public EvaluatedBehaviour {
public:
    // Adds `clip` under `name`, replacing a clip of that name (and its state).
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name);
    void RemoveClip(std::string_view name);
    std::shared_ptr<const AnimationClip> GetClip(std::string_view name) const;
    int GetClipCount() const { return static_cast<int>(m_states.size()); }
    // The names of the clips' states, in the order the clips were added.
    std::vector<std::string> StateNames() const {
        std::vector<std::string> names;
        for (const auto& s : m_states)
            names.push_back(s->Name());
        return names;
    }
    // The state of the clip of that name, or null.
    AnimationState* GetState(std::string_view name);
    const AnimationState* GetState(std::string_view name) const;

    // The default clip, played by Play() and on enable when playAutomatically.
    std::shared_ptr<const AnimationClip> clip;
    bool playAutomatically = true;

    // Plays the clip from its state's time (0 unless set since the last Stop) and stops and rewinds
    // every other one. False when there is no clip of that name.
    bool Play();
    bool Play(std::string_view name);
    // Stops and rewinds every clip, or the one named.
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;
    // Poses the object with every playing clip at its current time.
    void Sample();

    void OnEnable() override;
    // The length of the named clip in seconds, 0 when there is none.
    float ClipLength(std::string_view name) const;
    // Sets the time of the named clip (playing or not) and poses the object at it.
    bool SampleAt(std::string_view name, float time);
    std::unique_ptr<Component> Clone() const override;

private:
    void Evaluate() override;
    std::vector<std::unique_ptr<AnimationState>> m_states;  // in the order the clips were added
};

}  // namespace engine
