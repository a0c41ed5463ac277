/*
 * Keeps a status and an optional app for the whole process; a check creates the app, and its
 * presence decides whether events are recorded as sent or dropped.
 */
#include "platform/sdk/Analytics.h"

#include <optional>

#include "platform/sdk/SdkRecorder.h"

namespace sdk {
namespace {
DependencyStatus s_status = DependencyStatus::Available;
std::optional<AnalyticsApp> s_app;
}  // namespace

void Analytics::CheckAndFixDependenciesAsync(const std::function<void(DependencyStatus)>& done) {
    SdkRecorder::Record("analytics.check");
    // Created before the callback runs, so that it can already log events. A later unavailable
    // check leaves the app in place.
    if (s_status == DependencyStatus::Available && !s_app) s_app.emplace();
    if (done) done(s_status);
}

const AnalyticsApp* Analytics::DefaultInstance() noexcept {
    return s_app ? &*s_app : nullptr;
}

void Analytics::LogEvent(const std::string& name) {
    SdkRecorder::Record((s_app ? "analytics.event " : "analytics.dropped ") + name);
}

void Analytics::SetDependencyStatus(DependencyStatus status) noexcept {
    s_status = status;
}

void Analytics::Reset() {
    s_status = DependencyStatus::Available;
    s_app.reset();
}

}  // namespace sdk
