#pragma once
// An application-wide hook for the move into the match phase; the account logout clears it.

#include "client/foundation/ClientSlots.h"
#include "platform/engine/Delegate.h"
#include "platform/engine/Event.h"

namespace client {

class EventManager {
public:
    using Action = engine::Delegate<void()>;
    static void SetEventMovePhaseIngame(const Action& action, bool add);
    static void ExcuteEvent_MovePhaseIngame();
    static void Clear();

private:
    struct EventMovePhaseIngameSlot {
        engine::Event<> Value{};
    };
    [[nodiscard]] static engine::Event<>& m_EventMovePhaseIngame() noexcept {
        return CurrentSlot<EventMovePhaseIngameSlot>().Value;
    }
};

}  // namespace client
