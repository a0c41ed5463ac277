/*
 * One process-wide flag, set by the first start, decides whether an event is recorded as tracked
 * or dropped.
 */
#include "platform/sdk/Attribution.h"

#include "platform/sdk/SdkRecorder.h"

namespace sdk {
namespace {
bool s_started = false;
}

void Attribution::Start(const AttributionConfig& config) {
    if (s_started) return;
    // Later starts return above, even with another token, until Reset clears the flag.
    s_started = true;
    SdkRecorder::Record(
        "attribution.start " + config.appToken +
        (config.environment == AttributionEnvironment::Production ? " production" : " sandbox"));
}

void Attribution::TrackEvent(const AttributionEvent& event) {
    if (!s_started) {
        SdkRecorder::Record("attribution.dropped " + event.eventToken);
        return;
    }
    std::string line = "attribution.track " + event.eventToken;
    // Parameters keep their order and repeated keys: token abc with a=1 and a=2 gives
    // "attribution.track abc a=1 a=2".
    for (const auto& [key, value] : event.callbackParameters)
        line.append(" ").append(key).append("=").append(value);
    SdkRecorder::Record(std::move(line));
}

bool Attribution::IsStarted() noexcept {
    return s_started;
}

void Attribution::Reset() {
    s_started = false;
}

}  // namespace sdk
