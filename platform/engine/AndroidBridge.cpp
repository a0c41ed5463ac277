/*
 * Stands in for Android platform calls by logging them and returning scripted answers. The static
 * methods work on the bridge of the current World, so the log, responder and service list belong
 * to it. Call, CallStatic and DefaultVibrate all go through Record.
 */
#include "platform/engine/AndroidBridge.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace engine {

namespace {
AndroidBridge& Current() {
    return World::Current().GetAndroid();
}

AndroidValue Record(AndroidCall call) {
    AndroidBridge& bridge = Current();
    if (bridge.m_calls.size() >= AndroidBridge::kMaxCalls)
        bridge.m_calls.erase(bridge.m_calls.begin(), bridge.m_calls.begin() + AndroidBridge::kMaxCalls / 2);
    bridge.m_calls.push_back(std::move(call));
    // The call is already in the log when the responder sees it. Without a responder the answer is
    // the empty monostate.
    return bridge.m_responder ? bridge.m_responder(bridge.m_calls.back()) : AndroidValue{};
}
}  // namespace

AndroidValue AndroidBridge::Call(std::string object, std::string method,
                                 std::vector<AndroidValue> arguments) {
    return Record({std::move(object), std::move(method), std::move(arguments)});
}

AndroidValue AndroidBridge::CallStatic(std::string className, std::string method,
                                       std::vector<AndroidValue> arguments) {
    return Record({std::move(className), std::move(method), std::move(arguments)});
}

bool AndroidBridge::HasSystemService(const std::string& name) {
    const auto& s = Current().m_services;
    return std::find(s.begin(), s.end(), name) != s.end();
}

void AndroidBridge::DefaultVibrate() {
    Record({"Handheld", "Vibrate", {}});
}

const std::vector<AndroidCall>& AndroidBridge::Calls() {
    return Current().m_calls;
}
void AndroidBridge::SetResponder(Responder responder) {
    Current().m_responder = std::move(responder);
}
void AndroidBridge::SetSystemServices(std::vector<std::string> names) {
    Current().m_services = std::move(names);
}

}  // namespace engine
