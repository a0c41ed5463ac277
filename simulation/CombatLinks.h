#pragma once
// What the combat rules (balls, skills, the restricted area) call of their neighbours: the ball and
// room constants, the rooms' agents and balls, the agents' damage and defence, the player movement's
// effects and the bots' reactions. Each call is one narrow function so that it can be pointed at its
// owner's rule when that rule joins the simulation; until then it answers from the frame's
// components directly (rooms by their RoomInfo, lists by walking the components in storage order,
// damage as hit points taken with an elimination at zero).

#include <cstdint>
#include <utility>
#include <vector>

#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"
#include "simulation/RoomGroupData.h"

namespace sim {

class Frame;
class GamePlaySettings;
struct Agent;
struct Ball;
struct PlayerMove;

namespace combat {

// The ball and room constants, under the names of the simulation's CommonDefine; made for each run
// from that run's settings.
struct CombatRules {
    FP PercentPerThousand = FP::FromRaw(65);
    FP BallRadius = FP::_0_5;
    FP BallBaseRotSpeed = FP::FromRaw(16384);
    FP BallRotAddSpeed = FP::FromRaw(16384);
    FP BallBaseSpeed = FP::_10;
    FP BallAddSpeed = FP::_5;
    FP BallTimeAddSpeed = FP::_10;
    FP BallMaxSpeed = FP::FromInt(200);
    FP BallMinSpeed = FP::_10;
    bool IsBallSpawnOnDeath = true;
    FP BallSpawnTime = FP::_3;
    FP BallRangeDirectionSquare = FP::FromInt(36);
    int32_t BallDefaultDamage = 10;
    FP OriPlayerRadius = FP::FromRaw(61014);  // 0.931
    FP PlayerHitRadius = FP::FromRaw(61014);
    FP PlayerHitRadiusSquare = FP::FromRaw(61014) * FP::FromRaw(61014);
    FP PlayerAttackRange = FP::FromInt(4);
    FP RoomOneSideLenght = FP::FromInt(40);
    FP RoomSideGap = FP::_3;
    int32_t GroundLayerMask = -1;
    bool IsLocalClientGame = false;
    int32_t TestRoundCheck = 0;
    // The match's room groups (which rooms may start the restricted area).
    std::vector<RoomGroupData> RoomGroups;

    // A whole number of milliseconds as the settings' rule time (ms times raw 65).
    FP MillisecondsToTime(int32_t ms) const { return PercentPerThousand * ms; }
};

CombatRules& Rules(Frame& f);
// Fills the ball constants from the settings (the defence range first, then the ball values).
void LoadRules(Frame& f, const GamePlaySettings& settings);

// ---- Rooms ----

// The largest room id of the match.
uint8_t RoomMax(Frame& f);
EntityRef GetRoomInfoEntity(Frame& f, uint8_t roomId);
// The room entities in registry order (ascending room id) with their ids.
std::vector<std::pair<uint8_t, EntityRef>> RoomEntities(Frame& f);
EntityRef GetBallSpawnPoint(Frame& f, uint8_t roomId);
// The room's agents that are not eliminated.
std::vector<EntityRef> GetRoomPlayers(Frame& f, uint8_t roomId);
// The room's living agents; with checkTeam the monsters count as one.
int32_t GetAliveRoomAgents(Frame& f, uint8_t roomId, bool checkTeam);
// Whether the room holds more than one living side.
bool CheckRoomNeedBall(Frame& f, uint8_t roomId);
// The room's active balls in storage order.
std::vector<EntityRef> GetListRoomBall(Frame& f, uint8_t roomId);
// The first ball of the room whose aim at target equals isTarget.
Ball* GetRoomBall(Frame& f, uint8_t roomId, EntityRef target, bool isTarget);
// The first ball of the room that chases somebody.
Ball* GetRoomBall(Frame& f, uint8_t roomId);
// The agent of the room, prevTarget excepted, nearest to the horizontal ray from startPos (raised
// by the player radius) along camDir.
EntityRef FindClosestPointOnLine(Frame& f, FPVector3 startPos, FPVector3 camDir, EntityRef prevTarget,
                                 uint8_t roomId);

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
