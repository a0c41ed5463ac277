/*
 * Checks when behaviours receive their lifecycle callbacks as objects are added, activated,
 * copied, destroyed and stepped through frames. Recorder writes each callback into the shared
 * g_calls, and the table cases compare that list with the exact order expected, with "--" marking
 * a point in the case's own code. Further tests cover what a Ref reads after destruction, an
 * object that destroys itself in Update, application focus and a callback that throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/HeadlessDriver.h"

namespace engine {
namespace {

// Filled by Recorder and by the cases themselves. The fixture's SetUp empties it, so what an
// earlier test left behind does not count.
std::vector<std::string> g_calls;

// Records every callback as "<object>.<callback>".
class Recorder : public Behaviour {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // The object's name is read at the time of the call, so a copied template is recorded under
    // its "(Clone)" name.
    void Note(const char* what) { g_calls.push_back(Name() + "." + what); }
};

// Every test gets a new driver, built before SetUp runs. The tests create objects without naming a
// world and rely on this driver to provide the current one.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    HeadlessDriver driver;
};

// One row of the table: act runs the scenario on the fixture's driver, and expected is the whole
// of g_calls afterwards, including any "--" markers.
struct OrderCase {
    const char* name;
    std::function<void(HeadlessDriver&)> act;
    std::vector<std::string> expected;
};

// Joins the fixture to the table. WithParamInterface is used because TestWithParam would bring in
// a second ::testing::Test base.
class CallbackOrder : public LifecycleTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(CallbackOrder, FollowsEngineOrder) {
    GetParam().act(driver);
    EXPECT_EQ(g_calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackOrder,
    ::testing::Values(
        OrderCase{
            "AddToActiveObject",
            [](HeadlessDriver& d) {
                // Awake and OnEnable run inside AddComponent, while Start waits for the first
                // frame and comes just before the first Update. The second Step adds only Update
                // and LateUpdate.
                GameObject::Create("a")->AddComponent<Recorder>();
                d.Step();
                d.Step();
            },
            {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}},
        OrderCase{"InactiveObjectWaitsForFirstActivation",
                  [](HeadlessDriver& d) {
                      GameObject* go = GameObject::Create("a");
                      // Deactivated before the component is added, so neither AddComponent nor the
                      // first Step records anything ahead of the "--".
                      go->SetActive(false);
                      go->AddComponent<Recorder>();
                      d.Step();
                      g_calls.push_back("--");
                      go->SetActive(true);
                      d.Step();
                  },
                  {"--", "a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}},
        OrderCase{"DisabledBehaviourAwakesButNeitherEnablesNorStarts",
                  [](HeadlessDriver& d) {
                      GameObject* go = GameObject::Create("a");
                      go->SetActive(false);
                      // Disabled while the object is still inactive, so activation gives Awake
                      // alone. The Step that follows adds nothing; enabling then brings OnEnable,
                      // and the last Step brings Start and a single Update.
                      go->AddComponent<Recorder>()->SetEnabled(false);
                      go->SetActive(true);
                      d.Step();
                      go->GetComponent<Recorder>()->SetEnabled(true);
                      d.Step();
                  },
                  {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}},
        OrderCase{
            "DeactivateAndReactivate",
            [](HeadlessDriver& d) {
                GameObject* go = GameObject::Create("a");
                go->AddComponent<Recorder>();
                d.Step();
                // OnDisable runs at once and the next Step records nothing. Reactivation gives
                // only OnEnable, since Awake and Start happen once in a behaviour's life.
                go->SetActive(false);
                d.Step();
                go->SetActive(true);
            },
            {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnEnable"}},
        OrderCase{"ParentActivationReachesChildren",
                  [](HeadlessDriver&) {
                      GameObject* parent = GameObject::Create("p");
                      parent->SetActive(false);
                      GameObject* child = GameObject::Create("c");
                      // Under an inactive parent the child counts as inactive too, so adding its
                      // Recorder calls nothing yet. Both switches of the parent then go through
                      // the parent's callbacks before the child's.
                      child->GetTransform()->SetParent(parent->GetTransform());
                      parent->AddComponent<Recorder>();
                      child->AddComponent<Recorder>();
                      parent->SetActive(true);
                      parent->SetActive(false);
                  },
                  {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "p.OnDisable", "c.OnDisable"}},
        OrderCase{"DeferredDestroyWaitsForTheEndOfTheFrame",
                  [](HeadlessDriver& d) {
                      GameObject* go = GameObject::Create("a");
                      go->AddComponent<Recorder>();
                      // Only marks the object. It still gets a full first frame, with Start,
                      // Update and LateUpdate, before OnDisable and OnDestroy, and the second Step
                      // finds nothing left to call.
                      Object::Destroy(go);
                      g_calls.push_back("--");
                      d.Step();
                      d.Step();
                  },
                  {"a.Awake", "a.OnEnable", "--", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable",
                   "a.OnDestroy"}},
        OrderCase{"ImmediateDestroyRunsCallbacksAtOnce",
                  [](HeadlessDriver& d) {
                      GameObject* go = GameObject::Create("a");
                      go->AddComponent<Recorder>();
                      // Both closing callbacks finish before this call returns, which is why they
                      // stand ahead of the "--".
                      Object::DestroyImmediate(go);
                      g_calls.push_back("--");
                      d.Step();
                  },
                  {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy", "--"}},
        OrderCase{"NeverActivatedObjectGetsNoDestroyCallback",
                  [](HeadlessDriver&) {
                      GameObject* go = GameObject::Create("a");
                      go->SetActive(false);
                      go->AddComponent<Recorder>();
                      // OnDestroy is paired with Awake: a behaviour that never awoke goes without
                      // any callback, so the expected list is empty.
                      Object::DestroyImmediate(go);
                  },
                  {}},
        OrderCase{"TemplateCallbacksRunAfterTheWholeCopyIsBuilt",
                  [](HeadlessDriver&) {
                      // The builder fills in the root of each copy. Callbacks are held back until
                      // it returns, so "built" comes first and an Awake can count on the children
                      // being there. The copy is named after the last part of the path, "Panel",
                      // plus "(Clone)".
                      Resources::Register("UI/Prefabs/Panel", [](GameObject& root) {
                          root.AddComponent<Recorder>();
                          GameObject* child = GameObject::Create("child");
                          child->GetTransform()->SetParent(root.GetTransform(), false);
                          child->AddComponent<Recorder>();
                          g_calls.push_back("built");
                      });
                      World::Current().Instantiate(Resources::Load("UI/Prefabs/Panel"));
                  },
                  {"built", "Panel(Clone).Awake", "Panel(Clone).OnEnable", "child.Awake", "child.OnEnable"}},
        OrderCase{"InactiveCopyWaitsForActivation",
                  [](HeadlessDriver&) {
                      Resources::Register("P", [](GameObject& root) { root.AddComponent<Recorder>(); });
                      // The last argument leaves the copy inactive, so its callbacks wait for
                      // SetActive and come after the "--".
                      GameObject* copy = World::Current().Instantiate(Resources::Load("P"), nullptr, false);
                      g_calls.push_back("--");
                      copy->SetActive(true);
                  },
                  {"--", "P(Clone).Awake", "P(Clone).OnEnable"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A Ref follows the object's life: it stays set after a deferred Destroy until the frame ends,
// then tests false, gives a null pointer and equals an empty Ref. The component's handle goes
// together with its object's.
TEST_F(LifecycleTest, RefReadsNoneOnceDestroyed) {
    GameObject* go = GameObject::Create("a");
    Ref<Recorder> r = go->AddComponent<Recorder>();
    Ref<GameObject> g = go;
    ASSERT_TRUE(r);
    Object::Destroy(go);
    EXPECT_TRUE(r) << "deferred destroy keeps the object until the end of the frame";
    driver.Step();
    EXPECT_FALSE(r);
    EXPECT_FALSE(g);
    EXPECT_EQ(r.Get(), nullptr);
    EXPECT_TRUE(r == nullptr);
    EXPECT_EQ(Ref<Recorder>(), r) << "a destroyed handle equals none";
}

TEST_F(LifecycleTest, DestroyTakesChildrenAndComponentDestroyLeavesObject) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->GetTransform()->SetParent(parent->GetTransform());
    Ref<GameObject> childRef = child;
    Ref<Recorder> rec = parent->AddComponent<Recorder>();
    // Destroying the component clears its handle and removes it from the object, while the object
    // itself lives on.
    Object::DestroyImmediate(rec.Get());
    EXPECT_FALSE(rec);
    EXPECT_TRUE(parent->IsAlive());
    EXPECT_EQ(parent->GetComponent<Recorder>(), nullptr);
    // Destroying the object takes its child along, though nothing here names the child directly.
    Object::DestroyImmediate(parent);
    EXPECT_FALSE(childRef);
}

// Removes its own object in the middle of the frame's Update pass, while later behaviours on the
// same object are still waiting for their turn.
class SelfDestroyer : public Behaviour {
public:
    void Update() override { Object::DestroyImmediate(GetGameObject()); }
};

TEST_F(LifecycleTest, ObjectDestroyingItselfDuringUpdateIsSafe) {
    // Held by Ref, because a raw pointer could not be tested once the Step has destroyed the
    // object.
    Ref<GameObject> a = GameObject::Create("a");
    // Added before the Recorder, so its Update comes first and the Recorder loses its object
    // before its own turn.
    a->AddComponent<SelfDestroyer>();
    a->AddComponent<Recorder>();
    driver.Step();
    EXPECT_FALSE(a);
    // Start ran before the destroy; neither Update nor LateUpdate of the second behaviour followed.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.OnDisable", "a.OnDestroy"}));
}

// Focus changes go to behaviours on active objects. The second one was awake and enabled before
// its object was switched off, so being inactive now is what keeps the call from it. The
// application-wide flag changes as well.
TEST_F(LifecycleTest, FocusReachesLiveBehavioursOnly) {
    struct Focus : Behaviour {
        std::vector<bool> seen;
        void OnApplicationFocus(bool f) override { seen.push_back(f); }
    };
    Focus* live = GameObject::Create("a")->AddComponent<Focus>();
    GameObject* off = GameObject::Create("b");
    Focus* sleeping = off->AddComponent<Focus>();
    off->SetActive(false);
    driver.GetWorld().SetApplicationFocus(false);
    EXPECT_EQ(live->seen, std::vector<bool>{false});
    EXPECT_TRUE(sleeping->seen.empty());
    EXPECT_FALSE(Application::IsFocused());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Counts updates to show whether the engine still runs a behaviour whose Awake failed.
class ThrowsOnAwake : public Behaviour {
public:
    void Awake() override { throw std::runtime_error("broken template"); }
    void Update() override { ++updates; }
    int updates = 0;
};

TEST(LifecycleFailures, ACallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
    HeadlessDriver driver;
    GameObject* go = GameObject::Create("a");
    // Awake throws inside this call, yet the exception does not reach the caller: the component is
    // still returned, and the log's newest entry is the exception.
    ThrowsOnAwake* b = go->AddComponent<ThrowsOnAwake>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(driver.GetWorld().GetLog().m_entries.back().type, LogType::Exception);
    driver.Step();
    EXPECT_EQ(b->updates, 1) << "as in the engine, the behaviour still runs after a failed Awake";
}

}  // namespace
}  // namespace engine
