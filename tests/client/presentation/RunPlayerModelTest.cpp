// The character model's animation and overlay: the trigger and sub-state tables over every state
// with and without the "Attack" state playing, the parry window, the blob shadow's scale at its
// edges, the hit flash, the target colour, rotation, and the hiding of a dead view's model.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "client/flow/AccountManager.h"
#include "client/presentation/LobbyPlayerSMB.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "tests/client/presentation/ModelFixture.h"

namespace client::model_test {
namespace {

using sim::QAnimationState;
using S = QAnimationState;

// SetTriggers can report a name only if it stands in this list, so a trigger missing here would
// fire unnoticed by every comparison below. The order carries no meaning, since both helpers copy
// the names into a std::set.
const std::vector<std::string> kAllTriggers{
    "Run",         "Jump", "DoubleJump", "JumpFall", "SuperJump", "Tired",    "Swim",        "Reaction",
    "Interaction", "Win",  "Defeat",     "Spawn",    "Die",       "Parrying", "ParryingOff", "Attack"};

// Asks the animator about each listed name and leaves the triggers as they are, so reading twice
// without a frame in between gives the same set. An animator with no listed trigger set yields an
// empty set.
std::set<std::string> SetTriggers(const engine::Animator& animator) {
    std::set<std::string> out;
    for (const auto& t : kAllTriggers)
        if (animator.IsTriggerSet(t)) out.insert(t);
    return out;
}

// Starts from all sixteen names and erases the given ones. An empty list therefore means that
// nothing was reset, which is how the trigger table uses it.
std::set<std::string> AllBut(std::initializer_list<std::string> reset) {
    std::set<std::string> out(kAllTriggers.begin(), kAllTriggers.end());
    for (const auto& r : reset)
        out.erase(r);
    return out;
}

// Adds helpers that bring a model and its animator into a known starting state. Tests that loop
// over rows create a model for each row and destroy it at the end, so no state carries over from
// one row to the next.
class RunPlayerModelTest : public ModelFixture {
protected:
    // A shown, unbound model.
    RunPlayerModel* Shown(const std::vector<std::int32_t>& parts = {1001, 1002}) {
        RunPlayerModel* model = Dressed(parts);
        // Activation follows dressing on purpose: the flash tests read overlay materials that are
        // made while the model is still hidden.
        model->SetActive(true);
        return model;
    }
    // A reset of an unset trigger leaves no trace, so tests that look for resets set every name
    // first.
    static void SetAll(engine::Animator& animator) {
        for (const auto& t : kAllTriggers)
            animator.SetTrigger(t);
    }
};

// The M set: "Run" "Jump" "DoubleJump" "JumpFall" "SuperJump" "Tired" "Swim" "Reaction" "Interaction"
// "Win" "Defeat" "Spawn". With every trigger set beforehand, what remains set shows both what was
// reset and what fired.
TEST_F(RunPlayerModelTest, TriggerTableOverEveryStateWithAndWithoutAttack) {
    const std::set<std::string> M{"Run",  "Jump",     "DoubleJump",  "JumpFall", "SuperJump", "Tired",
                                  "Swim", "Reaction", "Interaction", "Win",      "Defeat",    "Spawn"};
    // Erases only those M names that are not in keep, so the four names outside M (Die, Parrying,
    // ParryingOff, Attack) remain in every result. For keep {"Jump"} the result is those four plus
    // Jump, five names in all.
    const auto mWithout = [&](std::initializer_list<std::string> keep) {
        std::set<std::string> out = AllBut({});
        for (const auto& t : M)
            if (std::find(keep.begin(), keep.end(), t) == keep.end()) out.erase(t);
        return out;
    };
    struct Case {
        S state;
        std::set<std::string> after;
    };
    // Attack is the one row that also clears names outside M: both parry triggers are expected to
    // go, leaving two of the sixteen.
    const std::set<std::string> attackRow{"Die", "Attack"};
    const std::vector<Case> cases{
        {S::None, mWithout({"Run", "SuperJump"})},
        {S::Idle, mWithout({"Run", "SuperJump"})},
        {S::Run, mWithout({"Run", "SuperJump"})},
        {S::JumpUp, mWithout({"Jump"})},
        {S::JumpUp2, mWithout({"DoubleJump"})},
        {S::JumpFall, mWithout({"JumpFall"})},
        {S::Tired, mWithout({"Tired"})},
        {S::Attack, attackRow},
        {S::SuperJump, mWithout({"SuperJump"})},
        {S::Interaction, mWithout({"Interaction"})},
        {S::Hit, mWithout({"Reaction"})},
        {S::Dance, mWithout({"Win"})},
        {S::Die, mWithout({"SuperJump"})},
        {S::Win, mWithout({"Win", "SuperJump"})},
        {S::Defeat, mWithout({"Defeat", "SuperJump"})},
        {S::Spawn, mWithout({"Spawn", "SuperJump"})},
    };
    // Runs the sixteen rows twice, first with no attack playing and then with the animator inside
    // its "Attack" state, where most requests must leave the triggers alone.
    for (const bool attacking : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(attacking ? "during Attack, " : "") + "state " +
                         std::to_string(static_cast<int>(c.state)));
            RunPlayerModel* model = Shown();
            engine::Animator& animator = *model->GetAnimator();
            if (attacking) {
                // The played state is checked after one frame. The assertion stops the test if the
                // animator did not enter it, since the rows would otherwise be judged under the
                // wrong condition.
                animator.Play("Attack");
                driver.Step();
                ASSERT_TRUE(model->IsAnimationPlaying("Attack"));
            }
            // No frame runs between this call and the comparison, so whatever is missing from the
            // set afterwards was reset by SetAniTrigger itself.
            SetAll(animator);
            model->SetAniTrigger(c.state);
            // Attack and Die get through a playing attack; any other state must leave all sixteen
            // triggers set. JumpUp, for example, expects five names without an attack and sixteen
            // during one.
            const bool fires = !attacking || c.state == S::Attack || c.state == S::Die;
            EXPECT_EQ(SetTriggers(animator), fires ? c.after : AllBut({}));
            EXPECT_EQ(model->AniState(), c.state);  // also when nothing fired
            model->SetDestroy();
        }
    }
}

TEST_F(RunPlayerModelTest, SubStateTableAndTheReturnedState) {
    struct Case {
        S state;
        int subState;  // -2: unchanged
        S returned;
    };
    // Hit and Dance are the rows whose returned state differs from the one requested: both give
    // S::Run, which is also the state passed as the second argument below. A sub-state of -1 is a
    // real expected value, unlike the -2 marker.
    const std::vector<Case> cases{
        {S::Idle, 0, S::Idle},
        {S::Run, 0, S::Run},
        {S::JumpUp, 1, S::JumpUp},
        {S::JumpUp2, 2, S::JumpUp2},
        {S::JumpFall, 3, S::JumpFall},
        {S::SuperJump, 5, S::SuperJump},
        {S::Interaction, 6, S::Interaction},
        {S::Attack, -2, S::Attack},
        {S::Hit, -2, S::Run},
        {S::Dance, 4, S::Run},
        {S::None, -1, S::None},
        {S::Tired, -1, S::Tired},
        {S::Die, -1, S::Die},
        {S::Win, -1, S::Win},
        {S::Defeat, -1, S::Defeat},
        {S::Spawn, -1, S::Spawn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        RunPlayerModel* model = Shown();
        // The earlier jump makes "unchanged" visible: a kept value reads 1, while a reset would
        // read -1 or 0.
        model->SetAniTrigger(S::JumpUp, S::Run, lockstep::EntityRef::None);  // sub-state 1 before
        EXPECT_EQ(model->SetAniTrigger(c.state, S::Run, lockstep::EntityRef::None), c.returned);
        // Turns the marker into the number left by the jump: Attack's -2 becomes 1, while Tired's
        // -1 is compared as it stands.
        const int expected = c.subState == -2 ? 1 : c.subState;
        EXPECT_EQ(static_cast<int>(model->SubAniState()), expected);
        // The animator's integer must follow the model's sub-state in every row, including those
        // where it is kept, because the two are separate copies of one value.
        EXPECT_EQ(model->GetAnimator()->GetInteger("ReturnAttack"), expected);
        EXPECT_EQ(model->AniState(), c.returned);
        model->SetDestroy();
    }
    // Hit keeps the locomotion state yet fires its reaction.
    RunPlayerModel* model = Shown();
    // The table above checks only states and integers, so the trigger that Hit fires needs this
    // separate check on a new model.
    model->SetAniTrigger(S::Hit, S::Run, lockstep::EntityRef::None);
    EXPECT_TRUE(model->GetAnimator()->IsTriggerSet("Reaction"));
}

TEST_F(RunPlayerModelTest, HiddenModelIgnoresTriggersAndParry) {
    // Dressed without a following SetActive leaves the model hidden, which is the condition under
    // test. The final check on an empty set covers the jump trigger and the parry trigger
    // together.
    RunPlayerModel* model = Dressed({1001});
    engine::Animator& animator = *model->GetAnimator();
    model->SetAniTrigger(S::JumpUp);
    model->SetAttackReady(1.0f);
    EXPECT_EQ(model->AniState(), S::None);
    EXPECT_TRUE(SetTriggers(animator).empty());
}

// The parries start at 0 s and about 0.6 s, so a single end is due near 1.6 s. If the first window
// kept running, an end would already appear near 1.0 s and the count would reach two.
TEST_F(RunPlayerModelTest, SecondParryRestartsTheWindowAndEndsItOnce) {
    RunPlayerModel* model = Shown();
    engine::Animator& animator = *model->GetAnimator();
    const double start = engine::Time::PreciseTime();
    model->SetAttackReady(1.0f);
    EXPECT_TRUE(animator.IsTriggerSet("Parrying"));
    driver.RunFor(0.6);
    model->SetAttackReady(1.0f);
    const double second = engine::Time::PreciseTime();
    int offs = 0;
    double offAt = 0;
    // Watching until 3 s goes well past the expected end, so a late second end would also be
    // counted.
    while (engine::Time::PreciseTime() - start < 3.0) {
        driver.Step();
        if (animator.IsTriggerSet("ParryingOff")) {
            ++offs;
            offAt = engine::Time::PreciseTime();
            // Cleared by hand so that one firing is not counted again on the next frame.
            animator.ResetTrigger("ParryingOff");
        }
    }
    EXPECT_EQ(offs, 1);
    // The end can be observed only after a whole step, hence the tolerance of one frame at 60 Hz
    // plus a little for rounding.
    EXPECT_NEAR(offAt - second, 1.0, 1.0 / 60 + 1e-6);
}

TEST_F(RunPlayerModelTest, ShadowScaleAtItsEdges) {
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    // The box is one unit thick and centred at -0.5, which puts its top face at y = 0. A model's y
    // position is then directly its height above the floor.
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {50, 1, 50};
    struct Case {
        float height;  // of the model above the floor
        float share;   // of the full scale
    };
    for (const Case& c : std::vector<Case>{{0, 0.925f}, {0.5f, 0.9f}, {18.5f, 0}, {30, 0}}) {
        SCOPED_TRACE(c.height);
        RunPlayerModel* model = Shown();
        model->_position({3, c.height, 2});
        driver.Step();
        engine::Transform* shadow = model->m_objShadow->GetTransform();
        // Even at scale zero the shadow object stays active while there is a floor below; hiding
        // it is a separate case, checked after the loop.
        EXPECT_TRUE(model->m_objShadow->ActiveSelf());
        EXPECT_NEAR(shadow->LocalScale().x, 1.75f * c.share, 1e-4);
        // The shadow's height belongs to the floor and not to the model, so the same 0.1 is
        // expected in every row.
        EXPECT_NEAR(shadow->Position().y, 0.1f, 1e-4);
        EXPECT_NEAR(shadow->Position().x, 3, 1e-4);
        model->SetDestroy();
    }
    // Nothing below: the shadow hides.
    RunPlayerModel* model = Shown();
    // The floor reaches 25 units to each side of the origin, so x = 500 is far beyond its edge.
    model->_position({500, 1, 0});
    driver.Step();
    EXPECT_FALSE(model->m_objShadow->ActiveSelf());
}

TEST_F(RunPlayerModelTest, ShadowScaleChangesOnlyBeyondATenth) {
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {50, 1, 50};
    RunPlayerModel* model = Shown();
    driver.Step();
    const float standing = model->m_objShadow->GetTransform()->LocalScale().x;
    model->_position({0, 0.5f, 0});  // 0.044 smaller: kept
    driver.Step();
    EXPECT_FLOAT_EQ(model->m_objShadow->GetTransform()->LocalScale().x, standing);
    // At height 2 the share is 0.925 - 0.1 = 0.825, a scale of about 1.444 against 1.619 when
    // standing. The difference of 0.175 exceeds the threshold, so the new scale must be taken
    // over.
    model->_position({0, 2.0f, 0});
    driver.Step();
    EXPECT_NEAR(model->m_objShadow->GetTransform()->LocalScale().x, 1.75f * 0.825f, 1e-4);
}

// The flash fades from 0.5 to 0 over 0.5 s; a hit during a flash only restarts the time.
TEST_F(RunPlayerModelTest, TwoHitsApartGiveOneFlashEndingHalfASecondAfterTheSecond) {
    RunPlayerModel* model = Shown();  // dressed while hidden, so its overlay exists
    ASSERT_FALSE(model->HitMaterials().empty());
    const auto alpha = [&] { return model->HitMaterials().front()->GetColor("_BaseColor").a; };
    model->SetHit();
    const double first = engine::Time::PreciseTime();
    EXPECT_NEAR(alpha(), 0.5f, 1e-6);
    driver.RunFor(0.3);
    EXPECT_TRUE(model->IsHitFlashing());
    // The fade loses 1.0 of alpha per second, so 0.3 s takes 0.5 down to 0.2. One frame is worth
    // about 0.017, which the tolerance of 0.02 covers.
    EXPECT_NEAR(alpha(), 0.2f, 0.02f);
    model->SetHit();
    const double second = engine::Time::PreciseTime();
    // The flash already running counts as the first one. Later only a change from not flashing to
    // flashing adds to the count, so a restart without a gap leaves it at 1.
    int flashes = model->IsHitFlashing() ? 1 : 0;
    bool wasFlashing = true;
    double endedAt = 0;
    float highest = 0;
    while (engine::Time::PreciseTime() - first < 2.0) {
        driver.Step();
        if (model->IsHitFlashing()) {
            highest = std::max(highest, alpha());
            if (!wasFlashing) ++flashes;
        } else if (wasFlashing) {
            endedAt = engine::Time::PreciseTime();
        }
        wasFlashing = model->IsHitFlashing();
    }
    EXPECT_EQ(flashes, 1);
    // Without a restart, alpha could only go on falling from about 0.2. One frame after a restart
    // it is still about 0.48.
    EXPECT_GT(highest, 0.45f);  // restarted at full strength
    EXPECT_NEAR(endedAt - second, 0.5, 1.0 / 60 + 1e-6);
    EXPECT_FLOAT_EQ(alpha(), 0);
}

TEST_F(RunPlayerModelTest, HitColourIsRedForTheOwnPIDAndBlueForOthers) {
    // The colour depends on comparing a model's player id with this account id, so it is set
    // before either model is hit.
    AccountManager::Instance()->PID = 42;
    RunPlayerModel* own = Shown();
    RunPlayerModel* other = Dressed({1001}, 43);
    other->SetActive(true);
    own->SetHit();
    other->SetHit();
    const engine::Color ownColor = own->HitMaterials().front()->GetColor("_BaseColor");
    const engine::Color otherColor = other->HitMaterials().front()->GetColor("_BaseColor");
    EXPECT_EQ(ownColor, (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(otherColor, (engine::Color{0, 0, 1, 0.5f}));
    // The account manager is a shared instance that outlives the test, so the id is put back to 0
    // for the tests that follow.
    AccountManager::Instance()->PID = 0;
}

// The local model's flash is not overwritten by the late target overlay; the red target colour
// shows only on the local model.
TEST_F(RunPlayerModelTest, TargetColourOnlyOnTheLocalModelAndNeverOverAFlash) {
    FakeView* local = View(42, {1, 1});
    FakeView* other = View(43, {2, 1});
    manager->SetLocalPlayer(local);
    RunPlayerModel* localModel = Shown();
    RunPlayerModel* otherModel = Dressed({1001}, 43);
    otherModel->SetActive(true);
    localModel->SetPlayerInfo(42, local->_transform(), local->entity);
    otherModel->SetPlayerInfo(43, other->_transform(), other->entity);
    const auto alpha = [](RunPlayerModel* m) { return m->HitMaterials().front()->GetColor("_BaseColor").a; };

    localModel->SetHit();
    // One whole frame gives the late overlay its chance to run after the flash. Alpha should then
    // be near 0.48; an overlay writing its no-target colour would leave 0.
    driver.Step();
    EXPECT_GT(alpha(localModel), 0.4f);  // the flash shows
    // One second outlasts the half-second flash, so any alpha seen after this comes from the
    // target overlay alone.
    driver.RunFor(1.0);
    EXPECT_FLOAT_EQ(alpha(localModel), 0);

    // Both views are made the target of their own entry, so being the local player is the only
    // difference that can explain the two alphas.
    neighbours.ballTargets[local->entity] = local->entity;
    neighbours.ballTargets[other->entity] = other->entity;
    driver.Step();
    EXPECT_FLOAT_EQ(alpha(localModel), 0.5f);
    EXPECT_FLOAT_EQ(alpha(otherModel), 0);
    neighbours.ballTargets[local->entity] = other->entity;
    driver.Step();
    EXPECT_FLOAT_EQ(alpha(localModel), 0);
}

TEST_F(RunPlayerModelTest, RotationIsClampedToFifteenDegrees) {
    // Each pair holds a drag and the expected turn, which is the drag negated and limited to 15
    // either way: -3 gives 3, while 40 gives -15.
    for (const auto& [drag, turn] :
         std::vector<std::pair<float, float>>{{40, -15}, {-3, 3}, {-90, 15}, {10, -10}}) {
        RunPlayerModel* model = Shown();
        model->SetRotation(drag);
        const float yaw = model->_localEulerAngles().y;
        // Equal angles may be reported a full turn apart. A yaw of 345 for an expected -15 differs
        // by 360, and the remainder brings that to 0.
        EXPECT_NEAR(std::remainder(yaw - turn, 360.0f), 0, 1e-3) << drag;
        model->SetDestroy();
    }
}

TEST_F(RunPlayerModelTest, DeadViewsModelHidesItselfOneSecondLater) {
    FakeView* view = View(7, {3, 1});
    RunPlayerModel* model = Shown();
    model->SetPlayerInfo(7, view->_transform(), view->entity);
    view->state = sim::QAgentState::Die;
    model->SetActive(true);  // ignored
    EXPECT_TRUE(model->_activeSelf());
    // Checks both sides of the one-second limit: 0.9 s is still short of it, and the further 0.15
    // s makes 1.05 s in total.
    driver.RunFor(0.9);
    EXPECT_TRUE(model->_activeSelf());
    driver.RunFor(0.15);
    EXPECT_FALSE(model->_activeSelf());
}

TEST_F(RunPlayerModelTest, FootstepsOnlyForTheCameraTargetRunningOnTheGround) {
    FakeView* view = View(7, {3, 1});
    RunPlayerModel* model = Shown();
    model->SetPlayerInfo(7, view->_transform(), view->entity);
    model->SetAniTrigger(S::Run);
    model->OnRunEvent(0);
    EXPECT_TRUE(neighbours.clips.empty());
    neighbours.cameraTarget = view->entity;
    // Event 0 gives the run clip and event 1 the splint clip. The exact comparison at the end also
    // proves that the last call, made with the view off the ground, added nothing.
    model->OnRunEvent(0);
    model->OnRunEvent(1);
    view->grounded = false;
    model->OnRunEvent(0);
    EXPECT_EQ(neighbours.clips, (std::vector<std::string>{"Footstep_Run", "Footstep_Splint"}));
}

TEST_F(RunPlayerModelTest, LobbyReadyAndResultPosesUnbindAndPlace) {
    FakeView* view = View(7, {3, 1});
    engine::GameObject* anchor = engine::GameObject::Create("Anchor");
    anchor->GetTransform()->SetPosition({4, 0, -2});
    RunPlayerModel* model = Shown();
    // The model is bound to a view first, so that the empty target and entity after the lobby call
    // show a real unbinding and not just the initial state.
    model->SetPlayerInfo(7, view->_transform(), view->entity);
    model->SetLobbyPlayerInfo(anchor->GetTransform(), true, true);
    EXPECT_EQ(model->Target(), nullptr);
    EXPECT_EQ(model->TargetEntity(), lockstep::EntityRef::None);
    EXPECT_EQ(model->_position(), (engine::Vector3{4, 0, -2}));
    EXPECT_EQ(model->AniState(), S::Idle);
    model->SetInGameReady();
    EXPECT_FLOAT_EQ(model->GetAnimator()->GetFloat("Speed"), 0.5f);
    EXPECT_TRUE(model->GetAnimator()->IsTriggerSet("Run"));
    model->SetGameEndResult(anchor->GetTransform(), true, true);
    EXPECT_TRUE(model->_activeSelf());
}

TEST_F(RunPlayerModelTest, LobbyIdlePicksThePlainIdleHalfTheTime) {
    RunPlayerModel* model = Shown();
    engine::Animator& animator = *model->GetAnimator();
    const engine::AnimatorStateInfo state = animator.GetCurrentAnimatorStateInfo(0);
    // Each pair is a number of animations and the highest index that may be drawn: 4 allows 0 to
    // 3, while 1 and 0 both leave only index 0.
    for (const auto& [count, highest] : std::vector<std::pair<int, int>>{{4, 3}, {2, 1}, {1, 0}, {0, 0}}) {
        SCOPED_TRACE(count);
        // Seeding anew for every row makes the draws repeatable, so the bounds on the plain count
        // cannot fail by chance from run to run.
        engine::Random::InitState(1234);
        LobbyPlayerSMB behaviour(count);
        int plain = 0;
        int top = 0;
        for (int i = 0; i < 400; ++i) {
            behaviour.OnStateEnter(animator, state, 0);
            const int next = animator.GetInteger(LobbyPlayerSMB::LobbyNextAnimation);
            EXPECT_GE(next, 0);
            top = std::max(top, next);
            plain += next == 0 ? 1 : 0;
        }
        EXPECT_EQ(top, highest);
        // Half of 400 draws is 200, and the bounds leave 50 on either side. With four animations
        // an even draw would give about 100 plain ones and fail. With one or none, every draw is
        // plain, so the bounds do not apply.
        if (count > 1) {
            EXPECT_GT(plain, 150);
            EXPECT_LT(plain, 250);
        }
    }
}

TEST_F(RunPlayerModelTest, OverrideClipsByMotionType) {
    using Motion = CommonDefine::OverrideMotionType;
    const auto clip = [](std::string name) {
        auto c = std::make_shared<engine::AnimationClip>();
        c->name = std::move(name);
        c->length = 1;
        return std::shared_ptr<const engine::AnimationClip>(c);
    };
    struct Case {
        Motion motion;
        std::string first;
        std::string second;  // replaced by a second clip, when named
    };
    for (const Case& c : std::vector<Case>{{Motion::Run, "Run01", ""},
                                           {Motion::Splint, "Splint01", ""},
                                           {Motion::Jump, "Jump_Stand_Up01", "Jump_Front_Up"},
                                           {Motion::JumpAir, "Jump_2nD", ""},
                                           {Motion::Landing, "Jump_Stand_Fall", "Jump_Front_Fall"},
                                           {Motion::Idle, "idle01", ""},
                                           {Motion::Reaction, "Reaction", ""},
                                           {Motion::Swim, "Swim", ""},
                                           {Motion::WinPose, "Result_victory", ""}}) {
        SCOPED_TRACE(c.first);
        RunPlayerModel* model = Shown();
        // Two separate clips are passed in every row, and the comparisons are by pointer, so clips
        // landing in each other's slots would be noticed. Only Jump and Landing name a second
        // slot.
        const auto a = clip("A");
        const auto b = clip("B");
        model->OverrideAnimation(c.motion, {a, b});
        const auto* controller = dynamic_cast<const engine::AnimatorOverrideController*>(
            model->GetAnimator()->runtimeAnimatorController().get());
        // The cast yields null if the animator still has some other kind of controller, and the
        // lines below dereference the result.
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->Get(c.first), a);
        if (!c.second.empty()) {
            EXPECT_EQ(controller->Get(c.second), b);
        }
        model->SetDestroy();
    }
    RunPlayerModel* model = Shown();
    // A motion without a slot and an empty clip list must both be accepted and leave every
    // override null.
    model->OverrideAnimation(Motion::None, {clip("A")});
    model->OverrideAnimation(Motion::Run, {});
    const auto* controller = dynamic_cast<const engine::AnimatorOverrideController*>(
        model->GetAnimator()->runtimeAnimatorController().get());
    for (const auto& [base, over] : controller->GetOverrides())
        EXPECT_EQ(over, nullptr) << base->name;
}

TEST_F(RunPlayerModelTest, CostumeTakesTheTargetLayerOnlyForTheCameraTarget) {
    const int player = engine::Layers::NameToLayer("Player");
    const int target = engine::Layers::NameToLayer("TargetPlayer");
    RunPlayerModel* model = Shown();
    FakeView* view = View(42, {6, 1});
    model->SetPlayerInfo(42, view->_transform(), view->entity);
    // Read before the camera target is set, this shows that being bound to a view is not enough to
    // get the target layer.
    EXPECT_EQ(model->ListAppliedLinkedParts().front().objShape->Layer(), player);
    neighbours.cameraTarget = view->entity;
    const std::vector<std::int32_t> parts{1002};
    // The shape is loaded again after the camera target changed, and both the model's own object
    // and its new part are then expected on the target layer.
    model->LoadShape(&parts);
    EXPECT_EQ(model->GetGameObject()->Layer(), target);
    EXPECT_EQ(model->ListAppliedLinkedParts().front().objShape->Layer(), target);
    model->LoadItem(102);  // arrives on the model's layer
    EXPECT_EQ(model->ListAppliedIngameItem().front().objShape->Layer(), target);
}

TEST_F(RunPlayerModelTest, RigSwapInRealTimeKeepsTheAnimation) {
    RunPlayerModel* model = Shown();
    model->SetSpeed(1.0f);
    model->SetAniTrigger(S::Run);
    driver.Step();
    ASSERT_TRUE(model->IsAnimationPlaying("Run"));
    // Kept only to be compared by address with the new head bone; it is not dereferenced after the
    // swap.
    engine::Transform* oldHead = model->Bone_Data().transHead.Get();
    const auto controller = model->GetAnimator()->runtimeAnimatorController();
    model->StartCoroutine(model->ChangeBonesInRealTime(0));
    // No frame has run since the coroutine was started, so its first part must already have taken
    // the controller off the animator.
    EXPECT_EQ(model->GetAnimator()->runtimeAnimatorController(), nullptr);
    driver.Step();
    driver.Step();
    // Within two frames the same controller object must be back, with the playing state and the
    // Speed value restored as well, or the character would visibly drop out of its run.
    EXPECT_EQ(model->GetAnimator()->runtimeAnimatorController(), controller);
    EXPECT_TRUE(model->IsAnimationPlaying("Run"));
    EXPECT_FLOAT_EQ(model->GetAnimator()->GetFloat("Speed"), 1.0f);
    EXPECT_NE(model->Bone_Data().transHead.Get(), oldHead);
    // The costume part has to move to the new head bone; left under the old one, it would no
    // longer follow the rig being animated.
    EXPECT_EQ(model->ListAppliedLinkedParts().front().transShape->Parent(),
              model->Bone_Data().transHead.Get());
}

}  // namespace
}  // namespace client::model_test
