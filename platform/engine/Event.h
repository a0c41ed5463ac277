#pragma once
// A multicast callback. Invocation runs over a snapshot of the targets, so handlers may add or
// remove targets (themselves included) while it runs; the change applies to the next invocation.

#include <algorithm>
#include <vector>

#include "platform/engine/Delegate.h"

namespace engine {

template <class... A>
class Event {
public:
    using Handler = Delegate<void(A...)>;

    void Add(Handler h) {
        if (h) m_targets.push_back(std::move(h));
    }
    // Removes the last occurrence of `h`, as a multicast delegate does.
    void Remove(const Handler& h) {
        auto it = std::find(m_targets.rbegin(), m_targets.rend(), h);
        if (it != m_targets.rend()) m_targets.erase(std::next(it).base());
    }
    void Set(Handler h) {
        m_targets.clear();
        Add(std::move(h));
    }
    void Clear() { m_targets.clear(); }
    bool HasTargets() const { return !m_targets.empty(); }
    bool Contains(const Handler& h) const {
        return std::find(m_targets.begin(), m_targets.end(), h) != m_targets.end();
    }
    std::size_t Count() const { return m_targets.size(); }

    void operator()(A... args) const {
        const std::vector<Handler> snapshot = m_targets;
        for (const Handler& h : snapshot)
            h(args...);
    }

private:
    std::vector<Handler> m_targets;
};

}  // namespace engine
