#pragma once
// The one log of the platform SDK layers: every call that a real SDK would send off the device is
// written here as a line ("<layer>.<call> <details>") and goes nowhere else. Tests read the lines in
// order across all layers; Reset() empties the log and every layer's state.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

class SdkRecorder {
public:
    static void Record(std::string line);
    [[nodiscard]] static const std::vector<std::string>& Calls() noexcept;
    /// The recorded lines that start with `prefix` (a layer name such as "attribution.").
    [[nodiscard]] static std::vector<std::string> CallsOf(std::string_view prefix);
    /// Empties the log and puts every layer back in its first state.
    static void Reset();

    // The oldest half goes once this many lines are kept, so a long run cannot grow the log forever.
    static constexpr std::size_t kMaxCalls = 4096;
};

}  // namespace sdk
