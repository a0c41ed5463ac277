#pragma once
// The device permissions voice chat needs: the microphone, and from Android API level 31 the
// Bluetooth connection. Requests go through the platform's permission layer as routines on the phase
// manager's object; the API level is read through the Android bridge.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "client/foundation/ClientSlots.h"

namespace client {

class PlatformPermission_Android {
public:
    enum class ReqPermissionType : std::int32_t { Microphone = 0, BluetoothConnect = 1 };
    enum class PermissionRequestResult : std::int32_t {
        NotChecked = 0,
        Granted = 1,
        Denied = 2,
        NeverUsed = 3
    };

    static constexpr std::array<std::string_view, 2> permissionTypeString = {
        "android.permission.RECORD_AUDIO", "android.permission.BLUETOOTH_CONNECT"};
    static constexpr int android_leve_bluetooth_permission_require = 31;
    static constexpr std::string_view kSupportClass = "com.corvalen.fcm.AndroidSupport";
    static constexpr std::string_view kBuildVersionClass = "android.os.Build$VERSION";

    struct StateMicrophonePermissionSlot {
        PermissionRequestResult Value = PermissionRequestResult::NotChecked;
    };

    [[nodiscard]] static PermissionRequestResult& stateMicrophonePermission() noexcept {
        return CurrentSlot<StateMicrophonePermissionSlot>().Value;
    }
    struct StateBluetoothPermissionSlot {
        PermissionRequestResult Value = PermissionRequestResult::NotChecked;
    };
    [[nodiscard]] static PermissionRequestResult& stateBluetoothPermission() noexcept {
        return CurrentSlot<StateBluetoothPermissionSlot>().Value;
    }  /// Asks for what is missing and reports once whether voice chat may use the microphone.
    static void CheckVoiceChatPermission(const std::function<void(bool)>& onCompleteCallback);
    [[nodiscard]] static bool BluetoothPermissionRequre();
    /// The device's API level; 0 when it cannot be read.
    [[nodiscard]] static int getApiVersion();
    /// Runs the request routine for one permission and reports its outcome once.
    static void PermissionRequest(ReqPermissionType permission,
                                  const std::function<void(PermissionRequestResult)>& onResultHandler);
    /// Re-reads both states from the system without asking.
    static void RefreshVoiceChatPermission();
    /// Opens the application's settings page of the operating system.
    static void ShowAppPropertyPage();

    /// Both states back to NotChecked (tests; the states otherwise live as long as the process).
    static void Reset();
};

}  // namespace client
