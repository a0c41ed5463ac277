#pragma once
// The engine's clock and time scale as the client uses them, so that fades and UI animation keep
// running while the game is paused or slowed.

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
    // Only at a time scale of exactly 0: back to m_fTimeScale.
    static void Resume();
    static void RestoreTimeScale(bool isForce);
    static void Reset();
    static float ConvertDaysToSeconds(int days) { return static_cast<float>(days) * 86400.0f; }

    static inline float m_NomalPlayScale = 1;
    static inline float m_fTimeScale = 1;
};

}  // namespace client
