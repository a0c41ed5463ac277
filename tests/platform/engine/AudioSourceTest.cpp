/*
 * Runs audio sources under a headless driver and checks what reaches the null backend. A test
 * makes a source through the fixture, acts on it, advances time with RunFor or Step, and then
 * compares the source's own state with the backend's lists. Plays keeps the voices that were
 * started, ended ones included, while Playing holds those still under way, so the two counts
 * differ once a sound ends or is replaced.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/AudioMixer.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/HeadlessDriver.h"

namespace engine {
namespace {

std::shared_ptr<AudioClip> Sound(std::string name, float length) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = length;
    return clip;
}

class AudioSourceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture, and with it a new driver, for each test, which is why the
    // tests can count plays from zero.
    NullAudioBackend& Backend() { return driver.GetWorld().GetAudio().Null(); }
    AudioSource* MakeSource(const char* name, std::shared_ptr<AudioClip> clip) {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        // Turned off so that the plays a test counts come from its own calls.
        s->playOnAwake = false;
        s->clip = std::move(clip);
        return s;
    }

    HeadlessDriver driver;
};

TEST_F(AudioSourceTest, PlaysAreRecordedAndEndAfterTheirLengthInRealTime) {
    AudioSource* s = MakeSource("Hit", Sound("sfx_hit", 1.0f));
    s->pitch = 2;
    s->Play();
    ASSERT_EQ(Backend().Plays().size(), 1u);
    const AudioVoice v = Backend().Plays()[0];
    EXPECT_EQ(v.clip->name, "sfx_hit");
    EXPECT_EQ(v.source, "Hit");
    EXPECT_FLOAT_EQ(v.pitch, 2);
    EXPECT_FALSE(v.loop);
    EXPECT_TRUE(s->isPlaying());
    Time::SetTimeScale(0);  // the game's pause does not hold sounds
    // 0.45 s falls just short of the end at 0.5 s and the next 0.1 s passes it. The time scale is
    // 0 throughout, so the voice has to run on unscaled time.
    driver.RunFor(0.45);
    EXPECT_TRUE(s->isPlaying());
    driver.RunFor(0.1);
    EXPECT_FALSE(s->isPlaying()) << "length / pitch = 0.5 s";
    EXPECT_TRUE(Backend().Playing().empty());
    // Play on a playing source starts over with a new voice; a looping one never ends.
    s->loop = true;
    s->Play();
    s->Play();
    driver.RunFor(3);
    EXPECT_TRUE(s->isPlaying());
    // One play from the first part and two from here. The second of these replaced the first, so a
    // single voice is left, still sounding after 3 s because it loops.
    EXPECT_EQ(Backend().Plays().size(), 3u);
    EXPECT_EQ(Backend().Playing().size(), 1u);
    EXPECT_TRUE(Backend().Playing()[0].loop);
}

TEST_F(AudioSourceTest, PausedSourcesDoNotPlayAndDisablingStops) {
    AudioSource* s = MakeSource("Music", Sound("bgm", 10));
    s->Play();
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    driver.RunFor(1);
    // Play and Pause came without a step between them, so the place held is the very start.
    EXPECT_FLOAT_EQ(s->time(), 0) << "a paused source holds its place";
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    const auto& r = Backend().Records();
    // Guards the indexing below; record 0 is the initial play.
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[1].kind, NullAudioBackend::Kind::Pause);
    EXPECT_EQ(r[2].kind, NullAudioBackend::Kind::Resume);
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(Backend().Playing().empty());
    s->Play();
    EXPECT_EQ(Backend().Plays().size(), 1u) << "a disabled source plays nothing";
    // Set while the source is still disabled, because enabling is what acts on it.
    s->playOnAwake = true;
    s->SetEnabled(true);
    EXPECT_EQ(Backend().Plays().size(), 2u) << "enabling plays it again with playOnAwake";
    s->clip = nullptr;
    s->Play();
    EXPECT_FALSE(s->isPlaying()) << "without a clip nothing plays";
}

TEST_F(AudioSourceTest, GainFollowsVolumeDistanceListenerAndMixerGroup) {
    // The listener stays at the origin, so the x position given to the source below is its
    // distance.
    GameObject::Create("Ears")->AddComponent<AudioListener>();
    AudioSource* s = MakeSource("Ball", Sound("whoosh", 5));
    s->volume(2);
    EXPECT_FLOAT_EQ(s->volume(), 1) << "volume is kept within 0..1";
    // NaN fails each comparison with a bound, so a plain clamp could let it through; the setter
    // has to turn it into 0.
    s->volume(std::nanf(""));
    EXPECT_FLOAT_EQ(s->volume(), 0);
    s->volume(0.8f);
    s->spatialBlend = 1;
    s->minDistance = 1;
    s->maxDistance = 80;
    struct Case {
        float distance;
        float gain;
    };
    // The gain is volume * minDistance / distance, with the distance first held within 1..80. So
    // 0.5 counts as 1 and gives 0.8, 4 gives 0.8 / 4 = 0.2, and both 80 and 800 give 0.8 / 80 =
    // 0.01.
    for (const Case c : {Case{0.5f, 0.8f}, Case{4, 0.2f}, Case{80, 0.01f}, Case{800, 0.01f}}) {
        s->GetTransform()->SetPosition({c.distance, 0, 0});
        EXPECT_NEAR(s->EffectiveGain(), c.gain, 1e-5f) << "at " << c.distance;
    }
    s->spatialBlend = 0;
    EXPECT_NEAR(s->EffectiveGain(), 0.8f, 1e-6f) << "a flat source ignores distance";

    auto mixer = AudioMixer::Create("Master");
    mixer->ExposeParameter("EffectVolume", 0);
    auto group = mixer->CreateGroup("Effect");
    group->volumeParameter = "EffectVolume";
    s->outputAudioMixerGroup = group;
    // The parameter is in decibels: -20 dB is a factor of 10^(-20/20) = 0.1. With the volume of
    // 0.8 and the listener's 0.5 that makes 0.04.
    mixer->SetFloat("EffectVolume", -20);
    AudioListener::volume(0.5f);
    EXPECT_NEAR(s->EffectiveGain(), 0.8f * 0.1f * 0.5f, 1e-6f);
    s->Play();
    EXPECT_EQ(Backend().Plays()[0].group, "Effect");
    EXPECT_NEAR(Backend().Plays()[0].gain, 0.04f, 1e-6f);
    // A change of gain reaches the backend once, at the next evaluation.
    mixer->SetFloat("EffectVolume", 0);
    driver.Step();
    // The second step finds the gain unchanged and must not report it again.
    driver.Step();
    int changes = 0;
    for (const auto& r : Backend().Records())
        if (r.kind == NullAudioBackend::Kind::Change) {
            ++changes;
            // 0 dB is a factor of 1, which leaves 0.8 * 0.5 = 0.4.
            EXPECT_NEAR(r.voice.gain, 0.4f, 1e-6f);
        }
    EXPECT_EQ(changes, 1);
    s->mute = true;
    EXPECT_FLOAT_EQ(s->EffectiveGain(), 0);
}

TEST_F(AudioSourceTest, OneShotsPlayBesideTheClipAndListenerPauseHoldsEverything) {
    AudioSource* s = MakeSource("Voice", Sound("loop", 10));
    s->loop = true;
    s->Play();
    s->PlayOneShot(Sound("click", 0.2f), 0.5f);
    // A null clip is ignored, so the count below stays at two.
    s->PlayOneShot(nullptr);
    ASSERT_EQ(Backend().Plays().size(), 2u);
    EXPECT_TRUE(Backend().Plays()[1].oneShot);
    EXPECT_FLOAT_EQ(Backend().Plays()[1].gain, 0.5f);
    AudioListener::pause(true);
    // Five times the length of the click, so it would have ended long ago if the pause did not
    // hold it.
    driver.RunFor(1);
    EXPECT_EQ(Backend().Playing().size(), 2u) << "the listener's pause holds the one-shot too";
    AudioListener::pause(false);
    // Enough for the 0.2 s click to end, while the looping clip goes on.
    driver.RunFor(0.25);
    EXPECT_EQ(Backend().Playing().size(), 1u);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(Backend().Playing().empty());
    // Destroying a source stops what it plays.
    s->Play();
    Object::Destroy(s->GetGameObject());
    driver.Step();
    EXPECT_TRUE(Backend().Playing().empty());
}

}  // namespace
}  // namespace engine
