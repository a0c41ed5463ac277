#pragma once
// A character's movement: jumps, controller configuration, control restrictions, decoded input.

#include <cstdint>

#include "platform/lockstep/PhysicsContacts3D.h"
#include "platform/lockstep/PhysicsScene3D.h"
#include "simulation/Enums.h"
#include "simulation/Fields.h"
#include "simulation/InputData.h"

namespace sim {

class Frame;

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

    // Entering Active: the character may move.
    void Initialize(Frame& f, int32_t player, EntityRef entity);
    // Places the character at a start or arrival point.
    void RespawnInit(Frame& f, EntityRef entity, FPVector3 position, lockstep::FPQuaternion rotation,
                     bool isControll);
    void SetMatchStart(Frame& f, EntityRef entity);
    // Whether the character controller collides with what it touched.
    bool OnCharacterCollision3D(Frame& f, EntityRef entity, const lockstep::Hit3D& hit);
    void Deinitialize(Frame& f, EntityRef entity);
};

}  // namespace sim
