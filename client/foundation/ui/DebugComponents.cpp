/*
 * Toggles a chest on each click and fires the event for the state it has just entered.
 */
#include "client/foundation/ui/DebugComponents.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace client {

std::string ChestController::LogIdentifier() const {
    return "Chest " + GetGameObject()->Name();
}

void ChestController::OnMouseDown() {
    if (printDebugInformation)
        engine::Log::Info(LogIdentifier() + ": Toggling chest state from " + GetStateString(m_isOpen) +
                          " to " + GetStateString(!m_isOpen) + " and executing actions");
    // The flag flips before the event fires, so a handler that calls IsOpen() already reads the
    // new state. A chest starts open, so its first click runs onClose.
    const bool wasOpen = m_isOpen;
    m_isOpen = !m_isOpen;
    if (wasOpen) {
        engine::Log::Info(LogIdentifier() + ": Executing close actions");
        onClose();
    } else {
        engine::Log::Info(LogIdentifier() + ": Executing open actions");
        onOpen();
    }
}

bool ChestController::OnMessage(std::string_view name, const std::any& /*argument*/) {
    if (name != "OnMouseDown") return false;
    OnMouseDown();
    return true;
}

}  // namespace client
