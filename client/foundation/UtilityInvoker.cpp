/*
 * Runs actions after a delay as coroutines on a component and lets them be cancelled by a text
 * key. A shared list holds an entry per component, pairing each key with the id of its running
 * routine. Invoke cancels the old call under the key, starts Delay and records its id; when the
 * wait ends, Delay runs the action and Forget drops the record.
 */
#include "client/foundation/UtilityInvoker.h"

#include <algorithm>
#include <memory>

#include "platform/engine/GameObject.h"

namespace client {

// The pointer leads into the shared list, so it must not be kept across a change to that list.
UtilityInvoker::Entry* UtilityInvoker::Find(const engine::Behaviour* script) {
    for (Entry& e : activeCoroutines())
        if (e.script.Get() == script) return &e;
    return nullptr;
}

bool UtilityInvoker::CanRun(const engine::Behaviour* script) {
    return script && script->IsAlive() && script->GetGameObject()->ActiveSelf();
}

// Entries of destroyed components go, so that a later component can never inherit them.
void UtilityInvoker::PurgeDestroyed() {
    std::erase_if(activeCoroutines(), [](const Entry& e) { return !e.script; });
}

void UtilityInvoker::CancelInvoke(engine::Behaviour* script, std::string_view key) {
    PurgeDestroyed();
    if (!CanRun(script)) return;
    Entry* e = Find(script);
    if (!e) return;
    auto it = std::find_if(e->calls.begin(), e->calls.end(), [&](const Call& c) { return c.key == key; });
    if (it == e->calls.end()) return;
    script->StopCoroutine(it->id);
    e->calls.erase(it);
}

void UtilityInvoker::CancelAllInvoke(engine::Behaviour* script) {
    PurgeDestroyed();
    if (!CanRun(script)) return;
    Entry* e = Find(script);
    if (!e) return;
    for (const Call& c : e->calls)
        script->StopCoroutine(c.id);
    e->calls.clear();
}

void UtilityInvoker::Invoke(engine::Behaviour* script, std::function<void()> action, float time,
                            std::string_view key) {
    CancelInvoke(script, key);
    if (!CanRun(script)) return;
    // The id exists only once StartCoroutine returns, yet Delay needs it at its end, so both share
    // this cell, which holds 0 until then.
    auto self = std::make_shared<engine::RoutineId>(0);
    const engine::RoutineId id = script->StartCoroutine(
        Delay(engine::Ref<engine::Behaviour>(script), std::move(action), time, std::string(key), self));
    *self = id;
    // A routine that has already finished is not recorded, since nothing would later remove its
    // record.
    if (id == 0 || !script->IsRoutineRunning(id)) return;
    Entry* e = Find(script);
    if (!e) {
        activeCoroutines().push_back({engine::Ref<engine::Behaviour>(script), {}});
        // Taken after the insertion, which may move the entries.
        e = &activeCoroutines().back();
    }
    auto it = std::find_if(e->calls.begin(), e->calls.end(), [&](const Call& c) { return c.key == key; });
    if (it != e->calls.end())
        it->id = id;
    else
        e->calls.push_back({std::string(key), id});
}

// Forgets the call under `key` only while it is this call: an action that arms a new call under the
// same key keeps the new one cancellable.
void UtilityInvoker::Forget(const engine::Ref<engine::Behaviour>& script, const std::string& key,
                            engine::RoutineId id) {
    if (!script) return;
    Entry* e = Find(script.Get());
    if (!e) return;
    std::erase_if(e->calls, [&](const Call& c) { return c.key == key && c.id == id; });
    if (e->calls.empty()) std::erase_if(activeCoroutines(), [&](const Entry& x) { return &x == e; });
}

engine::Routine UtilityInvoker::Delay(engine::Ref<engine::Behaviour> script, std::function<void()> action,
                                      float time, std::string key, std::shared_ptr<engine::RoutineId> self) {
    co_await engine::WaitForSeconds(time);
    // The record outlives the action, so IsPending still gives true inside it unless the action
    // cancels its key.
    if (action) action();
    Forget(script, key, *self);
}

bool UtilityInvoker::IsPending(const engine::Behaviour* script, std::string_view key) {
    const Entry* e = Find(script);
    return e && std::any_of(e->calls.begin(), e->calls.end(), [&](const Call& c) { return c.key == key; });
}

// Cancelling empties a component's call list but keeps its entry, so components with no pending
// call can be counted too.
std::size_t UtilityInvoker::RegisteredComponentCount() {
    PurgeDestroyed();
    return activeCoroutines().size();
}

}  // namespace client
