/*
 * Drives the match from the simulation's callbacks. OnInit copies the rules into the run and the
 * globals and then prepares the singletons, Update advances room check, match state, agents and
 * rooms in that order, and OnPlayerDataSet passes join data on to the spawning code. GamePlayState
 * in the globals decides which of the steps of a tick run. The removal signals let the components
 * clean up and give back the list that OnInit allocated.
 */
#include "simulation/GamePlaySystem.h"

#include "platform/lockstep/Physics3D.h"
#include "simulation/AIConfigData.h"
#include "simulation/AIDefine.h"
#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/CommonDefine.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/ItemManager.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomManager.h"
#include "simulation/TutorialManager.h"

namespace sim {

// Without settings nothing is set at all, while a missing AI configuration skips only the AI part.
void GamePlaySystem::SetGameRule(Frame& f) {
    const GamePlaySettings* settings = f.Assets.GamePlaySettings(f.RuntimeConfig().GamePlaySettings);
    if (!settings) return;
    if (const AIConfigData* aiConfig = f.Assets.AIConfigData(f.RuntimeConfig().AIConfigDataRef))
        f.Run().AI.SetAIConfig(*aiConfig, settings->ListAITables);
    CommonDefine& common = f.Run().Common;
    common.SetRule(settings);
    common.TestRoundCheck = settings->TestRoundCheck;
    common.TestTopView = settings->TestTopView;
    common.SetCheckPlayerShape(f, f.Assets.CharacterController3DConfig(settings->DefaultConfig),
                               f.Assets.CharacterController3DConfig(settings->DoubleJumpConfig));
    common.SetAttackInfo(settings);
    common.SetBallInfo(settings);
    // Both counts are single bytes in the globals, so a round can hold at most 255 players.
    f.Global->CurrAlivePlayerCount = settings->RoundPlayerCount;
    f.Global->CurrMaxPlayerCount = settings->RoundPlayerCount;
    f.Global->EventScoreIndex = 0;
}

void GamePlaySystem::OnInit(lockstep::Frame& frame) {
    Frame& f = static_cast<Frame&>(frame);
    SetGameRule(f);
    // The rules are in place before the singletons are initialised, so their set-up can already
    // read Run().Common.
    f.GetOrAddSingleton<GamePlay>().Initialize(f);
    f.GetOrAddSingleton<RoomManager>().Initialize(f);
    f.GetOrAddSingleton<ItemManager>().Initialize(f);
    // The list lives on the frame heap and its handle in the globals; it is freed when the
    // GamePlay component is removed.
    f.Global->ListCompleteEventIDPtr = f.AllocateList<int32_t>(100);
}

void GamePlaySystem::Update(lockstep::Frame& frame) {
    Frame& f = static_cast<Frame&>(frame);
    // The state is read once, so a change made by gamePlay->Update takes effect for the later
    // steps on the next tick. In the tick that goes from MatchStart to Active the agents are
    // updated, but the rooms wait for the following one.
    const QGameplayState state = f.Global->GamePlayState;
    if (state == QGameplayState::CustomMapLoadFailed) return;
    const bool playing = state == QGameplayState::Warmup || state == QGameplayState::MatchStart ||
                         state == QGameplayState::Active;
    // The systems before this one keep none of the pointers they took, nor do the round's and the
    // rooms' updates past their return.
    lockstep::Physics3D::PointersReleased(f);
    if (GamePlay* gamePlay = f.TryGetSingleton<GamePlay>()) {
        if (playing) {
            // The room check is cleared and rebuilt ahead of gamePlay->Update and the agents, so
            // both work with this tick's result.
            RoomCheck::ClearRoomCheck(f);
            RoomCheck::UpdateRoomCheck(f);
        }
        gamePlay->Update(f);
        lockstep::Physics3D::PointersReleased(f);
        if (playing) UpdateAgents(f);
    }
    if (state == QGameplayState::Active) {
        if (RoomManager* rooms = f.TryGetSingleton<RoomManager>()) rooms->Update(f);
    }
}

void GamePlaySystem::UpdateAgents(Frame& f) {
    // Human players first (no AIUnit), then bots and monsters, each pass in the filter's order. The
    // pointers an agent's update takes are not kept past it, so the physics need not watch what they
    // reach through the next agents' queries.
    f.ForEachAgent(/*withAIUnit=*/false, [&](AgentFilter& filter) {
        // Agents with PID 0 take no part in the match and are skipped in both passes.
        if (filter.Agent->PID == 0) return;
        filter.Agent->Update(f, filter);
        // The test follows the update, so an agent that dies in it no longer counts for the area,
        // and a living one counts with its new position.
        if (filter.Agent->AgentState == QAgentState::Alive)
            RoomCheck::UpdateArea(f, filter.Agent->RoomID, *filter.Transform);
        lockstep::Physics3D::PointersReleased(f);
    });
    f.ForEachAgent(/*withAIUnit=*/true, [&](AgentFilter& filter) {
        if (filter.Agent->PID == 0) return;
        // The bot's unit runs before its agent, so what it decides can act in the same tick.
        if (AIUnit* unit = f.TryGet<AIUnit>(filter.Entity)) unit->Update(f, filter.Entity);
        filter.Agent->Update(f, filter);
        if (filter.Agent->AgentState == QAgentState::Alive)
            RoomCheck::UpdateArea(f, filter.Agent->RoomID, *filter.Transform);
        lockstep::Physics3D::PointersReleased(f);
    });
}

void GamePlaySystem::OnPlayerDataSet(lockstep::Frame& frame, int32_t player) {
    Frame& f = static_cast<Frame&>(frame);
    // The tutorial goes first because the spawn started by the next call chooses its start point
    // by Run().IsTutorialMatch.
    if (TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>())
        tutorial->SetTutorialMatch(f, player);
    if (GamePlay* gamePlay = f.TryGetSingleton<GamePlay>()) gamePlay->PlayerDataSet(f, player);
}

void GamePlaySystem::OnRemoved(lockstep::Frame& frame, EntityRef, GamePlay* component) {
    Frame& f = static_cast<Frame&>(frame);
    component->Deinitialize(f);
    ListPtr<int32_t>& list = f.Global->ListCompleteEventIDPtr;
    // The handle is still None if OnInit never allocated the list, and then there is nothing to
    // free.
    if (!list.IsNone()) f.FreeList(list);
}

void GamePlaySystem::OnRemoved(lockstep::Frame& frame, EntityRef, RoomManager* component) {
    component->Deinitialize(static_cast<Frame&>(frame));
}

}  // namespace sim
