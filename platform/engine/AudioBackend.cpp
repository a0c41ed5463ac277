/*
 * Turns each call into one entry of a single ordered list, through Add, and answers questions
 * about voices by replaying that list. No separate state is kept, so entries that have been
 * trimmed or cleared no longer count in the answers.
 */
#include "platform/engine/AudioBackend.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace engine {

AudioSystem& AudioSystem::Current() {
    return World::Current().GetAudio();
}

// A full list of 65536 entries first loses its oldest 32768, so the costly shift to the front
// happens rarely rather than on every call.
void NullAudioBackend::Add(Record r) {
    if (m_records.size() >= kMaxRecords)
        m_records.erase(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(kMaxRecords / 2));
    m_records.push_back(std::move(r));
}

void NullAudioBackend::Start(const AudioVoice& voice) {
    Add({Kind::Start, voice});
}

void NullAudioBackend::Change(std::uint64_t id, float gain, float pitch) {
    AudioVoice v;
    v.id = id;
    v.gain = gain;
    v.pitch = pitch;
    Add({Kind::Change, v});
}

void NullAudioBackend::Pause(std::uint64_t id, bool paused) {
    AudioVoice v;
    v.id = id;
    Add({paused ? Kind::Pause : Kind::Resume, v});
}

void NullAudioBackend::Stop(std::uint64_t id) {
    AudioVoice v;
    v.id = id;
    Add({Kind::Stop, v});
}

std::vector<AudioVoice> NullAudioBackend::Plays() const {
    std::vector<AudioVoice> out;
    for (const Record& r : m_records)
        if (r.kind == Kind::Start) out.push_back(r.voice);
    return out;
}

// Pauses are ignored here, so a paused voice is still listed.
std::vector<AudioVoice> NullAudioBackend::Playing() const {
    std::vector<AudioVoice> out;
    for (const Record& r : m_records) {
        if (r.kind == Kind::Start) out.push_back(r.voice);
        if (r.kind == Kind::Stop) std::erase_if(out, [&](const AudioVoice& v) { return v.id == r.voice.id; });
    }
    return out;
}

}  // namespace engine
