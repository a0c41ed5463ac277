#pragma once
// One location() fix on request: asks for the fine-location() permission when it is not held, switches
// the location() service on and waits at most 20 seconds for it to start.

#include <functional>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/MonoSingleton.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/LocationService.h"

namespace client {

class GPSManager : public MonoSingleton<GPSManager> {
public:
    using CompleteCallback = std::function<void(bool success, double latitude, double longitude)>;

    static constexpr const char* kFineLocation = "android.permission.ACCESS_FINE_LOCATION";
    static constexpr int kMaxWaits = 20;

    // Shared by every instance, as the requests are.
    struct SecondSlot {
        float Value = 0;
    };
    [[nodiscard]] static float& second() noexcept { return CurrentSlot<SecondSlot>().Value; }
    struct LocationSlot {
        sdk::LocationInfo Value{};
    };
    [[nodiscard]] static sdk::LocationInfo& location() noexcept { return CurrentSlot<LocationSlot>().Value; }
    struct CompleteCallbackSlot {
        CompleteCallback Value{};
    };
    [[nodiscard]] static CompleteCallback& completeCallback() noexcept {
        return CurrentSlot<CompleteCallbackSlot>().Value;
    }  /// Its own creation step: the one-second() wait, without registering as the singleton.
    void Awake() override;
    /// Takes one fix; the callback runs once with the outcome ((false, 0, 0) on any failure).
    void GetGPSLocation(CompleteCallback _completeCallback);

private:
    engine::Routine GetGPSLocationRoutine();
    static void Complete(bool success, double latitude, double longitude);
};

}  // namespace client
