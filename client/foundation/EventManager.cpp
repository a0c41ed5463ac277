/*
 * Adds, removes, fires and clears the handlers of one event, reached through a shared slot
 * accessor; firing without targets does nothing.
 */
#include "client/foundation/EventManager.h"

namespace client {

void EventManager::SetEventMovePhaseIngame(const Action& action, bool add) {
    if (add)
        m_EventMovePhaseIngame().Add(action);
    else
        m_EventMovePhaseIngame().Remove(action);
}

void EventManager::ExcuteEvent_MovePhaseIngame() {
    if (m_EventMovePhaseIngame().HasTargets()) m_EventMovePhaseIngame()();
}

void EventManager::Clear() {
    m_EventMovePhaseIngame().Clear();
}

}  // namespace client
