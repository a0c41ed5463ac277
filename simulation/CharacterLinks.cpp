/*
 * Forwards calls made with an entity or frame to the component, singleton or asset that does the
 * work. Each call looks its component or manager up afresh, so nothing is stored between calls.
 * Where that lookup fails, actions do nothing and queries give a null, empty or false result. The
 * item effect lookups share one search in ItemManager, and the skill functions pass straight
 * through to the skill they are given.
 */
#include "simulation/CharacterLinks.h"

#include "simulation/ItemManager.h"

#include "platform/lockstep/Physics3D.h"
#include "simulation/Ball.h"
#include "simulation/CollisionSystem.h"
#include "simulation/Frame.h"
#include "simulation/RoomManager.h"

namespace sim::links {

const CommonDefine& Common(Frame& f) {
    return f.Run().Common;
}

lockstep::CharacterController3D* Controller(Frame& f, EntityRef e) {
    return f.TryGet<lockstep::CharacterController3D>(e);
}
lockstep::PhysicsBody3D* Body(Frame& f, EntityRef e) {
    return f.TryGet<lockstep::PhysicsBody3D>(e);
}
lockstep::PhysicsCollider3D* Collider(Frame& f, EntityRef e) {
    return f.TryGet<lockstep::PhysicsCollider3D>(e);
}
void ControllerMove(Frame& f, EntityRef e, FPVector3 direction) {
    // The frame's CollisionSystem is handed to the move along with the direction.
    if (auto* controller = Controller(f, e))
        controller->Move(f, e, direction, f.FindSystem<CollisionSystem>());
}
void ControllerJump(Frame& f, EntityRef e, std::optional<FP> impulse) {
    if (auto* controller = Controller(f, e)) controller->Jump(f, true, impulse);
}
void ControllerSetConfig(Frame& f, EntityRef e, AssetId config) {
    if (auto* controller = Controller(f, e)) controller->SetConfig(f, config);
}
const lockstep::CharacterController3DConfig* ControllerConfig(Frame& f, AssetId config) {
    return f.Assets.CharacterController3DConfig(config);
}
void RemovePhysics(Frame& f, EntityRef e) {
    f.Remove<lockstep::PhysicsCollider3D>(e);
    f.Remove<lockstep::PhysicsBody3D>(e);
    f.Remove<lockstep::CharacterController3D>(e);
}
void RaycastAll(Frame& f, FPVector3 origin, FPVector3 direction, FP length, int32_t layerMask,
                std::vector<lockstep::Hit3D>& hits) {
    // Clearing first lets callers reuse one vector without keeping hits from an earlier query.
    hits.clear();
    lockstep::Physics3D::RaycastAll(f, origin, direction, length, layerMask, lockstep::HitAll, hits);
}
void OverlapShape(Frame& f, const lockstep::Shape3D& shape, FPVector3 position,
                  lockstep::FPQuaternion rotation, int32_t layerMask, std::vector<lockstep::Hit3D>& hits) {
    // Cleared for the same reason as in RaycastAll.
    hits.clear();
    lockstep::Physics3D::OverlapShape(f, shape, position, rotation, layerMask, lockstep::HitAll, hits);
}

EquipInGameItem InitCreateInGameItem(Frame& f, int64_t pid, QInGameItemType slot) {
    ItemManager* items = f.TryGetSingleton<ItemManager>();
    // Without an ItemManager the caller gets a default-constructed item, so the result has to be
    // checked by its content.
    return items ? items->InitCreateInGameItem(f, pid, slot) : EquipInGameItem{};
}

std::vector<InGameItemInfo> GetInGameItemInfos(Frame& f, int64_t pid) {
    ItemManager* items = f.TryGetSingleton<ItemManager>();
    return items ? items->GetInGameItemInfos(f, pid) : std::vector<InGameItemInfo>{};
}

void CreateDropInGameItem(Frame& f, const EquipInGameItem& item, EntityRef owner, uint8_t roomId) {
    if (ItemManager* items = f.TryGetSingleton<ItemManager>())
        items->CreateDropInGameItem(f, item, owner, roomId);
}

const ItemEffect* FindEffect(const ItemEffectGroup& group, QItemTargetValueType type) {
    return ItemManager::FindEffect(group, type);
}

ItemEffect* FindEffect(ItemEffectGroup& group, QItemTargetValueType type) {
    // The cast to const selects the other overload; without it this function would call itself.
    // Removing const from the result is valid because the group came in as modifiable.
    return const_cast<ItemEffect*>(FindEffect(static_cast<const ItemEffectGroup&>(group), type));
}

bool ContainsType(const ItemEffectGroup& group, QItemTargetValueType type) {
    return FindEffect(group, type) != nullptr;
}

// Zero means either that the effect is absent or that its Value1 is zero; ContainsType tells the
// two apart.
int32_t GetItemValue1(const ItemEffectGroup& group, QItemTargetValueType type) {
    const ItemEffect* effect = FindEffect(group, type);
    return effect ? effect->Value1 : 0;
}

// The skill is changed in place, so the caller must pass the stored skill and not a copy. The move
// and transform are pointers and are handed on unchecked.
void UpdateInGameSkill(Frame& f, InGameSkill& skill, EntityRef entity, Agent& agent, PlayerMove* move,
                       Transform3D* transform, bool useSkill) {
    skill.UpdateInGameSkill(f, entity, agent, move, transform, useSkill);
}

bool IsSkillAvailable(Frame& f, const InGameSkill& skill, const Agent& agent, const PlayerMove* move) {
    return skill.IsSkillAvailable(f, agent, move);
}

void ShotInGameSkill(Frame& f, InGameSkill& skill, EntityRef entity, EntityRef ball) {
    skill.ShotInGameSkill(f, entity, ball);
}

void EndInGameSkill(Frame& f, InGameSkill& skill, EntityRef entity, EntityRef ball, QSkillEndTypes endType) {
    skill.EndInGameSkill(f, entity, ball, endType);
}

// Without a RoomManager no ball counts as in reach.
bool CheckHitBall(Frame& f, FPVector3 position, Agent& agent) {
    RoomManager* rooms = f.TryGetSingleton<RoomManager>();
    return rooms && rooms->CheckHitBall(f, position, &agent);
}

// An entity without a Ball is ignored, and Ball::SetPlayerHit itself ignores a character that is
// not the ball's current target, so calling this for any touch changes nothing for bystanders.
void BallSetPlayerHit(Frame& f, EntityRef ball, EntityRef agentEntity) {
    if (Ball* target = f.TryGet<Ball>(ball)) target->SetPlayerHit(f, agentEntity);
}

}  // namespace sim::links
