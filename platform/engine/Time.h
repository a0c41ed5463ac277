#pragma once
// Frame time of the current world: scaled and unscaled frame time, the time scale, the frame count
// and real time since start-up. Values change only between frames, when the world steps.

#include <cstdint>

namespace engine {

class Clock;

class Time {
public:
    explicit Time(const Clock& clock);

    // Static accessors of the current world's time.
    static float DeltaTime();          // scaled frame time
    static float UnscaledDeltaTime();  // frame time untouched by the time scale
    static float SmoothDeltaTime();    // scaled frame time, smoothed over recent frames
    static float ElapsedTime();        // scaled time since play started
    static float UnscaledTime();       // unscaled time since play started
    static float RealtimeSinceStartup();
    static float TimeScale();
    static void SetTimeScale(float scale);  // negative scales are taken as 0
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static std::int64_t FrameCount();
    static double PreciseTime();      // ElapsedTime in double, for waits
    static double PreciseRealtime();  // RealtimeSinceStartup in double

    void BeginFrame(float unscaledDelta);

    float m_deltaTime = 0;
    float m_unscaledDeltaTime = 0;
    float m_smoothDeltaTime = 0;
    double m_time = 0;
    double m_unscaledTime = 0;
    float m_timeScale = 1;
    float m_fixedDeltaTime = 0.02f;
    std::int64_t m_frameCount = 0;

    double Realtime() const;

private:
    const Clock& m_clock;
    double m_startup;
};

}  // namespace engine
