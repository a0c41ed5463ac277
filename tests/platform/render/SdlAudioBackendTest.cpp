/*
 * Checks the audio mixer by pulling samples from it directly, then through a real SDL device. The
 * first two tests open no device: they start voices, call Mix for a number of stereo frames and
 * inspect the buffer, so time advances only by the frames asked for. The last one connects the
 * backend to an engine world and drives it through an audio source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/engine/AudioSource.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/render/SdlAudioBackend.h"

namespace render {
namespace {

constexpr int kRate = SdlAudioBackend::kSampleRate;

engine::AudioVoice VoiceOf(std::uint64_t id, std::shared_ptr<engine::AudioClip> clip, float gain = 1) {
    engine::AudioVoice v;
    v.id = id;
    v.clip = std::move(clip);
    v.gain = gain;
    return v;
}

// Squares cannot cancel each other, so a sum of zero means silence.
float Energy(const std::vector<float>& s) {
    float e = 0;
    for (const float x : s)
        e += x * x;
    return e;
}

TEST(SdlAudioBackendTest, SamplesPlayAtTheirGainLoopAndEnd) {
    SdlAudioBackend mixer;
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "pulse";
    clip->frequency = kRate;
    clip->channels = 1;
    clip->samples.assign(100, 0.5f);
    clip->length = 100.0f / kRate;
    mixer.Start(VoiceOf(1, clip, 0.5f));
    // Frames are interleaved, so frame n has its left sample at 2n and its right at 2n + 1. The
    // clip fills frames 0 to 99 at 0.5 * 0.5 = 0.25.
    std::vector<float> out(2 * 150);
    mixer.Mix(out.data(), 150);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.25f) << "mono plays on both sides";
    EXPECT_FLOAT_EQ(out[2 * 99], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 120], 0.0f) << "past its end a clip that does not loop is silent";
    EXPECT_EQ(mixer.VoiceCount(), 0) << "and gone";
    // Looping, paused and stopped voices.
    engine::AudioVoice looping = VoiceOf(2, clip);
    looping.loop = true;
    mixer.Start(looping);
    mixer.Mix(out.data(), 150);
    EXPECT_FLOAT_EQ(out[2 * 120], 0.5f);
    mixer.Pause(2, true);
    // The buffer still holds the previous mix, so zero energy also proves that Mix overwrites it.
    mixer.Mix(out.data(), 150);
    EXPECT_FLOAT_EQ(Energy(out), 0);
    mixer.Pause(2, false);
    // A gain of 4 would give 0.5 * 4 = 2, beyond the range of a sample.
    mixer.Change(2, 4, 1);
    mixer.Mix(out.data(), 10);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "the mix is clamped";
    mixer.Stop(2);
    mixer.Mix(out.data(), 150);
    EXPECT_FLOAT_EQ(Energy(out), 0);
}

TEST(SdlAudioBackendTest, AClipWithoutSamplesPlaysAFadingToneAndAPitchShortensIt) {
    SdlAudioBackend mixer;
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "sfx_hit";
    clip->length = 0.1f;
    engine::AudioVoice v = VoiceOf(1, clip);
    v.pitch = 2;
    mixer.Start(v);
    std::vector<float> early(2 * 1200), late(2 * 1300);
    mixer.Mix(early.data(), 1200);  // the first half of the clip
    // Two halves of 1200 frames make the whole clip, so 1300 runs 100 frames past its end and lets
    // the voice be dropped.
    mixer.Mix(late.data(), 1300);   // the second half, then silence
    EXPECT_GT(Energy(early), 1.0f);
    EXPECT_GT(Energy(early), Energy(late)) << "it fades";
    EXPECT_EQ(mixer.VoiceCount(), 0) << "0.1 s at pitch 2 lasts 0.05 s of real time";
}

TEST(SdlAudioBackendTest, TheDummyDeviceOpensAndSourcesPlayThroughIt) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    // SDL reads the driver variable when audio starts, so it must be set before this call.
    auto backend = SdlAudioBackend::Open(&error);
    ASSERT_TRUE(backend) << error;
    engine::HeadlessDriver driver;
    driver.GetWorld().GetAudio().SetBackend(backend.get());
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "bgm";
    clip->length = 10;
    auto* source = engine::GameObject::Create("Music")->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = clip;
    source->loop = true;
    source->Play();
    EXPECT_EQ(backend->VoiceCount(), 1);
    EXPECT_TRUE(driver.GetWorld().GetAudio().Null().Plays().empty()) << "the null backend is out of the way";
    source->Stop();
    EXPECT_EQ(backend->VoiceCount(), 0);
    // The world holds a plain pointer, so it is detached before either object is destroyed.
    driver.GetWorld().GetAudio().SetBackend(nullptr);
}

}  // namespace
}  // namespace render
