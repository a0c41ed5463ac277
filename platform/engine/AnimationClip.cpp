/*
 * Turns a time into transform values and finds the events that a time step passes. SampleAnimation
 * limits the time to the clip, evaluates each curve and writes the value to the transform at its
 * path, then runs the optional pose function. EventsBetween changes nothing itself and reports
 * events through a callback.
 */
#include "platform/engine/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace engine {

Vector3 TransformCurve::Evaluate(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Needs keys in ascending time. The two checks above ensure that a key exists on both sides.
    // With keys at 1 s (x = 0) and 3 s (x = 4), time 1.5 gives f = 0.25 and x = 1. Where two keys
    // share a time, the later one applies from that time on.
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float span = b.time - a.time;
    const float f = span > 0 ? (time - a.time) / span : 1;
    return a.value + (b.value - a.value) * f;
}

void AnimationClip::SampleAnimation(GameObject* target, float time) const {
    if (!target || !target->IsAlive()) return;
    const float t = std::clamp(time, 0.0f, length);
    for (const TransformCurve& curve : curves) {
        Transform* tr =
            curve.path.empty() ? target->GetTransform() : target->GetTransform()->Find(curve.path);
        // A path that is not found skips just this curve, so a clip can pose an object lacking
        // some of its parts.
        if (!tr) continue;
        const Vector3 v = curve.Evaluate(t);
        switch (curve.property) {
            case TransformCurve::Property::LocalPosition:
                tr->SetLocalPosition(v);
                break;
            case TransformCurve::Property::LocalEulerAngles:
                tr->SetLocalEulerAngles(v);
                break;
            case TransformCurve::Property::LocalScale:
                tr->SetLocalScale(v);
                break;
        }
    }
    // Runs last, so it can override what the curves set.
    if (pose) pose(*target, t);
}

void AnimationClip::EventsBetween(float from, float to,
                                  const std::function<void(const AnimationEvent&)>& send) const {
    // The window excludes `from` and includes `to`, so consecutive steps send an event on their
    // common border once. The negated test also rejects NaN times.
    if (!(to > from) || events.empty()) return;
    if (!loop || length <= 0) {
        for (const AnimationEvent& e : events)
            if (e.time > from && e.time <= to) send(e);
        return;
    }
    // Turn by turn, so that a long frame over a short looping clip sends each turn's events; the
    // count of turns is bounded so that a huge step cannot hold the frame.
    const float firstTurn = std::floor(from / length);
    // With length 2, an event at 0.5 and a step from 1.5 to 4.6, turns 0 to 2 place it at 0.5, 2.5
    // and 4.5, and the last two are sent.
    const float lastTurn = std::floor(to / length);
    // Events in turns beyond this bound are dropped, not sent later.
    const float turns = std::min(lastTurn - firstTurn, 64.0f);
    for (float turn = firstTurn; turn <= firstTurn + turns; ++turn)
        for (const AnimationEvent& e : events) {
            const float at = turn * length + e.time;
            if (at > from && at <= to) send(e);
        }
}

}  // namespace engine
