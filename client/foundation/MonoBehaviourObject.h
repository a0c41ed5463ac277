#pragma once
// The base of most of the client's script components: it keeps the engine objects that a component
// keeps asking for and offers shorthands for its transform. A cache is fetched again whenever it is
// empty or its object has been destroyed.

#include "platform/engine/Animation.h"
#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Rigidbody.h"

namespace client {

class MonoBehaviourObject : public engine::Behaviour {
public:
    engine::GameObject* _gameObject() const;
    engine::Transform* _transform() const;
    engine::Rigidbody* _rigidbody() const;
    engine::Collider* _collider() const;
    engine::Animation* _animation() const;

    engine::Vector3 _position() const { return _transform()->Position(); }
    void _position(engine::Vector3 v) { _transform()->SetPosition(v); }
    engine::Vector3 _localPosition() const { return _transform()->LocalPosition(); }
    void _localPosition(engine::Vector3 v) { _transform()->SetLocalPosition(v); }
    engine::Quaternion _rotation() const { return _transform()->Rotation(); }
    void _rotation(engine::Quaternion q) { _transform()->SetRotation(q); }
    engine::Quaternion _localrotation() const { return _transform()->LocalRotation(); }
    void _localrotation(engine::Quaternion q) { _transform()->SetLocalRotation(q); }
    engine::Quaternion _locarRotation() const { return _localrotation(); }
    void _locarRotation(engine::Quaternion q) { _localrotation(q); }
    engine::Vector3 _eulerAngles() const { return _transform()->EulerAngles(); }
    void _eulerAngles(engine::Vector3 e) { _transform()->SetEulerAngles(e); }
    engine::Vector3 _localEulerAngles() const { return _transform()->LocalEulerAngles(); }
    void _localEulerAngles(engine::Vector3 e) { _transform()->SetLocalEulerAngles(e); }
    engine::Vector3 _localScale() const { return _transform()->LocalScale(); }
    void _localScale(engine::Vector3 s) { _transform()->SetLocalScale(s); }
    bool _activeSelf() const { return _gameObject()->ActiveSelf(); }
    bool _activeInHierarchy() const { return _gameObject()->ActiveInHierarchy(); }

    // Activates or deactivates the object; panels and effects extend it.
    virtual void SetActive(bool state);

private:
    template <class T>
    T* Cached(engine::Ref<T>& cache) const {
        if (!cache) cache = GetGameObject()->GetComponent<T>();
        return cache.Get();
    }

    mutable engine::Ref<engine::GameObject> m_gameObject;
    mutable engine::Ref<engine::Transform> m_transform;
    mutable engine::Ref<engine::Rigidbody> m_rigidbody;
    mutable engine::Ref<engine::Collider> m_collider;
    mutable engine::Ref<engine::Animation> m_animtaion;
};

}  // namespace client
