#pragma once
// A callable with identity: copies of one delegate compare equal and can be removed from an
// event by value, which a plain std::function cannot.

#include <functional>
#include <memory>
#include <utility>

namespace engine {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}
    // Never a Delegate itself (the constraint), so the copy and move constructors stay in charge.
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Delegate> && std::is_invocable_r_v<R, F&, A...>)
        Delegate(F&& f)  // NOLINT(bugprone-forwarding-reference-overload)
        : m_target(std::make_shared<std::function<R(A...)>>(std::forward<F>(f))) {}

    explicit operator bool() const { return m_target && *m_target; }
    R operator()(A... args) const { return (*m_target)(std::forward<A>(args)...); }

    friend bool operator==(const Delegate& a, const Delegate& b) { return a.m_target == b.m_target; }

private:
    std::shared_ptr<std::function<R(A...)>> m_target;
};

}  // namespace engine
