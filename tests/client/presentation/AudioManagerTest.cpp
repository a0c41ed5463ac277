/*
 * Plays short sessions against AudioManager in a headless engine world and checks which sources
 * sound, how loud they are and when they stop. AudioFixture sets up a settings store, then a
 * driver and the scene, and then fetches the manager that the scene created; each test builds its
 * own fixture, so playing clips and stored volumes do not carry over. Edge cases are rows of a
 * table run by one parameterized test, and cases that need another setup or other components stand
 * alone. Fades and clip ends advance through Run and Frames, so a check made without either looks
 * at what the call itself did.
 */
#include "client/presentation/AudioManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "client/foundation/Utility.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SettingsStore.h"
#include "platform/render/SdlAudioBackend.h"
#include "tests/platform/engine/TempDir.h"

namespace client {
namespace {

using engine::AudioSource;
using engine::Vector3;
using UI = CommonDefine::UISoundType;
using Game = CommonDefine::SoundTypes;

// Each call makes a new clip object, so keep the pointer if the clip is to be looked up later. The
// length is in seconds; the default of 10 is longer than any run in these tests, so a default clip
// falls silent through a stop or a fade and not by reaching its end.
AudioClipPtr Sound(const std::string& name, float length = 10) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->length = length;
    return clip;
}

// A client with the scene "Main" holding the audio manager, its two clip lists and a 3D template,
// over a settings store of its own.
class AudioFixture {
public:
    // The store has to be current before Load, because the manager created there takes its volumes
    // from it.
    explicit AudioFixture(bool with3DTemplate = true) {
        store = std::make_unique<engine::SettingsStore>(dir.Path() / "prefs.db");
        engine::SettingsStore::SetCurrent(store.get());
        Load(with3DTemplate);
    }
    // The order matters: the world goes first while the store is still current, then the global
    // pointer is cleared before the store member is freed. Resetting the seams keeps the next test
    // from reaching this fixture's manager.
    ~AudioFixture() {
        driver.reset();
        engine::SettingsStore::SetCurrent(nullptr);
        ClientSeams::Reset();
    }
    // A new world reading the same settings store: the next start of the client.
    void Restart() {
        // The old world is torn down before the new one is built, while the store and its
        // directory stay. Source pointers taken before a restart dangle afterwards; `audio` itself
        // is set again by Load.
        driver.reset();
        Load(true);
    }
    // The frames of `seconds` of real time at 60 frames a second.
    void Run(double seconds) { driver->RunFor(seconds); }
    // Steps whole frames, for checks that only need pending routines to run and do not depend on
    // elapsed time.
    void Frames(int n) { driver->StepFrames(n); }

    // Returns the source of the last play, so a result that is not null shows that the n-th effect
    // still found a source. With n = 0 it returns null.
    AudioSource* PlayEffects(int n) {
        AudioSource* last = nullptr;
        for (int i = 0; i < n; ++i)
            last = audio->PlayAudioClip(Sound("sfx" + std::to_string(i)), AudioType::Effect);
        return last;
    }
    // The source reference is tested before use because an entry may have none; each playing
    // source then adds 1 to the count.
    int PlayingIn(const AudioManager::SourceList& pool) const {
        int n = 0;
        for (const auto& e : pool)
            n += e.src && e.src->isPlaying();
        return n;
    }

    // Declared before the store and so destroyed after it: members are destroyed in reverse order,
    // and the directory must outlast the database file inside it.
    engine::testing::TempDir dir;
    std::unique_ptr<engine::SettingsStore> store;
    std::unique_ptr<engine::HeadlessDriver> driver;
    // Not owned: the component belongs to the driver's world and dies with it.
    AudioManager* audio = nullptr;
    // Indexed by the enum value, so game[2] is the clip of Game::FirstComeSuccess. The manager
    // gets a copy of each list, so a test that changes a clip here must assign the list to the
    // manager again.
    std::vector<AudioClipPtr> ui, game;

private:
    // A void function of its own because the ASSERT macros return from the function they are in,
    // which a constructor does not allow. A failure here leaves only Load; the test body still
    // runs.
    void Load(bool with3DTemplate) {
        driver = std::make_unique<engine::HeadlessDriver>();
        ui.clear();
        game.clear();
        // Max serves as the count, giving one clip for each index from 0 to Max - 1, so Max itself
        // is the first index past the end.
        for (int i = 0; i < static_cast<int>(UI::Max); ++i)
            ui.push_back(Sound("ui" + std::to_string(i), 1));
        for (int i = 0; i < static_cast<int>(Game::Max); ++i)
            game.push_back(Sound("game" + std::to_string(i), 1));
        // The scene body runs inside LoadScene below and reads the lists through `this`, so they
        // must be filled by then. Registering again on a restart replaces the captured template
        // choice.
        engine::SceneManager::Register("Main", [this, with3DTemplate](engine::Scene&) {
            auto* go = engine::GameObject::Create("AudioManager");
            auto* manager = go->AddComponent<AudioManager>();
            manager->m_listUIAudioClip = ui;
            manager->m_listGameAudioClip = game;
            if (with3DTemplate) {
                auto* base = engine::GameObject::Create("Effect3D");
                auto* src = base->AddComponent<AudioSource>();
                // The template also serves as a pool source, so it must not start sounding by
                // itself when the scene loads.
                src->playOnAwake = false;
                src->spatialBlend = 1;
                manager->m_baseEffectSound3D = base;
            }
        });
        ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
        // Looked up only after the load, since the scene creates the manager.
        audio = AudioManager::Instance();
        ASSERT_NE(audio, nullptr);
    }
};

TEST(AudioManagerTest, PoolsAreBuiltOnceWithTheStoredVolumesAndAListener) {
    AudioFixture f;
    EXPECT_EQ(f.audio->BGMSources().size(), 3u);
    EXPECT_EQ(f.audio->EffectSources().size(), 20u);
    // An ASSERT and not an EXPECT, because the next check indexes the first entry. The 20 sources
    // include the template itself, so 19 are copies.
    ASSERT_EQ(f.audio->Effect3DSources().size(), 20u);
    EXPECT_EQ(f.audio->Effect3DSources()[0].src->GetGameObject()->Name(), "Effect3D")
        << "the template comes first";
    for (const auto& e : f.audio->Effect3DSources())
        EXPECT_FLOAT_EQ(e.src->spatialBlend, 1) << "each copies the template's 3D settings";
    EXPECT_NE(f.driver->GetWorld().FindObjectOfType<engine::AudioListener>(), nullptr);
    EXPECT_FLOAT_EQ(f.audio->BGMVolume(), 1) << "no stored value: full volume";
    EXPECT_FLOAT_EQ(f.audio->EffectVolume(), 1);
    EXPECT_EQ(ClientSeams::Audio().EffectVolume(), 1.0f) << "the screen framework reads the manager's volume";
}

// The 3D pool is built from the template, so without one it stays empty and a 3D play has no
// source to hand out. Callers get null and not a 2D substitute.
TEST(AudioManagerTest, WithoutThe3DTemplateEvery3DPlayGivesNothing) {
    AudioFixture f(false);
    EXPECT_TRUE(f.audio->Effect3DSources().empty());
    EXPECT_EQ(f.audio->PlayAudioClip3D(Sound("x"), {1, 2, 3}, 1, 1, 80, 1, false), nullptr);
}

// The audio edge cases, each a short script on the null backend.
struct AudioCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // Gets a fresh fixture with the 3D template. An ASSERT inside leaves only this function, which
    // is enough because nothing follows it in the test body.
    std::function<void(AudioFixture&)> run;
};

class AudioEdgeCases : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AudioEdgeCases, Hold) {
    AudioFixture f;
    GetParam().run(f);
}

// A new row here is a new test; nothing else has to be registered.
const AudioCase kAudioCases[] = {
    {"A21stEffectIsDroppedAndNothingIsCut",
     [](AudioFixture& f) {
         // Twenty plays fill the effect pool exactly. The next one returns null and the count
         // stays at 20, so no running sound is taken over to make room.
         ASSERT_NE(f.PlayEffects(20), nullptr);
         EXPECT_EQ(f.audio->PlayAudioClip(Sound("21st"), AudioType::Effect), nullptr);
         EXPECT_EQ(f.PlayingIn(f.audio->EffectSources()), 20);
         EXPECT_FALSE(f.audio->IsPlaying(Sound("21st"), AudioType::Effect));
     }},
    {"NonePlaysAsMusicAmbienceAndVoiceAreSilent",
     [](AudioFixture& f) {
         const AudioClipPtr clip = Sound("none");
         AudioSource* src = f.audio->PlayAudioClip(clip, AudioType::None);
         ASSERT_NE(src, nullptr);
         // In a new world the music sources are all free, so the play lands on the first one.
         // Ambience and voice plays return null instead of borrowing a source from another
         // channel.
         EXPECT_EQ(src, f.audio->BGMSources()[0].src.Get());
         EXPECT_EQ(f.audio->PlayAudioClip(Sound("amb"), AudioType::AMB), nullptr);
         EXPECT_EQ(f.audio->PlayAudioClip(Sound("voice"), AudioType::Voice), nullptr);
     }},
    {"WhileEffectsAreOffPlaysAreDroppedNotKept",
     [](AudioFixture& f) {
         f.audio->EffectOnOff(false);
         f.audio->PlaySound(UI::UI_OK, false);
         EXPECT_FALSE(f.audio->IsPlaying(UI::UI_OK));
         f.audio->EffectOnOff(true);
         // One frame after switching back on gives a remembered play the chance to start; the
         // backend's empty play list then proves that nothing was sent to it at any point.
         f.Frames(1);
         EXPECT_FALSE(f.audio->IsPlaying(UI::UI_OK));
         EXPECT_TRUE(f.driver->GetWorld().GetAudio().Null().Plays().empty());
     }},
    {"SetBGMVolumeUsesTheChannelVolumeTheSwitchRestoresTheRelativeOne",
     [](AudioFixture& f) {
         const AudioClipPtr music = Sound("bgm");
         f.audio->PlayBGMClip(music, true, 0.8f);
         EXPECT_FLOAT_EQ(f.audio->GetVolume(music), 0.8f);
         // The channel volume replaces the clip's relative volume here and does not scale it: the
         // result is 0.5, not 0.8 * 0.5 = 0.4. Switching the channel on writes the relative 0.8
         // back.
         f.audio->SetBGMVolume(0.5f);
         EXPECT_FLOAT_EQ(f.audio->GetVolume(music), 0.5f);
         f.audio->BGMOnOff(true);
         EXPECT_FLOAT_EQ(f.audio->GetVolume(music), 0.8f);
     }},
    {"MusicSwitchedOffIsStoredAsZeroAndTheNextStartBeginsOff",
     [](AudioFixture& f) {
         // A volume other than zero comes first, so the stored 0 can only come from the switch and
         // not from the volume setting.
         f.audio->SetBGMVolume(0.3f);
         f.audio->BGMOnOff(false);
         f.audio->SaveVolume();
         // The fallback of -1 is no possible volume, so a key that was not written fails the check
         // instead of passing by chance.
         EXPECT_FLOAT_EQ(Utility::TryGetFloat(AudioManager::playerprefs_bgmvolume, -1), 0);
         EXPECT_FLOAT_EQ(Utility::TryGetFloat(AudioManager::playerprefs_effectvolume, -1), 1);
         // The new manager reads the stored 0 as music switched off, so a music play returns null,
         // while the effect channel with its stored 1 starts on.
         f.Restart();
         EXPECT_FALSE(f.audio->IsOnAudioType(AudioType::BGM));
         EXPECT_EQ(f.audio->PlayAudioClip(Sound("bgm"), AudioType::BGM), nullptr);
         EXPECT_TRUE(f.audio->IsOnAudioType(AudioType::Effect));
         EXPECT_FALSE(f.audio->IsOnAudioType(AudioType::None));
     }},
    {"StopFadeBGMOfZeroStopsAtOnce",
     [](AudioFixture& f) {
         const AudioClipPtr music = Sound("bgm");
         f.audio->PlayBGMClip(music, true, 1);
         // No frame runs between this call and the check, so the stop has to happen inside the
         // call.
         f.audio->StopFadeBGM(0);
         EXPECT_FALSE(f.audio->IsPlaying(music, AudioType::BGM));
     }},
    {"StopFadeBGMOfTwoIsSilentAfterASecondAndStoppedAtTwo",
     [](AudioFixture& f) {
         const AudioClipPtr music = Sound("bgm");
         f.audio->PlayBGMClip(music, true, 1);
         f.audio->StopFadeBGM(2);
         // The volume falls at a fixed rate, whatever time is given: from 1 it reaches 0 after one
         // second and stays there. The source keeps playing silently until the given time is over,
         // so at 1.9 seconds it still plays and at 2.05 it has stopped.
         f.Run(1.05);
         EXPECT_TRUE(f.audio->IsPlaying(music, AudioType::BGM));
         EXPECT_FLOAT_EQ(f.audio->GetVolume(music), 0) << "falls by 1 per second";
         f.Run(0.85);
         EXPECT_TRUE(f.audio->IsPlaying(music, AudioType::BGM));
         f.Run(0.15);
         EXPECT_FALSE(f.audio->IsPlaying(music, AudioType::BGM)) << "stopped at two seconds";
     }},
    {"StopFadeBGMOfHalfASecondStopsAtHalfVolume",
     [](AudioFixture& f) {
         const AudioClipPtr music = Sound("bgm");
         f.audio->PlayBGMClip(music, true, 1);
         f.audio->StopFadeBGM(0.5f);
         // With the same fall of 1 per second, 0.45 seconds leave 1 - 0.45 = 0.55. The stop at 0.5
         // seconds therefore cuts the music at about half volume. The tolerance of 0.03 covers
         // nearly two frames of 1/60 second.
         f.Run(0.45);
         EXPECT_TRUE(f.audio->IsPlaying(music, AudioType::BGM));
         EXPECT_NEAR(f.audio->GetVolume(music), 0.55f, 0.03f);
         f.Run(0.1);
         EXPECT_FALSE(f.audio->IsPlaying(music, AudioType::BGM));
     }},
    {"ASecondFadeOutWhileOneRunsChangesNothing",
     [](AudioFixture& f) {
         const AudioClipPtr music = Sound("bgm");
         f.audio->PlayBGMClip(music, true, 1);
         f.audio->StopFadeBGM(0.5f);
         f.Run(0.2);
         f.audio->StopFadeBGM(5);
         // 0.2 + 0.35 = 0.55 seconds have passed since the first call, just over its 0.5. Had the
         // second call taken over with its 5 seconds, the music would still be playing.
         f.Run(0.35);
         EXPECT_FALSE(f.audio->IsPlaying(music, AudioType::BGM)) << "the running fade-out keeps its own time";
     }},
    {"ACrossFadeOfTimeZeroTakesOneSecond",
     [](AudioFixture& f) {
         const AudioClipPtr first = Sound("first"), next = Sound("next");
         f.audio->PlayBGMClip(first, true, 1);
         f.audio->PlayFadeOutFadeInBGM(next, 0);
         // A time of 0 is treated as one second, so halfway both clips are near 0.5. At 1.05
         // seconds the old clip has stopped and the new one is at full volume.
         f.Run(0.5);
         EXPECT_NEAR(f.audio->GetVolume(first), 0.5f, 0.05f);
         EXPECT_NEAR(f.audio->GetVolume(next), 0.5f, 0.05f);
         EXPECT_TRUE(f.audio->IsPlaying(first, AudioType::BGM));
         f.Run(0.55);
         EXPECT_FALSE(f.audio->IsPlaying(first, AudioType::BGM));
         EXPECT_TRUE(f.audio->IsPlaying(next, AudioType::BGM));
         EXPECT_FLOAT_EQ(f.audio->GetVolume(next), 1);
     }},
    {"AClipOnTwoSourcesIsFoundOnTheFirstOnly",
     [](AudioFixture& f) {
         const AudioClipPtr shortClip = Sound("twice", 0.5f);
         AudioSource* first = f.audio->PlayAudioClip(shortClip, AudioType::Effect);
         AudioSource* second = f.audio->PlayAudioClip(shortClip, AudioType::Effect);
         ASSERT_NE(first, second);
         // Looping keeps the second source going past the clip's 0.5 seconds, while the first has
         // ended by 0.6. The lookup stops at the first source that holds the clip, so it reports
         // the ended one although the other still sounds.
         second->loop = true;
         f.Run(0.6);
         EXPECT_FALSE(first->isPlaying());
         EXPECT_TRUE(second->isPlaying());
         EXPECT_FALSE(f.audio->IsPlaying(shortClip, AudioType::Effect));
     }},
    {"SoundIndicesOutsideTheListsDoNothing",
     [](AudioFixture& f) {
         f.audio->PlaySound(UI::None, false);
         f.audio->PlaySound(UI::Max, false);
         // A value that is no enum member shows that the range check covers any index and not only
         // the named bounds.
         f.audio->PlaySound(static_cast<UI>(99), false);
         f.audio->PlaySound(Game::None, false, 1);
         f.audio->PlaySound(Game::Max, false, 1);
         f.audio->PlaySound3D(Game::Max, {}, 1, 1, 80, 1, false);
         f.audio->FadeOutSound(Game::None, 1);
         f.audio->StopPlaySound(UI::None);
         EXPECT_FALSE(f.audio->IsPlaying(UI::None));
         EXPECT_FALSE(f.audio->IsPlaying(UI::Max));
         EXPECT_TRUE(f.driver->GetWorld().GetAudio().Null().Plays().empty());
         f.audio->PlaySound(UI::Ingame_Start, false);
         EXPECT_TRUE(f.audio->IsPlaying(UI::Ingame_Start)) << "the last member plays";
     }},
    {"StopAllDuringAFadeOutLetsTheNextFadeOutStart",
     [](AudioFixture& f) {
         const AudioClipPtr music = Sound("bgm");
         f.audio->PlayBGMClip(music, true, 1);
         f.audio->StopFadeBGM(5);
         f.Run(0.1);
         // Stopping everything must also end the running fade-out. Otherwise the second
         // StopFadeBGM would be ignored, as a call during a fade is, and the music would play on
         // under the old 5 seconds instead of ending after 0.2.
         f.audio->StopAllAudioClip();
         EXPECT_FALSE(f.audio->IsPlaying(music, AudioType::BGM));
         f.audio->PlayBGMClip(music, true, 1);
         f.audio->StopFadeBGM(0.2f);
         f.Run(0.25);
         EXPECT_FALSE(f.audio->IsPlaying(music, AudioType::BGM)) << "a new fade-out ran";
     }},
    {"PlaySound3DUsesTheGivenVolumeAndDistances",
     [](AudioFixture& f) {
         f.audio->SetEffectVolume(0.6f);
         f.audio->PlaySound3D(Game::MonsterDie, {3, 0, 4}, 0.5f, 1, 80, 1, false);
         // game[5] is the clip of MonsterDie. A lookup in the effect channel covers the 3D sources
         // too. The volume is the channel's 0.6 times the given 0.5, which makes 0.3.
         const auto* entry = f.audio->FindAudioSource(f.game[5], AudioType::Effect);
         ASSERT_NE(entry, nullptr);
         EXPECT_FLOAT_EQ(entry->src->volume(), 0.3f);
         EXPECT_FLOAT_EQ(entry->src->minDistance, 1);
         EXPECT_FLOAT_EQ(entry->src->maxDistance, 80);
         EXPECT_EQ(entry->src->GetTransform()->Position(), Vector3(3, 0, 4));
     }},
    {"TheTimedSoundRoutineRampsUpOverGameTimeThenStops",
     [](AudioFixture& f) {
         // The fixture's clip lasts one second, less than the two-second ramp, so a long one takes
         // its place and only the routine can end the sound. The manager holds its own copy of the
         // list, hence the assignment on the next line.
         f.game[2] = Sound("loop", 100);
         f.audio->m_listGameAudioClip = f.game;
         f.audio->PlaySound(Game::FirstComeSuccess, true, 1);
         f.audio->FadeOutSound(Game::FirstComeSuccess, 2);
         // The volume climbs with elapsed time over the given time: 1.0 / 2 = 0.5. At 1.9 seconds
         // the sound still plays; by 2.05 it has stopped with its volume at 1.
         f.Run(1.0);
         const auto* entry = f.audio->FindAudioSource(f.game[2], AudioType::Effect);
         EXPECT_NEAR(entry->src->volume(), 0.5f, 0.03f);
         f.Run(0.9);
         EXPECT_TRUE(entry->src->isPlaying());
         f.Run(0.15);
         EXPECT_FALSE(entry->src->isPlaying());
         EXPECT_FLOAT_EQ(entry->src->volume(), 1);
     }},
    {"RampsOfTimeZeroOrLessFinishAtOnceWithoutDividingByIt",
     [](AudioFixture& f) {
         // Zero and a negative time take the same path. A fade-in must stand at the channel volume
         // right after the call, with no frame in between.
         for (float time : {0.0f, -1.0f}) {
             const AudioClipPtr in = Sound("in"), out = Sound("out");
             f.audio->SetEffectVolume(0.8f);
             f.audio->PlayFadeInAudioClip(in, AudioType::Effect, time);
             const auto* entry = f.audio->FindAudioSource(in, AudioType::Effect);
             ASSERT_NE(entry, nullptr);
             EXPECT_FLOAT_EQ(entry->src->volume(), 0.8f) << time;
             f.audio->PlayAudioClip(out, AudioType::Effect);
             f.audio->PlayFadeOutAudioClip(out, AudioType::Effect, time);
             // The fade-outs run as routines, so they get two frames to finish; FadeOutSound
             // further down is checked without a frame.
             f.Frames(2);
             EXPECT_FALSE(f.audio->IsPlaying(out, AudioType::Effect)) << time;
             f.audio->PlayFadeAMB(Sound("amb"), true, time);
             f.audio->StopFadeAMB(time);
             f.Frames(2);
             f.audio->PlaySound(Game::Die, true, 1);
             f.audio->FadeOutSound(Game::Die, time);
             EXPECT_FALSE(f.audio->IsPlaying(f.game[0], AudioType::Effect)) << time;
             // Zero divided by zero gives NaN, which would stay in a source's volume unnoticed, so
             // the whole effect pool is searched for it.
             for (const auto& e : f.audio->EffectSources())
                 EXPECT_FALSE(std::isnan(e.src->volume()));
             f.audio->StopAllAudioClip();
         }
     }},
    {"ResumeFadeBGMBringsBackOnlyTheMusicTheFadeOutStopped",
     [](AudioFixture& f) {
         const AudioClipPtr old = Sound("old"), current = Sound("current");
         f.audio->PlayBGMClip(old, true, 1);
         f.audio->PlayBGMClip(current, true, 0.5f);
         // The old clip is stopped by hand before the fade-out, so its source still holds a clip
         // but was not playing when the fade began. Resuming must tell the two apart.
         f.audio->StopAudioClip(old, AudioType::BGM);
         f.audio->StopFadeBGM(0.1f);
         f.Run(0.2);
         EXPECT_FALSE(f.audio->IsPlaying(current, AudioType::BGM));
         f.audio->ResumeFadeBGM();
         // Long enough for the fade back in, which must end at the clip's own 0.5 and not at full
         // volume.
         f.Run(1.2);
         EXPECT_TRUE(f.audio->IsPlaying(current, AudioType::BGM));
         EXPECT_FLOAT_EQ(f.audio->GetVolume(current), 0.5f) << "back to its own relative volume";
         EXPECT_FALSE(f.audio->IsPlaying(old, AudioType::BGM))
             << "a source holding an older clip stays stopped";
     }},
    {"AVoiceChatDuckLowersTheSoundButNeverReachesTheStore",
     [](AudioFixture& f) {
         const AudioClipPtr music = Sound("bgm"), sfx = Sound("sfx");
         f.audio->SetBGMVolume(0.8f);
         f.audio->SetEffectVolume(0.6f);
         f.audio->PlayBGMClip(music, true, 1);
         f.audio->PlayAudioClip(sfx, true, AudioType::Effect);
         // The duck is a separate factor on top of the channel volumes: 0.8 * 0.5 = 0.4 for music
         // and 0.6 * 0.5 = 0.3 for effects. It applies at once to sources that already play.
         f.audio->SetVoiceChatDuck(0.5f);
         EXPECT_FLOAT_EQ(f.audio->GetVolume(music), 0.4f);
         EXPECT_FLOAT_EQ(f.audio->GetVolume(sfx), 0.3f);
         EXPECT_FLOAT_EQ(f.audio->BGMVolume(), 0.8f) << "the player's volumes stay";
         EXPECT_FLOAT_EQ(f.audio->EffectVolume(), 0.6f);
         AudioSource* during = f.audio->PlayAudioClip(Sound("during"), AudioType::Effect);
         EXPECT_FLOAT_EQ(during->volume(), 0.3f) << "plays during the duck are lowered too";
         // Saved while the duck is still on, since this is when a lowered volume could slip into
         // the store.
         f.audio->SaveVolume();
         EXPECT_FLOAT_EQ(Utility::TryGetFloat(AudioManager::playerprefs_bgmvolume, -1), 0.8f);
         EXPECT_FLOAT_EQ(Utility::TryGetFloat(AudioManager::playerprefs_effectvolume, -1), 0.6f);
         f.audio->ClearVoiceChatDuck();
         EXPECT_FLOAT_EQ(f.audio->GetVolume(music), 0.8f);
         EXPECT_FLOAT_EQ(f.audio->GetVolume(sfx), 0.6f);
     }},
};

INSTANTIATE_TEST_SUITE_P(NullBackend, AudioEdgeCases, ::testing::ValuesIn(kAudioCases),
                         [](const ::testing::TestParamInfo<AudioCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(AudioManagerTest, AChannelStopParksOnlyThePlaying3DSources) {
    AudioFixture f;
    const Vector3 rest = f.audio->RestPosition3D();
    EXPECT_EQ(rest, Vector3(0, -10000, 0));
    // One sound ends within the 0.2 seconds run below and the other goes on, so the channel stop
    // meets a source of each kind.
    AudioSource* ended = f.audio->PlayAudioClip3D(Sound("short", 0.1f), {5, 0, 5}, 1, 1, 80, 1, false);
    AudioSource* playing = f.audio->PlayAudioClip3D(Sound("long"), {7, 1, 7}, 1, 1, 80, 1, true);
    ASSERT_NE(ended, nullptr);
    ASSERT_NE(playing, nullptr);
    f.Run(0.2);
    ASSERT_FALSE(ended->isPlaying());
    f.audio->StopAudioClip(AudioType::Effect);
    EXPECT_FALSE(playing->isPlaying());
    EXPECT_EQ(playing->GetTransform()->Position(), rest);
    EXPECT_EQ(ended->GetTransform()->Position(), Vector3(5, 0, 5))
        << "an ended 3D sound stays where it played";
    f.audio->Initialize();
    EXPECT_EQ(ended->GetTransform()->Position(), rest) << "Initialize parks every 3D source";
}

TEST(AudioManagerTest, FlowCallsReachTheMusicChannel) {
    AudioFixture f;
    // The calls go through the interface that the match flow uses, so this also checks that its
    // overloads lead to the same sources as the manager's own.
    IMatchAudio& flow = *f.audio;
    const AudioClipPtr music = Sound("phase");
    flow.PlayBGMClip(music, true, 0.7f);
    EXPECT_TRUE(flow.IsBGMPlaying(music));
    EXPECT_FLOAT_EQ(flow.GetVolume(music), 0.7f);
    flow.SetBGMVolume(music, 0);
    EXPECT_FLOAT_EQ(flow.GetVolume(music), 0) << "the flow's mute of one clip";
    EXPECT_FLOAT_EQ(f.audio->BGMVolume(), 1) << "the channel volume stays";
    flow.StopBGM();
    EXPECT_FALSE(flow.IsBGMPlaying(music));
    f.audio->PlayAudioClip(Sound("sfx"), AudioType::Effect);
    flow.StopEffectSounds();
    EXPECT_EQ(f.PlayingIn(f.audio->EffectSources()), 0);
    // The effect pool was just emptied, so a count of 1 can only come from this play.
    ClientSeams::Audio().PlayAudioClip(Sound("popup"), AudioType::Effect);
    EXPECT_EQ(f.PlayingIn(f.audio->EffectSources()), 1)
        << "the screen framework's plays go through the manager";
    // `audio` dangles from here on; the fixture's destructor does not use it. The seam answers
    // with an empty optional instead of calling into the destroyed manager.
    engine::Object::DestroyImmediate(f.audio->GetGameObject());
    EXPECT_EQ(ClientSeams::Audio().EffectVolume(), std::nullopt)
        << "a destroyed manager is no longer reached";
}

TEST(AudioManagerTest, RoomBoundPlaysAskWhetherTheRoomIsDrawn) {
    AudioFixture f;
    // Stands in for the game's room visibility query: only room 3 is drawn. The room is passed as
    // a std::uint8_t so that the call picks the overload with a room.
    f.audio->isRenderRoom = [](std::uint8_t room) { return room == 3; };
    EXPECT_EQ(f.audio->PlayAudioClip(Sound("a"), AudioType::Effect, std::uint8_t{4}), nullptr);
    EXPECT_NE(f.audio->PlayAudioClip(Sound("b"), AudioType::Effect, std::uint8_t{3}), nullptr);
}

TEST(AudioManagerTest, CollisionAudioPlaysOnlyForItsTag) {
    AudioFixture f;
    auto* target = engine::GameObject::Create("Wall")->AddComponent<CollisionAudio>();
    target->audioClip = Sound("thud");
    auto* other = engine::GameObject::Create("Ball")->AddComponent<engine::BoxCollider>();
    // The handler is called directly, so no physics step is needed. The untagged case runs first,
    // because a clip left playing would spoil its check.
    target->OnCollisionEnter(other);
    EXPECT_FALSE(f.audio->IsPlaying(target->audioClip, AudioType::Effect)) << "untagged";
    other->GetGameObject()->SetTag("ball");
    target->OnCollisionEnter(other);
    EXPECT_TRUE(f.audio->IsPlaying(target->audioClip, AudioType::Effect));
}

TEST(AudioManagerTest, AnAnimationEventPlaysTheEventClip) {
    AudioFixture f;
    auto* events = engine::GameObject::Create("Model")->AddComponent<AnimationEventAudio>();
    events->eventAudioClip = Sound("step");
    // Animation events reach the component by method name, so renaming PlayAudio would break them
    // without a compile error. The result tells whether a receiver was found.
    EXPECT_TRUE(events->GetGameObject()->SendMessage("PlayAudio"));
    EXPECT_TRUE(f.audio->IsPlaying(events->eventAudioClip, AudioType::Effect));
    EXPECT_FALSE(
        events->GetGameObject()->SendMessage("Other", {}, engine::SendMessageOptions::DontRequireReceiver));
}

// The dummy driver lets SDL open without a sound device. The variable has to be set before Open
// reads it, and it stays set for the rest of the process.
TEST(AudioManagerTest, MusicPlaysOnTheSdlBackendWithTheDummyDriver) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto backend = render::SdlAudioBackend::Open(&error);
    ASSERT_TRUE(backend) << error;
    {
        // The inner block destroys the world before the backend, which the world uses only through
        // a raw pointer.
        AudioFixture f;
        f.driver->GetWorld().GetAudio().SetBackend(backend.get());
        const AudioClipPtr music = Sound("bgm");
        f.audio->PlayBGMClip(music, true, 1);
        f.audio->PlaySound(UI::UI_OK, false);
        // One voice for the music and one for the interface sound.
        EXPECT_EQ(backend->VoiceCount(), 2);
        f.audio->StopFadeBGM(0.2f);
        f.Run(0.3);
        EXPECT_FALSE(f.audio->IsPlaying(music, AudioType::BGM));
        f.audio->StopAllAudioClip();
        EXPECT_EQ(backend->VoiceCount(), 0);
        // Detached while both are alive, so the world's teardown does not touch the backend.
        f.driver->GetWorld().GetAudio().SetBackend(nullptr);
    }
}

}  // namespace
}  // namespace client
