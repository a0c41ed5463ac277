#include "platform/engine/AnimationClip.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace engine {

void AnimationClip::SampleAnimation(GameObject* target, float time) const {
    if (!target || !target->IsAlive() || !pose) return;
    pose(*target, std::clamp(time, 0.0f, length));
}

}  // namespace engine
