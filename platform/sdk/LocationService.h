#pragma once
// The device's location service and the runtime permissions it needs, as the client asks them. The
// installed layers record every call; nothing leaves the machine. The recording layers are also the
// fakes of the tests: a test sets what the device answers and reads what it was asked.

#include <functional>
#include <string>
#include <vector>

namespace sdk {

enum class LocationServiceStatus { Stopped, Initializing, Running, Failed };

struct LocationInfo {
    double latitude = 0;
    double longitude = 0;
};

class ILocationService {
public:
    virtual ~ILocationService() = default;
    /// Whether the player has the device's location service switched on.
    [[nodiscard]] virtual bool IsEnabledByUser() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    [[nodiscard]] virtual LocationServiceStatus Status() const = 0;
    /// The last reading taken while running.
    [[nodiscard]] virtual LocationInfo LastData() const = 0;
};

// A permission request's three possible answers; exactly one runs, on the main thread.
struct PermissionCallbacks {
    std::function<void(const std::string&)> PermissionGranted;
    std::function<void(const std::string&)> PermissionDenied;
    std::function<void(const std::string&)> PermissionDeniedAndDontAskAgain;
};

class IRuntimePermissions {
public:
    virtual ~IRuntimePermissions() = default;
    [[nodiscard]] virtual bool HasUserAuthorizedPermission(const std::string& permission) const = 0;
    virtual void RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) = 0;
};

// The location service of a device without one: switched off unless a test says otherwise. A test
// drives the status after Start (Initializing by default) and reads the calls made.
class RecordingLocationService final : public ILocationService {
public:
    bool enabledByUser = false;
    LocationServiceStatus statusAfterStart = LocationServiceStatus::Initializing;
    LocationInfo reading;
    std::vector<std::string> calls;  // "Start", "Stop"

    [[nodiscard]] bool IsEnabledByUser() const override { return enabledByUser; }
    void Start() override;
    void Stop() override;
    [[nodiscard]] LocationServiceStatus Status() const override { return m_status; }
    [[nodiscard]] LocationInfo LastData() const override { return reading; }
    void SetStatus(LocationServiceStatus status) { m_status = status; }

private:
    LocationServiceStatus m_status = LocationServiceStatus::Stopped;
};

// Permissions as a recording layer: granted ones are held; a request is answered at once with the
// scripted answer (refused by default) and the permission is held from then on when granted.
class RecordingRuntimePermissions final : public IRuntimePermissions {
public:
    enum class Answer { Grant, Deny, DenyForGood };
    std::vector<std::string> granted;
    Answer answer = Answer::Deny;
    std::vector<std::string> requests;

    [[nodiscard]] bool HasUserAuthorizedPermission(const std::string& permission) const override;
    void RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) override;
};

// The installed layers; null puts the recording default back. The caller keeps an installed layer
// alive while it is installed.
class Location {
public:
    [[nodiscard]] static ILocationService& Service();
    [[nodiscard]] static IRuntimePermissions& Permissions();
    static void SetService(ILocationService* service);
    static void SetPermissions(IRuntimePermissions* permissions);
};

}  // namespace sdk
