#pragma once
// A group of an audio mixer, where audio sources send their output; it knows its mixer as long as
// the mixer exists. Its volume is the mixer's exposed parameter named by `volumeParameter`, in
// decibels (0 dB when unnamed, unexposed or the mixer is gone).

#include <memory>
#include <string>

namespace engine {

class AudioMixer;

class AudioMixerGroup {
public:
    AudioMixerGroup(std::string name, std::weak_ptr<AudioMixer> mixer)
        : m_name(std::move(name)), m_mixer(std::move(mixer)) {}

    const std::string& Name() const { return m_name; }
    // The mixer of the group, or null once it is gone.
    std::shared_ptr<AudioMixer> audioMixer() const { return m_mixer.lock(); }

    std::string volumeParameter;
    // The group's volume as a linear gain: 10^(dB / 20), at most 1 for 0 dB and below.
    float Gain() const;

private:
    std::string m_name;
    std::weak_ptr<AudioMixer> m_mixer;
};

}  // namespace engine
