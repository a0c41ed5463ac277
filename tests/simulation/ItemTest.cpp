// Item records, chest placement, drops, effect queries and the bots' choice of an item.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ItemFixture.h"
#include "platform/lockstep/PhysicsCollider3D.h"

using namespace sim;
using namespace simtest;

namespace {

// Test positions are whole numbers at height 0, so the tests can compare them with exact equality
// and need no tolerance.
FPVector3 At(int32_t x, int32_t z) {
    return FPVector3(FP::FromInt(x), FP::Zero, FP::FromInt(z));
}

// Room 1 has two chest places, room 2 one; three chests go to room 1.
ItemWorld ThreeChestsInTwoPlaces(int32_t seed) {
    // Of the seven records, four get a chest: 2, 4 and 7 in room 1 and 9 in room 2. Each of the
    // other three fails for one reason of its own, so a broken check shows up as one extra chest.
    ItemWorld w;
    w.Seed = seed;
    w.Places = {{1, At(10, 0)}, {1, At(20, 0)}, {2, At(50, 0)}};
    // The room 1 chests are listed as 7, 2, 4. Placing them in list order would give 7 a place of
    // its own, so the order here is what lets the placement test tell index order from list order.
    w.Records = {
        Record(7, 3, 1, QInGameItemType::Head, 107, {Effect(QItemTargetValueType::HP, 20)}),
        Record(2, 1, 1, QInGameItemType::RHand, 102, {Effect(QItemTargetValueType::AttackDamage, 30)}),
        Record(4, 2, 1, QInGameItemType::Feet, 104, {Effect(QItemTargetValueType::HP, 5)}),
        Record(9, 4, 2, QInGameItemType::Back, 109),
        Record(11, 0, 1, QInGameItemType::LHand, 111),  // not in a chest
        Record(12, 5, 1, QInGameItemType::LHand, 0),    // no item id
        Record(13, 6, 3, QInGameItemType::LHand, 113),  // a room without chest places
    };
    return w;
}

// Keyed by the item the chest holds, so two chests with the same item index would collapse into
// one entry. The map's size therefore counts distinct items, not chest entities.
std::map<int16_t, FPVector3> ChestPositions(ItemMatch& m) {
    std::map<int16_t, FPVector3> out;
    for (EntityRef e : m.Chests())
        out[m.f().TryGet<ItemBox>(e)->UniqueItemIndex] = m.PositionOf(e);
    return out;
}

}  // namespace

TEST(ItemChests, PlacedOnePerPlaceInIndexOrderThenOnTheRoomsFirstPlace) {
    ItemMatch m(ThreeChestsInTwoPlaces(7));
    std::map<int16_t, FPVector3> at = ChestPositions(m);
    // This has to stop the test on a wrong count, because the lookups with at[...] below would
    // quietly insert a default position for a missing item.
    ASSERT_EQ(at.size(), 4u);  // 2, 4, 7 in room 1 and 9 in room 2
    EXPECT_EQ(at.count(11) + at.count(12) + at.count(13), 0u);
    // Items 2 and 4 (the first two by unique index) take the two places; 7 the room's first place.
    EXPECT_NE(at[2], at[4]);
    // The seed decides which of the two chests gets which place, so the places are compared as a
    // set and not per item. The second member of each pair is a constant, which leaves X as the
    // value under test.
    std::set<std::pair<int64_t, int64_t>> room1{{at[2].X.RawValue, 0}, {at[4].X.RawValue, 0}};
    EXPECT_EQ(room1,
              (std::set<std::pair<int64_t, int64_t>>{{At(10, 0).X.RawValue, 0}, {At(20, 0).X.RawValue, 0}}));
    // Three chests share two places, so the third falls back to the room's first place whatever
    // the seed. Chest 7 therefore stands at the same point as either 2 or 4.
    EXPECT_EQ(at[7], At(10, 0));
    EXPECT_EQ(at[9], At(50, 0));

    const ItemBox& box = *m.f().TryGet<ItemBox>(m.ChestHolding(2));
    EXPECT_EQ(box.RoomID, 1);
    EXPECT_EQ(box.UniqueChestIndex, 1);
    EXPECT_EQ(box.InGameItemType, QInGameItemType::RHand);
    EXPECT_EQ(box.ChestID, 41);
    EXPECT_EQ(box.ItemID, 102);
    EXPECT_EQ(box.Entity, m.ChestHolding(2));
    EXPECT_EQ(box.State, QInteractionState::None);
    EXPECT_EQ(box.DelayTime, FP::_1);
    EXPECT_EQ(m.Items().ChestDelayTime, FP::_1);
    // The record list keeps all seven records, including the three that got no chest; the
    // placement filters what it places, not what is listed.
    EXPECT_EQ(m.Items().ResolveListItemInfo(m.f()).size(), 7u);
}

TEST(ItemChests, PlacementIsTheSameForTheSameSeedOnEveryPeer) {
    // Holds the pair (X of item 2, X of item 4) for each seed. With places at 10 and 20 the
    // possible pairs are (10, 20) and (20, 10), so a size of 1 at the end would mean the seed has
    // no influence on the layout.
    std::set<std::vector<int64_t>> layouts;
    for (int32_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        // Two complete matches are built from the same seed, standing for two peers. Chest
        // positions and the frame checksum must both agree, so a difference that does not show in
        // the positions can still be caught by the checksum.
        ItemMatch a(ThreeChestsInTwoPlaces(seed));
        ItemMatch b(ThreeChestsInTwoPlaces(seed));
        EXPECT_EQ(ChestPositions(a), ChestPositions(b)) << seed;
        EXPECT_EQ(a.f().CalculateChecksum(), b.f().CalculateChecksum()) << seed;
        layouts.insert({ChestPositions(a)[2].X.RawValue, ChestPositions(a)[4].X.RawValue});
    }
    // The draw decides: both orders of the two places occur over the seeds.
    EXPECT_EQ(layouts.size(), 2u);
}

TEST(ItemChests, NothingIsPlacedWithoutTemplatesOrRecords) {
    ItemWorld noTemplates = ThreeChestsInTwoPlaces(7);
    noTemplates.Templates = false;
    ItemMatch a(noTemplates);
    EXPECT_TRUE(a.Chests().empty());
    // Missing templates prevent only the chest entities; the records are listed all the same and
    // stay available to the other item queries.
    EXPECT_EQ(a.Items().ResolveListItemInfo(a.f()).size(), 7u);

    ItemWorld empty;
    empty.Places = {{1, At(10, 0)}};
    ItemMatch b(empty);
    EXPECT_TRUE(b.Chests().empty());
    EXPECT_EQ(b.Items().ChestDelayTime.RawValue, 0x20000);
    EXPECT_TRUE(b.Items().ResolveListItemInfo(b.f()).empty());
    // The list is allocated even when there are no records, so resolving it gives an empty list
    // and callers need no special case for a run without items.
    EXPECT_FALSE(b.Items().ListInGameItemInfoPtr.IsNone());
}

TEST(ItemRecords, StartingItemsResetTheirValuesAndStoredItemsKeepThem) {
    ItemWorld w;
    InGameItemInfo worn =
        Record(3, 0, 1, QInGameItemType::Head, 103, {Effect(QItemTargetValueType::HP, 20)}, 55);
    // The current value 4 now differs from the full value 20, which is how the checks below tell
    // the two lookups apart: the starting item comes back with 20, the stored one with 4.
    worn.itemEffectGroup.groupArray[0].CurrItemValue1 = 4;
    w.Records = {worn, Record(5, 0, 1, QInGameItemType::RHand, 0, {}, 55)};
    ItemMatch m(w);
    ItemManager& items = m.Items();

    EquipInGameItem start = items.InitCreateInGameItem(m.f(), 55, QInGameItemType::Head);
    EXPECT_EQ(start.ItemUniqueIndex, 3);
    EXPECT_EQ(start.ItemID, 103);
    EXPECT_EQ(start.InGameItemType, QInGameItemType::Head);
    EXPECT_EQ(start.itemEffectGroup.groupArray[0].CurrItemValue1, 20);
    // Player 55 has no feet record, so the result is a default item. The hash compares the whole
    // item at once instead of field by field.
    EXPECT_EQ(items.InitCreateInGameItem(m.f(), 55, QInGameItemType::Feet).GetHashCode(),
              EquipInGameItem{}.GetHashCode());

    EquipInGameItem stored;
    EXPECT_EQ(items.GetIngameItem(m.f(), 3, stored), QInGameItemType::Head);
    EXPECT_EQ(stored.itemEffectGroup.groupArray[0].CurrItemValue1, 4);
    // Carries a marker value to show that a failed lookup leaves the output argument as it was. A
    // caller must go by the returned type, since the item may still hold older data.
    EquipInGameItem untouched;
    untouched.ItemID = 77;
    EXPECT_EQ(items.GetIngameItem(m.f(), 5, untouched), QInGameItemType::None);  // item id 0
    EXPECT_EQ(untouched.ItemID, 77);
    EXPECT_EQ(items.GetIngameItem(m.f(), 99, untouched), QInGameItemType::None);
    // Both records of player 55 are returned, including the one with item id 0 that GetIngameItem
    // turns down; this query selects by player alone.
    EXPECT_EQ(items.GetInGameItemInfos(m.f(), 55).size(), 2u);
    EXPECT_TRUE(items.GetInGameItemInfos(m.f(), 56).empty());
}

TEST(ItemRecords, InitDataListAddsOnlyRecordsNotYetListed) {
    ItemWorld w;
    w.Records = {Record(1, 0, 1, QInGameItemType::Head, 101), Record(2, 0, 1, QInGameItemType::Feet, 102)};
    ItemMatch m(w);
    m.Items().InitDataList(m.f());
    EXPECT_EQ(m.Items().ResolveListItemInfo(m.f()).size(), 2u);
    // A record counts as listed only if it equals its data record in full; the unique index is not
    // enough. Changing one field makes the next InitDataList add the data record again, so the
    // list grows from 2 to 3 and holds index 1 twice.
    m.Items().ResolveListItemInfo(m.f())[0].ChestIndex = 9;  // no longer equal to its data record
    m.Items().InitDataList(m.f());
    EXPECT_EQ(m.Items().ResolveListItemInfo(m.f()).size(), 3u);
}

TEST(ItemDrops, AnEliminationDropsAnItemBelowTheAgentWithItsRemainingValues) {
    ItemWorld w;
    w.Records = {Record(3, 2, 1, QInGameItemType::Head, 103, {Effect(QItemTargetValueType::HP, 20)})};
    ItemMatch m(w);
    // The agent is placed at height 2, above the floor, so a drop that merely copied the agent's
    // position would fail the position check below.
    const EntityRef agent = m.AddAgent(0, FPVector3(FP::_3, FP::_2, FP::_1), 1, 55);
    EquipInGameItem head;
    m.Items().GetIngameItem(m.f(), 3, head);
    // 20 - 13 = 7 is what must survive the drop. It differs from the full value, so an item reset
    // on its way to the floor or back into the record would be noticed.
    head.itemEffectGroup.groupArray[0].CurrItemValue1 = 7;  // 13 points absorbed
    m.AgentOf(agent).HeadEquipInfo = head;

    // The change to Die is what triggers the drop; the test makes no drop call of its own.
    m.AgentOf(agent).SetAgentState(m.f(), agent, QAgentState::Die, FP::_1);
    const EntityRef drop = m.DropOf(3);
    ASSERT_NE(drop, EntityRef::None);
    const DropInGameItem& item = *m.f().TryGet<DropInGameItem>(drop);
    EXPECT_EQ(item.ItemID, 103);
    EXPECT_EQ(item.InGameItemType, QInGameItemType::Head);
    EXPECT_EQ(item.RoomID, 1);
    EXPECT_EQ(item.Entity, drop);
    EXPECT_EQ(item.IdentifyTime, FP::_1);
    // On the floor's top (y = 0) below the agent, found by the downward ray.
    EXPECT_EQ(m.PositionOf(drop), FPVector3(FP::_3, FP::Zero, FP::_1));

    const InGameItemInfo record = m.Items().FindItemInfo(m.f(), int16_t{3});
    EXPECT_EQ(record.ChestIndex, 0);  // it left its chest
    // The remaining value was written back to the record as well, so whoever looks the item up
    // next gets 7 and not a fresh 20.
    EquipInGameItem again;
    m.Items().GetIngameItem(m.f(), 3, again);
    EXPECT_EQ(again.itemEffectGroup.groupArray[0].CurrItemValue1, 7);
}

TEST(ItemDrops, UsedUpHitPointItemsStayAndAttackItemsAlwaysDrop) {
    struct Case {
        const char* name;
        QItemTargetValueType type;
        int32_t remaining;
        bool drops;
    };
    // The two HP cases mark the boundary: 0 left means no drop, 1 left is enough for one. The
    // remaining column is read for HP items only; the attack item is given 20.
    const Case cases[] = {
        {"hp used up", QItemTargetValueType::HP, 0, false},
        {"hp left", QItemTargetValueType::HP, 1, true},
        {"attack", QItemTargetValueType::AttackDamage, 0, true},
    };
    // Each case gets its own match, so a drop made by one case cannot satisfy the lookup of the
    // next.
    for (const Case& c : cases) {
        ItemWorld w;
        w.Records = {Record(3, 0, 1, QInGameItemType::RHand, 103, {Effect(c.type, 20)})};
        ItemMatch m(w);
        const EntityRef agent = m.AddAgent(0, At(0, 0), 1, 55);
        EquipInGameItem item;
        m.Items().GetIngameItem(m.f(), 3, item);
        // An attack item's first value is never used up, whatever its current value.
        item.itemEffectGroup.groupArray[0].CurrItemValue1 =
            c.type == QItemTargetValueType::HP ? c.remaining : 20;
        m.AgentOf(agent).RHandEquipInfo = item;
        m.AgentOf(agent).OnItemDrop(m.f());
        EXPECT_EQ(m.DropOf(3) != EntityRef::None, c.drops) << c.name;
    }
}

TEST(ItemDrops, AtHeightZeroTheItemLiesAtTheAgentAndNothingDropsWithoutARecord) {
    ItemWorld w;
    w.Records = {
        Record(3, 0, 1, QInGameItemType::RHand, 103, {Effect(QItemTargetValueType::AttackDamage, 5)})};
    ItemMatch m(w);
    // The agent is at height -1, under the floor's top at 0. The drop must keep exactly this
    // position and not be lifted to the floor.
    const EntityRef agent = m.AddAgent(0, FPVector3(FP::_2, -FP::_1, FP::_3), 1, 55);
    EquipInGameItem item;
    m.Items().GetIngameItem(m.f(), 3, item);
    EXPECT_NE(m.Items().CreateDropInGameItem(m.f(), item, agent, 1), EntityRef::None);
    EXPECT_EQ(m.PositionOf(m.DropOf(3)), FPVector3(FP::_2, -FP::_1, FP::_3));

    // A copy of a valid item whose unique index has no record. The index alone decides here:
    // everything else matches the item that was dropped just before, yet no entity comes back.
    EquipInGameItem stranger = item;
    stranger.ItemUniqueIndex = 40;
    EXPECT_EQ(m.Items().CreateDropInGameItem(m.f(), stranger, agent, 1), EntityRef::None);
    EXPECT_EQ(m.Items().CreateDropInGameItem(m.f(), EquipInGameItem{}, agent, 1), EntityRef::None);
    // The count confirms that the two refused calls left no dropped item behind, beyond returning
    // no entity.
    EXPECT_EQ(m.Drops().size(), 1u);
}

TEST(ItemEffects, QueriesCountOnlyEntriesWithTypeAndId) {
    ItemEffectGroup group;
    group.groupArray[0] = Effect(QItemTargetValueType::HP, 5, 0, /*id=*/0);  // no id: ignored
    group.groupArray[1] = Effect(QItemTargetValueType::HP, 9, 2);
    group.groupArray[2] = Effect(QItemTargetValueType::HP, 11, 3);
    group.groupArray[2].CurrItemValue1 = 1;
    group.groupArray[1].CurrItemValue1 = 6;
    InGameItemInfo info;
    info.itemEffectGroup = group;
    EXPECT_TRUE(ItemManager::ContainsType_InGameItemInfo(info, QItemTargetValueType::HP));
    EXPECT_FALSE(ItemManager::ContainsType_InGameItemInfo(info, QItemTargetValueType::AttackDamage));
    // The first entry that counts wins: 9 is neither the sum of the two valid entries (20) nor the
    // larger one (11). The current value 6 and the second value 2 come from that same entry.
    EXPECT_EQ(ItemManager::GetItemValue1_InGameItemInfo(info, QItemTargetValueType::HP), 9);
    EXPECT_EQ(ItemManager::GetCurrentValue1_InGameItemInfo(info, QItemTargetValueType::HP), 6);
    EXPECT_EQ(ItemManager::GetItemValue2_InGameItemInfo(info, QItemTargetValueType::HP), 2);
    // An absent type reads as 0, which an entry with value 0 would give too;
    // ContainsType_InGameItemInfo is the query that tells the two apart.
    EXPECT_EQ(ItemManager::GetItemValue1_InGameItemInfo(info, QItemTargetValueType::ShockWaveDamage), 0);
    EXPECT_FALSE(InGameItemInfo::IsAllGroupItemEmpty(group));
    EXPECT_TRUE(InGameItemInfo::IsAllGroupItemEmpty(ItemEffectGroup{}));
}

TEST(ItemEffects, PlayerGroupTakesTheFirstEntryOfEachTypeInSlotOrder) {
    ItemMatch m(ItemWorld{});
    const EntityRef agent = m.AddAgent(0, At(0, 0), 1, 55);
    Agent& a = m.AgentOf(agent);
    a.HeadEquipInfo.itemEffectGroup.groupArray[0] = Effect(QItemTargetValueType::HP, 30);
    a.RHandEquipInfo.itemEffectGroup.groupArray[0] = Effect(QItemTargetValueType::AttackDamage, 8);
    a.RHandEquipInfo.itemEffectGroup.groupArray[1] = Effect(QItemTargetValueType::HP, 10);
    // The larger 99 is lost because the right hand comes before the left and already supplied
    // attack damage 8. Values of the same type are neither added up nor compared, so the slot
    // order decides the result.
    a.LHandEquipInfo.itemEffectGroup.groupArray[0] = Effect(QItemTargetValueType::AttackDamage, 99);
    const ItemEffectGroup g = m.Items().GetPlayerEffectGroup(m.f(), agent, QInGameItemType::None);
    // RHand: attack 8, HP 10, then its empty entries (type 0) once; the head's HP 30 is a repeat.
    EXPECT_EQ(g.groupArray[0].Value1, 8);
    EXPECT_EQ(g.groupArray[1].Value1, 10);
    EXPECT_EQ(g.groupArray[2].type, QItemTargetValueType::None);
    EXPECT_EQ(g.groupArray[3].GetHashCode(), ItemEffect{}.GetHashCode());
    EXPECT_TRUE(ItemManager::ContainsType_Player(m.f(), agent, QItemTargetValueType::HP));
    EXPECT_FALSE(ItemManager::ContainsType_Player(m.f(), agent, QItemTargetValueType::ShockWaveDamage));

    // An entity without an Agent yields an empty group and an error line in the log, not a
    // failure, so the caller cannot tell it from a player without effects by the result alone.
    const EntityRef nobody = m.f().Create();
    EXPECT_EQ(m.Items().GetPlayerEffectGroup(m.f(), nobody, QInGameItemType::None).GetHashCode(),
              ItemEffectGroup{}.GetHashCode());
    ASSERT_FALSE(m.log.lines.empty());
    EXPECT_NE(m.log.lines.back().find("ERROR...!!! GetPlayerEffectGroup()"), std::string::npos);
}

TEST(ItemBots, ABotChoosesBetweenAnHpChestAndADroppedAttackItemByOneDraw) {
    ItemWorld w;
    w.Places = {{1, At(10, 0)}};
    w.Records = {
        Record(2, 1, 1, QInGameItemType::Head, 102, {Effect(QItemTargetValueType::HP, 20)}),
        Record(5, 0, 1, QInGameItemType::RHand, 105, {Effect(QItemTargetValueType::AttackDamage, 12)})};
    std::set<int16_t> chosen;
    // Every seed needs a new match, since the seed is taken when the run is set up. The seeds are
    // fixed, so the set of chosen items is the same on every test run.
    for (int32_t seed = 1; seed <= 12; ++seed) {
        w.Seed = seed;
        ItemMatch m(w);
        const EntityRef bot = m.AddAgent(120, At(0, 0), 1, 77);
        EquipInGameItem attack;
        m.Items().GetIngameItem(m.f(), 5, attack);
        // The attack item is in no chest and is dropped at the bot's own position. Room 1 then
        // offers item 2 in the chest at (10, 0) and item 5 on the floor at (0, 0).
        m.Items().CreateDropInGameItem(m.f(), attack, bot, 1);
        EXPECT_TRUE(m.Items().IsExistTargetItem(m.f(), 1));
        EXPECT_FALSE(m.Items().IsExistTargetItem(m.f(), 2));

        int16_t index = 0;
        FPVector3 position;
        ASSERT_TRUE(m.Items().FindGainableItem(m.f(), 1, m.AgentOf(bot), index, position));
        chosen.insert(index);
        // Index and position must describe the same item: a bot that got index 2 with the position
        // (0, 0) would walk to the wrong one.
        EXPECT_EQ(position, index == 2 ? At(10, 0) : At(0, 0));
    }
    EXPECT_EQ(chosen, (std::set<int16_t>{2, 5}));
}

TEST(ItemBots, AnItemNoBetterThanTheWornOneComesNegatedAndNothingFoundIsFalse) {
    ItemWorld w;
    w.Places = {{1, At(10, 0)}};
    w.Records = {Record(2, 1, 1, QInGameItemType::Head, 102, {Effect(QItemTargetValueType::HP, 20)})};
    ItemMatch m(w);
    const EntityRef bot = m.AddAgent(120, At(0, 0), 1, 77);
    int16_t index = 0;
    FPVector3 position;
    m.AgentOf(bot).HeadEquipInfo.ItemID = 900;
    m.AgentOf(bot).HeadEquipInfo.itemEffectGroup.groupArray[0] = Effect(QItemTargetValueType::HP, 25);
    ASSERT_TRUE(m.Items().FindGainableItem(m.f(), 1, m.AgentOf(bot), index, position));
    // The chest's HP 20 does not beat the worn 25, so index 2 comes back as -2. The call still
    // returns true, so a caller has to look at the sign before using the index.
    EXPECT_EQ(index, -2);
    // Only the current value is lowered; the full value stays 25. The result turns positive
    // because 20 beats 19, which shows that the worn item is judged by what is left of it.
    m.AgentOf(bot).HeadEquipInfo.itemEffectGroup.groupArray[0].CurrItemValue1 = 19;
    ASSERT_TRUE(m.Items().FindGainableItem(m.f(), 1, m.AgentOf(bot), index, position));
    EXPECT_EQ(index, 2);

    // On failure both outputs are overwritten, index with 0 and X with the largest usable value,
    // so results of an earlier call do not survive. This differs from GetIngameItem, which leaves
    // its output alone.
    EXPECT_FALSE(m.Items().FindGainableItem(m.f(), 2, m.AgentOf(bot), index, position));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(position.X, FP::UseableMax);
}

TEST(ItemChests, EmptyingAChestIsDoneOnceAndDisablesItsTrigger) {
    ItemWorld w;
    w.Places = {{1, At(10, 0)}};
    w.Records = {Record(2, 1, 1, QInGameItemType::Head, 102)};
    ItemMatch m(w);
    // The entity is fetched before the chest is emptied, because the box's item index is 0
    // afterwards and no longer leads from item 2 to this chest.
    const EntityRef chest = m.ChestHolding(2);
    ItemBox& box = *m.f().TryGet<ItemBox>(chest);
    const EntityRef player = m.AddAgent(0, At(0, 0), 1, 55);
    box.SetEmptyChest(m.f(), player);
    // The second call must have no effect; without that guard the event count below would be 2.
    box.SetEmptyChest(m.f(), player);
    EXPECT_TRUE(box.IsComplete());
    EXPECT_EQ(box.UniqueItemIndex, 0);
    EXPECT_FALSE(m.f().TryGet<lockstep::PhysicsCollider3D>(chest)->Enabled());
    auto events = m.EventsOf<EventInteractionObject>();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->InteractionState, QInteractionState::Complete);
    EXPECT_EQ(events[0]->InteractionType, QInteractionType::Box);
    EXPECT_EQ(events[0]->InteractionEntity, chest);
    // The emptied chest entity still exists, but it no longer counts as a target for the bots,
    // which leaves room 1 with nothing to fetch.
    EXPECT_FALSE(m.Items().IsExistTargetItem(m.f(), 1));
}

TEST(ItemRecords, ASpawnedCharacterWearsItsStartingItemsWithFreshValues) {
    ItemWorld w;
    InGameItemInfo helmet =
        Record(3, 0, 1, QInGameItemType::Head, 103, {Effect(QItemTargetValueType::HP, 20)}, 55);
    helmet.itemEffectGroup.groupArray[0].CurrItemValue1 = 2;
    w.Records = {
        helmet,
        Record(4, 0, 1, QInGameItemType::RHand, 104, {Effect(QItemTargetValueType::AttackDamage, 6)}, 55),
        Record(5, 0, 1, QInGameItemType::Feet, 105, {Effect(QItemTargetValueType::HP, 9)}, 56)};
    ItemMatch m(w);
    const EntityRef e = m.f().Create();
    m.f().Add<Agent>(e);
    RuntimePlayer data;
    // This id ties the character to its records: the head and right-hand items belong to 55, the
    // feet item to 56.
    data.PID = 55;
    data.HP = 100;
    data.StartRoomID = 1;
    m.AgentOf(e).Initialize(m.f(), e, EntityRef::None, data, QAgentType::Player, FP::_5, 10);
    const Agent& a = m.AgentOf(e);
    EXPECT_EQ(a.HeadEquipInfo.ItemUniqueIndex, 3);
    EXPECT_EQ(a.HeadEquipInfo.itemEffectGroup.groupArray[0].CurrItemValue1, 20);
    EXPECT_EQ(a.RHandEquipInfo.ItemUniqueIndex, 4);
    EXPECT_EQ(a.FeetEquipInfo.ItemID, 0);  // another player's
    // 16 is the base damage 10 passed to Initialize plus 6 from the right-hand item. The
    // additional HP below is the helmet's 20 alone; with the other player's feet item it would be
    // 29.
    EXPECT_EQ(a.AttackDamage, 16);
    EXPECT_EQ(a.HP_Additional, FP::FromInt(20));
}

TEST(ItemRecords, RemovingTheSingletonFreesTheRecordList) {
    ItemWorld w;
    w.Records = {Record(1, 0, 1, QInGameItemType::Head, 101)};
    ItemMatch m(w);
    // The pointer is copied first because the component that holds it is gone after the removal.
    // It must resolve before and give null after, which shows that the singleton owns the list and
    // frees it when removed.
    const lockstep::Ptr list = m.Items().ListInGameItemInfoPtr;
    ASSERT_NE(m.f().Heap().Resolve(list.Offset), nullptr);
    const EntityRef holder = m.f().GetSingletonEntityRef<ItemManager>();
    ASSERT_TRUE(m.f().Remove<ItemManager>(holder));
    EXPECT_EQ(m.f().Heap().Resolve(list.Offset), nullptr);
}
