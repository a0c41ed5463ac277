#pragma once
// The Android vibrator service of the current activity, or the device's default vibration when the
// activity gives none.

#include <cstdint>
#include <vector>

namespace client {

class Vibrator {
public:
    Vibrator();
    bool HasService() const { return m_hasService; }
    void Vibrate(std::int64_t timeMS);
    void Vibrate(const std::vector<std::int64_t>& pattern, int repeat);
    void Cancel();

private:
    bool m_hasService;
};

}  // namespace client
