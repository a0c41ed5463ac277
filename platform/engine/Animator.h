#pragma once
// Runs an animator controller on its object. The world evaluates it once a frame after the
// routines (see World.h), in scaled time times `speed`:
//   1. a state asked for with Play since the last evaluation is entered;
//   2. the current state advances: its clip's events in the span are sent to the object
//      (SendMessage with the event's int), its clip poses the object, its behaviours get
//      OnStateUpdate;
//   3. the first transition whose conditions hold (any-state ones first, then the state's own,
//      each in the order added) is taken: the triggers of its conditions are consumed, the old
//      state's behaviours get OnStateExit, the new state starts at time 0, is posed there and its
//      behaviours get OnStateEnter. At most one transition is taken per evaluation.
// The default state is entered at the first evaluation after a controller is set. Setting the
// controller (null included) resets the parameters to their defaults.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AnimatorController.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/StateMachineBehaviour.h"

namespace engine {

// The body an animator moves; kept for inspection and moved between animators by name.
struct Avatar {
    std::string name;
};

struct AnimatorStateInfo {
    int shortNameHash = 0;
    int fullPathHash = 0;
    int tagHash = 0;
    float normalizedTime = 0;  // grows past 1 as a looping state repeats
    float length = 0;          // seconds of one turn at the state's speed
    float speed = 1;
    bool loop = false;
    // Whether `name` is the state's short name or its full path ("Base Layer.Attack").
    bool IsName(std::string_view name) const {
        const int h = AnimatorStringToHash(name);
        return h == shortNameHash || h == fullPathHash;
    }
    bool IsTag(std::string_view tag) const { return AnimatorStringToHash(tag) == tagHash; }
};

enum class AnimatorCullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };

class Animator final : public EvaluatedBehaviour {
public:
    static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController() const {
        return m_controller;
    }
    void runtimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller);

    float speed = 1;
    std::shared_ptr<const Avatar> avatar;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;

    // Parameters by name or hash; a name the controller lacks (or of another type) is ignored, and
    // the getters give 0 / false for it.
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int hash);
    bool IsTriggerSet(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int hash, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int hash, float value);
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // The state of layer 0 (the only layer); a default value for other layers or no controller.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    bool HasState(int layer, int stateHash) const;
    // Enters the state (by short or full hash) at the next evaluation, at `normalizedTime` (from the
    // start when negative). An unknown state is refused with a warning.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = -1) {
        Play(StringToHash(stateName), layer, normalizedTime);
    }
    void Play(int stateHash, int layer = -1, float normalizedTime = -1);

    // The first behaviour of type T among the states' instances, or null.
    template <class T>
    T* GetBehaviour() const {
        for (const auto& list : m_behaviours)
            for (const auto& b : list)
                if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }

    // Evaluates now by `deltaTime` seconds (the world does this each frame with the scaled time).
    void Update(float deltaTime);
    using EvaluatedBehaviour::Update;

    std::unique_ptr<Component> Clone() const override;

private:
    struct Value {
        AnimatorControllerParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };

    void Evaluate() override;
    Value* Find(int hash, AnimatorControllerParameterType type);
    const Value* Find(int hash) const;
    bool Holds(const AnimatorCondition& c) const;
    void Enter(int state, float normalizedTime);
    AnimatorStateInfo InfoOf(int state, float time) const;
    std::shared_ptr<const AnimationClip> ClipOf(int state) const;
    float LengthOf(int state) const;

    std::shared_ptr<const RuntimeAnimatorController> m_controller;
    std::vector<std::pair<int, Value>> m_values;  // by parameter hash, in the controller's order
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> m_behaviours;  // per state
    int m_state = -1;
    float m_time = 0;  // seconds in the current state, at its speed
    int m_pendingState = -1;
    float m_pendingTime = -1;
};

}  // namespace engine
