#pragma once
// Plays the engine's audio voices on the speakers through SDL2: 48 kHz stereo floats, mixed on
// SDL's audio thread from the voices the main thread starts, changes, pauses and stops (under a
// lock). A clip with samples plays them, resampled by its pitch; a clip without samples plays a
// short tone of its own (a pitch from its name, fading over its length), so that placeholder
// sounds can be heard.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/engine/AudioBackend.h"

namespace render {

class SdlAudioBackend final : public engine::AudioBackend {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    // The default output device (SDL_AUDIODRIVER chooses the driver); null with `error` when
    // there is none.
    static std::unique_ptr<SdlAudioBackend> Open(std::string* error);
    // A mixer without a device: Mix is called by hand (tests).
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void Start(const engine::AudioVoice& voice) override;
    void Change(std::uint64_t id, float gain, float pitch) override;
    void Pause(std::uint64_t id, bool paused) override;
    void Stop(std::uint64_t id) override;

    // Mixes `frames` stereo frames of the playing voices into `out` (overwritten), moving them on;
    // voices that reach their end go. Samples are clamped to [-1, 1].
    void Mix(float* out, int frames);
    int VoiceCount() const;

private:
    struct Voice {
        std::shared_ptr<const engine::AudioClip> clip;
        float gain = 1;
        float pitch = 1;
        bool loop = false;
        bool paused = false;
        double seconds = 0;  // into the clip
        float tone = 440;    // Hz, for clips without samples
    };
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    mutable std::mutex m_mutex;
    std::map<std::uint64_t, Voice> m_voices;
    std::uint32_t m_device = 0;
};

}  // namespace render
