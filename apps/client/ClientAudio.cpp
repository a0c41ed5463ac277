/*
 * Forwards volume, mute and sound calls to the scene's AudioManager. The manager is looked up
 * again at each call and its pointer is not kept between calls, so this object never depends on a
 * manager from an earlier scene.
 */
#include "apps/client/ClientAudio.h"

#include "client/presentation/AudioManager.h"

namespace client::app {

namespace {

AudioManager* Audio() {
    return AudioManager::Instance();
}

}  // namespace

ClientAudio::ClientAudio() {
    // From here the lobby menus reach the sound through this object.
    ILobbyMenuAudio::Set(this);
}

ClientAudio::~ClientAudio() {
    // Clears the registration without checking who holds it, so a second ClientAudio must not live
    // beside this one.
    ILobbyMenuAudio::Set(nullptr);
}

void ClientAudio::SetVoiceChatDuck(float factor) {
    if (AudioManager* audio = Audio()) audio->SetVoiceChatDuck(factor);
}

float ClientAudio::GetBGMVolume() const {
    const AudioManager* audio = Audio();
    // Without a manager the settings read 1, not 0.
    return audio ? audio->BGMVolume() : 1;
}

float ClientAudio::GetEffectVolume() const {
    const AudioManager* audio = Audio();
    return audio ? audio->EffectVolume() : 1;
}

void ClientAudio::SetBGMVolume(float volume) {
    if (AudioManager* audio = Audio()) audio->SetBGMVolume(volume);
}

void ClientAudio::SetEffectVolume(float volume) {
    if (AudioManager* audio = Audio()) audio->SetEffectVolume(volume);
}

void ClientAudio::EffectOnOff(bool isOn) {
    if (AudioManager* audio = Audio()) audio->EffectOnOff(isOn);
}

void ClientAudio::BGMOnOff(bool isOn) {
    if (AudioManager* audio = Audio()) audio->BGMOnOff(isOn);
}

void ClientAudio::SaveVolume() {
    if (AudioManager* audio = Audio()) audio->SaveVolume();
}

void ClientAudio::PlaySound(CommonDefine::UISoundType type, bool isLoop) {
    if (AudioManager* audio = Audio()) audio->PlaySound(type, isLoop);
}

bool ClientAudio::IsPlayingSound(CommonDefine::UISoundType type) const {
    const AudioManager* audio = Audio();
    return audio && audio->IsPlaying(type);
}

}  // namespace client::app
