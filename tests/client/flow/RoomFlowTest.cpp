// The room and match traffic of the session against a real game-server connection on loopback: what
// goes out (the room requests, the leave reported once per room, the pause rule's boundaries with a
// fixed clock, the relay failure leaves, the player actions above the watermark, the heartbeat) is
// read back from the server's record; the replies and notices are handed to the session's handlers.
#include <gtest/gtest.h>

#include <thread>

#include "apps/simulate/match/MatchSetup.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"
#include "platform/lockstep/Runner.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "tests/client/flow/CommandRecorder.h"
#include "tests/client/flow/FlowFixture.h"
#include "tests/client/flow/FlowWait.h"
#include "tests/support/ScriptedGameServer.h"

namespace client {
namespace {

namespace NC = Osvek::NetworkCommon;
namespace C2GS = NC::C2GSProtocolData;
using NC::EActionType;
using NC::EErrorCode;
using NC::ELeaveRoomReason;
using NC::ERoomType;
using Phase = PhaseManager::Phase;

// A phase without behaviour of its own: these tests only look at which phase is current.
class NullPhase : public PhaseBase {};

using test::CommandRecorder;

// Requests are checked in the server's record after they have crossed the socket, while most
// answers are passed directly to the session's handlers. That lets a test choose the exact order
// of answers and notices without waiting for the network.
class RoomFlowTest : public ::testing::Test, public test::FlowFixture {
protected:
    test_support::ScriptedGameServer server;
    PhaseManager* phases = nullptr;
    RoundManager* round = nullptr;
    GamePlayManager* gameplay = nullptr;
    RunNetworkManager* session = nullptr;
    // Counts entries made through the MovePhaseInGameReady hook. EnterPhase changes the phase
    // directly and does not raise it.
    int readyEntries = 0;
    // The PIDs that the session asked to take out of the roster, in order.
    std::vector<int64_t> removed;
    // Raised by every Flush, so that each one waits for its own kick request and not for an
    // earlier one.
    int64_t marker = 1000;

    void SetUp() override {
        std::printf("game server listening on %s\n", server.Url().c_str());
        // The hooks and the relay client are static and outlive a test. They are reset before
        // anything is created, so that no lambda holding an earlier fixture can be called.
        ClientManager::ResetClient();
        ClientManager::hooks() = ClientManager::Hooks{};
        GamePlayManager::hooks() = GamePlayManager::Hooks{};
        RoundManager::hooks() = RoundManager::Hooks{};
        RunNetworkManager::roomHooks() = RunNetworkManager::RoomHooks{};
        RunNetworkManager::roomHooks().RemoveRoomPlayer = [this](int64_t pid) { removed.push_back(pid); };
        phases = engine::GameObject::Create("PhaseManager")->AddComponent<PhaseManager>();
        // Every phase gets an object, because the tests move through all of them, the result
        // screen included.
        for (int p = 0; p <= static_cast<int>(Phase::InGameResult); ++p)
            phases->RegisterPhase(static_cast<Phase>(p),
                                  engine::GameObject::Create("phase")->AddComponent<NullPhase>());
        round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        RoundManager::hooks().MovePhaseInGameReady = [this] {
            ++readyEntries;
            phases->ChangePhase(Phase::InGameReady, true, true, true, 0);
        };
        RoundManager::hooks().PID = [] { return AccountManager::Instance()->PID; };
        // The fixed region is what the room requests later carry as their RegionCode.
        engine::GameObject::Create("ClientManager")->AddComponent<ClientManager>()->FixedRegion("kr");
        gameplay = engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
        session = engine::GameObject::Create("Session")->AddComponent<RunNetworkManager>();
        // A PID of 0 means not logged in. The account is shared between tests, and a PID left over
        // from the last one would end the wait below before this login was answered.
        AccountManager::Instance()->PID = 0;
        AccountManager::Instance()->AccessKey.clear();
        session->SendConnect(server.Url());
        ASSERT_TRUE(StepUntil([] { return AccountManager::Instance()->PID != 0; })) << "logged in";
        phases->ChangePhase(Phase::Main, true, true, true, 0);
    }
    // The session is destroyed first, while the server, the hooks and the other managers still
    // exist. The runner pointer is cleared here as well, because a failed assert can leave a test
    // before its own last line does so.
    void TearDown() override {
        engine::GameObject::DestroyImmediate(session->GetGameObject());
        ClientManager::DefaultRunner() = nullptr;
        ClientManager::ResetClient();
        ClientManager::hooks() = ClientManager::Hooks{};
        GamePlayManager::hooks() = GamePlayManager::Hooks{};
        RoundManager::hooks() = RoundManager::Hooks{};
        RunNetworkManager::roomHooks() = RunNetworkManager::RoomHooks{};
    }

    template <class F>
    bool StepUntil(F&& done) {
        return test::StepUntil(driver, std::forward<F>(done));
    }
    // Everything the session sent before this call has reached the server: a kick request with a
    // fresh PID goes out behind it, and requests arrive in order.
    void Flush() {
        // A kick request serves as the marker because none of these tests checks kicks, so it does
        // not disturb the counts of other requests.
        session->SendNotifyKickUser_FriendlyMatch(++marker);
        const int64_t wanted = marker;
        // A failed assert returns from Flush only; the calling test goes on and its own checks
        // then fail too.
        ASSERT_TRUE(StepUntil([&] {
            const auto kicks = server.Requests<C2GS::NotifyKickUser>();
            return !kicks.empty() && kicks.back().PID == wanted;
        }));
    }
    // Returns all leaves since the test began, not just the new ones, so callers compare against a
    // running count.
    std::vector<C2GS::NotifyLeaveRoom> Leaves() { return server.Requests<C2GS::NotifyLeaveRoom>(); }
    void EnterPhase(Phase phase) { phases->ChangePhase(phase, true, true, true, 0); }
    // Hands the session an accepted join of the given type, which the pause rule later uses to
    // choose its limit. As with a real answer, the ready room is entered through the hook, so a
    // test that wants another phase must enter it afterwards.
    void JoinRoom(ERoomType type) {
        GS::JoinRoomAck ack;
        ack.RoomID = 4242;
        ack.RoomType = type;
        session->OnJoinRoomAck(ack);
    }
    int64_t OwnPID() const { return AccountManager::Instance()->PID; }
};

// The network engine reports failures from its socket thread and notes from the main thread; both
// reach the client's log at the session's next frame, in the order they were made.
TEST_F(RoomFlowTest, TheNetworkEnginesReportsReachTheLog) {
    // The handler runs on another thread, as it does for a real socket failure. Joining the thread
    // first makes sure that the report is already waiting when the log is checked.
    std::thread socketThread(
        [] { RunNetworkManager::Net().ExceptionHandler(std::runtime_error("socket failed")); });
    socketThread.join();
    RunNetworkManager::Net().InformationHandler("resend limit");
    const auto logged = [this](engine::LogType type, const std::string& text) {
        const auto& entries = driver.GetWorld().GetLog().m_entries;
        return std::find_if(entries.begin(), entries.end(), [&](const engine::LogEntry& e) {
                   return e.type == type && e.message == text;
               }) != entries.end();
    };
    // Nothing may reach the log before a frame has run: a report is held until then instead of
    // being written from the thread that made it.
    EXPECT_FALSE(logged(engine::LogType::Exception, "network: socket failed"));
    driver.Step();
    EXPECT_TRUE(logged(engine::LogType::Exception, "network: socket failed"));
    EXPECT_TRUE(logged(engine::LogType::Info, "network: resend limit"));
}

TEST_F(RoomFlowTest, ARandomSearchCarriesTheOptionsAndItsJoinAnswerEntersTheReadyRoomOnce) {
    auto answer = std::make_shared<GS::SearchRandomRoomAck>();
    answer->RoomID = 77;
    // The answer names the server the client is already connected to, so the join goes out on the
    // same connection.
    answer->ServerUrl = server.Url();
    NC::CRoomOptionsInfo options;
    options.RoomType = ERoomType::Normal;
    answer->RoomOptionsInfo = options;
    // The scripted answer has to be in place before the search is sent.
    server.SetRoomAnswers({answer});
    int joinActions = 0;
    session->OnJoinRoomAckAction = [&](const GS::JoinRoomAck& ack) {
        ++joinActions;
        EXPECT_EQ(ack.RoomID, 77);
    };
    session->SendSearchRandomRoomReq(ERoomType::Normal, "searching");
    EXPECT_TRUE(UIPopupPanelManager::IsActiveInputDefence());
    ASSERT_TRUE(StepUntil([&] { return joinActions == 1; }));
    // The join answer must enter the ready room a single time, even though a search answer came
    // before it.
    EXPECT_EQ(readyEntries, 1);
    EXPECT_EQ(phases->CurrentPhase(), Phase::InGameReady);
    EXPECT_EQ(round->MatchRoomID(), 77);
    EXPECT_FALSE(UIPopupPanelManager::IsActiveInputDefence()) << "the join answer closes the overlay";
    const auto searches = server.Requests<C2GS::SearchRandomRoomReq>();
    // The count is asserted before the first element is read, here and for the requests below.
    ASSERT_EQ(searches.size(), 1u);
    const NC::CRoomOptionsInfo& sent = *searches[0].RoomOptionsInfo;
    EXPECT_EQ(sent.RoomType, ERoomType::Normal);
    EXPECT_EQ(sent.RegionCode, "kr");
    EXPECT_EQ(sent.MapID, 0);
    // Values that were not chosen are left out altogether, which is not the same as sending 0 or
    // false.
    EXPECT_FALSE(sent.MaxUserCnt || sent.IsOpen || sent.IsIncludeAI || sent.IsCustom) << "optionals absent";
    EXPECT_TRUE(sent.DictAddOption.empty());
    // The client sent this join by itself, in response to the search answer.
    ASSERT_EQ(server.Requests<C2GS::JoinRoomReq>().size(), 1u);

    // A friendly search by code adds the code; a refused one shows no notice and reaches its action.
    int searchActions = 0;
    session->OnSearchRoomAckAction = [&](const GS::SearchRoomAck&) { ++searchActions; };
    server.SetRoomAnswers({});
    session->SendSearchRoomReq_FriendlyMatch("123456");
    // Waits until the search is in the server's record; without it the read below could come too
    // early.
    Flush();
    const auto byCode = server.Requests<C2GS::SearchRoomReq>();
    ASSERT_EQ(byCode.size(), 1u);
    EXPECT_EQ(byCode[0].RoomOptionsInfo->RoomType, ERoomType::FriendlyMatch);
    // The code travels as an entry of the option dictionary and not as a field of its own.
    const std::string* code = byCode[0].RoomOptionsInfo->DictAddOption.Find(NC::ERoomAddOptionKey::RoomCode);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(*code, "123456");
    GS::SearchRoomAck refused;
    refused.ErrorCode = static_cast<EErrorCode>(100);
    // The refusal goes straight to the handler. A search by code leaves the message to whoever set
    // the action, unlike the random search, whose refusal shows a notice.
    session->OnSearchRoomAck(refused);
    EXPECT_EQ(searchActions, 1);
    EXPECT_EQ(Notice(), nullptr);
    EXPECT_FALSE(UIPopupPanelManager::IsActiveInputDefence());
}

TEST_F(RoomFlowTest, RefusedRoomAnswersShowTheirErrorAndARefusedJoinReturnsToTheLobbyOnConfirmation) {
    GS::SearchRandomRoomAck refusedSearch;
    refusedSearch.ErrorCode = static_cast<EErrorCode>(105);
    session->OnSearchRandomRoomAck(refusedSearch);
    EXPECT_NE(NoticeText().find("Error_105"), std::string::npos) << NoticeText();
    // Confirms the first notice before the second refusal is tried. The phase was Main already and
    // stays so.
    Notice()->OnClickFunction(Notice()->m_CenterOkBtn.Get());
    EXPECT_EQ(phases->CurrentPhase(), Phase::Main);

    // Enters the ready room without the hook, so readyEntries stays 0 unless the refused join
    // wrongly enters it.
    EnterPhase(Phase::InGameReady);
    GS::JoinRoomAck refusedJoin;
    refusedJoin.ErrorCode = static_cast<EErrorCode>(104);
    session->OnJoinRoomAck(refusedJoin);
    EXPECT_EQ(readyEntries, 0);
    EXPECT_NE(NoticeText().find("Error_104"), std::string::npos) << NoticeText();
    EXPECT_EQ(phases->CurrentPhase(), Phase::InGameReady) << "only its confirmation moves";
    Notice()->OnClickFunction(Notice()->m_CenterOkBtn.Get());
    EXPECT_EQ(phases->CurrentPhase(), Phase::Main);
}

TEST_F(RoomFlowTest, EveryLeavePathSendsOneLeavePerRoom) {
    // Each path, pressed twice, then every other path once more: one leave per room.
    struct Case {
        const char* name;
        // The relay paths call the ClientManager hook, whose arguments come in another order than
        // the session's own method: the number first, then the flag. With 1 and false the reason
        // is ClientClose, with 0 and true it is ClientCloseFromQuantumError.
        std::function<void()> leave;
        ELeaveRoomReason reason;
        std::string detail;
    } cases[] = {
        {"exit button", [&] { session->SendNotifyLeaveRoom(false, 1, ""); }, ELeaveRoomReason::ClientClose,
         ""},
        {"spectator exit", [&] { session->SendNotifyObservingLeaveRoom(1, ""); },
         ELeaveRoomReason::ClientCloseFromObserving, ""},
        {"map failure", [&] { session->FailedReadytoStart(); }, ELeaveRoomReason::ClientClose,
         "FailedReadytoStart"},
        {"relay room refused",
         [] { ClientManager::hooks().SendNotifyLeaveRoom(1, false, "QuantumOnJoinRoomFailed"); },
         ELeaveRoomReason::ClientClose, "QuantumOnJoinRoomFailed"},
        {"relay join not sent",
         [] { ClientManager::hooks().SendNotifyLeaveRoom(1, false, "QuantumFailedJoinOrCreate"); },
         ELeaveRoomReason::ClientClose, "QuantumFailedJoinOrCreate"},
        {"plug-in disconnect",
         [] { ClientManager::hooks().SendNotifyLeaveRoom(1, false, "PluginDisconnect"); },
         ELeaveRoomReason::ClientClose, "PluginDisconnect"},
        {"checksum error",
         [] { ClientManager::hooks().SendNotifyLeaveRoom(1, false, "QuantumOnChecksumError"); },
         ELeaveRoomReason::ClientClose, "QuantumOnChecksumError"},
        {"relay lost in the match",
         [] { ClientManager::hooks().SendNotifyLeaveRoom(0, true, "QuantumTimeOut"); },
         ELeaveRoomReason::ClientCloseFromQuantumError, "QuantumTimeOut"},
    };
    // The server's record is never emptied, so the expected total grows by one with each path: 1
    // after the first, 2 after the second.
    size_t expected = 0;
    for (const Case& c : cases) {
        session->Clear(false);  // the lobby entry: a new room
        EnterPhase(Phase::InGame);
        // Clear must have lifted the block of the previous room, or the first leave of this one
        // would be swallowed.
        EXPECT_FALSE(ClientManager::hooks().IsLeaveRoom()) << c.name;
        c.leave();
        c.leave();
        EXPECT_TRUE(ClientManager::hooks().IsLeaveRoom()) << c.name;
        // This runs through all paths, the one just tried included, so whichever came first blocks
        // every later one.
        for (const Case& other : cases)
            other.leave();
        // 60 seconds is far above the 10 second limit in the match, so this pause would send a
        // leave of its own if none had been sent.
        session->OnApplicationPause(true);
        driver.GetClock().Advance(60);
        session->OnApplicationPause(false);
        Flush();
        const auto leaves = Leaves();
        ASSERT_EQ(leaves.size(), ++expected) << c.name;
        // Reason and detail must come from the path that was used first, not from any of those
        // tried after it.
        EXPECT_EQ(leaves.back().Reason, c.reason) << c.name;
        EXPECT_EQ(leaves.back().DetailReason, c.detail) << c.name;
    }
}

TEST_F(RoomFlowTest, ThePauseRuleLeavesOnlyAfterItsLimitInTheReadyRoomOrTheMatch) {
    // Without an expected leave a case must send nothing. The limit itself still stays: 10.0
    // seconds in the match sends no leave, 10.1 does. A friendly ready room allows 30 seconds,
    // while a friendly match has the short limit again.
    struct Case {
        const char* name;
        Phase phase;
        ERoomType room;
        double pausedSec;
        bool errorNotice = false;
        bool result = false;
        bool alreadyLeaving = false;
        std::optional<std::pair<ELeaveRoomReason, std::string>> leave = std::nullopt;
    } cases[] = {
        {"10.0 s in the match stays", Phase::InGame, ERoomType::Normal, 10.0},
        {"10.1 s in the match leaves", Phase::InGame, ERoomType::Normal, 10.1, false, false, false,
         std::pair{ELeaveRoomReason::ClientCloseFromQuantumError, std::string("QuantumTimeOut")}},
        {"20 s in a friendly ready room stays", Phase::InGameReady, ERoomType::FriendlyMatch, 20},
        {"30.1 s in a friendly ready room leaves", Phase::InGameReady, ERoomType::FriendlyMatch, 30.1, false,
         false, false, std::pair{ELeaveRoomReason::ClientClose, std::string("TimeOut")}},
        {"20 s in a normal ready room leaves", Phase::InGameReady, ERoomType::Normal, 20, false, false, false,
         std::pair{ELeaveRoomReason::ClientClose, std::string("TimeOut")}},
        {"20 s in a friendly match leaves", Phase::InGame, ERoomType::FriendlyMatch, 20, false, false, false,
         std::pair{ELeaveRoomReason::ClientCloseFromQuantumError, std::string("QuantumTimeOut")}},
        {"the lobby stays", Phase::Main, ERoomType::Normal, 600},
        {"the result screen stays", Phase::InGameResult, ERoomType::Normal, 600},
        {"an error notice showing", Phase::InGame, ERoomType::Normal, 60, true},
        {"the result arrived", Phase::InGame, ERoomType::Normal, 60, false, true},
        {"a leave already asked", Phase::InGame, ERoomType::Normal, 60, false, false, true},
    };
    for (const Case& c : cases) {
        session->Clear(false);
        round->Clear(true);
        // An error notice left from the previous case would hold back the leave in this one, so it
        // is closed first.
        if (UIPopupPanelManager::Instance()->IsNotiPopupError()) Notice()->OutNow(false);
        EnterPhase(Phase::Main);
        // Joining sets the room type and moves to the ready room, so it has to come before the
        // phase of the case is entered.
        JoinRoom(c.room);
        EnterPhase(c.phase);
        if (c.errorNotice)
            UIPopupPanelManager::Instance()->SetNoticePopup("lost", NoticeType::NetworkUnStable,
                                                            NoticeButtonType::Ok, nullptr, nullptr,
                                                            UIPopupLevel::Top);
        if (c.result) round->SetEndGameResult(GS::NotifyEndGame{}, false);
        // This leave is flushed before the count is taken, so it belongs to the starting number
        // and the pause must add nothing to it.
        if (c.alreadyLeaving) {
            session->SendNotifyLeaveRoom(false, 1, "");
            Flush();
        }
        const size_t before = Leaves().size();
        session->OnApplicationPause(true);
        // The clock is moved by hand, so a pause of 600 seconds takes no real time and the limits
        // can be hit exactly.
        driver.GetClock().Advance(c.pausedSec);
        session->OnApplicationPause(false);
        // A second resume without a pause never leaves: the pause time is cleared on every resume.
        driver.GetClock().Advance(60);
        session->OnApplicationPause(false);
        Flush();
        const auto leaves = Leaves();
        if (!c.leave) {
            EXPECT_EQ(leaves.size(), before) << c.name;
            continue;
        }
        ASSERT_EQ(leaves.size(), before + 1) << c.name;
        EXPECT_EQ(leaves.back().Reason, c.leave->first) << c.name;
        EXPECT_EQ(leaves.back().DetailReason, c.leave->second) << c.name;
        // A leave by pause also marks the session as leaving and blocks input with the overlay,
        // like a leave the player asked for.
        EXPECT_TRUE(session->IsInGameLeave()) << c.name;
        EXPECT_TRUE(UIPopupPanelManager::IsActiveInputDefence()) << c.name;
    }
}

TEST_F(RoomFlowTest, TheOwnLeaveNoticeActsByReasonAndPhase) {
    struct Case {
        const char* name;
        Phase phase;
        ELeaveRoomReason reason;
        bool result;
        Phase after;  // before any confirmation
        bool notice;
        // recorded is checked against IsLeaveRoom and leaveFlag against IsInGameLeave. The two can
        // differ: AbnormalClose records the leave but does not raise the flag, while ClientClose
        // and TimeOut do both.
        bool recorded;
        bool leaveFlag;
    } cases[] = {
        {"ClientClose in the match: the lobby, no notice", Phase::InGame, ELeaveRoomReason::ClientClose,
         false, Phase::Main, false, true, true},
        {"ClientClose in the ready room", Phase::InGameReady, ELeaveRoomReason::ClientClose, false,
         Phase::Main, false, true, true},
        {"AbnormalClose: the notice first", Phase::InGame, ELeaveRoomReason::AbnormalClose, false,
         Phase::InGame, true, true, false},
        {"ServerReject", Phase::InGameReady, ELeaveRoomReason::ServerReject, false, Phase::InGameReady, true,
         true, false},
        {"TimeOut in the match", Phase::InGame, ELeaveRoomReason::TimeOut, false, Phase::InGame, true, true,
         true},
        {"QuantumError on the result screen", Phase::InGameResult,
         ELeaveRoomReason::ClientCloseFromQuantumError, false, Phase::InGameResult, false, true, true},
        {"ReadyTimeExpired", Phase::InGameReady, ELeaveRoomReason::ReadyTimeExpired, false,
         Phase::InGameReady, true, true, false},
        {"MatchingTimeExpired after the result", Phase::InGame, ELeaveRoomReason::MatchingTimeExpired, true,
         Phase::InGame, false, true, false},
        {"in the lobby: the round state only", Phase::Main, ELeaveRoomReason::AbnormalClose, false,
         Phase::Main, false, false, false},
        {"EndGame: the round state only", Phase::InGame, ELeaveRoomReason::EndGame, false, Phase::InGame,
         false, false, false},
        {"KickOut: the round state only", Phase::InGame, ELeaveRoomReason::KickOut, false, Phase::InGame,
         false, false, false},
    };
    for (const Case& c : cases) {
        // Session, round and notice are all reset, because a recorded leave, a stored result or an
        // open notice from the last case would change how this one is handled.
        session->Clear(false);
        round->Clear(true);
        if (Notice()) Notice()->OutNow(false);
        EnterPhase(c.phase);
        // With a result already stored, the leave is recorded but no notice may cover the result.
        if (c.result) round->SetEndGameResult(GS::NotifyEndGame{}, false);
        GS::NotifyLeaveUser notice;
        notice.PID = OwnPID();
        notice.Reason = c.reason;
        session->OnNotifyLeaveUser(&notice);
        // Checked before any button is pressed: ClientClose moves to the lobby at once, while the
        // reasons that show a notice keep the phase until it is confirmed.
        EXPECT_EQ(phases->CurrentPhase(), c.after) << c.name;
        EXPECT_EQ(Notice() != nullptr, c.notice) << c.name;
        EXPECT_EQ(session->IsLeaveRoom(), c.recorded) << c.name;
        EXPECT_EQ(session->IsInGameLeave(), c.leaveFlag) << c.name;
        if (c.notice) {
            EXPECT_EQ(Notice()->NotiType(), NoticeType::ErrorCode) << c.name;
            // Whatever the reason, confirming the notice ends in the lobby.
            Notice()->OnClickFunction(Notice()->m_CenterOkBtn.Get());
            EXPECT_EQ(phases->CurrentPhase(), Phase::Main) << c.name;
        }
    }
    EXPECT_TRUE(removed.empty()) << "the own player is never removed from the roster";
    // A null notice must be ignored; getting past this call is the check.
    session->OnNotifyLeaveUser(nullptr);

    // Another player: out of the roster; the own state stays.
    session->Clear(false);
    EnterPhase(Phase::InGame);
    GS::NotifyLeaveUser other;
    // Any PID other than the own one will do, and one above it is sure to differ.
    other.PID = OwnPID() + 1;
    other.Reason = ELeaveRoomReason::AbnormalClose;
    session->OnNotifyLeaveUser(&other);
    EXPECT_EQ(removed, std::vector<int64_t>{OwnPID() + 1});
    EXPECT_EQ(Notice(), nullptr);
    EXPECT_FALSE(session->IsLeaveRoom());
}

TEST_F(RoomFlowTest, TheHeartbeatReportsEverySecondInTheMatchWithNoPingBeforeTheSimulationAndStopsAfterIt) {
    // No runner exists in this test, so the ready notice finds no room and opens the map-failure
    // notice. The heartbeat starts all the same.
    EnterPhase(Phase::InGameReady);
    session->OnNotifyReadyToStart(GS::NotifyReadyToStart{});  // no room: the map-failure notice
    session->OnNotifyReadyToStart(GS::NotifyReadyToStart{});  // a second notice: still one heartbeat
    EXPECT_EQ(NoticeText(), "Map...loading..failed...");
    EXPECT_TRUE(session->IsActivePlayerRunning());
    // The map failure's OK leaves with its detail, once.
    Notice()->OnClickFunction(Notice()->m_CenterOkBtn.Get());
    // The button has already sent the leave for this room, so this direct call must add none; the
    // single leave is counted at the end.
    session->FailedReadytoStart();
    // 3.05 and 2.0 seconds hold five one-second beats, at about 1 to 5 seconds. The small extra
    // keeps a beat from falling right on the phase change. The sixth comes at about 6 seconds on
    // the result screen, and the last 3 seconds leave room to show that no seventh follows.
    driver.RunFor(3.05);
    EnterPhase(Phase::InGame);
    driver.RunFor(2.0);
    EnterPhase(Phase::InGameResult);
    driver.RunFor(3.0);
    EXPECT_FALSE(session->IsActivePlayerRunning()) << "it ends by itself after the match";
    Flush();
    const auto beats = server.Requests<C2GS::NotifyActivePlayer>();
    ASSERT_EQ(beats.size(), 6u) << "5 in the ready room and the match, the last at the first wake-up after";
    // Without a running simulation there is no ping to report, and -1 is sent in its place.
    for (const auto& beat : beats)
        EXPECT_EQ(beat.PingMs, -1);
    ASSERT_EQ(Leaves().size(), 1u);
    EXPECT_EQ(Leaves()[0].DetailReason, "FailedReadytoStart");

    // The lobby entry stops a heartbeat that still runs.
    EnterPhase(Phase::InGameReady);
    session->OnNotifyReadyToStart(GS::NotifyReadyToStart{});
    EXPECT_TRUE(session->IsActivePlayerRunning());
    // Here the heartbeat ends inside the call, with no frame run, and does not wait for its next
    // beat.
    session->Clear(false);
    EXPECT_FALSE(session->IsActivePlayerRunning());
}

// The action queue with a running simulation: sent only above the watermark, each acknowledgement
// applied once, a pick-up returned as a command only while the predicted frame does not show it.
TEST_F(RoomFlowTest, PlayerActionsGoOutAboveTheWatermarkAndTheirVerdictsApplyOnce) {
    simulate::MatchSetup setup;
    std::string error;
    ASSERT_TRUE(setup.Load("data/maps/grid-3x3.json", "data/maps/assets.json", error)) << error;
    auto context = setup.MakeContext();
    // Stands in for the relay and keeps the commands that the runner sends, so the test can see
    // what the session handed to the simulation.
    CommandRecorder transport(*context);
    // The runner uses the context and the transport, so it is declared after them and destroyed
    // before them.
    lockstep::Runner runner(*context, transport, lockstep::SessionConfig{}, {0});
    runner.Start();
    // The session finds the simulation through this static pointer. It points to a local object,
    // so it must be cleared before the test returns.
    ClientManager::DefaultRunner() = &runner;

    // The ready notice sets the watermark to -1, below every valid index, so the first action goes
    // out whatever its number from 0 up.
    session->OnNotifyReadyToStart(GS::NotifyReadyToStart{});
    EXPECT_EQ(session->SendActionEventIndex(), -1);
    const sim::EntityRef entity{4, 1};
    // Index 3 is above -1, is sent and raises the watermark to 3. The repeated 3 and the lower 2
    // are dropped, then 4 and 5 go out.
    session->SendPlayerActionInfoReq(entity, OwnPID(), 3, EActionType::GainItem, "7");
    session->SendPlayerActionInfoReq(entity, OwnPID(), 3, EActionType::GainItem, "7");  // the same index
    session->SendPlayerActionInfoReq(entity, OwnPID(), 2, EActionType::Died, "");       // below it
    session->SendPlayerActionInfoReq(entity, OwnPID(), 4, EActionType::GainItem, "8");
    session->SendPlayerActionInfoReq(entity, OwnPID(), 5, EActionType::MoveRoom, "2");
    Flush();
    const auto actions = server.Requests<C2GS::PlayerActionReq>();
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].SeqNum, 3);
    EXPECT_EQ(actions[0].PID, OwnPID());
    EXPECT_EQ(actions[0].Type, EActionType::GainItem);
    EXPECT_EQ(actions[0].Value, "7");
    EXPECT_EQ(actions[1].SeqNum, 4);
    EXPECT_EQ(actions[2].SeqNum, 5);
    // A sent action stays in this list until its verdict arrives; the dropped ones never entered
    // it.
    EXPECT_EQ(session->ListAction().size(), 3u);

    GS::PlayerActionAck approved;
    approved.SeqNum = 3;
    session->OnPlayerActionAck(approved);
    // The first verdict removed action 3 from the list, so the second finds nothing to apply and
    // gives no second command.
    session->OnPlayerActionAck(approved);  // twice: applied once
    // The predicted frame already shows action 4 as done: its verdict sends nothing.
    sim::GamePlay::CheckCompleteAction(static_cast<sim::Frame&>(runner.Predicted()), 4, true);
    GS::PlayerActionAck refused;
    refused.SeqNum = 4;
    // Action 4 was refused, yet it leaves the list too: every known verdict ends the wait, whether
    // or not a command follows.
    refused.ErrorCode = static_cast<EErrorCode>(1);
    session->OnPlayerActionAck(refused);
    GS::PlayerActionAck moved;
    moved.SeqNum = 5;
    session->OnPlayerActionAck(moved);  // not a pick-up: no command
    GS::PlayerActionAck unknown;
    // No action has index 99, so this verdict must pass without effect.
    unknown.SeqNum = 99;
    session->OnPlayerActionAck(unknown);
    EXPECT_TRUE(session->ListAction().empty());
    // Commands are handed to the transport while the runner updates, so it needs a few rounds
    // before the record is read.
    for (int i = 0; i < 6; ++i)
        runner.Update();
    // Of four different verdicts only that of action 3 gives a command: 4 is already done in the
    // predicted frame, 5 is a room move and 99 is unknown.
    ASSERT_EQ(transport.commands.size(), 1u);
    const auto* command = dynamic_cast<sim::CommandPlayerAction*>(transport.commands[0].get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->EventIndex, 3);
    EXPECT_TRUE(command->IsSuccess);
    // The command carries the value of the original request, which the session kept, since the
    // verdict was given only an index.
    EXPECT_EQ(command->Value, std::optional<std::string>("7"));

    // A new match starts the watermark again.
    session->OnNotifyReadyToStart(GS::NotifyReadyToStart{});
    EXPECT_EQ(session->SendActionEventIndex(), -1);
    ClientManager::DefaultRunner() = nullptr;
}

TEST_F(RoomFlowTest, TheEndNoticeClosesTheOverlayStoresTheResultAndFinishesTheTutorial) {
    int tutorialEvents = 0;
    RunNetworkManager::roomHooks().SendTutorialCompleted = [&] { ++tutorialEvents; };
    AccountManager* account = AccountManager::Instance();
    // The account is shared, so both tutorial flags are set explicitly and do not depend on
    // earlier tests.
    account->IsTutorialFinished(false);
    account->IsTutorialMatch(true);
    EnterPhase(Phase::InGame);
    // Asking to leave puts the overlay up, which gives the end notice something to take down.
    session->SendNotifyLeaveRoom(false, 1, "");
    GS::NotifyEndGame end;
    end.Rank = 2;
    session->OnNotifyEndGame(end);
    EXPECT_FALSE(UIPopupPanelManager::IsActiveInputDefence());
    ASSERT_TRUE(round->IsEndGameResult());
    // The packet is kept whole in the round state, where the result screen can read it after the
    // match.
    EXPECT_EQ(round->EndGameResultPacket()->Rank, 2);
    EXPECT_TRUE(account->IsTutorialFinished());
    EXPECT_EQ(tutorialEvents, 1);
    // The same notice is sent again with the tutorial flag off, so the count must stay at 1.
    account->IsTutorialMatch(false);
    session->OnNotifyEndGame(end);
    EXPECT_EQ(tutorialEvents, 1) << "only after the tutorial match";
}

}  // namespace
}  // namespace client
