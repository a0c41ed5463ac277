/*
 * Keeps mixer parameters by name and turns a group's decibel parameter into a linear gain. A group
 * looks its value up in the mixer on each call, so a SetFloat shows in the next Gain.
 */
#include "platform/engine/AudioMixer.h"

#include "platform/engine/AudioMixerGroup.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AudioMixerGroup::Gain() const {
    const auto mixer = m_mixer.lock();
    float db = 0;
    if (!mixer || volumeParameter.empty() || !mixer->GetFloat(volumeParameter, db)) return 1;
    // For example, -20 dB gives 0.1, while +6 dB is first cut to 0 dB and gives 1.
    return std::pow(10.0f, std::min(db, 0.0f) / 20.0f);
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    return std::shared_ptr<AudioMixer>(new AudioMixer(std::move(name)));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::CreateGroup(std::string name) {
    // The mixer owns its groups and they point back weakly, which avoids an ownership cycle.
    m_groups.push_back(std::make_shared<AudioMixerGroup>(std::move(name), weak_from_this()));
    return m_groups.back();
}

void AudioMixer::ExposeParameter(std::string name, float defaultValue) {
    // Exposing a name again replaces its default and also discards any value set.
    m_parameters.insert_or_assign(std::move(name), Parameter{defaultValue, defaultValue});
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    auto it = m_parameters.find(name);
    if (it == m_parameters.end()) return false;
    it->second.value = value;
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    auto it = m_parameters.find(name);
    if (it == m_parameters.end()) return false;
    value = it->second.value;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    auto it = m_parameters.find(name);
    if (it == m_parameters.end()) return false;
    it->second.value = it->second.defaultValue;
    return true;
}

}  // namespace engine
