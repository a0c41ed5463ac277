// The agent view on a running match: binding by event or by the retry, the view on its entity,
// visibility, the hit flash, repeated animation states, the stun effect, the jump state and the spawn
// effect.

#include "tests/client/presentation/views/ViewFixture.h"

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/Transform3D.h"
#include "simulation/PlayerData.h"

namespace client::view_test {
namespace {

using sim::QAnimationState;

// Most tests bind both views with StartBound, stop the runner, write a component in the predicted
// frame, step one world frame and read the view. With the runner stopped no tick overwrites the
// written value.
class RunPlayerTest : public ViewFixture {
protected:
    // Both views exist and are bound.
    void StartBound() {
        StartMatch();
        // The null checks come first because a view does not exist until its agent does and the
        // updater has made one.
        ASSERT_TRUE(StepUntil([&] {
            RunPlayer* own = ViewOf(kOwnPid);
            RunPlayer* other = ViewOf(kOtherPid);
            return own && other && own->IsBound() && other->IsBound();
        }));
    }
    // Dereferences at once, so the PID must have an agent in the predicted frame. Writing through
    // the reference makes sense with the runner stopped, as the tests below do.
    sim::Agent& AgentIn(std::int64_t pid) { return *Predicted().GetPointer<sim::Agent>(AgentOf(pid)); }
};

TEST_F(RunPlayerTest, EveryAgentGetsABoundViewThatStandsOnItsEntity) {
    StartBound();
    // The runner stays on here, so the positions are compared after thirty live frames and not
    // just at the moment of binding.
    driver.StepFrames(30);
    RunPlayer* own = ViewOf(kOwnPid);
    RunPlayer* other = ViewOf(kOtherPid);
    EXPECT_EQ(own->PID(), kOwnPid);
    EXPECT_EQ(other->PID(), kOtherPid);
    EXPECT_EQ(manager->GetLocalPlayer(), own);
    EXPECT_EQ(manager->GetRunPlayer(kOtherPid), other);
    EXPECT_EQ(own->GetRunPlayerModel(), manager->GetRunPlayerModel(kOwnPid));
    EXPECT_EQ(own->NickName(), "P1000");
    EXPECT_EQ(own->RoomID(), 1);
    EXPECT_EQ(other->RoomID(), 2);
    // The height is left out; x and z must match the predicted frame for both views.
    for (std::int64_t pid : {kOwnPid, kOtherPid}) {
        const auto* tr = Predicted().GetPointer<lockstep::Transform3D>(AgentOf(pid));
        const engine::Vector3 at = ViewOf(pid)->GetTransform()->Position();
        EXPECT_FLOAT_EQ(at.x, tr->Position.X.AsFloat());
        EXPECT_FLOAT_EQ(at.z, tr->Position.Z.AsFloat());
    }
    // The own player shows; the other is in room 2, next to room 1 in the nine-room neighbourhood.
    EXPECT_TRUE(own->IsShow());
    EXPECT_TRUE(other->IsShow());
    // One bar for each view; a second add for the same player would raise the count.
    EXPECT_EQ(std::count(calls.calls.begin(), calls.calls.end(), "hp bar add"), 2);
    // The roster entries carry no skill: the effect pool sees the view's place and level 1.
    const EffectManager::EffectOwner owner = own->AsEffectOwner();
    EXPECT_EQ(owner.transform.Get(), own->GetTransform());
    EXPECT_FALSE(owner.skillID.has_value());
    EXPECT_EQ(owner.skillLevel, 1);
}

// Creates a view by hand after the data event has gone out and with no ticks running, so the retry
// is the sole way left for it to bind.
TEST_F(RunPlayerTest, RetryBindsAtTwoSecondsAndNeverAFinishedAgent) {
    StartBound();
    RunPlayer* own = ViewOf(kOwnPid);
    const lockstep::EntityRef entity = own->Entity();
    const lockstep::EntityRef playerData = AgentIn(kOwnPid).PlayerDataEntity;
    // Checked up front, so that missing player data shows here and not as rows that fail to bind.
    ASSERT_TRUE(playerData.IsValid());
    driver_->running = false;  // the frame stays as the test writes it

    struct Case {
        const char* name;
        sim::QAgentState state;
        float frameTime;
        int framesToBind;  // -1: never
    };
    // 2 s of 0.5 s frames lands exactly on 0: the retry is due then.
    const Case cases[] = {
        {"alive, exact landing", sim::QAgentState::Alive, 0.5f, 4},
        {"alive, uneven frames", sim::QAgentState::Alive, 0.3f, 7},
        {"success", sim::QAgentState::Success, 0.5f, -1},
        {"failed", sim::QAgentState::Failed, 0.5f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for the same entity, as after the entity came anew.
        engine::GameObject* go = engine::World::Current().Instantiate(AgentTemplate());
        auto* view = go->GetComponent<EntityView>();
        // Does by hand what the updater does for its own views; the entity has to be set before
        // OnEntityInstantiated is called.
        view->EntityRef = entity;
        auto* fresh = go->GetComponent<RunPlayer>();
        fresh->OnEntityInstantiated(runner.get());
        AgentIn(kOwnPid).AgentState = c.state;
        int frames = 0;
        // Twelve frames of 0.5 s are 6 s, three times the retry delay, so a row that expects no
        // bind waits well past the moment at which one would come.
        while (!fresh->IsBound() && frames < 12) {
            driver.Step(c.frameTime);
            ++frames;
        }
        EXPECT_EQ(fresh->IsBound() ? frames : -1, c.framesToBind);
        // The step lets a frame pass after Destroy before the next row creates its view for the
        // same entity.
        engine::Object::Destroy(go);
        driver.Step();
    }
}

TEST_F(RunPlayerTest, DataSetEventBindsOnlyItsOwnEntity) {
    StartBound();
    driver_->running = false;
    const lockstep::EntityRef own = AgentOf(kOwnPid);
    const lockstep::EntityRef other = AgentOf(kOtherPid);
    engine::GameObject* go = engine::World::Current().Instantiate(AgentTemplate());
    go->GetComponent<EntityView>()->EntityRef = own;
    auto* view = go->GetComponent<RunPlayer>();
    // No frame is stepped from here to the end of the test, so the retry cannot bind the view;
    // whatever binds it is one of the two events.
    view->OnEntityInstantiated(runner.get());

    sim::EventPlayerDataSet wrong;
    wrong.Entity = other;
    wrong.Player = lockstep::PlayerRef(1);
    view->OnPlayerDataSet(wrong);
    EXPECT_FALSE(view->IsBound());

    sim::EventPlayerDataSet right;
    right.Entity = own;
    right.Player = lockstep::PlayerRef(0);
    view->OnPlayerDataSet(right);
    EXPECT_TRUE(view->IsBound());
    // -1 means the retry timer is switched off, so a view bound by the event is not bound a second
    // time later.
    EXPECT_EQ(view->AutoActiveTime(), -1);
    // StartBound had already registered the updater's view as the local player; the fresh view has
    // now taken its place.
    EXPECT_EQ(manager->GetLocalPlayer(), view);
}

TEST_F(RunPlayerTest, EveryHpFallFlashesButNotTheFirstReadOrARise) {
    StartBound();
    driver_->running = false;
    // Lets the view read the starting HP, so that the first row compares with a known value.
    driver.StepFrames(2);
    RunPlayerModel* model = ViewOf(kOtherPid)->GetRunPlayerModel();
    sim::Agent& agent = AgentIn(kOtherPid);
    struct Step {
        const char* name;
        std::int64_t hp;
        bool flashes;
    };
    // The amounts are worked out from the starting HP before the loop writes anything. With 65536
    // as 1.0, the rows fall by 10, return to the start and fall again by 1, and the last row shows
    // that a flash does not use up the next one.
    const Step steps[] = {{"unchanged", agent.HP.RawValue, false},
                          {"fall", agent.HP.RawValue - 65536 * 10, true},
                          {"rise", agent.HP.RawValue, false},
                          {"second fall", agent.HP.RawValue - 65536, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        driver.RunFor(1.0);  // any earlier flash has ended
        ASSERT_FALSE(model->IsHitFlashing());
        agent.HP = lockstep::FP::FromRaw(s.hp);
        driver.Step();
        EXPECT_EQ(model->IsHitFlashing(), s.flashes);
    }
}

// The forced call sets the state and its trigger, the reset clears the trigger, and the unforced
// call repeats the state. A trigger that is set again shows that the repeat went through.
TEST_F(RunPlayerTest, RepeatedStatesAreIgnoredButAttackAndInteraction) {
    StartBound();
    driver_->running = false;
    RunPlayer* view = ViewOf(kOtherPid);
    engine::Animator* animator = view->GetRunPlayerModel()->GetAnimator();
    ASSERT_NE(animator, nullptr);
    struct Case {
        QAnimationState state;
        const char* trigger;
        bool again;
    };
    const Case cases[] = {{QAnimationState::Attack, "Attack", true},
                          {QAnimationState::Interaction, "Interaction", true},
                          {QAnimationState::Tired, "Tired", false},
                          {QAnimationState::JumpFall, "JumpFall", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        view->SetAniTrigger(c.state, true);
        animator->ResetTrigger(c.trigger);
        view->SetAniTrigger(c.state, false);
        EXPECT_EQ(animator->IsTriggerSet(c.trigger), c.again);
    }
}

TEST_F(RunPlayerTest, AModelShownAgainGetsItsStateReappliedWithForce) {
    StartBound();
    driver_->running = false;
    RunPlayer* view = ViewOf(kOtherPid);
    RunPlayerModel* model = view->GetRunPlayerModel();
    // Hides the view through its room flag; the model object goes inactive on the next frame.
    view->SetShowRoom(false);
    driver.Step();
    EXPECT_FALSE(view->IsShow());
    EXPECT_FALSE(model->GetGameObject()->ActiveSelf());

    // Animation events while hidden only record the state.
    sim::EventPlayerAnimation e;
    e.Entity = view->Entity();
    e.AniState = QAnimationState::Tired;
    view->OnEventPlayerAnimation(e);
    EXPECT_EQ(view->CurrAniState(), QAnimationState::Tired);

    // The view already holds Tired, a state whose plain repeat is ignored, as the test above
    // shows. Without force the reactivated model would therefore not receive it.
    view->SetShowRoom(true);
    driver.Step();
    EXPECT_TRUE(view->IsShow());
    EXPECT_TRUE(model->GetGameObject()->ActiveSelf());
    EXPECT_EQ(model->AniState(), QAnimationState::Tired);
}

TEST_F(RunPlayerTest, StunEffectFollowsControlTypeAndTimer) {
    StartBound();
    driver_->running = false;
    RunPlayer* view = ViewOf(kOtherPid);
    sim::PlayerMove& move = *Predicted().GetPointer<sim::PlayerMove>(view->Entity());
    struct Case {
        sim::QPlayerControllType type;
        std::int64_t timer;
        bool shown;
    };
    // The rows run on one view, so order matters: the second has the effect already showing when
    // the timer is 0, and the third clears it although the timer is 1.0. For Tired the timer
    // decides, and raw 1, the smallest positive value, is enough.
    const Case cases[] = {{sim::QPlayerControllType::Bondage, 65536, true},
                          {sim::QPlayerControllType::Bondage, 0, true},  // kept until the type clears
                          {sim::QPlayerControllType::None, 65536, false},
                          {sim::QPlayerControllType::None, 0, false},
                          {sim::QPlayerControllType::Tired, 0, false},
                          {sim::QPlayerControllType::Tired, 1, true}};
    for (const Case& c : cases) {
        move.ControllType = c.type;
        move.UnableControllTimer = lockstep::FP::FromRaw(c.timer);
        driver.Step();
        EXPECT_EQ(view->IsStunEffectShown(), c.shown) << static_cast<int>(c.type) << " " << c.timer;
    }
}

TEST_F(RunPlayerTest, JumpStateAtTheThreshold) {
    StartBound();
    driver_->running = false;
    RunPlayer* view = ViewOf(kOtherPid);
    auto& ctrl = *Predicted().GetPointer<lockstep::CharacterController3D>(view->Entity());
    auto& body = *Predicted().GetPointer<lockstep::PhysicsBody3D>(view->Entity());
    struct Case {
        bool grounded;
        std::int64_t v;
        std::int64_t bodyV;
        int state;
    };
    // Raw 6553 is just under 0.1. Above it the state is 1, and exactly on it 0, even in the air.
    // Below it the rows follow the sign of the two velocities added together: 6552 + 0 gives 1,
    // 6552 - 6553 = -1 gives 2, and -65536 + 131072 gives 1 again.
    const Case cases[] = {{true, 65536, 0, 0},       {false, 6554, 0, 1},     {false, 6553, 0, 0},
                          {false, 6552, 0, 1},       {false, 6552, -6553, 2}, {false, -65536, 0, 2},
                          {false, -65536, 131072, 1}};
    for (const Case& c : cases) {
        ctrl.Grounded = c.grounded;
        ctrl.Velocity.Y = lockstep::FP::FromRaw(c.v);
        body.Velocity.Y = lockstep::FP::FromRaw(c.bodyV);
        driver.Step();
        EXPECT_EQ(view->GetCharacterJumpState(), c.state) << c.v << " " << c.bodyV;
    }
}

TEST_F(RunPlayerTest, OwnPlayerGetsTheSpawnEffectAtTheFloorBelow) {
    // A floor collider 3 units above the origin, below the ray's start.
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    // The box is 0.2 thick and centred at height 3, so its top is at 3.1. It has to exist before
    // StartBound, because the effect is placed while the match comes up.
    floor->AddComponent<engine::BoxCollider>()->size = {200, 0.2f, 200};
    floor->GetTransform()->SetPosition({0, 3, 0});
    StartBound();
    const auto& seen = calls.calls;
    const auto spawn = std::find_if(seen.begin(), seen.end(), [](const std::string& line) {
        // rfind with position 0 tests the prefix alone. The " at " form is the one with a world
        // position.
        return line.rfind("effect " + Name(sim::QEffectTypes::PlayerSpawn) + " at ", 0) == 0;
    });
    ASSERT_NE(spawn, seen.end());
    // Height is the middle number in the recorder's "(x,y,z)" text, hence the commas on both
    // sides.
    EXPECT_NE(spawn->find(",3.1,"), std::string::npos) << *spawn;  // the floor's top
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const std::string& line) { return line.find("effect 22 ") == 0; }),
              1);  // the other player's view gets none
}

}  // namespace
}  // namespace client::view_test
