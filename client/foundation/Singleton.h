#pragma once
// A plain single instance of each client, made with T's parameterless constructor on first use and
// kept until the client ends.

#include <memory>

#include "client/foundation/ClientSlots.h"

namespace client {

template <class T>
class Singleton {
public:
    static T* Instance() {
        std::unique_ptr<T>& instance = CurrentSlot<Held>().Instance;
        if (!instance) instance = std::make_unique<T>();
        return instance.get();
    }
    static T* Instance_noneCreate() { return CurrentSlot<Held>().Instance.get(); }

private:
    struct Held {
        std::unique_ptr<T> Instance;
    };
};

}  // namespace client
