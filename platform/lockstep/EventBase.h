#pragma once
// Simulation events: the one channel by which the simulation reports to the views. Events are raised
// only on verified frames (a raise on a predicted frame does nothing and answers null), collected in
// raise order, and dispatched on the main thread after the tick, once each. The dispatcher keeps the
// highest tick it has dispatched and drops events of a tick at or below it, which guards replay and
// resync paths against duplicates.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/lockstep/TypeKey.h"

namespace lockstep {

class EventBase {
public:
    virtual ~EventBase() = default;
    /// The event's number in the game's event table.
    [[nodiscard]] virtual int32_t ID() const = 0;
    /// A hash of the event's fields (the game defines it per event).
    [[nodiscard]] virtual int32_t GetHashCode() const { return 0; }

    /// The tick that raised the event.
    int32_t Tick = 0;
    /// Process-wide key of the event's C++ type (set by the queue).
    uint32_t TypeKeyValue = 0;
};

/// The events raised by a run's frames, with a pool of spent event objects per type.
class EventQueue {
public:
    /// A reset event of type E appended to the raised list.
    template <class E>
    E* Raise(int32_t tick) {
        uint32_t key = TypeKey<E>();
        std::unique_ptr<EventBase> e;
        auto& pool = m_pools[key];
        if (!pool.empty()) {
            e = std::move(pool.back());
            pool.pop_back();
            static_cast<E&>(*e) = E{};
        } else {
            e = std::make_unique<E>();
        }
        e->Tick = tick;
        e->TypeKeyValue = key;
        auto* raw = static_cast<E*>(e.get());
        m_raised.push_back(std::move(e));
        return raw;
    }

    [[nodiscard]] const std::vector<std::unique_ptr<EventBase>>& Raised() const noexcept { return m_raised; }
    /// Takes the raised events, leaving the list empty.
    std::vector<std::unique_ptr<EventBase>> TakeRaised() { return std::exchange(m_raised, {}); }
    /// Returns spent events to their pools.
    void Recycle(std::vector<std::unique_ptr<EventBase>>& events);
    /// Drops every raised event (used when a frame is thrown away).
    void Discard();

private:
    std::vector<std::unique_ptr<EventBase>> m_raised;
    std::unordered_map<uint32_t, std::vector<std::unique_ptr<EventBase>>> m_pools;
};

class EventDispatcher {
public:
    using Handle = uint64_t;

    /// Calls `fn` for each dispatched event of type E until unsubscribed.
    template <class E>
    Handle Subscribe(const void* listener, std::function<void(const E&)> fn) {
        Handle h = ++m_nextHandle;
        m_subscribers.push_back({TypeKey<E>(), listener, h,
                                 [fn = std::move(fn)](const EventBase& e) { fn(static_cast<const E&>(e)); }});
        return h;
    }
    /// Removes every subscription of `listener`.
    void Unsubscribe(const void* listener);
    void Unsubscribe(Handle handle);

    /// Dispatches the queue's raised events in raise order and recycles them. Events of a tick at or
    /// below the high-water mark are dropped; afterwards the mark is the highest tick dispatched.
    void Dispatch(EventQueue& queue);
    [[nodiscard]] int32_t HighWaterMark() const noexcept { return m_highWater; }
    /// Counts every event handed to at least zero subscribers (for tests and statistics).
    [[nodiscard]] uint64_t DispatchedCount() const noexcept { return m_dispatched; }

private:
    struct Subscriber {
        uint32_t Key;
        const void* Listener;
        Handle Id;
        std::function<void(const EventBase&)> Call;
    };
    std::vector<Subscriber> m_subscribers;
    Handle m_nextHandle = 0;
    int32_t m_highWater = INT32_MIN;
    uint64_t m_dispatched = 0;
};

}  // namespace lockstep
