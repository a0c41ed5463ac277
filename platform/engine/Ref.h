#pragma once
// A weak handle to an engine object. It reads as none once the object is destroyed, which is the
// engine's null test: a destroyed object counts as missing.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_ptr(object) {
        if (object) m_life = LifeOf(object);
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : m_ptr(other.Get()) {
        if (m_ptr) m_life = LifeOf(m_ptr);
    }

    // The object, or null once it has been destroyed.
    T* Get() const { return m_life.expired() ? nullptr : m_ptr; }
    explicit operator bool() const { return !m_life.expired(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // Engine equality: two handles are equal when they reach the same live object or both none.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

private:
    template <class U>
    static std::weak_ptr<const void> LifeOf(U* object) {
        return static_cast<const Object*>(object)->LifeToken();
    }

    T* m_ptr = nullptr;
    std::weak_ptr<const void> m_life;
};

// The handle cast to a derived type, or none when the object is not one.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.Get()));
}

}  // namespace engine
