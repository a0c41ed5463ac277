// The join-data arrival and spawning operations of GamePlay. The state machine's part (the move to
// Warmup on the first join data) is here; spawning the characters and the bots is filled in with the
// player slots.
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/PlayerData.h"
#include "simulation/RuntimePlayer.h"

namespace sim {

void GamePlay::PlayerDataSet(Frame& f, int32_t player) {
    const QGameplayState state = f.Global->GamePlayState;
    if (state == QGameplayState::None || state == QGameplayState::WaitingForPlayers) {
        StateTimer = FP::_1;
        SetState(f, QGameplayState::Warmup);
    }
    const RuntimePlayer* data = f.GetPlayerData(player);
    if (!data) return;
    f.LogError("OnPlayerDataSet=>" + std::to_string(player) + "   PID : " + std::to_string(data->PID));
}

std::optional<EntityRef> GamePlay::SpawnPlayer(Frame& f, const RuntimePlayer& data, int32_t player,
                                               EntityRef playerDataEntity, PlayerData& slot,
                                               QPlayerState state, int32_t aiTypeId, QAgentType agentType,
                                               FP attackRange, int32_t baseAttack) {
    (void)f, (void)data, (void)player, (void)playerDataEntity, (void)slot, (void)state, (void)aiTypeId,
        (void)agentType, (void)attackRange, (void)baseAttack;
    return std::nullopt;
}

void GamePlay::MakeAI(Frame& f, AssetId characterPrototype) {
    (void)f, (void)characterPrototype;
}

void GamePlay::SetPlayerSpawnPosition(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}

}  // namespace sim
