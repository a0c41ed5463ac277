/*
 * Checks scene loading and unloading, message delivery, the transform hierarchy, component
 * searches and the conversion between Euler angles and quaternions. The fixture registers builders
 * for two scenes under names, and loading a name runs its builder, whose objects become part of
 * that scene. Synchronous loads take effect within the call, while asynchronous operations finish
 * during a driver step. Marker is the probe component: it records the messages it receives and
 * serves as the type that searches look for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/HeadlessDriver.h"

namespace engine {
namespace {

class Marker : public Behaviour {
public:
    int awakes = 0;
    std::vector<std::string> messages;
    void Awake() override { ++awakes; }
    // The return value tells the sender whether the message was handled. An empty argument is
    // recorded as an empty string; any other must hold a std::string, because std::any_cast throws
    // on a different type.
    bool OnMessage(std::string_view name, const std::any& arg) override {
        if (name != "Ping") return false;
        messages.push_back(arg.has_value() ? std::any_cast<std::string>(arg) : "");
        return true;
    }
};

class SceneTest : public ::testing::Test {
protected:
    HeadlessDriver driver;
    void SetUp() override {
        SceneManager::Register("Main", [](Scene&) {
            GameObject::Create("Manager")->AddComponent<Marker>();
            GameObject* ui = GameObject::Create("UI Root");
            GameObject* panel = GameObject::Create("Panel");
            // SetParent makes the panel a child, so the scene has two roots, "Manager" and "UI
            // Root", although three objects are created.
            panel->GetTransform()->SetParent(ui->GetTransform());
        });
        SceneManager::Register("Round", [](Scene&) { GameObject::Create("Round")->AddComponent<Marker>(); });
    }
};

TEST_F(SceneTest, SingleLoadReplacesScenesButNotTheSurvivors) {
    GameObject* keeper = GameObject::Create("Keeper");
    Object::DontDestroyOnLoad(keeper);
    // A Ref turns false once its object is destroyed, so it can still be tested after the load.
    // The raw keeper pointer stays usable because that object moves to the "DontDestroyOnLoad"
    // scene and survives.
    Ref<GameObject> loose = GameObject::Create("Loose");
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    EXPECT_FALSE(loose);
    EXPECT_TRUE(keeper->IsAlive());
    Scene* main = SceneManager::GetSceneByName("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene(), main);
    ASSERT_EQ(main->RootCount(), 2);
    EXPECT_EQ(main->GetRootGameObjects()[0]->Name(), "Manager");
    EXPECT_EQ(keeper->GetScene()->Name(), "DontDestroyOnLoad");
    // A name without a registered builder makes the load return false.
    EXPECT_FALSE(SceneManager::LoadScene("Missing"));
}

TEST_F(SceneTest, AdditiveLoadAndAsyncUnload) {
    SceneManager::LoadScene("Main");
    SceneManager::LoadScene("Round", LoadSceneMode::Additive);
    EXPECT_EQ(SceneManager::LoadedScenes().size(), 2u);
    // An additive load leaves the active scene as it was.
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Main");
    Ref<Marker> round = driver.GetWorld().FindObjectOfType<Marker>();
    EXPECT_EQ(round->Name(), "Manager") << "the first scene is searched first";
    auto op = SceneManager::UnloadSceneAsync("Round");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->IsDone());
    // The root has to be fetched before the step: the unload is still pending here, and afterwards
    // the scene lookup returns null.
    Ref<GameObject> roundRoot = SceneManager::GetSceneByName("Round")->GetRootGameObjects()[0];
    driver.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(roundRoot);
    EXPECT_EQ(SceneManager::GetSceneByName("Round"), nullptr);
}

TEST_F(SceneTest, AsyncLoadHoldsUntilActivationIsAllowed) {
    auto op = SceneManager::LoadSceneAsync("Round", LoadSceneMode::Additive);
    // The flag is cleared before the first step, so the load cannot activate in the meantime.
    op->allowSceneActivation = false;
    bool completed = false;
    op->completed = [&] { completed = true; };
    driver.StepFrames(3);
    // While activation is held back, progress stops at 0.9 and the scene cannot be found by name.
    // One step after the flag is set, the load finishes and calls completed.
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_EQ(SceneManager::GetSceneByName("Round"), nullptr);
    op->allowSceneActivation = true;
    driver.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(completed);
    EXPECT_NE(SceneManager::GetSceneByName("Round"), nullptr);
}

TEST_F(SceneTest, MessagesByNameReachActiveBehaviours) {
    GameObject* root = GameObject::Create("root");
    Marker* a = root->AddComponent<Marker>();
    GameObject* child = GameObject::Create("child");
    child->GetTransform()->SetParent(root->GetTransform());
    Marker* b = child->AddComponent<Marker>();
    // SendMessage stays on the object itself, so the child gets nothing; BroadcastMessage goes
    // down the hierarchy as well.
    EXPECT_TRUE(root->SendMessage("Ping", std::string("x")));
    EXPECT_EQ(a->messages, std::vector<std::string>{"x"});
    EXPECT_TRUE(b->messages.empty());
    EXPECT_TRUE(root->BroadcastMessage("Ping"));
    EXPECT_EQ(b->messages.size(), 1u);
    // DontRequireReceiver does not change the result: with nobody handling the name it is still
    // false.
    EXPECT_FALSE(root->SendMessage("Unknown", {}, SendMessageOptions::DontRequireReceiver));
    // An inactive child is passed over, so its count stays at 1.
    child->SetActive(false);
    root->BroadcastMessage("Ping");
    EXPECT_EQ(b->messages.size(), 1u);
}

TEST_F(SceneTest, TransformHierarchyKeepsWorldPoseOrLocalValues) {
    Transform* parent = GameObject::Create("p")->GetTransform();
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    Transform* child = GameObject::Create("c")->GetTransform();
    child->SetPosition({10, 0, 2});
    // With true the world pose is kept and the local one is computed. The child is 2 away from the
    // parent along world z, which is the parent's negative x after the turn; divided by the scale
    // of 2 that gives a local x of -1.
    child->SetParent(parent, true);
    EXPECT_NEAR(child->Position().z, 2, 1e-5);
    EXPECT_NEAR(child->LocalPosition().x, -1, 1e-5) << "turned 90 degrees about y and halved";
    Transform* other = GameObject::Create("o")->GetTransform();
    other->SetLocalPosition({1, 0, 0});
    // With false the local values are kept and the world pose changes: (1, 0, 0) is scaled to (2,
    // 0, 0), and the 90 degree turn about y takes it to z = -2.
    other->SetParent(parent, false);
    EXPECT_EQ(other->LocalPosition(), Vector3(1, 0, 0));
    EXPECT_NEAR(other->Position().z, -2, 1e-5);
    EXPECT_EQ(parent->Find("c"), child);
    EXPECT_EQ(parent->GetChild(1), other);
    other->SetSiblingIndex(0);
    EXPECT_EQ(parent->GetChild(0), other);
    parent->SetParent(child);  // a cycle is refused
    EXPECT_EQ(parent->Parent(), nullptr);
}

TEST_F(SceneTest, ComponentSearchesOverTheHierarchy) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid");
    GameObject* leaf = GameObject::Create("leaf");
    mid->GetTransform()->SetParent(root->GetTransform());
    leaf->GetTransform()->SetParent(mid->GetTransform());
    Marker* top = root->AddComponent<Marker>();
    Marker* middle = mid->AddComponent<Marker>();
    Marker* bottom = leaf->AddComponent<Marker>();
    // The search upwards begins at the object itself and goes from the nearest to the furthest;
    // the search downwards lists parents before their children.
    EXPECT_EQ(leaf->GetComponentsInParent<Marker>(), (std::vector<Marker*>{bottom, middle, top}));
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{top, middle, bottom}));
    // Deactivating the middle object also makes the leaf inactive in the hierarchy, so just the
    // top one is found unless inactive objects are asked for.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(), std::vector<Marker*>{top});
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 3u);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), top);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), top) << "inactive objects are skipped";
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(true), bottom);
}

TEST(EulerAngles, RoundTripThroughQuaternions) {
    // The angles are given within 0 to 360, so 350 has to come back as 350 and not as -10. Each x
    // lies less than 90 degrees from level, where one set of angles describes the rotation.
    const Vector3 cases[] = {{0, 0, 0}, {30, 45, 60}, {350, 10, 5}, {0, 270, 0}, {80, 200, 300}};
    for (const Vector3& e : cases) {
        const Vector3 back = Quaternion::Euler(e).EulerAngles();
        EXPECT_NEAR(back.x, e.x, 1e-3);
        EXPECT_NEAR(back.y, e.y, 1e-3);
        EXPECT_NEAR(back.z, e.z, 1e-3);
    }
    // A round trip would also pass if both conversions turned the wrong way. This fixes the
    // direction: 90 degrees about y takes forward to +x.
    const Vector3 right = Quaternion::Euler({0, 90, 0}) * Vector3::Forward();
    EXPECT_NEAR(right.x, 1, 1e-6);
}

}  // namespace
}  // namespace engine
