#pragma once
// What the combat rules (balls, skills, the restricted area) call of the characters: the agents'
// damage and defence, the player movement's effects and the bots' reactions, each one narrow call.
// The bots' reactions answer as a match without bot rules would (no reaction; the first other agent
// of the room as the next target) until those rules join the simulation.

#include <cstdint>
#include <utility>

#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

class Frame;
struct CommonDefine;
struct Agent;
struct Ball;
struct PlayerMove;

namespace combat {

// The rule constants the combat rules read (the run's CommonDefine).
CommonDefine& Rules(Frame& f);

// ---- Agents ----

bool IsAutoAttack(const Agent& agent);
bool IsUseSkill(const Agent& agent);
FP GetSkillValue2FP(const Agent& agent);
// The return of a ball by a defending agent; the skill type that shapes the next flight.
QSkillTypes PlayAttack(Frame& f, Agent& agent, EntityRef ball, FPVector3 ballPosition);
// A ball's damage to an agent (HitBall) and any damage (SetDamage).
void HitBall(Frame& f, EntityRef target, EntityRef attacker, int32_t damage);
void SetDamage(Frame& f, EntityRef target, EntityRef attacker, FP damage, bool isRestrictedArea);
// The attacker's ball damage: its attack damage, plus the shock-wave extra when the roll fires.
int32_t GetFinalDamage(Frame& f, Agent& attacker);
// The shock-wave roll alone: whether it fired and the extra damage.
std::pair<bool, int32_t> GetAdditionalDamage_ShockWave(Frame& f, Agent& attacker);
// Whether the agent's item record carries a shock-wave effect.
bool HasShockWaveItem(Frame& f, const Agent& agent);

// ---- Player movement ----

void SetUnableControl(Frame& f, PlayerMove& move, FP time, QPlayerControllType type);
void SetSkillSpeedUp(Frame& f, PlayerMove& move, FP value);
void PlayerSuperJump(Frame& f, PlayerMove& move, FP impulse);
void SetForceMove(Frame& f, PlayerMove& move, FPVector3 from, FPVector3 to, FP time);
void TeleportPlayerToClosestRoom(Frame& f, PlayerMove& move);

// ---- Bots ----

// The bot's reaction to the ball flying at it.
void CheckAttackRangeToBall(Frame& f, EntityRef bot, FPVector3 botPos, const Ball& ball, FPVector3 ballPos,
                            bool willCollide);
// The target a bot sends a returned ball to.
EntityRef BotFindTarget(Frame& f, EntityRef bot, uint8_t roomId);

}  // namespace combat
}  // namespace sim
