#pragma once
// What the lobby menus need of the audio manager, under its member names: the settings' switches,
// volumes and save, and the interface sounds of the menus and the fly effect. The stored volumes are
// the player's own: a voice channel's lowered volumes are not these and are never saved.

#include "client/content/CommonDefine.h"

namespace client {

class ILobbyMenuAudio {
public:
    virtual ~ILobbyMenuAudio() = default;
    [[nodiscard]] virtual float GetBGMVolume() const { return 1; }
    [[nodiscard]] virtual float GetEffectVolume() const { return 1; }
    virtual void SetBGMVolume(float /*volume*/) {}
    virtual void SetEffectVolume(float /*volume*/) {}
    virtual void EffectOnOff(bool /*isOn*/) {}
    virtual void BGMOnOff(bool /*isOn*/) {}
    virtual void SaveVolume() {}
    virtual void PlaySound(CommonDefine::UISoundType /*type*/, bool /*isLoop*/) {}
    [[nodiscard]] virtual bool IsPlayingSound(CommonDefine::UISoundType /*type*/) const { return false; }

    /// The installed audio manager, or an inert default.
    static ILobbyMenuAudio& Get();
    /// The owner keeps its object alive while installed; null puts the default back.
    static void Set(ILobbyMenuAudio* audio);
};

}  // namespace client
