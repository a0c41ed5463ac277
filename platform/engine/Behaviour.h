#pragma once
// A scripted component. The world calls its callbacks in the engine's order:
//   Awake       once, when the object is first active in the hierarchy (inside AddComponent when
//               it already is; after the whole hierarchy is built for scenes and templates);
//   OnEnable    after Awake and whenever it becomes active and enabled again;
//   Start       once, before its first Update;
//   Update, then the routine step, then LateUpdate, then the end-of-frame routines, each frame;
//   OnDisable   when it stops being active and enabled;
//   OnDestroy   when it is destroyed, if Awake ran.

#include <any>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace engine {

class Behaviour : public Component {
public:
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Starts `routine` on this behaviour and runs its first step at once. A routine is started only
    // while the object is active in the hierarchy; otherwise an error is logged and 0 returned.
    // Deactivating or destroying the object stops its routines; disabling the behaviour does not.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();
    bool IsRoutineRunning(RoutineId id) const;

    // Calls `call` after `delay` seconds of scaled time under `name`. Pending calls survive
    // deactivation (as the engine's named calls do) and end with the behaviour.
    void Invoke(std::string name, float delay, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // A message sent by name to the object; returns whether this behaviour handles `name`.
    virtual bool OnMessage(std::string_view /*name*/, const std::any& /*argument*/) { return false; }

protected:
    // For Clone: the copy starts with this behaviour's enabled flag.
    void CopyEnabledTo(Behaviour& copy) const { copy.m_enabled = m_enabled; }

private:
    friend class World;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_live = false;  // OnEnable ran and OnDisable has not yet
    bool m_started = false;
    std::size_t m_slot = 0;  // index in the world's behaviour list
};

// A behaviour that the world evaluates once a frame after the routines and named calls, before
// LateUpdate: animators, clip players, particle systems and audio sources. Only live ones (active
// and enabled) are evaluated.
class EvaluatedBehaviour : public Behaviour {
protected:
    friend class World;
    virtual void Evaluate() = 0;
};

}  // namespace engine
