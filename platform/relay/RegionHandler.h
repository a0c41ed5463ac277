#pragma once
// The regions a name server listed, with their pings. Pinging runs inside the relay client's
// per-frame servicing, so the completion callback comes on the thread that services the client.

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/relay/SocketPing.h"

namespace relay {

struct Region {
    std::string Code;
    std::string HostAndPort;  // the region's master server, "host:port"
    std::string Host;
    uint16_t Port = 0;
    uint16_t PingPort = 0;
    /// Milliseconds; the maximum means not measured (or never answered).
    int32_t Ping = INT32_MAX;
};

class RegionHandler {
public:
    /// How long one ping may take.
    static constexpr int64_t kPingTimeoutMs = 1000;

    explicit RegionHandler(std::vector<Region> regions, std::function<int64_t()> clock = {});

    /// The listed regions; callers may reorder or shorten it.
    std::vector<Region> EnabledRegions;
    /// The region with the lowest ping (the first such), or null for an empty list.
    [[nodiscard]] const Region* BestRegion() const;

    /// Pings every region `pingsPerRegion` times, one ping at a time per region, keeping the lowest
    /// answer; `onComplete` runs once all are done. False when pings are already running.
    bool PingMinimumOfRegions(std::function<void(RegionHandler&)> onComplete, int32_t pingsPerRegion);
    [[nodiscard]] bool IsPinging() const noexcept { return !m_pings.empty(); }
    /// Stops the running pings without calling the completion.
    void Abort();
    /// Advances the pings (called by the client's servicing).
    void Service();

private:
    struct Running {
        std::string Code;
        std::unique_ptr<SocketPing> Ping;
        int32_t Left = 0;
        int32_t Best = INT32_MAX;
        int64_t StartedMs = 0;
        bool Finished = false;
    };
    std::function<int64_t()> m_clock;
    std::vector<Running> m_pings;
    std::function<void(RegionHandler&)> m_onComplete;
};

}  // namespace relay
