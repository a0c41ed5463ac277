#pragma once
// The bridge to the Android platform. Off the device nothing is called: every call is recorded with
// its arguments, and a test may script the answers.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using AndroidValue = std::variant<std::monostate, bool, std::int64_t, std::string, std::vector<std::int64_t>>;

struct AndroidCall {
    std::string target;  // a class name for static calls, else an object name ("activity", "vibrator")
    std::string method;
    std::vector<AndroidValue> arguments;
};

class AndroidBridge {
public:
    using Responder = std::function<AndroidValue(const AndroidCall&)>;

    // A method of a live platform object (the current activity, a system service, an intent).
    static AndroidValue Call(std::string object, std::string method,
                             std::vector<AndroidValue> arguments = {});
    // A static method of a platform class.
    static AndroidValue CallStatic(std::string className, std::string method,
                                   std::vector<AndroidValue> arguments = {});
    // Whether the current activity gives the system service `name` ("vibrator").
    static bool HasSystemService(const std::string& name);
    // The device's default vibration.
    static void DefaultVibrate();

    static const std::vector<AndroidCall>& Calls();
    static void SetResponder(Responder responder);
    static void SetSystemServices(std::vector<std::string> names);

    // The latest calls; the oldest half goes once kMaxCalls are kept.
    static constexpr std::size_t kMaxCalls = 1024;
    std::vector<AndroidCall> m_calls;
    Responder m_responder;
    std::vector<std::string> m_services{"vibrator"};
};

}  // namespace engine
