#pragma once
// One location fix on request: asks for the fine-location permission when it is not held, switches
// the location service on and waits at most 20 seconds for it to start.

#include <functional>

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
    static inline float second = 0;
    static inline sdk::LocationInfo location;
    static inline CompleteCallback completeCallback;

    /// Its own creation step: the one-second wait, without registering as the singleton.
    void Awake() override;
    /// Takes one fix; the callback runs once with the outcome ((false, 0, 0) on any failure).
    void GetGPSLocation(CompleteCallback _completeCallback);

private:
    engine::Routine GetGPSLocationRoutine();
    static void Complete(bool success, double latitude, double longitude);
};

}  // namespace client
