#pragma once
// What the client knows of the running match: the game-play state read off the newest predicted frame
// and the state events. It tells the server once that this client is ready, closes the ready popups at
// the start, hands the HUD's presses to the local input, and sends every command the simulation gets.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/flow/LocalInput.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "platform/lockstep/DeterministicCommand.h"
#include "platform/lockstep/EventBase.h"
#include "simulation/Enums.h"
#include "simulation/Events.h"
#include "simulation/FieldTypes.h"

namespace client {

/// A player action as the game server answered it (the fields the command carries).
struct PlayerActionRecord {
    int32_t EventIdex = 0;
    sim::EntityRef Entity{};
    std::optional<std::string> Value;
    int32_t ActionType = 0;
};

class GamePlayManager : public MonoObjectSingletonInScene<GamePlayManager> {
public:
    /// What the manager calls in other parts of the client; unset hooks do nothing or read as none.
    struct Hooks {
        std::function<void()> SendNotifyReadyCompleted;
        std::function<void()> StopRoundAnimation;
        std::function<void()> InitInGameCameraPos;
        /// Closes the four ready popups at once, without their animation.
        std::function<void()> CloseReadyPopups;
        std::function<bool()> IsActiveInputDefence;
        std::function<int64_t()> PID;
        /// The tutorial configuration values "PauseCount" and "PauseDistance".
        std::function<int32_t()> TutorialPauseCount;
        std::function<int32_t()> TutorialPauseDistance;
        /// The roster's local player entity; none without one.
        std::function<sim::EntityRef()> LocalPlayerEntity;
        /// Stops the join-data routine of the simulation start.
        std::function<void()> StopJoinDataRoutine;
    };
    /// The current client's hooks (FlowHooks).
    [[nodiscard]] static Hooks& hooks() noexcept;

    LocalInput* m_LocalInput = nullptr;

    [[nodiscard]] sim::QGameplayState GamePlayState() const noexcept { return m_GamePlayState; }
    void GamePlayState(sim::QGameplayState state) noexcept { m_GamePlayState = state; }
    [[nodiscard]] bool IsActiveGame() const noexcept { return m_GamePlayState > sim::QGameplayState::Warmup; }
    [[nodiscard]] bool IsReadySent() const noexcept { return m_isSendReadytoSTart; }

    void Init(bool isAutoMenu);
    void ClearData();
    void Clear();
    void InputClear();
    void Jump();
    void Attack();
    void Skill();
    void Interaction(int16_t id);

    void CommandStartGame();
    void CommandStartGame(int32_t startCountSec, double endTimeTotalSec);
    void CommandEndGame();
    void CommandRemovePlayer(int64_t pid);
    void CommandPlayerAction(const PlayerActionRecord& action, bool isSuccess);
    void CommandTutorial_OnClick(int32_t type, sim::EntityRef entity);
    void CommandTutorial_SetData();
    void CommandWorldDance(int32_t danceID);
    void CommandCheat_AutoAttack() {}
    void CommandCheat_SelfKill() {}
    void CommandCheat_KillOther_All() {}

    /// Receives the running game's state-change events (the simulation start subscribes it).
    void Subscribe(lockstep::EventDispatcher& events);
    /// Drops the subscription before the game that holds the events goes.
    void Unsubscribe();
    void OnEventGamePlayStateChanged(const sim::EventGamePlayStateChanged& e);

    void Update() override;
    void OnDestroy() override;

private:
    void SendCommand(lockstep::DeterministicCommand& command);
    void CloseReadyPopups();

    sim::QGameplayState m_GamePlayState = sim::QGameplayState::None;
    bool m_isSendReadytoSTart = false;
    lockstep::EventDispatcher* m_events = nullptr;
};

}  // namespace client
