/*
 * Passes control between nested routines and records what the innermost one waits for, in a state
 * shared by the whole chain.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Time.h"

namespace engine {

// A child that ends well hands control straight back to its parent. An error skips the parents: it
// goes to the shared state, which is marked done.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent && !p.error) {
        p.state->leaf = p.parent;
        return p.parent;
    }
    if (p.error && p.state) p.state->error = p.error;
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> RoutineAwaiter::await_suspend(
    std::coroutine_handle<Routine::promise_type> parent) noexcept {
    Routine::promise_type& c = child.m_handle.promise();
    c.parent = parent;
    c.state = parent.promise().state;
    c.state->leaf = child.m_handle;
    return child.m_handle;
}

void detail::WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    RoutineState* s = h.promise().state;
    s->leaf = h;
    s->wait = wait;  // a copy: one wait object may be shared by many routines
}

detail::WaitAwaiter WaitForSeconds(float seconds) {
    // The deadline counts from this call, not from the moment the wait is awaited.
    return {{RoutineWait::Kind::ScaledSeconds, Time::PreciseTime() + seconds, {}}};
}

detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {{RoutineWait::Kind::RealSeconds, Time::PreciseRealtime() + seconds, {}}};
}

}  // namespace engine
