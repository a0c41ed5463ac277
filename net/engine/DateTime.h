#pragma once
// A point in time as the wire carries it: a tick count of 100 ns since 0001-01-01 00:00:00, without a
// kind (UTC by convention).

#include <compare>
#include <cstdint>

namespace VRAX::Engine::NetworkCommon {

struct DateTime {
    static constexpr int64_t MinTicks = 0;
    static constexpr int64_t MaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621355968000000000;
    static constexpr int64_t TicksPerMillisecond = 10000;

    int64_t Ticks = 0;

    [[nodiscard]] static constexpr bool IsValidTicks(int64_t ticks) noexcept {
        return ticks >= MinTicks && ticks <= MaxTicks;
    }

    auto operator<=>(const DateTime&) const =
        default;  // NOLINT(modernize-use-nullptr): a defaulted comparison
};

}  // namespace VRAX::Engine::NetworkCommon
