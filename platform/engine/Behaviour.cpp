/*
 * Passes a behaviour's enabling, routines and delayed calls to the world that holds its object.
 * The behaviour keeps just its flags; the world does the scheduling, with the behaviour itself as
 * the key for calls that concern all its routines or named calls.
 */
#include "platform/engine/Behaviour.h"

#include "platform/engine/World.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The flag is already stored here, so the world sees the new value when it reacts.
    if (IsAlive()) GetGameObject()->GetWorld().OnEnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return IsAlive() && m_live;
}

RoutineId Behaviour::StartCoroutine(Routine routine) {
    return GetGameObject()->GetWorld().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineId id) {
    // Id 0 is what a refused StartCoroutine returns, so it can be passed back here harmlessly.
    if (id != 0) GetGameObject()->GetWorld().StopRoutine(id);
}

void Behaviour::StopAllCoroutines() {
    GetGameObject()->GetWorld().StopRoutines(*this);
}

bool Behaviour::IsRoutineRunning(RoutineId id) const {
    return GetGameObject()->GetWorld().IsRoutineRunning(id);
}

void Behaviour::Invoke(std::string name, float delay, std::function<void()> call) {
    if (IsAlive()) GetGameObject()->GetWorld().AddInvoke(*this, std::move(name), delay, std::move(call));
}

void Behaviour::CancelInvoke(std::string_view name) {
    GetGameObject()->GetWorld().CancelInvokes(*this, name);
}
void Behaviour::CancelInvoke() {
    GetGameObject()->GetWorld().CancelInvokes(*this, std::nullopt);
}
bool Behaviour::IsInvoking(std::string_view name) const {
    return GetGameObject()->GetWorld().IsInvoking(*this, name);
}

}  // namespace engine
