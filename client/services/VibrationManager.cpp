/*
 * Puts a stored on/off switch in front of the device vibrator, which OnAwake creates; calls made
 * before that do nothing.
 */
#include "client/services/VibrationManager.h"

#include "client/foundation/Utility.h"

namespace client {

void VibrationManager::OnAwake() {
    m_vibrator = std::make_unique<Vibrator>();
    // With nothing stored the member's default holds; a stored value other than 1 means off.
    m_isOn = Utility::TryGetInt(VIBRATION_ONOFF, m_isOn ? 1 : 0) == 1;
}

void VibrationManager::IsOn(bool value) {
    m_isOn = value;
    Utility::TrySetInt(VIBRATION_ONOFF, value ? 1 : 0);
}

void VibrationManager::Vibrate(std::int64_t timeMS) {
    if (m_isOn && m_vibrator) m_vibrator->Vibrate(timeMS);
}

void VibrationManager::Stop() {
    if (m_isOn && m_vibrator) m_vibrator->Cancel();
}

void VibrationManager::Revibrate(std::int64_t timeMS) {
    if (!m_isOn || !m_vibrator) return;
    m_vibrator->Cancel();
    m_vibrator->Vibrate(timeMS);
}

}  // namespace client
