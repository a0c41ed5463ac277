/*
 * Builds what the share sheet is given: an invite link made of encoded values, or an image that is
 * first written to the temporary cache folder and passed on by path. Screenshots take a routine
 * because they wait for the end of the frame; a given texture is encoded at once. The deep-link
 * subscription runs from Awake to OnDestroy.
 */
#include "client/services/ShareAndDeepLinkManager.h"

#include <filesystem>
#include <fstream>

#include "client/flow/AccountManager.h"
#include "client/foundation/Utility.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/localization/LocalizationManager.h"
#include "platform/sdk/Share.h"

namespace client {
namespace {

// Keeps a caller's name inside the target folder: a separator or ".." could make folder / name
// point elsewhere, and a NUL would end the path early in a system call. "a.png" passes, "../a.png"
// does not.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Writes the bytes to `name` in the temporary cache folder; the path, or "" when writing fails.
std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    const std::filesystem::path folder = engine::Application::TemporaryCachePath();
    // The error is not read here: a folder that cannot be made leaves the stream unopened, which
    // the check after close catches.
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path path = folder / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error, such as a full disk, is seen by the check
    // that follows.
    out.close();
    if (!out) return {};
    return path.string();
}

void ShareFile(const std::string& path) {
    // The third field is the link and stays empty for a file; OnFriendInvitShare fills it and
    // leaves the path empty.
    sdk::ShareSheet::Share({std::string(ShareAndDeepLinkManager::kScreenTitle),
                            std::string(ShareAndDeepLinkManager::kScreenText),
                            {},
                            path},
                           nullptr);
}

}  // namespace

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative and index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            // High half first: "&" is 0x26 and becomes "%26", while a two-byte character such as
            // C3 A9 becomes "%C3%A9".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void ShareAndDeepLinkManager::Awake() {
    // The handler holds a Ref instead of a bare pointer, so an activation that finds the component
    // gone is dropped.
    engine::Ref<ShareAndDeepLinkManager> self(this);
    m_linkToken = sdk::DeepLinks::Subscribe([self](const std::string& url) {
        if (ShareAndDeepLinkManager* manager = self.Get()) manager->Instance_LinkActivated(url);
    });
}

void ShareAndDeepLinkManager::OnDestroy() {
    // Token 0 means no subscription, so a destroy without an Awake unsubscribes nothing.
    if (m_linkToken != 0) sdk::DeepLinks::Unsubscribe(m_linkToken);
    m_linkToken = 0;
}

std::string ShareAndDeepLinkManager::InviteLink(std::string_view langCode, std::int64_t pid,
                                                std::string_view token) const {
    // The values are encoded so that a token or code holding "&", "#" or "=" cannot add or change
    // parameters of the link.
    const std::string path = Utility::SafeStringFormat(
        kInvitePath, PercentEncode(langCode), PercentEncode(std::to_string(pid)), PercentEncode(token));
    // Language "ko", PID 42 and token "a&b" give "/Invite/Friend?lang=ko&tag=42&token=a%26b" after
    // the base address. An empty format result gives an empty link, not the bare address.
    return path.empty() ? std::string() : m_InviteBaseUrl + path;
}

void ShareAndDeepLinkManager::OnFriendInvitShare(const std::string& token) {
    const std::string link = InviteLink(localization::LocalizationManager::CurrentLanguageCode(),
                                        AccountManager::Instance()->PID, token);
    sdk::ShareSheet::Share({std::string(kInviteTitle), std::string(kInviteText), link, {}}, nullptr);
}

void ShareAndDeepLinkManager::ShareScreen() {
    StartCoroutine(ShareScreenRoutine());
}

engine::Routine ShareAndDeepLinkManager::ShareScreenRoutine() {
    co_await engine::WaitForEndOfFrame();
    const auto png = sdk::ScreenCapture::CapturePng();
    if (!png) {
        engine::Log::Warning("share: no screenshot could be taken");
        co_return;
    }
    // The name is fixed, so each screenshot overwrites the one before it.
    const std::string path = WriteTempFile(std::string(kScreenshotFile), *png);
    if (path.empty()) {
        engine::Log::Warning("share: the screenshot could not be written");
        co_return;
    }
    ShareFile(path);
}

void ShareAndDeepLinkManager::OnTextureShare(const engine::Texture& texture, const std::string& FileName) {
    if (!IsPlainFileName(FileName)) {
        engine::Log::Warning("share: refused the file name \"" + FileName + "\"");
        return;
    }
    const auto png = sdk::ScreenCapture::EncodePng(texture.Width(), texture.Height(), texture.Pixels());
    if (!png) {
        engine::Log::Warning("share: the image could not be encoded");
        return;
    }
    const std::string path = WriteTempFile(FileName, *png);
    if (!path.empty()) ShareFile(path);
}

void ShareAndDeepLinkManager::Instance_LinkActivated(const std::string& /*s*/) {}

}  // namespace client
