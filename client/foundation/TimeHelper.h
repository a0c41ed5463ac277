#pragma once
// Frame times for client code that must not stop with the game: fades and UI animation read these, so
// they run on at their own pace when the time scale is 0 or small.

#include "client/foundation/ClientSlots.h"

namespace client {

class TimeHelper {
public:
    // The scaled frame time at a time scale of at least 1, else the unscaled frame time.
    static float CheckDeltaTime();
    static float time();
    static float realtimeSinceStartup();
    static float updateDeltaTime();
    static float updateFixedDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    static float DurationTime(float time);

    // Clamps `scale` into [minScale, maxScale] (maxScale wins when they cross) as the time scale.
    static void SlowTime(float scale, float minScale, float maxScale);
    static void NormalTime();
    static void Pause();
    // Only at a time scale of exactly 0: back to m_fTimeScale().
    static void Resume();
    static void RestoreTimeScale(bool isForce);
    static void Reset();
    static float ConvertDaysToSeconds(int days) { return static_cast<float>(days) * 86400.0f; }

    struct NomalPlayScaleSlot {
        float Value = 1;
    };

    [[nodiscard]] static float& m_NomalPlayScale() noexcept {
        return CurrentSlot<NomalPlayScaleSlot>().Value;
    }
    struct FTimeScaleSlot {
        float Value = 1;
    };
    [[nodiscard]] static float& m_fTimeScale() noexcept { return CurrentSlot<FTimeScaleSlot>().Value; }
};

}  // namespace client
