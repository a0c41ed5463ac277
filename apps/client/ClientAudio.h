#pragma once
// The client's sound: the audio manager of the main scene, reached by voice chat (which lowers the
// game's sound while a channel runs, never in the stored volumes) and by the lobby menus' settings.
// Calls made while the scene has no audio manager are skipped.

#include "client/screens/LobbyMenuAudio.h"
#include "client/services/VoiceChatVolumeDuck.h"

namespace client::app {

class ClientAudio final : public IVoiceChatVolumeDuck, public ILobbyMenuAudio {
public:
    ClientAudio();
    ~ClientAudio() override;
    ClientAudio(const ClientAudio&) = delete;
    ClientAudio& operator=(const ClientAudio&) = delete;

    void SetVoiceChatDuck(float factor) override;

    [[nodiscard]] float GetBGMVolume() const override;
    [[nodiscard]] float GetEffectVolume() const override;
    void SetBGMVolume(float volume) override;
    void SetEffectVolume(float volume) override;
    void EffectOnOff(bool isOn) override;
    void BGMOnOff(bool isOn) override;
    void SaveVolume() override;
    void PlaySound(CommonDefine::UISoundType type, bool isLoop) override;
    [[nodiscard]] bool IsPlayingSound(CommonDefine::UISoundType type) const override;
};

}  // namespace client::app
