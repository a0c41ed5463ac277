#pragma once
// The simulation events: the only channel by which the simulation reports to the client. Each has
// a fixed id, its fields in a fixed order and a hash of its fields; they are raised only on verified
// frames (EventRaiser).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/lockstep/EventBase.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"
#include "simulation/Fields.h"
#include "simulation/ItemEffectGroup.h"
#include "simulation/SkillInfo.h"

namespace sim {

inline constexpr int EVENT_TYPE_COUNT = 21;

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

// A ball is shown or hidden.
class EventBallVisible final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 0;
    static constexpr int32_t HASH_START = 37;

    EntityRef Entity{};
    Bool32 IsVisible{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventBallVisible"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, IsVisible ? 1 : 0);
        return hash;
    }
};

// A visual effect of a kind at a position, following an entity or not, in a room.
class EventEffectEvent final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 1;
    static constexpr int32_t HASH_START = 41;

    FPVector3 TargetPos{};
    QEffectTypes Type{};
    EntityRef TargetEntity{};
    Bool32 IsFollow{};
    uint8_t RoomID{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventEffectEvent"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(TargetPos));
        hash = WrapMul31Add(hash, FieldHash(Type));
        hash = WrapMul31Add(hash, FieldHash(TargetEntity));
        hash = WrapMul31Add(hash, IsFollow ? 1 : 0);
        hash = WrapMul31Add(hash, FieldHash(RoomID));
        return hash;
    }
};

// A skill's visual effect for the entity that uses it.
class EventSkillEffectEvent final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 2;
    static constexpr int32_t HASH_START = 43;

    QSkillTypes Type{};
    EntityRef UseEntity{};
    Bool32 IsFollow{};
    uint8_t RoomID{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventSkillEffectEvent"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Type));
        hash = WrapMul31Add(hash, FieldHash(UseEntity));
        hash = WrapMul31Add(hash, IsFollow ? 1 : 0);
        hash = WrapMul31Add(hash, FieldHash(RoomID));
        return hash;
    }
};

// A chest opens or closes for a player.
class EventItemBoxAnimation final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 3;
    static constexpr int32_t HASH_START = 47;

    EntityRef Entity{};
    EntityRef TargetPlayer{};
    Bool32 IsOpen{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventItemBoxAnimation"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(TargetPlayer));
        hash = WrapMul31Add(hash, IsOpen ? 1 : 0);
        return hash;
    }
};

// The match's game-play state changed.
class EventGamePlayStateChanged final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 4;
    static constexpr int32_t HASH_START = 53;

    QGameplayState State{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventGamePlayStateChanged"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(State));
        return hash;
    }
};

// An agent was spawned for a player slot.
class EventPlayerDataSet final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 5;
    static constexpr int32_t HASH_START = 59;

    EntityRef Entity{};
    PlayerSlot Player{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventPlayerDataSet"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(Player));
        return hash;
    }
};

// A character's animation state, with a value and a force flag.
class EventPlayerAnimation final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 6;
    static constexpr int32_t HASH_START = 61;

    EntityRef Entity{};
    QAnimationState AniState{};
    FP fValue{};
    Bool32 IsForce{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventPlayerAnimation"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(AniState));
        hash = WrapMul31Add(hash, FieldHash(fValue));
        hash = WrapMul31Add(hash, IsForce ? 1 : 0);
        return hash;
    }
};

// An agent's state changed, with the number of players still alive.
class EventPlayerState final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 7;
    static constexpr int32_t HASH_START = 67;

    EntityRef Entity{};
    QAgentState AgentState{};
    uint8_t CurrAlivePlayerCount{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventPlayerState"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(AgentState));
        hash = WrapMul31Add(hash, FieldHash(CurrAlivePlayerCount));
        return hash;
    }
};

// Never raised.
class EventPlayerBlink final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 8;
    static constexpr int32_t HASH_START = 71;

    EntityRef Entity{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventPlayerBlink"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        return hash;
    }
};

// Never raised.
class EventPlayerClientAnimation final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 9;
    static constexpr int32_t HASH_START = 73;

    EntityRef Entity{};
    QAnimationState AniState{};
    QEffectTypes EffectType{};
    FPVector3 TargetEffectPos{};
    EntityRef OtherEntity{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventPlayerClientAnimation"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(AniState));
        hash = WrapMul31Add(hash, FieldHash(EffectType));
        hash = WrapMul31Add(hash, FieldHash(TargetEffectPos));
        hash = WrapMul31Add(hash, FieldHash(OtherEntity));
        return hash;
    }
};

// Never raised.
class EventTimeOutInGameItem final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 10;
    static constexpr int32_t HASH_START = 79;

    EntityRef Entity{};
    uint8_t ItemID{};
    FPVector3 TargetPos{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventTimeOutInGameItem"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(ItemID));
        hash = WrapMul31Add(hash, FieldHash(TargetPos));
        return hash;
    }
};

// Never raised.
class EventPlayerClientDanceAnimation final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 11;
    static constexpr int32_t HASH_START = 83;

    EntityRef Entity{};
    int32_t DanceID{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventPlayerClientDanceAnimation"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(DanceID));
        return hash;
    }
};

// An agent readies an attack, attacks or uses a skill on the ball, with the hit position.
class EventPlayerAttack final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 12;
    static constexpr int32_t HASH_START = 89;

    EntityRef Entity{};
    QAttackState AttackState{};
    EntityRef TargetEntity{};
    FPVector3 BallHitPos{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventPlayerAttack"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(AttackState));
        hash = WrapMul31Add(hash, FieldHash(TargetEntity));
        hash = WrapMul31Add(hash, FieldHash(BallHitPos));
        return hash;
    }
};

// An agent was hit, by a ball sent by the attacker or by the restricted area.
class EventPlayerHitBall final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 13;
    static constexpr int32_t HASH_START = 97;

    EntityRef HitEntity{};
    EntityRef AttackerEntity{};
    Bool32 IsRestrictedArea{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventPlayerHitBall"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(HitEntity));
        hash = WrapMul31Add(hash, FieldHash(AttackerEntity));
        hash = WrapMul31Add(hash, IsRestrictedArea ? 1 : 0);
        return hash;
    }
};

// An outcome for the game server, with its running number.
class EventPlayerAction final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 14;
    static constexpr int32_t HASH_START = 101;

    EntityRef Entity{};
    int64_t PID{};
    int32_t EventScoreIndex{};
    std::optional<std::string> value{};
    QActionType ActionType{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventPlayerAction"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(PID));
        hash = WrapMul31Add(hash, FieldHash(EventScoreIndex));
        hash = WrapMul31Add(hash, TextHash(value));
        hash = WrapMul31Add(hash, FieldHash(ActionType));
        return hash;
    }
};

// An interaction with a chest, an item or a door starts, completes or ends.
class EventInteractionObject final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 15;
    static constexpr int32_t HASH_START = 103;

    EntityRef PlayerEntity{};
    QInteractionType InteractionType{};
    QInteractionState InteractionState{};
    EntityRef InteractionEntity{};
    int16_t InteractionValue{};
    uint8_t roomID{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventInteractionObject"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(PlayerEntity));
        hash = WrapMul31Add(hash, FieldHash(InteractionType));
        hash = WrapMul31Add(hash, FieldHash(InteractionState));
        hash = WrapMul31Add(hash, FieldHash(InteractionEntity));
        hash = WrapMul31Add(hash, FieldHash(InteractionValue));
        hash = WrapMul31Add(hash, FieldHash(roomID));
        return hash;
    }
};

// An agent's equipment changed, with the item-effect groups before and after.
class EventEquipInGameItem final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 16;
    static constexpr int32_t HASH_START = 107;

    EntityRef PlayerEntity{};
    int16_t UniqueIndex{};
    ItemEffectGroup itemEffectGroupData_prev{};
    ItemEffectGroup itemEffectGroupData_new{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventEquipInGameItem"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(PlayerEntity));
        hash = WrapMul31Add(hash, FieldHash(UniqueIndex));
        hash = WrapMul31Add(hash, FieldHash(itemEffectGroupData_prev));
        hash = WrapMul31Add(hash, FieldHash(itemEffectGroupData_new));
        return hash;
    }
};

// A skill is used.
class EventUseInGameSkill final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 17;
    static constexpr int32_t HASH_START = 109;

    EntityRef Entity{};
    SkillInfo Info{};
    EntityRef TargetEntity{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventUseInGameSkill"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(Info));
        hash = WrapMul31Add(hash, FieldHash(TargetEntity));
        return hash;
    }
};

// A skill is shot.
class EventShotInGameSkill final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 18;
    static constexpr int32_t HASH_START = 113;

    EntityRef Entity{};
    SkillInfo Info{};
    EntityRef TargetEntity{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventShotInGameSkill"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(Info));
        hash = WrapMul31Add(hash, FieldHash(TargetEntity));
        return hash;
    }
};

// A skill ended, with the reason.
class EventEndInGameSkill final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 19;
    static constexpr int32_t HASH_START = 127;

    EntityRef Entity{};
    SkillInfo Info{};
    QSkillEndTypes EndType{};
    EntityRef TargetEntity{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventEndInGameSkill"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(Entity));
        hash = WrapMul31Add(hash, FieldHash(Info));
        hash = WrapMul31Add(hash, FieldHash(EndType));
        hash = WrapMul31Add(hash, FieldHash(TargetEntity));
        return hash;
    }
};

// A tutorial step.
class EventTutorialEvent final : public EventBase {
public:
    static constexpr int32_t ID_VALUE = 20;
    static constexpr int32_t HASH_START = 131;

    QTutorialEventType type{};

    int32_t ID() const override { return ID_VALUE; }
    std::string_view Name() const override { return "EventTutorialEvent"; }
    int32_t GetHashCode() const override {
        int32_t hash = HASH_START;
        hash = WrapMul31Add(hash, FieldHash(type));
        return hash;
    }
};

// A new event object of the class with that id; fails with an out-of-range error naming "eventID"
// for any other id.
std::unique_ptr<EventBase> GetEventType(int32_t eventID);

}  // namespace sim
