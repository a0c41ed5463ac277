// Materialising prototypes into components and value types.
#include <gtest/gtest.h>

#include <map>

#include "MatchFixture.h"
#include "simulation/Prototypes.h"

using namespace sim;
using simtest::Match;

namespace {

// Resolves map entity ids from a table that the test fills. An unknown id gives EntityRef::None;
// the lookup uses find because the method is const and must not insert entries.
class MapIds final : public lockstep::MaterializeContext {
public:
    std::map<MapEntityId, EntityRef> ids;
    EntityRef ResolveMapEntity(MapEntityId id) const noexcept override {
        auto it = ids.find(id);
        return it == ids.end() ? EntityRef::None : it->second;
    }
};

// The values derive from the id, so a misplaced entry shows up: id 3 carries 30.
ItemEffect_Prototype Effect(int32_t id) {
    ItemEffect_Prototype e;
    e.type = QItemTargetValueType::HP;
    e.Value1 = id * 10;
    e.CurrItemValue1 = id * 10;
    e.id = id;
    return e;
}

}  // namespace

// The target array holds 10 effects. Of 12 entries the first 10 are copied and the ids 11 and 12
// are dropped without an error.
TEST(Prototypes, FixedArraysTakeAtMostTheirCapacityInOrder) {
    Match m;
    lockstep::NoMapContext none;
    ItemEffectGroup_Prototype many;
    for (int32_t i = 1; i <= 12; ++i)
        many.groupArray.push_back(Effect(i));
    ItemEffectGroup group;
    many.Materialize(*m.frame, group, none);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(group.groupArray[static_cast<size_t>(i)].id, i + 1);

    ItemEffectGroup_Prototype few;
    for (int32_t i = 1; i <= 3; ++i)
        few.groupArray.push_back(Effect(i));
    ItemEffectGroup fresh;
    few.Materialize(*m.frame, fresh, none);
    EXPECT_EQ(fresh.groupArray[2].Value1, 30);
    // Three entries fill indexes 0 to 2, and the rest must still hash like a default ItemEffect.
    for (size_t i = 3; i < 10; ++i)
        EXPECT_EQ(fresh.groupArray[i].GetHashCode(), ItemEffect{}.GetHashCode());
}

// AddToEntity returns whether it added the component. If the entity already has one, it returns
// false and does not overwrite it.
TEST(Prototypes, AComponentWithoutFieldsGivesAZeroComponentAddedOnce) {
    Match m;
    lockstep::NoMapContext none;
    EntityRef e = m.frame->Create();
    Agent_Prototype agent;
    EXPECT_TRUE(agent.AddToEntity(*m.frame, e, none));
    EXPECT_EQ(m.frame->TryGet<Agent>(e)->GetHashCode(), Agent{}.GetHashCode());
    // Changed so that a second add that wrote zeros again would be noticed.
    m.frame->TryGet<Agent>(e)->PID = 5;
    EXPECT_FALSE(agent.AddToEntity(*m.frame, e, none));
    EXPECT_EQ(m.frame->TryGet<Agent>(e)->PID, 5);  // left as it was
    EXPECT_EQ(agent.ComponentName(), "Agent");
}

TEST(Prototypes, MapFieldsAreCopiedAndArraysBecomeHeapLists) {
    Match m;
    MapIds ids;
    // Only the ids 3 and 4 are known; 99 is left out on purpose for the list below.
    ids.ids[3] = m.frame->Create();
    ids.ids[4] = m.frame->Create();

    EntityRef room = m.frame->Create();
    RoomInfo_Prototype info;
    info.RoomID = 5;
    info.OneSideLength = FP::FromInt(80);
    info.PlayableSideLength = FP::FromInt(60);
    ASSERT_TRUE(info.AddToEntity(*m.frame, room, ids));
    EXPECT_EQ(m.frame->TryGet<RoomInfo>(room)->RoomID, 5);
    EXPECT_EQ(m.frame->TryGet<RoomInfo>(room)->PlayableSideLength, FP::FromInt(60));

    PlayerSpawnPoint_Prototype spawn;
    spawn.RoomID = 2;
    spawn.SpawnIndex = 1;
    spawn.MoveType = QMoveRoomType::Down;
    // Goes on the same entity as RoomInfo; only a second component of the same type would be
    // refused.
    ASSERT_TRUE(spawn.AddToEntity(*m.frame, room, ids));
    EXPECT_EQ(m.frame->TryGet<PlayerSpawnPoint>(room)->MoveType, QMoveRoomType::Down);

    QListEntity_Prototype listed;
    // The ids are out of order to show that the list keeps the prototype's order. The unknown 99
    // keeps its place as None, so the count stays 3 and positions don't shift.
    listed.ListEntities = {4, 3, 99};
    QListEntity list;
    listed.Materialize(*m.frame, list, ids);
    auto view = m.frame->List(list.ListEntitiesPtr);
    ASSERT_EQ(view.Count(), 3);
    EXPECT_EQ(view.Get(0), ids.ids[4]);
    EXPECT_EQ(view.Get(1), ids.ids[3]);
    EXPECT_EQ(view.Get(2), EntityRef::None);  // unknown map entity id

    QListEntity_Prototype empty;
    QListEntity none;
    empty.Materialize(*m.frame, none, ids);
    // An empty array leaves the list pointer at none, so code that reads such a list has to check
    // for that before opening it.
    EXPECT_TRUE(none.ListEntitiesPtr.IsNone());

    RestrictedAreaPlayerInfo_Prototype exposed;
    // A single entity field is resolved through the context in the same way as list entries.
    exposed.PlayerEntity = 3;
    exposed.Time = FP::_2;
    RestrictedAreaPlayerInfo playerInfo;
    exposed.Materialize(*m.frame, playerInfo, ids);
    EXPECT_EQ(playerInfo.PlayerEntity, ids.ids[3]);
}

TEST(Prototypes, ItemManagerEntriesBecomeZeroRecords) {
    Match m;
    lockstep::NoMapContext none;
    ItemManager_Prototype items;
    items.ChestDelayTime = FP::_3;
    // Four default entries: what counts is that the heap list gets the same length, with each
    // record hashing like a default InGameItemInfo.
    items.ListInGameItemInfo.resize(4);
    ItemManager manager;
    items.Materialize(*m.frame, manager, none);
    EXPECT_EQ(manager.ChestDelayTime, FP::_3);
    auto list = m.frame->List(manager.ListInGameItemInfoPtr);
    ASSERT_EQ(list.Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(list.Get(i).GetHashCode(), InGameItemInfo{}.GetHashCode());
}

TEST(Prototypes, EnumerationPrototypesConvertBothWays) {
    QGameplayState_Prototype state = QGameplayState::Active;
    // The prototype stores the enumeration's number, so Active must stay 4; below, the number 2 is
    // written directly and read back as Practice.
    EXPECT_EQ(state.Value, 4);
    EXPECT_EQ(static_cast<QGameplayState>(state), QGameplayState::Active);
    QTutorialState_Prototype tutorial;
    tutorial.Value = 2;
    EXPECT_EQ(static_cast<QTutorialState>(tutorial), QTutorialState::Practice);
}

TEST(Prototypes, DispatchCallsTheVisitorForItsType) {
    // Overrides two of the Visit overloads; the other prototype types fall through to the base
    // class.
    struct Counter final : ComponentPrototypeVisitor {
        int rooms = 0, doors = 0;
        void Visit(const RoomInfo_Prototype&) override { ++rooms; }
        void Visit(const TeleportRoom_Prototype&) override { ++doors; }
    } counter;
    RoomInfo_Prototype().Dispatch(counter);
    TeleportRoom_Prototype().Dispatch(counter);
    TeleportRoom_Prototype().Dispatch(counter);
    // Has no override in Counter, so the call must leave both counts unchanged.
    GamePlay_Prototype().Dispatch(counter);
    EXPECT_EQ(counter.rooms, 1);
    EXPECT_EQ(counter.doors, 2);

    FlatEntityPrototypeContainer flat;
    flat.Add(std::make_shared<const RoomInfo_Prototype>());
    EXPECT_EQ(flat.List<RoomInfo_Prototype>().size(), 1u);
    // A type that was never added gives an empty list.
    EXPECT_TRUE(flat.List<Agent_Prototype>().empty());
}
