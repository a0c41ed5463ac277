#pragma once
// Two small components of effect templates: a relay of animation events to named messages on a
// target, and a 3D sound that plays once, at the effect volume, each time its object is enabled.

#include <string>
#include <vector>

#include "platform/engine/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace client {

class AnimationEventFunction : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_Target;
    std::vector<std::string> m_Functions;

    // Sends the message named at `index` to the target; an index outside the list does nothing.
    void DoEvent(int index);
    // Animation events reach the component as "DoEvent" with the index.
    bool OnMessage(std::string_view name, const std::any& argument) override;
};

class AudioObject3D : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> m_3DAudioSource;

    void PlayAudio();
    void StopAudio();
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine PlayRoutine();
};

}  // namespace client
