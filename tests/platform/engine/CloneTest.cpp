/*
 * Checks how Object::Instantiate copies game objects and components. Each test builds an original,
 * changes its settings away from the defaults, instantiates it and compares the copy. Components
 * take part through their Clone hook, and one without it is missing from the copy. Counter logs
 * its callbacks in the shared list g_calls, which has to be cleared after the setup so that it
 * holds just what the copy caused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/Collider.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Rigidbody.h"

namespace engine {
namespace {

// One list for all Counter objects, so it also shows the order of callbacks across objects. SetUp
// empties it, since it outlives each test.
std::vector<std::string> g_calls;

// A behaviour that copies its setting and records its callbacks.
class Counter : public Behaviour {
public:
    int step = 1;
    // Logs the step as it is at that moment, which shows whether the setting was copied before or
    // after Awake ran.
    void Awake() override { g_calls.push_back(Name() + ".Awake(step " + std::to_string(step) + ")"); }
    void OnEnable() override { g_calls.push_back(Name() + ".OnEnable"); }
    // Makes a default Counter and carries over the enabled state and the step by hand. A new field
    // has to be added here as well, or copies silently keep its default. The caller owns the
    // result.
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<Counter>();
        CopyEnabledTo(*copy);
        copy->step = step;
        return copy;
    }
};

// A behaviour without a clone hook: left out of copies.
class Local : public Behaviour {};

class CloneTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    HeadlessDriver driver;
};

TEST_F(CloneTest, ACopyHasTheHierarchyAndTheComponentsThatCopy) {
    GameObject* root = GameObject::Create("Chest");
    root->SetTag("Reward");
    root->SetLayer(5);
    root->GetTransform()->SetLocalPosition({1, 2, 3});
    // Differs from the default of 1, so a copy that lost the setting would be noticed.
    root->AddComponent<Counter>()->step = 7;
    root->AddComponent<Local>();
    auto* anim = root->AddComponent<Animation>();
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "open";
    clip->length = 1;
    anim->AddClip(clip, "open");
    GameObject* lid = GameObject::Create("Lid");
    lid->GetTransform()->SetParent(root->GetTransform(), false);
    lid->GetTransform()->SetLocalScale({2, 2, 2});
    // Makes the copy prove that it keeps a child's own active flag, not just the root's state.
    lid->SetActive(false);
    auto* box = lid->AddComponent<BoxCollider>();
    box->size = {1, 2, 3};
    box->isTrigger = true;
    root->AddComponent<Rigidbody>()->mass = 4;
    // Drops what the setup logged for the original, because the final check compares the whole
    // list.
    g_calls.clear();

    auto* copy = dynamic_cast<GameObject*>(Object::Instantiate(*root));
    // dynamic_cast yields null both for a null result and for a wrong type, so this one check
    // covers the two before the copy is used.
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, root);
    EXPECT_EQ(copy->Name(), "Chest(Clone)");
    EXPECT_EQ(copy->Tag(), "Reward");
    EXPECT_EQ(copy->Layer(), 5);
    // The copy has no parent, so its world position equals the copied local position.
    EXPECT_EQ(copy->GetTransform()->Position(), (Vector3{1, 2, 3}));
    ASSERT_NE(copy->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Counter>()->step, 7);
    EXPECT_EQ(copy->GetComponent<Local>(), nullptr);
    ASSERT_NE(copy->GetComponent<Animation>(), nullptr);
    EXPECT_NE(copy->GetComponent<Animation>()->GetClip("open"), nullptr);
    ASSERT_EQ(copy->GetTransform()->ChildCount(), 1);
    GameObject* lidCopy = copy->GetTransform()->GetChild(0)->GetGameObject();
    EXPECT_EQ(lidCopy->Name(), "Lid");
    EXPECT_FALSE(lidCopy->ActiveSelf());
    EXPECT_EQ(lidCopy->GetTransform()->LocalScale(), (Vector3{2, 2, 2}));
    ASSERT_NE(lidCopy->GetComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(lidCopy->GetComponent<BoxCollider>()->size, (Vector3{1, 2, 3}));
    EXPECT_TRUE(lidCopy->GetComponent<BoxCollider>()->isTrigger);
    ASSERT_NE(copy->GetComponent<Rigidbody>(), nullptr);
    EXPECT_FLOAT_EQ(copy->GetComponent<Rigidbody>()->mass, 4);
    // The copy wakes once it is whole, with its settings already in place.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Chest(Clone).Awake(step 7)", "Chest(Clone).OnEnable"}));
    // The original is untouched.
    EXPECT_EQ(root->GetTransform()->ChildCount(), 1);
    EXPECT_EQ(root->Name(), "Chest");
}

TEST_F(CloneTest, AnInactiveCopyWaitsForItsActivation) {
    GameObject* root = GameObject::Create("Panel");
    root->AddComponent<Counter>();
    root->SetActive(false);
    g_calls.clear();
    auto* copy = dynamic_cast<GameObject*>(Object::Instantiate(*root));
    ASSERT_NE(copy, nullptr);
    // Neither Awake nor OnEnable may run while the copy is inactive; activating it below brings
    // both, hence two entries.
    EXPECT_TRUE(g_calls.empty());
    copy->SetActive(true);
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(CloneTest, UnderAParentTheLocalValuesStay) {
    GameObject* parent = GameObject::Create("Parent");
    parent->GetTransform()->SetLocalPosition({10, 0, 0});
    GameObject* item = GameObject::Create("Item");
    item->GetTransform()->SetLocalPosition({1, 0, 0});
    // The parent sits at x = 10 and the item at local x = 1, so the copy ends up at world x = 11.
    // Had the world position been kept instead, its local x would be -9.
    auto* copy = dynamic_cast<GameObject*>(Object::Instantiate(*item, parent->GetTransform()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform()->Parent(), parent->GetTransform());
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), (Vector3{1, 0, 0}));
}

// Instantiating a component copies the game object it sits on, and the result is the counterpart
// component on that new object, not a loose component.
TEST_F(CloneTest, CloningAComponentGivesItsCopy) {
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Local>();
    auto* counter = root->AddComponent<Counter>();
    counter->step = 3;
    GameObject* child = GameObject::Create("Child");
    child->GetTransform()->SetParent(root->GetTransform(), false);
    auto* childCounter = child->AddComponent<Counter>();
    // The root's counter has 3 and the child's 4, so the value tells which of the two was copied.
    childCounter->step = 4;

    auto* copy = dynamic_cast<Counter*>(Object::Instantiate(*childCounter));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, childCounter);
    EXPECT_EQ(copy->step, 4);
    // Just the child was copied, so the name comes from it and not from the root.
    EXPECT_EQ(copy->Name(), "Child(Clone)");
    // A transform works the same way: copying it brings the whole object, the Counter beside it
    // included.
    auto* t = dynamic_cast<Transform*>(Object::Instantiate(*root->GetTransform()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetGameObject()->Name(), "Root(Clone)");
    EXPECT_EQ(t->GetGameObject()->GetComponent<Counter>()->step, 3);
    // A component that does not copy has no copy to give.
    EXPECT_EQ(Object::Instantiate(*root->GetComponent<Local>()), nullptr);
    // Nor has a destroyed object.
    Object::DestroyImmediate(child);
    EXPECT_EQ(Object::Instantiate(*childCounter), nullptr);
}

}  // namespace
}  // namespace engine
