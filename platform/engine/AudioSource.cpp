/*
 * Runs the playback of a source: it starts voices on the world's backend, advances their clocks
 * each frame and stops them when their clip is over. The source keeps one main voice, which can
 * loop and pause, and a list of one-shots that run beside it. StartVoice and Evaluate both take
 * their gain from EffectiveGain, and Evaluate compares it with the values last sent so that the
 * backend hears only of changes.
 */
#include "platform/engine/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace engine {

namespace {

// A clip without a positive length counts as over at once, so its voice goes at the next
// evaluation unless it is the looping main one.
bool Ended(const AudioClip& clip, float time) {
    return clip.length <= 0 || time >= clip.length;
}

}  // namespace

float AudioListener::volume() {
    return AudioSystem::Current().listenerVolume;
}

void AudioListener::volume(float value) {
    AudioSystem::Current().listenerVolume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

bool AudioListener::pause() {
    return AudioSystem::Current().listenerPause;
}

void AudioListener::pause(bool paused) {
    AudioSystem::Current().listenerPause = paused;
}

void AudioSource::volume(float value) {
    // The NaN test comes first because clamp would let NaN through.
    m_volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

float AudioSource::EffectiveGain() const {
    if (mute) return 0;
    World& world = GetGameObject()->GetWorld();
    float distanceGain = 1;
    if (spatialBlend > 0) {
        if (const AudioListener* listener = world.FindObjectOfType<AudioListener>()) {
            const float d = (GetTransform()->Position() - listener->GetTransform()->Position()).Magnitude();
            // Taking the larger of the two distances keeps the limit from falling below
            // minDistance when maxDistance is set smaller.
            const float held = std::min(d, std::max(maxDistance, minDistance));
            const float g3d = held <= minDistance ? 1.0f : minDistance / held;
            const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
            // With minDistance 1, a listener 4 units away gives g3d 0.25; at blend 0.5 the result
            // is 1 - 0.75 * 0.5 = 0.625.
            distanceGain = 1 + (g3d - 1) * blend;
        }
    }
    const float group = outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f;
    return m_volume * distanceGain * world.GetAudio().listenerVolume * group;
}

AudioSource::Voice AudioSource::StartVoice(std::shared_ptr<const AudioClip> c, float scale, bool oneShot,
                                           bool looping) {
    AudioSystem& audio = GetGameObject()->GetWorld().GetAudio();
    Voice v;
    v.id = audio.NextVoiceId();
    v.clip = std::move(c);
    v.scale = scale;
    // Remembering what the backend was told at the start keeps the next Evaluate from sending a
    // needless Change.
    v.sentGain = EffectiveGain() * scale;
    v.sentPitch = pitch;
    AudioVoice voice;
    voice.id = v.id;
    voice.clip = v.clip;
    voice.source = GetGameObject()->Name();
    voice.group = outputAudioMixerGroup ? outputAudioMixerGroup->Name() : std::string();
    voice.gain = v.sentGain;
    voice.pitch = pitch;
    voice.loop = looping;
    voice.oneShot = oneShot;
    audio.Backend().Start(voice);
    return v;
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) return;
    // This runs before the clip check, so Play without a clip still silences the source, one-shots
    // included.
    StopVoices();
    if (!clip) return;
    m_main = StartVoice(clip, 1, false, loop);
    m_playing = true;
    m_paused = false;
    m_time = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !IsActiveAndEnabled()) return;
    // A negative scale becomes 0; the voice is then silent but still lasts for its clip.
    m_oneShots.push_back(StartVoice(std::move(oneShot), std::max(0.0f, volumeScale), true, false));
}

void AudioSource::StopVoices() {
    AudioBackend& backend = GetGameObject()->GetWorld().GetAudio().Backend();
    // Voice ids start at 1, so 0 marks that there is no main voice. A second call therefore sends
    // nothing, as when OnDestroy follows OnDisable.
    if (m_main.id != 0) backend.Stop(m_main.id);
    for (const Voice& v : m_oneShots)
        backend.Stop(v.id);
    m_main = {};
    m_oneShots.clear();
    m_playing = false;
    m_paused = false;
    m_time = 0;
}

void AudioSource::Stop() {
    StopVoices();
}

void AudioSource::Pause() {
    if (!m_playing || m_paused) return;
    m_paused = true;
    // Only the main voice is held; one-shots play on and keep isPlaying true.
    GetGameObject()->GetWorld().GetAudio().Backend().Pause(m_main.id, true);
}

void AudioSource::UnPause() {
    if (!m_playing || !m_paused) return;
    m_paused = false;
    GetGameObject()->GetWorld().GetAudio().Backend().Pause(m_main.id, false);
}

bool AudioSource::isPlaying() const {
    return (m_playing && !m_paused) || !m_oneShots.empty();
}

void AudioSource::Evaluate() {
    AudioSystem& audio = GetGameObject()->GetWorld().GetAudio();
    // Returning before any clock moves means that voices neither advance nor end while the
    // listener is paused.
    if (audio.listenerPause) return;
    // The absolute value lets a negative pitch use up the clip too: 0.1 s at pitch -2 counts as
    // 0.2 s.
    const float dt = Time::UnscaledDeltaTime() * std::fabs(pitch);
    const float gain = EffectiveGain();
    auto refresh = [&](Voice& v) {
        const float g = gain * v.scale;
        if (g != v.sentGain || pitch != v.sentPitch) {
            v.sentGain = g;
            v.sentPitch = pitch;
            audio.Backend().Change(v.id, g, pitch);
        }
    };
    if (m_playing && !m_paused) {
        m_time += dt;
        if (loop && clip->length > 0) {
            // The remainder keeps the overshoot: in a 2 s clip, 2.2 s becomes 0.2 s.
            m_time = std::fmod(m_time, clip->length);
        } else if (!loop && Ended(*clip, m_time)) {
            audio.Backend().Stop(m_main.id);
            m_main = {};
            m_playing = false;
            m_time = 0;
        }
        if (m_playing) refresh(m_main);
    }
    for (Voice& v : m_oneShots) {
        v.time += dt;
        if (Ended(*v.clip, v.time)) {
            audio.Backend().Stop(v.id);
            // Id 0 only marks the voice as finished; the removal waits until the loop is done,
            // since erasing here would disturb the iteration.
            v.id = 0;
        } else {
            refresh(v);
        }
    }
    std::erase_if(m_oneShots, [](const Voice& v) { return v.id == 0; });
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    StopVoices();
}

void AudioSource::OnDestroy() {
    StopVoices();
}

// Playback state is left out, so the copy has no voices and its clock is at 0. The clip and mixer
// group are shared with the original.
std::unique_ptr<Component> AudioSource::Clone() const {
    auto copy = std::make_unique<AudioSource>();
    CopyEnabledTo(*copy);
    copy->clip = clip;
    copy->loop = loop;
    copy->mute = mute;
    copy->playOnAwake = playOnAwake;
    copy->pitch = pitch;
    copy->spatialBlend = spatialBlend;
    copy->minDistance = minDistance;
    copy->maxDistance = maxDistance;
    copy->priority = priority;
    copy->outputAudioMixerGroup = outputAudioMixerGroup;
    copy->m_volume = m_volume;
    return copy;
}

}  // namespace engine
