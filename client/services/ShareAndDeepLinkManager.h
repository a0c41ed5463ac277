#pragma once
// Opens the native share sheet for a friend-invite link, a screenshot of the screen or a given
// image, and listens for deep-link activations of the app (which the client drops).

#include <cstdint>
#include <string>
#include <string_view>

#include "client/foundation/MonoObjectSingletonInScene.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Texture.h"
#include "platform/sdk/DeepLinks.h"

namespace client {

class ShareAndDeepLinkManager : public MonoObjectSingletonInScene<ShareAndDeepLinkManager> {
public:
    static constexpr std::string_view kInvitePath = "/Invite/Friend?lang={0}&tag={1}&token={2}";
    static constexpr std::string_view kInviteTitle = "친구요청-Tarvik";
    static constexpr std::string_view kInviteText = "링크를 눌러 친구로 추가하세요";
    static constexpr std::string_view kScreenTitle = "화면 공유-Tarvik";
    static constexpr std::string_view kScreenText = "화면 공유 스크린샷";
    static constexpr std::string_view kScreenshotFile = "shared img.png";

    /// The product web site's HTTPS address with its port; the invite path follows it.
    std::string m_InviteBaseUrl = "https://localhost:11000";

    // Its own creation step: registers no instance; subscribes to link activations.
    void Awake() override;
    void OnDestroy() override;

    void OnFriendInvitShare(const std::string& token);
    /// Shares a screenshot taken once the current frame is drawn.
    void ShareScreen();
    /// Shares `texture` as a PNG named `FileName` in the temporary cache folder; a name that is not a
    /// plain file name is refused.
    void OnTextureShare(const engine::Texture& texture, const std::string& FileName);
    void Instance_LinkActivated(const std::string& s);

    /// The invite link for a language code, a PID and a token, every query value percent-encoded.
    [[nodiscard]] std::string InviteLink(std::string_view langCode, std::int64_t pid,
                                         std::string_view token) const;

private:
    engine::Routine ShareScreenRoutine();

    sdk::DeepLinks::Token m_linkToken = 0;
};

/// `text` with every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") written as
/// "%XX"; a space becomes "%20".
[[nodiscard]] std::string PercentEncode(std::string_view text);

}  // namespace client
