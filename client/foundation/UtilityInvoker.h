#pragma once
// Delayed calls on a component, one per key: a new call under a key cancels the pending one. A call
// waits in scaled time and dies with its component's routines (deactivation, destruction).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/foundation/ClientSlots.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace client {

class UtilityInvoker {
public:
    // Runs `action` after `time` seconds of scaled time on `script`, under `key`. Nothing is started
    // when `script` is missing or its object is not itself active.
    static void Invoke(engine::Behaviour* script, std::function<void()> action, float time,
                       std::string_view key);
    static void CancelInvoke(engine::Behaviour* script, std::string_view key);
    static void CancelAllInvoke(engine::Behaviour* script);
    // Whether a call is registered for `script` under `key` (tests).
    static bool IsPending(const engine::Behaviour* script, std::string_view key);
    static std::size_t RegisteredComponentCount();

private:
    struct Call {
        std::string key;
        engine::RoutineId id;
    };
    struct Entry {
        engine::Ref<engine::Behaviour> script;
        std::vector<Call> calls;
    };
    static Entry* Find(const engine::Behaviour* script);
    static bool CanRun(const engine::Behaviour* script);
    static void PurgeDestroyed();
    static void Forget(const engine::Ref<engine::Behaviour>& script, const std::string& key,
                       engine::RoutineId id);
    static engine::Routine Delay(engine::Ref<engine::Behaviour> script, std::function<void()> action,
                                 float time, std::string key, std::shared_ptr<engine::RoutineId> self);

    struct ActiveCoroutinesSlot {
        std::vector<Entry> Value{};
    };

    [[nodiscard]] static std::vector<Entry>& activeCoroutines() noexcept {
        return CurrentSlot<ActiveCoroutinesSlot>().Value;
    }
};

}  // namespace client
