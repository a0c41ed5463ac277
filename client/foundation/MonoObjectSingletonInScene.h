#pragma once
// Scene singletons: managers that live in the scene "Main" and are only found there. Each one
// registers itself at its creation, replacing any earlier registration; when the scene goes, the
// registration reads as none and the next Instance looks the scene up again.

#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/Utility.h"

namespace client {

template <class T>
class MonoObjectSingletonInScene : public MonoBehaviourObject {
public:
    // The registered instance, else the first active T under the roots of "Main" whose names do
    // not contain "UI", which is then registered. May be null; never creates.
    static T* Instance() {
        if (!_instance) _instance = Utility::FindObjectOfType<T>("Main");
        return _instance.Get();
    }

    virtual void OnAwake() {}
    void Awake() override {
        _instance = static_cast<T*>(this);
        OnAwake();
    }

protected:
    static inline engine::Ref<T> _instance;
};

}  // namespace client
