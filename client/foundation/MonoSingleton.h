#pragma once
// Persistent singletons: managers made on first use that outlive scene loads. The first instance
// registers itself at its creation; a later one destroys its whole object at once, with every other
// component on it, and gets no OnAwake.

#include <string>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/TypeName.h"
#include "platform/engine/World.h"

namespace client {

namespace detail {

// The persistent lifetime over a component base `Base` (the engine's script base, or the client's
// component base), for the deriving manager type T.
template <class T, class Base>
class PersistentSingleton : public Base {
public:
    // The registered instance, else the first loaded active T, else a new object "_<TypeName>"
    // holding a new T. Never null while a world exists.
    static T* Instance() {
        if (T* found = Instance_noneCreate()) return found;
        engine::GameObject* go = engine::GameObject::Create("_" + std::string(engine::TypeName<T>()));
        // The creation callback registers the new instance before AddComponent returns.
        T* created = go->AddComponent<T>();
        engine::Ref<T>& registered = Registered();
        if (!registered) registered = created;
        return registered.Get();
    }
    // The same search without creating; may be null.
    static T* Instance_noneCreate() {
        engine::Ref<T>& registered = Registered();
        if (!registered)
            if (engine::World* world = engine::World::CurrentOrNull())
                registered = world->FindObjectOfType<T>();
        return registered.Get();
    }

    // The manager's own initialisation, once the instance is registered.
    virtual void OnAwake() {}

    // Registration happens here; a manager that overrides Awake without calling this one neither
    // registers nor survives scene loads. A later instance destroys its whole object at once.
    void Awake() override {
        T* self = static_cast<T*>(this);
        engine::Ref<T>& registered = Registered();
        if (!registered) {
            registered = self;
        } else if (registered.Get() != self) {
            engine::Object::DestroyImmediate(this->GetGameObject());
            return;
        }
        engine::Object::DontDestroyOnLoad(this->GetGameObject());
        OnAwake();
    }

private:
    // The registration is the current client's.
    struct Registration {
        engine::Ref<T> Instance;
    };
    static engine::Ref<T>& Registered() { return CurrentSlot<Registration>().Instance; }
};

}  // namespace detail

template <class T>
class MonoSingleton : public detail::PersistentSingleton<T, engine::Behaviour> {};

// The same lifetime on the component base; no manager of the game derives from it.
template <class T>
class MonoObjectSingleton : public detail::PersistentSingleton<T, MonoBehaviourObject> {};

}  // namespace client
