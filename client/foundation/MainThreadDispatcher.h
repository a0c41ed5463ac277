#pragma once
// The one way for work that finishes on another thread to get back onto the main thread: a
// first-in first-out queue under a lock, drained every frame. The queue lives beside the component
// (not in it), so that posting never reads the singleton from another thread.

#include <deque>
#include <functional>
#include <mutex>

#include "client/foundation/MonoSingleton.h"

namespace client {

class MainThreadDispatcher : public MonoSingleton<MainThreadDispatcher> {
public:
    // Callable from any thread. Queues `action` for the main thread; a null action, or a post made
    // while no dispatcher exists, is dropped. Never creates the dispatcher.
    static void DispatchMethod(std::function<void()> action);

    void OnAwake() override;
    // Runs the queued actions one at a time, outside the lock, until the queue is empty; an action
    // queued meanwhile runs in the same frame. A failing action ends the draining for this frame.
    void Update() override;
    // Losing focus drops every queued action.
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

private:
    // Actions waiting; tests read it through MainThreadDispatcherTestAccess, which only they define.
    static std::size_t PendingCount();
    friend struct MainThreadDispatcherTestAccess;

    static std::mutex s_lock;
    static std::deque<std::function<void()>> s_dispatchQueue;
    static bool s_exists;
};

}  // namespace client
