/*
 * Checks the voice chat options, namely volumes, mutes and the auto start switch, and the duck
 * that lowers the game's sound while a channel runs. The fixture's Start leaves the session
 * machine waiting in None and Connect takes it to Runtime; the difference matters because mutes
 * are stored in None too but reach the devices only once logged in. Stored values are read back
 * through Utility or by a second manager. The duck is a factor handed to the audio side, which
 * keeps it apart from the player's own volumes.
 */
#include <gtest/gtest.h>

#include "client/foundation/Utility.h"
#include "tests/client/services/voice/VoiceChatFixture.h"

namespace client::test {
namespace {

using S = SessionState;

TEST(VoiceChatVolume, RatesMapOntoTheServiceScale) {
    // The values fit 50 * log10(rate), rounded and held between -50 and 0. A rate of 0.2 gives
    // -34.9 and so -35, 0.75 gives -6.2 and so -6. At 0.1 the floor of -50 is reached, and lower
    // rates, negative ones and NaN stay there.
    const std::vector<std::pair<float, int>> cases = {
        {0.0f, -50}, {0.05f, -50}, {0.1f, -50}, {0.2f, -35},  {0.25f, -30},         {0.5f, -15},
        {0.75f, -6}, {1.0f, 0},    {2.0f, 0},   {-1.0f, -50}, {std::nanf(""), -50},
    };
    for (const auto& [rate, dB] : cases)
        EXPECT_EQ(VoiceChatManager::DeviceVolumeValue(rate), dB) << rate;
}

class VoiceChatOptions : public VoiceChatFixture, public ::testing::Test {
protected:
    std::vector<std::string> events;
    // Writes both mute events into one list, so a test can also check which of them is raised
    // first.
    void Listen() {
        manager->onMicMuted.Add([this](bool v) { events.push_back(std::string("mic ") + (v ? "1" : "0")); });
        manager->onSpkMuted.Add([this](bool v) { events.push_back(std::string("spk ") + (v ? "1" : "0")); });
    }
};

TEST_F(VoiceChatOptions, MutingTheSpeakerMutesTheMicrophoneAndUnmutingTheMicrophoneOpensBoth) {
    Start();
    Listen();
    manager->SetIsSpkMkuted(true);
    EXPECT_EQ(events, (std::vector<std::string>{"spk 1", "mic 1"}));
    // Both mutes are stored under keys of their own, although just the speaker was set. With a
    // default of 0, a 1 must have been written.
    EXPECT_EQ(Utility::TryGetInt("voicechat.spkmute", 0), 1);
    EXPECT_EQ(Utility::TryGetInt("voicechat.micmute", 0), 1);
    events.clear();
    manager->SetIsMicMkuted(false);
    EXPECT_EQ(events, (std::vector<std::string>{"mic 0", "spk 0"}));
    EXPECT_FALSE(manager->IsSpkMkuted());
    events.clear();
    manager->SetIsMicMkuted(false);
    EXPECT_EQ(events, std::vector<std::string>{"mic 0"}) << "every write raises its event";
    EXPECT_EQ(CallCount("mute"), 0) << "in None the devices are left alone";
    EXPECT_EQ(CallCount("unmute"), 0);
}

TEST_F(VoiceChatOptions, OptionsReachTheDevicesWhileLoggedInAndAreReadBackByANewManager) {
    Start();
    Connect();
    ASSERT_EQ(State(), S::Runtime);
    manager->SetMicVolumeRate(0.5f);
    // A rate of 3 is cut to 1, which is 0 on the service scale; the 0.5 set for the microphone
    // becomes -15.
    manager->SetSpkVolumeRate(3.0f);
    manager->SetIsMicMkuted(true);
    EXPECT_EQ(service->InputVolume(), -15);
    EXPECT_EQ(service->OutputVolume(), 0);
    EXPECT_FLOAT_EQ(manager->SpkVolumeRate(), 1.0f) << "clamped";
    EXPECT_TRUE(service->InputMuted());

    // This manager has no scene object, no service and no Init call, so what it knows can come
    // only from the stored options, read on construction.
    const VoiceChatManager fresh;
    EXPECT_TRUE(fresh.IsMicMkuted());
    EXPECT_FLOAT_EQ(fresh.MicVolumeRate(), 0.5f);
    // Muting the microphone does not mute the speaker; the link runs from speaker to microphone.
    EXPECT_FALSE(fresh.IsSpkMkuted());
}

TEST_F(VoiceChatOptions, TheAutoStartOptionDefaultsOnAndIsStored) {
    EXPECT_TRUE(manager->IsOptionAutoEanbleVoiceChat());
    VoiceChatManager::SetOptionAutoEanbleVoiceChat(false);
    EXPECT_EQ(Utility::TryGetInt("voicechat.autologin", 1), 0);
    EXPECT_FALSE(VoiceChatManager::OptionAutoEanbleVoiceChat());
    IVoiceChat& flow = *manager;
    EXPECT_FALSE(flow.IsOptionAutoEanbleVoiceChat());
}

TEST_F(VoiceChatOptions, TheFlowsVoiceCallsDriveTheMachine) {
    IVoiceChat& flow = *manager;
    flow.VoiceInit();
    // Account and channel are set after the init and before the first frame, the same order as in
    // the fixture's Start.
    manager->SetupAccountInfo(kPid);
    manager->SetupReservedChannel("AB12");
    Frames(1);
    flow.StartVoiceChating(false);
    Frames(4);
    EXPECT_EQ(State(), S::Runtime);
    flow.EndVoiceChatting();
    // Leaving the session takes time; 0.3 seconds of frames is enough to be back in None.
    Seconds(0.3);
    EXPECT_EQ(State(), S::None);
}

// The audio manager's side as the duck is meant to be used: what plays is the player's own volume
// times the factor, and only the player's own volumes are ever stored.
class DuckedAudio final : public IVoiceChatVolumeDuck {
public:
    // Reads the stored volumes once, so a test must store the player's values before it creates
    // this object.
    DuckedAudio() {
        bgm = Utility::TryGetFloat("playerprefs_bgmvolume", 1);
        effect = Utility::TryGetFloat("playerprefs_effectvolume", 1);
    }
    void SetVoiceChatDuck(float factor) override { duck = factor; }
    // Writes the player's volumes without the factor, so a save made while the game is lowered
    // does not make the lower volume permanent.
    void SaveVolume() const {
        Utility::TrySetFloat("playerprefs_bgmvolume", bgm);
        Utility::TrySetFloat("playerprefs_effectvolume", effect);
    }
    float PlayedBgm() const { return bgm * duck; }
    float PlayedEffect() const { return effect * duck; }
    float bgm = 1, effect = 1, duck = 1;
};

TEST(VoiceChatDuck, TheGameIsLoweredWhileAChannelRunsAndTheStoredVolumesStayThePlayers) {
    struct Case {
        std::optional<std::string> config;
        float lowered;
    };
    // The config value counts in thousandths: 300 gives a factor of 0.3. Zero, a missing entry and
    // text that is no number fall back to 0.5.
    for (const Case& c : {Case{"300", 0.3f}, Case{"0", 0.5f}, Case{std::nullopt, 0.5f}, Case{"abc", 0.5f}}) {
        SCOPED_TRACE(c.config.value_or("missing"));
        auto f = std::make_unique<VoiceChatFixture>();
        if (c.config) f->config.values["FriendlyMatchOtherSoundVolume"] = *c.config;
        Utility::TrySetFloat("playerprefs_bgmvolume", 0.8f);
        Utility::TrySetFloat("playerprefs_effectvolume", 0.0f);  // the player switched effects off
        DuckedAudio audio;
        f->manager->SetVolumeDuck(&audio);
        f->Start();
        f->Connect();
        ASSERT_EQ(f->State(), S::Runtime);
        EXPECT_FLOAT_EQ(audio.duck, c.lowered);
        // With 300 the music plays at 0.8 * 0.3 = 0.24, while 0.8 remains the player's value.
        EXPECT_FLOAT_EQ(audio.PlayedBgm(), 0.8f * c.lowered);
        EXPECT_FLOAT_EQ(audio.PlayedEffect(), 0.0f) << "muted effects stay muted";
        audio.SaveVolume();  // a settings screen closing while the channel runs
        f->manager->EndVoiceChatting();
        f->Seconds(0.3);
        EXPECT_FLOAT_EQ(audio.duck, 1.0f);
        EXPECT_FLOAT_EQ(audio.PlayedBgm(), 0.8f);
        EXPECT_FLOAT_EQ(Utility::TryGetFloat("playerprefs_bgmvolume", -1), 0.8f);
        EXPECT_FLOAT_EQ(Utility::TryGetFloat("playerprefs_effectvolume", -1), 0.0f);
        // audio was declared after f and is destroyed first, so the manager has to let go of the
        // pointer here.
        f->manager->SetVolumeDuck(nullptr);
    }
}

TEST_F(VoiceChatOptions, TheDuckFollowsRuntimeExactly) {
    Start();
    Connect();
    EXPECT_EQ(duck.factors, std::vector<float>{0.5f});
    // The channel is lost while the app is out of focus and entered again once focus is back.
    // Leaving Runtime sets the factor to 1 and entering it sets 0.5, which gives 0.5, 1, 0.5.
    driver.GetWorld().SetApplicationFocus(false);
    service->LoseChannel("AB12");
    driver.GetWorld().SetApplicationFocus(true);
    Frames(3);
    EXPECT_EQ(duck.factors, (std::vector<float>{0.5f, 1.0f, 0.5f})) << "left and entered again on the rejoin";
    manager->VoicChatStandbyMode();
    Seconds(0.3);
    EXPECT_EQ(duck.Current(), 1.0f);
}

}  // namespace
}  // namespace client::test
