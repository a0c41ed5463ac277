// The lobby's popups drawn offscreen (EGL on Mesa's software rasteriser) and checked by colour:
// each button and slot where it must be, and nothing of it where it must not be.
#include <gtest/gtest.h>

#include "client/screens/LobbyScreens.h"
#include "client/screens/PanelHome.h"
#include "client/screens/PanelPopupFriendlyMatch.h"
#include "client/screens/PanelPopupInGameReady.h"
#include "platform/render/GlContext.h"
#include "platform/render/GlRenderer.h"
#include "tests/client/screens/LobbyFixture.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace client {
namespace {

using namespace test;
using render::Rgba;
using render::testing::Describe;
using render::testing::Near;
namespace colors = lobby_colors;

// Each test puts the fake lobby into the state it needs, opens one popup, calls Draw and samples
// the resulting frame. Positions are looked up live while pixels come from the last Draw, so a tap
// shows in the samples only after Draw is called again.
class LobbyDrawTest : public ::testing::Test, public LobbyFixture {
protected:
    LobbyDrawTest() : LobbyFixture(/*connect=*/false) {}

    void SetUp() override {
        // A fixture that could not log in stops here, before any graphics are created, and the
        // test body is skipped.
        ASSERT_TRUE(loggedIn);
        std::string error;
        context = render::OffscreenContext::Create(1280, 720, &error);
        ASSERT_TRUE(context) << error;
        renderer = render::GlRenderer::Create(*context, &error);
        ASSERT_TRUE(renderer) << error;
        renderer->Attach(driver.GetWorld());
        // The home test opens the friendly-match menu, which the home offers once the tutorial is
        // done.
        AccountManager::Instance()->IsTutorialFinished(true);
    }
    // Only the renderer is released by hand, because it depends on the context. The context
    // follows when the test object's members are destroyed.
    void TearDown() override { renderer.reset(); }

    void Draw() {
        Seconds(1.0f);  // past the opening animations
        frame = renderer->ReadPixels();
    }
    // The colour drawn at a widget's centre, moved by (dx, dy) pixels; labels sit in the middle of
    // buttons, so the samples keep to their edges.
    Rgba At(const engine::GameObject* go, float dx = 0, float dy = 0) const {
        // The y coordinate is flipped because screen positions count from the bottom and image
        // rows from the top: screen y 700 in a 720-row frame is row 19.
        const engine::Vector3 s = ScreenOf(go);
        return frame.At(static_cast<int>(s.x + dx), frame.height - 1 - static_cast<int>(s.y + dy));
    }
    // Samples 5 pixels inside the top left corner, assuming the widget is centred on its position:
    // one of 200 x 60 is read at (-95, 25). An object without a UIWidget has no size to go by, so
    // its centre is read instead.
    Rgba AtEdge(const engine::GameObject* go) const {
        const auto* widget = go->GetComponent<ui::UIWidget>();
        return At(go, widget ? -widget->width / 2.0f + 5 : 0, widget ? widget->height / 2.0f - 5 : 0);
    }

    std::unique_ptr<render::OffscreenContext> context;
    std::unique_ptr<render::GlRenderer> renderer;
    render::Image frame;
};

TEST_F(LobbyDrawTest, TheFriendlyWaitingRoomShowsItsButtonsAndLosesTheStartOnceStarted) {
    // The last argument is the room master's PID. Passing the own PID makes this client the
    // master, so the start button is expected and the waiting sign is not.
    EnterRoom(NC::ERoomType::FriendlyMatch, 8, "AB12", OwnPID());
    Join(OwnPID(), "Me");
    EnterPhase(Phase::InGameReady);
    auto* popup =
        PrefabManager::Get<PanelPopupInGameReady_FriendlyMatch>(IPanelPopupInGameReady_FriendlyMatch::kName);
    UIPopupPanelManager::PlayPopup(popup, false, UIPopupLevel::Bottom, true);
    Draw();
    EXPECT_TRUE(Near(AtEdge(popup->btnStart.Get()), colors::kStart))
        << Describe(AtEdge(popup->btnStart.Get()));
    EXPECT_TRUE(Near(AtEdge(popup->btnCancel.Get()), colors::kCancel))
        << Describe(AtEdge(popup->btnCancel.Get()));
    EXPECT_TRUE(Near(AtEdge(popup->btnInvite.Get()), colors::kInvite))
        << Describe(AtEdge(popup->btnInvite.Get()));
    EXPECT_TRUE(Near(AtEdge(popup->btnPlayerList.Get()), colors::kPlayerList));
    // The popup's frame colour at the sign's centre means nothing is drawn over it there.
    EXPECT_TRUE(Near(At(popup->waitObj.Get()), colors::kFrame)) << "the master sees no waiting sign";

    // The button's object is still used after the tap: although no longer drawn, it keeps the
    // position and size that AtEdge needs to find the spot it occupied.
    engine::GameObject* start = popup->btnStart.Get();
    Tap(start);
    Draw();
    EXPECT_FALSE(Near(AtEdge(start), colors::kStart))
        << "the pressed start is gone: " << Describe(AtEdge(start));
    // Finding the frame colour is stricter than finding no green, as it also rules out another
    // widget taking the button's place. The cancel button has to go as well once the match is
    // started.
    EXPECT_TRUE(Near(AtEdge(start), colors::kFrame)) << Describe(AtEdge(start));
    EXPECT_FALSE(Near(AtEdge(popup->btnCancel.Get()), colors::kCancel));
}

TEST_F(LobbyDrawTest, ThePlayerListDrawsFilledAndEmptySlotsWithTheMasterIcon) {
    // Here another player, 7001, is the master, so the icon has to follow the master's PID rather
    // than the own player. Three joins in a room for eight leave five empty slots.
    EnterRoom(NC::ERoomType::FriendlyMatch, 8, "AB12", 7001);
    Join(OwnPID(), "Me");
    Join(7001, "Master");
    Join(7002, "Third");
    EnterPhase(Phase::InGameReady);
    auto* list =
        PrefabManager::Get<PanelPopupFriendlyMatchPlayerList>(IPanelPopupFriendlyMatchPlayerList::kName);
    UIPopupPanelManager::PlayPopup(list, true, UIPopupLevel::Bottom, true);
    Draw();
    // The size is asserted first because the loop would pass without checking anything if the list
    // were empty.
    ASSERT_EQ(list->SlotList().size(), 8u);
    for (std::size_t i = 0; i < list->SlotList().size(); ++i) {
        const UIFriendlyMatchPlayerInfoSlot* slot = list->SlotList()[i].Get();
        // Between the own/other mark and the name.
        const Rgba base = At(slot->GetGameObject(), -130, 30);
        // Filled slots must come before the empty ones: indexes 0 to 2 are filled, 3 to 7 empty.
        EXPECT_TRUE(Near(base, i < 3 ? colors::kSlotFilled : colors::kSlotEmpty))
            << i << " " << Describe(base);
        const Rgba icon = At(slot->objIconMaster.Get());
        // Comparing two booleans checks both directions at once: the icon must be on the slot of
        // 7001 and must be missing from each other slot.
        EXPECT_EQ(Near(icon, colors::kMaster), slot->CurrentSlotPID() == 7001) << i << " " << Describe(icon);
        const Rgba mute = At(slot->btnMicBase.Get(), -20, 20);
        // An empty slot has PID -1. Because && stops early, the voice roster is looked up only for
        // other players who are present; empty slots and the own one expect no mute button without
        // a lookup.
        const bool other = slot->CurrentSlotPID() != -1 && slot->CurrentSlotPID() != OwnPID();
        EXPECT_EQ(Near(mute, colors::kMute),
                  other && voiceChat->FindRoster(slot->CurrentSlotPID())->IsJoinVoiceChat())
            << i << " " << Describe(mute);
    }
    EXPECT_TRUE(Near(AtEdge(list->btnClosePlayerList.Get()), colors::kClose));
}

TEST_F(LobbyDrawTest, TheJoinPopupDrawsItsFieldAndButtons) {
    auto* join = PrefabManager::Get<PanelPopupFriendlyMatchJoin>(PanelPopupFriendlyMatchJoin::kName);
    UIPopupPanelManager::PlayPopup(join, true, UIPopupLevel::Bottom, true);
    Draw();
    EXPECT_TRUE(Near(AtEdge(join->inputRoomCode->GetGameObject()), colors::kInput));
    EXPECT_TRUE(Near(AtEdge(join->btnJoin.Get()), colors::kStart));
    EXPECT_TRUE(Near(AtEdge(join->btnClose.Get()), colors::kClose));
    // The join button shares its green with the start button, and a sample 200 pixels higher
    // catches a button drawn far too tall or in the wrong place.
    EXPECT_FALSE(Near(At(join->btnJoin.Get(), 0, 200), colors::kStart)) << "nothing green above the button";
}

TEST_F(LobbyDrawTest, TheHomeDrawsTheMatchButtonsAndNoDeveloperButtons) {
    auto* home = PrefabManager::Get<PanelHome>(IPanelHome::kName);
    UIPopupPanelManager::Play(home, UIPopupLevel::Bottom);
    Draw();
    EXPECT_TRUE(Near(AtEdge(home->m_btnMatching.Get()), colors::kMatch))
        << Describe(AtEdge(home->m_btnMatching.Get()));
    EXPECT_TRUE(Near(AtEdge(home->m_btnFriendlyMatch.Get()), colors::kFriendly));
    EXPECT_TRUE(Near(AtEdge(home->m_btnSetting.Get()), colors::kMenu));
    EXPECT_FALSE(Near(AtEdge(home->m_btnCheatKey.Get()), colors::kCancel)) << "developer buttons stay hidden";
    // The create button's place is sampled while its menu is closed, so the same green found after
    // the tap can only come from the menu having opened.
    EXPECT_FALSE(Near(At(home->m_btnFriendlyMatchContent_Create.Get()), colors::kStart))
        << "the sub-menu is closed";
    // The second Draw is what brings the opened menu into the frame; without it the checks below
    // would read the picture taken before the tap.
    Tap(home->m_btnFriendlyMatch.Get());
    Draw();
    EXPECT_TRUE(Near(AtEdge(home->m_btnFriendlyMatchContent_Create.Get()), colors::kStart));
    EXPECT_TRUE(Near(AtEdge(home->m_btnFriendlyMatchContent_Join.Get()), colors::kPlayerList));
}

}  // namespace
}  // namespace client
