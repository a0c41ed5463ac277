#include "platform/engine/Animation.h"

namespace engine {

void Animation::AddClip(std::shared_ptr<const AnimationClip> c, std::string name) {
    if (c) m_clips[std::move(name)] = std::move(c);
}

void Animation::RemoveClip(std::string_view name) {
    auto it = m_clips.find(name);
    if (it == m_clips.end()) return;
    if (m_playing == name) m_playing.clear();
    m_clips.erase(it);
}

std::shared_ptr<const AnimationClip> Animation::GetClip(std::string_view name) const {
    auto it = m_clips.find(name);
    return it == m_clips.end() ? nullptr : it->second;
}

bool Animation::Play() {
    return clip && Play(clip->name);
}

bool Animation::Play(std::string_view name) {
    if (!m_clips.contains(name)) return false;
    m_playing = std::string(name);
    return true;
}

void Animation::Stop() {
    m_playing.clear();
}

}  // namespace engine
