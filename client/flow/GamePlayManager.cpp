/*
 * Follows the match state from two sources, the predicted frame polled in Update and the
 * state-change event, and both write the same field. From that state it sends the ready notice
 * once, closes the ready popups and decides whether the space key may jump. The Command methods
 * each fill one simulation command and pass it to SendCommand, which drops it when no running game
 * has a local player. Effects outside the class go through the current client's hooks, most of
 * them optional.
 */
#include "client/flow/GamePlayManager.h"

#include "client/flow/FlowHooks.h"

#include <cstdint>

#include "client/content/CommonDefine.h"
#include "client/flow/ClientManager.h"
#include "platform/engine/Input.h"
#include "simulation/CommandDance.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandRemovePlayer.h"
#include "simulation/CommandStartGame.h"
#include "simulation/CommandTutorial.h"
#include "simulation/Frame.h"

namespace client {

GamePlayManager::Hooks& GamePlayManager::hooks() noexcept {
    return FlowHooks::Current().GamePlay;
}

namespace {

template <class F>
void Call(const F& hook) {
    if (hook) hook();
}

}  // namespace

void GamePlayManager::Init(bool) {
    ClearData();
}

// Resetting the sent flag together with the state lets the next match send its ready notice; with
// the flag left set, Update would skip it.
void GamePlayManager::ClearData() {
    m_isSendReadytoSTart = false;
    m_GamePlayState = sim::QGameplayState::None;
}

// Goes further than Init: it also clears the held input and stops the join-data routine, which
// could otherwise run on after the match is left.
void GamePlayManager::Clear() {
    Init(false);
    if (m_LocalInput) m_LocalInput->Clear();
    Call(hooks().StopJoinDataRoutine);
}

void GamePlayManager::InputClear() {
    if (m_LocalInput) m_LocalInput->Clear();
}

void GamePlayManager::Jump() {
    if (m_LocalInput) m_LocalInput->Jump();
}
void GamePlayManager::Attack() {
    if (m_LocalInput) m_LocalInput->Attack();
}
void GamePlayManager::Skill() {
    if (m_LocalInput) m_LocalInput->Skill();
}
void GamePlayManager::Interaction(int16_t id) {
    if (m_LocalInput) m_LocalInput->Interaction(id);
}

void GamePlayManager::Update() {
    // Without a manager or a predicted frame the last known state stays, so a gap in the frames
    // does not reset the match to None.
    if (ClientManager* manager = ClientManager::Instance())
        if (lockstep::Frame* predicted = manager->GetFramePredicted())
            m_GamePlayState = static_cast<sim::Frame*>(predicted)->Global->GamePlayState;
    // The comparisons rely on the declared order of the states. The flag is set before the hooks
    // run, so the notice goes out once until ClearData. A client that first sees MatchStart or a
    // later state, having skipped Warmup, also stops the round animation before it reports ready.
    if (!m_isSendReadytoSTart && m_GamePlayState >= sim::QGameplayState::Warmup) {
        m_isSendReadytoSTart = true;
        if (m_GamePlayState >= sim::QGameplayState::MatchStart) Call(hooks().StopRoundAnimation);
        Call(hooks().SendNotifyReadyCompleted);
    }
    // An unset hook counts as no defence input, so the space key then jumps whenever the state is
    // past Warmup.
    const bool defence = hooks().IsActiveInputDefence && hooks().IsActiveInputDefence();
    if (IsActiveGame() && !defence && engine::Input::GetKeyDown(engine::KeyCode::Space)) Jump();
}

void GamePlayManager::Subscribe(lockstep::EventDispatcher& events) {
    // Leaves the earlier dispatcher first, so that one event cannot reach this object through two
    // subscriptions.
    if (m_events) m_events->Unsubscribe(this);
    m_events = &events;
    events.Subscribe<sim::EventGamePlayStateChanged>(
        this, [this](const sim::EventGamePlayStateChanged& e) { OnEventGamePlayStateChanged(e); });
}

void GamePlayManager::Unsubscribe() {
    // The dispatcher is not owned, so this must run while it still exists; clearing the pointer
    // afterwards makes a second call harmless, as when OnDestroy follows an explicit Unsubscribe.
    if (m_events) m_events->Unsubscribe(this);
    m_events = nullptr;
}

void GamePlayManager::OnDestroy() {
    Unsubscribe();
}

// Active closes the popups at once, while MatchStart waits 0.3 and sets the camera position before
// closing them, so the camera is in place when the popups go. Other states are only stored.
void GamePlayManager::OnEventGamePlayStateChanged(const sim::EventGamePlayStateChanged& e) {
    m_GamePlayState = e.State;
    if (e.State == sim::QGameplayState::Active) {
        CloseReadyPopups();
    } else if (e.State == sim::QGameplayState::MatchStart) {
        Invoke("MatchStartPopups", 0.3f, [this] {
            Call(hooks().InitInGameCameraPos);
            CloseReadyPopups();
        });
    }
}

void GamePlayManager::CloseReadyPopups() {
    Call(hooks().CloseReadyPopups);
}

void GamePlayManager::SendCommand(lockstep::DeterministicCommand& command) {
    lockstep::Runner* runner = ClientManager::DefaultRunner();
    // Commands go out in the name of the first local player, so the list must be checked before
    // front(), which is undefined on an empty one. The caller gets no sign that a command was
    // dropped.
    if (!runner || !runner->IsRunning() || runner->GetLocalPlayers().empty()) return;
    runner->SendCommand(runner->GetLocalPlayers().front(), command);
}

void GamePlayManager::CommandStartGame() {
    CommandStartGame(CommonDefine::GameStartCountSec, -1.0);
}

void GamePlayManager::CommandStartGame(int32_t startCountSec, double endTimeTotalSec) {
    sim::CommandStartGame command;
    command.PID = hooks().PID ? hooks().PID() : 0;
    command.GameStartCountSec = startCountSec;
    // Only a positive end time is shortened by 0.2, so 60.0 is sent as 59.8, while the -1.0 of the
    // overload without arguments passes unchanged.
    command.EndTimeTotalSecond = endTimeTotalSec > 0 ? endTimeTotalSec - 0.2 : endTimeTotalSec;
    SendCommand(command);
}

void GamePlayManager::CommandEndGame() {
    sim::CommandEndGame command;
    SendCommand(command);
}

void GamePlayManager::CommandRemovePlayer(int64_t pid) {
    if (hooks().PID && hooks().PID() == pid) return;  // a client never removes its own player
    sim::CommandRemovePlayer command;
    command.PID = pid;
    SendCommand(command);
}

void GamePlayManager::CommandPlayerAction(const PlayerActionRecord& action, bool isSuccess) {
    sim::CommandPlayerAction command;
    command.EventIndex = action.EventIdex;
    command.Entity = action.Entity;
    command.Value = action.Value;
    // The range check comes before the narrowing cast, which would wrap a larger number onto
    // another action: 300 would become 44. Anything outside 0 to 255 is sent as 0.
    command.ActionType = static_cast<sim::QActionType>(
        action.ActionType >= 0 && action.ActionType <= UINT8_MAX
            ? CommonDefine::GetActionType(static_cast<uint8_t>(action.ActionType))
            : 0);
    command.IsSuccess = isSuccess;
    SendCommand(command);
}

void GamePlayManager::CommandTutorial_OnClick(int32_t type, sim::EntityRef entity) {
    sim::CommandTutorial command;
    command.tutorialCommandType = static_cast<sim::TutorialCommandType>(type);
    command.Entity = entity;
    command.PauseCount = 0;
    command.PauseDistance = 0;
    SendCommand(command);
}

void GamePlayManager::CommandTutorial_SetData() {
    sim::CommandTutorial command;
    command.tutorialCommandType = sim::TutorialCommandType::SetData;
    command.Entity = sim::EntityRef{};
    // An unset hook gives 0 for its value, and the command is sent all the same.
    command.PauseCount = hooks().TutorialPauseCount ? hooks().TutorialPauseCount() : 0;
    command.PauseDistance = hooks().TutorialPauseDistance ? hooks().TutorialPauseDistance() : 0;
    SendCommand(command);
}

void GamePlayManager::CommandWorldDance(int32_t danceID) {
    const sim::EntityRef entity = hooks().LocalPlayerEntity ? hooks().LocalPlayerEntity() : sim::EntityRef{};
    if (entity == sim::EntityRef{}) return;
    sim::CommandDance command;
    command.Entity = entity;
    command.DanceID = danceID;
    SendCommand(command);  // not registered in the simulation: the runner refuses it
}

}  // namespace client
