/*
 * Stands in for the device's location service and permission dialogs with scripted answers. Start
 * and Stop only move a status, while a permission request is logged and answered through one of
 * three callbacks. Location picks the service and the permissions separately, so one can be
 * replaced while the other stays on its recorder.
 */
#include "platform/sdk/LocationService.h"

#include <algorithm>

namespace sdk {
namespace {

ILocationService* g_service = nullptr;
IRuntimePermissions* g_permissions = nullptr;

}  // namespace

void RecordingLocationService::Start() {
    calls.emplace_back("Start");
    // With the default Initializing the status stays there until SetStatus moves it on.
    m_status = statusAfterStart;
}

void RecordingLocationService::Stop() {
    calls.emplace_back("Stop");
    m_status = LocationServiceStatus::Stopped;
}

bool RecordingRuntimePermissions::HasUserAuthorizedPermission(const std::string& permission) const {
    return std::find(granted.begin(), granted.end(), permission) != granted.end();
}

void RecordingRuntimePermissions::RequestUserPermission(const std::string& permission,
                                                        PermissionCallbacks callbacks) {
    // A permission already held gets the scripted answer too; a denial does not take it out of
    // `granted`.
    requests.push_back(permission);
    switch (answer) {
        case Answer::Grant:
            // Held before the callback runs, so a callback that asks again already sees it. The
            // check keeps repeated grants from adding duplicates.
            if (!HasUserAuthorizedPermission(permission)) granted.push_back(permission);
            if (callbacks.PermissionGranted) callbacks.PermissionGranted(permission);
            break;
        case Answer::Deny:
            if (callbacks.PermissionDenied) callbacks.PermissionDenied(permission);
            break;
        case Answer::DenyForGood:
            if (callbacks.PermissionDeniedAndDontAskAgain)
                callbacks.PermissionDeniedAndDontAskAgain(permission);
            break;
    }
}

ILocationService& Location::Service() {
    static RecordingLocationService fallback;
    return g_service ? *g_service : fallback;
}

IRuntimePermissions& Location::Permissions() {
    static RecordingRuntimePermissions fallback;
    return g_permissions ? *g_permissions : fallback;
}

void Location::SetService(ILocationService* service) {
    g_service = service;
}
void Location::SetPermissions(IRuntimePermissions* permissions) {
    g_permissions = permissions;
}

}  // namespace sdk
