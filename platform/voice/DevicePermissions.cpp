/*
 * Holds the permission layer in use, a process-wide pointer that falls back to the desktop layer,
 * and the two layers' answers to requests.
 */
#include "platform/voice/DevicePermissions.h"

namespace voice {

namespace {
DesktopPermissions s_desktop;
IDevicePermissions* s_current = nullptr;
}  // namespace

IDevicePermissions& IDevicePermissions::Current() {
    return s_current ? *s_current : s_desktop;
}
void IDevicePermissions::SetCurrent(IDevicePermissions* permissions) {
    s_current = permissions;
}

bool DesktopPermissions::RequestUserPermission(const std::string&, PermissionCallbacks callbacks) {
    if (callbacks.granted) callbacks.granted();
    return true;
}

bool RecordingPermissions::HasUserAuthorizedPermission(const std::string& permission) const {
    const auto it = authorized.find(permission);
    return it != authorized.end() && it->second;
}

bool RecordingPermissions::RequestUserPermission(const std::string& permission,
                                                 PermissionCallbacks callbacks) {
    // Recorded before the answer is looked up, so requests that fail are listed too.
    requests.push_back(permission);
    const auto it = answers.find(permission);
    if (it != answers.end() && it->second == Answer::RequestFails) return false;
    // Unless answers are held, the callback runs before this method returns. A held request gets
    // the answer scripted at the time of Release, not the one at the time of asking.
    if (holdAnswers)
        m_held.emplace_back(permission, std::move(callbacks));
    else
        Reply(permission, callbacks);
    return true;
}

int RecordingPermissions::Release() {
    // The list is moved out first, so a callback that makes a new held request adds it for the
    // next Release without disturbing this loop.
    auto held = std::move(m_held);
    m_held.clear();
    for (const auto& [permission, callbacks] : held)
        Reply(permission, callbacks);
    return static_cast<int>(held.size());
}

void RecordingPermissions::Reply(const std::string& permission, const PermissionCallbacks& callbacks) {
    const auto it = answers.find(permission);
    const Answer answer = it == answers.end() ? Answer::Deny : it->second;
    // Set before the callback runs, so that a check made inside it already sees the grant.
    if (answer == Answer::Grant) authorized[permission] = true;
    const auto& callback = answer == Answer::Grant  ? callbacks.granted
                           : answer == Answer::Deny ? callbacks.denied
                                                    : callbacks.deniedForever;
    if (callback) callback();
}

}  // namespace voice
