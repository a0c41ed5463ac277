// Chest, dropped-item and restricted-area views: the lid driven only by the followed opener, the
// open pose of an emptied chest, the drop and loop clips by room visibility, the ring's scale and
// warning, and the minimap's circles.
#include <gtest/gtest.h>

#include "client/presentation/InGameItem.h"
#include "client/presentation/ItemBoxObj.h"
#include "client/presentation/RestrictedAreaObject.h"
#include "simulation/DropInGameItem.h"
#include "simulation/ItemBox.h"
#include "tests/client/presentation/WorldFixture.h"

namespace client::testing {
namespace {

using lockstep::FP;
using sim::QInteractionState;
using sim::QRestrictedAreaState;

// A clip with a name and a length but no pose; a test that needs to see the pose sets one itself.
std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float length) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = length;
    return clip;
}

// Builds chests with two looks and plays the simulation's part by writing the box component and
// raising lid events.
class ChestViewTest : public ::testing::Test, public WorldFixture {
protected:
    static constexpr std::int32_t kChestID = 31;

    struct Chest {
        ItemBoxObj* view = nullptr;
        lockstep::EntityRef entity;
        engine::GameObject* looks[2] = {};
        // The animation of the second look, the only one that has any.
        engine::Animation* animation = nullptr;
    };

    // A chest of rarity 2 (its second look) at the origin of room 1.
    Chest MakeChest() {
        // Set before the view exists, so the row is there whenever the view asks for it.
        world.chestRarity[kChestID] = 2;
        Chest c;
        c.entity = frame->Create();
        sim::ItemBox box;
        box.RoomID = 1;
        box.ChestID = kChestID;
        EXPECT_TRUE(frame->Add<sim::ItemBox>(c.entity, box));
        auto* go = engine::GameObject::Create("Chest");
        // Kept off while it is assembled and switched on at the end, so the view becomes active
        // with its entity and both looks in place.
        go->SetActive(false);
        go->AddComponent<EntityViewLink>()->EntityRef = c.entity;
        c.view = go->AddComponent<ItemBoxObj>();
        for (int i = 0; i < 2; ++i) {
            auto* look = engine::GameObject::Create("Look");
            look->GetTransform()->SetParent(go->GetTransform(), false);
            c.looks[i] = look;
            ChestBox entry;
            // Rarities 1 and 2 for looks 0 and 1, so the row's rarity 2 selects looks[1].
            entry.rarity = i + 1;
            entry.boxObj = look;
            auto open = Clip("Open", 1);
            // The lid's pose: its local height is the clip's time.
            open->pose = [](engine::GameObject& target, float time) {
                // Makes the pose measurable: at time 0.5 the look is at height 0.5, at the end of
                // the clip at height 1.
                target.GetTransform()->SetLocalPosition({0, time, 0});
            };
            entry.openClip = open;
            entry.closeClip = Clip("Close", 1);
            if (i == 1) {
                c.animation = look->AddComponent<engine::Animation>();
                // Off, so a playing clip can only have been started by the view.
                c.animation->playAutomatically = false;
                c.animation->AddClip(entry.openClip, "Open");
                c.animation->AddClip(entry.closeClip, "Close");
                entry.animation = c.animation;
            }
            c.view->chestList.push_back(entry);
        }
        go->SetActive(true);
        return c;
    }
    void Animate(const Chest& c, lockstep::EntityRef opener, bool open) {
        // Goes through the dispatcher, so it reaches the view only through its own subscription.
        RaiseEvent<sim::EventItemBoxAnimation>(events, [&](sim::EventItemBoxAnimation& e) {
            e.Entity = c.entity;
            e.TargetPlayer = opener;
            e.IsOpen = open;
        });
    }
    // A reference to the live component; a change is seen when the view next reads the frame. The
    // chest must still have its box, as there is no null check.
    sim::ItemBox& BoxOf(const Chest& c) { return *frame->GetPointer<sim::ItemBox>(c.entity); }
};

// Registration happens on activation, while the look is chosen in the first frame. Before that
// frame both looks are hidden.
TEST_F(ChestViewTest, TheLookOfTheRarityIsShownAndTheChestRegistersWithRoomVisibility) {
    Chest c = MakeChest();
    EXPECT_FALSE(c.looks[0]->ActiveSelf());
    EXPECT_FALSE(c.looks[1]->ActiveSelf());
    ASSERT_EQ(world.chests.size(), 1u);
    Step();
    EXPECT_FALSE(c.looks[0]->ActiveSelf());
    EXPECT_TRUE(c.looks[1]->ActiveSelf());
    EXPECT_EQ(c.view->RoomID(), 1);
    EXPECT_EQ(c.view->ChestID(), kChestID);
}

TEST_F(ChestViewTest, TheLidMovesOnlyForTheFollowedOpenerAndClosesAtFiveUnitsOrOnACameraSwitch) {
    Chest c = MakeChest();
    FakePlayerView* me = Follow(7, 1, {1, 0, 0});
    // Same room and same spot as the followed player, so being followed is the only difference
    // between the two.
    FakePlayerView* other = MakePlayer(8, {1, 0, 0}, 1);
    Step();

    Animate(c, other->entity, true);
    EXPECT_FALSE(c.view->IsOpenChestAni()) << "another player's opening is not shown";
    EXPECT_FALSE(c.animation->IsPlaying("Open"));

    Animate(c, me->entity, true);
    EXPECT_TRUE(c.view->IsOpenChestAni());
    EXPECT_TRUE(c.animation->IsPlaying("Open"));

    struct Step_ {
        float distance;
        bool open;
    };
    // The limit belongs to the closed side: at 4.99 units the lid stays open, at exactly 5 it
    // closes. The chest is at the origin, so x is the distance.
    for (const Step_ s : {Step_{4.99f, true}, Step_{5.0f, false}}) {
        me->GetTransform()->SetPosition({s.distance, 0, 0});
        Step();
        EXPECT_EQ(c.view->IsOpenChestAni(), s.open) << s.distance;
    }
    EXPECT_TRUE(c.animation->IsPlaying("Close"));
    // Closing also forgets the opener.
    EXPECT_EQ(c.view->TargetPlayer(), lockstep::EntityRef{});

    // The loop left the player at 5 units, so it has to come back into range before the lid can
    // open again.
    me->GetTransform()->SetPosition({1, 0, 0});
    Animate(c, me->entity, true);
    ASSERT_TRUE(c.view->IsOpenChestAni());
    // The opener stays 1 unit away, so distance cannot be what closes the lid here.
    camera->SetTarget(other);
    Step();
    EXPECT_FALSE(c.view->IsOpenChestAni()) << "the lid closes when the camera follows someone else";
    EXPECT_TRUE(c.animation->IsPlaying("Close"));
}

// The box is emptied while the view is inactive, so the view has to catch up from the component's
// state once it is shown again.
TEST_F(ChestViewTest, AnEmptiedChestTakesTheOpenPoseEvenWhenItWasHiddenAndIgnoresLaterEvents) {
    Chest c = MakeChest();
    FakePlayerView* me = Follow(7, 1);
    Step();
    c.view->GetGameObject()->SetActive(false);  // its room is no longer drawn
    BoxOf(c).State = QInteractionState::Complete;
    // Two frames pass without effect, because an inactive view does not update.
    Step(2);
    EXPECT_FALSE(c.view->IsOpenChest());
    c.view->GetGameObject()->SetActive(true);
    Step();
    EXPECT_TRUE(c.view->IsOpenChest());
    // The open clip has length 1 and its pose sets the height to the time, so height 1 is the last
    // moment of the clip. Nothing is playing, so the pose was set directly.
    EXPECT_FLOAT_EQ(c.looks[1]->GetTransform()->LocalPosition().y, 1) << "posed at the end of the open clip";
    EXPECT_FALSE(c.animation->IsPlaying());
    // The player is followed and stands at the chest, so only the emptied state can be the reason
    // for ignoring the event.
    Animate(c, me->entity, true);
    EXPECT_FALSE(c.view->IsOpenChestAni());
}

// Provides one item with a model template. The clips are members with initialisers, so they exist
// before the constructor body puts them into the template.
class DropItemViewTest : public ::testing::Test, public WorldFixture {
protected:
    static constexpr std::int32_t kSword = 501;

    DropItemViewTest() {
        // The lookup has two steps: item id 501 gives type 1, and type 1 gives the template stored
        // below. Without either, an item has no model.
        world.itemTypes[kSword] = 1;
        auto* model = engine::GameObject::Create("DropItem_Sword");
        model->SetActive(false);
        model->GetTransform()->SetParent(templates->GetTransform(), false);
        auto* animation = model->AddComponent<engine::Animation>();
        animation->playAutomatically = false;
        animation->AddClip(drop, "Drop");
        animation->AddClip(loop, "Loop");
        // The clips are handed over twice: the animation needs them to play by name, and this
        // component holds them as drop and loop clip.
        auto* clips = model->AddComponent<DropItemOjbect>();
        clips->m_clipDrop = drop;
        clips->m_clipLoop = loop;
        world.dropTemplates[1] = model;
    }

    // Overwrites `entity` and `link`, so after several calls both belong to the latest item.
    InGameItem* MakeItem(std::uint8_t room, std::int32_t itemID) {
        entity = frame->Create();
        sim::DropInGameItem item;
        item.RoomID = room;
        item.ItemID = itemID;
        EXPECT_TRUE(frame->Add<sim::DropInGameItem>(entity, item));
        auto* go = engine::GameObject::Create("DropItem");
        link = go->AddComponent<EntityViewLink>();
        link->EntityRef = entity;
        InGameItem* view = go->AddComponent<InGameItem>();
        // Initialisation is started here, after the component is in the frame and the view is
        // attached, so a complete item is ready on return.
        link->NotifyInstantiated();
        return view;
    }
    static engine::Animation* AnimationOf(InGameItem* view) {
        // An item without a model gives null, so callers check before they use the result.
        return view->DropItemModel()
                   ? view->DropItemModel()->GetGameObject()->GetComponent<engine::Animation>()
                   : nullptr;
    }

    std::shared_ptr<engine::AnimationClip> drop = Clip("Drop", 0.5f);
    std::shared_ptr<engine::AnimationClip> loop = Clip("Loop", 1);
    lockstep::EntityRef entity;
    EntityViewLink* link = nullptr;
};

TEST_F(DropItemViewTest, AnItemShownInADrawnRoomFallsThenLoops) {
    InGameItem* view = MakeItem(1, kSword);
    ASSERT_TRUE(view->IsInit());
    ASSERT_NE(view->DropItemModel(), nullptr);
    EXPECT_EQ(view->DropItemModel()->GetTransform()->Parent(), view->GetTransform());
    engine::Animation* animation = AnimationOf(view);
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->IsPlaying("Drop"));
    // The drop clip lasts 0.5 s, which is 30 frames; after 40 the loop has taken over and is still
    // within its first second.
    driver.StepFrames(40);  // 0.66 s at 60 frames per second
    EXPECT_TRUE(animation->IsPlaying("Loop"));
    EXPECT_FALSE(animation->IsPlaying("Drop"));
    EXPECT_EQ(world.items.size(), 1u);
    // Only the link is told, the object itself still exists; the notification alone must take the
    // item off the register.
    link->NotifyDestroyed();
    EXPECT_TRUE(world.items.empty());
}

// Room 4 is hidden before the item is made, so its initialisation already finds the room not drawn
// and leaves the view inactive.
TEST_F(DropItemViewTest, AnItemInAHiddenRoomPlaysNoDropClipAndStartsWithTheLoopWhenShown) {
    world.hiddenRooms = {4};
    InGameItem* view = MakeItem(4, kSword);
    EXPECT_FALSE(view->GetGameObject()->ActiveSelf());
    view->SetVisible(true, false);
    engine::Animation* animation = AnimationOf(view);
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->IsPlaying("Loop"));
    EXPECT_FALSE(animation->IsPlaying("Drop"));
    // Stopped by hand so that a second start would be visible; showing a shown item must leave it
    // stopped.
    animation->Stop();
    view->SetVisible(true, false);
    EXPECT_FALSE(animation->IsPlaying()) << "already shown: nothing more";
}

TEST_F(DropItemViewTest, InitialisationWaitsForTheComponentAndAnItemWithoutRowCountsAsInitialised) {
    auto* go = engine::GameObject::Create("Early");
    auto* early = go->AddComponent<EntityViewLink>();
    // No component was added for this entity, so the notification comes too early and
    // initialisation must stay open.
    early->EntityRef = lockstep::EntityRef{40, 1};
    InGameItem* waiting = go->AddComponent<InGameItem>();
    early->NotifyInstantiated();
    EXPECT_FALSE(waiting->IsInit());
    Step();
    EXPECT_FALSE(waiting->IsInit()) << "retried every frame until the component is there";

    // Here the component exists but id 999 has no item type. Waiting would not help, so the view
    // counts as initialised and simply has no model.
    InGameItem* unknown = MakeItem(1, 999);
    EXPECT_TRUE(unknown->IsInit());
    EXPECT_EQ(unknown->DropItemModel(), nullptr);
}

// Sets up a restricted area with two phases and a view that becomes active only after its ring and
// its link are assigned.
class RestrictedAreaViewTest : public ::testing::Test, public WorldFixture {
protected:
    RestrictedAreaViewTest() {
        entity = frame->Create();
        sim::RestrictedArea area;
        area.SpawnTime = FP::FromInt(30);
        area.WaitingTime = FP::FromInt(10);
        area.SafeAreaCurrRaidus = FP::FromInt(40);
        // The list lives in the frame and the component holds only a handle to it, so the phases
        // are added through the frame.
        area.ListRestrictionDatasPtr = frame->AllocateList<sim::RestrictionData>(2);
        auto phases = frame->List(area.ListRestrictionDatasPtr);
        for (int i = 0; i < 2; ++i) {
            sim::RestrictionData d;
            // Gives radius 40 around {0, 0, 0} for phase 0 and 40 - 15 = 25 around {1, 0, -1} for
            // phase 1.
            d.SafeAreaStartRadius = 40 - 15 * i;
            d.CenterPos = {FP::FromInt(i), FP::FromInt(0), FP::FromInt(-i)};
            phases.Add(d);
        }
        EXPECT_TRUE(frame->Add<sim::RestrictedArea>(entity, area));
        auto* go = engine::GameObject::Create("RestrictedArea");
        // Off until ring and link are set below, since the view needs both once it is active.
        go->SetActive(false);
        ring = engine::GameObject::Create("Ring");
        ring->GetTransform()->SetParent(go->GetTransform(), false);
        view = go->AddComponent<RestrictedAreaObject>();
        view->m_objRoot = ring;
        auto* link = go->AddComponent<EntityViewLink>();
        link->EntityRef = entity;
        view->m_EntityView = link;
        go->SetActive(true);
    }
    // The live component; what a test writes here reaches the view with the next Step.
    sim::RestrictedArea& Area() { return *frame->GetPointer<sim::RestrictedArea>(entity); }

    lockstep::EntityRef entity;
    engine::GameObject* ring = nullptr;
    RestrictedAreaObject* view = nullptr;
};

TEST_F(RestrictedAreaViewTest, TheRingAppearsWithOneWarningAndFollowsTheRadiusOnlyWhileDecreasing) {
    EXPECT_EQ(world.area, view);
    EXPECT_FALSE(ring->ActiveSelf());
    // Before its first frame the view has read no component and answers 1; afterwards it gives the
    // 30 from the frame.
    EXPECT_FLOAT_EQ(view->AreaSpawnTime(), 1) << "without component";
    Step();
    EXPECT_FALSE(ring->ActiveSelf());
    EXPECT_EQ(world.warnings, 0);
    EXPECT_FLOAT_EQ(view->AreaSpawnTime(), 30);

    struct Case {
        QRestrictedAreaState state;
        int radius;
        float scaled;
    };
    // The scale moves only in Decrease rows. Waiting at 38 keeps 40, and Stop at 28 keeps the 30
    // of the row before, until Decrease at 20 sets 20. The rows build on each other, so their
    // order matters.
    const Case cases[] = {
        {QRestrictedAreaState::Waiting, 40, 40},  {QRestrictedAreaState::Waiting, 38, 40},
        {QRestrictedAreaState::Decrease, 35, 35}, {QRestrictedAreaState::Decrease, 30, 30},
        {QRestrictedAreaState::Stop, 28, 30},     {QRestrictedAreaState::Decrease, 20, 20},
    };
    for (const Case& c : cases) {
        Area().AreaState = c.state;
        Area().SafeAreaCurrRaidus = FP::FromInt(c.radius);
        Step();
        EXPECT_TRUE(ring->ActiveSelf());
        // Only x and z follow the radius; the height stays 3.
        ExpectNear(ring->GetTransform()->LocalScale(), {c.scaled, 3, c.scaled});
    }
    EXPECT_EQ(world.warnings, 1) << "the warning comes once, on the first state change";
}

TEST_F(RestrictedAreaViewTest, GetNextCircleGivesTheFirstOrTheCurrentPhaseAndFailsPastTheEnd) {
    // Start values that no case expects, so a call that leaves its outputs untouched is noticed.
    engine::Vector3 center{9, 9, 9};
    float radius = 9;
    // Failure also resets both outputs to zero, even before the first frame.
    EXPECT_FALSE(view->GetNextCircle(center, radius, true)) << "nothing read yet";
    ExpectNear(center, {});
    EXPECT_EQ(radius, 0);
    struct Case {
        std::uint8_t currIndex;
        bool isFirst;
        bool found;
        float radius;
        engine::Vector3 center;
    };
    // With two phases, index 1 gives the second circle and index 2 is past the end, so it fails
    // with zeros. Asking for the first circle ignores the index and succeeds with radius 40 even
    // then.
    const Case cases[] = {
        {0, false, true, 40, {0, 0, 0}}, {1, false, true, 25, {1, 0, -1}}, {1, true, true, 40, {0, 0, 0}},
        {2, false, false, 0, {0, 0, 0}}, {2, true, true, 40, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Area().CurrIndex = c.currIndex;
        // The view answers from what it read in its last frame, so a changed index needs a step
        // before the call.
        Step();
        EXPECT_EQ(view->GetNextCircle(center, radius, c.isFirst), c.found) << int(c.currIndex) << c.isFirst;
        EXPECT_FLOAT_EQ(radius, c.radius);
        ExpectNear(center, c.center);
    }
}

TEST_F(RestrictedAreaViewTest, TheRoundForgetsTheViewWhenItIsDestroyed) {
    engine::Object::Destroy(view->GetGameObject());
    // The check waits for a frame, so it does not depend on Destroy taking effect at once.
    Step();
    EXPECT_EQ(world.area, nullptr);
}

}  // namespace
}  // namespace client::testing
