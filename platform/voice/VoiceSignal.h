#pragma once
// A multicast callback that may be raised from any thread: handlers are kept under a lock and run
// over a snapshot outside it, so a handler may connect or disconnect (itself too) while it runs.

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace voice {

using SignalHandle = std::uint64_t;

template <class... A>
class VoiceSignal {
public:
    using Handler = std::function<void(A...)>;

    /// A handle for Disconnect; 0 for a null handler, which is not kept.
    SignalHandle Connect(Handler handler) {
        if (!handler) return 0;
        std::lock_guard lock(m_lock);
        m_handlers.emplace_back(++m_next, std::move(handler));
        return m_next;
    }
    /// Unknown or stale handles are ignored.
    void Disconnect(SignalHandle handle) {
        std::lock_guard lock(m_lock);
        std::erase_if(m_handlers, [handle](const auto& h) { return h.first == handle; });
    }
    [[nodiscard]] bool HasHandlers() const {
        std::lock_guard lock(m_lock);
        return !m_handlers.empty();
    }
    void operator()(A... args) const {
        std::vector<std::pair<SignalHandle, Handler>> snapshot;
        {
            std::lock_guard lock(m_lock);
            snapshot = m_handlers;
        }
        for (const auto& [handle, handler] : snapshot)
            handler(args...);
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<SignalHandle, Handler>> m_handlers;
    SignalHandle m_next = 0;
};

}  // namespace voice
