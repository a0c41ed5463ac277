#pragma once
// Persistent singletons: managers made on first use that outlive scene loads. The first instance
// registers itself at its creation; a later one destroys its whole object at once, with every other
// component on it, and gets no OnAwake.

#include <string>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/TypeName.h"
#include "platform/engine/World.h"

namespace client {

namespace detail {

// The shared steps of the persistent templates, for the instance field `instance` of type T.
template <class T>
struct PersistentSingleton {
    static T* Find(engine::Ref<T>& instance) {
        if (!instance) {
            if (engine::World* world = engine::World::CurrentOrNull())
                instance = world->FindObjectOfType<T>();
        }
        return instance.Get();
    }
    static T* FindOrCreate(engine::Ref<T>& instance) {
        if (T* found = Find(instance)) return found;
        engine::GameObject* go = engine::GameObject::Create("_" + std::string(engine::TypeName<T>()));
        // The creation callback registers the new instance before AddComponent returns.
        T* created = go->AddComponent<T>();
        if (!instance) instance = created;
        return instance.Get();
    }
    // Returns whether `self` is the registered instance and may go on with its creation.
    static bool Register(engine::Ref<T>& instance, T* self) {
        if (!instance) {
            instance = self;
        } else if (instance.Get() != self) {
            engine::Object::DestroyImmediate(self->GetGameObject());
            return false;
        }
        engine::Object::DontDestroyOnLoad(self->GetGameObject());
        return true;
    }
};

}  // namespace detail

template <class T>
class MonoSingleton : public engine::Behaviour {
public:
    // The registered instance, else the first loaded active T, else a new object "_<TypeName>"
    // holding a new T. Never null while a world exists.
    static T* Instance() { return detail::PersistentSingleton<T>::FindOrCreate(_instance); }
    // The same search without creating; may be null.
    static T* Instance_noneCreate() { return detail::PersistentSingleton<T>::Find(_instance); }

    // The manager's own initialisation, once the instance is registered.
    virtual void OnAwake() {}

    // Registration happens here; a manager that overrides Awake without calling this one neither
    // registers nor survives scene loads.
    void Awake() override {
        if (detail::PersistentSingleton<T>::Register(_instance, static_cast<T*>(this))) OnAwake();
    }

protected:
    static inline engine::Ref<T> _instance;
};

// The same lifetime on the component base; no manager of the game derives from it.
template <class T>
class MonoObjectSingleton : public MonoBehaviourObject {
public:
    static T* Instance() { return detail::PersistentSingleton<T>::FindOrCreate(_instance); }
    static T* Instance_noneCreate() { return detail::PersistentSingleton<T>::Find(_instance); }
    virtual void OnAwake() {}
    void Awake() override {
        if (detail::PersistentSingleton<T>::Register(_instance, static_cast<T*>(this))) OnAwake();
    }

protected:
    static inline engine::Ref<T> _instance;
};

}  // namespace client
