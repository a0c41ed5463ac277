/*
 * Hands a callback through a popup queue that is emptied first, so the callback runs at once.
 */
#include "client/foundation/ui/DisplayPopupManager.h"

#include "client/foundation/ui/ClientSeams.h"

namespace client {

void PanelPopupDisplay::SetActive(bool state) {
    UIPopupPanel::SetActive(state);
    // An action set for an earlier showing must not run after this one, so SetEventAfterOut has to
    // follow activation.
    if (state) m_actionEventAfterOut = nullptr;
}

void DisplayPopupManager::Clear() {
    m_activatedData.reset();
    m_callback = nullptr;
    m_displayRoutine = 0;
    StopAllCoroutines();
    m_listPopups.clear();
}

void DisplayPopupManager::ExecuteDisplayingPopups(CheckPosition /*type*/, std::function<void()> callback,
                                                  CheckPositionSub /*subType*/) {
    // Clear has to precede the assignment, because it drops the stored callback.
    Clear();
    m_callback = std::move(callback);
    if (m_listPopups.empty() && m_callback) m_callback();
}

void DisplayPopupManager::CheckDisplayingPopup(CheckPosition type, CheckPositionSub subType,
                                               std::function<void()> callback) {
    // While a display runs, or for Home outside the main menu, the callback is dropped without
    // being run.
    if (IsDisplayPopup()) return;
    if (type != CheckPosition::Home || ClientSeams::GameFlow().IsMainMenu())
        ExecuteDisplayingPopups(type, std::move(callback), subType);
}

bool DisplayPopupManager::IsDisplayPopup() const {
    return m_displayRoutine != 0 && IsRoutineRunning(m_displayRoutine);
}

}  // namespace client
