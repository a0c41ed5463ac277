// The friendly match popups driven by touches: the room code as typed and as sent, the refusals
// inline or in the error popup, the join answer closing the popup, the player list's slots, marks
// and voice states, the voice switch and the own microphone, and one player's settings with the
// volume and the kick.
#include <gtest/gtest.h>

#include "client/presentation/PlayerManager.h"
#include "client/screens/PanelPopupFriendlyMatch.h"
#include "tests/client/screens/LobbyFixture.h"

namespace client {
namespace {

using namespace test;
using ConnectingState = VoiceChatManager::VoiceChatConnectingState;

// Each row pairs a typed text with the code expected back, nullopt meaning it is refused. Sixteen
// characters pass and seventeen fail. Spaces and tabs around the code are dropped before the
// check, so "  ab12 \t" gives AB12, while a space inside it refuses the whole text. The last row
// has bytes outside ASCII, which do not count as letters here.
TEST(RoomCodeTest, ACodeIsTrimmedUpperCasedAndKeptOnlyWhenItIsOneToSixteenLettersOrDigits) {
    const struct {
        const char* typed;
        std::optional<std::string> sent;
    } cases[] = {
        {"ab12", "AB12"},
        {"  ab12 \t", "AB12"},
        {"Z", "Z"},
        {"0123456789ABCDEF", "0123456789ABCDEF"},
        {"0123456789ABCDEFG", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"AB 12", std::nullopt},
        {"AB-12", std::nullopt},
        {"AB12;DROP", std::nullopt},
        {"../x", std::nullopt},
        {"\xc3\xa9t\xc3\xa9", std::nullopt},
    };
    // A failed row does not stop the loop, so the typed text goes into the message to tell which
    // row it was.
    for (const auto& c : cases)
        EXPECT_EQ(friendly::NormaliseRoomCode(c.typed), c.sent) << "typed \"" << c.typed << "\"";
}

// Drives the popups through the lobby of LobbyFixture. The helpers open a popup and run a frame
// before handing it over, so a test can touch it straight away.
class FriendlyPopupTest : public ::testing::Test, public LobbyFixture {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing runs on a session
    // without a login.
    void SetUp() override {
        ASSERT_TRUE(loggedIn);
        // Each refusal gets a short text of its own, so a popup that looks up the wrong key fails
        // the comparison instead of passing by chance.
        localization::LocalizationManager::ImportCsv(
            "Keys,English [en]\n"
            "FriendlyMatchJoinPopUp_Empty,empty\nFriendlyMatchJoinPopUp_CantFind,cant find\n"
            "FriendlyMatchJoinPopUp_Full,full\nFriendlyMatchJoinPopUp_Closed,closed\n"
            "FriendlyMatchJoinPopUp_RegionDiff,region\nFriendlyMatchJoinPopUp_RegionDiff_Desc,region desc\n"
            "FriendlyMatchJoinPopUp_VersionDiff,version\nFriendlyMatchJoinPopUp_VersionDiff_Desc,version "
            "desc\n"
            "MicrophonePermission_Desc_AOS,allow the microphone\n");
        // HomeTest shows that the home offers the friendly button only after the tutorial, so
        // these tests use an account in that state.
        AccountManager::Instance()->IsTutorialFinished(true);
    }

    PanelPopupFriendlyMatchJoin* OpenJoin() {
        auto* join = PrefabManager::Get<PanelPopupFriendlyMatchJoin>(PanelPopupFriendlyMatchJoin::kName);
        UIPopupPanelManager::PlayPopup(join, true, UIPopupLevel::Bottom, true);
        driver.Step();
        return join;
    }
    // The error label and the input hint must exclude each other: the error counts as shown only
    // while the hint is hidden and the text matches.
    bool InlineShows(PanelPopupFriendlyMatchJoin* join, const std::string& text) const {
        return Shown(join->noti_nonValidCode) && !Shown(join->noti_inputCode) &&
               join->noti_nonValidCode->text() == text;
    }
    // The mirror state of InlineShows. If both labels were visible, or both hidden, neither helper
    // would return true.
    bool HintShows(PanelPopupFriendlyMatchJoin* join) const {
        return Shown(join->noti_inputCode) && !Shown(join->noti_nonValidCode);
    }
    // Types a code, presses join and waits for the server's answer to reach the popup.
    void JoinWithAnswer(PanelPopupFriendlyMatchJoin* join, NC::EErrorCode code) {
        // The answer is handed to the server before the tap, so that it is in place when the
        // search request arrives.
        auto answer = std::make_shared<GS::SearchRoomAck>();
        answer->ErrorCode = code;
        server->SetRoomAnswers({answer});
        int answers = 0;
        // The popup attaches its handler while it is open, so OpenJoin has to come first. The
        // handler is kept here both to be called by the wrapper and to be put back afterwards.
        auto forward = session->OnSearchRoomAckAction;
        // Wrapping the handler gives the test something to wait for, as some refusals change
        // nothing visible. The popup still gets the answer through forward, within the same call
        // that counts it.
        session->OnSearchRoomAckAction = [&, forward](const GS::SearchRoomAck& ack) {
            ++answers;
            forward(ack);
        };
        join->inputRoomCode->value("ab12");
        Tap(join->btnJoin.Get());
        ASSERT_TRUE(StepUntil([&] { return answers == 1; }));
        // The wrapper refers to the local counter, which ends with this function, so the popup's
        // own handler goes back in before returning.
        session->OnSearchRoomAckAction = forward;
    }

    // A friendly room of 8 with the own player, a room master and a third player; the list opened.
    PanelPopupFriendlyMatchPlayerList* OpenList(std::int64_t master = 7001) {
        // The default master is one of the players joined below. A caller that passes 0 starts
        // with none of them as master and names one later through SetRoomMaster.
        EnterRoom(NC::ERoomType::FriendlyMatch, 8, "AB12", master);
        Join(OwnPID(), "Me");
        // The colour tag in the name lets a test check that the list prints it as plain
        // characters.
        Join(7001, "[ff0000]Master");
        Join(7002, "Third");
        // The phase is set before the list opens, so the popup starts in a room whose match has
        // not begun. The kick test relies on this.
        EnterPhase(Phase::InGameReady);
        auto* list =
            PrefabManager::Get<PanelPopupFriendlyMatchPlayerList>(IPanelPopupFriendlyMatchPlayerList::kName);
        UIPopupPanelManager::PlayPopup(list, true, UIPopupLevel::Bottom, true);
        driver.Step();
        return list;
    }
    // Finds the slot by the player it holds now, so look it up again after players join or change.
    // The result is null when no slot holds that PID; an empty slot carries -1.
    UIFriendlyMatchPlayerInfoSlot* SlotOf(PanelPopupFriendlyMatchPlayerList* list, std::int64_t pid) {
        for (auto& slot : list->SlotList())
            if (slot && slot->CurrentSlotPID() == pid) return slot.Get();
        return nullptr;
    }
    // Only fetches the popup and does not open it, so a test can also use it to check that the
    // settings stayed closed.
    PanelPopupFriendlyMatchSetting* Settings() {
        return PrefabManager::Get<PanelPopupFriendlyMatchSetting>(PanelPopupFriendlyMatchSetting::kName);
    }
};

// The two clean-ups happen at different moments: typing changes " ab12" to " AB12" and keeps the
// space, and only the join press trims it to "AB12" for the request.
TEST_F(FriendlyPopupTest, TypingUpperCasesAndJoinSendsTheTrimmedCode) {
    auto* join = OpenJoin();
    join->inputRoomCode->value(" ab12");
    EXPECT_EQ(join->inputRoomCode->value(), " AB12");
    Tap(join->btnJoin.Get());
    Flush();
    const auto searches = server->Requests<C2GS::SearchRoomReq>();
    ASSERT_EQ(searches.size(), 1u);
    ASSERT_TRUE(searches[0].RoomOptionsInfo);
    // The code travels as an added room option under the RoomCode key. Find gives a pointer, so a
    // missing option has to fail here before it is read.
    const std::string* code =
        searches[0].RoomOptionsInfo->DictAddOption.Find(NC::ERoomAddOptionKey::RoomCode);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(*code, "AB12");
    EXPECT_EQ(searches[0].RoomOptionsInfo->RoomType, NC::ERoomType::FriendlyMatch);
}

// The first error appears at 0 s and the second at 1.5 s. At 3.0 s the first one's two seconds are
// over, yet the text must remain, because the second runs until 3.5 s. The check at 3.6 s expects
// the hint back. Both an empty field and "AB-1" give the same text.
TEST_F(FriendlyPopupTest, AnEmptyOrInvalidCodeIsRefusedInlineForTwoSecondsAndNeverSent) {
    auto* join = OpenJoin();
    Tap(join->btnJoin.Get());
    EXPECT_TRUE(InlineShows(join, "empty"));
    Seconds(1.5f);
    join->inputRoomCode->value("AB-1");
    Tap(join->btnJoin.Get());  // a second error within the first one's two seconds
    Seconds(1.5f);
    EXPECT_TRUE(InlineShows(join, "empty")) << "the second error keeps its text for two seconds of its own";
    Seconds(0.6f);
    EXPECT_TRUE(HintShows(join));
    // Flushing before the count makes the zero mean that nothing was sent, not that a request was
    // still on its way.
    Flush();
    EXPECT_EQ(Sent<C2GS::SearchRoomReq>(), 0u);
}

// The null pointers in a row choose the expected path: inlineText set means the label in the join
// popup, title and desc set mean the separate error popup, and all three null mean that neither
// reacts.
TEST_F(FriendlyPopupTest, RefusalsShowInlineInTheErrorPopupOrNotAtAll) {
    const struct {
        NC::EErrorCode code;
        const char* inlineText;
        const char* title;
        const char* desc;
    } cases[] = {
        {NC::EErrorCode::NOT_FOUND_ROOM, "cant find", nullptr, nullptr},
        {NC::EErrorCode::ROOM_FULL, "full", nullptr, nullptr},
        {NC::EErrorCode::ROOM_CLOSED, "closed", nullptr, nullptr},
        {NC::EErrorCode::NOT_MATCH_REGION_CODE, nullptr, "region", "region desc"},
        {NC::EErrorCode::NOT_MATCH_PHOTON_VERSION, nullptr, "version", "version desc"},
        {NC::EErrorCode::INVALID_ROOM_OPTIONS, nullptr, nullptr, nullptr},
    };
    // Fetched once and checked in each row, so a row that expects an inline text or nothing also
    // proves that the error popup stayed closed.
    auto* error = PrefabManager::Get<PanelPopupFriendlyMatchError>(PanelPopupFriendlyMatchError::kName);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        auto* join = OpenJoin();
        JoinWithAnswer(join, c.code);
        EXPECT_TRUE(join->GetGameObject()->ActiveSelf()) << "a refusal leaves the join popup open";
        if (c.inlineText) {
            EXPECT_TRUE(InlineShows(join, c.inlineText));
            // Just past the two seconds of an inline error, so the hint must be back.
            Seconds(2.1f);
            EXPECT_TRUE(HintShows(join));
        } else {
            EXPECT_TRUE(HintShows(join));
        }
        EXPECT_EQ(error->GetGameObject()->ActiveSelf(), c.title != nullptr);
        if (c.title) {
            EXPECT_EQ(error->labelTitle->text(), c.title);
            EXPECT_EQ(error->labelDesc->text(), c.desc);
            Tap(error->confirmBtn.Get());
            // The result of the wait is not used, because the next line checks the same condition
            // and reports it.
            StepUntil([&] { return !error->GetGameObject()->ActiveSelf(); }, 3);
            EXPECT_FALSE(error->GetGameObject()->ActiveSelf());
        }
        // The popups are closed between rows so that each refusal starts from a freshly opened
        // join popup.
        manager->CloseAll();
        driver.Step();
    }
}

// Follows a successful search through to the join request, then hands the session a refused join
// directly. In both cases the popup has to go.
TEST_F(FriendlyPopupTest, AnyJoinAnswerClosesTheJoinPopupAtOnce) {
    auto* join = OpenJoin();
    auto answer = std::make_shared<GS::SearchRoomAck>();
    answer->RoomID = 5150;
    NC::CRoomOptionsInfo options;
    options.RoomType = NC::ERoomType::FriendlyMatch;
    answer->RoomOptionsInfo = options;
    // The room's address is the test server itself, so the join request that follows the search
    // arrives where it can be counted.
    answer->ServerUrl = server->Url();
    server->SetRoomAnswers({answer});
    join->inputRoomCode->value("AB12");
    Tap(join->btnJoin.Get());
    ASSERT_TRUE(StepUntil([&] { return !join->GetGameObject()->ActiveSelf(); }))
        << "the join answer closes it";
    EXPECT_EQ(Sent<C2GS::JoinRoomReq>(), 1u);

    join = OpenJoin();
    GS::JoinRoomAck refused;
    refused.ErrorCode = NC::EErrorCode::ROOM_FULL;
    // No frame runs between this call and the checks, so the popup must close and detach its
    // handlers inside the answer itself, without waiting for a closing animation.
    session->OnJoinRoomAck(refused);
    EXPECT_FALSE(join->GetGameObject()->ActiveSelf()) << "a refused join closes it too";
    EXPECT_FALSE(session->OnJoinRoomAckAction) << "closing detaches the answer handlers";
}

// Three players in a room of eight leave five slots with PID -1. These stay visible with their
// empty mark and no name, so the list keeps its full length.
TEST_F(FriendlyPopupTest, TheListShowsEightSlotsWithTheMarksOfTheRoom) {
    auto* list = OpenList();
    ASSERT_EQ(list->SlotList().size(), 8u);
    int empty = 0;
    for (auto& slot : list->SlotList()) {
        EXPECT_TRUE(Shown(slot));
        if (slot->CurrentSlotPID() == -1) {
            ++empty;
            EXPECT_TRUE(Shown(slot->objNone));
            EXPECT_FALSE(Shown(slot->objProfileBase));
            EXPECT_EQ(slot->labelName->text(), "");
        }
    }
    EXPECT_EQ(empty, 5);
    UIFriendlyMatchPlayerInfoSlot* me = SlotOf(list, OwnPID());
    UIFriendlyMatchPlayerInfoSlot* master = SlotOf(list, 7001);
    UIFriendlyMatchPlayerInfoSlot* third = SlotOf(list, 7002);
    ASSERT_TRUE(me && master && third);
    EXPECT_TRUE(me->IsMe());
    EXPECT_FALSE(Shown(me->btnMicBase)) << "no mute button on the own slot";
    EXPECT_TRUE(Shown(master->objIconMaster));
    EXPECT_FALSE(Shown(third->objIconMaster));
    EXPECT_EQ(master->labelName->text(), "[ff0000]Master");
    // With encoding off the label prints "[ff0000]" literally, so a player cannot colour a name
    // through it.
    EXPECT_FALSE(master->labelName->supportEncoding);

    // Makes 7002 the master while the list is open. The pointer taken earlier still leads to the
    // slot of 7001, which must lose the icon.
    round->OnNotifyRoomPropertyChanged(7002, round->RoomOptionsInfo());
    EXPECT_FALSE(Shown(master->objIconMaster)) << "the icon moves without reopening";
    EXPECT_TRUE(Shown(SlotOf(list, 7002)->objIconMaster));

    Join(7003, "Fourth");
    // Four players are in the room after the join. The colour tag wraps only "/8", so unlike the
    // names this label does use markup.
    EXPECT_EQ(list->labelPlayerCount->text(), "4[75c5fd]/8[-]");
    EXPECT_NE(SlotOf(list, 7003), nullptr);
}

// The slot reacts to the roster entry: each expectation follows the change directly, with no frame
// in between.
TEST_F(FriendlyPopupTest, TheMuteButtonFollowsThePlayersVoiceParticipant) {
    auto* list = OpenList();
    std::shared_ptr<VoiceChatRoster> entry = voiceChat->FindRoster(7002);
    UIFriendlyMatchPlayerInfoSlot* third = SlotOf(list, 7002);
    entry->SetParticipant(nullptr);
    EXPECT_FALSE(Shown(third->btnMicBase)) << "out of the channel: no mute button";
    // Muted while the player is out of the channel, so the icon shown on return can only come from
    // the entry and not from a fresh default.
    entry->SetIsMute(true);
    entry->SetParticipant(std::make_shared<voice::VoiceParticipant>("7002", 3));
    EXPECT_TRUE(Shown(third->btnMicBase));
    EXPECT_TRUE(Shown(third->objIconMicOff)) << "back with the entry's own mute";
    EXPECT_FALSE(Shown(third->objIconMicOn));
    Tap(third->btnMicBase.Get());
    EXPECT_FALSE(entry->IsMute()) << "the mute button flips the local mute";
    EXPECT_TRUE(Shown(third->objIconMicOn));
}

// The switch saves the option and changes its icon within the tap, while the connection follows
// later. That is why the option is checked at once and the state is waited for.
TEST_F(FriendlyPopupTest, TheVoiceSwitchPutsAConnectedChatOnStandbyAndStartsItAgain) {
    permissions.authorized[std::string(PlatformPermission_Android::permissionTypeString[0])] = true;
    voiceChat->SetupAccountInfo(OwnPID());
    // The channel carries the same code as the room that OpenList enters.
    voiceChat->SetupReservedChannel("AB12");
    // The list opens before voice chat starts, so it has to show the microphone button in response
    // to the connection and not merely on opening.
    auto* list = OpenList();
    EXPECT_FALSE(Shown(list->btnMic)) << "the microphone waits for a connection";
    voiceChat->StartVoiceChating(false);
    ASSERT_TRUE(StepUntil([&] {
        // Pumping inside the condition lets the voice service move on at each try while the wait
        // also steps the client.
        service->Pump();
        return voiceChat->ConnectState() == ConnectingState::Connected;
    }));
    EXPECT_TRUE(Shown(list->btnMic));
    EXPECT_TRUE(Shown(list->btnSound));
    EXPECT_FALSE(Shown(list->objConnecting));

    Tap(list->btnVoiceChatEnable.Get());
    EXPECT_FALSE(VoiceChatManager::OptionAutoEanbleVoiceChat());
    EXPECT_TRUE(Shown(list->objVoiceChatOff));
    ASSERT_TRUE(StepUntil([&] {
        service->Pump();
        return voiceChat->ConnectState() == ConnectingState::Disconnected;
    }));
    // The same button works both ways: with the option now off, this tap turns it on and connects
    // again.
    Tap(list->btnVoiceChatEnable.Get());
    EXPECT_TRUE(VoiceChatManager::OptionAutoEanbleVoiceChat());
    EXPECT_TRUE(Shown(list->objVoiceChatOn));
    EXPECT_TRUE(StepUntil([&] {
        service->Pump();
        return voiceChat->ConnectState() == ConnectingState::Connected;
    }));
}

// The first half refuses the microphone and shows the notice, and the second half repeats the
// click with permission and expects the mute to flip.
TEST_F(FriendlyPopupTest, TheMicrophoneWithoutPermissionExplainsInsteadOfToggling) {
    auto* list = OpenList();
    voiceChat->IsPermissoinGranted = false;
    // Compared with the state before the click, so the test does not depend on whether the
    // microphone starts muted.
    const bool before = voiceChat->IsMicMkuted();
    // The handler is called directly because the button stays hidden until voice chat is
    // connected, which it is not here.
    list->OnClickFunction(list->btnMic.Get());
    EXPECT_EQ(voiceChat->IsMicMkuted(), before);
    EXPECT_EQ(NoticeText(), "allow the microphone");

    manager->CloseAll();
    driver.Step();
    voiceChat->IsPermissoinGranted = true;
    list = OpenList();
    list->OnClickFunction(list->btnMic.Get());
    EXPECT_NE(voiceChat->IsMicMkuted(), before);
    // The off icon must equal the mute state and the on icon its opposite, so exactly one of them
    // is active.
    EXPECT_EQ(list->objMicOff->ActiveSelf(), voiceChat->IsMicMkuted())
        << "the icons follow the manager's event";
    EXPECT_NE(list->objMicOn->ActiveSelf(), voiceChat->IsMicMkuted());
}

// Walks through the conditions in turn: the master on another player may kick, a player who is not
// the master may not, and the own slot does not even open the settings.
TEST_F(FriendlyPopupTest, TheKickIsOfferedOnlyToTheRoomMasterOnAnotherPlayerBeforeTheMatch) {
    auto* list = OpenList(/*master=*/0);
    // Mastership is given before the tap, since the settings decide on the kick button when they
    // are set up.
    round->SetRoomMaster(OwnPID());
    Tap(SlotOf(list, 7002)->GetGameObject());
    auto* settings = Settings();
    ASSERT_TRUE(settings->GetGameObject()->ActiveSelf()) << "a tap on another player opens the settings";
    EXPECT_TRUE(Shown(settings->btnKickOut));
    EXPECT_EQ(settings->labelNickname->text(), "Third");
    Tap(settings->btnKickOut.Get());
    Flush();
    EXPECT_EQ(Kicks(), std::vector<std::int64_t>{7002});
    EXPECT_TRUE(StepUntil([&] { return !settings->GetGameObject()->ActiveSelf(); }, 3))
        << "kicking closes it";

    round->SetRoomMaster(7001);
    // Setup runs again for the same player, so that the button is judged by the new master.
    settings->Setup(CRoomUserInfo{7002, "Third"});
    EXPECT_FALSE(Shown(settings->btnKickOut)) << "not the room master";
    // Clicks the hidden button through its handler to show that the conditions are checked again
    // there. The count stays at the one kick sent before.
    settings->OnClickFunction(settings->btnKickOut.Get());
    Flush();
    EXPECT_EQ(Kicks().size(), 1u) << "a kick that fails its conditions sends nothing";

    list->OnClickFunction(SlotOf(list, OwnPID())->GetGameObject());
    EXPECT_FALSE(settings->GetGameObject()->ActiveSelf()) << "the own slot opens nothing";
}

TEST_F(FriendlyPopupTest, ThePlayersLeavingClosesTheSettings) {
    auto* list = OpenList();
    // A click without an object must be ignored and leave the list usable for the next line.
    list->OnClickFunction(nullptr);
    SlotOf(list, 7002)->OnClickFunction(SlotOf(list, 7002)->GetGameObject());
    driver.Step();
    ASSERT_TRUE(Settings()->GetGameObject()->ActiveSelf());
    // The settings were opened for 7002, so only that player's leaving may close them.
    Leave(7001);
    EXPECT_TRUE(Settings()->GetGameObject()->ActiveSelf()) << "another player's leaving keeps it";
    Leave(7002);
    EXPECT_FALSE(Settings()->GetGameObject()->ActiveSelf());
}

// The slider writes the roster entry and its label shows a rounded percentage. Zero also mutes the
// player, and moving up from zero unmutes.
TEST_F(FriendlyPopupTest, TheVolumeSliderWritesTheEntryAndZeroMutesThePlayer) {
    auto* list = OpenList();
    std::shared_ptr<VoiceChatRoster> entry = voiceChat->FindRoster(7002);
    entry->SetParticipant(std::make_shared<voice::VoiceParticipant>("7002", 3));
    UIFriendlyMatchPlayerInfoSlot* third = SlotOf(list, 7002);
    third->OnClickFunction(third->GetGameObject());
    auto* settings = Settings();
    EXPECT_EQ(settings->labelVolume->text(), "100");
    const struct {
        float value;
        const char* label;
    } steps[] = {{0.5f, "50"}, {0.125f, "12"}, {0.375f, "38"}, {0.0f, "0"}};
    for (const auto& step : steps) {
        settings->sldVolume->value(step.value);
        EXPECT_EQ(settings->labelVolume->text(), step.label) << step.value;
    }
    EXPECT_TRUE(entry->IsMute());
    EXPECT_TRUE(Shown(third->objIconMicOff)) << "the slot shows the muted icon";
    // The step after zero ignores the slider's 0.3 and restores the full rate, so the label reads
    // 100 and not 30.
    settings->sldVolume->value(0.3f);
    EXPECT_FALSE(entry->IsMute());
    EXPECT_EQ(settings->labelVolume->text(), "100") << "the first step up from zero gives the full rate";
}

// During the match a player who left keeps the slot with the out mark, so the list still shows who
// took part.
TEST_F(FriendlyPopupTest, APlayerWhoLeavesDuringTheMatchIsMarkedOutAndOpensNoSettings) {
    auto* list = OpenList();
    // The round reaches the popup through this hook, so it is connected before the match phase
    // begins.
    RoundManager::hooks().MarkFriendlySlotOut = PanelPopupFriendlyMatchPlayerList::MarkSlotOut;
    engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();  // no player views
    EnterPhase(Phase::InGame);
    PanelPopupFriendlyMatchPlayerList::MarkSlotOut(7002);
    EXPECT_TRUE(SlotOf(list, 7002)->objOut->ActiveSelf()) << "the hook marks the slot";
    Leave(7002);
    UIFriendlyMatchPlayerInfoSlot* third = SlotOf(list, 7002);
    ASSERT_NE(third, nullptr) << "the slot stays during the match";
    EXPECT_TRUE(third->objOut->ActiveSelf());
    // Being out and being dead are separate marks, and leaving sets only the first.
    EXPECT_FALSE(third->objDie->ActiveSelf());
    third->OnClickFunction(third->GetGameObject());
    EXPECT_FALSE(Settings()->GetGameObject()->ActiveSelf()) << "a player who left opens no settings";
}

TEST_F(FriendlyPopupTest, TheBackKeyClosesTheJoinPopup) {
    auto* join = OpenJoin();
    // Gives the popup a second after opening before the key is pressed; closing may then take
    // several frames, hence the wait below.
    Seconds(1.0f);
    ui::UICamera::InjectBackKey();
    EXPECT_TRUE(StepUntil([&] { return !join->GetGameObject()->ActiveSelf(); }, 3));
}

}  // namespace
}  // namespace client
