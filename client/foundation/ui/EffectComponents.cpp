/*
 * Turns animation event indices into named messages, and ties a sound to its object's enabled
 * state. Enabling starts a routine that plays the source and polls it each frame until it ends;
 * disabling stops the source directly.
 */
#include "client/foundation/ui/EffectComponents.h"

#include "client/foundation/ui/ClientSeams.h"
#include "platform/engine/GameObject.h"

namespace client {

void AnimationEventFunction::DoEvent(int index) {
    if (index < 0 || index >= static_cast<int>(m_Functions.size())) return;
    const std::string& name = m_Functions[static_cast<std::size_t>(index)];
    if (name.empty()) return;
    if (engine::GameObject* target = m_Target.Get())
        target->SendMessage(name, {}, engine::SendMessageOptions::DontRequireReceiver);
}

bool AnimationEventFunction::OnMessage(std::string_view name, const std::any& argument) {
    if (name != "DoEvent") return false;
    // An argument that is not an int is ignored, yet the message still counts as handled.
    if (const auto* index = std::any_cast<int>(&argument)) DoEvent(*index);
    return true;
}

void AudioObject3D::PlayAudio() {
    engine::AudioSource* source = m_3DAudioSource.Get();
    if (!source) return;
    // Without an audio manager the sound plays at full volume.
    source->volume(ClientSeams::Audio().EffectVolume().value_or(1.0f));
    source->Play();
}

void AudioObject3D::StopAudio() {
    if (engine::AudioSource* source = m_3DAudioSource.Get()) source->Stop();
}

engine::Routine AudioObject3D::PlayRoutine() {
    PlayAudio();
    while (true) {
        co_await engine::NextFrame();
        // The source is fetched again after each wait, as it may have been destroyed meanwhile.
        const engine::AudioSource* source = m_3DAudioSource.Get();
        if (!source || !source->isPlaying()) break;
    }
    StopAudio();
}

void AudioObject3D::OnEnable() {
    // A routine left from the previous enable could otherwise stop the newly started sound.
    StopAllCoroutines();
    StartCoroutine(PlayRoutine());
}

void AudioObject3D::OnDisable() {
    StopAudio();
}

}  // namespace client
