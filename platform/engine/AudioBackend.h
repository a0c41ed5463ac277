#pragma once
// Where audio sources play: the world's audio system hands each play of a source to a backend as a
// voice (its clip, gain after volume, distance, listener and mixer group, pitch and loop), and tells
// it of changes, pauses and stops. The null backend plays nothing and records every call, so that
// tests see what would be heard; platform/render has an SDL2 backend that mixes to the speakers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AudioClip.h"

namespace engine {

struct AudioVoice {
    std::uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    std::string source;  // the name of the source's object
    std::string group;   // the mixer group's name, or empty
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    float startTime = 0;  // seconds into the clip
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Start(const AudioVoice& voice) = 0;
    virtual void Change(std::uint64_t id, float gain, float pitch) = 0;
    virtual void Pause(std::uint64_t id, bool paused) = 0;
    virtual void Stop(std::uint64_t id) = 0;
};

class NullAudioBackend final : public AudioBackend {
public:
    enum class Kind { Start, Change, Pause, Resume, Stop };
    struct Record {
        Kind kind;
        AudioVoice voice;  // for Start the whole voice; else its id (and gain and pitch for Change)
    };

    void Start(const AudioVoice& voice) override;
    void Change(std::uint64_t id, float gain, float pitch) override;
    void Pause(std::uint64_t id, bool paused) override;
    void Stop(std::uint64_t id) override;

    const std::vector<Record>& Records() const { return m_records; }
    // The voices started, in order.
    std::vector<AudioVoice> Plays() const;
    // The voices started and not stopped.
    std::vector<AudioVoice> Playing() const;
    void ClearRecords() { m_records.clear(); }

private:
    std::vector<Record> m_records;
    static constexpr std::size_t kMaxRecords = 1 << 16;  // the oldest half goes past this
    void Add(Record r);
};

// The audio of a world: its backend (the null one until another is set), the listener's volume and
// pause, and the voice numbering.
class AudioSystem {
public:
    static AudioSystem& Current();

    AudioBackend& Backend() { return m_backend ? *m_backend : m_null; }
    // Plays through `backend` from now on (null: the null backend); the caller keeps it alive
    // while the world uses it.
    void SetBackend(AudioBackend* backend) { m_backend = backend; }
    NullAudioBackend& Null() { return m_null; }
    std::uint64_t NextVoiceId() { return ++m_lastVoiceId; }

    float listenerVolume = 1;    // AudioListener.volume
    bool listenerPause = false;  // AudioListener.pause: sources hold while set

private:
    NullAudioBackend m_null;
    AudioBackend* m_backend = nullptr;
    std::uint64_t m_lastVoiceId = 0;
};

}  // namespace engine
