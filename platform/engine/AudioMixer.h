#pragma once
// An audio mixer asset: its groups and its exposed parameters (named floats, such as a group's
// volume in decibels) that scripts read and set. The headless engine mixes nothing; the values
// are kept for the audio backend and for inspection.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixerGroup;

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static std::shared_ptr<AudioMixer> Create(std::string name);

    const std::string& Name() const { return m_name; }
    // A new group of this mixer.
    std::shared_ptr<AudioMixerGroup> CreateGroup(std::string name);
    const std::vector<std::shared_ptr<AudioMixerGroup>>& Groups() const { return m_groups; }

    // Makes `name` a parameter that scripts can reach, with its value when it is not set.
    void ExposeParameter(std::string name, float defaultValue);
    // False (and nothing changes) when no parameter of that name is exposed.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;
    // Back to the parameter's default value.
    bool ClearFloat(std::string_view name);

private:
    explicit AudioMixer(std::string name) : m_name(std::move(name)) {}
    struct Parameter {
        float defaultValue;
        float value;
    };
    std::string m_name;
    std::vector<std::shared_ptr<AudioMixerGroup>> m_groups;
    std::map<std::string, Parameter, std::less<>> m_parameters;
};

}  // namespace engine
