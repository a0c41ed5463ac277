/*
 * Checks the effect pool: how a show takes a hidden instance or clones a template, where it is
 * placed, when it hides again and what hiding resets. The fixture loads a scene with a list of
 * templates indexed by kind, an audio manager and a camera that follows one entity. A test adjusts
 * a template first, then shows effects and steps the headless driver, which moves life times,
 * particles and sound along. Template changes have to come before the first show of a kind,
 * because instances are cloned from it then. Skill effects take another path: they are made by
 * name through a callback and pooled by that name.
 */
#include "client/presentation/EffectManager.h"

#include <gtest/gtest.h>

#include <set>

#include "client/presentation/AudioManager.h"
#include "client/presentation/CameraManager.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "simulation/Enums.h"

namespace client {
namespace {

using engine::Quaternion;
using engine::Vector3;
using sim::QEffectTypes;
using sim::QSkillTypes;
using Effect = EffectManager::Effect;

constexpr int kTemplates = 30;  // kinds 0 to 29 have a template, the rest do not
const lockstep::EntityRef kWatched{1, 1};
const lockstep::EntityRef kOther{2, 1};

// Five seconds is longer than the sound test runs, so a clip started once still counts as playing
// at its last check.
AudioClipPtr Sound(const std::string& name) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->length = 5;
    return clip;
}

// The scene "Main" with the effect pool and its templates (inactive, under one root), the audio
// manager with a 3D template, and the camera following kWatched.
class EffectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The builder runs only inside LoadScene and fills the fixture's pointers through the
        // captured `this`, so none of them may be used before that call.
        engine::SceneManager::Register("Main", [this](engine::Scene&) {
            effects = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
            engine::GameObject* root = engine::GameObject::Create("EffectTemplates");
            // The inactive root keeps the templates from running or being drawn, while each
            // template's own active flag stays on.
            root->SetActive(false);
            for (int i = 0; i < kTemplates; ++i) {
                engine::GameObject* go = engine::GameObject::Create("Effect" + std::to_string(i));
                go->GetTransform()->SetParent(root->GetTransform(), false);
                auto* life = go->AddComponent<EffectLifeTime>();
                // The place in the list is the kind's number, which Template relies on, so
                // templates go in by rising number and without gaps.
                effects->m_Effects.emplace_back(life);
            }
            audio = engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
            auto* base = engine::GameObject::Create("Effect3D");
            base->AddComponent<engine::AudioSource>()->playOnAwake = false;
            audio->m_baseEffectSound3D = base;
            camera = engine::GameObject::Create("CameraRig")->AddComponent<CameraManager>();
        });
        ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
        camera->matchSource = std::make_shared<ICameraMatchSource>();
        watchedView = engine::GameObject::Create("Watched")->AddComponent<Watched>();
        camera->SetTarget(watchedView);
        // The sound test depends on kWatched being the followed entity; if this were false, its
        // effects would be treated like anyone else's and that test would fail for a confusing
        // reason.
        ASSERT_TRUE(camera->IsTarget(kWatched));
    }
    // The time scale is static and outlives a test, so one that ends with it at 0 would leave the
    // next test's game time frozen.
    void TearDown() override { engine::Time::SetTimeScale(1); }

    // Returns the template itself, not an instance: a change reaches only instances cloned
    // afterwards. A kind number past the end of the list throws from `at`.
    EffectLifeTime* Template(QEffectTypes type) {
        return effects->m_Effects.at(static_cast<std::size_t>(type)).Get();
    }
    // Counts hidden instances as well as shown ones. Pool gives null for a kind that nothing was
    // made for yet, which counts as 0.
    std::size_t PoolSize(QEffectTypes type) const {
        const auto* pool = effects->Pool(type);
        return pool ? pool->size() : 0;
    }
    // The handle is tested first, because it reads as none once its object is destroyed.
    // ActiveSelf looks at the object's own flag, so an inactive parent would not make an effect
    // count as hidden.
    bool Shown(const Effect& e) const { return e && e->GetGameObject()->ActiveSelf(); }
    // Adds particles to a template, so it has to run before the first show of that kind. The fixed
    // seed and rate make the emission repeatable from run to run.
    engine::ParticleSystem* AddParticles(EffectLifeTime* life) {
        auto* ps = life->GetGameObject()->AddComponent<engine::ParticleSystem>();
        ps->rateOverTime = 50;
        ps->randomSeed = 7;
        life->GetGameObject()->AddComponent<engine::ParticleSystemRenderer>();
        return ps;
    }

    // The smallest possible camera target: it exists only to tell the camera which entity is being
    // followed.
    struct Watched : engine::Behaviour, ICameraTarget {
        lockstep::EntityRef CameraEntity() const override { return kWatched; }
        std::uint8_t CameraRoomID() const override { return 1; }
    };

    // Declared first, so it is built before the other members and destroyed after them. The raw
    // pointers below refer to objects in its world and own nothing.
    engine::HeadlessDriver driver;
    EffectManager* effects = nullptr;
    AudioManager* audio = nullptr;
    CameraManager* camera = nullptr;
    Watched* watchedView = nullptr;
};

TEST_F(EffectFixture, KindsWithoutATemplateGiveNoneAndCreateNothing) {
    // Three ways to have no template: the None kind, the first number past the list (30) and a
    // named kind that has none. The check after the loop shows that the last number in the list,
    // 29, still works.
    for (QEffectTypes type :
         {QEffectTypes::None, static_cast<QEffectTypes>(kTemplates), QEffectTypes::PlayerDead}) {
        EXPECT_FALSE(effects->ShowEffect(type, Vector3{}, kOther, 0, true)) << static_cast<int>(type);
        EXPECT_EQ(effects->Pool(type), nullptr);
    }
    EXPECT_TRUE(effects->ShowEffect(static_cast<QEffectTypes>(kTemplates - 1), Vector3{}, kOther, 0, true));
}

TEST_F(EffectFixture, ARoomThatIsNotDrawnTakesNothingFromThePool) {
    // Only room 2 passes, so a show for room 3 must be refused before an instance is taken or
    // made. Room 0 gets through although the callback would return false for it.
    effects->isRenderRoom = [](std::uint8_t room) { return room == 2; };
    EXPECT_FALSE(effects->ShowEffect(QEffectTypes::Hit, Vector3{}, kOther, 3, true));
    EXPECT_EQ(PoolSize(QEffectTypes::Hit), 0u) << "no instance made for a hidden room";
    EXPECT_TRUE(effects->ShowEffect(QEffectTypes::Hit, Vector3{}, kOther, 2, true));
    EXPECT_TRUE(effects->ShowEffect(QEffectTypes::Hit, Vector3{}, kOther, 0, true))
        << "room 0 is never checked";
    EXPECT_EQ(PoolSize(QEffectTypes::Hit), 2u);
    // With a kind alone, DisableEffect hides every shown instance of it: two are up here, and
    // IsShowEffect reads false below. That leaves free instances in the pool, so the next refusal
    // is tested against reuse as well as creation.
    effects->DisableEffect(QEffectTypes::Hit);
    EXPECT_FALSE(effects->ShowEffect(QEffectTypes::Hit, Vector3{}, kOther, 3, true));
    EXPECT_FALSE(effects->IsShowEffect(QEffectTypes::Hit))
        << "a hidden instance is not shown for a hidden room";
}

TEST_F(EffectFixture, InstancesAreReusedInCreationOrder) {
    // Half a second, so both instances have run out by the end of the one-second run below.
    Template(QEffectTypes::Jump)->m_LifeTime = 0.5f;
    const Effect first = effects->ShowEffect(QEffectTypes::Jump, Vector3{1, 0, 0}, kOther, 0, true);
    const Effect second = effects->ShowEffect(QEffectTypes::Jump, Vector3{2, 0, 0}, kOther, 0, true);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get()) << "two at once are two instances";
    EXPECT_EQ(first->GetGameObject()->Name(), "Effect1(Clone)");
    EXPECT_EQ(first->GetTransform()->Parent(), effects->GetTransform());
    driver.RunFor(1);
    EXPECT_FALSE(Shown(first));
    EXPECT_FALSE(Shown(second));
    EXPECT_EQ(first->GetTransform()->LocalPosition(), Vector3{}) << "parked at rest under the manager";
    // Both instances are hidden now and the search starts at the front of the pool, so the oldest
    // comes back first. The first two shows use up the free ones, and the third has to clone.
    EXPECT_EQ(effects->ShowEffect(QEffectTypes::Jump, Vector3{}, kOther, 0, true).Get(), first.Get());
    EXPECT_EQ(effects->ShowEffect(QEffectTypes::Jump, Vector3{}, kOther, 0, true).Get(), second.Get());
    EXPECT_EQ(PoolSize(QEffectTypes::Jump), 2u);
    EXPECT_NE(effects->ShowEffect(QEffectTypes::Jump, Vector3{}, kOther, 0, true).Get(), nullptr);
    EXPECT_EQ(PoolSize(QEffectTypes::Jump), 3u) << "grows by one when every instance is shown";
}

TEST_F(EffectFixture, LifeTimesCountInRealTimeEvenWhileThePauseHoldsTheGame) {
    Template(QEffectTypes::Stun)->m_LifeTime = 2;
    Template(QEffectTypes::Die)->m_LifeTime = -1;
    // With game time stopped, a life time counted in scaled seconds would never run out, so the
    // hiding below proves that real time is used.
    engine::Time::SetTimeScale(0);
    const Effect timed = effects->ShowEffect(QEffectTypes::Stun, Vector3{}, kOther, 0, true);
    const Effect lasting = effects->ShowEffect(QEffectTypes::Die, Vector3{}, kOther, 0, true);
    driver.Step();  // the first shown frame arms the deadline
    // Counted from the arming frame, 1.95 s is just short of the 2 s life time, and the 0.1 s
    // added below brings it to 2.05, just past it.
    driver.RunFor(1.95);
    EXPECT_TRUE(Shown(timed));
    driver.RunFor(0.1);
    EXPECT_FALSE(Shown(timed)) << "more than 2 s of real time after the first shown frame";
    EXPECT_FLOAT_EQ(timed->LifeTime(), 2) << "the template's life time is back";
    driver.RunFor(30);
    EXPECT_TRUE(Shown(lasting)) << "a negative life time lasts until hidden";
    effects->DisableEffect(lasting.Get());
    EXPECT_FALSE(Shown(lasting));
}

TEST_F(EffectFixture, ALifeTimeSetForOneShowingIsForgottenWhenHidden) {
    const Effect e = effects->ShowEffect(QEffectTypes::AttackReady, Vector3{}, kOther, 0, true);
    // Applies to the instance, not the template. Without it the instance would stay up, since the
    // template was left at its lasting life time of -1.
    e->SetLifeTime(0.3f, false, false);
    driver.RunFor(0.4);
    EXPECT_FALSE(Shown(e));
    const Effect again = effects->ShowEffect(QEffectTypes::AttackReady, Vector3{}, kOther, 0, true);
    ASSERT_EQ(again.Get(), e.Get());
    // More than three times the 0.3 s set earlier, so an override that survived the hiding would
    // show up here.
    driver.RunFor(1);
    EXPECT_TRUE(Shown(again)) << "the template's -1 applies again";
}

TEST_F(EffectFixture, ParticlesMoveWhilePausedAndRestartOnceTheGameGoesOn) {
    EffectLifeTime* life = Template(QEffectTypes::Water);
    AddParticles(life);
    const Effect e = effects->ShowEffect(QEffectTypes::Water, Vector3{}, kOther, 0, true);
    ASSERT_EQ(e->ParticleSystems().size(), 1u) << "the object's own system, listed once";
    engine::ParticleSystem* ps = e->ParticleSystems()[0].Get();
    // A few frames at normal speed first, so that the pause meets a system that is already
    // running.
    driver.StepFrames(5);
    engine::Time::SetTimeScale(0);
    // One paused frame goes by before the baseline is taken, so the change from scaled to unscaled
    // play is not part of the measurement.
    driver.Step();
    const float before = ps->time();
    const int count = ps->particleCount();
    driver.StepFrames(30);
    EXPECT_TRUE(e->IsUntimeScalePlay());
    // Thirty frames at 60 per second are 0.5 s, while scaled time adds 0. The tolerance is a
    // little over one frame (about 0.017 s).
    EXPECT_NEAR(ps->time() - before, 30.0f / 60, 0.02f) << "advanced by the unscaled frame time";
    // At 50 particles a second, half a second emits about 25 new ones.
    EXPECT_GT(ps->particleCount(), count);
    engine::Time::SetTimeScale(1);
    driver.Step();
    EXPECT_FALSE(e->IsUntimeScalePlay());
    EXPECT_TRUE(ps->isPlaying()) << "played again";
}

TEST_F(EffectFixture, TheWatchedPlayersEffectsSoundFlatOthersPositionally) {
    const AudioClipPtr clip = Sound("whoosh");
    for (QEffectTypes type : {QEffectTypes::TeleportStart, QEffectTypes::TeleportEnd}) {
        // Both kinds get the same clip and differ only in this flag, so a difference in how they
        // sound comes from the flag alone.
        Template(type)->m_Is3DSound = type == QEffectTypes::TeleportStart;
        Template(type)->m_AudioClip = {clip};
    }
    // Counts the flat sources that are playing at the moment of the call; earlier clips last long
    // enough to stay in the count, so the expected number adds up over the test.
    auto flat = [this] {
        int n = 0;
        for (const auto& s : audio->EffectSources())
            n += s.src->isPlaying();
        return n;
    };
    // Gives the first positional source that is playing, or null. It searches anew on each call,
    // so the result follows the frames stepped in between.
    auto positional = [this]() -> engine::AudioSource* {
        for (const auto& s : audio->Effect3DSources())
            if (s.src->isPlaying()) return s.src.Get();
        return nullptr;
    };
    // The kind asks for 3D sound, but the entity is the one the camera follows, so the clip must
    // come out flat. The same kind shown for kOther below goes to a positional source at the
    // effect's place.
    effects->ShowEffect(QEffectTypes::TeleportStart, Vector3{4, 0, 4}, kWatched, 0, true);
    driver.Step();
    EXPECT_EQ(flat(), 1);
    EXPECT_EQ(positional(), nullptr);
    effects->ShowEffect(QEffectTypes::TeleportStart, Vector3{9, 1, 9}, kOther, 0, true);
    driver.Step();
    ASSERT_NE(positional(), nullptr);
    EXPECT_FLOAT_EQ(positional()->maxDistance, 80);
    EXPECT_FLOAT_EQ(positional()->minDistance, 1);
    EXPECT_EQ(positional()->GetTransform()->Position(), Vector3(9, 1, 9));
    effects->ShowEffect(QEffectTypes::TeleportEnd, Vector3{9, 1, 9}, kOther, 0, true);
    driver.Step();
    // One from the watched player's TeleportStart, still playing, and one from this TeleportEnd.
    EXPECT_EQ(flat(), 2) << "an effect without 3D sound is flat for everyone";
    driver.StepFrames(10);
    EXPECT_EQ(flat(), 2) << "the clips play once per showing";
    effects->ShowEffect(QEffectTypes::TeleportEnd, Vector3{}, kOther, 0, false);
    driver.Step();
    EXPECT_EQ(flat(), 2) << "shown without sound";
}

TEST_F(EffectFixture, TheSoundFlagCarriesOverThroughShowsThatLeaveItAlone) {
    const Effect silent = effects->ShowEffect(QEffectTypes::Walk, Vector3{}, kOther, 0, false);
    effects->DisableEffect(silent.Get());
    // This form has no sound flag, so the instance keeps the `false` of its previous show. Hiding
    // does not reset that flag, whereas it does reset the scale and the life time.
    const Effect again = effects->ShowEffect(QEffectTypes::Walk, nullptr, Vector3{}, Quaternion{}, kOther, 0);
    ASSERT_EQ(again.Get(), silent.Get());
    EXPECT_FALSE(again->IsEffectShowPlayAudio());
}

TEST_F(EffectFixture, EachShowPlacesTheInstanceAsItsFormSays) {
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    holder->GetTransform()->SetPosition({10, 0, 0});
    // The parent's turn of 90 degrees is what tells the two rotation readings apart. With `turn`
    // at 45, a world rotation ends at 45 and a local one at 90 + 45 = 135.
    holder->GetTransform()->SetEulerAngles({0, 90, 0});
    engine::Transform* parent = holder->GetTransform();
    const Quaternion turn = Quaternion::Euler({0, 45, 0});

    Effect e = effects->ShowEffect(QEffectTypes::Run, parent, kOther, 0, true);
    EXPECT_EQ(e->GetTransform()->Parent(), parent);
    EXPECT_EQ(e->GetTransform()->LocalPosition(), Vector3{});
    EXPECT_EQ(e->TargetEntity(), kOther);
    EXPECT_EQ(e->GetTransform()->LocalScale(), Vector3::One());

    // The position is relative to the parent, but the rotation is set in world space, so the
    // holder's own turn does not add to it.
    e = effects->ShowEffect(QEffectTypes::Revival, parent, Vector3{0, 2, 0}, Vector3{3, 3, 3}, turn, kOther,
                            0);
    EXPECT_EQ(e->GetTransform()->LocalPosition(), Vector3(0, 2, 0));
    EXPECT_NEAR(e->GetTransform()->EulerAngles().y, 45, 0.01f) << "a world rotation";
    EXPECT_EQ(e->Scale(), Vector3(3, 3, 3));

    // Leaving out the scale selects another overload, and with it the rotation becomes local.
    // Adding or dropping that one argument at a call therefore also changes the direction the
    // effect faces.
    e = effects->ShowEffect(QEffectTypes::JewelAcquire, parent, Vector3{0, 1, 0}, turn, kOther, 0);
    EXPECT_NEAR(e->GetTransform()->EulerAngles().y, 135, 0.01f) << "a local rotation";

    // The leading number is the volume. This form names no parent, so the instance stays under the
    // manager and the position is taken in world space. It also switches the sound on.
    e = effects->ShowEffect(QEffectTypes::StepOn, 0.4f, Vector3{2, 2, 2}, Vector3{5, 6, 7}, kOther, 0);
    EXPECT_EQ(e->GetTransform()->Parent(), effects->GetTransform()) << "the parent is not changed";
    EXPECT_EQ(e->GetTransform()->Position(), Vector3(5, 6, 7));
    EXPECT_FLOAT_EQ(e->Volume(), 0.4f);
    EXPECT_TRUE(e->IsEffectShowPlayAudio());

    effects->DisableEffect(QEffectTypes::Revival);
    // Takes the same pooled instance that was shown at scale 3 above, so a scale of one can only
    // come from the reset on hiding.
    e = effects->ShowEffect(QEffectTypes::Revival, Vector3{1, 1, 1}, kOther, 0, true);
    EXPECT_EQ(e->Scale(), Vector3::One()) << "hiding reset the scale";
}

TEST_F(EffectFixture, DisablingByParentOrEntityHidesOneAndWithoutOneTheFirst) {
    engine::Transform* a = engine::GameObject::Create("A")->GetTransform();
    const Effect first = effects->ShowEffect(QEffectTypes::Hit, Vector3{}, kOther, 0, true);
    const Effect second = effects->ShowEffect(QEffectTypes::Hit, a, kWatched, 0, true);
    const Effect third = effects->ShowEffect(QEffectTypes::Hit, a, kWatched, 0, true);
    // The pool order is first, second, third. Both the second and the third belong to kWatched,
    // and the search stops at the earlier one.
    effects->DisableEffect(QEffectTypes::Hit, kWatched);
    EXPECT_TRUE(Shown(first));
    EXPECT_FALSE(Shown(second));
    EXPECT_TRUE(Shown(third)) << "only one";
    // Hiding put the second instance back under the manager, so the third is the only one left
    // below `a`.
    effects->DisableEffect(QEffectTypes::Hit, a);
    EXPECT_FALSE(Shown(third));
    // None matches no particular entity but stands for the front of the pool, which is the first
    // instance.
    effects->DisableEffect(QEffectTypes::Hit, lockstep::EntityRef::None);
    EXPECT_FALSE(Shown(first));
    effects->ShowEffect(QEffectTypes::Hit, Vector3{}, kOther, 0, true);  // takes the first again
    // This is the second instance again, the next free one in pool order. The pool now reads:
    // first shown, second shown as `fourth`, third hidden.
    const Effect fourth = effects->ShowEffect(QEffectTypes::Hit, Vector3{}, kOther, 0, true);
    effects->DisableEffect(first.Get());
    // The cast selects the form that takes a parent. A null parent means the front of the pool
    // whether or not that instance is shown, so the call uses itself up on the hidden first one
    // and does not look further.
    effects->DisableEffect(QEffectTypes::Hit, static_cast<engine::Transform*>(nullptr));
    EXPECT_TRUE(Shown(fourth)) << "the first in the pool was already hidden, and it is the one hit";
}

TEST_F(EffectFixture, PreloadIsSilentOffScreenAndParksTheNextFrame) {
    // Gives the preload something it could play; with no clip on the template, the silence checked
    // at the end would prove nothing.
    Template(QEffectTypes::Die)->m_AudioClip = {Sound("die")};
    // Jump is pooled and shown before the preload, which must then neither add a second instance
    // nor hide this one.
    effects->ShowEffect(QEffectTypes::Jump, Vector3{}, kOther, 0, true);
    effects->PreLoadEffect();
    EXPECT_TRUE(effects->IsPreLoading());
    for (int i = 0; i < kTemplates; ++i)
        ASSERT_EQ(PoolSize(static_cast<QEffectTypes>(i)), 1u) << i;
    // A kind that was not pooled before, so its single instance was made by the preload: active,
    // but placed at the hiding position until the next frame parks it.
    const Effect die = (*effects->Pool(QEffectTypes::Die))[0];
    EXPECT_TRUE(Shown(die));
    EXPECT_EQ(die->GetTransform()->Position(), effects->m_HidePosition);
    driver.Step();
    EXPECT_FALSE(Shown(die));
    EXPECT_FALSE(effects->IsPreLoading());
    EXPECT_TRUE(effects->IsShowEffect(QEffectTypes::Jump)) << "an already pooled kind is left alone";
    // The null audio device records each play, so an empty list covers flat and positional sound
    // alike.
    EXPECT_TRUE(driver.GetWorld().GetAudio().Null().Plays().empty()) << "no sound";
}

TEST_F(EffectFixture, ClearLeavesNoHolderWithADestroyedInstance) {
    const Effect held = effects->ShowEffect(QEffectTypes::Hit, Vector3{}, kOther, 0, true);
    const Effect skill = effects->ShowEffect(QEffectTypes::Stun, Vector3{}, kOther, 0, true);
    ASSERT_TRUE(held && skill);
    effects->Clear();
    // No frame has passed since Clear, so the handle must notice the loss by itself and not wait
    // for the end of a frame.
    EXPECT_FALSE(held) << "the handle reads as none at once";
    EXPECT_EQ(held.Get(), nullptr);
    EXPECT_EQ(effects->Pool(QEffectTypes::Hit), nullptr);
    EXPECT_EQ(effects->m_Effects.size(), static_cast<std::size_t>(kTemplates)) << "the templates stay";
    // Get returns null here, so this is a call without an instance, which has to do nothing. Code
    // that kept a handle across Clear may end up making it.
    effects->DisableEffect(held.Get());
    // Lets frames pass after the destruction, so anything still holding an old instance would
    // touch it before the kind is shown again.
    driver.StepFrames(2);
    EXPECT_TRUE(effects->ShowEffect(QEffectTypes::Hit, Vector3{}, kOther, 0, true));
}

TEST_F(EffectFixture, SkillEffectsFallBackToTheBaseNameFromLevelTwo) {
    std::vector<std::string> asked;
    // Stands in for loading by name and records each request, so the order of the attempts can be
    // checked. It makes objects only for "Dash" and "Bare", and "Bare" gets no EffectLifeTime.
    effects->instantiateSkillEffect = [&asked](const std::string& name) -> engine::GameObject* {
        asked.push_back(name);
        if (name != "Dash" && name != "Bare") return nullptr;
        engine::GameObject* go = engine::GameObject::Create(name);
        if (name == "Dash") go->AddComponent<EffectLifeTime>();
        go->AddComponent<engine::ParticleSystemRenderer>()->sortingOrder = 5;
        return go;
    };
    // "Dash_3" yields nothing, so the level suffix is cut off and "Dash" is asked for next. The
    // instance still keeps the full name, which later reuse depends on.
    const Effect level3 = effects->ShowEffect(QSkillTypes::Dash, 3, "Dash_3", Vector3{}, kOther, 0, true);
    ASSERT_TRUE(level3);
    EXPECT_EQ(level3->GetGameObject()->Name(), "Dash_3") << "it carries the requested name";
    EXPECT_EQ(asked, (std::vector<std::string>{"Dash_3", "Dash"}));
    // The callback set 5, and the pool overwrote it. Ordinary effects differ: there a sorting
    // order other than 0 is kept.
    EXPECT_EQ(level3->GetGameObject()->GetComponent<engine::ParticleSystemRenderer>()->sortingOrder, 1);
    effects->DisableEffect(QSkillTypes::Dash, lockstep::EntityRef::None);
    EXPECT_FALSE(Shown(level3));
    // The hidden "Dash_3" is free and came from the same base object, yet a new instance is made
    // because the names differ.
    const Effect level2 = effects->ShowEffect(QSkillTypes::Dash, 2, "Dash_2", Vector3{}, kOther, 0, true);
    ASSERT_TRUE(level2);
    EXPECT_NE(level2.Get(), level3.Get()) << "reused only for the same full name";
    EXPECT_EQ(effects->ShowEffect(QSkillTypes::Dash, 3, "Dash_3", Vector3{}, kOther, 0, true).Get(),
              level3.Get());
    // The callback would supply "Dash", so the refusal shows that level 1 never tries the base
    // name.
    EXPECT_FALSE(effects->ShowEffect(QSkillTypes::Dash, 1, "Dash_1", Vector3{}, kOther, 0, true))
        << "level 1";
    EXPECT_FALSE(effects->ShowEffect(QSkillTypes::Dash, 3, "_3", Vector3{}, kOther, 0, true))
        << "nothing to cut at";
    EXPECT_FALSE(effects->ShowEffect(QSkillTypes::Dash, 3, "", Vector3{}, kOther, 0, true));
    // The fallback to "Bare" does return an object, but without an EffectLifeTime it cannot be
    // used as an effect.
    EXPECT_FALSE(effects->ShowEffect(QSkillTypes::Pull, 3, "Bare_3", Vector3{}, kOther, 0, true))
        << "a template without a life-time component";
    // Only "Dash_3" and "Dash_2" were added; the refused Dash requests left nothing in the pool.
    EXPECT_EQ(effects->Pool(QSkillTypes::Dash)->size(), 2u);
}

TEST_F(EffectFixture, OrdinaryInstancesKeepASetSortingOrder) {
    EffectLifeTime* life = Template(QEffectTypes::BallSpawnSpot);
    life->GetGameObject()->AddComponent<engine::ParticleSystemRenderer>()->sortingOrder = 4;
    engine::GameObject* child = engine::GameObject::Create("Child");
    child->GetTransform()->SetParent(life->GetTransform(), false);
    // The child is inactive and its renderer keeps the default order of 0. That covers the search
    // through inactive children as well as the raising of 0 to 1.
    child->SetActive(false);
    child->AddComponent<engine::ParticleSystemRenderer>();
    const Effect e = effects->ShowEffect(QEffectTypes::BallSpawnSpot, Vector3{}, kOther, 0, true);
    const auto renderers = e->GetGameObject()->GetComponentsInChildren<engine::ParticleSystemRenderer>(true);
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[0]->sortingOrder, 4);
    EXPECT_EQ(renderers[1]->sortingOrder, 1) << "an inactive child's 0 becomes 1";
}

TEST_F(EffectFixture, EffectEventsFollowTheirPlayerOrStandInTheWorld) {
    engine::Transform* view = engine::GameObject::Create("View")->GetTransform();
    view->SetPosition({3, 0, 3});
    // Knows a view only for kWatched. An empty result means that the entity has nothing an effect
    // could be attached to.
    effects->findRunPlayer = [view](lockstep::EntityRef e) -> std::optional<EffectManager::EffectOwner> {
        if (e != kWatched) return std::nullopt;
        return EffectManager::EffectOwner{view, std::nullopt, 1};
    };
    sim::EventEffectEvent follow;
    follow.Type = QEffectTypes::Hit;
    follow.TargetEntity = kWatched;
    follow.IsFollow = true;
    // Read as an offset from the view when following, and as a world position otherwise. The view
    // stands at {3, 0, 3}, so taking the offset for a world position would give a local {-3, 2,
    // -3}.
    follow.TargetPos =
        lockstep::FPVector3(lockstep::FP::FromInt(0), lockstep::FP::FromInt(2), lockstep::FP::FromInt(0));
    effects->OnEffectEvent(follow);
    ASSERT_TRUE(effects->IsShowEffect(QEffectTypes::Hit));
    const Effect shown = (*effects->Pool(QEffectTypes::Hit))[0];
    EXPECT_EQ(shown->GetTransform()->Parent(), view);
    EXPECT_EQ(shown->GetTransform()->LocalPosition(), Vector3(0, 2, 0));
    // Still a following event, but findRunPlayer returns nothing for this entity, so the event is
    // dropped and does not fall back to a place in the world.
    follow.TargetEntity = kOther;
    effects->OnEffectEvent(follow);
    EXPECT_EQ(PoolSize(QEffectTypes::Hit), 1u) << "no view to follow: nothing";
    // Copies the event with kOther still in it: standing in the world needs no view, so the entity
    // that was refused above now gets its effect.
    sim::EventEffectEvent still = follow;
    still.IsFollow = false;
    still.Type = QEffectTypes::Die;
    effects->OnEffectEvent(still);
    ASSERT_TRUE(effects->IsShowEffect(QEffectTypes::Die));
    EXPECT_EQ((*effects->Pool(QEffectTypes::Die))[0]->GetTransform()->Position(), Vector3(0, 2, 0));
    sim::EventSkillEffectEvent skill;
    skill.Type = QSkillTypes::Teleport;
    skill.UseEntity = kWatched;
    effects->OnSkillEffect(skill);
    EXPECT_EQ(effects->Pool(QSkillTypes::Teleport), nullptr) << "without skill info nothing shows";
}

TEST_F(EffectFixture, EventsReachThePoolThroughTheDispatcher) {
    lockstep::EventDispatcher events;
    // From here on the dispatcher calls into the effect manager, so the manager has to unsubscribe
    // before it goes away.
    effects->Subscribe(events);
    lockstep::EventQueue queue;
    auto* e = queue.Raise<sim::EventEffectEvent>(1);
    // Raise hands back the queued event, and its fields have to be filled in before Dispatch
    // delivers it.
    e->Type = QEffectTypes::Jump;
    events.Dispatch(queue);
    EXPECT_TRUE(effects->IsShowEffect(QEffectTypes::Jump));
    // Destroyed at once and not at the end of the frame, so the next Dispatch already runs without
    // the manager.
    engine::Object::DestroyImmediate(effects->GetGameObject());
    auto* later = queue.Raise<sim::EventEffectEvent>(2);
    later->Type = QEffectTypes::Jump;
    // The destroyed pool unsubscribed: a call into it would be a use after free, which the sanitizer
    // of the developer build stops at.
    events.Dispatch(queue);
    EXPECT_EQ(EffectManager::Instance(), nullptr);
}

}  // namespace
}  // namespace client
