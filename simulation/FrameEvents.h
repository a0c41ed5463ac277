/*
 * Gives the rules one typed call per event, reached through the frame's Events member. A call goes
 * to the frame, which creates the event or declines, and the raiser then fills in the arguments
 * and returns the event. The object's sole state is a reference to its frame, so the raisers can
 * be called in any order as far as this class is concerned.
 */
#pragma once
// The event raisers of a frame, one per event. On a predicted frame a raiser does nothing and
// returns nothing, so the views only receive events of verified ticks, once per tick.

#include <cstdint>
#include <optional>
#include <string>

#include "simulation/Events.h"

namespace sim {

class Frame;

// To add an event, define its type, declare a raiser here and follow the same raise, test and fill
// steps in the source file.
class FrameEvents {
public:
    // Just binds the reference and calls nothing on the frame, so it can run while the frame that
    // contains this object is still being constructed.
    explicit FrameEvents(Frame& frame) : m_Frame(frame) {}

    EventBallVisible* BallVisible(const EntityRef& entity, bool isVisible);
    EventEffectEvent* EffectEvent(const FPVector3& targetPos, QEffectTypes type,
                                  const EntityRef& targetEntity, bool isFollow, uint8_t roomID);
    EventSkillEffectEvent* SkillEffectEvent(QSkillTypes type, const EntityRef& useEntity, bool isFollow,
                                            uint8_t roomID);
    EventItemBoxAnimation* ItemBoxAnimation(const EntityRef& entity, const EntityRef& targetPlayer,
                                            bool isOpen);
    EventGamePlayStateChanged* GamePlayStateChanged(QGameplayState state);
    EventPlayerDataSet* PlayerDataSet(const EntityRef& entity, PlayerSlot player);
    EventPlayerAnimation* PlayerAnimation(const EntityRef& entity, QAnimationState aniState, const FP& fValue,
                                          bool isForce);
    // Narrow parameters such as this count convert silently: a caller's 300 arrives as 44, which
    // is 300 minus 256.
    EventPlayerState* PlayerState(const EntityRef& entity, QAgentState agentState,
                                  uint8_t currAlivePlayerCount);
    EventPlayerBlink* PlayerBlink(const EntityRef& entity);
    EventPlayerClientAnimation* PlayerClientAnimation(const EntityRef& entity, QAnimationState aniState,
                                                      QEffectTypes effectType,
                                                      const FPVector3& targetEffectPos,
                                                      const EntityRef& otherEntity);
    EventTimeOutInGameItem* TimeOutInGameItem(const EntityRef& entity, uint8_t itemID,
                                              const FPVector3& targetPos);
    EventPlayerClientDanceAnimation* PlayerClientDanceAnimation(const EntityRef& entity, int32_t danceID);
    EventPlayerAttack* PlayerAttack(const EntityRef& entity, QAttackState attackState,
                                    const EntityRef& targetEntity, const FPVector3& ballHitPos);
    EventPlayerHitBall* PlayerHitBall(const EntityRef& hitEntity, const EntityRef& attackerEntity,
                                      bool isRestrictedArea);
    // An empty optional means that the action has no text.
    EventPlayerAction* PlayerAction(const EntityRef& entity, int64_t pid, int32_t eventScoreIndex,
                                    std::optional<std::string> value, QActionType actionType);
    EventInteractionObject* InteractionObject(const EntityRef& playerEntity, QInteractionType interactionType,
                                              QInteractionState interactionState,
                                              const EntityRef& interactionEntity, int16_t interactionValue,
                                              uint8_t roomID);
    // The previous group precedes the new one; both have the same type, so a swap goes unnoticed
    // by the compiler.
    EventEquipInGameItem* EquipInGameItem(const EntityRef& playerEntity, int16_t uniqueIndex,
                                          const ItemEffectGroup& itemEffectGroupData_prev,
                                          const ItemEffectGroup& itemEffectGroupData_new);
    EventUseInGameSkill* UseInGameSkill(const EntityRef& entity, const SkillInfo& info,
                                        const EntityRef& targetEntity);
    EventShotInGameSkill* ShotInGameSkill(const EntityRef& entity, const SkillInfo& info,
                                          const EntityRef& targetEntity);
    EventEndInGameSkill* EndInGameSkill(const EntityRef& entity, const SkillInfo& info,
                                        QSkillEndTypes endType, const EntityRef& targetEntity);
    EventTutorialEvent* TutorialEvent(QTutorialEventType type);

private:
    // Not owned, and fixed for life: a reference member cannot be rebound, so this class has no
    // default copy assignment. A copy-constructed FrameEvents would still raise on the original
    // frame.
    Frame& m_Frame;
};

}  // namespace sim
