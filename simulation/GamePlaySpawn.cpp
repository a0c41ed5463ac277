// The join-data arrival and spawning operations of GamePlay: a player's join data becomes a character
// on a start point of its room, and the first join data of a match creates the bots.
#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/EntityPrototypeSystem.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/PlayerData.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"
#include "simulation/RuntimePlayer.h"

namespace sim {

// Join data first moves a match that is still in None or WaitingForPlayers on to Warmup, then
// gives the player's slot a character, then tries to create the bots. The state change comes
// before the spawn because SetPlayerSpawnPosition looks for a start point only from Warmup on. It
// also happens when GetPlayerData finds nothing for the index.
void GamePlay::PlayerDataSet(Frame& f, int32_t player) {
    const QGameplayState state = f.Global->GamePlayState;
    if (state == QGameplayState::None || state == QGameplayState::WaitingForPlayers) {
        StateTimer = FP::_1;
        SetState(f, QGameplayState::Warmup);
    }
    const RuntimePlayer* data = f.GetPlayerData(player);
    if (!data) return;
    f.LogError("OnPlayerDataSet=>" + std::to_string(player) + "   PID : " + std::to_string(data->PID));
    // The join data is held by the frame's shared table, which spawning does not change.
    const RuntimePlayer joinData = *data;

    // The callback returns true to go on and false to end the walk at the matching slot. If no
    // slot carries this index, slotEntity stays None.
    EntityRef slotEntity = EntityRef::None;
    f.ForEach<PlayerData>([&](EntityRef entity, PlayerData& slot) {
        if (slot.PlayerRef.Index != player) return true;
        slotEntity = entity;
        return false;
    });
    // A slot that already has an agent is left alone, so join data arriving again for the same
    // player makes no second character.
    if (PlayerData* slot = f.TryGet<PlayerData>(slotEntity); slot && slot->AgentEntity == EntityRef::None) {
        SpawnPlayer(f, joinData, player, slotEntity, slot, QPlayerState::PlayerLoadComplete, 0,
                    QAgentType::Player, f.Run().Common.PlayerAttackRange, 0);
    }
    // This runs whether or not a character was spawned above; MakeAI itself makes sure that the
    // bots are created once.
    MakeAI(f, joinData.CharacterPrototypes);
}

// Returns None, with the slot untouched, when the prototype id is 0 or no entity came out of it.
// Otherwise the entity is initialised, placed and recorded in the slot.
EntityRef GamePlay::SpawnPlayer(Frame& f, const RuntimePlayer& data, int32_t player,
                                EntityRef playerDataEntity, PlayerData* slot, QPlayerState state,
                                int32_t aiTypeId, QAgentType agentType, FP attackRange, int32_t baseAttack) {
    if (data.CharacterPrototypes.Id == 0) return EntityRef::None;
    const EntityRef entity = lockstep::EntityPrototypeSystem::Create(f, data.CharacterPrototypes);
    if (!f.Exists(entity)) return EntityRef::None;
    // Human players come in with type id 0 and get no AIUnit; GamePlaySystem::UpdateAgents sorts
    // its two passes by that component. A prototype that already brings an AIUnit keeps it as it
    // is.
    if (aiTypeId >= 1 && !f.Has<AIUnit>(entity)) {
        AIUnit unit;
        unit.SetData(f, entity, aiTypeId, agentType);
        f.Add<AIUnit>(entity, unit);
    }
    auto record = [&] {
        if (!slot) return;
        slot->PlayerRef = PlayerSlot{player};
        slot->State = state;
        slot->AgentEntity = entity;
        slot->DisconnectTimer = FP::Zero;
        slot->PID = data.PID;
    };
    // Even without a PID the slot records the entity, so PlayerDataSet sees the slot as taken,
    // while MakeAI may still replace the entity in a bot slot. This path ends before placement and
    // raises no PlayerDataSet event.
    if (data.PID == 0) {
        // An inert entity: it takes no part in the match.
        record();
        f.Remove<lockstep::PhysicsCollider3D>(entity);
        f.Remove<lockstep::PhysicsBody3D>(entity);
        f.Remove<PlayerMove>(entity);
        f.Remove<lockstep::CharacterController3D>(entity);
        f.Remove<Agent>(entity);
        return entity;
    }
    if (PlayerMove* move = f.TryGet<PlayerMove>(entity)) move->Initialize(f, player, entity);
    if (Agent* agent = f.TryGet<Agent>(entity))
        agent->Initialize(f, entity, playerDataEntity, data, agentType, attackRange, baseAttack);
    // Placement reads the agent's RoomID, so it has to follow Agent::Initialize.
    SetPlayerSpawnPosition(f, entity, f.TryGet<Agent>(entity), f.TryGet<PlayerMove>(entity));
    record();
    f.Events.PlayerDataSet(entity, PlayerSlot{player});
    return entity;
}

// Hands the rows of ListAI to the free bot slots in walk order. With 3 rows and 5 free slots the
// first three slots are filled and the walk stops at the next one; with 3 rows and 2 slots the
// last row goes unused.
void GamePlay::MakeAI(Frame& f, AssetId characterPrototype) {
    const GamePlaySettings* settings = f.Assets.GamePlaySettings(f.RuntimeConfig().GamePlaySettings);
    // The flag is set only once there are settings and a non-empty list, so until then each later
    // join tries again.
    if (isAICreated || !settings || settings->ListAI.empty()) return;
    isAICreated = true;
    f.LogError("MakeAI >> " + std::to_string(settings->ListAI.size()));
    size_t row = 0;
    f.ForEach<PlayerData>([&](EntityRef slotEntity, PlayerData& slot) {
        if (row >= settings->ListAI.size()) return false;
        // Indexes from AI_REF_VALUE up are the bot slots, and a PID above 0 marks one that is
        // already occupied.
        if (slot.PlayerRef.Index < AI_REF_VALUE || slot.PID > 0) return true;
        // The slot's old entity has to go first, because SpawnPlayer overwrites AgentEntity and
        // nothing in the slot would lead to it any more.
        if (slot.AgentEntity != EntityRef::None) f.Destroy(slot.AgentEntity);
        const AIData& ai = settings->ListAI[row];
        RuntimePlayer data;
        data.CharacterPrototypes = characterPrototype;
        data.PID = ai.PID;
        data.SkillData = ai.skillInfo;
        data.StartRoomID = ai.RoomStartIndex;
        data.HP = ai.HP;
        SpawnPlayer(f, data, slot.PlayerRef.Index, slotEntity, &slot, QPlayerState::None, ai.AITypeID,
                    ai.AgentType, ai.DefaultDefenseRange, ai.ATK);
        // The row advances even if SpawnPlayer returned None, so a failed spawn uses up its row.
        ++row;
        return true;
    });
}

// Returns true only if a start point was used. Without an agent, a movement component or a
// transform nothing is changed; without a usable start point the entity is put at (0, 2, 0) with
// no rotation.
bool GamePlay::SetPlayerSpawnPosition(Frame& f, EntityRef entity, Agent* agent, PlayerMove* movement) {
    Transform3D* transform = f.TryGet<Transform3D>(entity);
    if (!agent || !movement || !transform) return false;
    FPVector3 position{FP::Zero, FP::_2, FP::Zero};
    lockstep::FPQuaternion rotation = lockstep::FPQuaternion::Identity;
    bool used = false;
    // The comparison relies on the order of QGameplayState: the values from Warmup up are those
    // that use start points.
    if (f.Global->GamePlayState >= QGameplayState::Warmup) {
        const uint8_t room = agent->RoomID;
        const EntityRef point = f.Run().IsTutorialMatch
                                    ? RoomCheck::GetTutorialPlayerSpawnPointEntity(f, room, *agent)
                                    : RoomCheck::GetRandomPlayerSpawnPointEntity(f, room);
        if (const Transform3D* spawn = f.TryGetConst<Transform3D>(point)) {
            position = spawn->Position;
            rotation = spawn->Rotation;
            agent->SetSpawnPoint(room, point);
            movement->RespawnInit(f, entity, position, rotation, true);
            used = true;
        }
    }
    transform->Position = position;
    transform->Rotation = rotation;
    return used;
}

}  // namespace sim
