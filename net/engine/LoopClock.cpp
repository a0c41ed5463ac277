#include "net/engine/LoopClock.h"

#include <atomic>
#include <cstdint>

namespace VRAX::Engine::NetworkCommon {

namespace {

std::atomic<const INetClock*> g_DrivenBy{nullptr};

}  // namespace

LoopClock::time_point LoopClock::now() noexcept {
    if (const INetClock* clock = g_DrivenBy.load(std::memory_order_acquire)) {
        // Wire ticks are 100 ns each, counted from year 1: from the Unix epoch they fit nanoseconds.
        const std::int64_t sinceUnixEpoch = clock->UtcNow().Ticks - DateTime::UnixEpochTicks;
        return time_point(
            std::chrono::duration_cast<duration>(std::chrono::nanoseconds(sinceUnixEpoch) * 100));
    }
    return time_point(std::chrono::steady_clock::now().time_since_epoch());
}

LoopClock::duration LoopWaitTraits::to_wait_duration(const LoopClock::duration& due) {
    return IsLoopClockDriven() ? LoopClock::duration::zero() : wait_traits::to_wait_duration(due);
}

LoopClock::duration LoopWaitTraits::to_wait_duration(const LoopClock::time_point& due) {
    return IsLoopClockDriven() ? LoopClock::duration::zero() : wait_traits::to_wait_duration(due);
}

void DriveLoopClock(const INetClock* clock) noexcept {
    g_DrivenBy.store(clock, std::memory_order_release);
}

bool IsLoopClockDriven() noexcept {
    return g_DrivenBy.load(std::memory_order_acquire) != nullptr;
}

}  // namespace VRAX::Engine::NetworkCommon
