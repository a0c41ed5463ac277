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

// What every event shares, driven by its field list (Self::Fields, in the event's field order): the
// id, the name and the hash, HashStart folded with each field in list order.
template <class Self, int32_t Id, int32_t HashStart>
class Event : public EventBase {
public:
    static constexpr int32_t ID_VALUE = Id;
    static constexpr int32_t HASH_START = HashStart;

    int32_t ID() const final { return ID_VALUE; }
    std::string_view Name() const final { return Self::NAME; }
    int32_t GetHashCode() const final {
        int32_t hash = HASH_START;
        Self::Fields(static_cast<const Self&>(*this), [&hash](std::string_view, const auto& field) {
            hash = WrapMul31Add(hash, EventFieldHash(field));
        });
        return hash;
    }
};

// A ball is shown or hidden.
class EventBallVisible final : public Event<EventBallVisible, 0, 37> {
public:
    static constexpr std::string_view NAME = "EventBallVisible";

    EntityRef Entity{};
    Bool32 IsVisible{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("IsVisible", self.IsVisible);
    }
};

// A visual effect of a kind at a position, following an entity or not, in a room.
class EventEffectEvent final : public Event<EventEffectEvent, 1, 41> {
public:
    static constexpr std::string_view NAME = "EventEffectEvent";

    FPVector3 TargetPos{};
    QEffectTypes Type{};
    EntityRef TargetEntity{};
    Bool32 IsFollow{};
    uint8_t RoomID{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("TargetPos", self.TargetPos);
        v("Type", self.Type);
        v("TargetEntity", self.TargetEntity);
        v("IsFollow", self.IsFollow);
        v("RoomID", self.RoomID);
    }
};

// A skill's visual effect for the entity that uses it.
class EventSkillEffectEvent final : public Event<EventSkillEffectEvent, 2, 43> {
public:
    static constexpr std::string_view NAME = "EventSkillEffectEvent";

    QSkillTypes Type{};
    EntityRef UseEntity{};
    Bool32 IsFollow{};
    uint8_t RoomID{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Type", self.Type);
        v("UseEntity", self.UseEntity);
        v("IsFollow", self.IsFollow);
        v("RoomID", self.RoomID);
    }
};

// A chest opens or closes for a player.
class EventItemBoxAnimation final : public Event<EventItemBoxAnimation, 3, 47> {
public:
    static constexpr std::string_view NAME = "EventItemBoxAnimation";

    EntityRef Entity{};
    EntityRef TargetPlayer{};
    Bool32 IsOpen{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("TargetPlayer", self.TargetPlayer);
        v("IsOpen", self.IsOpen);
    }
};

// The match's game-play state changed.
class EventGamePlayStateChanged final : public Event<EventGamePlayStateChanged, 4, 53> {
public:
    static constexpr std::string_view NAME = "EventGamePlayStateChanged";

    QGameplayState State{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("State", self.State);
    }
};

// An agent was spawned for a player slot.
class EventPlayerDataSet final : public Event<EventPlayerDataSet, 5, 59> {
public:
    static constexpr std::string_view NAME = "EventPlayerDataSet";

    EntityRef Entity{};
    PlayerSlot Player{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("Player", self.Player);
    }
};

// A character's animation state, with a value and a force flag.
class EventPlayerAnimation final : public Event<EventPlayerAnimation, 6, 61> {
public:
    static constexpr std::string_view NAME = "EventPlayerAnimation";

    EntityRef Entity{};
    QAnimationState AniState{};
    FP fValue{};
    Bool32 IsForce{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("AniState", self.AniState);
        v("fValue", self.fValue);
        v("IsForce", self.IsForce);
    }
};

// An agent's state changed, with the number of players still alive.
class EventPlayerState final : public Event<EventPlayerState, 7, 67> {
public:
    static constexpr std::string_view NAME = "EventPlayerState";

    EntityRef Entity{};
    QAgentState AgentState{};
    uint8_t CurrAlivePlayerCount{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("AgentState", self.AgentState);
        v("CurrAlivePlayerCount", self.CurrAlivePlayerCount);
    }
};

// Never raised.
class EventPlayerBlink final : public Event<EventPlayerBlink, 8, 71> {
public:
    static constexpr std::string_view NAME = "EventPlayerBlink";

    EntityRef Entity{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
    }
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

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("AniState", self.AniState);
        v("EffectType", self.EffectType);
        v("TargetEffectPos", self.TargetEffectPos);
        v("OtherEntity", self.OtherEntity);
    }
};

// Never raised.
class EventTimeOutInGameItem final : public Event<EventTimeOutInGameItem, 10, 79> {
public:
    static constexpr std::string_view NAME = "EventTimeOutInGameItem";

    EntityRef Entity{};
    uint8_t ItemID{};
    FPVector3 TargetPos{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("ItemID", self.ItemID);
        v("TargetPos", self.TargetPos);
    }
};

// Never raised.
class EventPlayerClientDanceAnimation final : public Event<EventPlayerClientDanceAnimation, 11, 83> {
public:
    static constexpr std::string_view NAME = "EventPlayerClientDanceAnimation";

    EntityRef Entity{};
    int32_t DanceID{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("DanceID", self.DanceID);
    }
};

// An agent readies an attack, attacks or uses a skill on the ball, with the hit position.
class EventPlayerAttack final : public Event<EventPlayerAttack, 12, 89> {
public:
    static constexpr std::string_view NAME = "EventPlayerAttack";

    EntityRef Entity{};
    QAttackState AttackState{};
    EntityRef TargetEntity{};
    FPVector3 BallHitPos{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("AttackState", self.AttackState);
        v("TargetEntity", self.TargetEntity);
        v("BallHitPos", self.BallHitPos);
    }
};

// An agent was hit, by a ball sent by the attacker or by the restricted area.
class EventPlayerHitBall final : public Event<EventPlayerHitBall, 13, 97> {
public:
    static constexpr std::string_view NAME = "EventPlayerHitBall";

    EntityRef HitEntity{};
    EntityRef AttackerEntity{};
    Bool32 IsRestrictedArea{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("HitEntity", self.HitEntity);
        v("AttackerEntity", self.AttackerEntity);
        v("IsRestrictedArea", self.IsRestrictedArea);
    }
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

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("PID", self.PID);
        v("EventScoreIndex", self.EventScoreIndex);
        v("value", self.value);
        v("ActionType", self.ActionType);
    }
};

// An interaction with a chest, an item or a door starts, completes or ends.
class EventInteractionObject final : public Event<EventInteractionObject, 15, 103> {
public:
    static constexpr std::string_view NAME = "EventInteractionObject";

    EntityRef PlayerEntity{};
    QInteractionType InteractionType{};
    QInteractionState InteractionState{};
    EntityRef InteractionEntity{};
    int16_t InteractionValue{};
    uint8_t roomID{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("PlayerEntity", self.PlayerEntity);
        v("InteractionType", self.InteractionType);
        v("InteractionState", self.InteractionState);
        v("InteractionEntity", self.InteractionEntity);
        v("InteractionValue", self.InteractionValue);
        v("roomID", self.roomID);
    }
};

// An agent's equipment changed, with the item-effect groups before and after.
class EventEquipInGameItem final : public Event<EventEquipInGameItem, 16, 107> {
public:
    static constexpr std::string_view NAME = "EventEquipInGameItem";

    EntityRef PlayerEntity{};
    int16_t UniqueIndex{};
    ItemEffectGroup itemEffectGroupData_prev{};
    ItemEffectGroup itemEffectGroupData_new{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("PlayerEntity", self.PlayerEntity);
        v("UniqueIndex", self.UniqueIndex);
        v("itemEffectGroupData_prev", self.itemEffectGroupData_prev);
        v("itemEffectGroupData_new", self.itemEffectGroupData_new);
    }
};

// A skill is used.
class EventUseInGameSkill final : public Event<EventUseInGameSkill, 17, 109> {
public:
    static constexpr std::string_view NAME = "EventUseInGameSkill";

    EntityRef Entity{};
    SkillInfo Info{};
    EntityRef TargetEntity{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("Info", self.Info);
        v("TargetEntity", self.TargetEntity);
    }
};

// A skill is shot.
class EventShotInGameSkill final : public Event<EventShotInGameSkill, 18, 113> {
public:
    static constexpr std::string_view NAME = "EventShotInGameSkill";

    EntityRef Entity{};
    SkillInfo Info{};
    EntityRef TargetEntity{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("Info", self.Info);
        v("TargetEntity", self.TargetEntity);
    }
};

// A skill ended, with the reason.
class EventEndInGameSkill final : public Event<EventEndInGameSkill, 19, 127> {
public:
    static constexpr std::string_view NAME = "EventEndInGameSkill";

    EntityRef Entity{};
    SkillInfo Info{};
    QSkillEndTypes EndType{};
    EntityRef TargetEntity{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Entity", self.Entity);
        v("Info", self.Info);
        v("EndType", self.EndType);
        v("TargetEntity", self.TargetEntity);
    }
};

// A tutorial step.
class EventTutorialEvent final : public Event<EventTutorialEvent, 20, 131> {
public:
    static constexpr std::string_view NAME = "EventTutorialEvent";

    QTutorialEventType type{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("type", self.type);
    }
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
