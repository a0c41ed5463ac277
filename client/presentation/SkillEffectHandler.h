#pragma once
// The skill events of one agent view turned into effects, sounds and the view's visibility: the
// effects of a skill's start, its hit and its end, with the effects that must end with the skill
// kept in the view's SkillEffectInfo. The agent view owns one handler and passes it the events.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "client/presentation/SkillEffectInfo.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "simulation/Events.h"

namespace client {

// What the handler reads and changes of the agent view that uses the skill.
class ISkillEffectUser {
public:
    virtual ~ISkillEffectUser() = default;
    [[nodiscard]] virtual lockstep::EntityRef SkillUserEntity() const = 0;
    // Null when the view is gone.
    [[nodiscard]] virtual engine::Transform* SkillUserTransform() const = 0;
    // The character model's transform, or null before the model exists.
    [[nodiscard]] virtual engine::Transform* SkillUserModel() const = 0;
    [[nodiscard]] virtual std::uint8_t SkillUserRoomID() const = 0;
    // The roster entry's skill level; 1 without an entry.
    [[nodiscard]] virtual std::int32_t SkillUserLevel() const = 0;
    // The agent is known and neither dying nor eliminated.
    [[nodiscard]] virtual bool SkillUserIsAlive() const = 0;
    virtual void SetSkillUserShow(bool isShow) = 0;
    virtual void SkillUserAttackTrigger() = 0;
};

class SkillEffectHandler {
public:
    // The FlashCounter end delay and seal life when the stun time is not above 0.
    static constexpr float kFlashCounterEndDelay = 0.2f;
    static constexpr float kFlashCounterSealLife = 0.3f;

    explicit SkillEffectHandler(ISkillEffectUser& user) : m_user(user) {}

    void OnEventUseInGameSkill(const sim::EventUseInGameSkill& e);
    void OnEventShotInGameSkill(const sim::EventShotInGameSkill& e);
    void OnEventEndInGameSkill(const sim::EventEndInGameSkill& e);
    void StartSkillEffect(const sim::EventUseInGameSkill& e);

    // The running skill's effects; none before the first skill start.
    [[nodiscard]] SkillEffectInfo* CurrSkillEffect() { return m_CurrSkillEffect.get(); }
    // Ends the running skill's effects at once (the agent died, was eliminated or its view goes).
    void ClearNow() {
        if (m_CurrSkillEffect) m_CurrSkillEffect->Clear(0);
    }

private:
    bool IsMine(lockstep::EntityRef entity) const;
    [[nodiscard]] std::string EffectName(const std::string& base, std::string_view sub) const;

    ISkillEffectUser& m_user;
    std::unique_ptr<SkillEffectInfo> m_CurrSkillEffect;
};

}  // namespace client
