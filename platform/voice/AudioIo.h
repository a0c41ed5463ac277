#pragma once
// Where the microphone's frames come from and where the mixed playback goes: the SDL2 audio devices,
// or, for tests and the process checks, a generated tone, a raw file, silence, or a raw file
// written. Raw files hold 16-bit little-endian mono samples at 48 kHz. Read and Write are called
// once per 20 ms frame from the voice service's thread.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace voice {

class IAudioInput {
public:
    virtual ~IAudioInput() = default;
    /// Fills one frame; silence when nothing was captured.
    virtual void Read(std::span<std::int16_t> frame) = 0;
};

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    virtual void Write(std::span<const std::int16_t> frame) = 0;
};

class SilenceInput final : public IAudioInput {
public:
    void Read(std::span<std::int16_t> frame) override;
};

class ToneInput final : public IAudioInput {
public:
    ToneInput(double hz, double amplitude) : m_hz(hz), m_amplitude(amplitude) {}
    void Read(std::span<std::int16_t> frame) override;

private:
    double m_hz, m_amplitude, m_phase = 0;
};

/// Plays a raw file over and over; an empty or unreadable file gives silence.
class FileInput final : public IAudioInput {
public:
    explicit FileInput(const std::filesystem::path& path);
    void Read(std::span<std::int16_t> frame) override;

private:
    std::vector<std::int16_t> m_samples;
    std::size_t m_at = 0;
};

class NullOutput final : public IAudioOutput {
public:
    void Write(std::span<const std::int16_t>) override {}
};

/// Appends every frame to a raw file, flushed each frame so that another process may read it.
class FileOutput final : public IAudioOutput {
public:
    explicit FileOutput(const std::filesystem::path& path);
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;
    void Write(std::span<const std::int16_t> frame) override;
    [[nodiscard]] bool IsOpen() const noexcept { return m_file != nullptr; }

private:
    std::FILE* m_file = nullptr;
};

/// The default SDL2 capture device (the dummy driver gives silence).
class SdlCaptureInput final : public IAudioInput {
public:
    SdlCaptureInput();
    ~SdlCaptureInput() override;
    SdlCaptureInput(const SdlCaptureInput&) = delete;
    SdlCaptureInput& operator=(const SdlCaptureInput&) = delete;
    void Read(std::span<std::int16_t> frame) override;
    [[nodiscard]] bool IsOpen() const noexcept { return m_device != 0; }

private:
    std::uint32_t m_device = 0;
};

/// The default SDL2 output device, fed by queueing; at most kMaxQueuedFrames stay queued, so a device
/// that plays slower than we mix never holds more than that.
class SdlPlaybackOutput final : public IAudioOutput {
public:
    static constexpr int kMaxQueuedFrames = 10;
    SdlPlaybackOutput();
    ~SdlPlaybackOutput() override;
    SdlPlaybackOutput(const SdlPlaybackOutput&) = delete;
    SdlPlaybackOutput& operator=(const SdlPlaybackOutput&) = delete;
    void Write(std::span<const std::int16_t> frame) override;
    [[nodiscard]] bool IsOpen() const noexcept { return m_device != 0; }

private:
    std::uint32_t m_device = 0;
};

/// Several outputs fed the same frames.
class TeeOutput final : public IAudioOutput {
public:
    void Add(std::unique_ptr<IAudioOutput> output) { m_outputs.push_back(std::move(output)); }
    void Write(std::span<const std::int16_t> frame) override {
        for (auto& o : m_outputs)
            o->Write(frame);
    }

private:
    std::vector<std::unique_ptr<IAudioOutput>> m_outputs;
};

/// "device", "silence", "tone:<hz>" or "file:<path>"; null with `error` set for anything else.
[[nodiscard]] std::unique_ptr<IAudioInput> MakeAudioInput(const std::string& spec, std::string& error);
/// "device", "none" or "file:<path>"; several joined with ",".
[[nodiscard]] std::unique_ptr<IAudioOutput> MakeAudioOutput(const std::string& spec, std::string& error);

/// Reads a whole raw file (tests and the process check).
[[nodiscard]] std::vector<std::int16_t> ReadRawSamples(const std::filesystem::path& path);

}  // namespace voice
