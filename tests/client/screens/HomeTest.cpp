// The lobby home driven by touches: what opening it shows and attaches, the start notice's cool
// time, the ranking refresh timer, the random match with and without a region and through the
// tutorial video, each button's popup, the configured links and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "client/flow/FlowServices.h"
#include "client/foundation/ui/ClientSeams.h"
#include "client/screens/PanelHome.h"
#include "client/screens/PanelIntroVideo.h"
#include "client/screens/PanelPopupFriendlyMatch.h"
#include "client/services/VoiceChatSessionState.h"
#include "platform/engine/Application.h"
#include "tests/client/screens/LobbyFixture.h"

namespace client {
namespace {

using namespace test;
namespace RT = VRAX::ReferenceTable;

// The tutorial video as the home sees it: it keeps the end callback for the test to call.
class FakeIntroVideo : public IPanelIntroVideo {};

// A tutorial clip exists for this language.
constexpr const char* kLanguageWithClip = "Hindi";

// Turns name and value pairs into rows for a config table. Row can be any type with Name and Value
// fields. The map makes each name unique and hands the rows over in name order.
template <class Row>
std::vector<RT::RowRef<Row>> Rows(const std::map<std::string, std::string>& values) {
    std::vector<RT::RowRef<Row>> rows;
    for (const auto& [name, value] : values) {
        auto row = std::make_shared<Row>();
        row->Name = name;
        row->Value = value;
        rows.push_back(row);
    }
    return rows;
}

// The lobby stage as the home drives it: what it was asked to show and the turns of its model.
class FakeLobbyStage : public ILobbyStage {
public:
    // The flag is recorded as a word, so a test can compare the whole sequence of calls with a
    // plain list of strings.
    void OpenMainUIPopup(bool isReady) override { shown.push_back(isReady ? "ready" : "main"); }
    void SetRotationLobbyPlayer(float deltaX) override { turns.push_back(deltaX); }
    std::vector<std::string> shown;
    std::vector<float> turns;
};

// Time stands still unless a test changes now, so cool times can be checked to the exact second.
class FixedServerTime : public IServerTimeSource {
public:
    engine::DateTime ServerTime() const override { return now; }
    engine::DateTime now{2026, 3, 1, 12, 0, 0};
};

// Puts a recording lobby stage and a fixed clock in the places where the home looks for the real
// ones. Both are members of the fixture, so they may be registered only while a test runs.
class HomeTest : public ::testing::Test, public LobbyFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(loggedIn);
        // Hindi is imported beside English because the video test switches to it and asserts that
        // the switch succeeds. The texts are the same in both, so the language changes only
        // whether a clip exists.
        localization::LocalizationManager::ImportCsv(
            "Keys,English [en],Hindi [hi]\nGamePlayLoading_Desc,Looking for a match,Looking for a match\n"
            "NoticeType_QuantumUnconnected,no region,no region\n");
        localization::LocalizationManager::SetCurrentLanguage("English");
        // The popups behind the buttons are registered as test panels under their names, since
        // these tests only ask whether one opened.
        for (const char* name : {"PanelPopupSetting", "PanelPopupSkill", "PanelMail", "PanelPopupCustomize",
                                 "PanelPopupCreateNickname", "PanelPopupNoti", "PanelPopupRanking"})
            RegisterTestPanel(name);
        // Registered under the name of the real video panel, so the home opens this one without
        // knowing the difference and the test can reach its end callback.
        engine::Resources::Register(std::string(PrefabManager::kPrefabFolder) + IPanelIntroVideo::kName,
                                    [](engine::GameObject& go) {
                                        ui::build::Panel(go, 2);
                                        go.AddComponent<FakeIntroVideo>();
                                    });
        FlowServices::Current().Register(&lobbyStage);
        ClientSeams::SetServerTime(&clock);
        // Fills both config tables before any home opens. A test that needs other values calls
        // Config again before OpenHome.
        Config({});
        AccountManager::Instance()->IsTutorialFinished(true);
    }
    void TearDown() override {
        // The stage is a member of the fixture, so the registry must let go of it before it is
        // destroyed. The cast tells Register which service is being cleared, which a bare nullptr
        // could not.
        FlowServices::Current().Register(static_cast<ILobbyStage*>(nullptr));
        ClientSeams::SetServerTime(nullptr);
    }
    // The addresses the home asked the platform to open since `mark` of them were.
    static std::vector<std::string> OpenedSince(std::size_t mark) {
        const auto& urls = engine::Application::OpenedURLs();
        // The mark is limited to the size of the record, so a record that became shorter gives an
        // empty list and not an iterator past the end.
        return {urls.begin() + static_cast<std::ptrdiff_t>(std::min(mark, urls.size())), urls.end()};
    }

    // Both tables are registered on each call, so passing only common values gives the ranking
    // table nothing but its filler row. The maps are taken by value because that row is added to
    // them, and emplace leaves a row of the same name alone.
    void Config(std::map<std::string, std::string> values, std::map<std::string, std::string> ranking = {}) {
        values.emplace("Unused", "0");  // a table refuses an empty list
        ranking.emplace("Unused", "0");
        ASSERT_TRUE(
            RT::CReferenceManager::Instance().RegisterRefCommonConfig(Rows<RT::CRefCommonConfig>(values)));
        ASSERT_TRUE(RT::CReferenceManager::Instance().RegisterRefRankPointRankingConfig(
            Rows<RT::CRefRankPointRankingConfig>(ranking)));
    }
    // One frame runs after opening, so timers have already counted down by that frame when a test
    // reads them.
    PanelHome* OpenHome() {
        auto* home = PrefabManager::Get<PanelHome>(IPanelHome::kName);
        UIPopupPanelManager::Play(home, UIPopupLevel::Bottom);
        driver.Step();
        return home;
    }
    // Gives false both for a panel that cannot be found and for one that is closed, so a false
    // result alone does not prove that the panel exists.
    bool PopupShown(const char* name) {
        auto* panel = PrefabManager::Get<UIPopupPanel>(name);
        return panel && panel->GetGameObject()->ActiveSelf();
    }
    // Counts the searches since the test began and not since the last call, so the expected number
    // grows through a test.
    std::size_t Searches() {
        Flush();
        return Sent<C2GS::SearchRandomRoomReq>();
    }

    FakeLobbyStage lobbyStage;
    FixedServerTime clock;
    // Another name for the clock's time. It has to stay below clock, because members are
    // initialised in the order they are declared.
    const engine::DateTime& serverTime = clock.now;
};

// Opening attaches one handler to each session event and closing takes them off again. Without
// that, a second opening would handle each event twice.
TEST_F(HomeTest, OpeningShowsTheAccountAndAttachesTheSessionHandlers) {
    AccountManager::Instance()->SetNickName("[00ff00]Green");
    session->OnNotifyMoneyInfoEvent(GS::NotifyMoneyInfo{});
    auto* home = OpenHome();
    EXPECT_EQ(home->m_labelPID->text(), std::to_string(OwnPID()));
    EXPECT_EQ(home->m_labelNickName->text(), "[00ff00]Green");
    // The name holds a colour tag, and with encoding off it is shown as typed.
    EXPECT_FALSE(home->m_labelNickName->supportEncoding);
    EXPECT_EQ(home->m_labelVersion->text(), "");
    EXPECT_EQ(lobbyStage.shown, std::vector<std::string>{"main"});
    EXPECT_EQ(session->OnNotifyMoneyInfoEventDelegate.Count(), 1u);
    EXPECT_EQ(session->OnSkillRefreshEventDelegate.Count(), 1u);
    EXPECT_EQ(session->OnNickNameChangeEventDelegate.Count(), 1u);
    EXPECT_EQ(voiceChat->SharedData()->PID, OwnPID()) << "voice chat logs in under the PID";
    for (auto* developer : {&home->m_btnCheatKey, &home->m_btnChangeRegion, &home->m_btnTestMatching,
                            &home->m_btnTestVoiceChat})
        EXPECT_FALSE(Shown(*developer));

    GS::NotifyMoneyInfo money;
    money.Gold = 1234567;
    money.Diamond = 40;
    // The label changes within this call, without a frame in between, and groups the digits by
    // thousands.
    session->OnNotifyMoneyInfoEvent(money);
    EXPECT_EQ(home->m_labelGold->text(), "1,234,567");

    // After closing, the handlers must be gone and the region check stopped, so that nothing works
    // on a hidden panel.
    home->OutNow(false);
    driver.Step();
    EXPECT_EQ(session->OnNotifyMoneyInfoEventDelegate.Count(), 0u);
    EXPECT_EQ(session->OnNickNameChangeEventDelegate.Count(), 0u);
    EXPECT_FALSE(home->IsRoutineRunning(home->m_CheckBestRegion));
}

// The marker and the friendly button are opposites: a new player is pointed to the match button
// and cannot yet open friendly matches. The home is closed between the rounds because the choice
// is made on opening.
TEST_F(HomeTest, TheTutorialDecidesTheMarkerAndTheFriendlyButton) {
    for (const bool finished : {false, true}) {
        AccountManager::Instance()->IsTutorialFinished(finished);
        auto* home = OpenHome();
        EXPECT_EQ(Shown(home->m_objTutorialIndicatorPlayerBtn), !finished);
        EXPECT_EQ(Shown(home->m_btnFriendlyMatch), finished);
        home->OutNow(false);
        driver.Step();
    }
}

TEST_F(HomeTest, TheStartNoticeOpensAtMostOncePerCoolTime) {
    // The last opening lies exactly 600 seconds before the fixed time, so a cool time of 600 has
    // just run out and one of 601 still has a second to go.
    const std::int64_t stored = serverTime.AddSeconds(-600).Ticks();
    const struct {
        const char* enabled;
        std::string storedText;
        const char* coolTime;
        bool button;
        bool opens;
    } cases[] = {
        {"0", "", "600", false, false},
        {"0", std::to_string(stored), "1", false, false},
        {"1", "", "600", true, true},
        {"1", std::to_string(stored), "600", true, true},   // exactly due
        {"1", std::to_string(stored), "601", true, false},  // one second early
        {"1", "not a number", "600", true, true},
        {"1", std::to_string(stored) + "x", "99999", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.enabled) + " '" + c.storedText + "' " + c.coolTime);
        Config({{"IsNotiPopUp", c.enabled}, {"NotiCoolTime", c.coolTime}});
        // Written before the home opens, as the check runs on opening. Each row overwrites what an
        // earlier one left behind.
        engine::SettingsStore::Current()->SetString(PanelHome::kNotiOpenTimeKey, c.storedText);
        auto* home = OpenHome();
        EXPECT_EQ(Shown(home->m_btnNoti), c.button);
        EXPECT_EQ(PopupShown("PanelPopupNoti"), c.opens);
        manager->CloseAll();
        driver.Step();
    }
}

TEST_F(HomeTest, TheRankingRefreshWaitsItsCoolTimeAndPausesUnderTheRankingPopup) {
    const struct {
        const char* configured;
        float interval;
    } cases[] = {{"5", 60}, {"6", 6}, {"", 60}, {"30", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        Config({}, {{"RankingReloadCooltime", c.configured}});
        auto* home = OpenHome();
        // The countdown has already lost one frame, which is why the comparison leaves a small
        // margin.
        EXPECT_NEAR(home->rankSearchCoolTime, c.interval, 0.05f) << "one frame has run since the refresh";
        home->OutNow(false);
        driver.Step();
    }
    Config({}, {{"RankingReloadCooltime", "6"}});
    OpenHome();
    Flush();
    // Taken after opening, whose refresh has already asked for both rankings. The later counts are
    // measured against it.
    const std::size_t first = Sent<C2GS::SearchRankingReq>();
    const auto types = server->Requests<C2GS::SearchRankingReq>();
    ASSERT_GE(types.size(), 2u);
    // Each refresh sends Daily first and RankPoint second, so the last two requests show one
    // complete round.
    EXPECT_EQ(types[types.size() - 2].RankingType, NC::ERankingType::Daily);
    EXPECT_EQ(types.back().RankingType, NC::ERankingType::RankPoint);

    auto* ranking = PrefabManager::Get<UIPopupPanel>("PanelPopupRanking");
    UIPopupPanelManager::PlayPopup(ranking, true, UIPopupLevel::Bottom, true);
    // Ten seconds is longer than the six second interval, so a countdown that kept running would
    // have sent another round by now.
    Seconds(10);
    Flush();
    EXPECT_EQ(Sent<C2GS::SearchRankingReq>(), first) << "the countdown stands still under the ranking popup";
    ranking->OutNow(false);
    // Long enough for one interval of six seconds but not for a second one, which would end at
    // twelve. Exactly two more requests are therefore expected.
    Seconds(6.5f);
    Flush();
    EXPECT_EQ(Sent<C2GS::SearchRankingReq>(), first + 2) << "Daily and RankPoint once more";
}

// Without a region the button only shows a notice. With one it locks the region, stops the check
// for a better one, sends a single search and covers the screen with the loading text.
TEST_F(HomeTest, TheMatchButtonSearchesWithARegionAndExplainsWithoutOne) {
    auto* home = OpenHome();
    ASSERT_TRUE(home->IsRoutineRunning(home->m_CheckBestRegion));
    client->FixedRegion("");
    Tap(home->m_btnMatching.Get());
    EXPECT_EQ(NoticeText(), "no region");
    EXPECT_EQ(Searches(), 0u);
    // Closes the notice together with the home, so the second half starts from a new opening.
    manager->CloseAll();
    driver.Step();

    home = OpenHome();
    client->FixedRegion("kr");
    Tap(home->m_btnMatching.Get());
    EXPECT_EQ(Searches(), 1u);
    EXPECT_TRUE(client->IsLockRegion());
    EXPECT_FALSE(home->IsRoutineRunning(home->m_CheckBestRegion))
        << "the region lock stops the best-region check";
    const auto search = server->Requests<C2GS::SearchRandomRoomReq>().back();
    ASSERT_TRUE(search.RoomOptionsInfo);
    EXPECT_EQ(search.RoomOptionsInfo->RoomType, NC::ERoomType::Normal);
    // The cover must exist before its text is read, so a missing one ends the test here.
    ASSERT_NE(manager->TouchDefence(), nullptr);
    EXPECT_EQ(manager->TouchDefence()->m_LoadingDesc, "Looking for a match");
}

// The search depends on two things, an unfinished tutorial and a clip for the current language.
// The first half has both and waits for the video; the second has no clip and searches at once.
TEST_F(HomeTest, ANewPlayerWatchesTheTutorialVideoFirstAndSearchesOnceWhenItEnds) {
    AccountManager::Instance()->IsTutorialFinished(false);
    ASSERT_TRUE(localization::LocalizationManager::SetCurrentLanguage(kLanguageWithClip));
    auto* home = OpenHome();
    Tap(home->m_btnMatching.Get());
    auto* video = PrefabManager::Get<FakeIntroVideo>(IPanelIntroVideo::kName);
    ASSERT_TRUE(video->GetGameObject()->ActiveSelf());
    EXPECT_EQ(video->m_VideoType, PanelIntroVideo::TutorialIntro);
    EXPECT_EQ(Searches(), 0u) << "the search waits for the video";
    const auto steps = server->Requests<C2GS::NotifyWriteNRUPlayStep>();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].PlayStep, 2);
    // The home leaves its continuation in m_Click. The test calls it in place of a video that has
    // ended, and the second call must not start another search.
    ASSERT_TRUE(video->m_Click);
    video->m_Click();
    video->m_Click();  // an end and a skip of the same showing
    EXPECT_EQ(Searches(), 1u);

    manager->CloseAll();
    driver.Step();
    // The tutorial is still unfinished, so the missing clip is the only reason why no video plays
    // this time.
    ASSERT_TRUE(localization::LocalizationManager::SetCurrentLanguage("English"));
    home = OpenHome();
    Tap(home->m_btnMatching.Get());
    // The count covers the whole test: one search after the video and one now.
    EXPECT_EQ(Searches(), 2u) << "without a clip the search starts at once";
    EXPECT_EQ(server->Requests<C2GS::NotifyWriteNRUPlayStep>().size(), 1u) << "and no play step is reported";
}

// The table holds pointers to members, not objects, so each row can pick its button from the home
// opened for that row. Two of the buttons lead to the same skill popup.
TEST_F(HomeTest, EachButtonOpensItsPopup) {
    const struct {
        engine::Ref<engine::GameObject> PanelHome::*button;
        const char* popup;
    } cases[] = {
        {&PanelHome::m_btnSetting, "PanelPopupSetting"},
        {&PanelHome::m_btnSkill, "PanelPopupSkill"},
        {&PanelHome::m_btnSkillIcon, "PanelPopupSkill"},
        {&PanelHome::m_btnMail, "PanelMail"},
        {&PanelHome::m_btnCustomize, "PanelPopupCustomize"},
        {&PanelHome::m_btnProfile, "PanelPopupCreateNickname"},
        {&PanelHome::m_btnRanking, "PanelPopupRanking"},
    };
    // The last opening is set to the present moment, so the cool time has only just begun. The
    // notice would otherwise open with the home and get in the way of the buttons.
    Config({{"IsNotiPopUp", "1"}, {"NotiCoolTime", "999999"}});
    engine::SettingsStore::Current()->SetString(PanelHome::kNotiOpenTimeKey,
                                                std::to_string(serverTime.Ticks()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup);
        auto* home = OpenHome();
        Tap((home->*c.button).Get());
        EXPECT_TRUE(PopupShown(c.popup));
        manager->CloseAll();
        driver.Step();
    }
    auto* home = OpenHome();
    EXPECT_FALSE(PopupShown("PanelPopupNoti")) << "held back by the cool time";
    // The cool time only holds back the notice that opens by itself; a press on the button goes
    // past it.
    Tap(home->m_btnNoti.Get());
    EXPECT_TRUE(PopupShown("PanelPopupNoti")) << "the notice button opens it whatever the cool time";
}

// Opening the menu, closing it through its background, creating and joining are tried in turn on
// one home. Both choices have to fold the menu away again.
TEST_F(HomeTest, TheFriendlySubMenuCreatesARoomOrOpensTheJoinPopup) {
    auto* home = OpenHome();
    EXPECT_FALSE(Shown(home->m_objFriendlyMatchContent));
    Tap(home->m_btnFriendlyMatch.Get());
    EXPECT_TRUE(Shown(home->m_objFriendlyMatchContent));
    Tap(home->m_btnFriendlyMatchContentBackBg.Get());
    EXPECT_FALSE(Shown(home->m_objFriendlyMatchContent));

    Tap(home->m_btnFriendlyMatch.Get());
    Tap(home->m_btnFriendlyMatchContent_Create.Get());
    EXPECT_FALSE(Shown(home->m_objFriendlyMatchContent));
    // Input is blocked from the tap on, before any answer from the server, so a second tap cannot
    // create another room.
    EXPECT_TRUE(UIPopupPanelManager::IsActiveInputDefence());
    Flush();
    const auto creates = server->Requests<C2GS::CreateRoomReq>();
    ASSERT_EQ(creates.size(), 1u);
    ASSERT_TRUE(creates[0].RoomOptionsInfo);
    EXPECT_EQ(creates[0].RoomOptionsInfo->RoomType, NC::ERoomType::FriendlyMatch);
    // Removes the cover by hand, so that the touches below reach the buttons again.
    manager->CloseTouchDefence();

    Tap(home->m_btnFriendlyMatch.Get());
    Tap(home->m_btnFriendlyMatchContent_Join.Get());
    EXPECT_TRUE(PopupShown(PanelPopupFriendlyMatchJoin::kName));
    EXPECT_FALSE(Shown(home->m_objFriendlyMatchContent));
}

// Whether the button shows and whether it opens are decided separately. An address that is not
// https still shows the button, but pressing it must open nothing.
TEST_F(HomeTest, LinksOpenOnlySecureAddressesAndHideWhenUnset) {
    const struct {
        const char* discord;
        bool shown;
        bool opens;
    } cases[] = {
        {"https://example.invalid/community", true, true},
        {"0", false, false},
        {"", false, false},
        {"http://example.invalid/plain", true, false},
        {"file:///etc/passwd", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.discord);
        // The record of opened addresses keeps growing, so each row looks only at what was added
        // after this mark.
        const std::size_t mark = engine::Application::OpenedURLs().size();
        // In a full record a new address would push out the oldest and shift the rest, and the
        // mark would then point to the wrong place.
        ASSERT_LT(mark, engine::Application::kMaxOpenedUrls) << "the record would drop the oldest";
        Config({{"DiscordURL", c.discord}, {"SurveyURL", "0"}});
        auto* home = OpenHome();
        EXPECT_EQ(Shown(home->m_btnDiscord), c.shown);
        EXPECT_FALSE(Shown(home->m_btnSurvey));
        // A hidden button is not tapped, so for those rows the list below has to be empty.
        if (c.shown) Tap(home->m_btnDiscord.Get());
        EXPECT_EQ(OpenedSince(mark),
                  c.opens ? std::vector<std::string>{c.discord} : std::vector<std::string>{});
        manager->CloseAll();
        driver.Step();
    }
}

TEST_F(HomeTest, DraggingTheCharacterTurnsTheLobbyModelAndTheBackKeyDoesNothing) {
    auto* home = OpenHome();
    // Only the horizontal part of the drag turns the model: 12.5 is passed on and -4 is dropped.
    // The drag on the match button below must not reach the stage at all.
    home->OnDragEvent(home->m_btnCharacter.Get(), {12.5f, -4});
    home->OnDragEvent(home->m_btnMatching.Get(), {3, 0});
    EXPECT_EQ(lobbyStage.turns, std::vector<float>{12.5f});
    ui::UICamera::InjectBackKey();
    // A second is allowed to pass so that a home that was closing would be seen to close. It is
    // the lowest panel and has to stay.
    Seconds(1);
    EXPECT_TRUE(home->GetGameObject()->ActiveSelf());
}

// Even a negative interval from the config must leave the routine running. While it runs, another
// start keeps the same routine id, so there are never two checks side by side.
TEST_F(HomeTest, TheBestRegionCheckRunsEveryIntervalAndRestartsOnlyOnce) {
    Config({{"BestPingIntervalTime", "-3"}});
    auto* home = OpenHome();
    const engine::RoutineId routine = home->m_CheckBestRegion;
    ASSERT_TRUE(home->IsRoutineRunning(routine));
    manager->CheckBestRegion();
    EXPECT_EQ(home->m_CheckBestRegion, routine) << "starting it while it runs does nothing";
    // Stopped directly on the home, then started again through the panel manager, which is the way
    // other code resumes the check.
    home->StopCheckBestRegion();
    manager->CheckBestRegion();
    EXPECT_TRUE(home->IsRoutineRunning(home->m_CheckBestRegion)) << "the panel manager restarts it";
}

}  // namespace
}  // namespace client
