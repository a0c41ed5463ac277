/*
 * Delivers one position per request through a callback. With the permission held the coroutine
 * starts at once, otherwise when the player grants it; the coroutine starts the service, waits for
 * it and reports through Complete. Callback, wait length and last position sit in shared slots,
 * and each new request overwrites the callback.
 */
#include "client/services/GPSManager.h"

namespace client {

void GPSManager::Awake() {
    // The slot starts at 0, so this must run before a request for the 20 waits to last about 20
    // seconds.
    second() = 1.0f;
}

void GPSManager::GetGPSLocation(CompleteCallback _completeCallback) {
    completeCallback() = std::move(_completeCallback);
    sdk::IRuntimePermissions& permissions = sdk::Location::Permissions();
    if (permissions.HasUserAuthorizedPermission(kFineLocation)) {
        StartCoroutine(GetGPSLocationRoutine());
        return;
    }
    // The player may answer after this object is gone, so the reference is checked again then.
    engine::Ref<GPSManager> self(this);
    sdk::PermissionCallbacks callbacks;
    callbacks.PermissionGranted = [self](const std::string&) {
        if (GPSManager* manager = self.Get()) manager->StartCoroutine(manager->GetGPSLocationRoutine());
    };
    callbacks.PermissionDenied = [](const std::string&) { Complete(false, 0, 0); };
    callbacks.PermissionDeniedAndDontAskAgain = [](const std::string&) { Complete(false, 0, 0); };
    permissions.RequestUserPermission(kFineLocation, std::move(callbacks));
}

engine::Routine GPSManager::GetGPSLocationRoutine() {
    sdk::ILocationService& service = sdk::Location::Service();
    if (!service.IsEnabledByUser()) {
        Complete(false, 0, 0);
        co_return;
    }
    service.Start();
    int waits = kMaxWaits;
    while (service.Status() == sdk::LocationServiceStatus::Initializing && waits > 0) {
        co_await engine::WaitForSeconds(second());
        --waits;
    }
    // `waits` at 0 marks the timeout and is treated like a failed service.
    if (waits > 0 && service.Status() != sdk::LocationServiceStatus::Failed) {
        location() = service.LastData();
        Complete(true, location().latitude, location().longitude);
        service.Stop();
        co_return;
    }
    // A service that never started or failed is switched off again rather than left drawing power.
    service.Stop();
    Complete(false, 0, 0);
}

void GPSManager::Complete(bool success, double latitude, double longitude) {
    if (completeCallback()) completeCallback()(success, latitude, longitude);
}

}  // namespace client
