/*
 * Turns calls from the rules into typed event objects for the views. Each raiser asks the frame
 * for a new event of its type, gives up with a null result if the frame returns none, and
 * otherwise copies its arguments into the event's fields. The frame decides whether an event
 * exists, so the raisers hold no tick logic and keep no state between calls. The fields are filled
 * after the event was raised, so whatever raising does cannot depend on them. Callers have to
 * allow for a null result.
 */
#include "simulation/FrameEvents.h"

#include "simulation/Frame.h"

namespace sim {

// The pattern of all the raisers: raise, test, fill, return. The returned pointer lets the caller
// adjust the event further, but only after a null check.
EventBallVisible* FrameEvents::BallVisible(const EntityRef& entity, bool isVisible) {
    EventBallVisible* event = m_Frame.RaiseEvent<EventBallVisible>();
    // The test has to come before the first field write, because a frame that raises nothing hands
    // back null here.
    if (!event) return nullptr;
    event->Entity = entity;
    event->IsVisible = isVisible;
    return event;
}

// The flag and the room number sit side by side and convert into each other silently. Passing 5,
// true in the wrong order compiles and gives IsFollow true and RoomID 1.
EventEffectEvent* FrameEvents::EffectEvent(const FPVector3& targetPos, QEffectTypes type,
                                           const EntityRef& targetEntity, bool isFollow, uint8_t roomID) {
    EventEffectEvent* event = m_Frame.RaiseEvent<EventEffectEvent>();
    if (!event) return nullptr;
    event->TargetPos = targetPos;
    event->Type = type;
    event->TargetEntity = targetEntity;
    event->IsFollow = isFollow;
    event->RoomID = roomID;
    return event;
}

// Takes the using entity where EffectEvent takes a target position and a target entity, so this
// event carries no position of its own. The order of flag and room number is the same as there.
EventSkillEffectEvent* FrameEvents::SkillEffectEvent(QSkillTypes type, const EntityRef& useEntity,
                                                     bool isFollow, uint8_t roomID) {
    EventSkillEffectEvent* event = m_Frame.RaiseEvent<EventSkillEffectEvent>();
    if (!event) return nullptr;
    event->Type = type;
    event->UseEntity = useEntity;
    event->IsFollow = isFollow;
    event->RoomID = roomID;
    return event;
}

// Both references have the same type, so the compiler does not notice a swap: the animated entity
// comes first, the player second.
EventItemBoxAnimation* FrameEvents::ItemBoxAnimation(const EntityRef& entity, const EntityRef& targetPlayer,
                                                     bool isOpen) {
    EventItemBoxAnimation* event = m_Frame.RaiseEvent<EventItemBoxAnimation>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->TargetPlayer = targetPlayer;
    event->IsOpen = isOpen;
    return event;
}

// Reports the state it is given and does not change the game's state, so the caller has to store
// the new state itself.
EventGamePlayStateChanged* FrameEvents::GamePlayStateChanged(QGameplayState state) {
    EventGamePlayStateChanged* event = m_Frame.RaiseEvent<EventGamePlayStateChanged>();
    if (!event) return nullptr;
    event->State = state;
    return event;
}

// Carries the entity and the slot but not the join data, which a receiver has to look up by the
// slot.
EventPlayerDataSet* FrameEvents::PlayerDataSet(const EntityRef& entity, PlayerSlot player) {
    EventPlayerDataSet* event = m_Frame.RaiseEvent<EventPlayerDataSet>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->Player = player;
    return event;
}

// The value and the force flag are passed on as given, with no range check or clamping here.
EventPlayerAnimation* FrameEvents::PlayerAnimation(const EntityRef& entity, QAnimationState aniState,
                                                   const FP& fValue, bool isForce) {
    EventPlayerAnimation* event = m_Frame.RaiseEvent<EventPlayerAnimation>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->AniState = aniState;
    event->fValue = fValue;
    event->IsForce = isForce;
    return event;
}

// The count of living players is the caller's figure, not computed here, so it should be up to
// date before the call. It is held in eight bits and goes up to 255.
EventPlayerState* FrameEvents::PlayerState(const EntityRef& entity, QAgentState agentState,
                                           uint8_t currAlivePlayerCount) {
    EventPlayerState* event = m_Frame.RaiseEvent<EventPlayerState>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->AgentState = agentState;
    event->CurrAlivePlayerCount = currAlivePlayerCount;
    return event;
}

// The entity is the whole payload; no duration or strength travels with it.
EventPlayerBlink* FrameEvents::PlayerBlink(const EntityRef& entity) {
    EventPlayerBlink* event = m_Frame.RaiseEvent<EventPlayerBlink>();
    if (!event) return nullptr;
    event->Entity = entity;
    return event;
}

// Joins an animation with an effect, its position and a second entity in a single event. Unlike
// PlayerAnimation it has no value and no force flag.
EventPlayerClientAnimation* FrameEvents::PlayerClientAnimation(const EntityRef& entity,
                                                               QAnimationState aniState,
                                                               QEffectTypes effectType,
                                                               const FPVector3& targetEffectPos,
                                                               const EntityRef& otherEntity) {
    EventPlayerClientAnimation* event = m_Frame.RaiseEvent<EventPlayerClientAnimation>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->AniState = aniState;
    event->EffectType = effectType;
    event->TargetEffectPos = targetEffectPos;
    event->OtherEntity = otherEntity;
    return event;
}

// The position is handed over by the caller, so the event does not depend on the entity still
// having a transform when it is handled.
EventTimeOutInGameItem* FrameEvents::TimeOutInGameItem(const EntityRef& entity, uint8_t itemID,
                                                       const FPVector3& targetPos) {
    EventTimeOutInGameItem* event = m_Frame.RaiseEvent<EventTimeOutInGameItem>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->ItemID = itemID;
    event->TargetPos = targetPos;
    return event;
}

// The dance is named by a plain number that is not checked here, so an unknown one reaches the
// receiver unchanged.
EventPlayerClientDanceAnimation* FrameEvents::PlayerClientDanceAnimation(const EntityRef& entity,
                                                                         int32_t danceID) {
    EventPlayerClientDanceAnimation* event = m_Frame.RaiseEvent<EventPlayerClientDanceAnimation>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->DanceID = danceID;
    return event;
}

// Entity is the acting side and comes before the target. PlayerHitBall orders its two entities the
// other way round.
EventPlayerAttack* FrameEvents::PlayerAttack(const EntityRef& entity, QAttackState attackState,
                                             const EntityRef& targetEntity, const FPVector3& ballHitPos) {
    EventPlayerAttack* event = m_Frame.RaiseEvent<EventPlayerAttack>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->AttackState = attackState;
    event->TargetEntity = targetEntity;
    event->BallHitPos = ballHitPos;
    return event;
}

// The entity that was hit comes first and the attacker second. Both are the same type, so swapped
// arguments would compile and reverse the roles.
EventPlayerHitBall* FrameEvents::PlayerHitBall(const EntityRef& hitEntity, const EntityRef& attackerEntity,
                                               bool isRestrictedArea) {
    EventPlayerHitBall* event = m_Frame.RaiseEvent<EventPlayerHitBall>();
    if (!event) return nullptr;
    event->HitEntity = hitEntity;
    event->AttackerEntity = attackerEntity;
    event->IsRestrictedArea = isRestrictedArea;
    return event;
}

// The text is taken by value, so a caller can move a string in. If no event is raised, it is
// discarded with the parameter.
EventPlayerAction* FrameEvents::PlayerAction(const EntityRef& entity, int64_t pid, int32_t eventScoreIndex,
                                             std::optional<std::string> value, QActionType actionType) {
    EventPlayerAction* event = m_Frame.RaiseEvent<EventPlayerAction>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->PID = pid;
    event->EventScoreIndex = eventScoreIndex;
    // Moving avoids a second copy of the text. An absent value stays absent, which differs from a
    // present but empty string.
    event->value = std::move(value);
    event->ActionType = actionType;
    return event;
}

// The two references are separated by the type and state: the player leads, the object follows.
// The room field is spelled roomID here, but RoomID in the effect events.
EventInteractionObject* FrameEvents::InteractionObject(const EntityRef& playerEntity,
                                                       QInteractionType interactionType,
                                                       QInteractionState interactionState,
                                                       const EntityRef& interactionEntity,
                                                       int16_t interactionValue, uint8_t roomID) {
    EventInteractionObject* event = m_Frame.RaiseEvent<EventInteractionObject>();
    if (!event) return nullptr;
    event->PlayerEntity = playerEntity;
    event->InteractionType = interactionType;
    event->InteractionState = interactionState;
    event->InteractionEntity = interactionEntity;
    event->InteractionValue = interactionValue;
    event->roomID = roomID;
    return event;
}

// Carries the effect group from before and after the change, so a receiver can compare them
// without reading the frame. The caller has to keep the previous group before overwriting it.
EventEquipInGameItem* FrameEvents::EquipInGameItem(const EntityRef& playerEntity, int16_t uniqueIndex,
                                                   const ItemEffectGroup& itemEffectGroupData_prev,
                                                   const ItemEffectGroup& itemEffectGroupData_new) {
    EventEquipInGameItem* event = m_Frame.RaiseEvent<EventEquipInGameItem>();
    if (!event) return nullptr;
    event->PlayerEntity = playerEntity;
    event->UniqueIndex = uniqueIndex;
    event->itemEffectGroupData_prev = itemEffectGroupData_prev;
    event->itemEffectGroupData_new = itemEffectGroupData_new;
    return event;
}

// Shares its parameters with ShotInGameSkill, so the event type alone tells the two apart for a
// receiver.
EventUseInGameSkill* FrameEvents::UseInGameSkill(const EntityRef& entity, const SkillInfo& info,
                                                 const EntityRef& targetEntity) {
    EventUseInGameSkill* event = m_Frame.RaiseEvent<EventUseInGameSkill>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->Info = info;
    event->TargetEntity = targetEntity;
    return event;
}

// Fills the same three fields as UseInGameSkill; calling the wrong one of the two compiles without
// complaint.
EventShotInGameSkill* FrameEvents::ShotInGameSkill(const EntityRef& entity, const SkillInfo& info,
                                                   const EntityRef& targetEntity) {
    EventShotInGameSkill* event = m_Frame.RaiseEvent<EventShotInGameSkill>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->Info = info;
    event->TargetEntity = targetEntity;
    return event;
}

// Adds the reason for the end, which goes before the target entity in the argument list.
EventEndInGameSkill* FrameEvents::EndInGameSkill(const EntityRef& entity, const SkillInfo& info,
                                                 QSkillEndTypes endType, const EntityRef& targetEntity) {
    EventEndInGameSkill* event = m_Frame.RaiseEvent<EventEndInGameSkill>();
    if (!event) return nullptr;
    event->Entity = entity;
    event->Info = info;
    event->EndType = endType;
    event->TargetEntity = targetEntity;
    return event;
}

// No entity is attached, so a receiver learns just the kind of tutorial step.
EventTutorialEvent* FrameEvents::TutorialEvent(QTutorialEventType type) {
    EventTutorialEvent* event = m_Frame.RaiseEvent<EventTutorialEvent>();
    if (!event) return nullptr;
    event->type = type;
    return event;
}

}  // namespace sim
