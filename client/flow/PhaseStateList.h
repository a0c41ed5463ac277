#pragma once
// The list of states that the title and the character-creation phases step through: each state has
// an enter, a per-frame and a leave callback (each may be empty), and the index moves forward only.

#include <functional>
#include <vector>

namespace client {

template <class State>
class PhaseStateList {
public:
    struct StateData {
        State state = State::None;
        std::function<void()> inDelegate;
        std::function<void()> updateDelegate;
        std::function<void()> outDelegate;
    };

    std::vector<StateData> m_stateData;
    int m_currentStataData = -1;

    /// The record at the current index; none below 0 or past the list.
    [[nodiscard]] const StateData* CurrentStateData() const {
        if (m_currentStataData < 0 || m_currentStataData >= static_cast<int>(m_stateData.size()))
            return nullptr;
        return &m_stateData[static_cast<std::size_t>(m_currentStataData)];
    }
    [[nodiscard]] State CurrentState() const {
        const StateData* data = CurrentStateData();
        return data ? data->state : State::None;
    }
    /// Leaves the current state, advances the index and enters the next state.
    void NextState() {
        if (const StateData* data = CurrentStateData(); data && data->outDelegate) data->outDelegate();
        ++m_currentStataData;
        if (const StateData* data = CurrentStateData(); data && data->inDelegate) data->inDelegate();
    }
    void UpdateState() const {
        if (const StateData* data = CurrentStateData(); data && data->updateDelegate) data->updateDelegate();
    }
};

}  // namespace client
