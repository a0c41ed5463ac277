/*
 * Drives the animation, copy and volume helpers of Utility on a headless engine, where time moves
 * only when a test steps the driver. The clips come from Slide, whose pose writes the clip time
 * into the object's local x, so reading X tells which time was last sampled. Play starts the
 * AnimationPlay routine on a separate runner object and counts its completions, while the Receiver
 * on the animated object records clip events. Each test adds its clips to the component before it
 * plays them by name. The last two tests need no clip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/foundation/Utility.h"
#include "platform/engine/AudioMixer.h"
#include "platform/engine/HeadlessDriver.h"

namespace client {
namespace {

using engine::GameObject;

// A clip whose pose moves the object along x by its time.
std::shared_ptr<engine::AnimationClip> Slide(std::string name, float length, bool loop) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->loop = loop;
    // The pose ignores length and loop and writes the time it is given. Any clamping or wrapping
    // seen in X therefore comes from the code that samples the clip.
    clip->pose = [](GameObject& go, float t) { go.GetTransform()->SetLocalPosition({t, 0, 0}); };
    return clip;
}

// Hears the clip events sent to its object.
class Receiver : public engine::Behaviour {
public:
    std::vector<std::string> heard;
    bool OnMessage(std::string_view name, const std::any&) override {
        heard.emplace_back(name);
        return true;
    }
};

class AnimationHelpersTest : public ::testing::Test {
protected:
    float X() const { return go->GetTransform()->LocalPosition().x; }
    // The routine runs on runner, not on go, so destroying go does not by itself take away the
    // object that hosts the routine. An endTime of 0 sets no end time: the clip then plays its
    // full length.
    engine::RoutineId Play(std::string clip, float endTime, float speed) {
        return runner->StartCoroutine(Utility::AnimationPlay(
            anim, std::move(clip), [this] { ++completed; }, endTime, speed));
    }

    // Members are initialised in the order of declaration, so the driver exists before any object
    // is created, and go exists before the components are added to it.
    engine::HeadlessDriver driver;
    GameObject* go = GameObject::Create("Chest");
    engine::Animation* anim = go->AddComponent<engine::Animation>();
    Receiver* receiver = go->AddComponent<Receiver>();
    engine::Behaviour* runner = GameObject::Create("Runner")->AddComponent<Receiver>();
    int completed = 0;
};

TEST_F(AnimationHelpersTest, InitAnimationPosesWithoutPlaying) {
    auto open = Slide("open", 2.0f, false);
    anim->AddClip(open, "open");
    // Sampling at 0.5 must move the object at once, before any frame is stepped, and must leave
    // the component stopped.
    Utility::InitAnimation(anim, open, 0.5f);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    EXPECT_FALSE(anim->IsPlaying());
    Utility::InitAnimation(anim, "open", -1.0f);
    EXPECT_FLOAT_EQ(X(), 2.0f) << "a negative time is the clip's end";
    driver.Step(0.5f);
    EXPECT_FLOAT_EQ(X(), 2.0f) << "nothing plays afterwards";
    // A clip the component does not hold, or a missing component, changes nothing.
    Utility::InitAnimation(anim, Slide("other", 1.0f, false), 0.25f);
    // Each of these calls asks for 0.25, while X stands at 2. A call that sampled anything would
    // show up in the check below.
    Utility::InitAnimation(anim, "other", 0.25f);
    // The cast picks the overload for the component; a bare nullptr would fit the scene-object
    // form as well.
    Utility::InitAnimation(static_cast<engine::Animation*>(nullptr), open, 0.25f);
    Utility::InitAnimation(anim, std::shared_ptr<const engine::AnimationClip>(), 0.25f);
    EXPECT_FLOAT_EQ(X(), 2.0f);
    // The scene-object form samples any clip, held by a component or not.
    Utility::InitAnimation(go, Slide("free", 3.0f, false), 1.5f);
    EXPECT_FLOAT_EQ(X(), 1.5f);
    Utility::InitAnimation(go, Slide("free", 3.0f, false), -1.0f);
    EXPECT_FLOAT_EQ(X(), 3.0f);
    Utility::InitAnimation(static_cast<GameObject*>(nullptr), open, 1.0f);
    Utility::InitAnimation(go, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(X(), 3.0f);
}

TEST_F(AnimationHelpersTest, AnimationPlayRunsInRealTimeToTheEnd) {
    auto clip = Slide("open", 1.0f, false);
    // The events cover three cases: one at time 0, one in the middle, and one at 2.0, beyond the
    // clip's length of 1.0, which must not be sent.
    clip->events = {{0.0f, "OnOpenStart"}, {0.5f, "OnLidUp"}, {2.0f, "OnNever"}};
    anim->AddClip(clip, "open");
    engine::Time::SetTimeScale(0);  // the game is paused; the clip runs anyway
    Play("open", 0, 1);
    // No frame has been stepped yet, so the routine sends the event at time 0 while it is being
    // started.
    EXPECT_EQ(receiver->heard, (std::vector<std::string>{"OnOpenStart"}));
    driver.Step(0.25f);
    EXPECT_FLOAT_EQ(X(), 0.25f);
    driver.Step(0.25f);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    EXPECT_EQ(receiver->heard, (std::vector<std::string>{"OnOpenStart", "OnLidUp"}));
    // Two more quarters bring the time from 0.5 to 1.0. The pose then stands at the end, but the
    // routine still has one frame to wait before it reports.
    driver.StepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(X(), 1.0f);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(completed, 0) << "the completion comes one frame after the end";
    driver.Step(0.25f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(receiver->heard.size(), 2u);
}

TEST_F(AnimationHelpersTest, SpeedAndEndTimeShortenThePlay) {
    anim->AddClip(Slide("open", 1.0f, false), "open");
    Play("open", 0, 2);
    // A frame of 0.25 at speed 2 moves the clip by 0.5.
    driver.Step(0.25f);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    driver.StepFrames(2, 0.25f);
    EXPECT_EQ(completed, 1) << "twice as fast: over after half a second, done a frame later";

    // Paused, so that only the routine moves the clip (at time scale 1 the frame loop plays the
    // clip's state as well, and goes on playing it after an end time).
    engine::Time::SetTimeScale(0);
    anim->AddClip(Slide("long", 10.0f, false), "long");
    Play("long", 0.5f, 1);
    driver.StepFrames(2, 0.25f);  // the end time is reached at the second frame's end
    // X stays at the first frame's pose: the second frame reaches the end time of 0.5 without
    // sampling the clip there.
    EXPECT_FLOAT_EQ(X(), 0.25f);
    // This 1 is still the count from the first play; the second play adds its own one frame later.
    EXPECT_EQ(completed, 1);
    driver.Step(0.25f);
    EXPECT_EQ(completed, 2);
}

TEST_F(AnimationHelpersTest, ALoopingClipPlaysUntilStoppedAndSendsEachEventOnce) {
    auto clip = Slide("idle", 1.0f, true);
    clip->events = {{0.5f, "OnBeat"}};
    anim->AddClip(clip, "idle");
    const engine::RoutineId id = Play("idle", 0, 1);
    // Twelve frames of 0.25 make 3.0 seconds, three full passes. The pose at that moment is the
    // clip's end, 1.0, and not the wrapped time 0.
    driver.StepFrames(12, 0.25f);
    EXPECT_FLOAT_EQ(X(), 1.0f) << "the third pass reaches the end";
    driver.Step(0.25f);
    EXPECT_FLOAT_EQ(X(), 0.25f) << "and starts over";
    EXPECT_TRUE(runner->IsRoutineRunning(id));
    // The time 0.5 was passed three times, yet the event is heard once: sent events are not sent
    // again on later passes.
    EXPECT_EQ(receiver->heard, (std::vector<std::string>{"OnBeat"}));
    // Stopping the routine from outside skips the completion, as the four further frames show.
    runner->StopCoroutine(id);
    driver.StepFrames(4, 0.25f);
    EXPECT_EQ(completed, 0);
}

TEST_F(AnimationHelpersTest, AMissingClipCompletesAtOnceAndADestroyedOneNever) {
    // No frame is stepped between the call and the check, so with nothing to play the completion
    // runs inside StartCoroutine.
    Play("missing", 0, 1);
    EXPECT_EQ(completed, 1);
    runner->StartCoroutine(Utility::AnimationPlay(
        nullptr, "open", [this] { ++completed; }, 0, 1));
    EXPECT_EQ(completed, 2);
    runner->StartCoroutine(Utility::AnimationPlay(anim, "open", nullptr, 0, 1));  // no completion to run

    anim->AddClip(Slide("open", 1.0f, false), "open");
    // The clip needs 1.0 second and gets 0.25 before its object is destroyed. The eight frames
    // after that would be enough to finish it, so a count still at 2 shows that the routine ended
    // without completing.
    const engine::RoutineId id = Play("open", 0, 1);
    driver.Step(0.25f);
    engine::Object::Destroy(go);
    driver.StepFrames(8, 0.25f);
    EXPECT_FALSE(runner->IsRoutineRunning(id));
    EXPECT_EQ(completed, 2);
}

TEST_F(AnimationHelpersTest, InstantiateGameObjectPlacesAnActiveCopy) {
    GameObject* parent = GameObject::Create("Parent");
    // The parent stands away from the origin so that a position taken as a world position would
    // differ from the local one expected below.
    parent->GetTransform()->SetLocalPosition({100, 0, 0});
    go->SetActive(false);
    go->GetTransform()->SetLocalScale({3, 3, 3});
    auto* copy =
        dynamic_cast<GameObject*>(Utility::InstantiateGameObject(go, parent->GetTransform(), {1, 2, 3}));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_FALSE(go->ActiveSelf()) << "the original stays as it was";
    EXPECT_EQ(copy->GetTransform()->Parent(), parent->GetTransform());
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), (engine::Vector3{1, 2, 3}));
    // The original's scale of 3 is not carried over; the copy starts at scale 1.
    EXPECT_EQ(copy->GetTransform()->LocalScale(), engine::Vector3::One());
    EXPECT_NE(copy->GetComponent<engine::Animation>(), nullptr);
    // A component's copy is given back as it comes.
    auto* animCopy =
        dynamic_cast<engine::Animation*>(Utility::InstantiateGameObject(anim, parent->GetTransform(), {}));
    ASSERT_NE(animCopy, nullptr);
    // The original object is still inactive here, and a copy made through a component keeps that
    // state, unlike the copy of a GameObject above.
    EXPECT_FALSE(animCopy->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Utility::InstantiateGameObject(nullptr, nullptr, {}), nullptr);
}

TEST_F(AnimationHelpersTest, ChangeVolumeSetsDecibels) {
    auto mixer = engine::AudioMixer::Create("Master");
    mixer->ExposeParameter("EffectVolume", 0);
    auto group = mixer->CreateGroup("Effect");
    struct Case {
        float volume, decibels;
    };
    // The decibels are 20 * log10(volume): 1 gives 0, 0.1 gives -20 and 0.5 gives about -6.02.
    // Zero, negative and NaN volumes, which have no usable logarithm, give the floor of -80.
    const Case cases[] = {{1, 0},   {0.1f, -20},  {0.5f, 20 * std::log10(0.5f)},
                          {0, -80}, {-0.5f, -80}, {std::nanf(""), -80}};
    for (const Case& c : cases) {
        Utility::ChangeVolume(group.get(), "EffectVolume", c.volume);
        // The start value of 1 is none of the expected results, so a GetFloat that wrote nothing
        // would fail the comparison.
        float db = 1;
        ASSERT_TRUE(mixer->GetFloat("EffectVolume", db));
        EXPECT_FLOAT_EQ(db, c.decibels) << c.volume;
    }
    // An unknown parameter and a null group are ignored. The value stays at the -80 left by the
    // last case.
    Utility::ChangeVolume(group.get(), "NotExposed", 1);
    Utility::ChangeVolume(nullptr, "EffectVolume", 1);
    float db = 1;
    mixer->GetFloat("EffectVolume", db);
    EXPECT_FLOAT_EQ(db, -80);
    mixer.reset();
    Utility::ChangeVolume(group.get(), "EffectVolume", 1);  // the mixer is gone: nothing to set
}

}  // namespace
}  // namespace client
