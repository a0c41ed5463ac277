/*
 * Drives the match from waiting through warm-up and count-down to active play, with one shared
 * StateTimer reused by the timed states. Update lowers the timer and runs the current state's
 * step, and state changes go through SetState, which also raises the event. Warmup has no step of
 * its own: StartMatch leads on from it, and StartActiveGame follows when the count-down is over.
 * From then on the end rule is checked each tick until it has reported a winner once.
 */
#include "simulation/GamePlay.h"

#include <cmath>

#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/CommonDefine.h"
#include "simulation/Frame.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"
#include "simulation/TutorialManager.h"

namespace sim {

namespace {

// The double nearest to the single-precision 0.2 that the count-down subtracts.
constexpr double kStartMargin = static_cast<double>(0.2f);

}  // namespace

// With a wait of 5 and an end of 185 the result is about 179.8. An end of 0 or less skips the
// subtraction, while an end of 3 with the same wait gives about -2.2.
FP GamePlay::ComputeInGameTime(int32_t startWaitSec, double endTimeTotalSecond) {
    double seconds = endTimeTotalSecond <= 0
                         ? endTimeTotalSecond
                         : endTimeTotalSecond - static_cast<double>(startWaitSec) - kStartMargin;
    // A server time that is not a number or beyond the usable range must not reach an undefined
    // conversion: NaN gives 0 and the rest saturates (FromFloat saturates to the usable range).
    if (std::isnan(seconds)) return FP{};
    // Clamped while still a double, because narrowing a value such as 1e300 to float would be
    // undefined.
    constexpr double kLimit = 65536.0;
    if (seconds > kLimit) seconds = kLimit;
    if (seconds < -kLimit) seconds = -kLimit;
    return FP::FromFloat(static_cast<float>(seconds));
}

// The timer is set by hand because SetState does not touch it for WaitingForPlayers.
void GamePlay::Initialize(Frame& f) {
    f.Run().Common.Initialize(f);
    StateTimer = FP::_1;
    isAICreated = false;
    isGameEndedRequested = false;
    SetState(f, QGameplayState::WaitingForPlayers);
}

void GamePlay::Deinitialize(Frame& f) {
    (void)f;
}

void GamePlay::SetState(Frame& f, QGameplayState state) {
    // A failed map load is final: later requests change nothing and raise no event.
    if (f.Global->GamePlayState == QGameplayState::CustomMapLoadFailed) return;
    f.Global->GamePlayState = state;
    switch (state) {
        case QGameplayState::FinishWait:
            StateTimer = FP::_1;
            break;
        case QGameplayState::MatchStart:
            f.ForEach<AIUnit>([&](EntityRef, AIUnit& unit) { unit.ChangeState(f, AIMoveStateType::Idle); });
            break;
        default:
            break;
    }
    f.LogError("SetState : " + EnumName(state));
    f.Events.GamePlayStateChanged(state);
}

void GamePlay::Update(Frame& f) {
    const QGameplayState state = f.Global->GamePlayState;
    if (state == QGameplayState::Finished || state == QGameplayState::CustomMapLoadFailed) return;
    // The last step can take the timer slightly below zero, so the state steps test for zero or
    // less.
    if (StateTimer > FP::Zero) StateTimer -= f.DeltaTime();
    // Uses the state read at the start of the tick, so a change made by one step is first acted on
    // in the next tick.
    switch (state) {
        case QGameplayState::WaitingForPlayers:
            UpdateState_WaitingForPlayers(f);
            break;
        case QGameplayState::MatchStart:
            UpdateState_MatchStart(f);
            break;
        case QGameplayState::Active:
            UpdateState_Active(f);
            break;
        case QGameplayState::FinishWait:
            UpdateState_FinishWait(f);
            break;
        default:
            break;
    }
}

void GamePlay::UpdateState_WaitingForPlayers(Frame& f) {
    if (StateTimer <= FP::Zero) SetState(f, QGameplayState::Warmup);
}

void GamePlay::UpdateState_MatchStart(Frame& f) {
    if (StateTimer <= FP::Zero) StartActiveGame(f);
}

// The end depends on the number of players alive, not on StateTimer.
void GamePlay::UpdateState_Active(Frame& f) {
    CheckRuleFinishCheck(f);
}

void GamePlay::UpdateState_FinishWait(Frame& f) {
    CheckRuleFinishCheck(f);
}

// SetState keeps the timer for MatchStart, so the wait set here is what counts down. A wait of 0
// starts active play on the next Update.
void GamePlay::StartMatch(Frame& f, int32_t startWaitSec, double endTimeTotalSecond) {
    StateTimer = FP::FromInt(startWaitSec);
    f.Global->InGameTime = ComputeInGameTime(startWaitSec, endTimeTotalSecond);
    SetState(f, QGameplayState::MatchStart);
}

void GamePlay::StartActiveGame(Frame& f) {
    StateTimer = f.Global->InGameTime;
    SetState(f, QGameplayState::Active);
    // Runs after SetState, so the game-play state is already updated when each mover is told of
    // the start.
    f.ForEach<PlayerMove>([&](EntityRef entity, PlayerMove& move) { move.SetMatchStart(f, entity); });
}

// The winner is the PID of the first player or bot that has not failed; other agent types are
// passed over. It stays 0 when no such agent is left.
void GamePlay::CheckRuleFinishCheck(Frame& f) {
    if (f.Global->CurrAlivePlayerCount >= 2 || isGameEndedRequested) return;
    int64_t winner = 0;
    f.ForEach<Agent>([&](EntityRef, Agent& agent) {
        // Returning true moves on to the next agent, false ends the search.
        if (agent.AgentState == QAgentState::Failed) return true;
        if (agent.AgentType != QAgentType::Player && agent.AgentType != QAgentType::AI) return true;
        winner = agent.PID;
        return false;
    });
    isGameEndedRequested = true;
    SendPlayerAction(f, EntityRef{}, winner, "0", QActionType::EndGame);
}

void GamePlay::SendPlayerAction(Frame& f, EntityRef entity, int64_t pid, const std::string& value,
                                QActionType type) {
    // The room check comes before the numbering, so any action raised during it takes a lower
    // index.
    if (type == QActionType::Died) RoomCheck::CheckRoomPlayer(f, false);
    f.Global->EventScoreIndex += 1;
    f.Events.PlayerAction(entity, pid, f.Global->EventScoreIndex, value, type);
}

// The answer describes the list before the call: with addWhenAbsent, index 7 gives false the first
// time and true the second.
bool GamePlay::CheckCompleteAction(Frame& f, int32_t eventIndex, bool addWhenAbsent) {
    lockstep::QList<int32_t> applied = f.List(f.Global->ListCompleteEventIDPtr);
    if (applied.Contains(eventIndex)) return true;
    if (addWhenAbsent) applied.Add(eventIndex);  // a list that is none is made by the first add
    return false;
}

QTutorialState GamePlay::GetCurrentTutorialState(Frame& f) const {
    const TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>();
    return tutorial ? tutorial->CurrentTutorialState : QTutorialState::None;
}

}  // namespace sim
