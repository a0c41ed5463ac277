#pragma once
// The native share sheet, and the screen capture that a screenshot share needs. The sheet records
// what it would show and calls back with "not shared"; the capture is installed by the drawing
// backend (none headless).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

struct ShareRequest {
    std::string title;
    std::string text;
    std::string url;
    std::string filePath;
};

enum class ShareResult { Unknown, Shared, NotShared };

class ShareSheet {
public:
    using Callback = std::function<void(ShareResult result, const std::string& targetApp)>;
    /// Records "share.open title=... text=... url=... file=..." and calls `done` with NotShared.
    static void Share(const ShareRequest& request, const Callback& done);
};

// The drawing backend's screen read-back and PNG encoder; both are absent headless.
class ScreenCapture {
public:
    /// Returns the drawn screen as a PNG of 24-bit RGB pixels, or nothing.
    using Capturer = std::function<std::optional<std::vector<std::uint8_t>>()>;
    /// Encodes width x height pixels of 4 bytes (RGBA, rows from the top) as a 24-bit RGB PNG.
    using Encoder = std::function<std::optional<std::vector<std::uint8_t>>(
        int width, int height, const std::vector<std::uint8_t>& rgba)>;
    static void Install(Capturer capturer, Encoder encoder);
    /// The PNG of the last drawn frame; nothing without a backend or when the capture fails.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> CapturePng();
    /// Nothing without a backend, for a size that does not match the pixels, or when encoding fails.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> EncodePng(
        int width, int height, const std::vector<std::uint8_t>& rgba);
    static void Reset();
};

}  // namespace sdk
