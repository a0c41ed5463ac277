/*
 * Mixes a table of voices, keyed by id, into stereo float buffers that SDL requests from its own
 * thread. The control methods only edit that table; Mix reads it, advances each playing voice and
 * removes those that have ended. One mutex guards the table, so a control call may wait while a
 * buffer is being mixed.
 */
#include "platform/render/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace render {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    auto backend = std::make_unique<SdlAudioBackend>();
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::Callback;
    // The callback gets this raw pointer; the backend lives on the heap, so its address holds when
    // the unique_ptr is moved.
    want.userdata = backend.get();
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts to the device's format itself, so Mix can count on the
    // layout requested here.
    backend->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (backend->m_device == 0) {
        if (error) *error = std::string("no audio device: ") + SDL_GetError();
        // The destructor skips a backend without a device, so the subsystem is released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Devices open paused; the callbacks begin from here.
    SDL_PauseAudioDevice(backend->m_device, 0);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (m_device != 0) {
        // Closing first ends the callbacks, which use the mutex and voices destroyed after this
        // body.
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int bytes) {
    // A stereo frame is 8 bytes, so 8192 bytes make 1024 frames.
    static_cast<SdlAudioBackend*>(self)->Mix(reinterpret_cast<float*>(stream),
                                             bytes / static_cast<int>(sizeof(float) * kChannels));
}

void SdlAudioBackend::Start(const engine::AudioVoice& voice) {
    if (!voice.clip) return;
    Voice v;
    v.clip = voice.clip;
    v.gain = voice.gain;
    v.pitch = voice.pitch;
    v.loop = voice.loop;
    v.seconds = voice.startTime;
    // A tone from A3 up two octaves, by the clip's name.
    std::uint32_t h = 2166136261u;
    // Hashing the name gives a clip the same tone each time; a remainder of 12 gives 220 * 2 = 440
    // Hz.
    for (const char c : voice.clip->name)
        h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    v.tone = 220.0f * std::pow(2.0f, static_cast<float>(h % 24) / 12.0f);
    const std::lock_guard lock(m_mutex);
    // Starting an id that is already present replaces its voice, unpaused.
    m_voices[voice.id] = std::move(v);
}

void SdlAudioBackend::Change(std::uint64_t id, float gain, float pitch) {
    const std::lock_guard lock(m_mutex);
    if (auto it = m_voices.find(id); it != m_voices.end()) {
        it->second.gain = gain;
        it->second.pitch = pitch;
    }
}

void SdlAudioBackend::Pause(std::uint64_t id, bool paused) {
    const std::lock_guard lock(m_mutex);
    if (auto it = m_voices.find(id); it != m_voices.end()) it->second.paused = paused;
}

void SdlAudioBackend::Stop(std::uint64_t id) {
    const std::lock_guard lock(m_mutex);
    m_voices.erase(id);
}

int SdlAudioBackend::VoiceCount() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_voices.size());
}

void SdlAudioBackend::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
    const std::lock_guard lock(m_mutex);
    const double step = 1.0 / kSampleRate;
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        Voice& v = it->second;
        const engine::AudioClip& clip = *v.clip;
        const double length = clip.length;
        bool ended = false;
        // A paused voice skips the loop, keeping its position and its place in the table.
        for (int f = 0; f < frames && !v.paused; ++f) {
            if (v.seconds >= length) {
                if (v.loop && length > 0) {
                    // Keeps the overshoot: 2.5 s into a 2 s loop continues at 0.5 s. A clip of
                    // zero length ends even when looping.
                    v.seconds = std::fmod(v.seconds, length);
                } else {
                    ended = true;
                    break;
                }
            }
            float left = 0, right = 0;
            if (!clip.samples.empty() && clip.channels > 0) {
                const auto channels = static_cast<std::size_t>(clip.channels);
                // Takes the sample at or before the position, without interpolation: 0.5 s at
                // 44100 Hz is frame 22050, index 44100 in stereo.
                const auto frame = static_cast<std::size_t>(v.seconds * clip.frequency);
                const std::size_t i = frame * channels;
                // Past the last sample the voice is silent but stays until the clip's length is
                // reached.
                if (i + channels - 1 < clip.samples.size()) {
                    left = clip.samples[i];
                    right = channels > 1 ? clip.samples[i + 1] : left;
                }
            } else {
                // The tone starts at a quarter of full scale and fades linearly, to 0.125 halfway.
                const double fade = length > 0 ? 1.0 - v.seconds / length : 0.0;
                left = right =
                    static_cast<float>(0.25 * fade * std::sin(2 * std::numbers::pi * v.tone * v.seconds));
            }
            out[f * kChannels] += left * v.gain;
            out[f * kChannels + 1] += right * v.gain;
            // Pitch 2 moves twice as fast; a negative pitch still plays forwards, and 0 holds the
            // position.
            v.seconds += step * std::fabs(v.pitch);
        }
        it = ended ? m_voices.erase(it) : std::next(it);
    }
    // Clamped only after all voices are summed: 0.8 + 0.7 becomes 1.
    for (int i = 0; i < frames * kChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace render
