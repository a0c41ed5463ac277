/*
 * Exercises the helpers for localization, coroutines, delayed calls and null-safe access on a
 * headless engine. HelpersTest gives each test a driver, an owner component and a log that
 * callbacks write to, so the expected log shows both which callbacks ran and in what order. Time
 * moves only when a test steps the driver, which makes delays exact to the frame. The localization
 * state is static, so it is reset before and after each test.
 */
#include <gtest/gtest.h>

#include "client/foundation/ExtensionFunction.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/UtilityInvoker.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/localization/LocalizationManager.h"

namespace client {
namespace {

using localization::LocalizationManager;

// Counts the calls that reach the override and then forwards them, so a test can tell that a
// helper went through the component's SetActive and not straight to the game object.
class Owner : public MonoBehaviourObject {
public:
    int setActiveCalls = 0;
    void SetActive(bool state) override {
        ++setActiveCalls;
        MonoBehaviourObject::SetActive(state);
    }
};

class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come before the import, because static terms and callbacks would otherwise
        // carry over from an earlier test.
        LocalizationManager::Reset();
        LocalizeUtility::Reset();
        ASSERT_TRUE(
            LocalizationManager::ImportCsv("Keys,English [en],Korean [ko]\n"
                                           "Title,Party,파티\n"
                                           "Score,{0:N0} points,{0:N0}점\n"
                                           "Bare,{0},{0}\n"
                                           "Blank,,\n"));
    }
    void TearDown() override {
        LocalizeUtility::Reset();
        LocalizationManager::Reset();
    }
    engine::HeadlessDriver driver;
    // Members are initialised in declaration order, so the driver is already there when this
    // object is created.
    Owner* owner = engine::GameObject::Create("owner")->AddComponent<Owner>();
    std::vector<std::string> log;
};

TEST_F(HelpersTest, LocalizeLooksTermsUp) {
    EXPECT_EQ(LocalizeUtility::Localize(""), "");
    EXPECT_EQ(LocalizeUtility::Localize("Title"), "Party");
    // An unknown term comes back as its own key, while "Blank", a known term with an empty
    // translation, gives an empty string.
    EXPECT_EQ(LocalizeUtility::Localize("Unknown_Term"), "Unknown_Term");
    EXPECT_EQ(LocalizeUtility::Localize("Blank"), "");
    EXPECT_EQ(LocalizeUtility::LocalizeFormat("Score", 12345), "12,345 points");
    EXPECT_EQ(LocalizeUtility::LocalizeFormat("Bare"), "") << "\"{0}\" with no arguments";
    EXPECT_EQ(LocalizeUtility::LocalizeFormat("Blank", 1), "") << "an empty translation";
    EXPECT_EQ(LocalizeUtility::LocalizeFormat("", 1), "");
    LocalizationManager::SetCurrentLanguage("Korean");
    EXPECT_EQ(LocalizeUtility::LocalizeFormat("Score", 7), "7점");
}

TEST_F(HelpersTest, LanguageCallbacksPerComponent) {
    // The callbacks are kept in named variables because removing duplicates needs the same
    // callback to be passed again.
    const LocalizeUtility::Callback a([&] { log.push_back("a"); });
    const LocalizeUtility::Callback b([&] { log.push_back("b"); });
    LocalizeUtility::ObserveLocalizeEvent(owner, true, a);
    LocalizeUtility::ObserveLocalizeEvent(owner, true, a);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"})) << "each add calls at once";
    EXPECT_EQ(LocalizeUtility::RegisteredCallbackCount(owner), 1u) << "the same callback is kept once";
    LocalizeUtility::ObserveLocalizeEvent(owner, true, b);
    // Drops the entries written by the immediate calls, so that the next check sees only what the
    // language change triggers.
    log.clear();
    LocalizationManager::SetCurrentLanguage("Korean");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    // Removal with a null callback clears the component's whole list, here both a and b.
    LocalizeUtility::ObserveLocalizeEvent(owner, false, nullptr);
    log.clear();
    LocalizationManager::SetCurrentLanguage("English");
    EXPECT_TRUE(log.empty()) << "unregistering silences every callback of the component";
}

TEST_F(HelpersTest, DestroyedComponentsAreNeverCalled) {
    Owner* doomed = engine::GameObject::Create("doomed")->AddComponent<Owner>();
    int calls = 0;
    LocalizeUtility::ObserveLocalizeEvent(doomed, true, LocalizeUtility::Callback([&] { ++calls; }));
    engine::Object::DestroyImmediate(doomed->GetGameObject());
    driver.Step();  // the object's memory is gone now
    LocalizationManager::SetCurrentLanguage("Korean");
    // The single call is the immediate one made on registration. The language change after the
    // object's death adds none.
    EXPECT_EQ(calls, 1);
}

TEST_F(HelpersTest, ComponentlessCallbackSubscribesOnce) {
    int calls = 0;
    const LocalizeUtility::Callback cb([&] { ++calls; });
    LocalizeUtility::ObserveLocalizeEvent(cb, true);
    LocalizeUtility::ObserveLocalizeEvent(cb, true);
    // Each add calls at once, giving 2, but only one subscription is held: the language change
    // adds 1, not 2, and a single removal ends it.
    EXPECT_EQ(calls, 2);
    LocalizationManager::SetCurrentLanguage("Korean");
    EXPECT_EQ(calls, 3);
    LocalizeUtility::ObserveLocalizeEvent(cb, false);
    LocalizationManager::SetCurrentLanguage("English");
    EXPECT_EQ(calls, 3);
}

// Logs its name on each resume and never finishes. The log is held by reference and must outlive
// the routine; the name is taken by value so that it lives in the coroutine's own frame.
engine::Routine Forever(std::vector<std::string>& log, std::string name) {
    for (;;) {
        log.push_back(name);
        co_await engine::NextFrame();
    }
}

TEST_F(HelpersTest, PlayCoroutineKeepsOneRoutinePerVariable) {
    engine::RoutineId variable = 0;
    UtilCoroutine::PlayCoroutine(variable, Forever(log, "first"), owner);
    const engine::RoutineId first = variable;
    UtilCoroutine::PlayCoroutine(variable, Forever(log, "second"), owner);
    EXPECT_FALSE(owner->IsRoutineRunning(first));
    EXPECT_TRUE(owner->IsRoutineRunning(variable));
    driver.Step();
    // A routine runs up to its first wait as soon as it is played, which gives "first" and
    // "second". The step then resumes only the second, since playing it stopped the first.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second"}));

    // Deactivating the owner stops its routines and reactivating does not resume them, yet the
    // variable still holds the old id.
    owner->GetGameObject()->SetActive(false);
    owner->GetGameObject()->SetActive(true);
    const engine::RoutineId held = variable;
    owner->GetGameObject()->SetActive(false);
    UtilCoroutine::PlayCoroutine(variable, Forever(log, "third"), owner);
    EXPECT_EQ(variable, held) << "an inactive owner keeps the old (stopped) routine";
    // Clearing sets the variable back to 0 even though its routine has already stopped. The last
    // log entry shows that "third" never began.
    UtilCoroutine::ClearCoroutine(variable, owner);
    EXPECT_EQ(variable, 0u);
    EXPECT_EQ(log.back(), "second");
}

// The delay is 0.375 s. At scale 1 two frames reach 0.25 s, too early, and three reach it exactly;
// at scale 2 two frames give 0.5 s; at scale 0 no number of frames is enough. These values are
// exact in binary, so the boundary case has no rounding error.
struct InvokeCase {
    float timeScale;
    int framesToRun;  // at 0.125 s a frame
    bool ran;
};

class InvokerTimeScale : public HelpersTest, public ::testing::WithParamInterface<InvokeCase> {};

TEST_P(InvokerTimeScale, WaitsInScaledTime) {
    engine::Time::SetTimeScale(GetParam().timeScale);
    bool ran = false;
    UtilityInvoker::Invoke(
        owner, [&] { ran = true; }, 0.375f, "");
    driver.StepFrames(GetParam().framesToRun, 0.125f);
    EXPECT_EQ(ran, GetParam().ran);
}

INSTANTIATE_TEST_SUITE_P(Cases, InvokerTimeScale,
                         ::testing::Values(InvokeCase{1, 2, false}, InvokeCase{1, 3, true},
                                           InvokeCase{0, 100, false}, InvokeCase{2, 2, true}));

TEST_F(HelpersTest, InvokeUnderOneKeyReplacesThePendingCall) {
    UtilityInvoker::Invoke(
        owner, [&] { log.push_back("first"); }, 0.2f, "");
    UtilityInvoker::Invoke(
        owner, [&] { log.push_back("second"); }, 0.2f, "");
    // Five frames of 0.1 s pass the 0.2 s delay of both calls, so a surviving "first" would show
    // in the log.
    driver.StepFrames(5, 0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"second"});
    EXPECT_FALSE(UtilityInvoker::IsPending(owner, ""));
    EXPECT_EQ(UtilityInvoker::RegisteredComponentCount(), 0u) << "the last call drops the component's map";
}

TEST_F(HelpersTest, DeactivatedOrCancelledCallsNeverRun) {
    UtilityInvoker::Invoke(
        owner, [&] { log.push_back("cancelled"); }, 0.1f, "a");
    UtilityInvoker::Invoke(
        owner, [&] { log.push_back("kept"); }, 0.1f, "b");
    // Cancelling touches only the given key, so "b" on the same component still runs.
    UtilityInvoker::CancelInvoke(owner, "a");
    driver.StepFrames(2, 0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"kept"});
    UtilityInvoker::Invoke(
        owner, [&] { log.push_back("late"); }, 0.1f, "");
    // Switching the owner off and on again drops a call that was already pending; it is not merely
    // delayed.
    owner->GetGameObject()->SetActive(false);
    owner->GetGameObject()->SetActive(true);
    driver.StepFrames(3, 0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"kept"});
    owner->GetGameObject()->SetActive(false);
    // Even a delay of 0 is refused while the owner is inactive, and reactivating it does not bring
    // the call back.
    UtilityInvoker::Invoke(
        owner, [&] { log.push_back("inactive"); }, 0, "");
    owner->GetGameObject()->SetActive(true);
    driver.StepFrames(3, 0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"kept"}) << "nothing starts on an inactive owner";
}

TEST_F(HelpersTest, DestroyedComponentsLeaveTheInvokerRegistry) {
    Owner* other = engine::GameObject::Create("other")->AddComponent<Owner>();
    UtilityInvoker::Invoke(
        other, [&] { log.push_back("never"); }, 0.5f, "");
    EXPECT_EQ(UtilityInvoker::RegisteredComponentCount(), 1u);
    engine::Object::DestroyImmediate(other->GetGameObject());
    // The frames run well past the 0.5 s delay, so the empty log proves that the call was dropped,
    // and the count shows that the component's entry went too.
    driver.StepFrames(10, 0.1f);
    EXPECT_EQ(UtilityInvoker::RegisteredComponentCount(), 0u);
    Owner* fresh = engine::GameObject::Create("fresh")->AddComponent<Owner>();
    EXPECT_FALSE(UtilityInvoker::IsPending(fresh, "")) << "a new component never inherits a dead one's calls";
    EXPECT_TRUE(log.empty());
}

TEST_F(HelpersTest, ACallThatRearmsItsKeyStaysCancellable) {
    int runs = 0;
    // The lambda captures its own std::function by reference, so the variable must outlive each
    // pending call.
    std::function<void()> again = [&] {
        ++runs;
        UtilityInvoker::Invoke(owner, again, 0.1f, "loop");
    };
    UtilityInvoker::Invoke(owner, again, 0.1f, "loop");
    driver.StepFrames(3, 0.1f);
    EXPECT_EQ(runs, 3);
    // The call re-arms its key while it is still running. The cleanup after a finished call must
    // therefore not remove the newer entry, or CancelInvoke could no longer find it.
    EXPECT_TRUE(UtilityInvoker::IsPending(owner, "loop"));
    UtilityInvoker::CancelInvoke(owner, "loop");
    driver.StepFrames(3, 0.1f);
    EXPECT_EQ(runs, 3);
}

TEST_F(HelpersTest, NullSafeSettersSkipMissingTargets) {
    engine::GameObject* go = owner->GetGameObject();
    GameObjectUtility::SafeSetActive(owner, false);
    EXPECT_EQ(owner->setActiveCalls, 1) << "the component's own SetActive runs";
    EXPECT_FALSE(GameObjectUtility::IsSafeActive(go));
    GameObjectUtility::SafeSetActive(go->GetTransform(), true);
    EXPECT_TRUE(GameObjectUtility::IsSafeActive(go->GetTransform()));
    // Taken while the owner is alive; after the destruction it stands for a target that has gone.
    engine::Ref<Owner> ref = owner;
    engine::Object::DestroyImmediate(go);
    GameObjectUtility::SafeSetActive(ref, true);
    EXPECT_FALSE(GameObjectUtility::IsSafeActive(engine::Ref<engine::GameObject>()));
    // The cast picks the game object overload, since a bare nullptr does not name a type.
    GameObjectUtility::SafeSetActive(static_cast<engine::GameObject*>(nullptr), true);
    GameObjectUtility::SafeSetEnable(nullptr, true);
}

TEST(ExtensionFunction, SafeInvokeCallsOnlySetCallbacks) {
    std::function<int(int, int, int, int)> sum = [](int a, int b, int c, int d) { return a + b + c + d; };
    EXPECT_EQ(ExtensionFunction::SafeInvoke(sum, 1, 2, 3, 4), 10);
    sum = nullptr;
    // An empty callback gives the value-initialised result, 0 for int and "" for a string.
    EXPECT_EQ(ExtensionFunction::SafeInvoke(sum, 1, 2, 3, 4), 0);
    std::function<std::string()> text;
    EXPECT_EQ(ExtensionFunction::SafeInvoke(text), "");
    int calls = 0;
    engine::Delegate<void(int)> d([&](int v) { calls += v; });
    ExtensionFunction::SafeInvoke(d, 2);
    ExtensionFunction::SafeInvoke(engine::Delegate<void(int)>(), 2);
    EXPECT_EQ(calls, 2);
    std::function<void()> thrower = [] { throw std::runtime_error("x"); };
    // Only a missing callback is skipped; an exception from one that is set passes through to the
    // caller.
    EXPECT_THROW(ExtensionFunction::SafeInvoke(thrower), std::runtime_error);
    EXPECT_EQ(ExtensionFunction::AddY(engine::Vector3(1, 2, 3), 1), engine::Vector3(1, 3, 3));
}

}  // namespace
}  // namespace client
