#pragma once
// One routine per variable: a component keeps the id of the routine it last started through these
// helpers, and starting another one stops the old one first.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"

namespace client {

class UtilCoroutine {
public:
    // Stops the routine held in `variable` (if any); then, only while `script`'s object is itself
    // active, starts `func` on `script` and keeps its id in `variable`. On an inactive object the
    // new routine is dropped unstarted and `variable` keeps the (stopped) old id.
    static void PlayCoroutine(engine::RoutineId& variable, engine::Routine func, engine::Behaviour* script);
    // Stops the routine held in `variable` (if any) and clears it.
    static void ClearCoroutine(engine::RoutineId& variable, engine::Behaviour* script);

    // Forms that take the variable's value: stop it when set, then start `func` without testing the
    // object's active flag and return the new id; or return none for the caller to store.
    static engine::RoutineId PlayCoroutineValue(engine::RoutineId variable, engine::Routine func,
                                                engine::Behaviour* script);
    static engine::RoutineId ClearCoroutineValue(engine::RoutineId variable, engine::Behaviour* script);
};

}  // namespace client
