#pragma once
// The skill a character carries: id, kind, the two level values and the cool time.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;
struct Agent;
struct PlayerMove;

struct SkillInfo {
    static constexpr int32_t HASH_START = 157;

    uint8_t SkillID = 0;
    QSkillTypes SkillType = QSkillTypes::None;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    FP CoolTime{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("SkillID", self.SkillID);
        v("SkillType", self.SkillType);
        v("Value1", self.Value1);
        v("Value2", self.Value2);
        v("CoolTime", self.CoolTime);
    }

    void InitData() { *this = SkillInfo{}; }
    int32_t GetHashCode() const { return ComputeHash(*this); }

    // The level values as the rules read them, through single precision as every peer computes them:
    // durations in seconds, speed factors and counts by skill type.
    float GetValue1() const;
    float GetValue2() const;
    FP GetValue1toFP() const { return FP::FromFloat(GetValue1()); }
    FP GetValue2toFP() const { return FP::FromFloat(GetValue2()); }
    // The cool-down in seconds; 1 s when none is set.
    float GetCoolTime() const;
    FP GetCoolTimetoFP() const { return FP::FromFloat(GetCoolTime()); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<SkillInfo*>(p), s);
    }
};

// The carried skill with its timers.
struct InGameSkill {
    static constexpr int32_t HASH_START = 163;

    int32_t CurrValue = 0;
    EntityRef SkillTargetEntity{};
    FP CurrCoolTime{};
    FP DelayActiveTime{};
    FP MaintainTime{};
    SkillInfo CurrSkillInfo{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("CurrValue", self.CurrValue);
        v("SkillTargetEntity", self.SkillTargetEntity);
        v("CurrCoolTime", self.CurrCoolTime);
        v("DelayActiveTime", self.DelayActiveTime);
        v("MaintainTime", self.MaintainTime);
        v("CurrSkillInfo", self.CurrSkillInfo);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }

    // Clears the state and the skill; the target is kept.
    void InitData();
    void Copy(const SkillInfo& info) { CurrSkillInfo = info; }
    uint8_t SkillID() const { return CurrSkillInfo.SkillID; }
    QSkillTypes SkillType() const { return CurrSkillInfo.SkillType; }
    bool IsUseSkill() const { return MaintainTime > FP::Zero || DelayActiveTime > FP::Zero; }
    bool IsUseSkill(QSkillTypes type) const { return IsUseSkill() && SkillType() == type; }
    // Running and of a kind that returns every ball (the agent defends without pressing attack).
    bool IsAutoAttack() const;
    bool IsTarget(EntityRef entity) const {
        return SkillTargetEntity != EntityRef::None && SkillTargetEntity == entity;
    }
    float GetCoolTime() const;

    // The per-tick step: cool-down, use on a press, running time.
    void UpdateInGameSkill(Frame& f, EntityRef entity, Agent& agent, PlayerMove* move, Transform3D* transform,
                           bool isPressed);
    // True while the cool-down was running at the start of the call.
    bool UpdateCoolTime(Frame& f);
    bool CheckUseSkill(Frame& f, const Agent& agent, const PlayerMove* move) const;
    void ApplyInGameSkill(Frame& f, EntityRef entity, Agent& agent, PlayerMove* move, Transform3D* transform);
    void ActiveInGameSkill(Frame& f, EntityRef entity, Agent& agent, PlayerMove* move);
    void UpdateMaintainTime(Frame& f, EntityRef entity, Agent& agent, PlayerMove* move);
    void CheckSkillTarget(Frame& f, EntityRef entity, Agent& agent);
    void EndInGameSkill(Frame& f, EntityRef entity, EntityRef target, QSkillEndTypes endType);
    // One shot of a shooting skill (a ball returned while it runs).
    void ShotInGameSkill(Frame& f, EntityRef entity, EntityRef target);
    // For the HUD: whether the skill could be used now, cool-down aside.
    bool IsSkillAvailable(Frame& f, const Agent& agent, const PlayerMove* move) const;
};

}  // namespace sim
