/*
 * Checks how invites, screenshots and textures reach the share sheet, and how long the manager
 * listens for deep links. The tests call the manager, then read the SDK recorder's text log and
 * the files written under the fixture's temporary cache folder. Screen capture and image encoding
 * are replaced by callbacks that return a known number of bytes, so a file's size tells where its
 * content came from.
 */
#include "client/services/ShareAndDeepLinkManager.h"

#include <filesystem>
#include <fstream>

#include "platform/localization/LocalizationManager.h"
#include "platform/sdk/DeepLinks.h"
#include "platform/sdk/Share.h"
#include "tests/client/services/ServicesFixture.h"

namespace client::testing {
namespace {

using Lines = std::vector<std::string>;
using sdk::SdkRecorder;

class ShareAndDeepLinkManagerTest : public ServicesTest {};

TEST_F(ShareAndDeepLinkManagerTest, InviteLinksCarryEveryQueryValuePercentEncoded) {
    ShareAndDeepLinkManager* share = Make<ShareAndDeepLinkManager>();
    share->m_InviteBaseUrl = "https://tarvik.test:11000";
    struct Case {
        const char* lang;
        std::int64_t pid;
        const char* token;
        const char* link;
    };
    // Letters, digits and the characters - _ . ~ pass unchanged, other bytes of the UTF-8 text
    // become %XX. So 한, three bytes long, gives %ED%95%9C. An empty token keeps its parameter,
    // with nothing after the equals sign.
    const Case cases[] = {
        {"en", 42, "abc", "https://tarvik.test:11000/Invite/Friend?lang=en&tag=42&token=abc"},
        {"pt-BR", -7, "", "https://tarvik.test:11000/Invite/Friend?lang=pt-BR&tag=-7&token="},
        // A token cannot add a parameter or cut the link.
        {"ko", 1, "x&tag=9#frag",
         "https://tarvik.test:11000/Invite/Friend?lang=ko&tag=1&token=x%26tag%3D9%23frag"},
        {"en", 1, "a b/c?~_.", "https://tarvik.test:11000/Invite/Friend?lang=en&tag=1&token=a%20b%2Fc%3F~_."},
        {"en", 1, "한", "https://tarvik.test:11000/Invite/Friend?lang=en&tag=1&token=%ED%95%9C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(share->InviteLink(c.lang, c.pid, c.token), c.link);
}

TEST_F(ShareAndDeepLinkManagerTest, TheInviteShareOpensTheSheetWithTheKoreanTexts) {
    // The table offers English alone and the link says lang=en, yet the title and text stay
    // Korean. The tag in the link is the PID 42 set by the fixture.
    localization::LocalizationManager::ImportCsv("Keys,English [en]\nA,a\n");
    ShareAndDeepLinkManager* share = Make<ShareAndDeepLinkManager>();
    share->OnFriendInvitShare("t1");
    EXPECT_EQ(SdkRecorder::CallsOf("share."),
              (Lines{"share.open title=친구요청-Tarvik text=링크를 눌러 친구로 추가하세요 "
                     "url=https://localhost:11000/Invite/Friend?lang=en&tag=42&token=t1 file="}));
}

TEST_F(ShareAndDeepLinkManagerTest, AScreenshotIsTakenAtTheEndOfTheFrameAndSharedAsAFile) {
    int captures = 0;
    sdk::ScreenCapture::Install(
        [&] {
            ++captures;
            return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
        },
        nullptr);
    ShareAndDeepLinkManager* share = Make<ShareAndDeepLinkManager>();
    share->ShareScreen();
    EXPECT_EQ(captures, 0) << "not before the frame is drawn";
    // The capture, the file and the share call all have to be complete after this single step.
    driver.Step();
    EXPECT_EQ(captures, 1);
    const auto path = std::filesystem::path(engine::Application::TemporaryCachePath()) / "shared img.png";
    ASSERT_TRUE(std::filesystem::exists(path));
    // Four bytes is the length the capture callback returned.
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
    EXPECT_EQ(
        SdkRecorder::CallsOf("share."),
        (Lines{"share.open title=화면 공유-Tarvik text=화면 공유 스크린샷 url= file=" + path.string()}));
}

TEST_F(ShareAndDeepLinkManagerTest, AnImageIsSharedOnlyUnderAPlainFileName) {
    // This encoder returns w * h bytes, so the 2 by 3 texture below must end up as a file of 6
    // bytes.
    sdk::ScreenCapture::Install(nullptr, [](int w, int h, const std::vector<std::uint8_t>&) {
        return std::optional<std::vector<std::uint8_t>>(
            std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 7));
    });
    ShareAndDeepLinkManager* share = Make<ShareAndDeepLinkManager>();
    engine::Texture texture("t", 2, 3);
    ASSERT_TRUE(texture.SetPixels(std::vector<std::uint8_t>(2 * 3 * 4, 255)));
    // Parent steps, absolute paths, both kinds of separator, a bare .. and an empty name are
    // refused without a share call. The cache folder is dir/cache, so ../escape.png would land at
    // dir/escape.png, the path checked after the loop.
    for (const char* bad : {"../escape.png", "/tmp/abs.png", "a/b.png", "..", "", "a\\b.png"})
        share->OnTextureShare(texture, bad);
    EXPECT_TRUE(SdkRecorder::CallsOf("share.").empty());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "escape.png"));
    share->OnTextureShare(texture, "card.png");
    const auto path = std::filesystem::path(engine::Application::TemporaryCachePath()) / "card.png";
    EXPECT_EQ(std::filesystem::file_size(path), 6u);
    EXPECT_EQ(SdkRecorder::CallsOf("share.").size(), 1u);
}

TEST_F(ShareAndDeepLinkManagerTest, LinkActivationsAreSubscribedWhileTheManagerLivesAndDropped) {
    ShareAndDeepLinkManager* share = Make<ShareAndDeepLinkManager>();
    // The subscription is in place as soon as the component exists, before a frame is stepped.
    EXPECT_EQ(sdk::DeepLinks::HandlerCount(), 1u);
    sdk::DeepLinks::Activate("tarvik://invite?token=1");
    engine::GameObject::DestroyImmediate(share->GetGameObject());
    EXPECT_EQ(sdk::DeepLinks::HandlerCount(), 0u);
    // The SDK logs an activation even with no handler left, so the last log line does not mean the
    // manager received it. The handler count and the unsubscribe entry before it show that it did
    // not.
    sdk::DeepLinks::Activate("tarvik://after");
    EXPECT_EQ(SdkRecorder::Calls(),
              (Lines{"deeplinks.subscribe", "deeplinks.activate tarvik://invite?token=1",
                     "deeplinks.unsubscribe", "deeplinks.activate tarvik://after"}));
}

}  // namespace
}  // namespace client::testing
