// Ball views: spawn steps and their effects, state effects, the mark and trail of the ball flying at
// the camera's player, the highlighted layer of the camera's room, and the register's lookups.
#include "client/presentation/BallObject.h"

#include <gtest/gtest.h>

#include "client/presentation/WorldCameraMatchSource.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Physics.h"
#include "simulation/PlayerMove.h"
#include "tests/client/presentation/WorldFixture.h"

namespace client::testing {
namespace {

using sim::QBallState;
using sim::QEffectTypes;

// The simulation counts in fixed point, so test values are converted; start timers go through here
// as well as speeds.
lockstep::FP Speed(float v) {
    return lockstep::FP::FromFloat(v);
}

class BallViewTest : public ::testing::Test, public WorldFixture {
protected:
    // Pointers into the engine world, owned by it and not by this struct. They dangle once the
    // view is destroyed; `entity` stays usable to look things up.
    struct View {
        BallObject* ball = nullptr;
        EntityViewLink* link = nullptr;
        engine::GameObject* root = nullptr;
        engine::GameObject* normal = nullptr;
        engine::GameObject* target = nullptr;
        engine::GameObject* trails[4] = {};
        lockstep::EntityRef entity;
    };

    // A ball entity in `room` and its view, bound as the entity view updater binds it.
    View MakeBall(std::uint8_t room, QBallState state = QBallState::None, float startTimer = -1) {
        View v;
        v.entity = frame->Create();
        sim::Ball b;
        b.RoomID = room;
        b.BallState = state;
        b.SelfEntity = v.entity;
        b.StartTimer = Speed(startTimer);
        b.SpawnStartPos = {lockstep::FP::FromInt(0), lockstep::FP::FromInt(0), lockstep::FP::FromInt(0)};
        EXPECT_TRUE(frame->Add<sim::Ball>(v.entity, b));
        auto* go = engine::GameObject::Create("BallView");
        // Kept inactive while it is put together, so its components do not start before the link
        // and the child objects are in place.
        go->SetActive(false);
        v.link = go->AddComponent<EntityViewLink>();
        v.link->EntityRef = v.entity;
        v.ball = go->AddComponent<BallObject>();
        const auto child = [&](const char* name) {
            auto* c = engine::GameObject::Create(name);
            c->GetTransform()->SetParent(go->GetTransform(), false);
            return c;
        };
        v.root = child("Root");
        v.normal = child("Normal");
        v.target = child("Target");
        v.ball->m_objRoot = v.root;
        v.ball->m_objNormal = v.normal;
        v.ball->m_objTarget = v.target;
        for (int i = 0; i < 4; ++i)
            v.trails[i] = child("Trail");
        // The order follows BallTrailType from Target1 to Other2, which ShownTrail relies on when
        // it turns an index into a type.
        v.ball->m_objTrailTarget1 = v.trails[0];
        v.ball->m_objTrailTarget2 = v.trails[1];
        v.ball->m_objTrailOther1 = v.trails[2];
        v.ball->m_objTrailOther2 = v.trails[3];
        go->SetActive(true);
        // Comes after activation, as the last step of binding: this is what enters the ball in the
        // register and applies the room's visibility.
        v.link->NotifyInstantiated();
        return v;
    }
    // Writes through this reference change the simulation's own component; the view notices them
    // at the next Step.
    sim::Ball& BallOf(const View& v) { return *frame->GetPointer<sim::Ball>(v.entity); }
    // Which trail object is shown, as a trail type.
    static BallTrailType ShownTrail(const View& v) {
        // Index 0 is type 1, because None takes 0. If several trails were shown, the lowest index
        // would be reported.
        for (int i = 0; i < 4; ++i)
            if (v.trails[i]->ActiveSelf()) return static_cast<BallTrailType>(i + 1);
        return BallTrailType::None;
    }
};

TEST_F(BallViewTest, SpawnWaitsForTheStartTimerThenShowsSpawnOnceAndStartOnTheFirstStateInPlay) {
    // A floor above the spawn point: the spot goes 0.2 above where the upward ray hits it.
    auto* floor = engine::GameObject::Create("Floor");
    // A box 1 high centred at y = 4 has its underside at 3.5. The ray goes up from the spawn point
    // at 0 and hits it there, so the spot belongs at 3.5 + 0.2 = 3.7.
    floor->GetTransform()->SetPosition({0, 4, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {10, 1, 10};
    View v = MakeBall(1);
    Step();
    EXPECT_EQ(v.ball->SpawnStep(), 0);
    EXPECT_EQ(ShownCount(QEffectTypes::BallSpawn), 0u);
    EXPECT_FALSE(v.root->ActiveSelf());

    // The ball was made with a timer of -1, which keeps the spawn step at 0. Zero is enough to
    // begin the spawn, while the state is still None and the root stays hidden.
    BallOf(v).StartTimer = Speed(0);
    Step();
    EXPECT_EQ(v.ball->SpawnStep(), 1);
    ASSERT_EQ(ShownCount(QEffectTypes::BallSpawn), 1u);
    EXPECT_EQ(Shown(QEffectTypes::BallSpawn)[0]->GetTransform()->Parent(), v.ball->GetTransform());
    ASSERT_EQ(ShownCount(QEffectTypes::BallSpawnSpot), 1u);
    ExpectNear(Shown(QEffectTypes::BallSpawnSpot)[0]->GetTransform()->Position(), {0, 3.5f + 0.2f, 0});
    Step(3);
    EXPECT_EQ(ShownCount(QEffectTypes::BallSpawn), 1u) << "the spawn effect is shown once";

    // The first state other than None completes the spawn. Going on to Play afterwards must not
    // show the start effect a second time.
    BallOf(v).BallState = QBallState::Waiting;
    Step();
    EXPECT_EQ(v.ball->SpawnStep(), 2);
    EXPECT_TRUE(v.root->ActiveSelf());
    EXPECT_EQ(ShownCount(QEffectTypes::BallSpawn), 0u) << "the held spawn effect is hidden";
    EXPECT_EQ(ShownCount(QEffectTypes::BallStart), 1u);
    BallOf(v).BallState = QBallState::Play;
    Step(2);
    EXPECT_EQ(ShownCount(QEffectTypes::BallStart), 1u);
}

TEST_F(BallViewTest, StateEffectsStartWithTheStateAndOnlyFreezeShowsAnEndEffect) {
    struct Case {
        QBallState state;
        QEffectTypes shown;
        std::optional<QEffectTypes> endEffect;
    };
    const Case cases[] = {
        {QBallState::SpeedUp, QEffectTypes::BallSpeedUp, std::nullopt},
        {QBallState::SpeedDown, QEffectTypes::BallSpeedDown, std::nullopt},
        {QBallState::Freeze, QEffectTypes::BallFreezeOn, QEffectTypes::BallFreeZeOff},
    };
    // Each case makes a ball of its own, and the balls of earlier cases stay in the world. Effects
    // are therefore looked up by entity, so that only the current ball's are counted.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        View v = MakeBall(1, QBallState::Play, 0);
        Step();
        // The end effect is counted without an entity, so the check uses the difference from
        // before the state change: 1 for Freeze and 0 for the others.
        const std::size_t offBefore = ShownCount(QEffectTypes::BallFreeZeOff);
        BallOf(v).BallState = c.state;
        Step();
        EXPECT_EQ(Shown(c.shown, v.entity).size(), 1u);
        BallOf(v).BallState = QBallState::Play;
        Step();
        EXPECT_EQ(Shown(c.shown, v.entity).size(), 0u) << "the state's effect ends with it";
        EXPECT_EQ(ShownCount(QEffectTypes::BallFreeZeOff) - offBefore, c.endEffect ? 1u : 0u);
        // Clears the end effect so that it does not linger into the next case.
        effects->DisableEffect(QEffectTypes::BallFreeZeOff);
    }
}

TEST_F(BallViewTest, MarkAndTrailFollowTheCameraTargetAndTheSpeedThreshold) {
    // Set before the ball is made, since the threshold is checked right after binding, without a
    // step.
    world.config["EnhanceEffectBallSpeed_BackView"] = 10;
    FakePlayerView* me = Follow(7, 2);
    FakePlayerView* other = MakePlayer(8, {}, 2);
    View v = MakeBall(2, QBallState::Play, 0);
    EXPECT_FLOAT_EQ(v.ball->EnhanceEffectBallSpeed(), 10);
    struct Case {
        lockstep::EntityRef flyingAt;
        float speed;
        bool marked;
        BallTrailType trail;
    };
    // The threshold of 10 belongs to the fast side: exactly 10 gives the second trail and 9.9 the
    // first. The mark depends on the target alone, not on the speed.
    const Case cases[] = {
        {me->entity, 5, true, BallTrailType::Target1},
        {me->entity, 10, true, BallTrailType::Target2},
        {other->entity, 9.9f, false, BallTrailType::Other1},
        {other->entity, 25, false, BallTrailType::Other2},
        {me->entity, 1, true, BallTrailType::Target1},
    };
    // One ball goes through the rows in order, so each row also tests the change from the one
    // before. The last goes from a fast, unmarked ball back to a slow, marked one.
    for (const Case& c : cases) {
        BallOf(v).TargetEntity = c.flyingAt;
        BallOf(v).CurrSpeed = Speed(c.speed);
        Step();
        EXPECT_EQ(v.ball->IsVisibleTarget(), c.marked) << c.speed;
        EXPECT_EQ(v.target->ActiveSelf(), c.marked);
        EXPECT_EQ(v.normal->ActiveSelf(), !c.marked);
        EXPECT_EQ(v.ball->CurrTrailType(), c.trail);
        EXPECT_EQ(ShownTrail(v), c.trail);
    }
    // The camera switches to the other player: the same ball is unmarked on the next frame.
    BallOf(v).TargetEntity = me->entity;
    // This step settles the ball as flying at the followed player, so the next one shows the
    // effect of the camera switch alone. The speed is still 1 from the last row, hence the slow
    // trail.
    Step();
    camera->SetTarget(other);
    Step();
    EXPECT_FALSE(v.ball->IsVisibleTarget());
    EXPECT_EQ(v.ball->CurrTrailType(), BallTrailType::Other1);
}

// The threshold falls back to 0 when the key for the current view is absent. A ball at speed 0
// already reaches it, and with no followed player the trail is the fast one for others.
TEST_F(BallViewTest, AMissingConfigurationMeansEveryBallInPlayIsFast) {
    world.topView = true;
    world.config["EnhanceEffectBallSpeed_BackView"] = 50;  // the other view's key is not read
    View v = MakeBall(1, QBallState::Play, 0);
    EXPECT_FLOAT_EQ(v.ball->EnhanceEffectBallSpeed(), 0);
    BallOf(v).CurrSpeed = Speed(0);
    Step();
    EXPECT_EQ(v.ball->CurrTrailType(), BallTrailType::Other2);
}

TEST_F(BallViewTest, TheLayerFollowsTheCameraTargetRoom) {
    const int ballLayer = engine::Layers::NameToLayer(BallObject::kLayerBall);
    const int highlighted = engine::Layers::NameToLayer(BallObject::kLayerTargetPlayer);
    // Unknown layer names must fail here: two negative indices could be equal and let the checks
    // below pass without meaning.
    ASSERT_GE(ballLayer, 0);
    ASSERT_GE(highlighted, 0);
    Follow(7, 3);
    View inRoom = MakeBall(3, QBallState::Play, 0);
    View elsewhere = MakeBall(4, QBallState::Play, 0);
    Step();
    EXPECT_EQ(inRoom.normal->Layer(), highlighted);
    EXPECT_EQ(inRoom.target->Layer(), highlighted);
    EXPECT_EQ(elsewhere.normal->Layer(), ballLayer);
    // The camera moves to another room: the source resets the balls that are not in it.
    camera->matchSource = std::make_shared<WorldCameraMatchSource>();
    // The match source has to be in place before this call, because the camera resets the balls
    // through it. After the step the two balls have swapped layers.
    camera->UpdateTargetLayerRoomID(4);
    Step();
    EXPECT_EQ(inRoom.normal->Layer(), ballLayer);
    EXPECT_EQ(elsewhere.normal->Layer(), highlighted);
}

TEST_F(BallViewTest, ARegisteredBallIsListedOnceAndFoundByEntityAndByPlayerRoom) {
    // Three balls share the player's room in different states and one is in play elsewhere, so the
    // lookup has to check both room and state. SpeedUp counts as in play just as Play does.
    View waiting = MakeBall(2, QBallState::Waiting, 0);
    View none = MakeBall(2, QBallState::None, 0);
    View other = MakeBall(5, QBallState::Play, 0);
    View playing = MakeBall(2, QBallState::SpeedUp, 0);
    waiting.link->NotifyInstantiated();  // a second notification does not list it twice
    EXPECT_EQ(balls->ListBalls().size(), 4u);
    EXPECT_EQ(balls->GetBall(playing.entity), playing.ball);
    // An entity that was never created gives null and no error.
    EXPECT_EQ(balls->GetBall(lockstep::EntityRef{99, 1}), nullptr);

    const lockstep::EntityRef player = frame->Create();
    sim::PlayerMove move;
    move.RoomID = 2;
    ASSERT_TRUE(frame->Add<sim::PlayerMove>(player, move));
    EXPECT_EQ(balls->GetCurrentBallWherePlayerExist(player), nullptr) << "no ball was read yet";
    // The views copy their ball from the simulation during a step. Until then the register knows
    // them but cannot tell their room or state, so the room lookup finds nothing.
    Step();
    EXPECT_EQ(balls->GetCurrentBallWherePlayerExist(player), playing.ball) << "None and Waiting are skipped";
    EXPECT_EQ(balls->GetCurrentBallWherePlayerExist(frame->Create()), nullptr) << "no movement, no ball";
    (void)none;
    (void)other;
}

TEST_F(BallViewTest, BallVisibleResetsTheLookAndDestroyingShowsDisappearAndUnlists) {
    FakePlayerView* me = Follow(7, 1);
    View v = MakeBall(1, QBallState::Play, 0);
    BallOf(v).TargetEntity = me->entity;
    BallOf(v).BallState = QBallState::Freeze;
    Step();
    ASSERT_TRUE(v.ball->IsVisibleTarget());
    ASSERT_EQ(Shown(QEffectTypes::BallFreezeOn, v.entity).size(), 1u);

    // Hiding the ball puts the remembered state back to None. On the next step the unchanged
    // Freeze therefore looks like a new state, and its effect is shown again.
    RaiseEvent<sim::EventBallVisible>(events, [&](sim::EventBallVisible& e) {
        e.Entity = v.entity;
        e.IsVisible = false;
    });
    EXPECT_FALSE(v.root->ActiveSelf());
    EXPECT_FALSE(v.ball->IsVisibleTarget());
    EXPECT_EQ(v.ball->PrevBallState(), QBallState::None);
    EXPECT_EQ(Shown(QEffectTypes::BallFreezeOn, v.entity).size(), 0u);
    Step();
    EXPECT_EQ(Shown(QEffectTypes::BallFreezeOn, v.entity).size(), 1u) << "the state's look is shown again";

    // Destroying has to take down the effect held for the ball, show the disappear effect and
    // remove the ball from the register; a held effect would otherwise outlive its ball.
    v.link->NotifyDestroyed();
    EXPECT_EQ(Shown(QEffectTypes::BallFreezeOn, v.entity).size(), 0u);
    EXPECT_EQ(ShownCount(QEffectTypes::BallDisappear), 1u);
    EXPECT_EQ(balls->GetBall(v.entity), nullptr);
}

TEST_F(BallViewTest, AViewInARoomThatIsNotDrawnIsHiddenAndClearDestroysEveryView) {
    // Set before the views are made, because a view is switched off while it is being bound,
    // before the first step.
    world.hiddenRooms = {6};
    View hidden = MakeBall(6, QBallState::Play, 0);
    View shown = MakeBall(1, QBallState::Play, 0);
    EXPECT_FALSE(hidden.ball->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(shown.ball->GetGameObject()->ActiveSelf());
    Step();
    EXPECT_FALSE(hidden.ball->CurrBall()) << "a hidden view does no per-frame work";
    // The state changes while the view is hidden, so no effect may show. When the view is active
    // again, the first step compares against the state last seen and catches up.
    BallOf(hidden).BallState = QBallState::Freeze;
    Step();
    EXPECT_TRUE(Shown(QEffectTypes::BallFreezeOn, hidden.entity).empty());
    hidden.ball->GetGameObject()->SetActive(true);  // its room is drawn again
    Step();
    EXPECT_EQ(Shown(QEffectTypes::BallFreezeOn, hidden.entity).size(), 1u) << "its state's look catches up";
    EXPECT_TRUE(hidden.root->ActiveSelf());
    // These references turn false when their object is destroyed, which the raw pointers in View
    // cannot show.
    engine::Ref<BallObject> a(hidden.ball), b(shown.ball);
    balls->Clear();
    // A frame passes before the check so that destruction put off to the frame's end has happened.
    Step();
    EXPECT_TRUE(balls->ListBalls().empty());
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

}  // namespace
}  // namespace client::testing
