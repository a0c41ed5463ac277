/*
 * Builds controller definitions and resolves which clip a state really plays. States are referred
 * to by index and looked up by hash, and the animator tries transitions in the order they are
 * stored here. An override controller holds no states of its own: it passes on its base's
 * definition and swaps clips by name in Resolve, so overrides can be stacked.
 */
#include "platform/engine/AnimatorController.h"

#include <algorithm>
#include <cstdint>

#include "platform/engine/StateMachineBehaviour.h"

namespace engine {

int AnimatorStringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (const char c : name) {
        // The cast stops bytes above 127 from being sign-extended where char is signed, which
        // would change the hash. The arithmetic is unsigned so that the multiplication wraps.
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

std::vector<std::shared_ptr<const AnimationClip>> RuntimeAnimatorController::animationClips() const {
    std::vector<std::shared_ptr<const AnimationClip>> out;
    const AnimatorController* def = Definition();
    if (!def) return out;
    for (const AnimatorState& s : def->states()) {
        auto clip = Resolve(s.motion);
        // Repeats are found by pointer, so two distinct clips with the same name are both listed.
        if (clip && std::find(out.begin(), out.end(), clip) == out.end()) out.push_back(std::move(clip));
    }
    return out;
}

// A replaced parameter moves to the end with fresh defaults. The reference is for setting those
// defaults and lasts only until the next parameter is added.
AnimatorControllerParameter& AnimatorController::AddParameter(std::string name,
                                                              AnimatorControllerParameterType type) {
    const int hash = AnimatorStringToHash(name);
    std::erase_if(m_parameters, [&](const AnimatorControllerParameter& p) { return p.nameHash == hash; });
    AnimatorControllerParameter p;
    p.name = std::move(name);
    p.nameHash = hash;
    p.type = type;
    m_parameters.push_back(std::move(p));
    return m_parameters.back();
}

int AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> motion) {
    AnimatorState s;
    // Both hashes are taken before the name is moved away. "Idle" can then be found as "Idle" or
    // "Base Layer.Idle".
    s.nameHash = AnimatorStringToHash(name);
    s.fullPathHash = AnimatorStringToHash(std::string(kLayerName) + "." + name);
    s.name = std::move(name);
    s.motion = std::move(motion);
    m_states.push_back(std::move(s));
    return static_cast<int>(m_states.size()) - 1;
}

// When two states share a name, the one added first is found.
int AnimatorController::FindState(int hash) const {
    for (std::size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].nameHash == hash || m_states[i].fullPathHash == hash) return static_cast<int>(i);
    return -1;
}

// The indices are not checked here; Animator::Update skips a destination that is out of range.
AnimatorStateTransition& AnimatorController::AddTransition(int source, int destination) {
    AnimatorStateTransition t;
    t.source = source;
    t.destination = destination;
    m_transitions.push_back(std::move(t));
    return m_transitions.back();
}

AnimatorStateTransition& AnimatorController::AddAnyStateTransition(int destination) {
    return AddTransition(AnimatorStateTransition::kAnyState, destination);
}

// Clearing a name that has no override does nothing.
void AnimatorOverrideController::Set(std::string_view baseClipName,
                                     std::shared_ptr<const AnimationClip> clip) {
    if (clip)
        m_overrides[std::string(baseClipName)] = std::move(clip);
    else if (auto it = m_overrides.find(baseClipName); it != m_overrides.end())
        m_overrides.erase(it);
}

std::shared_ptr<const AnimationClip> AnimatorOverrideController::Get(std::string_view baseClipName) const {
    const auto it = m_overrides.find(baseClipName);
    return it != m_overrides.end() ? it->second : nullptr;
}

std::vector<AnimatorOverrideController::Override> AnimatorOverrideController::GetOverrides() const {
    std::vector<Override> out;
    if (!m_base) return out;
    // Names are those of the clips as the base plays them, the same names Resolve looks up.
    for (auto& clip : m_base->animationClips())
        out.emplace_back(clip, Get(clip->name));
    return out;
}

void AnimatorOverrideController::ApplyOverrides(const std::vector<Override>& overrides) {
    if (!m_base) return;
    const auto clips = m_base->animationClips();
    // Pairs are matched by name, not by pointer, and a null replacement removes the override.
    for (const auto& [base, replacement] : overrides) {
        if (!base) continue;
        const std::string& name = base->name;
        const bool known =
            std::any_of(clips.begin(), clips.end(), [&name](const auto& c) { return c->name == name; });
        if (known) Set(name, replacement);
    }
}

std::shared_ptr<const AnimationClip> AnimatorOverrideController::Resolve(
    const std::shared_ptr<const AnimationClip>& clip) const {
    // The base goes first, so with stacked overrides the key is the name of its result: if the
    // base turns "Run" into "Sprint", an override here must be set for "Sprint". The replacement
    // is not looked up again.
    std::shared_ptr<const AnimationClip> resolved = m_base ? m_base->Resolve(clip) : clip;
    if (!resolved) return resolved;
    if (auto replacement = Get(resolved->name)) return replacement;
    return resolved;
}

}  // namespace engine
