#pragma once
// A character's movement: jumps, controller configuration, control restrictions, decoded input.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsScene3D.h"
#include "simulation/Enums.h"
#include "simulation/Fields.h"
#include "simulation/InputData.h"

namespace sim {

class Frame;
struct Agent;

struct PlayerMove {
    static constexpr int32_t HASH_START = 281;

    uint8_t JumpCount{};
    uint8_t MaxJumpCount{};
    uint8_t RoomID{};
    QAnimationState AniState{};
    QConfigState ConfigState{};
    QPlayerControllType ControllType{};
    PlayerSlot Player{};
    Bool32 IsIgnoreJumpGround{};
    Bool32 IsSuperJump{};
    Bool32 IsThrowPlayer{};
    AssetId DefaultConfig{};
    AssetId DoubleJumpConfig{};
    EntityRef RoomZoneEntity{};
    EntityRef SelfEntity{};
    FP BaseMaxSpeed{};
    FP CurrBaseMaxSpeed{};
    FP ForceMoveTime{};
    FP ItemUseSpeedUpValue{};
    FP JumpCheckTime{};
    FP SkillUseSpeedUpValue{};
    FP UnableControllTimer{};
    FP VelocityMagnitude{};
    FPVector3 CurrentCameraDir{};
    FPVector3 ForceMoveDestPos{};
    FPVector3 ForceMoveStartPos{};
    FPVector3 PrevDir{};
    FPVector3 PrevPos{};
    FPVector3 PreviousCameraDir{};
    sim::InputData InputData{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("JumpCount", self.JumpCount);
        v("MaxJumpCount", self.MaxJumpCount);
        v("RoomID", self.RoomID);
        v("AniState", self.AniState);
        v("ConfigState", self.ConfigState);
        v("ControllType", self.ControllType);
        v("Player", self.Player);
        v("IsIgnoreJumpGround", self.IsIgnoreJumpGround);
        v("IsSuperJump", self.IsSuperJump);
        v("IsThrowPlayer", self.IsThrowPlayer);
        v("DefaultConfig", self.DefaultConfig);
        v("DoubleJumpConfig", self.DoubleJumpConfig);
        v("RoomZoneEntity", self.RoomZoneEntity);
        v("SelfEntity", self.SelfEntity);
        v("BaseMaxSpeed", self.BaseMaxSpeed);
        v("CurrBaseMaxSpeed", self.CurrBaseMaxSpeed);
        v("ForceMoveTime", self.ForceMoveTime);
        v("ItemUseSpeedUpValue", self.ItemUseSpeedUpValue);
        v("JumpCheckTime", self.JumpCheckTime);
        v("SkillUseSpeedUpValue", self.SkillUseSpeedUpValue);
        v("UnableControllTimer", self.UnableControllTimer);
        v("VelocityMagnitude", self.VelocityMagnitude);
        v("CurrentCameraDir", self.CurrentCameraDir);
        v("ForceMoveDestPos", self.ForceMoveDestPos);
        v("ForceMoveStartPos", self.ForceMoveStartPos);
        v("PrevDir", self.PrevDir);
        v("PrevPos", self.PrevPos);
        v("PreviousCameraDir", self.PreviousCameraDir);
        v("InputData", self.InputData);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<PlayerMove*>(p), s);
    }

    // ---- Each tick ----
    // Decodes the tick's input: the player's input slot, or the bot's one-tick requests.
    void GetPlayerInputData(Frame& f, Agent* agent, Transform3D* transform);
    // The movement step: range check, landing, jumps, run, animation, facing, restrictions, room.
    void Update(Frame& f, EntityRef entity, Agent* agent);
    // Whether the owner steers, or the given restriction is the one in force.
    bool IsControll(QPlayerControllType type) const;
    // The restrictions under which the attack button is accepted.
    bool IsControllAttack() const;
    void InitInputData() { InputData = sim::InputData{}; }

    // ---- Spawn, respawn, death and end ----
    void Initialize(Frame& f, int32_t player, EntityRef entity);
    void InitState(Frame& f, EntityRef entity, bool isControll, bool isKinematic, bool isInitAni,
                   bool isRespawn);
    void RespawnInit(Frame& f, EntityRef entity, FPVector3 position, lockstep::FPQuaternion rotation,
                     bool isControll);
    void PlayerDie(Frame& f, EntityRef entity);
    void PlayerFinish(Frame& f, EntityRef entity);
    void SetFinsihed(Frame& f, EntityRef entity);
    void OutRange(Frame& f, EntityRef entity);
    // Entering Active: the passive skills show their effect.
    void SetMatchStart(Frame& f, EntityRef entity);
    void OnColliderEnabled(Frame& f, EntityRef entity, bool enable);
    void Deinitialize(Frame& f, EntityRef entity);

    // ---- Control restrictions ----
    void SetControll(QPlayerControllType type, bool isForce);
    void SetUnalbeControll(FP time, QPlayerControllType type);
    // A scripted straight move from start to dest over the time.
    void SetForceMove(FP time, FPVector3 start, FPVector3 dest);
    // Busy with an interaction for the time; a time not positive ends an interaction restriction.
    void SetInteraction(Frame& f, FP time);
    void InitForceMove();

    // ---- Speed ----
    void SetSkillSpeedUp(Frame& f, FP value);
    void SetItemSpeedUp(Frame& f, FP value);
    void SetSpeed(lockstep::CharacterController3D* controller, std::optional<FP> maxSpeed = std::nullopt);
    void ResetSpeed(lockstep::CharacterController3D* controller) { SetSpeed(controller); }
    void SetForceSpeed(lockstep::CharacterController3D* controller, FP speed);

    // ---- Skills ----
    void PlayerSuperJump(Frame& f, EntityRef entity, std::optional<FP> impulse = std::nullopt);
    // Sends the character through the door of its room that the camera faces most.
    void TelelportPlayerToClosestRoom(Frame& f);

    // ---- Offered, without a caller in the match rules ----
    bool IsJumping() const;
    void SetPhysicsBody3D(Frame& f, EntityRef entity, bool enable);
    void ForceMove(Frame& f, FPVector3 position, lockstep::FPQuaternion rotation);
    void SetRotation(Frame& f, Transform3D& transform, lockstep::FPQuaternion rotation);
    void SetAniState(QAnimationState state, bool isInit);
    void ResetPhysicBodyGravityScale(lockstep::PhysicsBody3D& body);
    void SetPhysicBodyGravityScale(lockstep::PhysicsBody3D& body, FP scale);
    void SetJumpMax(uint8_t max) { MaxJumpCount = max; }
    void JumpDecrease(bool isIgnoreJumpGround, uint8_t count);
    void ThrowPlayer(Frame& f, EntityRef entity, FPVector3 velocity);
    void PushPlayer(Frame& f, EntityRef entity, FPVector3 velocity);
    bool CheckHeadObstacle(Frame& f, EntityRef entity);

    // Physics callbacks of the character controller: every contact blocks.
    bool OnCharacterCollision3D(Frame& f, EntityRef entity, const lockstep::Hit3D& hit);
    void OnCharacterTrigger3D(Frame& f, EntityRef entity, const lockstep::Hit3D& hit);

    // ---- Steps of the tick, kept callable for tests ----
    // False when the character's body touches an out-of-range shape.
    bool CheckCharacterCollection(Frame& f, const Transform3D& transform);
    bool CheckGround(Frame& f, EntityRef entity, const Transform3D* transform,
                     std::vector<lockstep::Hit3D>& hits);
    void SetJump(uint8_t count, bool isThrowPlayer, FP checkTime);
    void SetActionData(Frame& f, EntityRef entity, lockstep::CharacterController3D* controller, bool isGround,
                       bool isJump, bool isForceEvent);
    void SetAnimationState(Frame& f, EntityRef entity, lockstep::CharacterController3D* controller,
                           QAnimationState state, bool isForceEvent);
    void SetCharacterControllConfig(Frame& f, EntityRef entity, lockstep::CharacterController3D* controller,
                                    QAnimationState state, bool isForce);
    void UpdateUnableControll(Frame& f, Transform3D* transform);
    void UpdateRoomZone(Frame& f, Transform3D& transform, uint8_t agentRoomId);
};

}  // namespace sim
