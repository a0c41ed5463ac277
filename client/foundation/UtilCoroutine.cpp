/*
 * Starts and stops routines on a component through an id that the caller keeps, where 0 means
 * none. A script that is null or no longer alive is never called.
 */
#include "client/foundation/UtilCoroutine.h"

#include "platform/engine/GameObject.h"

namespace client {

namespace {
bool Present(const engine::Behaviour* script) {
    return script && script->IsAlive();
}
}  // namespace

void UtilCoroutine::PlayCoroutine(engine::RoutineId& variable, engine::Routine func,
                                  engine::Behaviour* script) {
    if (!Present(script)) return;
    // The stop comes before the active test, so an inactive object loses its old routine too.
    if (variable != 0) script->StopCoroutine(variable);
    if (!script->GetGameObject()->ActiveSelf()) return;
    variable = script->StartCoroutine(std::move(func));
}

void UtilCoroutine::ClearCoroutine(engine::RoutineId& variable, engine::Behaviour* script) {
    if (variable == 0) return;
    if (Present(script)) script->StopCoroutine(variable);
    // The id is cleared even when the script is gone.
    variable = 0;
}

// `variable` is a copy here, so the caller must store the result or it keeps the stopped id.
engine::RoutineId UtilCoroutine::PlayCoroutineValue(engine::RoutineId variable, engine::Routine func,
                                                    engine::Behaviour* script) {
    if (!Present(script)) return 0;
    if (variable != 0) script->StopCoroutine(variable);
    return script->StartCoroutine(std::move(func));
}

engine::RoutineId UtilCoroutine::ClearCoroutineValue(engine::RoutineId variable, engine::Behaviour* script) {
    if (variable != 0 && Present(script)) script->StopCoroutine(variable);
    return 0;
}

}  // namespace client
