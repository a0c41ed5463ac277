#pragma once
// The operating system's runtime permissions (the microphone, Bluetooth connection). Off the device
// there is nothing to ask: the desktop layer reports every permission granted. The recording layer,
// for tests, answers from a script and records what was asked; its answers may be held back until
// the test releases them, as a permission dialog would.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace voice {

struct PermissionCallbacks {
    std::function<void()> granted;
    std::function<void()> denied;
    std::function<void()> deniedForever;
};

class IDevicePermissions {
public:
    virtual ~IDevicePermissions() = default;
    [[nodiscard]] virtual bool HasUserAuthorizedPermission(const std::string& permission) const = 0;
    /// Asks the user; exactly one callback runs later, unless the request could not be made at all,
    /// which returns false and runs none.
    virtual bool RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) = 0;

    /// The layer in use; the desktop layer unless one was set.
    static IDevicePermissions& Current();
    /// Null puts the desktop layer back. The caller keeps the layer alive while it is set.
    static void SetCurrent(IDevicePermissions* permissions);
};

class DesktopPermissions final : public IDevicePermissions {
public:
    bool HasUserAuthorizedPermission(const std::string&) const override { return true; }
    bool RequestUserPermission(const std::string&, PermissionCallbacks callbacks) override;
};

class RecordingPermissions final : public IDevicePermissions {
public:
    enum class Answer { Grant, Deny, DenyForever, RequestFails };

    /// What the system holds before any request.
    std::map<std::string, bool> authorized;
    /// How each permission's next requests are answered (Deny when not given).
    std::map<std::string, Answer> answers;
    /// Answers wait for Release when set.
    bool holdAnswers = false;
    /// Every permission asked for, in order.
    std::vector<std::string> requests;

    bool HasUserAuthorizedPermission(const std::string& permission) const override;
    bool RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) override;
    /// Gives the held answers; returns how many.
    int Release();

private:
    void Reply(const std::string& permission, const PermissionCallbacks& callbacks);
    std::vector<std::pair<std::string, PermissionCallbacks>> m_held;
};

}  // namespace voice
