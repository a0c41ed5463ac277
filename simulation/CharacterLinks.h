#pragma once
// What the character rules (Agent and PlayerMove) call of their neighbours: the rule constants, the
// physics of a character's entity, items, skills and balls. Each call forwards to
// its owner; where the owner is not part of the simulation yet, the call answers as the owner's
// absence would (no item records, no running skill, no ball returned), which the character rules
// already handle as a missing companion.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "platform/lockstep/PhysicsScene3D.h"
#include "platform/lockstep/Shape3D.h"
#include "simulation/Enums.h"
#include "simulation/EquipInGameItem.h"
#include "simulation/FieldTypes.h"
#include "simulation/InGameItemInfo.h"
#include "simulation/SkillInfo.h"

namespace sim {

class Frame;
struct Agent;
struct CommonDefine;
struct PlayerMove;

namespace links {

// The rule constants of the run.
const CommonDefine& Common(Frame& f);

// ---- Physics of a character's entity ----

lockstep::CharacterController3D* Controller(Frame& f, EntityRef e);
lockstep::PhysicsBody3D* Body(Frame& f, EntityRef e);
lockstep::PhysicsCollider3D* Collider(Frame& f, EntityRef e);
// One tick of the controller along the direction (gravity, sliding, grounded flag, transform).
void ControllerMove(Frame& f, EntityRef e, FPVector3 direction);
// Upward launch ignoring the grounded flag, with the impulse or the configuration's.
void ControllerJump(Frame& f, EntityRef e, std::optional<FP> impulse = std::nullopt);
void ControllerSetConfig(Frame& f, EntityRef e, AssetId config);
const lockstep::CharacterController3DConfig* ControllerConfig(Frame& f, AssetId config);
// Removes the collider, the body and the controller, in that order.
void RemovePhysics(Frame& f, EntityRef e);
// Queries over every kind of collider (static, kinematic, dynamic, triggers).
void RaycastAll(Frame& f, FPVector3 origin, FPVector3 direction, FP length, int32_t layerMask,
                std::vector<lockstep::Hit3D>& hits);
void OverlapShape(Frame& f, const lockstep::Shape3D& shape, FPVector3 position,
                  lockstep::FPQuaternion rotation, int32_t layerMask, std::vector<lockstep::Hit3D>& hits);

// ---- Items ----

// The starting item of the player for the slot (empty when there is none).
EquipInGameItem InitCreateInGameItem(Frame& f, int64_t pid, QInGameItemType slot);
// The item records owned by the player.
std::vector<InGameItemInfo> GetInGameItemInfos(Frame& f, int64_t pid);
void CreateDropInGameItem(Frame& f, const EquipInGameItem& item, EntityRef owner, uint8_t roomId);
// Whether the item carries an effect of the type (type and id both set), and its Value1.
bool ContainsType(const ItemEffectGroup& group, QItemTargetValueType type);
const ItemEffect* FindEffect(const ItemEffectGroup& group, QItemTargetValueType type);
ItemEffect* FindEffect(ItemEffectGroup& group, QItemTargetValueType type);
int32_t GetItemValue1(const ItemEffectGroup& group, QItemTargetValueType type);

// ---- Skills and balls ----

void UpdateInGameSkill(Frame& f, InGameSkill& skill, EntityRef entity, Agent& agent, PlayerMove* move,
                       Transform3D* transform, bool useSkill);
bool IsSkillAvailable(Frame& f, const InGameSkill& skill, const Agent& agent, const PlayerMove* move);
void ShotInGameSkill(Frame& f, InGameSkill& skill, EntityRef entity, EntityRef ball);
void EndInGameSkill(Frame& f, InGameSkill& skill, EntityRef entity, EntityRef ball, QSkillEndTypes endType);
// The ball in reach returned at once by an attack press.
bool CheckHitBall(Frame& f, FPVector3 position, Agent& agent);
void BallSetPlayerHit(Frame& f, EntityRef ball, EntityRef agentEntity);

}  // namespace links
}  // namespace sim
