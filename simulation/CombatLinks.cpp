#include "simulation/CombatLinks.h"

#include <algorithm>

#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/BallSpawnPoint.h"
#include "simulation/CommonDefine.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomInfo.h"

namespace sim::combat {

namespace {

bool IsAlive(const Agent& agent) {
    return agent.AgentState == QAgentState::Alive;
}

}  // namespace

CombatRules& Rules(Frame& f) {
    return f.Context().RunState<CombatRules>();
}

void LoadRules(Frame& f, const GamePlaySettings& settings) {
    CombatRules& r = Rules(f);
    r.PlayerAttackRange = settings.DefenseRange;
    r.BallBaseRotSpeed = settings.BallBaseRotSpeed;
    r.BallRotAddSpeed = settings.BallRotAddSpeed;
    r.BallBaseSpeed = settings.BallBaseSpeed;
    r.BallAddSpeed = settings.BallAddSpeed;
    r.BallTimeAddSpeed = settings.BallTimeAddSpeed;
    r.BallMaxSpeed = settings.BallMaxSpeed;
    r.BallMinSpeed = settings.BallMinSpeed;
    r.BallDefaultDamage = settings.BallDefaultDamage;
    r.IsBallSpawnOnDeath = settings.IsBallSpawnOnDeath;
    r.BallSpawnTime = r.MillisecondsToTime(settings.BallSpawnTimeMS);
    if (r.BallSpawnTime <= FP::Zero) r.BallSpawnTime = FP::_1;
    const FP range = r.PlayerAttackRange * FP::FromRaw(98304);  // 1.5
    r.BallRangeDirectionSquare = range * range;
    r.BallRadius = settings.BallRadius;
    // The room and character constants as the rule set-up computed them.
    const CommonDefine& common = f.Run().Common;
    if (common.OriPlayerRadius > FP::Zero) r.OriPlayerRadius = common.OriPlayerRadius;
    r.RoomOneSideLenght = common.RoomOneSideLenght;
    r.RoomSideGap = common.RoomSideGap;
    r.GroundLayerMask = common.GroundLayerMask;
    r.IsLocalClientGame = common.IsLocalClientGame;
    r.TestRoundCheck = common.TestRoundCheck;
    r.RoomGroups = settings.ListRoomGroupData;
    r.PlayerHitRadius = r.OriPlayerRadius;
    r.PlayerHitRadiusSquare = r.OriPlayerRadius * r.OriPlayerRadius;
}

uint8_t RoomMax(Frame& f) {
    uint8_t max = 0;
    f.ForEach<RoomInfo>([&](EntityRef, RoomInfo& room) { max = std::max(max, room.RoomID); });
    return max;
}

EntityRef GetRoomInfoEntity(Frame& f, uint8_t roomId) {
    EntityRef found = EntityRef::None;
    f.ForEach<RoomInfo>([&](EntityRef e, RoomInfo& room) {
        if (room.RoomID != roomId) return true;
        found = e;
        return false;
    });
    return found;
}

std::vector<std::pair<uint8_t, EntityRef>> RoomEntities(Frame& f) {
    std::vector<std::pair<uint8_t, EntityRef>> rooms;
    f.ForEach<RoomInfo>([&](EntityRef e, RoomInfo& room) { rooms.emplace_back(room.RoomID, e); });
    std::stable_sort(rooms.begin(), rooms.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return rooms;
}

EntityRef GetBallSpawnPoint(Frame& f, uint8_t roomId) {
    EntityRef found = EntityRef::None;
    f.ForEach<BallSpawnPoint>([&](EntityRef e, BallSpawnPoint& point) {
        if (point.RoomID != roomId) return true;
        found = e;
        return false;
    });
    return found;
}

std::vector<EntityRef> GetRoomPlayers(Frame& f, uint8_t roomId) {
    std::vector<EntityRef> agents;
    f.ForEach<Agent>([&](EntityRef e, Agent& agent) {
        if (agent.RoomID == roomId && !agent.IsDied() && !f.IsDestroyPending(e)) agents.push_back(e);
    });
    return agents;
}

int32_t GetAliveRoomAgents(Frame& f, uint8_t roomId, bool checkTeam) {
    int32_t count = 0;
    bool monster = false;
    f.ForEach<Agent>([&](EntityRef e, Agent& agent) {
        if (agent.RoomID != roomId || !IsAlive(agent) || f.IsDestroyPending(e)) return;
        if (checkTeam && agent.AgentType == QAgentType::Monster) {
            monster = true;
            return;
        }
        ++count;
    });
    return count + (monster ? 1 : 0);
}

bool CheckRoomNeedBall(Frame& f, uint8_t roomId) {
    return GetAliveRoomAgents(f, roomId, true) > 1;
}

std::vector<EntityRef> GetListRoomBall(Frame& f, uint8_t roomId) {
    std::vector<EntityRef> balls;
    f.ForEach<Ball>([&](EntityRef e, Ball& ball) {
        if (ball.RoomID == roomId && ball.IsActiveBall && !f.IsDestroyPending(e)) balls.push_back(e);
    });
    return balls;
}

Ball* GetRoomBall(Frame& f, uint8_t roomId, EntityRef target, bool isTarget) {
    for (EntityRef e : GetListRoomBall(f, roomId)) {
        Ball* ball = f.TryGet<Ball>(e);
        if (!ball) continue;
        if (target == EntityRef::None || (ball->TargetEntity == target) == isTarget) return ball;
    }
    return nullptr;
}

Ball* GetRoomBall(Frame& f, uint8_t roomId) {
    for (EntityRef e : GetListRoomBall(f, roomId)) {
        Ball* ball = f.TryGet<Ball>(e);
        if (ball && ball->TargetEntity != EntityRef::None) return ball;
    }
    return nullptr;
}

EntityRef FindClosestPointOnLine(Frame& f, FPVector3 startPos, FPVector3 camDir, EntityRef prevTarget,
                                 uint8_t roomId) {
    const CombatRules& r = Rules(f);
    startPos.Y += r.OriPlayerRadius;
    camDir.Y = FP::Zero;
    camDir = camDir.Normalized();
    EntityRef result = EntityRef::None;
    FP best{};
    for (EntityRef agent : GetRoomPlayers(f, roomId)) {
        if (agent == prevTarget) continue;
        const Transform3D* transform = f.TryGet<Transform3D>(agent);
        if (!transform) continue;
        FPVector3 point = transform->Position;
        point.Y += r.OriPlayerRadius;
        const FP t =
            lockstep::FPMath::Clamp(FPVector3::Dot(point - startPos, camDir), FP::Zero, FP::FromInt(10000));
        const FP distance = FPVector3::DistanceSquared(point, startPos + camDir * t);
        if (result == EntityRef::None || distance < best) {
            best = distance;
            result = agent;
        }
    }
    return result;
}

bool IsUseSkill(const Agent& agent) {
    return agent.CurrSkill.IsUseSkill();
}

bool IsAutoAttack(const Agent& agent) {
    return agent.IsAutoAttackMode || agent.CurrSkill.IsAutoAttack();
}

FP GetSkillValue2FP(const Agent& agent) {
    return agent.CurrSkill.CurrSkillInfo.GetValue2toFP();
}

QSkillTypes PlayAttack(Frame& f, Agent& agent, EntityRef ball, FPVector3 ballPosition) {
    agent.AttackWatingTime = FP::Zero;
    agent.AttackCoolTime = FP::Zero;
    if (!agent.CurrSkill.IsUseSkill()) {
        f.Events.PlayerAttack(agent.SelfEntity, QAttackState::Attack, ball, ballPosition);
        return QSkillTypes::None;
    }
    const QSkillTypes type = agent.CurrSkill.SkillType();
    switch (type) {
        case QSkillTypes::ForceField:
            agent.CurrSkill.ShotInGameSkill(f, agent.SelfEntity, ball);
            break;
        case QSkillTypes::RagingDeflect:
        case QSkillTypes::CalmingDeflect:
        case QSkillTypes::FlashCounter:
            agent.CurrSkill.EndInGameSkill(f, agent.SelfEntity, ball, QSkillEndTypes::Action);
            break;
        case QSkillTypes::Freeze:
        case QSkillTypes::Pull:
            agent.CurrSkill.EndInGameSkill(f, agent.SelfEntity, ball, QSkillEndTypes::Action);
            f.Events.PlayerAttack(agent.SelfEntity, QAttackState::Attack, ball, ballPosition);
            break;
        default:
            break;
    }
    return type;
}

void HitBall(Frame& f, EntityRef target, EntityRef attacker, int32_t damage) {
    if (Agent* agent = f.TryGet<Agent>(target)) agent->HitBall(f, target, attacker, damage);
}

void SetDamage(Frame& f, EntityRef target, EntityRef attacker, FP damage, bool isRestrictedArea) {
    if (Agent* agent = f.TryGet<Agent>(target))
        agent->SetDamage(f, target, attacker, damage, isRestrictedArea);
}

std::pair<bool, int32_t> GetAdditionalDamage_ShockWave(Frame& f, Agent& attacker) {
    const int32_t draw = f.RNG().Next(1, 101);
    if (attacker.AttackDamage_ShockWave_Probability >= draw)
        return {true, attacker.AttackDamage_ShockWave_Additional};
    return {false, 0};
}

int32_t GetFinalDamage(Frame& f, Agent& attacker) {
    const auto [fired, extra] = GetAdditionalDamage_ShockWave(f, attacker);
    return fired ? attacker.AttackDamage + extra : attacker.AttackDamage;
}

bool HasShockWaveItem(Frame& f, const Agent& agent) {
    (void)f;
    for (const ItemEffect& effect : agent.IngameItemInfo.itemEffectGroup.groupArray)
        if (effect.type == QItemTargetValueType::ShockWaveDamage && effect.id != 0) return true;
    return false;
}

void SetUnableControl(Frame& f, PlayerMove& move, FP time, QPlayerControllType type) {
    (void)f;
    move.SetUnalbeControll(time, type);
}

void SetSkillSpeedUp(Frame& f, PlayerMove& move, FP value) {
    move.SetSkillSpeedUp(f, value);
}

void PlayerSuperJump(Frame& f, PlayerMove& move, FP impulse) {
    (void)f, (void)impulse;
    move.IsSuperJump = true;
}

void SetForceMove(Frame& f, PlayerMove& move, FPVector3 from, FPVector3 to, FP time) {
    (void)f;
    move.SetForceMove(time, from, to);
}

void TeleportPlayerToClosestRoom(Frame& f, PlayerMove& move) {
    move.TelelportPlayerToClosestRoom(f);
}

void CheckAttackRangeToBall(Frame& f, EntityRef bot, FPVector3 botPos, const Ball& ball, FPVector3 ballPos,
                            bool willCollide) {
    AIUnit* unit = f.TryGet<AIUnit>(bot);
    Agent* agent = f.TryGet<Agent>(bot);
    if (unit && agent) unit->CheckAttackRangeToBall(f, botPos, *agent, ball, ballPos, willCollide);
}

EntityRef BotFindTarget(Frame& f, EntityRef bot, uint8_t roomId) {
    AIUnit* unit = f.TryGet<AIUnit>(bot);
    return unit ? unit->FindTarget(f, roomId) : EntityRef::None;
}

}  // namespace sim::combat
