/*
 * Feeds the voice loop one frame at a time from a device, tone, file or silence, and takes mixed
 * frames back out. The two factories at the end turn a text spec into these objects. SDL devices
 * share one counted hold on SDL's audio subsystem, taken on opening and given back on closing.
 * They queue and dequeue samples instead of using a callback, so neither direction waits for the
 * device.
 */
#include "platform/voice/AudioIo.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <numbers>

#include "platform/voice/VoiceWire.h"

namespace voice {

namespace {

// SDL's audio subsystem, shared by every device of the process.
class SdlAudio {
public:
    // The first user starts the subsystem and the last Release stops it. A failed start is not
    // counted, so a caller that gets false must not call Release.
    static bool Acquire() {
        std::lock_guard lock(s_lock);
        if (s_users == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        ++s_users;
        return true;
    }
    static void Release() {
        std::lock_guard lock(s_lock);
        if (s_users > 0 && --s_users == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    static inline std::mutex s_lock;
    static inline int s_users = 0;
};

// The callback stays null from the value initialisation, which puts SDL in queueing mode; Read and
// Write depend on that.
SDL_AudioSpec FrameSpec() {
    SDL_AudioSpec spec{};
    spec.freq = wire::kSampleRate;
    spec.format = AUDIO_S16LSB;
    spec.channels = 1;
    spec.samples = wire::kFrameSamples;
    return spec;
}

std::uint32_t OpenDevice(bool capture) {
    if (!SdlAudio::Acquire()) return 0;
    const SDL_AudioSpec wanted = FrameSpec();
    SDL_AudioSpec got{};
    // With no changes allowed, SDL converts between the hardware's format and the wanted one, so
    // got needs no check.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &wanted, &got, 0);
    if (device == 0) {
        SdlAudio::Release();
        return 0;
    }
    // SDL opens devices paused; without this no samples would flow.
    SDL_PauseAudioDevice(device, 0);
    return device;
}

void CloseDevice(std::uint32_t device) {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    SdlAudio::Release();
}

}  // namespace

void SilenceInput::Read(std::span<std::int16_t> frame) {
    std::fill(frame.begin(), frame.end(), std::int16_t{0});
}

// The phase carries over between frames, so the wave does not jump at their borders, and it is
// wrapped at a full turn to stay small. At 48 kHz a 480 Hz tone repeats every 100 samples;
// amplitude 0.5 peaks at 16384.
void ToneInput::Read(std::span<std::int16_t> frame) {
    const double step = 2 * std::numbers::pi * m_hz / wire::kSampleRate;
    for (auto& s : frame) {
        s = static_cast<std::int16_t>(std::lround(m_amplitude * 32767 * std::sin(m_phase)));
        m_phase = std::fmod(m_phase + step, 2 * std::numbers::pi);
    }
}

std::vector<std::int16_t> ReadRawSamples(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An odd last byte is dropped: 5 bytes give 2 samples. Bytes 34 12 (hex) become 0x1234, and
    // the uint8_t casts keep a low byte from 0x80 up from being sign-extended over the high one.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(
            static_cast<std::uint8_t>(bytes[2 * i]) |
            (static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * i + 1])) << 8));
    return samples;
}

FileInput::FileInput(const std::filesystem::path& path) : m_samples(ReadRawSamples(path)) {}

void FileInput::Read(std::span<std::int16_t> frame) {
    for (auto& s : frame) {
        if (m_samples.empty()) {
            s = 0;
            continue;
        }
        s = m_samples[m_at];
        m_at = (m_at + 1) % m_samples.size();
    }
}

FileOutput::FileOutput(const std::filesystem::path& path) : m_file(std::fopen(path.c_str(), "wb")) {}

FileOutput::~FileOutput() {
    if (m_file) std::fclose(m_file);
}

void FileOutput::Write(std::span<const std::int16_t> frame) {
    if (!m_file) return;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(frame.size() * 2);
    for (const std::int16_t s : frame) {
        bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(s) >> 8) & 0xFF));
    }
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    std::fflush(m_file);
}

SdlCaptureInput::SdlCaptureInput() : m_device(OpenDevice(true)) {}
SdlCaptureInput::~SdlCaptureInput() {
    CloseDevice(m_device);
}

void SdlCaptureInput::Read(std::span<std::int16_t> frame) {
    std::fill(frame.begin(), frame.end(), std::int16_t{0});
    if (m_device == 0) return;
    const std::uint32_t bytes = static_cast<std::uint32_t>(frame.size_bytes());
    // Takes a whole frame or nothing: a partial one stays queued for a later Read, and this frame
    // remains the silence filled in above.
    if (SDL_GetQueuedAudioSize(m_device) >= bytes) SDL_DequeueAudio(m_device, frame.data(), bytes);
}

SdlPlaybackOutput::SdlPlaybackOutput() : m_device(OpenDevice(false)) {}
SdlPlaybackOutput::~SdlPlaybackOutput() {
    CloseDevice(m_device);
}

void SdlPlaybackOutput::Write(std::span<const std::int16_t> frame) {
    if (m_device == 0) return;
    const std::uint32_t bytes = static_cast<std::uint32_t>(frame.size_bytes());
    // A frame that finds ten already waiting is dropped, which bounds the delay. With 20 ms frames
    // at 48 kHz the limit is 19200 bytes, or 200 ms.
    if (SDL_GetQueuedAudioSize(m_device) >= bytes * kMaxQueuedFrames) return;
    SDL_QueueAudio(m_device, frame.data(), bytes);
}

std::unique_ptr<IAudioInput> MakeAudioInput(const std::string& spec, std::string& error) {
    if (spec == "silence") return std::make_unique<SilenceInput>();
    if (spec == "device") {
        auto device = std::make_unique<SdlCaptureInput>();
        if (!device->IsOpen()) {
            error = std::string("no capture device: ") + SDL_GetError();
            return nullptr;
        }
        return device;
    }
    if (spec.starts_with("tone:")) {
        char* end = nullptr;
        const double hz = std::strtod(spec.c_str() + 5, &end);
        // The whole rest of the spec must be a number, so "tone:440x" fails, and "tone:" fails as
        // 0. A tone at or above half the sample rate cannot be represented.
        if (end && *end == '\0' && hz > 0 && hz < wire::kSampleRate / 2.0)
            return std::make_unique<ToneInput>(hz, 0.5);
        error = "bad tone frequency in " + spec;
        return nullptr;
    }
    if (spec.starts_with("file:") && spec.size() > 5) return std::make_unique<FileInput>(spec.substr(5));
    error = "unknown audio input " + spec;
    return nullptr;
}

std::unique_ptr<IAudioOutput> MakeAudioOutput(const std::string& spec, std::string& error) {
    auto tee = std::make_unique<TeeOutput>();
    std::size_t start = 0;
    // Using <= lets an empty last part through to be refused, so "" and "none," are both errors.
    // In "none,device" the comma is at 4 and the next part starts at 5. On an error the tee is
    // destroyed, which closes the outputs opened so far.
    while (start <= spec.size()) {
        const std::size_t comma = std::min(spec.find(',', start), spec.size());
        const std::string part = spec.substr(start, comma - start);
        start = comma + 1;
        if (part == "none") {
            tee->Add(std::make_unique<NullOutput>());
        } else if (part == "device") {
            auto device = std::make_unique<SdlPlaybackOutput>();
            if (!device->IsOpen()) {
                error = std::string("no playback device: ") + SDL_GetError();
                return nullptr;
            }
            tee->Add(std::move(device));
        } else if (part.starts_with("file:") && part.size() > 5) {
            auto file = std::make_unique<FileOutput>(part.substr(5));
            if (!file->IsOpen()) {
                error = "cannot write " + part.substr(5);
                return nullptr;
            }
            tee->Add(std::move(file));
        } else {
            error = "unknown audio output " + part;
            return nullptr;
        }
    }
    return tee;
}

}  // namespace voice
