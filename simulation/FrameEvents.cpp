#include "simulation/FrameEvents.h"

#include <memory>

#include "simulation/Frame.h"

namespace sim {

template <class E>
E* FrameEvents::Raise(std::unique_ptr<E> event) {
    event->Tick = m_Frame.Number();
    E* raised = event.get();
    m_Frame.Context().EventList.push_back(std::move(event));
    return raised;
}

EventBallVisible* FrameEvents::BallVisible(const EntityRef& Entity, bool IsVisible) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventBallVisible>();
    event->Entity = Entity;
    event->IsVisible = IsVisible;
    return Raise(std::move(event));
}

EventEffectEvent* FrameEvents::EffectEvent(const FPVector3& TargetPos, QEffectTypes Type,
                                           const EntityRef& TargetEntity, bool IsFollow, uint8_t RoomID) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventEffectEvent>();
    event->TargetPos = TargetPos;
    event->Type = Type;
    event->TargetEntity = TargetEntity;
    event->IsFollow = IsFollow;
    event->RoomID = RoomID;
    return Raise(std::move(event));
}

EventSkillEffectEvent* FrameEvents::SkillEffectEvent(QSkillTypes Type, const EntityRef& UseEntity,
                                                     bool IsFollow, uint8_t RoomID) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventSkillEffectEvent>();
    event->Type = Type;
    event->UseEntity = UseEntity;
    event->IsFollow = IsFollow;
    event->RoomID = RoomID;
    return Raise(std::move(event));
}

EventItemBoxAnimation* FrameEvents::ItemBoxAnimation(const EntityRef& Entity, const EntityRef& TargetPlayer,
                                                     bool IsOpen) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventItemBoxAnimation>();
    event->Entity = Entity;
    event->TargetPlayer = TargetPlayer;
    event->IsOpen = IsOpen;
    return Raise(std::move(event));
}

EventGamePlayStateChanged* FrameEvents::GamePlayStateChanged(QGameplayState State) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventGamePlayStateChanged>();
    event->State = State;
    return Raise(std::move(event));
}

EventPlayerDataSet* FrameEvents::PlayerDataSet(const EntityRef& Entity, PlayerSlot Player) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventPlayerDataSet>();
    event->Entity = Entity;
    event->Player = Player;
    return Raise(std::move(event));
}

EventPlayerAnimation* FrameEvents::PlayerAnimation(const EntityRef& Entity, QAnimationState AniState,
                                                   const FP& fValue, bool IsForce) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventPlayerAnimation>();
    event->Entity = Entity;
    event->AniState = AniState;
    event->fValue = fValue;
    event->IsForce = IsForce;
    return Raise(std::move(event));
}

EventPlayerState* FrameEvents::PlayerState(const EntityRef& Entity, QAgentState AgentState,
                                           uint8_t CurrAlivePlayerCount) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventPlayerState>();
    event->Entity = Entity;
    event->AgentState = AgentState;
    event->CurrAlivePlayerCount = CurrAlivePlayerCount;
    return Raise(std::move(event));
}

EventPlayerBlink* FrameEvents::PlayerBlink(const EntityRef& Entity) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventPlayerBlink>();
    event->Entity = Entity;
    return Raise(std::move(event));
}

EventPlayerClientAnimation* FrameEvents::PlayerClientAnimation(const EntityRef& Entity,
                                                               QAnimationState AniState,
                                                               QEffectTypes EffectType,
                                                               const FPVector3& TargetEffectPos,
                                                               const EntityRef& OtherEntity) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventPlayerClientAnimation>();
    event->Entity = Entity;
    event->AniState = AniState;
    event->EffectType = EffectType;
    event->TargetEffectPos = TargetEffectPos;
    event->OtherEntity = OtherEntity;
    return Raise(std::move(event));
}

EventTimeOutInGameItem* FrameEvents::TimeOutInGameItem(const EntityRef& Entity, uint8_t ItemID,
                                                       const FPVector3& TargetPos) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventTimeOutInGameItem>();
    event->Entity = Entity;
    event->ItemID = ItemID;
    event->TargetPos = TargetPos;
    return Raise(std::move(event));
}

EventPlayerClientDanceAnimation* FrameEvents::PlayerClientDanceAnimation(const EntityRef& Entity,
                                                                         int32_t DanceID) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventPlayerClientDanceAnimation>();
    event->Entity = Entity;
    event->DanceID = DanceID;
    return Raise(std::move(event));
}

EventPlayerAttack* FrameEvents::PlayerAttack(const EntityRef& Entity, QAttackState AttackState,
                                             const EntityRef& TargetEntity, const FPVector3& BallHitPos) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventPlayerAttack>();
    event->Entity = Entity;
    event->AttackState = AttackState;
    event->TargetEntity = TargetEntity;
    event->BallHitPos = BallHitPos;
    return Raise(std::move(event));
}

EventPlayerHitBall* FrameEvents::PlayerHitBall(const EntityRef& HitEntity, const EntityRef& AttackerEntity,
                                               bool IsRestrictedArea) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventPlayerHitBall>();
    event->HitEntity = HitEntity;
    event->AttackerEntity = AttackerEntity;
    event->IsRestrictedArea = IsRestrictedArea;
    return Raise(std::move(event));
}

EventPlayerAction* FrameEvents::PlayerAction(const EntityRef& Entity, int64_t PID, int32_t EventScoreIndex,
                                             std::optional<std::string> value, QActionType ActionType) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventPlayerAction>();
    event->Entity = Entity;
    event->PID = PID;
    event->EventScoreIndex = EventScoreIndex;
    event->value = std::move(value);
    event->ActionType = ActionType;
    return Raise(std::move(event));
}

EventInteractionObject* FrameEvents::InteractionObject(const EntityRef& PlayerEntity,
                                                       QInteractionType InteractionType,
                                                       QInteractionState InteractionState,
                                                       const EntityRef& InteractionEntity,
                                                       int16_t InteractionValue, uint8_t roomID) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventInteractionObject>();
    event->PlayerEntity = PlayerEntity;
    event->InteractionType = InteractionType;
    event->InteractionState = InteractionState;
    event->InteractionEntity = InteractionEntity;
    event->InteractionValue = InteractionValue;
    event->roomID = roomID;
    return Raise(std::move(event));
}

EventEquipInGameItem* FrameEvents::EquipInGameItem(const EntityRef& PlayerEntity, int16_t UniqueIndex,
                                                   const ItemEffectGroup& itemEffectGroupData_prev,
                                                   const ItemEffectGroup& itemEffectGroupData_new) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventEquipInGameItem>();
    event->PlayerEntity = PlayerEntity;
    event->UniqueIndex = UniqueIndex;
    event->itemEffectGroupData_prev = itemEffectGroupData_prev;
    event->itemEffectGroupData_new = itemEffectGroupData_new;
    return Raise(std::move(event));
}

EventUseInGameSkill* FrameEvents::UseInGameSkill(const EntityRef& Entity, const SkillInfo& Info,
                                                 const EntityRef& TargetEntity) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventUseInGameSkill>();
    event->Entity = Entity;
    event->Info = Info;
    event->TargetEntity = TargetEntity;
    return Raise(std::move(event));
}

EventShotInGameSkill* FrameEvents::ShotInGameSkill(const EntityRef& Entity, const SkillInfo& Info,
                                                   const EntityRef& TargetEntity) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventShotInGameSkill>();
    event->Entity = Entity;
    event->Info = Info;
    event->TargetEntity = TargetEntity;
    return Raise(std::move(event));
}

EventEndInGameSkill* FrameEvents::EndInGameSkill(const EntityRef& Entity, const SkillInfo& Info,
                                                 QSkillEndTypes EndType, const EntityRef& TargetEntity) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventEndInGameSkill>();
    event->Entity = Entity;
    event->Info = Info;
    event->EndType = EndType;
    event->TargetEntity = TargetEntity;
    return Raise(std::move(event));
}

EventTutorialEvent* FrameEvents::TutorialEvent(QTutorialEventType type) {
    if (m_Frame.IsPredicted()) return nullptr;
    auto event = std::make_unique<EventTutorialEvent>();
    event->type = type;
    return Raise(std::move(event));
}

}  // namespace sim
