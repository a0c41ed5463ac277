/*
 * Obtains the microphone permission and, where the system level calls for it, the Bluetooth one
 * for voice chat, and remembers both answers. CheckVoiceChatPermission looks at the remembered
 * states first and asks only for what is still open; PermissionRequest then runs the asking
 * coroutine on a manager object that exists. The microphone alone decides the reported outcome.
 * RefreshVoiceChatPermission rereads the states from the system without asking the player.
 */
#include "client/services/PlatformPermission_Android.h"

#include <memory>
#include <string>
#include <variant>

#include "client/flow/PhaseManager.h"
#include "client/services/VoiceChatManager.h"
#include "platform/engine/AndroidBridge.h"
#include "platform/engine/Routine.h"
#include "platform/voice/DevicePermissions.h"

namespace client {

namespace {

using Result = PlatformPermission_Android::PermissionRequestResult;

// The enum value is the index into the name table, so both must keep the same order.
std::string Name(PlatformPermission_Android::ReqPermissionType type) {
    return std::string(PlatformPermission_Android::permissionTypeString[static_cast<std::size_t>(type)]);
}

// Parameters are held by value, since the coroutine outlives the call that created it.
engine::Routine RequestRoutine(std::string permission, std::function<void(Result)> report) {
    voice::IDevicePermissions& system = voice::IDevicePermissions::Current();
    if (system.HasUserAuthorizedPermission(permission)) {
        report(Result::Granted);
        co_return;
    }
    // The flag is shared because the callbacks and this coroutine each need it, whichever lasts
    // longer. Only the first answer is reported; later ones find it cleared.
    auto pending = std::make_shared<bool>(true);
    auto answer = [pending, report](Result result) {
        if (!*pending) return;
        *pending = false;
        report(result);
    };
    voice::PermissionCallbacks callbacks;
    callbacks.granted = [answer] { answer(Result::Granted); };
    callbacks.denied = [answer] { answer(Result::Denied); };
    callbacks.deniedForever = [answer] { answer(Result::NeverUsed); };
    // A request that could not be made brings no callback to wait for, so it is answered here.
    if (!system.RequestUserPermission(permission, callbacks)) answer(Result::NeverUsed);
    // There is no time limit: the coroutine stays until some answer clears the flag.
    while (*pending)
        co_await engine::NextFrame();
}

// A value of another type counts as false, just like a false one.
bool IsTrue(const engine::AndroidValue& value) {
    const bool* b = std::get_if<bool>(&value);
    return b && *b;
}

}  // namespace

void PlatformPermission_Android::CheckVoiceChatPermission(
    const std::function<void(bool)>& onCompleteCallback) {
    // Copies the callback, because the answer can arrive long after this function has returned,
    // and accepts an empty one.
    auto report = [onCompleteCallback](bool ok) {
        if (onCompleteCallback) onCompleteCallback(ok);
    };
    if (stateMicrophonePermission() == PermissionRequestResult::Granted) {
        // A Bluetooth state of NeverUsed is not asked about again, but Denied is, on each check.
        if (!BluetoothPermissionRequre() || stateBluetoothPermission() == PermissionRequestResult::Granted ||
            stateBluetoothPermission() == PermissionRequestResult::NeverUsed)
            return report(true);
        return PermissionRequest(ReqPermissionType::BluetoothConnect,
                                 [report](PermissionRequestResult result) {
                                     stateBluetoothPermission() = result;
                                     // Voice chat works without Bluetooth here, so its refusal is
                                     // recorded yet still reported as success.
                                     report(true);
                                 });
    }
    // Any microphone state but Granted leads here, so an earlier refusal is asked about again.
    PermissionRequest(ReqPermissionType::Microphone, [report](PermissionRequestResult result) {
        stateMicrophonePermission() = result;
        if (result == PermissionRequestResult::Granted && BluetoothPermissionRequre()) {
            return PermissionRequest(ReqPermissionType::BluetoothConnect,
                                     [report](PermissionRequestResult bluetooth) {
                                         stateBluetoothPermission() = bluetooth;
                                         report(true);
                                     });
        }
        // Reached when the microphone was refused, or granted on a level that needs no Bluetooth
        // permission.
        report(result == PermissionRequestResult::Granted);
    });
}

bool PlatformPermission_Android::BluetoothPermissionRequre() {
    // For whole numbers this means "at least the constant".
    return getApiVersion() > android_leve_bluetooth_permission_require - 1;
}

int PlatformPermission_Android::getApiVersion() {
    // The level is read only once the maker's support class loads; without it nothing is asked of
    // Bluetooth.
    if (!IsTrue(engine::AndroidBridge::CallStatic(std::string(kSupportClass), "<class>"))) return 0;
    const engine::AndroidValue level = engine::AndroidBridge::CallStatic(
        std::string(kBuildVersionClass), "GetStatic<int>", {std::string("SDK_INT")});
    const std::int64_t* value = std::get_if<std::int64_t>(&level);
    // The range is checked before narrowing from 64 bits to int. A value of another type or
    // outside 1 to 9999 becomes 0, the same as an unknown level.
    return value && *value > 0 && *value < 10000 ? static_cast<int>(*value) : 0;
}

void PlatformPermission_Android::PermissionRequest(
    ReqPermissionType permission, const std::function<void(PermissionRequestResult)>& onResultHandler) {
    auto report = [onResultHandler](PermissionRequestResult result) {
        if (onResultHandler) onResultHandler(result);
    };
    engine::Routine routine = RequestRoutine(Name(permission), report);
    if (PhaseManager* phases = PhaseManager::Instance()) {
        phases->StartCoroutine(std::move(routine));
        return;
    }
    // Outside the scene "Main" the persistent voice manager's object runs it.
    if (VoiceChatManager* voice = VoiceChatManager::Instance_noneCreate()) {
        voice->StartCoroutine(std::move(routine));
        return;
    }
    // With no object to run the coroutine, the handler is still answered, before this call
    // returns.
    report(PermissionRequestResult::NeverUsed);
}

void PlatformPermission_Android::RefreshVoiceChatPermission() {
    const voice::IDevicePermissions& system = voice::IDevicePermissions::Current();
    auto read = [&](ReqPermissionType type) {
        // The system tells only held or not held, so a remembered NeverUsed turns into Denied, and
        // the next check may ask for Bluetooth again.
        return system.HasUserAuthorizedPermission(Name(type)) ? PermissionRequestResult::Granted
                                                              : PermissionRequestResult::Denied;
    };
    stateMicrophonePermission() = read(ReqPermissionType::Microphone);
    // Where Bluetooth needs no permission its remembered state is left alone.
    if (BluetoothPermissionRequre()) stateBluetoothPermission() = read(ReqPermissionType::BluetoothConnect);
}

void PlatformPermission_Android::ShowAppPropertyPage() {
    // The support class is named first and then called, and both results are dropped, so the
    // caller does not learn whether the page opened.
    const std::string support(kSupportClass);
    (void)engine::AndroidBridge::CallStatic(support, "<class>");
    // The bridge names live platform objects; "activity" is the engine's current activity.
    (void)engine::AndroidBridge::CallStatic(support, "showAppOption", {std::string("activity")});
}

// Back at NotChecked, the next voice-chat check starts again with the microphone.
void PlatformPermission_Android::Reset() {
    stateMicrophonePermission() = PermissionRequestResult::NotChecked;
    stateBluetoothPermission() = PermissionRequestResult::NotChecked;
}

}  // namespace client
