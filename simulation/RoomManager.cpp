// The ball rooms: one ball per room that needs one, stepped every tick of the active match, and the
// hits the balls deal.
#include "simulation/RoomManager.h"

#include <span>
#include <vector>

#include "platform/lockstep/EntityPrototypeSystem.h"
#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/ItemManager.h"
#include "simulation/RoomCheck.h"

namespace sim {

namespace {

// The local test mode with a round-check value at most `limit`.
bool IsLocalTest(const CommonDefine& rules, int32_t limit) {
    // In a local game a TestRoundCheck of 1 passes limit 1 but not 0: hits deal no damage while
    // Update still sweeps the rooms. A value of 0 passes both, which stops the sweep too.
    return rules.IsLocalClientGame && rules.TestRoundCheck <= limit;
}

}  // namespace

void RoomManager::Initialize(Frame& f) {
    RoomCheck::Initialize(f);
    RoomCheck::InitRoomInfo(f);
    RoomCheck::Registry(f).ForEachRoomId([&](uint8_t room) { CreateBall(f, room); });
}

void RoomManager::Update(Frame& f) {
    // Balls step before the sweep, so need and listing are read after this tick's ball movement.
    BallUpdate(f);
    const CommonDefine& rules = f.Run().Common;
    if (IsLocalTest(rules, 0)) return;
    RoomCheck::Registry(f).ForEachRoomId([&](uint8_t room) {
        const bool need = RoomCheck::CheckRoomNeedBall(f, room);
        const bool listed = RoomCheck::IsAliveRoomBalls(f, room);
        if (listed && !need)
            DeleteRoomBall(f, room);
        else if (!listed && need)
            CreateRoomBall(f, room);
    });
}

void RoomManager::Deinitialize(Frame& f) {
    RoomCheck::Deinitialize(f);
}

void RoomManager::BallUpdate(Frame& f) {
    f.ForEach<Ball>([&](EntityRef, Ball& ball) { ball.Update(f); });
}

EntityRef RoomManager::CreateBall(Frame& f, uint8_t roomID) {
    const DynamicCreateObject* objects =
        f.Assets.DynamicCreateObject(f.RuntimeConfig().DynamicCreateObjectRef);
    if (!objects || objects->BallPrototype == AssetId{}) return EntityRef::None;
    const EntityRef entity = lockstep::EntityPrototypeSystem::Create(f, objects->BallPrototype);
    if (entity == EntityRef::None) return entity;
    if (Ball* ball = f.TryGet<Ball>(entity)) ball->Initialize(f, entity, roomID);
    return entity;
}

void RoomManager::CreateRoomBall(Frame& f, uint8_t roomID) {
    const EntityRef ball = CreateBall(f, roomID);
    // A ball that could not be made is not listed, so no None entry gets in from here and a later
    // Update can try again.
    if (ball != EntityRef::None) RoomCheck::AddRoomBall(f, roomID, ball);
}

void RoomManager::DeleteRoomBall(Frame& f, uint8_t roomID) {
    const std::span<const EntityRef> listed = RoomCheck::GetListRoomBall(f, roomID);
    // GetListRoomBall gives only a view, so the handles are copied first: a change to the room's
    // list during Destroy cannot disturb this loop.
    const std::vector<EntityRef> balls(listed.begin(), listed.end());
    for (auto it = balls.rbegin(); it != balls.rend(); ++it)
        if (*it != EntityRef::None) f.Destroy(*it);
    RoomCheck::ClearBalls(f, roomID);
}

void RoomManager::DeleteAndCreate(Frame& f, EntityRef ball, uint8_t roomID) {
    if (ball != EntityRef::None) {
        // Unlisted before it is destroyed, so the list keeps no handle to a removed entity.
        RoomCheck::RemoveRoomBall(f, roomID, ball);
        f.Destroy(ball);
    }
    // Need is asked after the old ball has left the list. Local test at limit 0 makes a new ball
    // regardless, since Update skips its sweep in that mode.
    if (RoomCheck::CheckRoomNeedBall(f, roomID) || IsLocalTest(f.Run().Common, 0)) CreateRoomBall(f, roomID);
}

bool RoomManager::HitBall(Frame& f, uint8_t roomID, EntityRef ball, EntityRef target, EntityRef killer,
                          int32_t damage) {
    const CommonDefine& rules = f.Run().Common;
    if (!IsLocalTest(rules, 1) && f.Has<Agent>(target) && f.TryGetSingleton<GamePlay>()) {
        // The damage argument counts only when killer has no Agent; otherwise the attacker's own
        // final damage replaces it.
        if (Agent* attacker = f.TryGet<Agent>(killer)) damage = attacker->GetFinalDamage(f).Value;
        if (Agent* agent = f.TryGet<Agent>(target)) agent->HitBall(f, target, killer, damage);
    }
    // Looked up after the damage, so IsDied tells the outcome of this hit.
    const Agent* hit = f.TryGet<Agent>(target);
    // In a non-local game with IsBallSpawnOnDeath set, an agent that survives leaves the ball in
    // play. A dead agent, or a target without an Agent, goes on to the replacement below.
    if (!rules.IsLocalClientGame && rules.IsBallSpawnOnDeath && hit && !hit->IsDied()) return false;
    DeleteAndCreate(f, ball, roomID);
    return true;
}

bool RoomManager::HitBall_Conditional(Frame& f, uint8_t roomID, EntityRef ball, EntityRef target,
                                      EntityRef killer) {
    (void)roomID, (void)ball;
    if (IsLocalTest(f.Run().Common, 1) || target == EntityRef::None) return false;
    if (!f.Has<Agent>(target)) return false;
    Agent* attacker = f.TryGet<Agent>(killer);
    if (!attacker || !f.TryGetSingleton<GamePlay>() || !f.TryGetSingleton<ItemManager>()) return false;
    // The item check comes before the shock wave roll, so an attacker without such an item never
    // reaches it.
    if (!ItemManager::ContainsType_InGameItemInfo(attacker->IngameItemInfo,
                                                  QItemTargetValueType::ShockWaveDamage))
        return false;
    const Agent::Damage roll = attacker->GetAdditionalDamage_ShockWave(f);
    if (!roll.IsShockWave) return false;
    if (Agent* agent = f.TryGet<Agent>(target)) agent->HitBall(f, target, killer, roll.Value);
    return true;
}

bool RoomManager::CheckHitBall(Frame& f, FPVector3 playerPos, Agent* agent) {
    if (!agent) return false;
    for (EntityRef entry : RoomCheck::GetListRoomBall(f, agent->RoomID)) {
        Ball* ball = f.TryGet<Ball>(entry);
        if (!ball || ball->TargetEntity != agent->SelfEntity) continue;
        Transform3D* transform = f.TryGet<Transform3D>(entry);
        // The first ball aimed at the agent settles the answer, even when it is false; returning
        // at once also means the list view is not read again after the hit.
        return transform && ball->CheckHitBall(f, playerPos, *transform, *agent);
    }
    return false;
}

}  // namespace sim
