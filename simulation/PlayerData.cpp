/*
 * Fills and clears the record of one player slot. Reset keeps PlayerRef, while Deinitialize clears
 * it but leaves AgentEntity and PID as they are.
 */
#include "simulation/PlayerData.h"

#include "simulation/Frame.h"
#include "simulation/RuntimePlayer.h"

namespace sim {

void PlayerData::Initialize(Frame& f, int32_t player, EntityRef agentEntity, const RuntimePlayer* data,
                            QPlayerState state) {
    (void)f;
    PlayerRef = PlayerSlot{player};
    State = state;
    AgentEntity = agentEntity;
    DisconnectTimer = FP::Zero;
    PID = data ? data->PID : 0;
}

void PlayerData::Reset(Frame& f, EntityRef slotEntity) {
    (void)slotEntity;
    // Must come before AgentEntity is cleared below, or the character could not be found.
    if (AgentEntity != EntityRef::None) f.Destroy(AgentEntity);
    State = QPlayerState::None;
    DisconnectTimer = FP::Zero;
    PID = 0;
    AgentEntity = EntityRef::None;
}

void PlayerData::Deinitialize(Frame& f) {
    (void)f;
    State = QPlayerState::None;
    PlayerRef = PlayerSlot{};
    DisconnectTimer = FP::Zero;
}

}  // namespace sim
