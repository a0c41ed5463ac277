#pragma once
// Animator controllers written in code: parameters (float, int, bool, trigger), states on one
// layer ("Base Layer") with their clips and state behaviours, and transitions between them on
// parameter conditions and exit times, from a state or from any state. An override controller
// replaces clips of a base controller by the base clip's name.
//
//     auto c = std::make_shared<AnimatorController>("Character");
//     c->AddParameter("Attack", AnimatorControllerParameterType::Trigger);
//     const int idle = c->AddState("Idle", idleClip);          // the first state is the default
//     const int attack = c->AddState("Attack", attackClip);
//     c->AddTransition(idle, attack).When(AnimatorConditionMode::If, "Attack");
//     c->AddTransition(attack, idle).ExitTime(1.0f);
//
// Transitions are taken at once (no blending); the state behaviours are made per animator.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/AnimationClip.h"

namespace engine {

class StateMachineBehaviour;

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// The 32-bit hash that names states and parameters (FNV-1a of the UTF-8 bytes).
int AnimatorStringToHash(std::string_view name);

struct AnimatorControllerParameter {
    std::string name;
    int nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorStateTransition {
    static constexpr int kAnyState = -1;
    int source = kAnyState;  // a state index, or kAnyState
    int destination = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;               // in normalised time of the source state
    bool canTransitionToSelf = true;  // for transitions from any state

    AnimatorStateTransition& When(AnimatorConditionMode mode, std::string parameter, float threshold = 0) {
        conditions.push_back({mode, std::move(parameter), threshold});
        return *this;
    }
    AnimatorStateTransition& ExitTime(float normalizedTime) {
        hasExitTime = true;
        exitTime = normalizedTime;
        return *this;
    }
};

struct AnimatorState {
    using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

    std::string name;
    int nameHash = 0;      // of the name
    int fullPathHash = 0;  // of "Base Layer." + name
    std::string tag;
    std::shared_ptr<const AnimationClip> motion;  // none: the state lasts 1 s and poses nothing
    float speed = 1;
    std::vector<BehaviourFactory> behaviours;
};

class AnimatorController;

// What an animator runs: a controller or an override of one.
class RuntimeAnimatorController {
public:
    virtual ~RuntimeAnimatorController() = default;
    const std::string& name() const { return m_name; }
    // The controller whose states and parameters run; null for an override without a base.
    virtual const AnimatorController* Definition() const = 0;
    // The clip that plays where the definition has `clip`.
    virtual std::shared_ptr<const AnimationClip> Resolve(
        const std::shared_ptr<const AnimationClip>& clip) const = 0;
    // The clips of the states as they play, in state order, without repeats.
    std::vector<std::shared_ptr<const AnimationClip>> animationClips() const;

protected:
    explicit RuntimeAnimatorController(std::string name) : m_name(std::move(name)) {}

private:
    std::string m_name;
};

class AnimatorController final : public RuntimeAnimatorController {
public:
    static constexpr const char* kLayerName = "Base Layer";

    explicit AnimatorController(std::string name) : RuntimeAnimatorController(std::move(name)) {}

    // Adds a parameter (a name that exists already is replaced).
    AnimatorControllerParameter& AddParameter(std::string name, AnimatorControllerParameterType type);
    const std::vector<AnimatorControllerParameter>& parameters() const { return m_parameters; }

    // Adds a state and returns its index; the first state added is the default one.
    int AddState(std::string name, std::shared_ptr<const AnimationClip> motion = nullptr);
    AnimatorState& State(int index) { return m_states.at(static_cast<std::size_t>(index)); }
    const std::vector<AnimatorState>& states() const { return m_states; }
    int FindState(int hash) const;  // by short or full hash; -1 when missing
    int defaultState = 0;

    // The reference stays valid until the next transition is added.
    AnimatorStateTransition& AddTransition(int source, int destination);
    AnimatorStateTransition& AddAnyStateTransition(int destination);
    const std::vector<AnimatorStateTransition>& transitions() const { return m_transitions; }

    template <class T, class... Args>
    void AddStateMachineBehaviour(int state, Args... args) {
        State(state).behaviours.push_back([args...] { return std::make_unique<T>(args...); });
    }

    const AnimatorController* Definition() const override { return this; }
    std::shared_ptr<const AnimationClip> Resolve(
        const std::shared_ptr<const AnimationClip>& clip) const override {
        return clip;
    }

private:
    std::vector<AnimatorControllerParameter> m_parameters;
    std::vector<AnimatorState> m_states;
    std::vector<AnimatorStateTransition> m_transitions;  // any-state ones and per-state ones, in order
};

// A base controller with some of its clips replaced, by the base clip's name.
class AnimatorOverrideController final : public RuntimeAnimatorController {
public:
    using Override = std::pair<std::shared_ptr<const AnimationClip>, std::shared_ptr<const AnimationClip>>;

    explicit AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> base,
                                        std::string name = "Override")
        : RuntimeAnimatorController(std::move(name)), m_base(std::move(base)) {}

    const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController() const {
        return m_base;
    }
    void runtimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> base) {
        m_base = std::move(base);
    }

    // Replaces the base clip of that name (null restores it).
    void Set(std::string_view baseClipName, std::shared_ptr<const AnimationClip> clip);
    std::shared_ptr<const AnimationClip> Get(std::string_view baseClipName) const;
    // Every clip of the base with its override (null where none), in the base's clip order.
    std::vector<Override> GetOverrides() const;
    // Sets the overrides of the pairs whose first clip is a clip of the base.
    void ApplyOverrides(const std::vector<Override>& overrides);

    const AnimatorController* Definition() const override { return m_base ? m_base->Definition() : nullptr; }
    std::shared_ptr<const AnimationClip> Resolve(
        const std::shared_ptr<const AnimationClip>& clip) const override;

private:
    std::shared_ptr<const RuntimeAnimatorController> m_base;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> m_overrides;
};

}  // namespace engine
