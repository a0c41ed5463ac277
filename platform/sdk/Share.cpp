/*
 * Logs share requests and passes screen captures on to two functions that a backend installs.
 * Without them both PNG calls return nothing, so callers must handle an empty result.
 */
#include "platform/sdk/Share.h"

#include "platform/sdk/SdkRecorder.h"

namespace sdk {
namespace {
ScreenCapture::Capturer& TheCapturer() {
    static ScreenCapture::Capturer capturer;
    return capturer;
}
ScreenCapture::Encoder& TheEncoder() {
    static ScreenCapture::Encoder encoder;
    return encoder;
}
}  // namespace

void ShareSheet::Share(const ShareRequest& request, const Callback& done) {
    SdkRecorder::Record("share.open title=" + request.title + " text=" + request.text +
                        " url=" + request.url + " file=" + request.filePath);
    // Runs before Share returns, with an empty app name, so the caller must be ready for the
    // answer before it calls.
    if (done) done(ShareResult::NotShared, {});
}

void ScreenCapture::Install(Capturer capturer, Encoder encoder) {
    TheCapturer() = std::move(capturer);
    TheEncoder() = std::move(encoder);
}

std::optional<std::vector<std::uint8_t>> ScreenCapture::CapturePng() {
    if (!TheCapturer()) return std::nullopt;
    return TheCapturer()();
}

std::optional<std::vector<std::uint8_t>> ScreenCapture::EncodePng(int width, int height,
                                                                  const std::vector<std::uint8_t>& rgba) {
    if (!TheEncoder() || width <= 0 || height <= 0) return std::nullopt;
    // Four bytes per pixel: a 2 x 3 image needs exactly 24. The sizes are widened before
    // multiplying so that the product is not computed in int, and the check above keeps negative
    // sizes from wrapping in the cast.
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return std::nullopt;
    return TheEncoder()(width, height, rgba);
}

void ScreenCapture::Reset() {
    TheCapturer() = nullptr;
    TheEncoder() = nullptr;
}

}  // namespace sdk
