#pragma once
// The display queue through which the main phase runs its after-entry callback: popups that would
// show one after another on entering a place. Nothing in the client queues any, so the callback
// runs at once.

#include <any>
#include <deque>
#include <functional>
#include <optional>

#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/foundation/ui/UIPopupPanel.h"

namespace client {

// A popup that runs an action once it has gone out.
class PanelPopupDisplay : public UIPopupPanel {
public:
    // Activation also forgets the after-out action.
    void SetActive(bool state) override;
    void SetEventAfterOut(std::function<void()> callback) { m_actionEventAfterOut = std::move(callback); }
    bool IsExistEventAfterOut() const { return static_cast<bool>(m_actionEventAfterOut); }
    void ExecuteAfterOut() {
        if (m_actionEventAfterOut) m_actionEventAfterOut();
    }

private:
    std::function<void()> m_actionEventAfterOut;
};

class DisplayPopupManager : public MonoObjectSingletonInScene<DisplayPopupManager> {
public:
    enum class CheckPosition { None = 0, Home = 1, Shop = 2, InGameResult = 3 };
    enum class CheckPositionSub { None = 0 };

    struct DisplayData {
        engine::Ref<PanelPopupDisplay> panel;
        std::any data;
        CheckPosition checkPos = CheckPosition::None;
    };

    void Clear();
    // Clears, takes the callback and, the queue being empty, runs it before returning.
    void ExecuteDisplayingPopups(CheckPosition type, std::function<void()> callback,
                                 CheckPositionSub subType = CheckPositionSub::None);
    // Unless a display runs: for a place other than Home, or in the main phase, as above.
    void CheckDisplayingPopup(CheckPosition type, CheckPositionSub subType, std::function<void()> callback);
    bool IsDisplayPopup() const;
    std::size_t QueuedCount() const { return m_listPopups.size(); }

private:
    std::deque<DisplayData> m_listPopups;
    std::optional<DisplayData> m_activatedData;
    std::function<void()> m_callback;
    engine::RoutineId m_displayRoutine = 0;
};

}  // namespace client
