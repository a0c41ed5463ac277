#include "net/engine/LoopClock.h"

#include <atomic>
#include <cstdint>

namespace VRAX::Engine::NetworkCommon {

namespace {

std::atomic<const INetClock*> g_DrivenBy{nullptr};

}  // namespace

LoopClock::time_point LoopClock::now() noexcept {
    if (const INetClock* clock = g_DrivenBy.load(std::memory_order_acquire)) {
        // Wire ticks are 100 ns each, counted from year 1: counted from 1970 instead, they fit in
        // the nanoseconds of the steady clock's duration.
        using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
        return time_point(
            std::chrono::duration_cast<duration>(Ticks(clock->UtcNow().Ticks - DateTime::UnixEpochTicks)));
    }
    return time_point(std::chrono::steady_clock::now().time_since_epoch());
}

void DriveLoopClock(const INetClock* clock) noexcept {
    g_DrivenBy.store(clock, std::memory_order_release);
}

bool IsLoopClockDriven() noexcept {
    return g_DrivenBy.load(std::memory_order_acquire) != nullptr;
}

}  // namespace VRAX::Engine::NetworkCommon
