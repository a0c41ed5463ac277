/*
 * Plays one controller state at a time: m_state and m_time say where it is, while m_values and
 * m_behaviours are rebuilt from the definition whenever a controller is set. Update drives the
 * cycle, and both queued plays and transitions go through Enter to change state. The parameter
 * setters and Play only store what a later Update reads. Clips come through the controller's
 * Resolve, so overrides apply without touching the states. Event receivers and behaviours can
 * destroy the animator, swap its controller or change its state, so Update checks for all three
 * before it goes on.
 */
#include "platform/engine/Animator.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"

namespace engine {

namespace {
using Type = AnimatorControllerParameterType;
// Keeps normalised time meaningful without a clip: at speed 1, half a second gives 0.5, and an
// exit time of 1 is reached after one second.
constexpr float kStateWithoutClipLength = 1.0f;
}  // namespace

// Clears playback first, so that no index or parameter of the previous controller survives. With
// m_state at -1 the next Update enters the default state; a null controller, or one without a
// definition, leaves the animator idle.
void Animator::runtimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller) {
    m_controller = std::move(controller);
    m_values.clear();
    m_behaviours.clear();
    m_state = m_pendingState = -1;
    m_time = 0;
    m_pendingTime = -1;
    const AnimatorController* def = m_controller ? m_controller->Definition() : nullptr;
    if (!def) return;
    // The defaults are copied, so changing them in the definition later has no effect here until
    // the controller is set again.
    for (const AnimatorControllerParameter& p : def->parameters())
        m_values.emplace_back(p.nameHash, Value{p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    for (const AnimatorState& s : def->states()) {
        // A state without behaviours still gets an empty list, because m_behaviours is indexed by
        // state index. A factory that returns null adds nothing.
        auto& list = m_behaviours.emplace_back();
        for (const auto& make : s.behaviours)
            if (auto b = make()) list.push_back(std::move(b));
    }
}

// A type mismatch gives null just like a missing parameter, which is how the setters come to
// ignore both. The search can stop at the first match because AddParameter keeps one entry per
// hash.
Animator::Value* Animator::Find(int hash, Type type) {
    for (auto& [h, v] : m_values)
        if (h == hash) return v.type == type ? &v : nullptr;
    return nullptr;
}

const Animator::Value* Animator::Find(int hash) const {
    for (const auto& [h, v] : m_values)
        if (h == hash) return &v;
    return nullptr;
}

// A flag, not a counter: setting it twice before a transition consumes it has the effect of
// setting it once.
void Animator::SetTrigger(int hash) {
    if (Value* v = Find(hash, Type::Trigger)) v->b = true;
}

void Animator::ResetTrigger(int hash) {
    if (Value* v = Find(hash, Type::Trigger)) v->b = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Value* v = Find(StringToHash(name));
    return v && v->type == Type::Trigger && v->b;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Find(StringToHash(name), Type::Bool)) v->b = value;
}

// Reads a trigger as well as a bool, although SetBool changes bools only.
bool Animator::GetBool(std::string_view name) const {
    const Value* v = Find(StringToHash(name));
    return v && (v->type == Type::Bool || v->type == Type::Trigger) && v->b;
}

void Animator::SetInteger(int hash, int value) {
    if (Value* v = Find(hash, Type::Int)) v->i = value;
}

int Animator::GetInteger(std::string_view name) const {
    const Value* v = Find(StringToHash(name));
    return v && v->type == Type::Int ? v->i : 0;
}

void Animator::SetFloat(int hash, float value) {
    if (Value* v = Find(hash, Type::Float)) v->f = value;
}

float Animator::GetFloat(std::string_view name) const {
    const Value* v = Find(StringToHash(name));
    return v && v->type == Type::Float ? v->f : 0.0f;
}

bool Animator::HasParameter(std::string_view name) const {
    return Find(StringToHash(name)) != nullptr;
}

std::shared_ptr<const AnimationClip> Animator::ClipOf(int state) const {
    const AnimatorController* def = m_controller ? m_controller->Definition() : nullptr;
    if (!def || state < 0 || state >= static_cast<int>(def->states().size())) return nullptr;
    return m_controller->Resolve(def->states()[static_cast<std::size_t>(state)].motion);
}

// The fallback covers only a missing clip; a clip of length 0 still gives 0, which InfoOf handles
// separately.
float Animator::LengthOf(int state) const {
    const auto clip = ClipOf(state);
    return clip ? clip->length : kStateWithoutClipLength;
}

AnimatorStateInfo Animator::InfoOf(int state, float time) const {
    AnimatorStateInfo info;
    const AnimatorController* def = m_controller ? m_controller->Definition() : nullptr;
    if (!def || state < 0 || state >= static_cast<int>(def->states().size())) return info;
    const AnimatorState& s = def->states()[static_cast<std::size_t>(state)];
    const float length = LengthOf(state);
    const auto clip = ClipOf(state);
    info.shortNameHash = s.nameHash;
    info.fullPathHash = s.fullPathHash;
    info.tagHash = StringToHash(s.tag);
    info.speed = s.speed;
    info.loop = clip && clip->loop;
    // A 2 s clip at state speed 2 or -2 reports 1 s. Speed 0 would divide by zero, so it reports
    // the clip's own length.
    info.length = s.speed != 0 ? length / std::fabs(s.speed) : length;
    // Divides by the unscaled length because m_time already advances at the state's speed. A zero
    // length counts as finished, so an exit time of 1 is met at once.
    info.normalizedTime = length > 0 ? time / length : 1;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    return layer == 0 ? InfoOf(m_state, m_time) : AnimatorStateInfo{};
}

bool Animator::HasState(int layer, int stateHash) const {
    const AnimatorController* def = m_controller ? m_controller->Definition() : nullptr;
    return layer == 0 && def && def->FindState(stateHash) >= 0;
}

// Only queues the state, so the current state info is unchanged until the next Update. A later
// call replaces an earlier one, but an unknown state leaves the earlier request in place.
void Animator::Play(int stateHash, int /*layer*/, float normalizedTime) {
    const AnimatorController* def = m_controller ? m_controller->Definition() : nullptr;
    const int state = def ? def->FindState(stateHash) : -1;
    if (state < 0) {
        Log::Warning("Animator.Play: state could not be found");
        return;
    }
    m_pendingState = state;
    m_pendingTime = normalizedTime;
}

bool Animator::Holds(const AnimatorCondition& c) const {
    const Value* v = Find(StringToHash(c.parameter));
    // A missing parameter fails every mode, IfNot and NotEqual included.
    if (!v) return false;
    switch (c.mode) {
        case AnimatorConditionMode::If:
            return (v->type == Type::Bool || v->type == Type::Trigger) && v->b;
        case AnimatorConditionMode::IfNot:
            return (v->type == Type::Bool || v->type == Type::Trigger) && !v->b;
        case AnimatorConditionMode::Greater:
            return v->type == Type::Float ? v->f > c.threshold : v->type == Type::Int && v->i > c.threshold;
        case AnimatorConditionMode::Less:
            return v->type == Type::Float ? v->f < c.threshold : v->type == Type::Int && v->i < c.threshold;
        case AnimatorConditionMode::Equals:
            // Equality is for ints only, and the threshold loses its fraction first: 2.7 compares
            // as 2.
            return v->type == Type::Int && v->i == static_cast<int>(c.threshold);
        case AnimatorConditionMode::NotEqual:
            return v->type == Type::Int && v->i != static_cast<int>(c.threshold);
    }
    return false;
}

void Animator::Enter(int state, float normalizedTime) {
    Ref<Animator> self(this);
    if (m_state >= 0) {
        // Taken before m_state and m_time change, so the exit callbacks see how far the old state
        // got.
        const AnimatorStateInfo old = InfoOf(m_state, m_time);
        for (auto& b : m_behaviours[static_cast<std::size_t>(m_state)]) {
            b->OnStateExit(*this, old, 0);
            if (!self || !m_controller) return;
        }
    }
    m_state = state;
    // Entering at 0.5 in a 2 s clip starts at 1 s; zero and negative values start at 0.
    m_time = normalizedTime > 0 ? normalizedTime * LengthOf(state) : 0;
    if (const auto clip = ClipOf(state)) clip->SampleAnimation(GetGameObject(), m_time);
    const AnimatorStateInfo now = InfoOf(m_state, m_time);
    const auto behaviours = static_cast<std::size_t>(state);
    for (auto& b : m_behaviours[behaviours]) {
        b->OnStateEnter(*this, now, 0);
        // Setting a controller in the callback resets m_state to -1 and clears the list being
        // walked, so the loop must stop here.
        if (!self || m_state != state) return;
    }
}

void Animator::Evaluate() {
    Update(Time::DeltaTime());
}

void Animator::Update(float deltaTime) {
    const AnimatorController* def = m_controller ? m_controller->Definition() : nullptr;
    if (!def || def->states().empty() || !IsAlive()) return;
    Ref<Animator> self(this);
    // Also keeps def and the state references below valid until this call ends, and serves as the
    // value to compare against to detect a swap.
    const std::shared_ptr<const RuntimeAnimatorController> keep = m_controller;  // callbacks may swap it
    if (m_pendingState >= 0) {
        const int state = m_pendingState;
        // Cleared before Enter, so a Play made by a callback stays queued for the next evaluation.
        m_pendingState = -1;
        Enter(state, m_pendingTime);
    } else if (m_state < 0) {
        // An out-of-range default falls back to the first state, which exists because empty
        // controllers returned above.
        const int first = def->defaultState >= 0 && def->defaultState < static_cast<int>(def->states().size())
                              ? def->defaultState
                              : 0;
        Enter(first, 0);
    }
    if (!self || m_controller != keep || m_state < 0) return;

    // Advance the current state.
    const int state = m_state;
    const AnimatorState& s = def->states()[static_cast<std::size_t>(state)];
    const float from = m_time;
    // A state entered just above advances in this same call, whereas one entered by a transition
    // below stays at its start until the next.
    m_time += deltaTime * speed * s.speed;
    if (const auto clip = ClipOf(state)) {
        const float length = clip->length;
        // m_time itself is not wrapped, since events and exit times count whole turns. In a
        // looping 2 s clip, going from 1.9 to 2.1 poses at 0.1 but asks for events in (1.9, 2.1].
        const float t = clip->loop && length > 0 ? std::fmod(m_time, length) : m_time;
        clip->SampleAnimation(GetGameObject(), t);
        const float to = m_time;
        // Events are copied out first, so the receivers run after the clip's own walk over its
        // events has ended.
        std::vector<AnimationEvent> due;
        clip->EventsBetween(from, to, [&](const AnimationEvent& e) { due.push_back(e); });
        for (const AnimationEvent& e : due) {
            GetGameObject()->SendMessage(e.functionName, e.intParameter,
                                         SendMessageOptions::DontRequireReceiver);
            if (!self || m_controller != keep || m_state != state) return;
        }
    }
    // The exit time checks below reuse this snapshot.
    const AnimatorStateInfo info = InfoOf(state, m_time);
    for (auto& b : m_behaviours[static_cast<std::size_t>(state)]) {
        b->OnStateUpdate(*this, info, 0);
        if (!self || m_controller != keep || m_state != state) return;
    }

    // The first transition that holds.
    for (const bool anyState : {true, false}) {
        for (const AnimatorStateTransition& t : def->transitions()) {
            if (anyState != (t.source == AnimatorStateTransition::kAnyState)) continue;
            if (!anyState && t.source != state) continue;
            if (t.destination < 0 || t.destination >= static_cast<int>(def->states().size())) continue;
            if (anyState && !t.canTransitionToSelf && t.destination == state) continue;
            // Compares turns since entry, so a looping state at 1.3 has passed an exit time of 1.
            if (t.hasExitTime && info.normalizedTime < t.exitTime) continue;
            // With neither an exit time nor conditions, a transition is never taken.
            if (!t.hasExitTime && t.conditions.empty()) continue;
            bool holds = true;
            for (const AnimatorCondition& c : t.conditions)
                holds = holds && Holds(c);
            if (!holds) continue;
            // Resets triggers only; the type check in Find leaves bools and numbers as they are.
            for (const AnimatorCondition& c : t.conditions)
                ResetTrigger(StringToHash(c.parameter));
            Enter(t.destination, 0);
            return;
        }
    }
}

std::unique_ptr<Component> Animator::Clone() const {
    // The copy shares the controller and avatar but makes its own behaviours, and starts with
    // default parameters and no current state.
    auto copy = std::make_unique<Animator>();
    CopyEnabledTo(*copy);
    copy->runtimeAnimatorController(m_controller);
    copy->speed = speed;
    copy->avatar = avatar;
    copy->cullingMode = cullingMode;
    return copy;
}

}  // namespace engine
