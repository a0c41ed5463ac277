// Interactions of a character with chests, dropped items and doors: the timed interaction, the offered
// list, the pick-up request and the game server's verdict.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ItemFixture.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "simulation/CommandStartGame.h"
#include "simulation/PlayerSpawnPoint.h"
#include "simulation/TeleportRoom.h"

using namespace sim;
using namespace simtest;

namespace {

constexpr int32_t kSlot = 0;
constexpr int64_t kPid = 55;

// Takes raw fixed-point values, so 10 << 16 is 10 units and a 1 is the smallest step. Mind the
// order: x, then z, then the height y, which defaults to 0.
FPVector3 At(int64_t xRaw, int64_t zRaw, int64_t yRaw = 0) {
    return FPVector3(FP::FromRaw(xRaw), FP::FromRaw(yRaw), FP::FromRaw(zRaw));
}

// A chest with a right-hand sword (item 2) at (10, 0, 0) in room 1; an axe (3), a helmet (4) and a
// boot (6) that the test lays on the floor; the player's own dagger (5).
ItemWorld ChestRoom() {
    // Only record 2 ends up in the chest; Scene lays 3, 4 and 6 on the floor and puts 5 in the
    // player's hand. Item ids are the unique index plus 100, so a mix-up of the two numbers shows
    // in the checks.
    ItemWorld w;
    w.Places = {{1, At(10 << 16, 0)}};
    w.Records = {
        Record(2, 1, 1, QInGameItemType::RHand, 102, {Effect(QItemTargetValueType::AttackDamage, 30)}),
        Record(3, 0, 1, QInGameItemType::LHand, 103, {Effect(QItemTargetValueType::AttackDamage, 7)}),
        Record(4, 0, 1, QInGameItemType::Head, 104, {Effect(QItemTargetValueType::HP, 20)}),
        Record(5, 0, 1, QInGameItemType::RHand, 105,
               {Effect(QItemTargetValueType::AttackDamage, 10),
                Effect(QItemTargetValueType::ShockWaveDamage, 25, 9, 2)}),
        Record(6, 0, 1, QInGameItemType::Feet, 106, {Effect(QItemTargetValueType::HP, 3)}),
    };
    return w;
}

// Makes a drop from the stored record of the item and returns its entity. The position is written
// last, replacing the one given at creation, so that the tests work with exact distances.
EntityRef LayAt(ItemMatch& m, int16_t index, EntityRef by, FPVector3 position) {
    EquipInGameItem item;
    m.Items().GetIngameItem(m.f(), index, item);
    const EntityRef drop = m.Items().CreateDropInGameItem(m.f(), item, by, 1);
    m.f().TryGet<Transform3D>(drop)->Position = position;
    return drop;
}

// The trigger of the object begins to touch the character.
void Touch(ItemMatch& m, EntityRef agent, EntityRef other, int32_t tag) {
    // Calls the agent's trigger handler directly, with no physics step. The tag tells the handler
    // what kind of object it met, so it must fit the entity: kChestTag, kDropTag, or 8 for a door.
    lockstep::ContactInfo3D info;
    info.Entity = agent;
    info.Other = other;
    info.ShapeUserTag = 7;
    info.OtherShapeUserTag = tag;
    m.AgentOf(agent).OnTriggerEnter3D(m.f(), info);
}
// The exit needs no tags; the two entities are enough to find what was left.
void Leave(ItemMatch& m, EntityRef agent, EntityRef other) {
    lockstep::ContactInfo3D info;
    info.Entity = agent;
    info.Other = other;
    m.AgentOf(agent).OnTriggerExit3D(m.f(), info);
}

// Covers the whole match in the order raised, so back() is the latest event and an index counts
// from the first interaction.
std::vector<const EventInteractionObject*> InteractionEvents(ItemMatch& m) {
    return m.EventsOf<EventInteractionObject>();
}

// One player with a dagger, a chest and three drops around the limit of reach. The edge and far
// drops lie at the player's own height, so their distance is purely along z: exactly 5 for one and
// a single raw unit more for the other.
struct Scene {
    ItemMatch m{ChestRoom()};
    EntityRef player;
    EntityRef chest;
    EntityRef near;  // item 3 at distance 3
    EntityRef edge;  // item 4 at distance exactly 5
    EntityRef far;   // item 6 at distance 5 and a raw unit
    Scene() {
        // The player stands at height 2 right above the chest, which makes a replaced item laid on
        // the floor differ in position from its former wearer.
        player = m.AddAgent(kSlot, At(10 << 16, 0, 2 << 16), 1, kPid);
        chest = m.ChestHolding(2);
        near = LayAt(m, 3, player, At(13 << 16, 0));
        edge = LayAt(m, 4, player, At(10 << 16, 5 << 16, 2 << 16));
        far = LayAt(m, 6, player, At(10 << 16, (5 << 16) + 1, 2 << 16));
        EquipInGameItem dagger;
        m.Items().GetIngameItem(m.f(), 5, dagger);
        // Equipped directly, without a request or an equip event, so the tests start counting both
        // from zero. The filled right hand gives the sword something to replace.
        m.AgentOf(player).SetEquipItem(m.f(), QInGameItemType::RHand, dagger);
    }
    // Looked up at each use, so no reference to the component is held across ticks.
    Agent& A() { return m.AgentOf(player); }
    // Opens the chest through the input's -1 and lets the opening time run out.
    void OpenChest() {
        // The touch must come first: it sets ViewInteractionItem, which the -1 then turns into a
        // running interaction. 61 ticks are what one second takes.
        Touch(m, player, chest, kChestTag);
        m.Choose(player, Agent::USE_ITEM_IN_REACH);
        m.RunInteraction(player, 61);
    }
};

}  // namespace

TEST(Interaction, ChestOpenOffersItsItemAndItemsWithinFiveThenTheVerdictEquips) {
    Scene s;
    Touch(s.m, s.player, s.chest, kChestTag);
    ASSERT_EQ(s.A().ViewInteractionItem, s.chest);
    s.m.Choose(s.player, Agent::USE_ITEM_IN_REACH);
    EXPECT_EQ(s.A().InteractionType, QInteractionType::Box);
    EXPECT_EQ(s.A().InteractionEntity, s.chest);
    EXPECT_EQ(s.A().InteractionTimer, FP::_1);
    // The object moves from the view field to InteractionEntity, so while the chest is being
    // opened it is not offered for a second start.
    EXPECT_EQ(s.A().ViewInteractionItem, EntityRef::None);
    // Movement control is handed to the interaction and given back when it ends, whether by
    // finishing or by a cancel.
    EXPECT_EQ(s.m.f().TryGet<PlayerMove>(s.player)->ControllType, QPlayerControllType::Interaction);
    EXPECT_FALSE(s.A().IsAbleInteraction());

    s.m.RunInteraction(s.player, 60);  // 60 ticks of raw 1092 leave a raw 16 of the second
    EXPECT_EQ(s.A().InteractionType, QInteractionType::Box);
    s.m.RunInteraction(s.player, 1);
    EXPECT_EQ(s.A().InteractionType, QInteractionType::None);
    EXPECT_EQ(s.m.f().TryGet<PlayerMove>(s.player)->ControllType, QPlayerControllType::None);
    // The chest's item comes first, then the drops within reach. Item 4 at exactly 5 is still in
    // and item 6, one raw unit further, is out, so the limit is inclusive.
    EXPECT_EQ(s.m.Offered(s.player), (std::vector<int16_t>{2, 3, 4}));
    EXPECT_TRUE(s.A().ViewInteractionItemList);

    auto events = InteractionEvents(s.m);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->InteractionState, QInteractionState::Start);
    // Opening ends with state None and the chest as entity. Complete is kept for the moment when
    // the item is taken out, checked further down.
    EXPECT_EQ(events[1]->InteractionState, QInteractionState::None);
    EXPECT_EQ(events[1]->InteractionEntity, s.chest);
    auto opened = s.m.EventsOf<EventItemBoxAnimation>();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0]->IsOpen);
    EXPECT_EQ(opened[0]->TargetPlayer, s.player);

    // The choice asks the server, naming the dagger it would replace; nothing changes yet.
    s.m.Choose(s.player, 2);
    auto actions = s.m.EventsOf<EventPlayerAction>();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->ActionType, QActionType::GetItem);
    // The value holds the wanted index and, after a comma, the index of the item now in that slot.
    // With an empty slot it is the wanted index alone.
    EXPECT_EQ(actions[0]->value, std::optional<std::string>("2,5"));
    EXPECT_EQ(actions[0]->PID, kPid);
    // This index is what the verdict must carry to answer the request; it is the 1 passed to
    // Verdict below.
    EXPECT_EQ(actions[0]->EventScoreIndex, 1);
    EXPECT_FALSE(s.A().ViewInteractionItemList);
    EXPECT_TRUE(s.m.Offered(s.player).empty());
    // The dagger is still worn and the sword still in its chest: the choice only closes the offer,
    // and the server decides.
    EXPECT_EQ(s.A().RHandEquipInfo.ItemUniqueIndex, 5);
    EXPECT_EQ(s.m.ChestHolding(2), s.chest);

    s.m.Verdict(kSlot, s.player, 1, "2,5", true);
    s.m.Tick();
    // The unique index names this very item and the item id its kind; both have to move into the
    // slot.
    EXPECT_EQ(s.A().RHandEquipInfo.ItemUniqueIndex, 2);
    EXPECT_EQ(s.A().RHandEquipInfo.ItemID, 102);
    EXPECT_EQ(s.A().AttackDamage, 30);  // the sword's 30 in place of the dagger's 10
    EXPECT_EQ(s.A().IngameItemInfo.UniqueIndex, 2);
    EXPECT_EQ(s.A().AttackDamage_ShockWave_Probability, 0);  // the dagger's shock wave left with it
    const ItemBox& box = *s.m.f().TryGet<ItemBox>(s.chest);
    EXPECT_TRUE(box.IsComplete());
    // With the collider off, an emptied chest can no longer raise a trigger and be chosen again.
    EXPECT_FALSE(s.m.f().TryGet<lockstep::PhysicsCollider3D>(s.chest)->Enabled());
    // The dagger lies on the floor below the player.
    const EntityRef dagger = s.m.DropOf(5);
    ASSERT_NE(dagger, EntityRef::None);
    // The drop lands at height 0 although the player stands at 2.
    EXPECT_EQ(s.m.PositionOf(dagger), At(10 << 16, 0));

    auto equips = s.m.EventsOf<EventEquipInGameItem>();
    ASSERT_EQ(equips.size(), 1u);
    EXPECT_EQ(equips[0]->UniqueIndex, 2);
    EXPECT_EQ(equips[0]->PlayerEntity, s.player);
    // The event carries the effects of both items. The dagger had two and the sword has one, so
    // the second place of the new group must read None and not keep the dagger's shock wave.
    EXPECT_EQ(equips[0]->itemEffectGroupData_prev.groupArray[0].Value1, 10);
    EXPECT_EQ(equips[0]->itemEffectGroupData_prev.groupArray[1].type, QItemTargetValueType::ShockWaveDamage);
    EXPECT_EQ(equips[0]->itemEffectGroupData_new.groupArray[0].Value1, 30);
    EXPECT_EQ(equips[0]->itemEffectGroupData_new.groupArray[1].type, QItemTargetValueType::None);
    auto emptied = InteractionEvents(s.m);
    EXPECT_EQ(emptied.back()->InteractionState, QInteractionState::Complete);
    EXPECT_EQ(emptied.back()->InteractionEntity, s.chest);

    // The same verdict again is applied at most once.
    s.m.Verdict(kSlot, s.player, 1, "2,5", true);
    s.m.Tick();
    EXPECT_EQ(s.m.EventsOf<EventEquipInGameItem>().size(), 1u);
    EXPECT_EQ(s.m.Drops().size(), 4u);  // 3, 4, 6 and the dagger
}

TEST(Interaction, ARefusedVerdictLeavesTheItemWhereItWas) {
    Scene s;
    s.OpenChest();
    s.m.Choose(s.player, 3);  // the axe on the floor, for the empty left hand
    auto actions = s.m.EventsOf<EventPlayerAction>();
    ASSERT_EQ(actions.size(), 1u);
    // No comma and no second index, because the left hand is empty.
    EXPECT_EQ(actions[0]->value, std::optional<std::string>("3"));
    // A refusal is applied too: it changes nothing in the world but uses up index 1.
    s.m.Verdict(kSlot, s.player, 1, "3", false);
    s.m.Tick();
    EXPECT_EQ(s.m.DropOf(3), s.near);
    EXPECT_EQ(s.A().LHandEquipInfo.ItemID, 0);
    EXPECT_TRUE(s.m.EventsOf<EventEquipInGameItem>().empty());
    // A verdict for the same action afterwards finds it applied already.
    s.m.Verdict(kSlot, s.player, 1, "3", true);
    s.m.Tick();
    EXPECT_EQ(s.m.DropOf(3), s.near);
    EXPECT_EQ(s.A().LHandEquipInfo.ItemID, 0);
}

TEST(Interaction, PickingFromTheFloorIntoAnEmptySlotDropsNothing) {
    Scene s;
    s.OpenChest();
    s.m.Choose(s.player, 4);
    s.m.Verdict(kSlot, s.player, 1, "4", true);
    s.m.Tick();
    EXPECT_EQ(s.A().HeadEquipInfo.ItemUniqueIndex, 4);
    EXPECT_EQ(s.m.DropOf(4), EntityRef::None);
    // Three drops lay on the floor and one was taken. A replaced item would have brought the count
    // back to 3.
    EXPECT_EQ(s.m.Drops().size(), 2u);  // 3 and 6 stay; the head slot was empty
    EXPECT_EQ(s.A().HP_Additional, FP::FromInt(20));
    EXPECT_EQ(s.m.EventsOf<EventEquipInGameItem>().size(), 1u);
}

TEST(Interaction, InteractionValuesOfTheInput) {
    struct Case {
        const char* name;
        int16_t choice;
        bool doorInReach;
        bool itemInReach;
        QInteractionType started;
        bool sendsAction;
    };
    // Each row puts objects in reach that the choice must not use: -2 does not fall back to the
    // item, nor -1 to the door. The value 254 has the bits of -2 in a single byte; here it must be
    // taken as an index nobody offered, even with a door in reach.
    const Case cases[] = {
        {"-2 with a door", Agent::USE_DOOR, true, true, QInteractionType::TeleportRoom, false},
        {"-2 without a door", Agent::USE_DOOR, false, true, QInteractionType::None, false},
        {"-1 with an item", Agent::USE_ITEM_IN_REACH, true, true, QInteractionType::Item, false},
        {"-1 with nothing", Agent::USE_ITEM_IN_REACH, true, false, QInteractionType::None, false},
        {"an offered index", 3, false, false, QInteractionType::None, true},
        {"an unknown index", 42, false, false, QInteractionType::None, false},
        {"-3", -3, true, true, QInteractionType::None, false},
        {"254 read as an index", static_cast<int16_t>(254), true, true, QInteractionType::None, false},
    };
    for (const Case& c : cases) {
        // A new scene for each row, because a started interaction would block the next choice.
        Scene s;
        const EntityRef door = s.m.f().Create();
        TeleportRoom teleport;
        teleport.RoomID = 1;
        teleport.MoveRoomID = 2;
        teleport.MoveType = QMoveRoomType::Right;
        s.m.f().Add<TeleportRoom>(door, teleport);
        if (c.doorInReach) Touch(s.m, s.player, door, 8);
        if (c.itemInReach) Touch(s.m, s.player, s.near, kDropTag);
        // The offer is filled by hand with item 3, without opening a chest. That makes 3 an
        // offered index and 42 an unknown one, and gives each row a list to clear.
        s.A().ViewInteractionItemList = true;
        s.m.f().List(s.A().ListInteractionItemPtr).Add(int16_t{3});

        s.m.Choose(s.player, c.choice);
        EXPECT_EQ(s.A().InteractionType, c.started) << c.name;
        // Only an offered index sends a request to the server. Starting a door or item interaction
        // sends none until its time has run out.
        EXPECT_EQ(s.m.EventsOf<EventPlayerAction>().size(), c.sendsAction ? 1u : 0u) << c.name;
        // Every choice but 0 clears the offered list.
        EXPECT_FALSE(s.A().ViewInteractionItemList) << c.name;
        if (c.started == QInteractionType::TeleportRoom) {
            // The settings' 3000 ms times raw 65.
            EXPECT_EQ(s.A().InteractionTimer.RawValue, 195000) << c.name;
            // Both view fields are cleared although only the door is used, so the drop touched as
            // well does not stay ready behind it.
            EXPECT_EQ(s.A().ViewInteractionObject, EntityRef::None) << c.name;
            EXPECT_EQ(s.A().ViewInteractionItem, EntityRef::None) << c.name;
        }
        if (c.started == QInteractionType::Item) {
            EXPECT_EQ(s.A().InteractionTimer, FP::_1) << c.name;
        }
        auto events = InteractionEvents(s.m);
        // At most the Start event is there, since the interaction is not run any further in this
        // test.
        EXPECT_EQ(events.size(), c.started == QInteractionType::None ? 0u : 1u) << c.name;
    }
}

TEST(Interaction, AnItemInteractionOpensTheChestsAroundAndOffersTheirItems) {
    Scene s;
    s.A().ViewInteractionItem = EntityRef::None;
    // Moves the player onto the axe, 3 units from the chest. From here items 4 and 6 are more than
    // 5 away, 3 along x and at least 5 along z.
    s.m.f().TryGet<Transform3D>(s.player)->Position = At(13 << 16, 0);
    Touch(s.m, s.player, s.near, kDropTag);
    s.m.Choose(s.player, Agent::USE_ITEM_IN_REACH);
    s.m.RunInteraction(s.player, 61);
    // The axe itself first; the chest 3 away is opened for the player and its sword offered last.
    const std::vector<int16_t> offered = s.m.Offered(s.player);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), 3);
    EXPECT_EQ(offered.back(), 2);
    auto opened = s.m.EventsOf<EventItemBoxAnimation>();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0]->IsOpen);
    // The event keeps the type of the interaction that was started, Item, although a chest was
    // opened on the way.
    EXPECT_EQ(InteractionEvents(s.m).back()->InteractionType, QInteractionType::Item);
}

TEST(Interaction, AChoiceForAChestItemClosesTheOtherChestsOnTheWay) {
    ItemWorld w = ChestRoom();
    // A second place and item 1 give a second chest, so there is one chest to close before the
    // wanted one is found.
    w.Places.push_back({1, At(20 << 16, 0)});
    w.Records.push_back(Record(1, 2, 1, QInGameItemType::Back, 101));
    ItemMatch m(w);
    const EntityRef player = m.AddAgent(kSlot, At(0, 0), 1, kPid);
    AgentFilter filter = m.FilterOf(player);
    // Item 1 goes first by unique index; the chest of item 2 is the second made.
    m.AgentOf(player).SendGetItem(m.f(), filter, 2);
    auto closed = m.EventsOf<EventItemBoxAnimation>();
    // Just the one chest of item 1 is told to close. The chest of the wanted item gets no such
    // event, as the player is about to take from it.
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_FALSE(closed[0]->IsOpen);
    EXPECT_EQ(closed[0]->Entity, m.ChestHolding(1));
    EXPECT_EQ(m.EventsOf<EventPlayerAction>().back()->value, std::optional<std::string>("2"));
}

TEST(Interaction, AHitCancelsAChestInteractionWithStateNoneAndNoEntity) {
    Scene s;
    Touch(s.m, s.player, s.chest, kChestTag);
    s.m.Choose(s.player, Agent::USE_ITEM_IN_REACH);
    s.m.RunInteraction(s.player, 10);
    // Ten of the 61 ticks have passed, so the chest is still closed. The cancel is called directly
    // here; a real lethal hit is covered further down.
    s.A().CancelInteraction(s.m.f(), s.player);
    auto events = InteractionEvents(s.m);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]->InteractionType, QInteractionType::Box);
    EXPECT_EQ(events[1]->InteractionState, QInteractionState::None);
    // The missing entity tells a cancel from a finished opening, which has the same state None but
    // names the chest.
    EXPECT_EQ(events[1]->InteractionEntity, EntityRef::None);
    EXPECT_TRUE(s.A().IsAbleInteraction());
    EXPECT_EQ(s.m.f().TryGet<PlayerMove>(s.player)->ControllType, QPlayerControllType::None);
    // More than enough ticks to finish the opening, had the timer survived the cancel.
    s.m.RunInteraction(s.player, 100);
    EXPECT_TRUE(s.m.EventsOf<EventItemBoxAnimation>().empty());  // it never opened
}

TEST(Interaction, LeavingAnOfferedChestRemovesItsItemCancelsAndClosesIt) {
    Scene s;
    s.OpenChest();
    ASSERT_EQ(s.m.Offered(s.player), (std::vector<int16_t>{2, 3, 4}));
    Leave(s.m, s.player, s.chest);
    // Leaving the chest takes the whole offer away, items 3 and 4 included, although the player is
    // still near them.
    EXPECT_EQ(s.m.Offered(s.player), std::vector<int16_t>{});  // the cancel clears the offer
    EXPECT_FALSE(s.A().ViewInteractionItemList);
    auto animations = s.m.EventsOf<EventItemBoxAnimation>();
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_FALSE(animations[1]->IsOpen);

    Scene t;
    t.OpenChest();
    Leave(t.m, t.player, t.near);
    // Leaving a drop only takes its own index out. The offer stays open and the chest is not
    // closed, so the single animation at the end is the opening.
    EXPECT_EQ(t.m.Offered(t.player), (std::vector<int16_t>{2, 4}));
    Leave(t.m, t.player, t.edge);
    EXPECT_TRUE(t.A().ViewInteractionItemList);
    EXPECT_EQ(t.m.EventsOf<EventItemBoxAnimation>().size(), 1u);
}

TEST(Interaction, ADoorPassageMovesTheCharacterToTheOppositeSideOfTheNextRoom) {
    for (bool arrivalExists : {true, false}) {
        ItemWorld w = ChestRoom();
        // A door of type Right needs an arrival point of type Left in the next room, as the player
        // enters it from the opposite side. Up does not match, so the second round has a room to
        // go to but no place to arrive at.
        w.Arrivals = {{2, arrivalExists ? QMoveRoomType::Left : QMoveRoomType::Up}};
        ItemMatch m(w);
        const EntityRef player = m.AddAgent(kSlot, At(0, 0), 1, kPid);
        const EntityRef door = m.f().Create();
        TeleportRoom teleport;
        teleport.RoomID = 1;
        teleport.MoveRoomID = 2;
        teleport.MoveType = QMoveRoomType::Right;
        m.f().Add<TeleportRoom>(door, teleport);
        EntityRef arrival = EntityRef::None;
        // There is just one spawn point in this world, so the last one visited is the one wanted.
        m.f().ForEach<PlayerSpawnPoint>([&](EntityRef e, PlayerSpawnPoint&) { arrival = e; });

        Touch(m, player, door, 8);
        m.Choose(player, Agent::USE_DOOR);
        // The passage takes raw 195000, which at 1092 per tick runs out on the 179th tick; 200
        // leave some room.
        m.RunInteraction(player, 200);
        auto events = InteractionEvents(m);
        ASSERT_EQ(events.size(), 2u);
        auto actions = m.EventsOf<EventPlayerAction>();
        Agent& a = m.AgentOf(player);
        if (arrivalExists) {
            ASSERT_EQ(actions.size(), 1u);
            EXPECT_EQ(actions[0]->ActionType, QActionType::MoveRoom);
            // The room left and the room entered, in this order.
            EXPECT_EQ(actions[0]->value, std::optional<std::string>("1,2"));
            EXPECT_EQ(a.RoomID, 2);
            EXPECT_EQ(a.SpawnPointEntity, arrival);
            // The character is assigned its new room and point at once, then waits in RespawnWait.
            EXPECT_EQ(a.AgentState, QAgentState::RespawnWait);
            EXPECT_EQ(events[1]->InteractionState, QInteractionState::Complete);
            EXPECT_EQ(events[1]->roomID, 2);
        } else {
            EXPECT_TRUE(actions.empty());
            EXPECT_EQ(a.RoomID, 1);
            EXPECT_EQ(a.AgentState, QAgentState::Alive);
            // Without an arrival point the passage ends like a plain opening: state None, no
            // request, and the character stays alive in room 1. The door is named in both
            // outcomes.
            EXPECT_EQ(events[1]->InteractionState, QInteractionState::None);
        }
        EXPECT_EQ(events[1]->InteractionEntity, door);
    }
}

TEST(Interaction, APickUpOfAnItemNeitherLyingNorInAChestEquipsItFromTheRecordsSilently) {
    Scene s;
    s.m.f().Destroy(s.far);  // the boot is gone from the floor
    s.m.Tick();
    // No request went out before, so index 7 is new to the list and the verdict is applied. The
    // item is built from its record, since there is no drop and no chest to take it from.
    s.m.Verdict(kSlot, s.player, 7, "6", true);
    s.m.Tick();
    EXPECT_EQ(s.A().FeetEquipInfo.ItemUniqueIndex, 6);
    // The slot is filled, but the equip event is tied to finding the item in the world, so a
    // listener hears nothing of this change.
    EXPECT_TRUE(s.m.EventsOf<EventEquipInGameItem>().empty());
}

TEST(Interaction, ALethalHitDuringAChestInteractionCancelsItWithNoEntity) {
    Scene s;
    // Current, base and maximum hit points are lowered together, so that 10 damage surely kills
    // and no value is left above the maximum.
    s.A().HP = s.A().BaseHP = s.A().MaxHP = FP::FromInt(5);
    Touch(s.m, s.player, s.chest, kChestTag);
    s.m.Choose(s.player, Agent::USE_ITEM_IN_REACH);
    s.m.RunInteraction(s.player, 10);
    s.A().SetDamage(s.m.f(), s.player, EntityRef::None, FP::FromInt(10), false);
    EXPECT_TRUE(s.A().IsDied());
    std::vector<const EventInteractionObject*> cancelled;
    // Picks out the cancel from the Start event by its state; exactly one may remain, so death
    // must not cancel twice.
    for (const EventInteractionObject* e : InteractionEvents(s.m))
        if (e->InteractionState == QInteractionState::None) cancelled.push_back(e);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0]->InteractionType, QInteractionType::Box);
    EXPECT_EQ(cancelled[0]->InteractionEntity, EntityRef::None);
    EXPECT_EQ(s.A().InteractionType, QInteractionType::None);
    // The sword is still in the chest, which stays open to other players.
    EXPECT_FALSE(s.m.f().TryGet<ItemBox>(s.chest)->IsComplete());
}

TEST(Interaction, AReplacedItemKeepsItsRemainingHitPointsForTheNextWearer) {
    ItemWorld w;
    w.Places = {{1, At(10 << 16, 0)}};
    w.Records = {Record(2, 1, 1, QInGameItemType::Head, 102, {Effect(QItemTargetValueType::HP, 30)}),
                 Record(4, 0, 1, QInGameItemType::Head, 104, {Effect(QItemTargetValueType::HP, 20)})};
    ItemMatch m(w);
    const EntityRef first = m.AddAgent(0, At(10 << 16, 0), 1, 55);
    const EntityRef second = m.AddAgent(1, At(12 << 16, 0), 1, 56);
    // Equal round values, so that the changes made by the helmets can be read off directly.
    for (EntityRef e : {first, second})
        m.AgentOf(e).HP = m.AgentOf(e).BaseHP = m.AgentOf(e).MaxHP = FP::FromInt(100);
    EquipInGameItem helmet;
    m.Items().GetIngameItem(m.f(), 4, helmet);
    m.AgentOf(first).SetEquipItem(m.f(), QInGameItemType::Head, helmet);
    m.AgentOf(first).SetDamage(m.f(), first, EntityRef::None, FP::FromInt(13), false);
    // The helmet's points are used up before the player's own: 20 - 13 = 7 are left on the item.
    // This remainder is kept with the item and is what the test follows through the drop.
    ASSERT_EQ(m.AgentOf(first).HeadEquipInfo.itemEffectGroup.groupArray[0].CurrItemValue1, 7);

    // The first player takes the chest's helmet; its own goes to the floor with 7 points left.
    Touch(m, first, m.ChestHolding(2), kChestTag);
    m.Choose(first, Agent::USE_ITEM_IN_REACH);
    m.RunInteraction(first, 61);
    m.Choose(first, 2);
    EXPECT_EQ(m.EventsOf<EventPlayerAction>().back()->value, std::optional<std::string>("2,4"));
    m.Verdict(0, first, 1, "2,4", true);
    m.Tick();
    const EntityRef lying = m.DropOf(4);
    ASSERT_NE(lying, EntityRef::None);
    // The new helmet brings its full 30; the 7 left on the old one went away with it.
    EXPECT_EQ(m.AgentOf(first).HP_Additional, FP::FromInt(30));

    // The second player identifies the helmet on the floor and takes it.
    Touch(m, second, lying, kDropTag);
    m.Choose(second, Agent::USE_ITEM_IN_REACH);
    EXPECT_EQ(m.AgentOf(second).InteractionType, QInteractionType::Item);
    m.RunInteraction(second, 61);
    EXPECT_EQ(m.Offered(second), std::vector<int16_t>{4});  // the emptied chest is opened, not offered
    m.Choose(second, 4);
    // The second player's request has index 2, as the counter is shared by all players of the
    // match.
    m.Verdict(1, second, 2, "4", true);
    m.Tick();
    EXPECT_EQ(m.DropOf(4), EntityRef::None);
    EXPECT_EQ(m.AgentOf(second).HeadEquipInfo.ItemUniqueIndex, 4);
    EXPECT_EQ(m.AgentOf(second).HeadEquipInfo.itemEffectGroup.groupArray[0].CurrItemValue1, 7);
    // Two values part here: HP_Additional takes the 7 points still left on the helmet, while MaxHP
    // grows by its full 20, from 100 to 120.
    EXPECT_EQ(m.AgentOf(second).HP_Additional, FP::FromInt(7));
    EXPECT_EQ(m.AgentOf(second).MaxHP, FP::FromInt(120));
}
