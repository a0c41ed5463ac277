/*
 * Measures the ping of each enabled region and picks the lowest. PingMinimumOfRegions starts one
 * run per region, and Service, which must be called repeatedly, collects answers, starts further
 * pings and, when every run has finished, writes the results back and calls the callback. Abort
 * drops the runs and the callback without calling it.
 */
#include "platform/relay/RegionHandler.h"

#include <algorithm>

namespace relay {

RegionHandler::RegionHandler(std::vector<Region> regions, std::function<int64_t()> clock)
    : EnabledRegions(std::move(regions)),
      m_clock(clock ? std::move(clock) : std::function<int64_t()>(SteadyMilliseconds)) {}

const Region* RegionHandler::BestRegion() const {
    const Region* best = nullptr;
    // On a tie the earlier region wins; an empty list gives null.
    for (const Region& r : EnabledRegions)
        if (!best || r.Ping < best->Ping) best = &r;
    return best;
}

bool RegionHandler::PingMinimumOfRegions(std::function<void(RegionHandler&)> onComplete,
                                         int32_t pingsPerRegion) {
    if (IsPinging()) return false;
    m_onComplete = std::move(onComplete);
    for (const Region& r : EnabledRegions) {
        Running run;
        run.Code = r.Code;
        run.Ping = std::make_unique<SocketPing>(r.PingPort, m_clock);
        run.Left = std::max(1, pingsPerRegion);
        run.StartedMs = m_clock();
        // A ping that fails to start finishes its run at once, so it cannot hold up the others.
        run.Finished = !run.Ping->StartPing(r.Host);
        m_pings.push_back(std::move(run));
    }
    if (m_pings.empty()) {
        // Nothing to ping: done at the next servicing, like any other run.
        Running none;
        none.Finished = true;
        m_pings.push_back(std::move(none));
    }
    return true;
}

void RegionHandler::Abort() {
    m_pings.clear();
    m_onComplete = nullptr;
}

void RegionHandler::Service() {
    if (m_pings.empty()) return;
    const int64_t now = m_clock();
    for (Running& run : m_pings) {
        if (run.Finished) continue;
        const bool answered = run.Ping->Done() && run.Ping->Successful();
        if (!answered && now - run.StartedMs < kPingTimeoutMs) continue;
        if (answered) run.Best = std::min<int32_t>(run.Best, static_cast<int32_t>(run.Ping->RoundTripMs()));
        const auto region = std::find_if(EnabledRegions.begin(), EnabledRegions.end(),
                                         [&](const Region& r) { return r.Code == run.Code; });
        // An answer and a timeout each use up one attempt: with 3 pings, Left goes 2, 1, 0 and the
        // third ends the run. A region no longer in the list ends it early.
        if (--run.Left <= 0 || region == EnabledRegions.end()) {
            run.Finished = true;
            run.Ping->Dispose();
            continue;
        }
        run.StartedMs = now;
        if (!run.Ping->StartPing(region->Host)) run.Finished = true;
    }
    if (!std::all_of(m_pings.begin(), m_pings.end(), [](const Running& r) { return r.Finished; })) return;
    for (const Running& run : m_pings)
        for (Region& r : EnabledRegions)
            if (r.Code == run.Code && !run.Code.empty()) r.Ping = run.Best;
    // The runs are cleared and the callback moved out before it is called, so it can start a new
    // round from inside without this call wiping it.
    m_pings.clear();
    auto done = std::move(m_onComplete);
    m_onComplete = nullptr;
    if (done) done(*this);
}

}  // namespace relay
