/*
 * Turns prototype data into simulation components and nested values. AddToEntity starts from a
 * default component, lets the concrete prototype's Materialize fill it, and then adds it to the
 * entity. Materialize copies plain fields, calls the nested prototypes' own Materialize with the
 * same frame and context, and allocates lists on the frame where the data has entries. The end of
 * the code generates the visitor dispatch and instantiates the shared template for the component
 * types.
 */
#include "simulation/Prototypes.h"

#include <algorithm>

#include "simulation/Frame.h"

namespace sim {

// Materialize is virtual, so the concrete prototype decides which fields are set. The rest keep
// the component's defaults: a new PlayerMove, for example, has JumpCount 0 whatever its prototype
// holds. The cast requires that the frame passed in really is a sim::Frame.
template <class T>
bool ComponentPrototypeOf<T>::AddToEntity(lockstep::Frame& f, EntityRef entity,
                                          const MaterializeContext& context) const {
    T value{};
    Materialize(static_cast<Frame&>(f), value, context);
    return f.Add<T>(entity, value);
}

// --- value types -------------------------------------------------------------------------------------

void ItemEffect_Prototype::Materialize(Frame&, ItemEffect& r, const MaterializeContext&) const {
    r.type = type;
    r.CurrItemValue1 = CurrItemValue1;
    r.CurrItemValue2 = CurrItemValue2;
    r.Value1 = Value1;
    r.Value2 = Value2;
    r.id = id;
}

void ItemEffectGroup_Prototype::Materialize(Frame& f, ItemEffectGroup& r,
                                            const MaterializeContext& context) const {
    // The smaller size bounds both arrays. With 12 entries and room for 10, the last two are
    // dropped; with 3 entries, elements 3 to 9 of the result stay untouched.
    const size_t n = std::min(groupArray.size(), r.groupArray.size());
    for (size_t i = 0; i < n; ++i)
        groupArray[i].Materialize(f, r.groupArray[i], context);
}

void QNodeData_Prototype::Materialize(Frame&, QNodeData& r, const MaterializeContext&) const {
    r.Index = Index;
    r.RiskValue = RiskValue;
    r.xIndex = xIndex;
    r.zIndex = zIndex;
}

void QNodeChunk_Prototype::Materialize(Frame& f, QNodeChunk& r, const MaterializeContext& context) const {
    // Both counts are copied as given and are not derived from the size of ListNodes.
    r.HorizontalNodesCount = HorizontalNodesCount;
    r.VerticalNodesCount = VerticalNodesCount;
    // With no nodes the list handle keeps the value it had, which is the default one in a fresh
    // result.
    if (!ListNodes.empty()) {
        // The handle is stored first because the list is then opened through it. Nodes are added
        // in data order, so list position i holds ListNodes[i].
        r.ListNodesPtr = f.AllocateList<QNodeData>(static_cast<int32_t>(ListNodes.size()));
        lockstep::QList<QNodeData> list = f.List(r.ListNodesPtr);
        for (const QNodeData_Prototype& node : ListNodes) {
            QNodeData value{};
            node.Materialize(f, value, context);
            list.Add(value);
        }
    }
    r.HalfRoomHeight = HalfRoomHeight;
    r.HalfRoomWidth = HalfRoomWidth;
    r.NodeHeight = NodeHeight;
    r.NodeWidth = NodeWidth;
    r.RoomCenterPos = RoomCenterPos;
}

void RestrictedAreaPlayerInfo_Prototype::Materialize(Frame&, RestrictedAreaPlayerInfo& r,
                                                     const MaterializeContext& context) const {
    // The prototype holds a map id, not an entity, so the context has to translate it before the
    // frame can use it.
    r.PlayerEntity = context.ResolveMapEntity(PlayerEntity);
    r.Time = Time;
}

void RestrictionData_Prototype::Materialize(Frame&, RestrictionData& r, const MaterializeContext&) const {
    r.DoTDamageAmount = DoTDamageAmount;
    r.DoTIntervalMS = DoTIntervalMS;
    r.RestrictionIntervalTimeMS = RestrictionIntervalTimeMS;
    r.RestrictionStartTimeMS = RestrictionStartTimeMS;
    r.SafeAreaStartRadius = SafeAreaStartRadius;
}

void RoomGroupData_Prototype::Materialize(Frame&, RoomGroupData& r, const MaterializeContext&) const {
    r.RoomIndex = RoomIndex;
    r.X = X;
    r.Y = Y;
    r.DropItemSpawn = DropItemSpawn;
    r.MonsterSpawn = MonsterSpawn;
    r.PlayerSpawn = PlayerSpawn;
    r.RestrictionStartPoint = RestrictionStartPoint;
}

void QListEntity_Prototype::Materialize(Frame& f, QListEntity& r, const MaterializeContext& context) const {
    // The list is this type's only content here, so nothing is left to do when it is empty.
    if (ListEntities.empty()) return;
    r.ListEntitiesPtr = f.AllocateList<EntityRef>(static_cast<int32_t>(ListEntities.size()));
    lockstep::QList<EntityRef> list = f.List(r.ListEntitiesPtr);
    // Ids are neither sorted nor merged: 7, 3, 7 gives three entries, with the entity of 7 first
    // and last.
    for (MapEntityId id : ListEntities)
        list.Add(context.ResolveMapEntity(id));
}

void SkillInfo_Prototype::Materialize(Frame&, SkillInfo& r, const MaterializeContext&) const {
    r.SkillID = SkillID;
    // The enumeration prototype converts itself to QSkillTypes here, without a range check.
    r.SkillType = SkillType;
    r.Value1 = Value1;
    r.Value2 = Value2;
    r.CoolTime = CoolTime;
}

void InGameSkill_Prototype::Materialize(Frame& f, InGameSkill& r, const MaterializeContext& context) const {
    CurrSkillInfo.Materialize(f, r.CurrSkillInfo, context);
}

void Input_Prototype::Materialize(Frame&, Input& r, const MaterializeContext&) const {
    // The input bytes are copied in their packed form; no direction or button is decoded at this
    // point.
    r.CamDir1 = CamDir1;
    r.CamDir2 = CamDir2;
    r.Flags = Flags;
    r.Flags2 = Flags2;
    r.UseInGameSkill = UseInGameSkill;
    r.UseInGameInteraction = UseInGameInteraction;
}

void InputData_Prototype::Materialize(Frame&, InputData& r, const MaterializeContext&) const {
    r.UseInteraction = UseInteraction;
    r.Attack = Attack;
    r.Jump = Jump;
    r.UseSkill = UseSkill;
    r.MoveDirection = MoveDirection;
    r.CamDirection = CamDirection;
}

// --- components --------------------------------------------------------------------------------------

void BallSpawnPoint_Prototype::Materialize(Frame&, BallSpawnPoint& r, const MaterializeContext&) const {
    r.RoomID = RoomID;
}

void ItemBoxPoint_Prototype::Materialize(Frame&, ItemBoxPoint& r, const MaterializeContext&) const {
    r.RoomID = RoomID;
    r.SpawnIndex = SpawnIndex;
}

void ItemManager_Prototype::Materialize(Frame& f, ItemManager& r, const MaterializeContext&) const {
    // Set before the early return, so that a manager without item records still receives its
    // delay.
    r.ChestDelayTime = ChestDelayTime;
    if (ListInGameItemInfo.empty()) return;
    r.ListInGameItemInfoPtr = f.AllocateList<InGameItemInfo>(static_cast<int32_t>(ListInGameItemInfo.size()));
    lockstep::QList<InGameItemInfo> list = f.List(r.ListInGameItemInfoPtr);
    // The entries carry no item data, so only their number matters: five entries give five default
    // records.
    for (size_t i = 0; i < ListInGameItemInfo.size(); ++i)
        list.Add(InGameItemInfo{});
}

void PlayerMove_Prototype::Materialize(Frame&, PlayerMove& r, const MaterializeContext&) const {
    // Only configuration comes from the prototype. Runtime state such as the jump count, timers
    // and entity references stays at its defaults.
    r.DefaultConfig = DefaultConfig;
    r.DoubleJumpConfig = DoubleJumpConfig;
    r.MaxJumpCount = MaxJumpCount;
}

void PlayerSpawnPoint_Prototype::Materialize(Frame&, PlayerSpawnPoint& r, const MaterializeContext&) const {
    r.RoomID = RoomID;
    r.SpawnIndex = SpawnIndex;
    r.MoveType = MoveType;
}

void RoomInfo_Prototype::Materialize(Frame&, RoomInfo& r, const MaterializeContext&) const {
    r.RoomID = RoomID;
    r.OneSideLength = OneSideLength;
    r.PlayableSideLength = PlayableSideLength;
}

void TeleportRoom_Prototype::Materialize(Frame&, TeleportRoom& r, const MaterializeContext&) const {
    r.RoomID = RoomID;
    r.MoveType = MoveType;
}

// Each concrete class needs its own body because the Visit overload is chosen by the static type
// of *this. Inside the shared base template that type would be ComponentPrototypeOf<T>, which no
// overload accepts.
#define SIM_DISPATCH(T)                                                      \
    void T##_Prototype::Dispatch(ComponentPrototypeVisitor& visitor) const { \
        visitor.Visit(*this);                                                \
    }
// Dispatch is declared in every concrete prototype class, so a type left out of this list would
// fail to link.
SIM_DISPATCH(AIUnit)
SIM_DISPATCH(Agent)
SIM_DISPATCH(Ball)
SIM_DISPATCH(BallSpawnPoint)
SIM_DISPATCH(DropInGameItem)
SIM_DISPATCH(GamePlay)
SIM_DISPATCH(InGameItemInfo)
SIM_DISPATCH(ItemBox)
SIM_DISPATCH(ItemBoxPoint)
SIM_DISPATCH(ItemManager)
SIM_DISPATCH(PlayerData)
SIM_DISPATCH(PlayerMove)
SIM_DISPATCH(PlayerSpawnPoint)
SIM_DISPATCH(RestrictedArea)
SIM_DISPATCH(RoomInfo)
SIM_DISPATCH(RoomManager)
SIM_DISPATCH(TeleportRoom)
SIM_DISPATCH(TutorialManager)
#undef SIM_DISPATCH

template class ComponentPrototypeOf<AIUnit>;
// AddToEntity is defined in this source file and not in the header, so other translation units
// rely on these instantiations. A new component type needs a line here as well as one in the
// dispatch list.
template class ComponentPrototypeOf<Agent>;
template class ComponentPrototypeOf<Ball>;
template class ComponentPrototypeOf<BallSpawnPoint>;
template class ComponentPrototypeOf<DropInGameItem>;
template class ComponentPrototypeOf<GamePlay>;
template class ComponentPrototypeOf<InGameItemInfo>;
template class ComponentPrototypeOf<ItemBox>;
template class ComponentPrototypeOf<ItemBoxPoint>;
template class ComponentPrototypeOf<ItemManager>;
template class ComponentPrototypeOf<PlayerData>;
template class ComponentPrototypeOf<PlayerMove>;
template class ComponentPrototypeOf<PlayerSpawnPoint>;
template class ComponentPrototypeOf<RestrictedArea>;
template class ComponentPrototypeOf<RoomInfo>;
template class ComponentPrototypeOf<RoomManager>;
template class ComponentPrototypeOf<TeleportRoom>;
template class ComponentPrototypeOf<TutorialManager>;

}  // namespace sim
