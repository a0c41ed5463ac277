/*
 * Declares the data side of the simulation's components and value types, and the means to handle
 * them by type. A component prototype is used through its common base: AddToEntity builds the
 * component by calling the virtual Materialize, while Dispatch passes the concrete object to the
 * matching Visit overload. Nested prototypes are plain structs that a containing prototype
 * materialises with the same frame and context. The flat container keeps shared, read-only
 * component prototypes in separate lists by type. A new component type has to be entered in the
 * visitor and in the container's tuple as well.
 */
#pragma once
// Prototype types that map data and entity-prototype assets are turned into game values through: one
// per component (with the fields a map can set), per value type and per enumeration. On materialising,
// arrays become frame-heap lists in the same order (none for an empty array), map entity ids become the
// entities created for them, nested prototypes fill their struct in place, and fixed arrays take as many
// elements as they can hold.

#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/lockstep/ComponentPrototype.h"
#include "simulation/ComponentTypes.h"
#include "simulation/EquipInGameItem.h"
#include "simulation/Input.h"
#include "simulation/InputData.h"
#include "simulation/QListEntity.h"
#include "simulation/QNodeChunk.h"
#include "simulation/RestrictedAreaPlayerInfo.h"
#include "simulation/RestrictionData.h"
#include "simulation/RoomGroupData.h"
#include "simulation/SkillInfo.h"

namespace sim {

// A forward declaration is enough here, since the frame is only passed by reference; code that
// allocates lists needs the full type.
class Frame;
using lockstep::MapEntityId;
using lockstep::MaterializeContext;

// An enumeration's prototype: the value in the enumeration's underlying type.
template <class E>
struct EnumPrototype {
    // Zero until set, whether or not the enumeration has an enumerator for zero.
    std::underlying_type_t<E> Value{};
    constexpr EnumPrototype() = default;
    // Left implicit so that an enumerator can be assigned straight to a prototype field.
    constexpr EnumPrototype(E e) : Value(static_cast<std::underlying_type_t<E>>(e)) {}
    // Also implicit, which lets Materialize assign a prototype field to a game field without a
    // cast. A number that matches no enumerator passes through unchanged.
    constexpr operator E() const { return static_cast<E>(Value); }
};

using AIMoveStateType_Prototype = EnumPrototype<AIMoveStateType>;
using BallEffectType_Prototype = EnumPrototype<BallEffectType>;
using QActionType_Prototype = EnumPrototype<QActionType>;
using QAgentState_Prototype = EnumPrototype<QAgentState>;
using QAgentType_Prototype = EnumPrototype<QAgentType>;
using QAnimationState_Prototype = EnumPrototype<QAnimationState>;
using QAttackState_Prototype = EnumPrototype<QAttackState>;
using QBallState_Prototype = EnumPrototype<QBallState>;
using QCheatCommandType_Prototype = EnumPrototype<QCheatCommandType>;
using QConfigState_Prototype = EnumPrototype<QConfigState>;
using QDistantType_Prototype = EnumPrototype<QDistantType>;
using QEffectTypes_Prototype = EnumPrototype<QEffectTypes>;
using QFindTargetType_Prototype = EnumPrototype<QFindTargetType>;
using QGameplayState_Prototype = EnumPrototype<QGameplayState>;
using QInGameItemType_Prototype = EnumPrototype<QInGameItemType>;
using QInteractionState_Prototype = EnumPrototype<QInteractionState>;
using QInteractionType_Prototype = EnumPrototype<QInteractionType>;
using QItemTargetValueType_Prototype = EnumPrototype<QItemTargetValueType>;
using QMoveRoomType_Prototype = EnumPrototype<QMoveRoomType>;
using QPlayerControllType_Prototype = EnumPrototype<QPlayerControllType>;
using QPlayerState_Prototype = EnumPrototype<QPlayerState>;
using QRestrictedAreaState_Prototype = EnumPrototype<QRestrictedAreaState>;
using QSkillEndTypes_Prototype = EnumPrototype<QSkillEndTypes>;
using QSkillTypes_Prototype = EnumPrototype<QSkillTypes>;
using QTutorialEventType_Prototype = EnumPrototype<QTutorialEventType>;
using QTutorialState_Prototype = EnumPrototype<QTutorialState>;
using TutorialCommandType_Prototype = EnumPrototype<TutorialCommandType>;
using InputButtons_Prototype = EnumPrototype<InputButtons>;

// --- value types -------------------------------------------------------------------------------------

struct ItemEffect_Prototype {
    QItemTargetValueType_Prototype type;
    // The Curr values are data of their own: materialising copies them as they stand and does not
    // derive them from Value1 and Value2.
    int32_t CurrItemValue1 = 0;
    int32_t CurrItemValue2 = 0;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int32_t id = 0;
    void Materialize(Frame& f, ItemEffect& result, const MaterializeContext& context) const;
};

struct ItemEffectGroup_Prototype {
    std::vector<ItemEffect_Prototype> groupArray;  // at most 10 are taken
    void Materialize(Frame& f, ItemEffectGroup& result, const MaterializeContext& context) const;
};

struct EquipInGameItem_Prototype {
    uint8_t _empty_prototype_dummy_field_ = 0;
    // There is nothing to copy, so the result keeps whatever it held before the call.
    void Materialize(Frame&, EquipInGameItem&, const MaterializeContext&) const {}
};

struct QNodeData_Prototype {
    // A byte holds 0 to 255, so at most 256 nodes can have distinct indices, although the x and z
    // indices are 32 bits wide.
    uint8_t Index = 0;
    int32_t RiskValue = 0;
    int32_t xIndex = 0;
    int32_t zIndex = 0;
    void Materialize(Frame& f, QNodeData& result, const MaterializeContext& context) const;
};

struct QNodeChunk_Prototype {
    int32_t HorizontalNodesCount = 0;
    int32_t VerticalNodesCount = 0;
    // The order matters, because it becomes the order of the list in the frame.
    std::vector<QNodeData_Prototype> ListNodes;
    FP HalfRoomHeight{};
    FP HalfRoomWidth{};
    FP NodeHeight{};
    FP NodeWidth{};
    // Centre, half sizes and node sizes are copied separately; none is calculated from the others,
    // so a change to one leaves the rest as they are.
    FPVector3 RoomCenterPos{};
    void Materialize(Frame& f, QNodeChunk& result, const MaterializeContext& context) const;
};

struct RestrictedAreaPlayerInfo_Prototype {
    // Every value, including the default 0, is passed to the context for resolving; there is no
    // special case for an unset id.
    MapEntityId PlayerEntity = 0;
    FP Time{};
    void Materialize(Frame& f, RestrictedAreaPlayerInfo& result, const MaterializeContext& context) const;
};

struct RestrictionData_Prototype {
    // The amounts and times are whole numbers and reach the result without any unit conversion.
    int32_t DoTDamageAmount = 0;
    int32_t DoTIntervalMS = 0;
    int32_t RestrictionIntervalTimeMS = 0;
    int32_t RestrictionStartTimeMS = 0;
    int32_t SafeAreaStartRadius = 0;
    void Materialize(Frame& f, RestrictionData& result, const MaterializeContext& context) const;
};

struct RoomGroupData_Prototype {
    // Index and coordinates are bytes, so each is limited to 0 to 255.
    uint8_t RoomIndex = 0;
    uint8_t X = 0;
    uint8_t Y = 0;
    // The four flags are independent of each other; one room may have several of them set, or
    // none.
    bool DropItemSpawn = false;
    bool MonsterSpawn = false;
    bool PlayerSpawn = false;
    bool RestrictionStartPoint = false;
    void Materialize(Frame& f, RoomGroupData& result, const MaterializeContext& context) const;
};

struct QListEntity_Prototype {
    // Repeated ids are kept and give repeated entities.
    std::vector<MapEntityId> ListEntities;
    void Materialize(Frame& f, QListEntity& result, const MaterializeContext& context) const;
};

struct SkillInfo_Prototype {
    uint8_t SkillID = 0;
    QSkillTypes_Prototype SkillType;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    // A fixed-point value, unlike the integer Value1 and Value2, so fractions survive the copy.
    FP CoolTime{};
    void Materialize(Frame& f, SkillInfo& result, const MaterializeContext& context) const;
};

struct InGameSkill_Prototype {
    // The skill's own Materialize fills this part in place, so a field added to
    // SkillInfo_Prototype needs handling there and not in this wrapper.
    SkillInfo_Prototype CurrSkillInfo;
    void Materialize(Frame& f, InGameSkill& result, const MaterializeContext& context) const;
};

struct Input_Prototype {
    // This is the packed form of the input, in bytes; InputData_Prototype has separate fields for
    // the buttons and vectors for the directions. Materialising one does not produce the other.
    uint8_t CamDir1 = 0;
    uint8_t CamDir2 = 0;
    uint8_t Flags = 0;
    uint8_t Flags2 = 0;
    uint8_t UseInGameSkill = 0;
    // Signed and 16 bits wide, the same type as UseInteraction in InputData_Prototype, so a value
    // fits either field without narrowing.
    int16_t UseInGameInteraction = 0;
    void Materialize(Frame& f, Input& result, const MaterializeContext& context) const;
};

struct InputData_Prototype {
    int16_t UseInteraction = 0;
    bool Attack = false;
    bool Jump = false;
    bool UseSkill = false;
    // Both directions are copied without being normalised, so their lengths reach the result
    // unchanged.
    FPVector2 MoveDirection{};
    FPVector3 CamDirection{};
    void Materialize(Frame& f, InputData& result, const MaterializeContext& context) const;
};

// --- components --------------------------------------------------------------------------------------

class ComponentPrototypeVisitor;

// The prototype of component T: materialises into an all-zero component and adds it to an entity.
template <class T>
class ComponentPrototypeOf : public lockstep::ComponentPrototype {
public:
    // The name is taken from T, which keeps it in step with the component type. The sim::
    // qualifier is needed because this member function would otherwise hide the function template
    // of the same name.
    std::string_view ComponentName() const noexcept override { return sim::ComponentName<T>(); }
    // Copies the prototype's fields into the component.
    virtual void Materialize(Frame& f, T& result, const MaterializeContext& context) const = 0;
    // True only when the component was newly added; an existing one is left as it was.
    bool AddToEntity(lockstep::Frame& f, EntityRef entity, const MaterializeContext& context) const override;
    // The second half of a double dispatch: a caller holding only the base type reaches the Visit
    // overload for the concrete type. It stays pure here because only the concrete class knows its
    // own type.
    virtual void Dispatch(ComponentPrototypeVisitor& visitor) const = 0;
};

// T is a type name, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define SIM_EMPTY_COMPONENT_PROTOTYPE(T)                                          \
    class T##_Prototype final : public ComponentPrototypeOf<T> {                  \
    public:                                                                       \
        uint8_t _empty_prototype_dummy_field_ = 0;                                \
        void Materialize(Frame&, T&, const MaterializeContext&) const override {} \
        void Dispatch(ComponentPrototypeVisitor& visitor) const override;         \
    };
// NOLINTEND(bugprone-macro-parentheses)

SIM_EMPTY_COMPONENT_PROTOTYPE(AIUnit)
SIM_EMPTY_COMPONENT_PROTOTYPE(Agent)
SIM_EMPTY_COMPONENT_PROTOTYPE(Ball)
SIM_EMPTY_COMPONENT_PROTOTYPE(DropInGameItem)
SIM_EMPTY_COMPONENT_PROTOTYPE(GamePlay)
SIM_EMPTY_COMPONENT_PROTOTYPE(InGameItemInfo)
SIM_EMPTY_COMPONENT_PROTOTYPE(ItemBox)
SIM_EMPTY_COMPONENT_PROTOTYPE(PlayerData)
SIM_EMPTY_COMPONENT_PROTOTYPE(RestrictedArea)
SIM_EMPTY_COMPONENT_PROTOTYPE(RoomManager)
SIM_EMPTY_COMPONENT_PROTOTYPE(TutorialManager)
#undef SIM_EMPTY_COMPONENT_PROTOTYPE

class BallSpawnPoint_Prototype final : public ComponentPrototypeOf<BallSpawnPoint> {
public:
    uint8_t RoomID = 0;
    // Writes RoomID alone; other state of the component is left at its defaults when AddToEntity
    // builds it.
    void Materialize(Frame& f, BallSpawnPoint& result, const MaterializeContext& context) const override;
    void Dispatch(ComponentPrototypeVisitor& visitor) const override;
};

class ItemBoxPoint_Prototype final : public ComponentPrototypeOf<ItemBoxPoint> {
public:
    uint8_t RoomID = 0;
    // Copied as given: uniqueness within a room is not checked while materialising.
    uint8_t SpawnIndex = 0;
    void Materialize(Frame& f, ItemBoxPoint& result, const MaterializeContext& context) const override;
    void Dispatch(ComponentPrototypeVisitor& visitor) const override;
};

class ItemManager_Prototype final : public ComponentPrototypeOf<ItemManager> {
public:
    // Independent of the list below, and applied even when that list is empty.
    FP ChestDelayTime{};
    // Every entry becomes an all-zero record in the frame-heap list.
    std::vector<InGameItemInfo_Prototype> ListInGameItemInfo;
    void Materialize(Frame& f, ItemManager& result, const MaterializeContext& context) const override;
    void Dispatch(ComponentPrototypeVisitor& visitor) const override;
};

class PlayerMove_Prototype final : public ComponentPrototypeOf<PlayerMove> {
public:
    // The two configurations are stored as asset ids and copied as ids; nothing is loaded while
    // materialising.
    AssetId DefaultConfig{};
    AssetId DoubleJumpConfig{};
    // Stays 0 when the data sets nothing, which is also PlayerMove's own default.
    uint8_t MaxJumpCount = 0;
    void Materialize(Frame& f, PlayerMove& result, const MaterializeContext& context) const override;
    void Dispatch(ComponentPrototypeVisitor& visitor) const override;
};

class PlayerSpawnPoint_Prototype final : public ComponentPrototypeOf<PlayerSpawnPoint> {
public:
    uint8_t RoomID = 0;
    uint8_t SpawnIndex = 0;
    // Holds the underlying number and converts to QMoveRoomType on assignment.
    QMoveRoomType_Prototype MoveType;
    void Materialize(Frame& f, PlayerSpawnPoint& result, const MaterializeContext& context) const override;
    void Dispatch(ComponentPrototypeVisitor& visitor) const override;
};

class RoomInfo_Prototype final : public ComponentPrototypeOf<RoomInfo> {
public:
    uint8_t RoomID = 0;
    // The two lengths are separate inputs. No check relates the playable length to the full one,
    // and neither is calculated from the other.
    FP OneSideLength{};
    FP PlayableSideLength{};
    void Materialize(Frame& f, RoomInfo& result, const MaterializeContext& context) const override;
    void Dispatch(ComponentPrototypeVisitor& visitor) const override;
};

class TeleportRoom_Prototype final : public ComponentPrototypeOf<TeleportRoom> {
public:
    uint8_t RoomID = 0;
    // Uses the same enumeration as PlayerSpawnPoint_Prototype, so a change to its enumerators
    // affects the data of both.
    QMoveRoomType_Prototype MoveType;
    void Materialize(Frame& f, TeleportRoom& result, const MaterializeContext& context) const override;
    void Dispatch(ComponentPrototypeVisitor& visitor) const override;
};

// Visits a component prototype by its type; every operation does nothing unless overridden.
class ComponentPrototypeVisitor {
public:
    // Virtual so that a derived visitor can be deleted through a pointer to this base.
    virtual ~ComponentPrototypeVisitor() = default;
    // A derived class that overrides one Visit hides the other overloads when called through its
    // own type. Dispatch takes the base by reference, so all of them stay reachable there.
    virtual void Visit(const AIUnit_Prototype&) {}
    virtual void Visit(const Agent_Prototype&) {}
    virtual void Visit(const Ball_Prototype&) {}
    virtual void Visit(const BallSpawnPoint_Prototype&) {}
    virtual void Visit(const DropInGameItem_Prototype&) {}
    virtual void Visit(const GamePlay_Prototype&) {}
    virtual void Visit(const InGameItemInfo_Prototype&) {}
    virtual void Visit(const ItemBox_Prototype&) {}
    virtual void Visit(const ItemBoxPoint_Prototype&) {}
    virtual void Visit(const ItemManager_Prototype&) {}
    virtual void Visit(const PlayerData_Prototype&) {}
    virtual void Visit(const PlayerMove_Prototype&) {}
    virtual void Visit(const PlayerSpawnPoint_Prototype&) {}
    virtual void Visit(const RestrictedArea_Prototype&) {}
    virtual void Visit(const RoomInfo_Prototype&) {}
    virtual void Visit(const RoomManager_Prototype&) {}
    virtual void Visit(const TeleportRoom_Prototype&) {}
    // The concrete prototypes do not convert to one another, so a component type without an
    // overload here would make its Dispatch fail to compile.
    virtual void Visit(const TutorialManager_Prototype&) {}
};

// The component prototypes of flattened entity prototypes, one list per component type of the game.
class FlatEntityPrototypeContainer {
public:
    // P is deduced from a pointer to const. A caller holding a shared_ptr to a non-const prototype
    // must name P explicitly or convert the pointer first.
    template <class P>
    void Add(std::shared_ptr<const P> prototype) {
        // The list is picked at compile time from P, so a type missing from the tuple is a compile
        // error and not a failed lookup. Nothing is filtered: adding the same pointer twice stores
        // it twice, and a null pointer is stored too.
        std::get<std::vector<std::shared_ptr<const P>>>(m_Lists).push_back(std::move(prototype));
    }
    template <class P>
    const std::vector<std::shared_ptr<const P>>& List() const {
        // Gives a view of the stored list in the order of the Add calls, empty if there were none.
        // A later Add of the same type can reallocate the vector and invalidate iterators and
        // element references taken from it.
        return std::get<std::vector<std::shared_ptr<const P>>>(m_Lists);
    }

private:
    // Expands each prototype type into a vector of shared pointers to const, so holders share the
    // objects but cannot change them through the container.
    template <class... Ps>
    using Lists = std::tuple<std::vector<std::shared_ptr<const Ps>>...>;
    // Each type must appear exactly once, because std::get by type does not compile for a missing
    // or repeated one. The order of the types has no effect on Add or List.
    Lists<AIUnit_Prototype, Agent_Prototype, Ball_Prototype, BallSpawnPoint_Prototype,
          DropInGameItem_Prototype, GamePlay_Prototype, InGameItemInfo_Prototype, ItemBox_Prototype,
          ItemBoxPoint_Prototype, ItemManager_Prototype, PlayerData_Prototype, PlayerMove_Prototype,
          PlayerSpawnPoint_Prototype, RestrictedArea_Prototype, RoomInfo_Prototype, RoomManager_Prototype,
          TeleportRoom_Prototype, TutorialManager_Prototype>
        m_Lists;
};

}  // namespace sim
