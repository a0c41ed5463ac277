#pragma once
// A legacy animation clip: a name, a length in seconds, whether it loops, its events, and the pose
// it gives an object at a time. Clips are built in code; the pose is a function of the object and
// the time in the clip (a drawn backend will add curves read from assets).

#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A named call sent to the animated object (SendMessage) when the clip passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
};

struct AnimationClip {
    using Pose = std::function<void(GameObject& target, float time)>;

    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationEvent> events;
    Pose pose;

    // Poses `target` as the clip is at `time` seconds, clamped to [0, length]; nothing when either
    // the target or the pose is missing.
    void SampleAnimation(GameObject* target, float time) const;
};

}  // namespace engine
