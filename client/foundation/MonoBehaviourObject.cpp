/*
 * Fetches a component's engine objects on demand into mutable Ref caches, which lets the const
 * getters fill them.
 */
#include "client/foundation/MonoBehaviourObject.h"

namespace client {

engine::GameObject* MonoBehaviourObject::_gameObject() const {
    if (!m_gameObject) m_gameObject = GetGameObject();
    return m_gameObject.Get();
}

engine::Transform* MonoBehaviourObject::_transform() const {
    if (!m_transform) m_transform = GetTransform();
    return m_transform.Get();
}

// If GetComponent finds nothing, the cache stays empty and the next call searches again.
engine::Rigidbody* MonoBehaviourObject::_rigidbody() const {
    return Cached(m_rigidbody);
}
engine::Collider* MonoBehaviourObject::_collider() const {
    return Cached(m_collider);
}
engine::Animation* MonoBehaviourObject::_animation() const {
    return Cached(m_animtaion);
}

void MonoBehaviourObject::SetActive(bool state) {
    if (engine::GameObject* go = _gameObject()) go->SetActive(state);
}

}  // namespace client
