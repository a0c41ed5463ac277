/*
 * Carries actions from posting threads to the main thread through one static queue. DispatchMethod
 * appends while s_exists is set, which lasts from OnAwake to OnDestroy, and Update takes from the
 * front. s_lock guards both the queue and the flag.
 */
#include "client/foundation/MainThreadDispatcher.h"

#include <exception>

#include "platform/engine/Log.h"

namespace client {

std::mutex MainThreadDispatcher::s_lock;
std::deque<std::function<void()>> MainThreadDispatcher::s_dispatchQueue;
bool MainThreadDispatcher::s_exists = false;

void MainThreadDispatcher::DispatchMethod(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(s_lock);
    if (s_exists) s_dispatchQueue.push_back(std::move(action));
}

std::size_t MainThreadDispatcher::PendingCount() {
    std::lock_guard lock(s_lock);
    return s_dispatchQueue.size();
}

void MainThreadDispatcher::OnAwake() {
    std::lock_guard lock(s_lock);
    s_exists = true;
}

void MainThreadDispatcher::Update() {
    for (;;) {
        std::function<void()> action;
        {
            // The lock covers only the removal, so the action can call DispatchMethod without
            // deadlocking on the non-recursive mutex.
            std::lock_guard lock(s_lock);
            if (s_dispatchQueue.empty()) return;
            action = std::move(s_dispatchQueue.front());
            s_dispatchQueue.pop_front();
        }
        // The failed action has already left the queue, so it is not retried; those behind it wait
        // for the next Update.
        try {
            action();
        } catch (const std::exception& e) {
            engine::Log::Exception(std::string("MainThreadDispatcher: ") + e.what());
            return;
        } catch (...) {
            engine::Log::Exception("MainThreadDispatcher: unknown exception");
            return;
        }
    }
}

void MainThreadDispatcher::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) return;
    // The dropped actions are destroyed outside the lock: what they hold may post again.
    std::deque<std::function<void()>> dropped;
    // Declared after dropped, the lock is released first when the function ends.
    std::lock_guard lock(s_lock);
    dropped.swap(s_dispatchQueue);
}

void MainThreadDispatcher::OnDestroy() {
    // A duplicate that removed itself at its creation leaves the registered dispatcher's queue alone.
    if (Instance_noneCreate() != this) return;
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(s_lock);
        // Cleared under the same lock as the swap, so no post can slip in between and stay behind
        // in the queue.
        s_exists = false;
        dropped.swap(s_dispatchQueue);
    }
}

}  // namespace client
