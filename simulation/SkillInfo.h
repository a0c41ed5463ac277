#pragma once
// The skill a character carries: id, kind, the two level values and the cool time.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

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
};

}  // namespace sim
