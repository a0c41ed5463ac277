/*
 * Checks the location service and the runtime permissions, first as the default layers answer and
 * then through recording ones. A recording service is reached through the global accessor while it
 * is installed; the recording permissions are called directly.
 */
#include "platform/sdk/LocationService.h"

#include <gtest/gtest.h>

namespace sdk {
namespace {

TEST(LocationService, TheDefaultDeviceHasTheServiceOffAndRefusesPermissions) {
    EXPECT_FALSE(Location::Service().IsEnabledByUser());
    EXPECT_FALSE(
        Location::Permissions().HasUserAuthorizedPermission("android.permission.ACCESS_FINE_LOCATION"));
    int denied = 0;
    PermissionCallbacks callbacks;
    callbacks.PermissionDenied = [&](const std::string&) { ++denied; };
    Location::Permissions().RequestUserPermission("android.permission.ACCESS_FINE_LOCATION", callbacks);
    // The count is read right after the request, so the callback has to run before the request
    // returns.
    EXPECT_EQ(denied, 1);
}

TEST(LocationService, AnInstalledLayerAnswersUntilRemoved) {
    RecordingLocationService service;
    service.enabledByUser = true;
    service.statusAfterStart = LocationServiceStatus::Running;
    Location::SetService(&service);
    Location::Service().Start();
    EXPECT_EQ(Location::Service().Status(), LocationServiceStatus::Running);
    Location::Service().Stop();
    // Reading the status adds no entry, although it was read between the two calls.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"Start", "Stop"}));
    EXPECT_EQ(service.Status(), LocationServiceStatus::Stopped);
    // The service is a local object, so the global must let go of it before the test ends.
    Location::SetService(nullptr);
    EXPECT_NE(&Location::Service(), &service);
}

TEST(LocationService, AGrantedPermissionIsHeldFromThenOn) {
    RecordingRuntimePermissions permissions;
    permissions.answer = RecordingRuntimePermissions::Answer::Grant;
    std::vector<std::string> answers;
    PermissionCallbacks callbacks;
    callbacks.PermissionGranted = [&](const std::string& p) { answers.push_back("granted " + p); };
    callbacks.PermissionDeniedAndDontAskAgain = [&](const std::string& p) {
        answers.push_back("never " + p);
    };
    permissions.RequestUserPermission("p", callbacks);
    EXPECT_TRUE(permissions.HasUserAuthorizedPermission("p"));
    // The answer is taken at each request, so changing it here affects q and leaves p granted.
    permissions.answer = RecordingRuntimePermissions::Answer::DenyForGood;
    permissions.RequestUserPermission("q", callbacks);
    EXPECT_FALSE(permissions.HasUserAuthorizedPermission("q"));
    EXPECT_EQ(answers, (std::vector<std::string>{"granted p", "never q"}));
    EXPECT_EQ(permissions.requests, (std::vector<std::string>{"p", "q"}));
}

}  // namespace
}  // namespace sdk
