#pragma once
// EtcManager: counts the first ten minutes of logged-in play on this device (one settings key for
// the device, whatever the server group or account) and reports each full minute to the game server.

#include <cstdint>
#include <functional>
#include <string_view>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/MonoSingleton.h"
#include "platform/engine/Routine.h"

namespace client {

class EtcManager : public MonoSingleton<EtcManager> {
public:
    static constexpr std::string_view PLAYERPREFS_TOTALPLAYTIME = "PLAYERPREFS_TOTALPLAYTIME";
    static constexpr int kMaxPlaySeconds = 600;
    static constexpr int kReportEverySeconds = 60;

    // Whether the account is logged in, and the report of one minute. By default the account
    // manager and the session; tests set their own before the component is made.
    struct IsLoggedInSlot {
        std::function<bool()> Value{};
    };
    [[nodiscard]] static std::function<bool()>& isLoggedIn() noexcept {
        return CurrentSlot<IsLoggedInSlot>().Value;
    }
    struct SendPlayMinuteSlot {
        std::function<void(std::int32_t playMinute)> Value{};
    };
    [[nodiscard]] static std::function<void(std::int32_t playMinute)>& sendPlayMinute() noexcept {
        return CurrentSlot<SendPlayMinuteSlot>().Value;
    }  // Its own creation step: not registered as the instance and not kept over scene loads.
    void Awake() override;
    [[nodiscard]] int TotalPlayTime() const noexcept { return totalPlayTime; }
    [[nodiscard]] bool IsCounting() const;

private:
    engine::Routine PlayTimer();
    void Step();

    int totalPlayTime = 0;
    engine::RoutineId playTimerCoroutine{};
};

}  // namespace client
