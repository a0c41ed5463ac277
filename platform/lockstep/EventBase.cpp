/*
 * Moves raised events from the queue through the dispatcher's subscribers and back into per-type
 * pools. Dispatch takes the whole list first, so an event raised by a handler lands in the emptied
 * list and waits for a later Dispatch. A spent object is reset only when Raise reuses it.
 */
#include "platform/lockstep/EventBase.h"

#include <algorithm>
#include <exception>

#include "platform/lockstep/Log.h"

namespace lockstep {

void EventQueue::Recycle(std::vector<std::unique_ptr<EventBase>>& events) {
    for (auto& e : events) {
        if (e) m_pools[e->TypeKeyValue].push_back(std::move(e));
    }
    events.clear();
}

void EventQueue::Discard() {
    auto raised = TakeRaised();
    Recycle(raised);
}

void EventDispatcher::Unsubscribe(const void* listener) {
    std::erase_if(m_subscribers, [&](const Subscriber& s) { return s.Listener == listener; });
}

void EventDispatcher::Unsubscribe(Handle handle) {
    std::erase_if(m_subscribers, [&](const Subscriber& s) { return s.Id == handle; });
}

void EventDispatcher::Dispatch(EventQueue& queue) {
    auto events = queue.TakeRaised();
    int32_t mark = m_highWater;
    int32_t highest = m_highWater;
    for (auto& e : events) {
        // Compared with the mark from before the loop, so events sharing a tick all pass: with
        // mark 4, two events of tick 5 are both delivered.
        if (e->Tick <= mark) continue;
        highest = std::max(highest, e->Tick);
        ++m_dispatched;
        // A snapshot, so handlers may subscribe or unsubscribe while the event is delivered.
        auto subscribers = m_subscribers;
        for (auto& s : subscribers) {
            if (s.Key != e->TypeKeyValue) continue;
            try {
                s.Call(*e);
            } catch (const std::exception& ex) {
                Log::Error("Event handler failed: {0}", ex.what());
            }
        }
    }
    m_highWater = highest;
    queue.Recycle(events);
}

}  // namespace lockstep
