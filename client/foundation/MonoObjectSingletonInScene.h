#pragma once
// Scene singletons: managers that live in the scene "Main" and are only found there. Each one
// registers itself at its creation, replacing any earlier registration; when the scene goes, the
// registration reads as none and the next Instance looks the scene up again.

#include "client/foundation/ClientSlots.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/Utility.h"

namespace client {

template <class T>
class MonoObjectSingletonInScene : public MonoBehaviourObject {
public:
    // The registered instance, else the first active T under the roots of "Main" whose names do
    // not contain "UI", which is then registered. May be null; never creates.
    static T* Instance() {
        engine::Ref<T>& registered = Registered();
        if (!registered) registered = Utility::FindObjectOfType<T>("Main");
        return registered.Get();
    }

    virtual void OnAwake() {}
    void Awake() override {
        Registered() = static_cast<T*>(this);
        OnAwake();
    }

private:
    // The registration is the current client's.
    struct Registration {
        engine::Ref<T> Instance;
    };
    static engine::Ref<T>& Registered() { return CurrentSlot<Registration>().Instance; }
};

}  // namespace client
