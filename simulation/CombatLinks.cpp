/*
 * Turns each call of the combat rules into one call on an Agent, PlayerMove or AIUnit, adapting
 * argument order and result types on the way. Calls that take an entity look the component up
 * first and do nothing, or answer None, when it is absent. Calls that take a reference rely on the
 * caller to have found the component.
 */
#include "simulation/CombatLinks.h"

#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/CharacterLinks.h"
#include "simulation/Frame.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"

namespace sim::combat {

CommonDefine& Rules(Frame& f) {
    return f.Run().Common;
}

bool IsUseSkill(const Agent& agent) {
    return agent.IsUseSkill();
}

bool IsAutoAttack(const Agent& agent) {
    return agent.IsAutoAttack();
}

// Reads the value from the info of the agent's current skill, so the result changes when CurrSkill
// does.
FP GetSkillValue2FP(const Agent& agent) {
    return agent.CurrSkill.CurrSkillInfo.GetValue2toFP();
}

QSkillTypes PlayAttack(Frame& f, Agent& agent, EntityRef ball, FPVector3 ballPosition) {
    return static_cast<QSkillTypes>(agent.PlayAttack(f, ball, ballPosition));
}

// A target that has no Agent takes no damage, and the caller is not told.
void HitBall(Frame& f, EntityRef target, EntityRef attacker, int32_t damage) {
    if (Agent* agent = f.TryGet<Agent>(target)) agent->HitBall(f, target, attacker, damage);
}

void SetDamage(Frame& f, EntityRef target, EntityRef attacker, FP damage, bool isRestrictedArea) {
    if (Agent* agent = f.TryGet<Agent>(target))
        agent->SetDamage(f, target, attacker, damage, isRestrictedArea);
}

// Makes the roll through the agent and repacks its Damage as a plain pair, so that callers need
// not know Agent's nested type.
std::pair<bool, int32_t> GetAdditionalDamage_ShockWave(Frame& f, Agent& attacker) {
    const Agent::Damage roll = attacker.GetAdditionalDamage_ShockWave(f);
    return {roll.IsShockWave, roll.Value};
}

int32_t GetFinalDamage(Frame& f, Agent& attacker) {
    return attacker.GetFinalDamage(f).Value;
}

// Looks only at the item's effects and makes no roll.
bool HasShockWaveItem(Frame& f, const Agent& agent) {
    (void)f;
    return links::ContainsType(agent.IngameItemInfo.itemEffectGroup, QItemTargetValueType::ShockWaveDamage);
}

void SetUnableControl(Frame& f, PlayerMove& move, FP time, QPlayerControllType type) {
    (void)f;
    move.SetUnalbeControll(time, type);
}

void SetSkillSpeedUp(Frame& f, PlayerMove& move, FP value) {
    move.SetSkillSpeedUp(f, value);
}

// The launch acts on the entity stored in SelfEntity, so that field must already name the owner of
// this PlayerMove.
void PlayerSuperJump(Frame& f, PlayerMove& move, FP impulse) {
    move.PlayerSuperJump(f, move.SelfEntity, impulse);
}

// The time comes last here but first in PlayerMove's own call.
void SetForceMove(Frame& f, PlayerMove& move, FPVector3 from, FPVector3 to, FP time) {
    (void)f;
    move.SetForceMove(time, from, to);
}

void TeleportPlayerToClosestRoom(Frame& f, PlayerMove& move) {
    move.TelelportPlayerToClosestRoom(f);
}

// A bot needs both its AIUnit and its Agent to react; with either one missing the ball is ignored.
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
