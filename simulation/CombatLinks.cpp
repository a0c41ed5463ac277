#include "simulation/CombatLinks.h"

#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/Frame.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"

namespace sim::combat {

namespace {

bool IsAlive(const Agent& agent) {
    return agent.AgentState == QAgentState::Alive;
}

}  // namespace

CommonDefine& Rules(Frame& f) {
    return f.Run().Common;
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
    Agent* agent = f.TryGet<Agent>(target);
    if (!agent || !IsAlive(*agent)) return;
    SetDamage(f, target, attacker, FP::FromInt(damage), false);
}

void SetDamage(Frame& f, EntityRef target, EntityRef attacker, FP damage, bool isRestrictedArea) {
    Agent* agent = f.TryGet<Agent>(target);
    if (!agent || !IsAlive(*agent)) return;
    agent->HP -= damage;
    if (agent->CurrTotalHP() <= FP::Zero) {
        agent->AgentState = QAgentState::Die;
        if (agent->CurrSkill.IsUseSkill())
            agent->CurrSkill.EndInGameSkill(f, target, EntityRef::None, QSkillEndTypes::Die);
        return;
    }
    f.Events.PlayerHitBall(target, attacker, isRestrictedArea);
    agent->AttackWatingTime = FP::Zero;
    agent->AttackCoolTime = FP::Zero;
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
    move.UnableControllTimer = time;
    move.ControllType = type;
}

void SetSkillSpeedUp(Frame& f, PlayerMove& move, FP value) {
    (void)f;
    move.SkillUseSpeedUpValue = value;
}

void PlayerSuperJump(Frame& f, PlayerMove& move, FP impulse) {
    (void)f, (void)impulse;
    move.IsSuperJump = true;
}

void SetForceMove(Frame& f, PlayerMove& move, FPVector3 from, FPVector3 to, FP time) {
    (void)f;
    move.ForceMoveStartPos = from;
    move.ForceMoveDestPos = to;
    move.ForceMoveTime = time;
    move.ControllType = QPlayerControllType::ForceMove;
}

void TeleportPlayerToClosestRoom(Frame& f, PlayerMove& move) {
    (void)f, (void)move;
}

void CheckAttackRangeToBall(Frame& f, EntityRef bot, FPVector3 botPos, const Ball& ball, FPVector3 ballPos,
                            bool willCollide) {
    (void)f, (void)bot, (void)botPos, (void)ball, (void)ballPos, (void)willCollide;
}

EntityRef BotFindTarget(Frame& f, EntityRef bot, uint8_t roomId) {
    for (EntityRef agent : RoomCheck::GetRoomPlayers(f, roomId))
        if (agent != bot) return agent;
    return EntityRef::None;
}

}  // namespace sim::combat
