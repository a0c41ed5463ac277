#include "net/engine/LoopClock.h"

#include <atomic>
#include <cstdint>

namespace VRAX::Engine::NetworkCommon {

namespace {

std::atomic<const INetClock*> g_DrivenBy{nullptr};

}  // namespace

LoopClock::time_point LoopClock::now() noexcept {
    if (const INetClock* clock = g_DrivenBy.load(std::memory_order_acquire)) {
        // Wire ticks are 100 ns each.
        return time_point(
            std::chrono::duration_cast<duration>(std::chrono::nanoseconds(clock->UtcNow().Ticks) * 100));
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
