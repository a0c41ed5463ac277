#pragma once
// Resumable routines: C++20 coroutines that the engine resumes once a frame at the point that
// they wait for. A routine is started on a behaviour; its first step runs at once, inside
// StartCoroutine. A routine may await another routine, which then runs to its end first.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// Identifies a started routine; 0 is none. Ids are never reused, so stopping a stale id is harmless.
using RoutineId = std::uint64_t;

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, While };
    Kind kind = Kind::None;
    double until = 0;                 // scaled or real time to reach
    std::function<bool()> condition;  // waits while it returns true
};

// Shared by a top-level routine and the routines nested in it.
struct RoutineState {
    RoutineWait wait;
    std::coroutine_handle<> leaf;  // the innermost routine, which resumes next
    bool done = false;
    std::exception_ptr error;
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<promise_type> parent;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(m_handle); }
    std::coroutine_handle<promise_type> Handle() const { return m_handle; }

private:
    friend struct RoutineAwaiter;
    explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    std::coroutine_handle<promise_type> m_handle;
};

// Awaiting a routine runs it as a nested step of the awaiting one; an error in it ends both.
struct RoutineAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.m_handle || child.m_handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Routine::promise_type> parent) noexcept;
    void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(Routine&& r) {
    return RoutineAwaiter{std::move(r)};
}

// Awaitables. Each suspends the routine; the engine resumes it in its routine step once the wait
// is over (at the end of the frame for WaitForEndOfFrame).
namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame's routine step.
inline detail::WaitAwaiter NextFrame() {
    return {{RoutineWait::Kind::NextFrame, 0, {}}};
}
// Resumes once `seconds` of scaled time have passed; never while the time scale is 0.
detail::WaitAwaiter WaitForSeconds(float seconds);
// Resumes once `seconds` of real time have passed, whatever the time scale.
detail::WaitAwaiter WaitForSecondsRealtime(float seconds);
// Resumes at the end of this frame, after every late update.
inline detail::WaitAwaiter WaitForEndOfFrame() {
    return {{RoutineWait::Kind::EndOfFrame, 0, {}}};
}
// Checked from the next frame on, once a frame: resumes when `condition` returns false.
inline detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return {{RoutineWait::Kind::While, 0, std::move(condition)}};
}
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {{RoutineWait::Kind::While, 0, [c = std::move(condition)] { return !c(); }}};
}

}  // namespace engine
