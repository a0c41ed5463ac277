#pragma once
// The legacy clip player: clips by name, a default clip, and which clip is playing. Poses and clip
// events belong to the animation layer built on it.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace engine {

struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
};

class Animation final : public Component {
public:
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name);
    void RemoveClip(std::string_view name);
    std::shared_ptr<const AnimationClip> GetClip(std::string_view name) const;
    int GetClipCount() const { return static_cast<int>(m_clips.size()); }

    // The default clip, played by Play() and on enable when playAutomatically.
    std::shared_ptr<const AnimationClip> clip;
    bool playAutomatically = true;

    bool Play();
    bool Play(std::string_view name);  // false when there is no clip of that name
    void Stop();
    bool IsPlaying() const { return !m_playing.empty(); }
    bool IsPlaying(std::string_view name) const { return m_playing == name; }

private:
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> m_clips;
    std::string m_playing;
};

}  // namespace engine
