#pragma once
// The player's vibration switch (kept in the settings store) and fixed-length vibrations of the
// device. Every operation does nothing while vibration is off, stopping included.

#include <cstdint>
#include <memory>
#include <string_view>

#include "client/foundation/MonoSingleton.h"
#include "client/foundation/Vibrator.h"

namespace client {

class VibrationManager : public MonoSingleton<VibrationManager> {
public:
    static constexpr std::string_view VIBRATION_ONOFF = "PlayerPrefs_Vibration_OnOff";
    static constexpr std::int64_t kLightMS = 300;
    static constexpr std::int64_t kMediumMS = 600;
    static constexpr std::int64_t kHeavyMS = 900;

    void OnAwake() override;

    [[nodiscard]] bool IsOn() const noexcept { return m_isOn; }
    void IsOn(bool value);

    void Vibrate(std::int64_t timeMS);
    void Stop();
    void Revibrate(std::int64_t timeMS);
    void PlayVibrateLight() { Vibrate(kLightMS); }
    void PlayVibrateMedium() { Vibrate(kMediumMS); }
    void PlayVibrateHeavy() { Vibrate(kHeavyMS); }

private:
    bool m_isOn = true;
    std::unique_ptr<Vibrator> m_vibrator;
};

}  // namespace client
