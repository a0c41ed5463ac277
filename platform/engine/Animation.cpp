/*
 * Plays named clips on a game object by keeping one AnimationState per clip. Play and Stop only
 * switch states on or off and rewind them; Evaluate advances the enabled ones by scaled frame time
 * and poses the object. Sample applies them in the order they were added, so a later clip wins
 * where two move the same property.
 */
#include "platform/engine/Animation.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace engine {

void Animation::AddClip(std::shared_ptr<const AnimationClip> c, std::string name) {
    if (!c) return;
    // Removing first keeps names unique, which GetState relies on. It also destroys the old state,
    // so pointers to it from GetState must not be kept.
    RemoveClip(name);
    m_states.push_back(std::make_unique<AnimationState>(std::move(name), std::move(c)));
}

void Animation::RemoveClip(std::string_view name) {
    std::erase_if(m_states, [&](const auto& s) { return s->Name() == name; });
}

std::shared_ptr<const AnimationClip> Animation::GetClip(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s ? s->Clip() : nullptr;
}

AnimationState* Animation::GetState(std::string_view name) {
    for (auto& s : m_states)
        if (s->Name() == name) return s.get();
    return nullptr;
}

const AnimationState* Animation::GetState(std::string_view name) const {
    return const_cast<Animation*>(this)->GetState(name);
}

bool Animation::Play() {
    // Looks the default clip up by its own name, so it must have been added under that name;
    // otherwise this returns false.
    return clip && Play(clip->name);
}

bool Animation::Play(std::string_view name) {
    AnimationState* target = GetState(name);
    if (!target) return false;
    for (auto& s : m_states) {
        if (s.get() == target) continue;
        s->enabled = false;
        s->time = 0;
    }
    // The target's time is left alone, so playing a clip that already runs continues it instead of
    // restarting it.
    target->enabled = true;
    return true;
}

void Animation::Stop() {
    for (auto& s : m_states) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) {
        s->enabled = false;
        s->time = 0;
    }
}

bool Animation::IsPlaying() const {
    for (const auto& s : m_states)
        if (s->enabled) return true;
    return false;
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s && s->enabled;
}

void Animation::Sample() {
    for (const auto& s : m_states) {
        if (!s->enabled) continue;
        const float length = s->Length();
        // A looping state's time keeps growing and is wrapped only here: time 2.5 in a clip of
        // length 1 poses at 0.5. The length check avoids a remainder by zero.
        const float t = s->Clip()->loop && length > 0 ? std::fmod(s->time, length) : s->time;
        s->Clip()->SampleAnimation(GetGameObject(), t);
    }
}

void Animation::OnEnable() {
    if (playAutomatically && clip) Play();
}

float Animation::ClipLength(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s ? s->Length() : 0;
}

bool Animation::SampleAt(std::string_view name, float time) {
    AnimationState* s = GetState(name);
    if (!s) return false;
    s->time = time;
    // The time goes to the clip unwrapped, even for a looping one, and the clip limits it to its
    // length. The enabled flag is untouched, so a stopped clip stays stopped.
    s->Clip()->SampleAnimation(GetGameObject(), time);
    return true;
}

void Animation::Evaluate() {
    bool any = false;
    for (auto& s : m_states) {
        if (!s->enabled) continue;
        // Also set for a clip that ends in this step. Sample then skips that clip, so its end pose
        // stays unless a clip still playing overwrites it.
        any = true;
        s->time += Time::DeltaTime() * s->speed;
        if (!s->Clip()->loop && s->time >= s->Length()) {
            // The last pose is the clip's end; the clip then stops and rewinds.
            s->Clip()->SampleAnimation(GetGameObject(), s->Length());
            s->enabled = false;
            s->time = 0;
        }
    }
    if (any) Sample();
}

std::unique_ptr<Component> Animation::Clone() const {
    auto copy = std::make_unique<Animation>();
    CopyEnabledTo(*copy);
    copy->clip = clip;
    copy->playAutomatically = playAutomatically;
    for (const auto& s : m_states) {
        // States are copied whole and then stopped and rewound, so the copy starts from the
        // beginning even if the original is in the middle of a clip.
        copy->m_states.push_back(std::make_unique<AnimationState>(*s));
        copy->m_states.back()->enabled = false;
        copy->m_states.back()->time = 0;
    }
    return copy;
}

}  // namespace engine
