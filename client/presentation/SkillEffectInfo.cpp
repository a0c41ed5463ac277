/*
 * Keeps a running skill's effects as one group and ends them together, either hiding them at once
 * or giving them a remaining life time.
 */
#include "client/presentation/SkillEffectInfo.h"

namespace client {

void SkillEffectInfo::SetTarget(sim::QSkillTypes type, lockstep::EntityRef attacker,
                                lockstep::EntityRef target) {
    ClearEffect(0);
    SkillType = type;
    Attacker = attacker;
    Target = target;
}

void SkillEffectInfo::ClearEffect(float delayTime) {
    for (const auto& effect : ListEffects) {
        if (!effect) continue;
        if (delayTime != 0)
            effect->SetLifeTime(delayTime, false, false);
        else
            effect->SetActive(false);
    }
    // Emptied after a delayed clear too, so a later clear no longer touches effects still running
    // out.
    ListEffects.clear();
}

void SkillEffectInfo::Clear(float delayTime) {
    ClearEffect(delayTime);
    SkillType = sim::QSkillTypes::None;
    Attacker = {};
    Target = {};
}

}  // namespace client
