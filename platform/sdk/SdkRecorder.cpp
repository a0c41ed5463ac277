/*
 * Holds the one list of lines that the SDK layers append to, and resets those layers together with
 * it.
 */
#include "platform/sdk/SdkRecorder.h"

#include "platform/sdk/Analytics.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/CrashReports.h"
#include "platform/sdk/DeepLinks.h"
#include "platform/sdk/Share.h"
#include "platform/sdk/Social.h"

namespace sdk {
namespace {

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

void SdkRecorder::Record(std::string line) {
    auto& lines = Lines();
    // With 4096 lines held, the first 2048 go and the new one makes 2049. Positions noted in the
    // log before a trim no longer fit after it.
    if (lines.size() >= kMaxCalls) lines.erase(lines.begin(), lines.begin() + kMaxCalls / 2);
    lines.push_back(std::move(line));
}

const std::vector<std::string>& SdkRecorder::Calls() noexcept {
    return Lines();
}

std::vector<std::string> SdkRecorder::CallsOf(std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& line : Lines())
        if (std::string_view(line).substr(0, prefix.size()) == prefix) out.push_back(line);
    return out;
}

void SdkRecorder::Reset() {
    Lines().clear();
    Analytics::Reset();
    Attribution::Reset();
    CrashReports::Reset();
    DeepLinks::Reset();
    // This drops the installed capturer and encoder, so captures return nothing until Install is
    // called again.
    ScreenCapture::Reset();
    Social::Reset();
}

}  // namespace sdk
