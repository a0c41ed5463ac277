/*
 * Checks the order in which the engine runs one frame: behaviour callbacks, routines, named calls,
 * animation, drawing and the end of the frame. Probe objects append a line to the shared g_log as
 * they are called, and each parameterized case compares the lines of the second frame with an
 * exact list, so an extra or repeated call fails as surely as a misplaced one. The first frame
 * only settles start-up work, and its log is thrown away. A separate test checks the phase
 * reported while drawing and what becomes of an exception thrown there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/Animator.h"
#include "platform/engine/HeadlessDriver.h"

namespace engine {
namespace {

// Shared by the probes, clips, routines and renderer callbacks of the parameterized cases. It
// outlives a single test, so SecondFrameRunsInEngineOrder clears it just before the frame it
// compares.
std::vector<std::string> g_log;

// Logs its per-frame callbacks, one routine that waits a frame and one that waits for the end of
// the frame, a named call, and the clip events it receives.
class FrameProbe : public Behaviour {
public:
    // Extra work for one case to do inside Update, after "Update" is logged. It may stay empty, in
    // which case Update only logs.
    std::function<void(FrameProbe&)> onUpdate;
    void Update() override {
        g_log.push_back("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { g_log.push_back("LateUpdate"); }
    bool OnMessage(std::string_view name, const std::any& argument) override {
        // The pointer form of any_cast gives null when the argument holds no int, so such a
        // message is logged by name alone. With the 7 of ClipWithEvent the line reads "event
        // OnRunEvent 7".
        const int* value = std::any_cast<int>(&argument);
        g_log.push_back("event " + std::string(name) + (value ? " " + std::to_string(*value) : ""));
        return true;
    }
};

// Added to both states of AttackController. It tells only "Attack" from the rest, so a state of
// any other name would be logged as "enter Idle".
class StateLog : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator&, const AnimatorStateInfo& s, int) override {
        g_log.push_back(s.IsName("Attack") ? "enter Attack" : "enter Idle");
    }
};

Routine AfterAFrame() {
    co_await NextFrame();
    g_log.push_back("routine");
}

Routine EndOfFrame() {
    co_await WaitForEndOfFrame();
    g_log.push_back("end of frame");
}

// Builds a clip that logs each pose it applies and carries one event at 0.02 seconds with the int
// 7. The pose callback keeps its own copy of the name, so it does not depend on the caller's
// pointer.
std::shared_ptr<AnimationClip> ClipWithEvent(const char* name, float length) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->events.push_back({0.02f, "OnRunEvent", 7});
    clip->pose = [name = std::string(name)](GameObject&, float) { g_log.push_back("pose " + name); };
    return clip;
}

// Idle has no clip and so logs no pose, which is why the named-call case expects nothing from its
// animator. The trigger is the one condition for leaving Idle for Attack.
std::shared_ptr<AnimatorController> AttackController() {
    auto c = std::make_shared<AnimatorController>("Character");
    c->AddParameter("Attack", AnimatorControllerParameterType::Trigger);
    const int idle = c->AddState("Idle");
    const int attack = c->AddState("Attack", ClipWithEvent("attack", 1.0f));
    c->AddStateMachineBehaviour<StateLog>(idle);
    c->AddStateMachineBehaviour<StateLog>(attack);
    c->AddTransition(idle, attack).When(AnimatorConditionMode::If, "Attack");
    return c;
}

struct FrameCase {
    // Becomes the test's name in the generator at the end of the suite, so it may hold only
    // letters, digits and underscores and must be unique.
    const char* name;
    // Sets the scene up before the first frame; the log of the second frame is compared.
    std::function<void(GameObject&, FrameProbe&)> arrange;
    std::vector<std::string> secondFrame;
};

class FrameOrder : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameOrder, SecondFrameRunsInEngineOrder) {
    HeadlessDriver driver;
    GameObject* go = GameObject::Create("probe");
    FrameProbe* probe = go->AddComponent<FrameProbe>();
    driver.GetWorld().SetFrameRenderer([] { g_log.push_back("render"); });
    GetParam().arrange(*go, *probe);
    driver.Step();
    // Drops what the first frame logged, such as "enter" lines of the starting state, so only the
    // second frame is compared.
    g_log.clear();
    driver.Step();
    EXPECT_EQ(g_log, GetParam().secondFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameOrder,
    ::testing::Values(FrameCase{"NothingButTheCallbacksAndDrawing",
                                [](GameObject&, FrameProbe&) {},
                                {"Update", "LateUpdate", "render"}},
                      FrameCase{"RoutinesBeforeAnimationDrawingBeforeEndOfFrame",
                                [](GameObject& go, FrameProbe& p) {
                                    auto clip = ClipWithEvent("legacy", 10.0f);
                                    clip->loop = true;
                                    auto* anim = go.AddComponent<Animation>();
                                    anim->AddClip(clip, "legacy");
                                    anim->Play("legacy");
                                    // EndOfFrame is started in every Update and finishes in the
                                    // same frame, so the second frame logs it once. AfterAFrame is
                                    // started only in frame 1, and its wait ends in frame 2, after
                                    // Update and before the pose.
                                    p.onUpdate = [](FrameProbe& self) {
                                        self.StartCoroutine(EndOfFrame());
                                        if (Time::FrameCount() == 1) self.StartCoroutine(AfterAFrame());
                                    };
                                },
                                {"Update", "routine", "pose legacy", "LateUpdate", "render", "end of frame"}},
                      FrameCase{"NamedCallsRunWithTheRoutinesBeforeTheAnimators",
                                [](GameObject& go, FrameProbe& p) {
                                    go.AddComponent<Animator>()->runtimeAnimatorController(
                                        AttackController());
                                    p.Invoke("hit", 0.02f, [] { g_log.push_back("invoke"); });
                                },
                                {"Update", "invoke", "LateUpdate", "render"}},
                      FrameCase{"ATriggerSetInUpdateIsTakenBeforeLateUpdateWithItsPoseAndEnter",
                                [](GameObject& go, FrameProbe& p) {
                                    auto* animator = go.AddComponent<Animator>();
                                    animator->runtimeAnimatorController(AttackController());
                                    // Frame 2 is the one compared: the trigger set in its Update
                                    // must lead to the Attack pose and enter line before
                                    // LateUpdate of that same frame.
                                    p.onUpdate = [animator](FrameProbe&) {
                                        if (Time::FrameCount() == 2) animator->SetTrigger("Attack");
                                    };
                                },
                                {"Update", "pose attack", "enter Attack", "LateUpdate", "render"}},
                      FrameCase{"TheStateEnteredLastFrameAdvancesPosesAndSendsItsEvent",
                                [](GameObject& go, FrameProbe&) {
                                    auto* animator = go.AddComponent<Animator>();
                                    animator->runtimeAnimatorController(AttackController());
                                    // Attack is entered during the first frame, so the compared
                                    // frame has a pose and the event at 0.02 seconds but no "enter
                                    // Attack".
                                    animator->Play("Attack");
                                },
                                {"Update", "pose attack", "event OnRunEvent 7", "LateUpdate", "render"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameOrderPhase, TheRendererSeesTheRenderPhaseAndItsExceptionIsLogged) {
    HeadlessDriver driver;
    // Starts as a phase other than Render, so the check below also fails if the renderer is never
    // called.
    World::Phase seen = World::Phase::Idle;
    driver.GetWorld().SetFrameRenderer([&] {
        seen = driver.GetWorld().CurrentPhase();
        throw std::runtime_error("no context");
    });
    driver.Step();
    EXPECT_EQ(seen, World::Phase::Render);
    // Searches all entries instead of the last, so other messages logged during the frame do not
    // matter.
    bool logged = false;
    for (const auto& e : driver.GetWorld().GetLog().m_entries)
        logged =
            logged || (e.type == LogType::Exception && e.message.find("no context") != std::string::npos);
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace engine
