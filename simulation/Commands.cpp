// What each command does when CommandSystem executes it.
#include <charconv>
#include <string_view>

#include "simulation/Agent.h"
#include "simulation/CommandCheat.h"
#include "simulation/CommandDance.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandRemovePlayer.h"
#include "simulation/CommandStartGame.h"
#include "simulation/CommandTutorial.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/PlayerData.h"
#include "simulation/PlayerMove.h"
#include "simulation/TutorialManager.h"

namespace sim {

// A start order that arrives once the state is past Warmup is dropped. The test compares enum
// values, so it depends on the order in which QGameplayState declares its states.
void CommandStartGame::Execute(Frame& f) {
    GamePlay* gamePlay = f.TryGetSingleton<GamePlay>();
    if (!gamePlay || f.Global->GamePlayState > QGameplayState::Warmup) return;
    gamePlay->StartMatch(f, GameStartCountSec, EndTimeTotalSecond);
}

// Any state up to and including FinishWait goes straight to Finished; a later one is left alone.
void CommandEndGame::Execute(Frame& f) {
    GamePlay* gamePlay = f.TryGetSingleton<GamePlay>();
    if (!gamePlay || f.Global->GamePlayState > QGameplayState::FinishWait) return;
    gamePlay->SetState(f, QGameplayState::Finished);
}

void CommandRemovePlayer::Execute(Frame& f) {
    EntityRef slotEntity{};
    PlayerData* slot = nullptr;
    // Returning false ends the walk, so the first slot with this PID is taken. An unknown PID
    // leaves slot null and the command has no effect.
    f.ForEach<PlayerData>([&](EntityRef entity, PlayerData& data) {
        if (data.PID != PID) return true;
        slotEntity = entity;
        slot = &data;
        return false;
    });
    if (!slot) return;
    // The report has to go out before Reset, because the agent is found through the slot's
    // AgentEntity.
    if (Agent* agent = f.TryGet<Agent>(slot->AgentEntity); agent && !agent->IsDied())
        GamePlay::SendPlayerAction(f, agent->SelfEntity, agent->PID, "0", QActionType::Died);
    slot->Reset(f, slotEntity);
}

// The choice is fixed at compile time. Since a cheat changes simulated state, all peers of a match
// need the same setting.
void CommandCheat::Execute(Frame& f) {
    if constexpr (kDeveloperCheats) Apply(f);
}

void CommandCheat::Apply(Frame& f) const {
    switch (cheatType) {
        case QCheatCommandType::KillOther_All:
            // Spares the agent named by Entity and agents that are neither Player nor AI. If
            // Entity matches no agent, nobody is spared.
            f.ForEach<Agent>([&](EntityRef, Agent& agent) {
                if (agent.SelfEntity == Entity) return;
                if (agent.AgentType == QAgentType::Player || agent.AgentType == QAgentType::AI)
                    agent.ForceDie(f);
            });
            break;
        case QCheatCommandType::SelfKill:
            if (Agent* agent = f.TryGet<Agent>(Entity)) agent->ForceDie(f);
            break;
        // This is a toggle, so a second command switches the mode off again.
        case QCheatCommandType::AutoAttack:
            if (Agent* agent = f.TryGet<Agent>(Entity)) agent->IsAutoAttackMode = !agent->IsAutoAttackMode;
            break;
        default:
            break;
    }
}

// For " +12,3" the piece is " +12", trimming leaves "+12", the plus is taken off and the result is
// 12. Without a comma the whole text is the piece.
std::optional<int16_t> CommandPlayerAction::ParseItemIndex(std::string_view value) {
    std::string_view piece = value.substr(0, value.find(','));
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!piece.empty() && isSpace(piece.front()))
        piece.remove_prefix(1);
    while (!piece.empty() && isSpace(piece.back()))
        piece.remove_suffix(1);
    // std::from_chars accepts a leading minus but no plus, so the plus is removed by hand and
    // remembered.
    bool plus = false;
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        plus = true;
    }
    // After a plus no second sign may follow; otherwise "+-5" would pass as -5.
    if (piece.empty() || piece.front() == '+' || (plus && piece.front() == '-')) return std::nullopt;
    int32_t number = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    // Checking the end pointer rejects trailing text such as "12a", and the error code catches
    // numbers too large for 32 bits.
    if (error != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
    // 40000 fits the 32-bit number but not the 16-bit result, so it is refused here instead of
    // being cut down by the cast.
    if (number < INT16_MIN || number > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(number);
}

// Only a successful GetItem changes the agent: a value of "7,1" hands it item index 7. A failed
// verdict or another action type still uses up its EventIndex.
void CommandPlayerAction::Execute(Frame& f) {
    // From here on the index counts as applied, whatever follows.
    if (GamePlay::CheckCompleteAction(f, EventIndex, true)) return;
    if (!IsSuccess || ActionType != QActionType::GetItem) return;
    Agent* agent = f.TryGet<Agent>(Entity);
    if (!agent || !Value) return;
    if (std::optional<int16_t> index = ParseItemIndex(*Value)) agent->OnInGameItemChange(f, Entity, *index);
}

// Without a TutorialManager singleton the command does nothing. All fields travel with both types,
// but a click uses only Entity and SetData only the two pause values.
void CommandTutorial::Execute(Frame& f) {
    TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>();
    if (!tutorial) return;
    switch (tutorialCommandType) {
        case TutorialCommandType::ClickAttackBtn:
            tutorial->OnClickAttackButton(f, Entity);
            break;
        case TutorialCommandType::SetData:
            tutorial->SetData(f, PauseCount, PauseDistance);
            break;
        default:
            break;
    }
}

void CommandDance::Execute(Frame& f) {
    (void)f.TryGet<PlayerMove>(Entity);
}

}  // namespace sim
