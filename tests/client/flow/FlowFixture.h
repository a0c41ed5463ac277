/*
 * Gives flow tests a scene in which every neighbouring service is one recording object. The
 * fixture builds on the popup scene, registers that object once per interface, then makes the
 * service set and a credential store current for the whole process and registers the screen
 * templates. Flow code under test reaches the recorder through the current services, and the test
 * reads back the log of calls or sets the few answers it gives. The destructor withdraws both
 * current pointers, so one fixture should be alive at a time.
 */
#pragma once
// The scene "Main" of the game flow for tests: the screen framework's managers (see PopupFixture),
// the flow's bare screen templates, a credential store beside the settings store and a recording
// set of the neighbouring services.

#include <memory>
#include <string>
#include <vector>

#include "client/flow/FlowScreens.h"
#include "client/flow/FlowServices.h"
#include "platform/engine/CredentialStore.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client::test {

class RecordingNeighbours final : public IMatchAudio,
                                  public ILobbyStage,
                                  public IMatchCamera,
                                  public IMatchViews,
                                  public IRoundState,
                                  public IVoiceChat,
                                  public IPlatformServices,
                                  public IDisplaySettings {
public:
    std::vector<std::string> calls;
    // Clips are matched by pointer, not by name. A test may fill this directly to pretend that
    // music is already running.
    std::vector<AudioClipPtr> playing;
    int roomType = 0;
    // The volume of the latest play or volume call, whichever clip it was for.
    float volume = 0;

    bool IsBGMPlaying(const AudioClipPtr& clip) const override {
        return std::find(playing.begin(), playing.end(), clip) != playing.end();
    }
    // The clip must not be null, since its name goes into the log. The same clip played twice is
    // listed twice.
    void PlayBGMClip(const AudioClipPtr& clip, bool, float v) override {
        calls.push_back("play " + clip->name);
        playing.push_back(clip);
        volume = v;
    }
    // Leaves the playing list alone, so changing the volume of a clip does not make it count as
    // playing.
    void SetBGMVolume(const AudioClipPtr& clip, float v) override {
        calls.push_back("volume " + clip->name);
        volume = v;
    }
    // Ignores the fade time: the music counts as stopped at once.
    void StopFadeBGM(float) override {
        calls.push_back("stop music");
        playing.clear();
    }
    void StopEffectSounds() override { calls.push_back("stop effects"); }
    void StopAllAudioClip() override { calls.push_back("stop all"); }
    void LobbyClear() override { calls.push_back("lobby clear"); }
    void EndVoiceChatting() override { calls.push_back("voice end"); }
    void StartVoiceChating(bool) override { calls.push_back("voice start"); }
    void SetQualityLevel(int level) override { calls.push_back("quality " + std::to_string(level)); }
    int CurrentRoomType() const override { return roomType; }
    void SendAdjustEvent_Registered(std::int64_t pid) override {
        calls.push_back("registered " + std::to_string(pid));
    }
    void SendAdjustEvent_Login(std::int64_t pid) override { calls.push_back("login " + std::to_string(pid)); }

    // Matches the whole entry, argument included: after SetQualityLevel(2), "quality 2" is found
    // but "quality" is not. Order and repetition have to be checked on the list itself.
    bool Called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

class FlowFixture : public PopupFixture {
public:
    // The base class is built first, so its temporary directory is already there for the
    // credential path.
    FlowFixture() : credentials(dir.Path() / "credentials") {
        engine::CredentialStore::SetCurrent(&credentials);
        // The casts choose the interface under which the same object is registered; without them
        // each call would pass the recorder's own type.
        services.Register(static_cast<IMatchAudio*>(&neighbours));
        services.Register(static_cast<ILobbyStage*>(&neighbours));
        services.Register(static_cast<IMatchCamera*>(&neighbours));
        services.Register(static_cast<IMatchViews*>(&neighbours));
        services.Register(static_cast<IRoundState*>(&neighbours));
        services.Register(static_cast<IVoiceChat*>(&neighbours));
        services.Register(static_cast<IPlatformServices*>(&neighbours));
        services.Register(static_cast<IDisplaySettings*>(&neighbours));
        FlowServices::MakeCurrent(&services);
        FlowScreens::RegisterTemplates();
    }
    // Runs before the members are destroyed, so neither current pointer is left dangling.
    ~FlowFixture() {
        FlowServices::MakeCurrent(nullptr);
        engine::CredentialStore::SetCurrent(nullptr);
    }

    // The common notice when it shows, else null.
    PanelPopupCommon* Notice() const {
        PanelPopupCommon* common = manager->panelPopupCommon();
        return common && common->GetGameObject()->ActiveSelf() ? common : nullptr;
    }
    // Gives an empty string both when no notice shows and when the notice has no label, so use
    // Notice to tell these apart.
    std::string NoticeText() const {
        const PanelPopupCommon* common = Notice();
        return common && common->m_NoticeLabel ? common->m_NoticeLabel->text() : std::string();
    }

    engine::CredentialStore credentials;
    // Declared before the services, which hold pointers to it, so it is destroyed after them.
    RecordingNeighbours neighbours;
    FlowServices services;
};

}  // namespace client::test
