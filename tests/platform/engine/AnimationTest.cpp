/*
 * Steps a headless engine by hand and reads the position of an animated object to see where its
 * clip stands. The test clips write their time into x, so one float shows both that a clip was
 * sampled and at what time. Frame steps pass through the global time scale before they reach the
 * clip, while direct sampling sets a pose without any step.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Animation.h"
#include "platform/engine/HeadlessDriver.h"

namespace engine {
namespace {

// A clip whose pose moves the object along x by its time, so that a sample shows where it is.
std::shared_ptr<AnimationClip> Slide(std::string name, float length, bool loop) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->loop = loop;
    clip->pose = [](GameObject& go, float t) { go.GetTransform()->SetLocalPosition({t, 0, 0}); };
    return clip;
}

// Members are built in the order they are declared, so the driver exists before the object and the
// object before its component. The raw pointers are not owned here.
class AnimationTest : public ::testing::Test {
protected:
    float X() const { return go->GetTransform()->LocalPosition().x; }

    HeadlessDriver driver;
    GameObject* go = GameObject::Create("animated");
    Animation* anim = go->AddComponent<Animation>();
};

TEST_F(AnimationTest, PlayingClipsAdvanceInScaledTimeEachFrame) {
    anim->AddClip(Slide("open", 1.0f, false), "open");
    anim->AddClip(Slide("idle", 1.0f, true), "idle");
    EXPECT_FALSE(anim->Play("missing"));
    ASSERT_TRUE(anim->Play("open"));
    driver.Step(0.25f);
    EXPECT_FLOAT_EQ(X(), 0.25f);
    Time::SetTimeScale(0);
    driver.Step(0.25f);
    EXPECT_FLOAT_EQ(X(), 0.25f) << "a paused game holds the clip";
    Time::SetTimeScale(2);
    driver.Step(0.25f);
    // At scale 2 the step of 0.25 counts as 0.5, so the clip goes from 0.25 to 0.75.
    EXPECT_FLOAT_EQ(X(), 0.75f);
    // A clip that does not loop ends on its last pose, stopped and rewound.
    driver.Step(0.25f);
    EXPECT_FLOAT_EQ(X(), 1.0f);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_FLOAT_EQ(anim->GetState("open")->time, 0);
    // A looping clip starts over.
    Time::SetTimeScale(1);
    ASSERT_TRUE(anim->Play("idle"));
    // Five steps of 0.25 make 1.25, which in a clip of length 1 wraps round to 0.25.
    driver.StepFrames(5, 0.25f);
    EXPECT_TRUE(anim->IsPlaying("idle"));
    EXPECT_FLOAT_EQ(X(), 0.25f);
}

TEST_F(AnimationTest, PlayStopsTheOthersAndStopRewinds) {
    anim->AddClip(Slide("a", 2.0f, false), "a");
    anim->AddClip(Slide("b", 2.0f, false), "b");
    anim->Play("a");
    driver.Step(0.5f);
    anim->Play("a");
    EXPECT_FLOAT_EQ(anim->GetState("a")->time, 0.5f) << "playing a clip that plays goes on";
    anim->Play("b");
    EXPECT_FALSE(anim->IsPlaying("a"));
    EXPECT_FLOAT_EQ(anim->GetState("a")->time, 0);
    EXPECT_TRUE(anim->IsPlaying("b"));
    anim->Stop();
    EXPECT_FALSE(anim->IsPlaying());
    // A clip added again under its name replaces the old one and its state.
    anim->AddClip(Slide("a", 3.0f, true), "a");
    // The count stays at 2 because the second clip named a takes the place of the first.
    EXPECT_EQ(anim->GetClipCount(), 2);
    EXPECT_FLOAT_EQ(anim->GetClip("a")->length, 3.0f);
    anim->RemoveClip("a");
    EXPECT_EQ(anim->GetClip("a"), nullptr);
}

TEST_F(AnimationTest, TheDefaultClipPlaysOnEnable) {
    GameObject* other = GameObject::Create("auto");
    // The object is inactive while it is set up, so that enabling it finds the default clip
    // already in place.
    other->SetActive(false);
    auto* a = other->AddComponent<Animation>();
    a->AddClip(Slide("intro", 1.0f, false), "intro");
    a->clip = a->GetClip("intro");
    other->SetActive(true);
    EXPECT_TRUE(a->IsPlaying("intro"));
    a->Stop();
    // The clip is still set, so this flag alone keeps the next enable from starting it.
    a->playAutomatically = false;
    other->SetActive(false);
    other->SetActive(true);
    EXPECT_FALSE(a->IsPlaying());
}

TEST_F(AnimationTest, SamplingClampsToTheClipAndNeedsATarget) {
    auto clip = Slide("s", 1.0f, false);
    clip->SampleAnimation(go, 5.0f);
    EXPECT_FLOAT_EQ(X(), 1.0f);
    clip->SampleAnimation(go, -1.0f);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    // Neither a missing target nor a missing pose may move the object, so x is still 0 from the
    // clamped sample before.
    clip->SampleAnimation(nullptr, 0.5f);
    AnimationClip still;  // no pose: nothing happens
    still.SampleAnimation(go, 0.5f);
    EXPECT_FLOAT_EQ(X(), 0.0f);
}

}  // namespace
}  // namespace engine
