// The tutorial match: set-up while the players wait, a practice in which the room's ball stops in
// front of the player until the player presses attack, then a free match.
#include "simulation/TutorialManager.h"

#include <algorithm>

#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/Frame.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"
#include "simulation/RuntimePlayer.h"

namespace sim {

namespace {

// Number of frozen balls the player must release before the free match, unless SetData replaces
// it.
constexpr int32_t kStartPauseCount = 3;
// Compared with a squared distance, so 35 means a little over 5.9 units.
constexpr int32_t kStartPauseDistance = 35;

// Either pointer is null when the frame has no such agent. The pointers lead straight into frame
// components, so they are looked up again on each use and not kept between ticks.
struct TutorialAgents {
    Agent* Player = nullptr;
    Agent* Bot = nullptr;
};

// The last player and the last bot in agent order.
TutorialAgents FindAgents(Frame& f) {
    TutorialAgents found;
    f.ForEach<Agent>([&](EntityRef, Agent& agent) {
        if (agent.AgentType == QAgentType::Player) found.Player = &agent;
        if (agent.AgentType == QAgentType::AI) found.Bot = &agent;
    });
    return found;
}

}  // namespace

void TutorialManager::Initialize(Frame& f) {
    f.Run().Common.Initialize(f);
    // Clears the flag, so SetTutorialMatch has to run after this or its result is lost.
    f.Run().IsTutorialMatch = false;
    pauseCounter = kStartPauseCount;
    pauseDistance = kStartPauseDistance;
    isBallTargetSet = false;
    isBlockAttackInput = true;
    isControlFree = false;
    isSetup = false;
    CurrentTutorialState = QTutorialState::None;
}

void TutorialManager::SetTutorialMatch(Frame& f, int32_t player) {
    // A player without data leaves the flag as it was.
    if (const RuntimePlayer* data = f.GetPlayerData(player)) f.Run().IsTutorialMatch = data->IsTutorialMatch;
}

void TutorialManager::SetData(Frame& f, int32_t pauseCount, int32_t distance) {
    (void)f;
    // A count of 0 becomes 1, so the practice has at least one pause. A count set during the
    // practice replaces the pauses still left; in the free match it is no longer read.
    pauseCounter = std::clamp(pauseCount, 1, 100);
    pauseDistance = std::clamp(distance, 35, 200);
}

void TutorialManager::Update(Frame& f) {
    if (!f.Run().IsTutorialMatch) return;
    const QGameplayState state = f.Global->GamePlayState;
    // Assigned directly and not through ChangeState, as UpdateSetup sends the event for this step.
    if (CurrentTutorialState == QTutorialState::None && state == QGameplayState::WaitingForPlayers)
        CurrentTutorialState = QTutorialState::Setup;
    // None is accepted too, so a match that becomes active before a waiting tick was seen still
    // gets its practice. The switch below then runs the new step in the same tick.
    if ((CurrentTutorialState == QTutorialState::None || CurrentTutorialState == QTutorialState::Setup) &&
        state == QGameplayState::Active)
        ChangeState(f, QTutorialState::Practice);
    switch (CurrentTutorialState) {
        case QTutorialState::Setup:
            UpdateSetup(f);
            break;
        case QTutorialState::Practice:
            UpdatePractice(f);
            break;
        case QTutorialState::FreeMatch:
            UpdateFreeMatch(f);
            break;
        default:
            break;
    }
}

void TutorialManager::ChangeState(Frame& f, QTutorialState state) {
    // Leaving early on an unchanged state keeps the start events to one per transition.
    if (CurrentTutorialState == state || !f.Run().IsTutorialMatch) return;
    CurrentTutorialState = state;
    if (state == QTutorialState::Practice) f.Events.TutorialEvent(QTutorialEventType::StartPracticeMatch);
    if (state == QTutorialState::FreeMatch) f.Events.TutorialEvent(QTutorialEventType::StartFreeMatch);
}

void TutorialManager::UpdateSetup(Frame& f) {
    // Setup lasts as long as the players wait, but its event goes out on the first tick only.
    if (isSetup) return;
    isSetup = true;
    f.Events.TutorialEvent(QTutorialEventType::StartSetup);
}

void TutorialManager::UpdatePractice(Frame& f) {
    // Reached on the tick after the last release; UpdateFreeMatch first runs one tick later still.
    if (pauseCounter <= 0) {
        ChangeState(f, QTutorialState::FreeMatch);
        return;
    }
    const TutorialAgents agents = FindAgents(f);
    if (!agents.Player || !agents.Bot) return;
    PlayerMove* playerMove = f.TryGet<PlayerMove>(agents.Player->SelfEntity);
    PlayerMove* botMove = f.TryGet<PlayerMove>(agents.Bot->SelfEntity);
    // Applied again on each practice tick, ahead of the ball checks, so the control that
    // OnClickAttackButton gives back lasts only until the next practice tick while pauses remain.
    if (playerMove && botMove) {
        playerMove->SetUnalbeControll(FP::MaxValue, QPlayerControllType::Bondage);
        botMove->SetUnalbeControll(FP::MaxValue, QPlayerControllType::Bondage);
    }

    Ball* ball = RoomCheck::GetRoomBall(f, agents.Player->RoomID);
    if (!ball) return;
    const Transform3D* playerTransform = f.TryGetConst<Transform3D>(agents.Player->SelfEntity);
    Transform3D* ballTransform = f.TryGet<Transform3D>(ball->SelfEntity);
    if (!playerTransform || !ballTransform) return;

    // Done once, on the first practice tick that has both agents, the ball and both transforms;
    // the returns above leave it pending until then.
    if (!isBallTargetSet) {
        isBallTargetSet = true;
        // As if the player had just returned it: the ball first heads for the bot.
        if (ball->TargetEntity != agents.Player->SelfEntity)
            ball->FindNextTarget(f, agents.Player->SelfEntity, QSkillTypes::None, ballTransform, true);
    }
    // Both sides are squared units: with the limit at 35, a ball 5 units away (25) can freeze and
    // one 6 units away (36) cannot. The ball must also be aimed at the player, who must be able to
    // attack by hand at once.
    const FP distance = FPVector3::DistanceSquared(playerTransform->Position, ballTransform->Position);
    if (distance < FP::FromInt(pauseDistance) && ball->TargetEntity == agents.Player->SelfEntity &&
        agents.Player->AttackWatingTime <= FP::Zero && !agents.Player->IsAutoAttack()) {
        f.Events.TutorialEvent(QTutorialEventType::TutorialFreezeBall);
        ball->SetBallState(QBallState::TutorialFreeze);
        // Lets the press through that OnClickAttackButton needs to release the ball.
        isBlockAttackInput = false;
    }
}

void TutorialManager::OnClickAttackButton(Frame& f, EntityRef entity) {
    if (CurrentTutorialState != QTutorialState::Practice) return;
    Agent* agent = f.TryGet<Agent>(entity);
    if (!agent) return;
    Ball* ball = RoomCheck::GetRoomBall(f, agent->RoomID);
    if (!ball) return;
    PlayerMove* move = f.TryGet<PlayerMove>(entity);
    // Checked before anything changes, so a press while the ball is not frozen uses up no pause.
    if (!f.Has<Transform3D>(entity) || !move || !f.Has<Transform3D>(ball->SelfEntity) ||
        ball->BallState != QBallState::TutorialFreeze)
        return;
    f.Events.TutorialEvent(QTutorialEventType::TutorialPlayBall);
    ball->SetBallState(QBallState::Play);
    move->SetControll(QPlayerControllType::None, true);
    // Three pauses go 3, 2, 1, 0. The step itself changes in the next UpdatePractice, which finds
    // the 0.
    pauseCounter -= 1;
    isBlockAttackInput = true;
}

void TutorialManager::UpdateFreeMatch(Frame& f) {
    // Stands before the guard so that attacks are open even while an agent is still missing.
    isBlockAttackInput = false;
    if (isControlFree) return;
    const TutorialAgents agents = FindAgents(f);
    if (!agents.Player || !agents.Bot) return;
    PlayerMove* playerMove = f.TryGet<PlayerMove>(agents.Player->SelfEntity);
    PlayerMove* botMove = f.TryGet<PlayerMove>(agents.Bot->SelfEntity);
    if (!playerMove || !botMove) return;
    playerMove->SetControll(QPlayerControllType::None, true);
    botMove->SetControll(QPlayerControllType::None, true);
    // Set only after both agents were released; a tick that lacks one of them returns earlier and
    // the next tick tries again.
    isControlFree = true;
}

}  // namespace sim
