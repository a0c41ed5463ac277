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
        case EventBallVisible::ID_VALUE:
            return std::make_unique<EventBallVisible>();
        case EventEffectEvent::ID_VALUE:
            return std::make_unique<EventEffectEvent>();
        case EventSkillEffectEvent::ID_VALUE:
            return std::make_unique<EventSkillEffectEvent>();
        case EventItemBoxAnimation::ID_VALUE:
            return std::make_unique<EventItemBoxAnimation>();
        case EventGamePlayStateChanged::ID_VALUE:
            return std::make_unique<EventGamePlayStateChanged>();
        case EventPlayerDataSet::ID_VALUE:
            return std::make_unique<EventPlayerDataSet>();
        case EventPlayerAnimation::ID_VALUE:
            return std::make_unique<EventPlayerAnimation>();
        case EventPlayerState::ID_VALUE:
            return std::make_unique<EventPlayerState>();
        case EventPlayerBlink::ID_VALUE:
            return std::make_unique<EventPlayerBlink>();
        case EventPlayerClientAnimation::ID_VALUE:
            return std::make_unique<EventPlayerClientAnimation>();
        case EventTimeOutInGameItem::ID_VALUE:
            return std::make_unique<EventTimeOutInGameItem>();
        case EventPlayerClientDanceAnimation::ID_VALUE:
            return std::make_unique<EventPlayerClientDanceAnimation>();
        case EventPlayerAttack::ID_VALUE:
            return std::make_unique<EventPlayerAttack>();
        case EventPlayerHitBall::ID_VALUE:
            return std::make_unique<EventPlayerHitBall>();
        case EventPlayerAction::ID_VALUE:
            return std::make_unique<EventPlayerAction>();
        case EventInteractionObject::ID_VALUE:
            return std::make_unique<EventInteractionObject>();
        case EventEquipInGameItem::ID_VALUE:
            return std::make_unique<EventEquipInGameItem>();
        case EventUseInGameSkill::ID_VALUE:
            return std::make_unique<EventUseInGameSkill>();
        case EventShotInGameSkill::ID_VALUE:
            return std::make_unique<EventShotInGameSkill>();
        case EventEndInGameSkill::ID_VALUE:
            return std::make_unique<EventEndInGameSkill>();
        case EventTutorialEvent::ID_VALUE:
            return std::make_unique<EventTutorialEvent>();
    }
    throw std::out_of_range("eventID");
}

}  // namespace sim
