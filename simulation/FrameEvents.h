#pragma once
// The event raisers of a frame, one per event. On a predicted frame a raiser does nothing and
// returns nothing, so the views only receive events of verified ticks, once per tick.

#include <cstdint>
#include <optional>
#include <string>

#include "simulation/Events.h"

namespace sim {

class Frame;

class FrameEvents {
public:
    explicit FrameEvents(Frame& frame) : m_Frame(frame) {}

    EventBallVisible* BallVisible(const EntityRef& Entity, bool IsVisible);
    EventEffectEvent* EffectEvent(const FPVector3& TargetPos, QEffectTypes Type,
                                  const EntityRef& TargetEntity, bool IsFollow, uint8_t RoomID);
    EventSkillEffectEvent* SkillEffectEvent(QSkillTypes Type, const EntityRef& UseEntity, bool IsFollow,
                                            uint8_t RoomID);
    EventItemBoxAnimation* ItemBoxAnimation(const EntityRef& Entity, const EntityRef& TargetPlayer,
                                            bool IsOpen);
    EventGamePlayStateChanged* GamePlayStateChanged(QGameplayState State);
    EventPlayerDataSet* PlayerDataSet(const EntityRef& Entity, PlayerSlot Player);
    EventPlayerAnimation* PlayerAnimation(const EntityRef& Entity, QAnimationState AniState, const FP& fValue,
                                          bool IsForce);
    EventPlayerState* PlayerState(const EntityRef& Entity, QAgentState AgentState,
                                  uint8_t CurrAlivePlayerCount);
    EventPlayerBlink* PlayerBlink(const EntityRef& Entity);
    EventPlayerClientAnimation* PlayerClientAnimation(const EntityRef& Entity, QAnimationState AniState,
                                                      QEffectTypes EffectType,
                                                      const FPVector3& TargetEffectPos,
                                                      const EntityRef& OtherEntity);
    EventTimeOutInGameItem* TimeOutInGameItem(const EntityRef& Entity, uint8_t ItemID,
                                              const FPVector3& TargetPos);
    EventPlayerClientDanceAnimation* PlayerClientDanceAnimation(const EntityRef& Entity, int32_t DanceID);
    EventPlayerAttack* PlayerAttack(const EntityRef& Entity, QAttackState AttackState,
                                    const EntityRef& TargetEntity, const FPVector3& BallHitPos);
    EventPlayerHitBall* PlayerHitBall(const EntityRef& HitEntity, const EntityRef& AttackerEntity,
                                      bool IsRestrictedArea);
    EventPlayerAction* PlayerAction(const EntityRef& Entity, int64_t PID, int32_t EventScoreIndex,
                                    std::optional<std::string> value, QActionType ActionType);
    EventInteractionObject* InteractionObject(const EntityRef& PlayerEntity, QInteractionType InteractionType,
                                              QInteractionState InteractionState,
                                              const EntityRef& InteractionEntity, int16_t InteractionValue,
                                              uint8_t roomID);
    EventEquipInGameItem* EquipInGameItem(const EntityRef& PlayerEntity, int16_t UniqueIndex,
                                          const ItemEffectGroup& itemEffectGroupData_prev,
                                          const ItemEffectGroup& itemEffectGroupData_new);
    EventUseInGameSkill* UseInGameSkill(const EntityRef& Entity, const SkillInfo& Info,
                                        const EntityRef& TargetEntity);
    EventShotInGameSkill* ShotInGameSkill(const EntityRef& Entity, const SkillInfo& Info,
                                          const EntityRef& TargetEntity);
    EventEndInGameSkill* EndInGameSkill(const EntityRef& Entity, const SkillInfo& Info,
                                        QSkillEndTypes EndType, const EntityRef& TargetEntity);
    EventTutorialEvent* TutorialEvent(QTutorialEventType type);

private:
    template <class E>
    E* Raise(std::unique_ptr<E> event);

    Frame& m_Frame;
};

}  // namespace sim
