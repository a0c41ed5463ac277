#pragma once
// A plain single instance, made with T's parameterless constructor on first use and kept until the
// process ends.

#include <memory>

namespace client {

template <class T>
class Singleton {
public:
    static T* Instance() {
        if (!s_instance) s_instance = std::make_unique<T>();
        return s_instance.get();
    }
    static T* Instance_noneCreate() { return s_instance.get(); }

private:
    static inline std::unique_ptr<T> s_instance;
};

}  // namespace client
