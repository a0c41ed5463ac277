/*
 * Pins down how four kinds of singleton are created, found, duplicated and destroyed. The
 * persistent ones keep the first instance and destroy the object of any later copy, while the
 * scene-bound one belongs to the scene "Main" and lets the last registration win. Static counters
 * in the test classes record how often OnAwake ran. Scenes are registered as builder functions
 * that run when LoadScene is called.
 */
#include <gtest/gtest.h>

#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/foundation/MonoSingleton.h"
#include "client/foundation/Singleton.h"
#include "platform/engine/HeadlessDriver.h"

namespace client {
namespace {

class AccountManager : public MonoSingleton<AccountManager> {
public:
    // Static, because the count has to cover all instances, including a copy that is already
    // destroyed. It must be zeroed before a test relies on it.
    static inline int awakes = 0;
    void OnAwake() override { ++awakes; }
};

// A marker placed beside a duplicate manager: if it is gone, the whole object was destroyed and
// not just the manager.
class Companion : public engine::Behaviour {};

class EffectPool : public MonoObjectSingleton<EffectPool> {
public:
    static inline int awakes = 0;
    void OnAwake() override { ++awakes; }
};

class PhaseManager : public MonoObjectSingletonInScene<PhaseManager> {
public:
    static inline int awakes = 0;
    void OnAwake() override { ++awakes; }
};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        AccountManager::awakes = 0;
        PhaseManager::awakes = 0;
    }
    engine::HeadlessDriver driver;
};

TEST_F(SingletonTest, PersistentInstanceIsMadeOnceUnderItsTypeName) {
    // Must come before the first Instance call, and holds only if no instance from an earlier test
    // outlives that test's driver.
    EXPECT_EQ(AccountManager::Instance_noneCreate(), nullptr);
    AccountManager* first = AccountManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "_AccountManager");
    EXPECT_EQ(AccountManager::awakes, 1);
    EXPECT_EQ(AccountManager::Instance(), first);
    EXPECT_EQ(AccountManager::Instance_noneCreate(), first);
    EXPECT_EQ(first->GetGameObject()->GetScene()->Name(), "DontDestroyOnLoad");
}

TEST_F(SingletonTest, LaterDuplicateDestroysItsWholeObjectWithoutOnAwake) {
    AccountManager* first = AccountManager::Instance();
    engine::SceneManager::Register("Lobby", [](engine::Scene&) {
        engine::GameObject* copy = engine::GameObject::Create("AccountCopy");
        // Added before the manager, since adding the duplicate manager destroys the object on the
        // spot.
        copy->AddComponent<Companion>();
        copy->AddComponent<AccountManager>();
    });
    engine::SceneManager::LoadScene("Lobby");
    EXPECT_EQ(AccountManager::awakes, 1);
    EXPECT_EQ(AccountManager::Instance(), first);
    // No frame is stepped before this check, so a destruction put off to the end of the frame
    // would fail it.
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Lobby")->RootCount(), 0)
        << "the copy's object went at once";
    EXPECT_EQ(driver.GetWorld().FindObjectOfType<Companion>(), nullptr);
    EXPECT_TRUE(first->IsAlive()) << "the first instance survives the single load";
}

TEST_F(SingletonTest, ObjectSingletonHasThePersistentLifetime) {
    EffectPool::awakes = 0;
    EffectPool* pool = EffectPool::Instance();
    EXPECT_EQ(pool->Name(), "_EffectPool");
    engine::GameObject* copy = engine::GameObject::Create("copy");
    // The reference is taken beforehand because the raw pointer cannot tell whether the object has
    // died.
    engine::Ref<engine::GameObject> copyRef = copy;
    EXPECT_EQ(copy->AddComponent<EffectPool>(), nullptr)
        << "the copy's object is gone before AddComponent returns";
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(EffectPool::awakes, 1);
    EXPECT_EQ(pool->_transform(), pool->GetTransform()) << "it has the component base's caches";
}

TEST_F(SingletonTest, PersistentInstanceFoundInAScene) {
    engine::GameObject* placed = engine::GameObject::Create("Placed");
    AccountManager* manager = placed->AddComponent<AccountManager>();
    // Instance adopts the component that was placed by hand and does not make a second one, so
    // OnAwake has run only once.
    EXPECT_EQ(AccountManager::Instance(), manager);
    EXPECT_EQ(AccountManager::awakes, 1);
}

class SceneSingletonTest : public SingletonTest {
protected:
    // "Main" with a UI root holding one manager and a plain root holding another.
    void LoadMain(bool inspectDuringLoad) {
        // The UI root is built first and "Managers" second. The tests depend on this order,
        // because creation callbacks follow the order of the roots.
        engine::SceneManager::Register("Main", [this, inspectDuringLoad](engine::Scene&) {
            engine::GameObject* ui = engine::GameObject::Create("UI Root");
            uiManager = ui->AddComponent<PhaseManager>();
            engine::GameObject* managers = engine::GameObject::Create("Managers");
            engine::GameObject* child = engine::GameObject::Create("Phase");
            child->GetTransform()->SetParent(managers->GetTransform());
            plainManager = child->AddComponent<PhaseManager>();
            // While the builder runs, no creation callback has registered anything, so Instance
            // has to search the scene.
            if (inspectDuringLoad) foundBeforeCreation = PhaseManager::Instance();
        });
        engine::SceneManager::LoadScene("Main");
    }
    // Loading "Main" again replaces these objects; references notice the loss where raw pointers
    // would dangle.
    engine::Ref<PhaseManager> uiManager, plainManager, foundBeforeCreation;
};

TEST_F(SceneSingletonTest, BeforeCreationTheLookupSkipsUIRoots) {
    LoadMain(true);
    EXPECT_EQ(foundBeforeCreation.Get(), plainManager.Get());
    // Both creation callbacks ran afterwards, in root order: the last one registered wins.
    EXPECT_EQ(PhaseManager::awakes, 2);
    // The UI manager registers first and the plain one overwrites it. Swapping the two roots in
    // LoadMain would change the winner.
    EXPECT_EQ(PhaseManager::Instance(), plainManager.Get());
}

TEST_F(SceneSingletonTest, UnderAUIRootOnlyItsOwnCreationRegistersIt) {
    engine::SceneManager::Register("Main", [](engine::Scene&) {
        engine::GameObject* ui = engine::GameObject::Create("PopupUI");
        // Deactivated before the component is added, which holds back its creation callback. Until
        // then only the scene search could find it, and that skips UI roots.
        ui->SetActive(false);
        ui->AddComponent<PhaseManager>();
    });
    engine::SceneManager::LoadScene("Main");
    EXPECT_EQ(PhaseManager::Instance(), nullptr);
    engine::GameObject* ui = engine::SceneManager::GetSceneByName("Main")->GetRootGameObjects()[0];
    ui->SetActive(true);
    EXPECT_EQ(PhaseManager::Instance(), ui->GetComponent<PhaseManager>());
}

TEST_F(SceneSingletonTest, DestroyedRegistrationIsLookedUpAgain) {
    LoadMain(false);
    // This destroys the registered instance. The manager under the UI root is still alive, but the
    // new search does not return it.
    engine::Object::DestroyImmediate(plainManager->GetGameObject());
    EXPECT_EQ(PhaseManager::Instance(), nullptr) << "only a UI root is left";
    LoadMain(false);
    EXPECT_EQ(PhaseManager::Instance(), plainManager.Get());
    engine::SceneManager::Register("Other", [](engine::Scene&) {});
    engine::SceneManager::LoadScene("Other");
    // The lookup is tied to the scene "Main", so replacing that scene leaves nothing to find.
    EXPECT_EQ(PhaseManager::Instance(), nullptr) << "no scene Main is loaded";
}

TEST_F(SingletonTest, PlainSingletonIsMadeOnFirstUse) {
    // A type local to this test, so no other code can have made its singleton before the null
    // check.
    struct RankingManager {
        int value = 7;
    };
    EXPECT_EQ(Singleton<RankingManager>::Instance_noneCreate(), nullptr);
    RankingManager* r = Singleton<RankingManager>::Instance();
    EXPECT_EQ(r->value, 7);
    EXPECT_EQ(Singleton<RankingManager>::Instance(), r);
}

class Cached : public MonoBehaviourObject {};

TEST_F(SingletonTest, DestroyedCacheIsFetchedAgain) {
    engine::GameObject* go = engine::GameObject::Create("cached");
    Cached* c = go->AddComponent<Cached>();
    // Asking before a body exists must not store "none" for good: the body added next has to be
    // found.
    EXPECT_EQ(c->_rigidbody(), nullptr);
    engine::Rigidbody* first = go->AddComponent<engine::Rigidbody>();
    EXPECT_EQ(c->_rigidbody(), first) << "an empty cache asks again";
    engine::Object::DestroyImmediate(first);
    // The cache still refers to the destroyed body here, so a check for mere emptiness would hand
    // out the dead one.
    engine::Rigidbody* second = go->AddComponent<engine::Rigidbody>();
    EXPECT_EQ(c->_rigidbody(), second) << "a destroyed cache asks again";
    go->AddComponent<engine::BoxCollider>();
    EXPECT_NE(c->_collider(), nullptr);
    EXPECT_EQ(c->_animation(), nullptr);
    // With an argument the accessor sets the value, and the change is read back from the transform
    // to show that it is not just held in the component.
    c->_position({1, 2, 3});
    EXPECT_EQ(go->GetTransform()->Position(), engine::Vector3(1, 2, 3));
    c->_locarRotation(engine::Quaternion::Euler({0, 90, 0}));
    EXPECT_EQ(c->_localrotation(), go->GetTransform()->LocalRotation());
    c->SetActive(false);
    EXPECT_FALSE(c->_activeSelf());
}

}  // namespace
}  // namespace client
