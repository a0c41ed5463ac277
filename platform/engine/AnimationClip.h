#pragma once
// An animation clip: a name, a length in seconds, whether it loops, its events, and the pose it
// gives an object at a time. Clips are built in code: transform curves on the object or on a
// descendant reached by a relative path ("Body/Arm"), and an optional pose function for what curves
// do not say (a procedural pose).

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class GameObject;

// A named call sent to the animated object (SendMessage, with `intParameter` as its argument) when
// playback passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    int intParameter = 0;
};

// One property of a transform over time: keys sorted by time, linear between them and held before
// the first and after the last.
struct TransformCurve {
    enum class Property { LocalPosition, LocalEulerAngles, LocalScale };
    struct Key {
        float time = 0;
        Vector3 value;
    };

    std::string path;  // relative to the animated object; empty for the object itself
    Property property = Property::LocalPosition;
    std::vector<Key> keys;

    Vector3 Evaluate(float time) const;
};

struct AnimationClip {
    using Pose = std::function<void(GameObject& target, float time)>;

    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationEvent> events;
    std::vector<TransformCurve> curves;
    Pose pose;

    // Poses `target` as the clip is at `time` seconds, clamped to [0, length]: the curves first
    // (a curve whose path reaches no descendant is skipped), then the pose function. Nothing when
    // the target is missing.
    void SampleAnimation(GameObject* target, float time) const;
    // The events whose time lies in (from, to], in clip time; a looping clip's events repeat in every
    // turn that the span covers. Nothing when to <= from.
    void EventsBetween(float from, float to, const std::function<void(const AnimationEvent&)>& send) const;
};

}  // namespace engine
