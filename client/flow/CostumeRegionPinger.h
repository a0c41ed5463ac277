#pragma once
// Pings one relay region over and over from a per-frame routine and keeps a rolling window of the
// last results; the region's ping value holds the window's average as the in-game screen shows it.
//
// The average is (sum - largest + smallest) / 5 over the five newest results, failures counted as
// -1: the smallest entry is added, not subtracted. It is shown to the player and decides nothing.

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/foundation/ClientSlots.h"
#include "platform/engine/Routine.h"
#include "platform/relay/RegionHandler.h"
#include "platform/relay/SocketPing.h"

namespace client {

class CostumeRegionPinger {
public:
    struct AttemptsSlot {
        int32_t Value = 5;
    };
    [[nodiscard]] static int32_t& Attempts() noexcept { return CurrentSlot<AttemptsSlot>().Value; }
    struct MaxMilliseconsPerPingSlot {
        int32_t Value = 800;
    };
    [[nodiscard]] static int32_t& MaxMilliseconsPerPing() noexcept {
        return CurrentSlot<MaxMilliseconsPerPingSlot>().Value;
    }
    struct PingWhenFailedSlot {
        int32_t Value = 4000;
    };
    [[nodiscard]] static int32_t& PingWhenFailed() noexcept {
        return CurrentSlot<PingWhenFailedSlot>().Value;
    }  // not used

    /// Names to addresses (numeric texts) for ResolveHost; the system's lookup by default.
    struct LookupSlot {
        std::function<std::vector<std::string>(const std::string&)> Value{};
    };
    [[nodiscard]] static std::function<std::vector<std::string>(const std::string&)>& Lookup() noexcept {
        return CurrentSlot<LookupSlot>().Value;
    }  /// Milliseconds for the stopwatch; the steady clock by default.
    struct ClockSlot {
        std::function<int64_t()> Value{};
    };
    [[nodiscard]] static std::function<int64_t()>& Clock() noexcept {
        return CurrentSlot<ClockSlot>().Value;
    }  /// Makes the ping object for a region; the relay's UDP ping to the region's echo by default.
    struct PingFactorySlot {
        std::function<std::unique_ptr<relay::IPing>(const relay::Region&)> Value{};
    };
    [[nodiscard]] static std::function<std::unique_ptr<relay::IPing>(const relay::Region&)>&
    PingFactory() noexcept {
        return CurrentSlot<PingFactorySlot>().Value;
    }
    explicit CostumeRegionPinger(const relay::Region& pinged) { SetRegion(pinged); }

    relay::Region region;
    std::string regionAddress;
    int32_t CurrentAttempt = 0;
    bool Done = false;
    int32_t MaxPing = INT32_MIN;
    int32_t MinPing = INT32_MAX;
    std::unique_ptr<relay::IPing> ping;
    std::vector<int32_t> rttResults;
    bool Aborted = false;

    void SetRegion(const relay::Region& value);
    /// Prepares a run; false when aborted.
    bool Start();
    /// Pings until aborted or a send fails; `callback` receives a text when the routine ends.
    engine::Routine RegionPingCoroutine(std::function<void(const std::string&)> callback);
    [[nodiscard]] std::string GetResults() const;
    [[nodiscard]] int32_t Ping() const noexcept { return region.Ping; }
    [[nodiscard]] int32_t GetLastPing() const noexcept { return rttResults.empty() ? -1 : rttResults.back(); }
    void SetAbort(bool isAbort);
    void DisposePing();

    static std::string ResolveHost(std::string hostName);
    [[nodiscard]] std::unique_ptr<relay::IPing> GetPingImplementation() const;
};

}  // namespace client
