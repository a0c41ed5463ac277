/*
 * Looks the vibrator service up once, at construction, and from then on sends each request either
 * to that service or to the bridge's default vibration.
 */
#include "client/foundation/Vibrator.h"

#include "platform/engine/AndroidBridge.h"

namespace client {

using engine::AndroidBridge;

Vibrator::Vibrator() : m_hasService(AndroidBridge::HasSystemService("vibrator")) {
    if (m_hasService) AndroidBridge::Call("activity", "getSystemService", {std::string("vibrator")});
}

void Vibrator::Vibrate(std::int64_t timeMS) {
    if (m_hasService)
        AndroidBridge::Call("vibrator", "vibrate", {timeMS});
    else
        AndroidBridge::DefaultVibrate();
}

void Vibrator::Vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
    if (m_hasService)
        AndroidBridge::Call("vibrator", "vibrate", {pattern, std::int64_t{repeat}});
    else
        AndroidBridge::DefaultVibrate();
}

// Does nothing without the service: a default vibration is not cancelled from here.
void Vibrator::Cancel() {
    if (m_hasService) AndroidBridge::Call("vibrator", "cancel");
}

}  // namespace client
