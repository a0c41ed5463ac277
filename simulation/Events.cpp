#include "simulation/Events.h"

#include <stdexcept>

namespace sim {

int32_t TextHash(const std::optional<std::string>& text) {
    if (!text) return 0;
    uint32_t hash = 2166136261u;
    for (unsigned char ch : *text) {
        hash ^= ch;
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}

std::unique_ptr<EventBase> GetEventType(int32_t eventID) {
    switch (eventID) {
        case EventBallVisible::ID:
            return std::make_unique<EventBallVisible>();
        case EventEffectEvent::ID:
            return std::make_unique<EventEffectEvent>();
        case EventSkillEffectEvent::ID:
            return std::make_unique<EventSkillEffectEvent>();
        case EventItemBoxAnimation::ID:
            return std::make_unique<EventItemBoxAnimation>();
        case EventGamePlayStateChanged::ID:
            return std::make_unique<EventGamePlayStateChanged>();
        case EventPlayerDataSet::ID:
            return std::make_unique<EventPlayerDataSet>();
        case EventPlayerAnimation::ID:
            return std::make_unique<EventPlayerAnimation>();
        case EventPlayerState::ID:
            return std::make_unique<EventPlayerState>();
        case EventPlayerBlink::ID:
            return std::make_unique<EventPlayerBlink>();
        case EventPlayerClientAnimation::ID:
            return std::make_unique<EventPlayerClientAnimation>();
        case EventTimeOutInGameItem::ID:
            return std::make_unique<EventTimeOutInGameItem>();
        case EventPlayerClientDanceAnimation::ID:
            return std::make_unique<EventPlayerClientDanceAnimation>();
        case EventPlayerAttack::ID:
            return std::make_unique<EventPlayerAttack>();
        case EventPlayerHitBall::ID:
            return std::make_unique<EventPlayerHitBall>();
        case EventPlayerAction::ID:
            return std::make_unique<EventPlayerAction>();
        case EventInteractionObject::ID:
            return std::make_unique<EventInteractionObject>();
        case EventEquipInGameItem::ID:
            return std::make_unique<EventEquipInGameItem>();
        case EventUseInGameSkill::ID:
            return std::make_unique<EventUseInGameSkill>();
        case EventShotInGameSkill::ID:
            return std::make_unique<EventShotInGameSkill>();
        case EventEndInGameSkill::ID:
            return std::make_unique<EventEndInGameSkill>();
        case EventTutorialEvent::ID:
            return std::make_unique<EventTutorialEvent>();
    }
    throw std::out_of_range("eventID");
}

}  // namespace sim
