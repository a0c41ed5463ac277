/*
 * Counts logged-in seconds in a routine that Awake starts and that ends at 600. The total is saved
 * at every counted second, so a restart resumes from it, and a device already at 600 starts no
 * routine.
 */
#include "client/services/PlayTimeReport.h"

#include "client/flow/AccountManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/Utility.h"

namespace client {

void EtcManager::Awake() {
    totalPlayTime = Utility::TryGetInt(PLAYERPREFS_TOTALPLAYTIME, 0);
    if (totalPlayTime < kMaxPlaySeconds) UtilCoroutine::PlayCoroutine(playTimerCoroutine, PlayTimer(), this);
}

bool EtcManager::IsCounting() const {
    return IsRoutineRunning(playTimerCoroutine);
}

engine::Routine EtcManager::PlayTimer() {
    while (totalPlayTime < kMaxPlaySeconds) {
        Step();
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

void EtcManager::Step() {
    // A function in the slot replaces the account manager. Logged-out seconds add nothing, but the
    // routine keeps ticking.
    const bool loggedIn = isLoggedIn() ? isLoggedIn()() : AccountManager::Instance()->IsGameServerLogin();
    if (!loggedIn) return;
    ++totalPlayTime;
    Utility::TrySetInt(PLAYERPREFS_TOTALPLAYTIME, totalPlayTime);
    // At 120 the remainder is 0 and minute 2 is reported; the last report is minute 10, at 600.
    if (totalPlayTime >= kReportEverySeconds && totalPlayTime % kReportEverySeconds == 0) {
        const std::int32_t minute = totalPlayTime / kReportEverySeconds;
        if (sendPlayMinute())
            sendPlayMinute()(minute);
        else if (RunNetworkManager* net = RunNetworkManager::Instance())
            net->SendWriteTenminRetentionReq(minute);
    }
}

}  // namespace client
