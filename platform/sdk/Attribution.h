#pragma once
// The attribution SDK: started once with the app's token and environment, then tracks events by
// their token with callback parameters. This layer records what it would send and sends nothing.

#include <string>
#include <utility>
#include <vector>

namespace sdk {

enum class AttributionEnvironment { Sandbox, Production };

struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Sandbox;
};

struct AttributionEvent {
    explicit AttributionEvent(std::string token) : eventToken(std::move(token)) {}
    void AddCallbackParameter(std::string key, std::string value) {
        callbackParameters.emplace_back(std::move(key), std::move(value));
    }
    std::string eventToken;
    /// In the order they were added.
    std::vector<std::pair<std::string, std::string>> callbackParameters;
};

class Attribution {
public:
    /// Records "attribution.start <token> <environment>"; a second start is ignored, as the SDK does.
    static void Start(const AttributionConfig& config);
    /// Records "attribution.track <token> key=value ..."; an event before the start is dropped
    /// and recorded as "attribution.dropped <token>".
    static void TrackEvent(const AttributionEvent& event);
    [[nodiscard]] static bool IsStarted() noexcept;
    static void Reset();
};

}  // namespace sdk
