/*
 * Checks that a mixer reads and writes just the parameters it has exposed by name, and that a
 * group can outlive the mixer that created it. Both tests work on the mixer alone, without a
 * driver.
 */
#include <gtest/gtest.h>

#include "platform/engine/AudioMixer.h"
#include "platform/engine/AudioMixerGroup.h"

namespace engine {
namespace {

TEST(AudioMixerTest, OnlyExposedParametersAreReachable) {
    auto mixer = AudioMixer::Create("Master");
    mixer->ExposeParameter("BGMVolume", 0);
    // A value that no parameter holds, so a failed read that wrote to the output would show.
    float v = 123;
    EXPECT_FALSE(mixer->SetFloat("Missing", -10));
    EXPECT_FALSE(mixer->GetFloat("Missing", v));
    EXPECT_FLOAT_EQ(v, 123) << "a failed read leaves the output alone";
    ASSERT_TRUE(mixer->GetFloat("BGMVolume", v));
    EXPECT_FLOAT_EQ(v, 0);
    EXPECT_TRUE(mixer->SetFloat("BGMVolume", -20));
    mixer->GetFloat("BGMVolume", v);
    EXPECT_FLOAT_EQ(v, -20);
    EXPECT_TRUE(mixer->ClearFloat("BGMVolume"));
    mixer->GetFloat("BGMVolume", v);
    EXPECT_FLOAT_EQ(v, 0);
}

TEST(AudioMixerTest, AGroupKnowsItsMixerWhileItExists) {
    auto mixer = AudioMixer::Create("Master");
    auto group = mixer->CreateGroup("Effect");
    EXPECT_EQ(group->Name(), "Effect");
    EXPECT_EQ(group->audioMixer(), mixer);
    ASSERT_EQ(mixer->Groups().size(), 1u);
    // The group is still held here, so it must report null instead of a dangling pointer.
    mixer.reset();
    EXPECT_EQ(group->audioMixer(), nullptr);
}

}  // namespace
}  // namespace engine
