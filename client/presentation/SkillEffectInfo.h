#pragma once
// The effects of the skill an agent is running, kept together so that they end together: when the
// skill ends, when the agent dies or is eliminated, when the next skill starts or when the view goes.

#include <vector>

#include "client/presentation/EffectLifeTime.h"
#include "platform/engine/Ref.h"
#include "platform/lockstep/EntityRef.h"
#include "simulation/Enums.h"

namespace client {

class SkillEffectInfo {
public:
    sim::QSkillTypes SkillType = sim::QSkillTypes::None;
    // In the order shown; an entry reads as none when the pool gave nothing or has destroyed it.
    std::vector<engine::Ref<EffectLifeTime>> ListEffects;
    lockstep::EntityRef Attacker;
    lockstep::EntityRef Target;

    void AddEffect(const engine::Ref<EffectLifeTime>& effect) { ListEffects.push_back(effect); }
    void SetTarget(sim::QSkillTypes type, lockstep::EntityRef attacker, lockstep::EntityRef target);
    // With a delay the effects end after it; with 0 they are hidden at once.
    void ClearEffect(float delayTime);
    void Clear(float delayTime);
};

}  // namespace client
