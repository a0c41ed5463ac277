/*
 * Builds small animator controllers in code, steps a headless engine and checks which state the
 * animator is in. States, parameters and transitions are added to a controller first, then it is
 * given to the animator; the first step enters the first state, and later steps weigh the
 * transitions against the parameters set in between. Clips give states their length, and with it
 * exit times, events and poses. Events reach a sink on the same object, and state behaviours write
 * to a log owned by the test. The last test leaves the animator out and samples transform curves
 * directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/Animator.h"
#include "platform/engine/HeadlessDriver.h"

namespace engine {
namespace {

using Mode = AnimatorConditionMode;
using Param = AnimatorControllerParameterType;

// The clip has no pose, curves or events; tests that need them add them. By itself it only gives a
// state its length and looping.
std::shared_ptr<AnimationClip> Clip(std::string name, float length, bool loop = false) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->loop = loop;
    return clip;
}

// Receives clip events and keeps them as "<method> <int>".
class EventSink : public Behaviour {
public:
    std::vector<std::string> received;
    bool OnMessage(std::string_view name, const std::any& argument) override {
        // Returning false tells the sender that the message was not handled here; other names
        // leave the list as it is.
        if (name != "OnRunEvent" && name != "PlayAudio") return false;
        // The cast throws if the argument holds anything but an int, so an event with a wrong
        // argument type does not pass unnoticed.
        received.push_back(std::string(name) + " " + std::to_string(std::any_cast<int>(argument)));
        return true;
    }
};

// Writes each callback into a log that it does not own. Several instances share one log, so the
// entries show the order of calls across states.
class Journal : public StateMachineBehaviour {
public:
    explicit Journal(std::vector<std::string>* log, std::string state)
        : m_log(log), m_state(std::move(state)) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override {
        m_log->push_back("enter " + m_state);
    }
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override {
        m_log->push_back("update " + m_state);
    }
    void OnStateExit(Animator&, const AnimatorStateInfo&, int) override {
        m_log->push_back("exit " + m_state);
    }

private:
    std::vector<std::string>* m_log;
    std::string m_state;
};

class AnimatorTest : public ::testing::Test {
protected:
    // Looks at layer 0, the only layer these controllers fill.
    bool InState(const char* name) const { return animator->GetCurrentAnimatorStateInfo(0).IsName(name); }

    HeadlessDriver driver;
    GameObject* go = GameObject::Create("character");
    Animator* animator = go->AddComponent<Animator>();
    // Sits on the animated object itself, because that is where the animator delivers clip events.
    EventSink* sink = go->AddComponent<EventSink>();
};

// One row of the condition table: a parameter of the given type, one condition on it, a change
// made through the animator, and whether the transition should follow. The name becomes part of
// the test name, so it has to be unique and free of spaces and punctuation.
struct ConditionCase {
    const char* name;
    Param type;
    Mode mode;
    float threshold;
    std::function<void(Animator&)> set;
    bool taken;
    float initial = 0;  // the parameter's default, so that the condition does not hold at first
};

class AnimatorConditions : public AnimatorTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimatorConditions, TransitionIsTakenOnlyWhenItsConditionHolds) {
    const ConditionCase& c = GetParam();
    auto controller = std::make_shared<AnimatorController>("c");
    auto& p = controller->AddParameter("p", c.type);
    // The starting value is written in all three forms, as the row's type decides which one
    // counts: 1 becomes 1.0, 1 and true. This is done before the animator gets the controller,
    // since a parameter starts from its default.
    p.defaultFloat = c.initial;
    p.defaultInt = static_cast<int>(c.initial);
    p.defaultBool = c.initial != 0;
    const int from = controller->AddState("From");
    const int to = controller->AddState("To");
    controller->AddTransition(from, to).When(c.mode, "p", c.threshold);
    animator->runtimeAnimatorController(controller);
    driver.Step();
    // If the condition already held with the defaults, the row would prove nothing, so the test
    // ends here in that case.
    ASSERT_TRUE(InState("From"));
    c.set(*animator);
    driver.Step();
    EXPECT_EQ(InState("To"), c.taken);
}

// The rows sit on the edges of the conditions. Greater is strict, so 0.1 against a threshold of
// 0.1 is not taken. The IfNot rows start from true, because a false default would take the
// transition before the change. Setting an integer on a float parameter leaves it at 0, and 0 is
// not greater than 0.
INSTANTIATE_TEST_SUITE_P(Cases, AnimatorConditions,
                         ::testing::Values(ConditionCase{"FloatGreater", Param::Float, Mode::Greater, 0.1f,
                                                         [](Animator& a) { a.SetFloat("p", 0.2f); }, true},
                                           ConditionCase{"FloatNotGreater", Param::Float, Mode::Greater, 0.1f,
                                                         [](Animator& a) { a.SetFloat("p", 0.1f); }, false},
                                           ConditionCase{"FloatLess", Param::Float, Mode::Less, 0.5f,
                                                         [](Animator& a) { a.SetFloat("p", 0.4f); }, true, 1},
                                           ConditionCase{"IntEquals", Param::Int, Mode::Equals, 3,
                                                         [](Animator& a) { a.SetInteger("p", 3); }, true},
                                           ConditionCase{"IntNotEquals", Param::Int, Mode::Equals, 3,
                                                         [](Animator& a) { a.SetInteger("p", 2); }, false},
                                           ConditionCase{"IntNotEqual", Param::Int, Mode::NotEqual, 0,
                                                         [](Animator& a) { a.SetInteger("p", -1); }, true},
                                           ConditionCase{"IntGreater", Param::Int, Mode::Greater, 1,
                                                         [](Animator& a) { a.SetInteger("p", 2); }, true},
                                           ConditionCase{"BoolIf", Param::Bool, Mode::If, 0,
                                                         [](Animator& a) { a.SetBool("p", true); }, true},
                                           ConditionCase{"BoolIfNotWhileSet", Param::Bool, Mode::IfNot, 0,
                                                         [](Animator& a) { a.SetBool("p", true); }, false, 1},
                                           ConditionCase{"BoolIfNotOnceCleared", Param::Bool, Mode::IfNot, 0,
                                                         [](Animator& a) { a.SetBool("p", false); }, true, 1},
                                           ConditionCase{"Trigger", Param::Trigger, Mode::If, 0,
                                                         [](Animator& a) { a.SetTrigger("p"); }, true},
                                           ConditionCase{"TriggerSetThenReset", Param::Trigger, Mode::If, 0,
                                                         [](Animator& a) {
                                                             // Both calls come before the next step, so the
                                                             // animator evaluates a trigger that is already
                                                             // cleared.
                                                             a.SetTrigger("p");
                                                             a.ResetTrigger("p");
                                                         },
                                                         false},
                                           ConditionCase{"WrongTypeIsIgnored", Param::Float, Mode::Greater, 0,
                                                         [](Animator& a) { a.SetInteger("p", 5); }, false},
                                           ConditionCase{"UnknownNameIsIgnored", Param::Trigger, Mode::If, 0,
                                                         [](Animator& a) { a.SetTrigger("q"); }, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, ATriggerStaysSetUntilATransitionTakesItThenItIsConsumed) {
    auto c = std::make_shared<AnimatorController>("c");
    c->AddParameter("Attack", Param::Trigger);
    c->AddParameter("Ready", Param::Bool);
    const int idle = c->AddState("Idle");
    const int attack = c->AddState("Attack", Clip("attack", 0.5f));
    // Chained conditions must hold together: neither Ready nor Attack alone takes the transition.
    c->AddTransition(idle, attack).When(Mode::If, "Ready").When(Mode::If, "Attack");
    // There is no condition here, only an exit time counted in clip lengths: 1.0 of a clip of 0.5
    // is half a second.
    c->AddTransition(attack, idle).ExitTime(1.0f);
    animator->runtimeAnimatorController(c);
    driver.Step();
    animator->SetTrigger("Attack");
    driver.StepFrames(5);
    EXPECT_TRUE(InState("Idle")) << "the other condition does not hold";
    EXPECT_TRUE(animator->IsTriggerSet("Attack")) << "an untaken trigger is kept";
    animator->SetBool("Ready", true);
    driver.Step();
    EXPECT_TRUE(InState("Attack"));
    EXPECT_FALSE(animator->IsTriggerSet("Attack")) << "taking the transition consumes the trigger";
    EXPECT_TRUE(animator->GetBool("Ready")) << "a bool is not consumed";
    // Exit time: back to Idle once the clip's whole length has played, and no second attack.
    driver.RunFor(0.45);
    EXPECT_TRUE(InState("Attack"));
    driver.RunFor(0.1);
    EXPECT_TRUE(InState("Idle"));
    // Ready is still true, so only the consumed trigger keeps the attack from starting again.
    driver.StepFrames(3);
    EXPECT_TRUE(InState("Idle"));
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndMayRefuseTheirOwnState) {
    auto c = std::make_shared<AnimatorController>("c");
    c->AddParameter("Hit", Param::Trigger);
    c->AddParameter("Speed", Param::Float);
    const int idle = c->AddState("Idle");
    const int run = c->AddState("Run");
    const int hit = c->AddState("Hit");
    c->AddTransition(idle, run).When(Mode::Greater, "Speed", 0.1f);
    // The flag is set on the transition that the chained call returns. With it off, the transition
    // is skipped while its target is already the current state.
    c->AddAnyStateTransition(hit).When(Mode::If, "Hit").canTransitionToSelf = false;
    animator->runtimeAnimatorController(c);
    driver.Step();
    // Speed 1 is over the 0.1 threshold, so the transition from Idle to Run holds in the same step
    // and the order of the two decides.
    animator->SetFloat("Speed", 1);
    animator->SetTrigger("Hit");
    driver.Step();
    EXPECT_TRUE(InState("Hit")) << "the any-state transition wins over the state's own";
    animator->SetTrigger("Hit");
    driver.Step();
    EXPECT_TRUE(InState("Hit"));
    EXPECT_TRUE(animator->IsTriggerSet("Hit")) << "not taken into its own state, so not consumed";
    (void)idle;
    (void)run;
}

TEST_F(AnimatorTest, StateHashesNamesAndPlay) {
    auto c = std::make_shared<AnimatorController>("c");
    c->AddState("Idle");
    c->AddState("Attack", Clip("attack", 2.0f));
    animator->runtimeAnimatorController(c);
    driver.Step();
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Idle"));
    // The full path puts the layer name before the state name, and its hash differs from the short
    // one. Name checks accept either form.
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Idle"));
    EXPECT_TRUE(info.IsName("Base Layer.Idle"));
    EXPECT_FALSE(info.IsName("Attack"));
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Attack")));
    // The controller has a single layer, so a state that exists is still not found on layer 1.
    EXPECT_FALSE(animator->HasState(1, Animator::StringToHash("Attack")));

    // The third argument is a fraction of the clip, not seconds: 0.5 of a clip of length 2 starts
    // at second 1. The step of 0.5 then reaches 1.5, which is 0.75 of the clip.
    animator->Play(Animator::StringToHash("Base Layer.Attack"), 0, 0.5f);
    EXPECT_TRUE(InState("Idle")) << "Play takes effect at the next evaluation";
    driver.Step(0.5f);
    info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Attack"));
    EXPECT_FLOAT_EQ(info.length, 2.0f);
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.75f) << "entered at half, then half a second of two";
    // An unknown name is ignored, and the running state goes on.
    animator->Play("Missing");
    driver.Step();
    EXPECT_TRUE(InState("Attack"));
    // speed scales the state's time; other layers have nothing.
    animator->speed = 0;
    // Read after the speed is set to 0, so the next step has to leave exactly this value.
    const float before = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    driver.Step();
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
    // A layer that does not exist gives an empty info with hash 0.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).shortNameHash, 0);
}

TEST_F(AnimatorTest, StateBehavioursAreToldOfEnterUpdateAndExitPerAnimator) {
    std::vector<std::string> log;
    auto c = std::make_shared<AnimatorController>("c");
    c->AddParameter("Go", Param::Trigger);
    const int a = c->AddState("A");
    const int b = c->AddState("B");
    // The arguments after the state are what each new instance is built from, so every animator
    // using the controller can get its own.
    c->AddStateMachineBehaviour<Journal>(a, &log, std::string("A"));
    c->AddStateMachineBehaviour<Journal>(b, &log, std::string("B"));
    c->AddTransition(a, b).When(Mode::If, "Go");
    animator->runtimeAnimatorController(c);
    driver.Step();
    animator->SetTrigger("Go");
    driver.Step();
    driver.Step();
    // The first step enters A and updates it. The second still updates A, then takes the trigger,
    // leaves A and enters B. B gets its first update only in the third step, so entering through a
    // transition and updating fall in different frames.
    EXPECT_EQ(log,
              (std::vector<std::string>{"enter A", "update A", "update A", "exit A", "enter B", "update B"}));
    // A second animator of the same controller has instances of its own.
    auto* other = GameObject::Create("other")->AddComponent<Animator>();
    other->runtimeAnimatorController(c);
    EXPECT_NE(other->GetBehaviour<Journal>(), animator->GetBehaviour<Journal>());
    // Without this check, the comparison above could also pass because the first animator had no
    // behaviour.
    EXPECT_NE(animator->GetBehaviour<Journal>(), nullptr);
}

TEST_F(AnimatorTest, ClipEventsCallTheirMethodOncePerPassIncludingLoops) {
    auto loopClip = Clip("run", 0.5f, true);
    // Both times lie within the clip's length of 0.5, so each full turn sends event 1 and then
    // event 2.
    loopClip->events = {{0.1f, "OnRunEvent", 1}, {0.3f, "OnRunEvent", 2}};
    auto c = std::make_shared<AnimatorController>("c");
    c->AddState("Run", loopClip);
    animator->runtimeAnimatorController(c);
    driver.Step(0.05f);  // enters at 0, then plays to 0.05
    EXPECT_TRUE(sink->received.empty());
    // This step covers 0.05 to 0.15 and passes only the event at 0.1.
    driver.Step(0.1f);  // 0.15
    EXPECT_EQ(sink->received, (std::vector<std::string>{"OnRunEvent 1"}));
    // Counted on from 0.15, the events fall at 0.3, 0.6, 0.8 and 1.1, which adds 2, 1, 2, 1 to the
    // one already received. A step longer than the clip must not skip or merge turns.
    driver.Step(1.0f);  // 1.15: the rest of turn 1, all of turn 2, and turn 3 up to 0.15
    EXPECT_EQ(sink->received, (std::vector<std::string>{"OnRunEvent 1", "OnRunEvent 2", "OnRunEvent 1",
                                                        "OnRunEvent 2", "OnRunEvent 1"}));
}

TEST_F(AnimatorTest, OverrideControllerReplacesClipsByBaseNameAndTheControllerCanBeSwapped) {
    auto attack = Clip("attack", 1.0f);
    // The two attack clips set x to 1 and 2, so the position shows which of them was sampled.
    attack->pose = [](GameObject& g, float) { g.GetTransform()->SetLocalPosition({1, 0, 0}); };
    auto monsterAttack = Clip("monster_attack", 3.0f);
    monsterAttack->pose = [](GameObject& g, float) { g.GetTransform()->SetLocalPosition({2, 0, 0}); };
    auto base = std::make_shared<AnimatorController>("base");
    base->AddParameter("Speed", Param::Float);
    base->AddState("Attack", attack);
    base->AddState("Idle", Clip("idle", 1.0f, true));

    auto over = std::make_shared<AnimatorOverrideController>(base);
    // The pairs are a local copy, one for each base clip, with null where nothing is replaced yet.
    // Changes to them count only once they are applied.
    auto pairs = over->GetOverrides();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, attack);
    EXPECT_EQ(pairs[0].second, nullptr);
    pairs[0].second = monsterAttack;
    // This clip is not part of the base controller, so its pair has to be dropped without
    // disturbing the valid one.
    pairs.push_back({Clip("not_in_base", 1), monsterAttack});
    over->ApplyOverrides(pairs);
    EXPECT_EQ(over->Get("attack"), monsterAttack);
    EXPECT_EQ(over->Get("not_in_base"), nullptr);
    // The replacement takes the place of the base clip in the list, so positions stay the same.
    EXPECT_EQ(over->animationClips()[0], monsterAttack);

    animator->runtimeAnimatorController(over);
    driver.Step();
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().x, 2);
    // The length follows the override too, 3 instead of 1, so exit times and normalised time would
    // be measured on the new clip.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 3.0f);

    // Taking the controller off stops the animator; putting one back starts from its defaults.
    animator->SetFloat("Speed", 5);
    animator->runtimeAnimatorController(nullptr);
    driver.Step();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).shortNameHash, 0);
    // The 5 set before went away with the controller; without one a parameter reads as 0.
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
    animator->runtimeAnimatorController(base);
    // Checked before any step, so the defaults must be in place as soon as the controller is
    // assigned.
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
    driver.Step();
    EXPECT_TRUE(InState("Attack"));
    // The base controller plays its own attack clip again, since the override lives in the other
    // object and did not change the base.
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().x, 1);
}

TEST(LegacyClipTest, CurvesPoseDescendantsByPathAndSampleAtSetsTheTime) {
    HeadlessDriver driver;
    GameObject* chest = GameObject::Create("Chest");
    GameObject* lid = GameObject::Create("Lid");
    // The lid must be a child of the chest before sampling, because curves find their target by a
    // path from the object that holds the animation.
    lid->GetTransform()->SetParent(chest->GetTransform(), false);
    auto open = Clip("open", 1.0f);
    // The keys run from 0 to 90 degrees over one second. Interpolation is linear, so 0.75 gives
    // 67.5.
    open->curves.push_back(
        {"Lid", TransformCurve::Property::LocalEulerAngles, {{0, {0, 0, 0}}, {1, {90, 0, 0}}}});
    // No object has this path, so the curve is passed over while the others still apply.
    open->curves.push_back({"Missing/Path", TransformCurve::Property::LocalScale, {{0, {2, 2, 2}}}});
    // An empty path means the animated object itself. The first key is at 0.5, so time 0.75 is
    // halfway to the key at 1, and y is halfway from 1 to 3, which is 2.
    open->curves.push_back(
        {"", TransformCurve::Property::LocalPosition, {{0.5f, {0, 1, 0}}, {1, {0, 3, 0}}}});
    auto* anim = chest->AddComponent<Animation>();
    anim->AddClip(open, "open");
    EXPECT_FLOAT_EQ(anim->ClipLength("open"), 1.0f);
    // An unknown clip has length 0, so callers that use the length as a delay do not wait.
    EXPECT_FLOAT_EQ(anim->ClipLength("missing"), 0.0f);
    ASSERT_TRUE(anim->SampleAt("open", 0.75f));
    EXPECT_NEAR(lid->GetTransform()->LocalEulerAngles().x, 67.5f, 1e-3f);
    EXPECT_NEAR(chest->GetTransform()->LocalPosition().y, 2.0f, 1e-5f);
    // Sampling also moves the clip's state to the sampled time, although nothing is playing.
    EXPECT_FLOAT_EQ(anim->GetState("open")->time, 0.75f);
    EXPECT_FALSE(anim->IsPlaying()) << "sampling does not play";
    anim->SampleAt("open", -1);
    EXPECT_NEAR(chest->GetTransform()->LocalPosition().y, 1.0f, 1e-5f) << "held before the first key";
    // The return value tells an unknown clip from one that was sampled.
    EXPECT_FALSE(anim->SampleAt("missing", 0));
}

}  // namespace
}  // namespace engine
