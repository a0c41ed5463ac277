/*
 * Plays the waiting clip from Start and swaps it for the start clip when the game state event
 * reports Active. The event dispatcher taken in Awake is kept for unsubscribing.
 */
#include "client/presentation/ObjectStartLine.h"

#include "client/presentation/WorldViewSource.h"

namespace client {

void ObjectStartLine::Awake() {
    if ((m_events = WorldViewSource::Get().Events()))
        m_events->Subscribe<sim::EventGamePlayStateChanged>(
            this, [this](const sim::EventGamePlayStateChanged& e) { OnGameplayStateChanged(e); });
}

void ObjectStartLine::Start() {
    Play(m_clipWaiting);
}

void ObjectStartLine::OnDestroy() {
    // The handler captures this, so the subscription must end before the object is gone.
    if (m_events) m_events->Unsubscribe(this);
    m_events = nullptr;
}

void ObjectStartLine::OnGameplayStateChanged(const sim::EventGamePlayStateChanged& e) {
    if (e.State == sim::QGameplayState::Active) Play(m_clipStart);
}

void ObjectStartLine::Play(const std::shared_ptr<const engine::AnimationClip>& clip) {
    if (!m_Animation || !clip) return;
    m_Animation->Stop();
    m_Animation->Play(clip->name);
}

}  // namespace client
