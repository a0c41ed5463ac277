#pragma once
// The analytics SDK: a dependency check that must report its dependencies available before the
// default app may be used, then events by name. This layer records what it would send and sends
// nothing. A real SDK completes the check on a worker thread, so callers must hand the result back
// to their own thread.

#include <functional>
#include <string>

namespace sdk {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };

// The SDK's default app object: present only after a check that reported Available.
struct AnalyticsApp {
    std::string name = "[DEFAULT]";
};

class Analytics {
public:
    /// Records "analytics.check" and calls `done` with the status set for the check (Available by
    /// default), at once and on the calling thread.
    static void CheckAndFixDependenciesAsync(const std::function<void(DependencyStatus)>& done);
    /// The default app, null before an available check.
    [[nodiscard]] static const AnalyticsApp* DefaultInstance() noexcept;
    /// Records "analytics.event <name>"; without the app the call is dropped ("analytics.dropped").
    static void LogEvent(const std::string& name);
    /// What the next checks report (tests and hosts without the SDK's services).
    static void SetDependencyStatus(DependencyStatus status) noexcept;
    static void Reset();
};

}  // namespace sdk
