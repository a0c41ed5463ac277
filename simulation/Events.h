#pragma once
// The simulation events: the only channel by which the simulation reports to the client. Each has
// a fixed id, its fields in a fixed order and a hash of its fields; they are raised only on verified
// frames (EventRaiser).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform/lockstep/EventBase.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"
#include "simulation/Fields.h"
#include "simulation/ItemEffectGroup.h"
#include "simulation/SkillInfo.h"

namespace sim {

// The text hash that event hashes use for a text field: 32-bit FNV-1a over the UTF-8 bytes; no text
// hashes to 0.
int32_t TextHash(const std::optional<std::string>& text);

class EventBase : public lockstep::EventBase {
public:
    static constexpr int32_t PARENT_ID = -1;
    static constexpr int32_t FLAGS = 7;  // synced, server and client
    virtual std::string_view Name() const = 0;
    int32_t Flags() const { return FLAGS; }
};

// One field's share of an event hash: a truth value as 0 or 1, a text by TextHash, anything else by
// its field hash.
template <class F>
int32_t EventFieldHash(const F& value) {
    if constexpr (std::is_same_v<F, Bool32>) {
        return value ? 1 : 0;
    } else if constexpr (std::is_same_v<F, std::optional<std::string>>) {
        return TextHash(value);
    } else {
        return FieldHash(value);
    }
}

// What every event shares, driven by its field list (Self::FIELDS, the members in the event's field
// order): the id, the name and the hash, HashStart folded with each field in list order.
template <class Self, int32_t Id, int32_t HashStart>
class Event : public EventBase {
public:
    static constexpr int32_t ID_VALUE = Id;
    static constexpr int32_t HASH_START = HashStart;

    int32_t ID() const final { return ID_VALUE; }
    std::string_view Name() const final { return Self::NAME; }
    int32_t GetHashCode() const final {
        const Self& self = static_cast<const Self&>(*this);
        int32_t hash = HASH_START;
        std::apply([&](auto... field) { ((hash = WrapMul31Add(hash, EventFieldHash(self.*field))), ...); },
                   Self::FIELDS);
        return hash;
    }
};

// A ball is shown or hidden.
class EventBallVisible final : public Event<EventBallVisible, 0, 37> {
public:
    static constexpr std::string_view NAME = "EventBallVisible";

    EntityRef Entity{};
    Bool32 IsVisible{};

    static constexpr auto FIELDS = std::tuple{&EventBallVisible::Entity, &EventBallVisible::IsVisible};
};

// Shows an effect in a room: its kind, where, and the entity it follows, if any.
class EventEffectEvent final : public Event<EventEffectEvent, 1, 41> {
public:
    static constexpr std::string_view NAME = "EventEffectEvent";

    FPVector3 TargetPos{};
    QEffectTypes Type{};
    EntityRef TargetEntity{};
    Bool32 IsFollow{};
    uint8_t RoomID{};

    static constexpr auto FIELDS =
        std::tuple{&EventEffectEvent::TargetPos, &EventEffectEvent::Type, &EventEffectEvent::TargetEntity,
                   &EventEffectEvent::IsFollow, &EventEffectEvent::RoomID};
};

// A skill's visual effect for the entity that uses it.
class EventSkillEffectEvent final : public Event<EventSkillEffectEvent, 2, 43> {
public:
    static constexpr std::string_view NAME = "EventSkillEffectEvent";

    QSkillTypes Type{};
    EntityRef UseEntity{};
    Bool32 IsFollow{};
    uint8_t RoomID{};

    static constexpr auto FIELDS =
        std::tuple{&EventSkillEffectEvent::Type, &EventSkillEffectEvent::UseEntity,
                   &EventSkillEffectEvent::IsFollow, &EventSkillEffectEvent::RoomID};
};

// A chest opens or closes for a player.
class EventItemBoxAnimation final : public Event<EventItemBoxAnimation, 3, 47> {
public:
    static constexpr std::string_view NAME = "EventItemBoxAnimation";

    EntityRef Entity{};
    EntityRef TargetPlayer{};
    Bool32 IsOpen{};

    static constexpr auto FIELDS = std::tuple{
        &EventItemBoxAnimation::Entity, &EventItemBoxAnimation::TargetPlayer, &EventItemBoxAnimation::IsOpen};
};

// The match's game-play state changed.
class EventGamePlayStateChanged final : public Event<EventGamePlayStateChanged, 4, 53> {
public:
    static constexpr std::string_view NAME = "EventGamePlayStateChanged";

    QGameplayState State{};

    static constexpr auto FIELDS = std::tuple{&EventGamePlayStateChanged::State};
};

// An agent was spawned for a player slot.
class EventPlayerDataSet final : public Event<EventPlayerDataSet, 5, 59> {
public:
    static constexpr std::string_view NAME = "EventPlayerDataSet";

    EntityRef Entity{};
    PlayerSlot Player{};

    static constexpr auto FIELDS = std::tuple{&EventPlayerDataSet::Entity, &EventPlayerDataSet::Player};
};

// A character's animation state, with a value and a force flag.
class EventPlayerAnimation final : public Event<EventPlayerAnimation, 6, 61> {
public:
    static constexpr std::string_view NAME = "EventPlayerAnimation";

    EntityRef Entity{};
    QAnimationState AniState{};
    FP fValue{};
    Bool32 IsForce{};

    static constexpr auto FIELDS = std::tuple{&EventPlayerAnimation::Entity, &EventPlayerAnimation::AniState,
                                              &EventPlayerAnimation::fValue, &EventPlayerAnimation::IsForce};
};

// An agent's state changed, with the number of players still alive.
class EventPlayerState final : public Event<EventPlayerState, 7, 67> {
public:
    static constexpr std::string_view NAME = "EventPlayerState";

    EntityRef Entity{};
    QAgentState AgentState{};
    uint8_t CurrAlivePlayerCount{};

    static constexpr auto FIELDS = std::tuple{&EventPlayerState::Entity, &EventPlayerState::AgentState,
                                              &EventPlayerState::CurrAlivePlayerCount};
};

// Never raised.
class EventPlayerBlink final : public Event<EventPlayerBlink, 8, 71> {
public:
    static constexpr std::string_view NAME = "EventPlayerBlink";

    EntityRef Entity{};

    static constexpr auto FIELDS = std::tuple{&EventPlayerBlink::Entity};
};

// Never raised.
class EventPlayerClientAnimation final : public Event<EventPlayerClientAnimation, 9, 73> {
public:
    static constexpr std::string_view NAME = "EventPlayerClientAnimation";

    EntityRef Entity{};
    QAnimationState AniState{};
    QEffectTypes EffectType{};
    FPVector3 TargetEffectPos{};
    EntityRef OtherEntity{};

    static constexpr auto FIELDS =
        std::tuple{&EventPlayerClientAnimation::Entity, &EventPlayerClientAnimation::AniState,
                   &EventPlayerClientAnimation::EffectType, &EventPlayerClientAnimation::TargetEffectPos,
                   &EventPlayerClientAnimation::OtherEntity};
};

// Never raised.
class EventTimeOutInGameItem final : public Event<EventTimeOutInGameItem, 10, 79> {
public:
    static constexpr std::string_view NAME = "EventTimeOutInGameItem";

    EntityRef Entity{};
    uint8_t ItemID{};
    FPVector3 TargetPos{};

    static constexpr auto FIELDS = std::tuple{
        &EventTimeOutInGameItem::Entity, &EventTimeOutInGameItem::ItemID, &EventTimeOutInGameItem::TargetPos};
};

// Never raised.
class EventPlayerClientDanceAnimation final : public Event<EventPlayerClientDanceAnimation, 11, 83> {
public:
    static constexpr std::string_view NAME = "EventPlayerClientDanceAnimation";

    EntityRef Entity{};
    int32_t DanceID{};

    static constexpr auto FIELDS =
        std::tuple{&EventPlayerClientDanceAnimation::Entity, &EventPlayerClientDanceAnimation::DanceID};
};

// Attack readied, attack made, or a skill used against the ball; carries where it hit.
class EventPlayerAttack final : public Event<EventPlayerAttack, 12, 89> {
public:
    static constexpr std::string_view NAME = "EventPlayerAttack";

    EntityRef Entity{};
    QAttackState AttackState{};
    EntityRef TargetEntity{};
    FPVector3 BallHitPos{};

    static constexpr auto FIELDS =
        std::tuple{&EventPlayerAttack::Entity, &EventPlayerAttack::AttackState,
                   &EventPlayerAttack::TargetEntity, &EventPlayerAttack::BallHitPos};
};

// Damage taken: from the attacker's ball, or from the restricted area.
class EventPlayerHitBall final : public Event<EventPlayerHitBall, 13, 97> {
public:
    static constexpr std::string_view NAME = "EventPlayerHitBall";

    EntityRef HitEntity{};
    EntityRef AttackerEntity{};
    Bool32 IsRestrictedArea{};

    static constexpr auto FIELDS =
        std::tuple{&EventPlayerHitBall::HitEntity, &EventPlayerHitBall::AttackerEntity,
                   &EventPlayerHitBall::IsRestrictedArea};
};

// An outcome for the game server, with its running number.
class EventPlayerAction final : public Event<EventPlayerAction, 14, 101> {
public:
    static constexpr std::string_view NAME = "EventPlayerAction";

    EntityRef Entity{};
    int64_t PID{};
    int32_t EventScoreIndex{};
    std::optional<std::string> value{};
    QActionType ActionType{};

    static constexpr auto FIELDS =
        std::tuple{&EventPlayerAction::Entity, &EventPlayerAction::PID, &EventPlayerAction::EventScoreIndex,
                   &EventPlayerAction::value, &EventPlayerAction::ActionType};
};

// Start, completion or end of using a chest, an item or a door.
class EventInteractionObject final : public Event<EventInteractionObject, 15, 103> {
public:
    static constexpr std::string_view NAME = "EventInteractionObject";

    EntityRef PlayerEntity{};
    QInteractionType InteractionType{};
    QInteractionState InteractionState{};
    EntityRef InteractionEntity{};
    int16_t InteractionValue{};
    uint8_t roomID{};

    static constexpr auto FIELDS =
        std::tuple{&EventInteractionObject::PlayerEntity,     &EventInteractionObject::InteractionType,
                   &EventInteractionObject::InteractionState, &EventInteractionObject::InteractionEntity,
                   &EventInteractionObject::InteractionValue, &EventInteractionObject::roomID};
};

// An agent's equipment changed, with the item-effect groups before and after.
class EventEquipInGameItem final : public Event<EventEquipInGameItem, 16, 107> {
public:
    static constexpr std::string_view NAME = "EventEquipInGameItem";

    EntityRef PlayerEntity{};
    int16_t UniqueIndex{};
    ItemEffectGroup itemEffectGroupData_prev{};
    ItemEffectGroup itemEffectGroupData_new{};

    static constexpr auto FIELDS = std::tuple{
        &EventEquipInGameItem::PlayerEntity, &EventEquipInGameItem::UniqueIndex,
        &EventEquipInGameItem::itemEffectGroupData_prev, &EventEquipInGameItem::itemEffectGroupData_new};
};

// A skill is used.
class EventUseInGameSkill final : public Event<EventUseInGameSkill, 17, 109> {
public:
    static constexpr std::string_view NAME = "EventUseInGameSkill";

    EntityRef Entity{};
    SkillInfo Info{};
    EntityRef TargetEntity{};

    static constexpr auto FIELDS = std::tuple{&EventUseInGameSkill::Entity, &EventUseInGameSkill::Info,
                                              &EventUseInGameSkill::TargetEntity};
};

// A skill is shot.
class EventShotInGameSkill final : public Event<EventShotInGameSkill, 18, 113> {
public:
    static constexpr std::string_view NAME = "EventShotInGameSkill";

    EntityRef Entity{};
    SkillInfo Info{};
    EntityRef TargetEntity{};

    static constexpr auto FIELDS = std::tuple{&EventShotInGameSkill::Entity, &EventShotInGameSkill::Info,
                                              &EventShotInGameSkill::TargetEntity};
};

// A skill ended, with the reason.
class EventEndInGameSkill final : public Event<EventEndInGameSkill, 19, 127> {
public:
    static constexpr std::string_view NAME = "EventEndInGameSkill";

    EntityRef Entity{};
    SkillInfo Info{};
    QSkillEndTypes EndType{};
    EntityRef TargetEntity{};

    static constexpr auto FIELDS =
        std::tuple{&EventEndInGameSkill::Entity, &EventEndInGameSkill::Info, &EventEndInGameSkill::EndType,
                   &EventEndInGameSkill::TargetEntity};
};

// A tutorial step.
class EventTutorialEvent final : public Event<EventTutorialEvent, 20, 131> {
public:
    static constexpr std::string_view NAME = "EventTutorialEvent";

    QTutorialEventType type{};

    static constexpr auto FIELDS = std::tuple{&EventTutorialEvent::type};
};

// Every event class, in id order (an event's id is its position here).
using EventTypes =
    std::tuple<EventBallVisible, EventEffectEvent, EventSkillEffectEvent, EventItemBoxAnimation,
               EventGamePlayStateChanged, EventPlayerDataSet, EventPlayerAnimation, EventPlayerState,
               EventPlayerBlink, EventPlayerClientAnimation, EventTimeOutInGameItem,
               EventPlayerClientDanceAnimation, EventPlayerAttack, EventPlayerHitBall, EventPlayerAction,
               EventInteractionObject, EventEquipInGameItem, EventUseInGameSkill, EventShotInGameSkill,
               EventEndInGameSkill, EventTutorialEvent>;

inline constexpr int EVENT_TYPE_COUNT = static_cast<int>(std::tuple_size_v<EventTypes>);

// A new event object of the class with that id; fails with an out-of-range error naming "eventID"
// for any other id.
std::unique_ptr<EventBase> GetEventType(int32_t eventID);

}  // namespace sim
