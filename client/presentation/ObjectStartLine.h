#pragma once
// The start line of a round: its waiting clip until the match becomes active, then its start clip.

#include <memory>

#include "platform/engine/Animation.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/lockstep/EventBase.h"
#include "simulation/Events.h"

namespace client {

class ObjectStartLine : public engine::Behaviour {
public:
    engine::Ref<engine::Animation> m_Animation;
    std::shared_ptr<const engine::AnimationClip> m_clipWaiting;
    std::shared_ptr<const engine::AnimationClip> m_clipStart;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnGameplayStateChanged(const sim::EventGamePlayStateChanged& e);

private:
    void Play(const std::shared_ptr<const engine::AnimationClip>& clip);

    lockstep::EventDispatcher* m_events = nullptr;
};

}  // namespace client
