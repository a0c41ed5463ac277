// The game-server facade against real game servers on loopback: logins, the room join after a room
// answer, the move to another server, the end of a match, what SendProtocol lets through, and the
// delivery of messages past unknown ids and failing handlers.

#include "net/protocol/CNetworkManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/engine/LoopClock.h"
#include "tests/support/ScriptedGameServer.h"

namespace {

using namespace std::chrono_literals;
using namespace Osvek::NetworkCommon;
using test_support::ScriptedGameServer;
using VRAX::Engine::NetClient::ENetClientState;
using VRAX::Engine::NetworkCommon::CManualNetClock;
using VRAX::Engine::NetworkCommon::CProtocolMethodManager;
using VRAX::Engine::NetworkCommon::ERejectReason;
using VRAX::Engine::NetworkCommon::IProtocolData;

/// A server message that the client has no handler for.
struct UnknownDefiner {
    static constexpr std::string_view Name = "UnknownTest";
    // Lies above the catalogue's server messages, which end at 11032, so it does not collide with
    // a real one.
    static constexpr VRAX::Engine::NetworkCommon::EProtocolID Unknown{11500};
    static constexpr std::array Constants{VRAX::Engine::NetworkCommon::CProtocolConstant{"Unknown", Unknown}};
};
// A complete message type, so a server can encode it and the client's registry can decode it. What
// it lacks is a handler, and that is the case under test.
struct UnknownNotice : VRAX::Engine::NetworkCommon::CProtocolDataOf<UnknownNotice> {
    static constexpr std::string_view FullName = "UnknownTest.Messages+UnknownNotice";
    static constexpr VRAX::Engine::NetworkCommon::ProtocolDataAttribute ProtocolData{UnknownDefiner::Unknown};
    std::int32_t Value = 0;
    static constexpr auto Fields() { return std::tuple{Field("Value", &UnknownNotice::Value)}; }
};

/// One client as the game flow would drive it: it logs in whenever a connection is joined and writes
/// down what the facade reports.
struct Client {
    // With a null `loop` the tests only have to call Update; with a loop given, the test must poll
    // that loop as well. The handlers capture `this`, so a Client has to stay where it was built.
    // They are all set before any Connect, so the first join is not missed.
    explicit Client(const CManualNetClock& clock, boost::asio::io_context* loop = nullptr)
        : Facade(Settings(clock, loop)) {
        // Logging in from the join handler also covers a move between servers: the new connection
        // raises the same handler, which then sends the identity stored from the last answer.
        Facade.JoinServerHandler = [this] {
            Log.push_back("join");
            C2GSProtocolData::LoginReq login;
            login.PID = LoginPID;
            login.AccessKey = LoginAccessKey;
            Facade.SendProtocol(login);
        };
        // The two entries differ so that tests can tell a move to another server from a plain loss
        // of the connection.
        Facade.LeaveServerHandler = [this](bool isChangeServer) {
            Log.push_back(isChangeServer ? "leave(change)" : "leave");
        };
        Facade.RejectServerHandler = [this](ERejectReason reason, const std::string& detail) {
            Log.push_back("reject(" + VRAX::Engine::NetworkCommon::EnumToString(reason) + "," + detail + ")");
        };
        Facade.ExceptionHandler = [this](const std::exception& failure) {
            // Exceptions is written and read under this lock. Log has none, so its handlers must
            // run on the thread that calls Update and reads the log.
            std::lock_guard lock(ExceptionLock);
            Exceptions.emplace_back(failure.what());
        };
        // Keeps the identity that the server returned. A first login sends PID 0 and an empty key,
        // and later logins then send the account it was given.
        Facade.LoginAckEvent = [this](const GS2CProtocolData::LoginAck& ack) {
            Log.push_back("LoginAck(" + std::to_string(static_cast<int>(ack.ErrorCode)) + ")");
            LoginPID = ack.PID;
            LoginAccessKey = ack.AccessKey;
        };
        Facade.JoinRoomAckEvent = [this](const GS2CProtocolData::JoinRoomAck& ack) {
            Log.push_back("JoinRoomAck(" + std::to_string(ack.RoomID) + ")");
        };
        Facade.NotifyProfileInfoEvent = [this](const GS2CProtocolData::NotifyProfileInfo&) {
            Log.push_back("NotifyProfileInfo");
        };
        Facade.NotifyMoneyInfoEvent = [this](const GS2CProtocolData::NotifyMoneyInfo& money) {
            Log.push_back("NotifyMoneyInfo(" + std::to_string(money.Gold) + ")");
        };
    }

    // The client's module with one more id, which the client has no handler for.
    static const CProtocolMethodManager::Ptr& Registry() {
        // Built on first use and shared by all clients. Both extra classes are added to the module
        // before Create, since the registry is made from the module as it stands at that call.
        static const CProtocolMethodManager::Ptr registry = [] {
            using VRAX::Engine::NetworkCommon::CProtocolClass;
            auto module = CNetworkManager::ClientProtocolAssembly();
            module.Classes.push_back(CProtocolClass::Definer<UnknownDefiner>());
            module.Classes.push_back(CProtocolClass::Message<UnknownNotice>());
            return CProtocolMethodManager::Create(module);
        }();
        return registry;
    }

    static CNetworkManagerSettings Settings(const CManualNetClock& clock, boost::asio::io_context* loop) {
        CNetworkManagerSettings settings;
        // Only the clock's address is passed on, so the clock must outlive the client. The
        // fixture's Clock does, because the clients are locals of the test body.
        settings.Clock = &clock;
        settings.Socket.Loop = loop;
        settings.Registry = Registry();
        return settings;
    }

    // Compares whole entries, so a search for "leave" does not match "leave(change)". Several
    // waits below depend on this. It looks through the entire log, so a test that waits for a
    // repeated entry clears Log first.
    [[nodiscard]] bool Logged(const std::string& entry) const {
        return std::find(Log.begin(), Log.end(), entry) != Log.end();
    }
    // Returns a copy made under the lock, so callers can compare it without holding the lock.
    [[nodiscard]] std::vector<std::string> ExceptionTexts() {
        std::lock_guard lock(ExceptionLock);
        return Exceptions;
    }
    // Looks for part of a report, unlike Logged, so a test can name the fixed beginning of a
    // message and leave out the address in it.
    [[nodiscard]] bool HasException(const std::string& text) {
        const auto all = ExceptionTexts();
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& e) { return e.find(text) != std::string::npos; });
    }

    CNetworkManager Facade;
    std::int64_t LoginPID = 0;
    std::string LoginAccessKey;
    std::vector<std::string> Log;
    std::mutex ExceptionLock;
    std::vector<std::string> Exceptions;
};

class NetworkManagerTest : public ::testing::Test {
protected:
    // Builds the shared registry before the first test, so that work does not fall into a test's
    // waits or thread counts.
    static void SetUpTestSuite() { (void)Client::Registry(); }

    // The server reads the same manual clock as the clients, so their time moves together and only
    // when a test advances it. Returning a pointer lets a test end a server early by leaving a
    // scope.
    std::unique_ptr<ScriptedGameServer> MakeServer() {
        servers::game::CGameServerSettings settings;
        settings.Clock = &Clock;
        settings.EnableBulkSend = false;
        return std::make_unique<ScriptedGameServer>(settings);
    }
    std::unique_ptr<Client> MakeClient() { return std::make_unique<Client>(Clock); }

    /// Runs the clients' frames until `done` holds; false when the real-time deadline passes first.
    bool Pump(const std::vector<Client*>& clients, const std::function<bool()>& done,
              std::chrono::milliseconds deadline = 10s) {
        // The limit runs on the real steady clock, because the manual Clock stands still during a
        // wait and would never reach a deadline.
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            // Each client gets its frame before the condition is checked. One client's login can
            // affect another, and the other notices it only in its own Update.
            for (Client* client : clients)
                client->Facade.Update();
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    bool Pump(Client& client, const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s) {
        return Pump(std::vector<Client*>{&client}, done, deadline);
    }
    /// Frames for a little while, for a test that shows that something does not happen.
    void PumpFor(Client& client, std::chrono::milliseconds span) {
        (void)Pump(
            client, [] { return false; }, span);
    }

    /// Connects and waits for the login's last notice.
    void ConnectAndLogin(Client& client, const ScriptedGameServer& server) {
        // NotifyProfileInfo comes last in a new account's login, after LoginAck and
        // NotifyMoneyInfo, so the earlier notices are in the log once this wait ends.
        client.Facade.Connect(server.Url());
        ASSERT_TRUE(Pump(client, [&] { return client.Logged("NotifyProfileInfo"); }))
            << "no login on " << server.Url();
    }

    /// Sends a marker request and waits until the server has it, so that every request sent before
    /// it has arrived too.
    void Flush(Client& client, const ScriptedGameServer& server) {
        C2GSProtocolData::NotifyWriteNRUPlayStep marker;
        // Each marker has a new number, so one that arrived earlier is not mistaken for this one.
        // The first Flush of a test sends 1, the second 2. The marker is an ordinary request and
        // shows up in the server's records, which matters to tests that count
        // NotifyWriteNRUPlayStep.
        marker.PlayStep = ++m_Marker;
        client.Facade.SendProtocol(marker);
        ASSERT_TRUE(Pump(client, [&] {
            const auto steps = server.Requests<C2GSProtocolData::NotifyWriteNRUPlayStep>();
            return !steps.empty() && steps.back().PlayStep == m_Marker;
        }));
    }

    /// Hands these server messages to the client as the next frames of its connection to `server`
    /// and runs one frame, which delivers them all.
    static void DeliverTogether(Client& client, const ScriptedGameServer& server,
                                const std::vector<std::shared_ptr<IProtocolData>>& messages) {
        // Continues the server's own numbering: after 4 sent frames, two messages get 5 and 6. The
        // server's count is not moved on, so a later frame of its own would repeat these numbers.
        // The tests that use this helper go on to another server afterwards.
        std::int64_t sequenceNum = server.SentFrames();
        for (const auto& data : messages) {
            VRAX::Engine::NetworkCommon::CMessage frame;
            frame.FromProtocolData(data.get(), {});
            frame.SetSequenceNum(++sequenceNum);
            client.Facade.NetClient().InjectReceivedData(frame.ToArray());
        }
        client.Facade.Update();
    }

    static CRoomOptionsInfo Options(const std::string& region, std::int32_t mapId) {
        CRoomOptionsInfo options;
        options.RoomType = ERoomType::Normal;
        options.RegionCode = region;
        options.PhotonVersion = "2.41";
        options.MaxUserCnt = 8;
        options.MapID = mapId;
        // Region and map come from the caller so that two answers in one test carry different
        // options. Map 3 gives the list 3 and 4.
        options.UsableMapIDList = {mapId, mapId + 1};
        return options;
    }
    // Works for any answer type with RoomID, ServerUrl and RoomOptionsInfo members, so the create,
    // search and random-search answers share one builder.
    template <class Ack>
    static std::shared_ptr<IProtocolData> RoomAnswer(std::int64_t roomId, const std::string& serverUrl,
                                                     const CRoomOptionsInfo& options) {
        auto ack = std::make_shared<Ack>();
        ack->RoomID = roomId;
        ack->ServerUrl = serverUrl;
        ack->RoomOptionsInfo = options;
        return ack;
    }
    static void ExpectSameOptions(const std::optional<CRoomOptionsInfo>& actual,
                                  const CRoomOptionsInfo& expected) {
        // Stops here when there are no options, since the lines below read through the optional.
        // RoomType and PhotonVersion are not compared.
        ASSERT_TRUE(actual.has_value());
        EXPECT_EQ(actual->RegionCode, expected.RegionCode);
        EXPECT_EQ(actual->MapID, expected.MapID);
        EXPECT_EQ(actual->UsableMapIDList, expected.UsableMapIDList);
        EXPECT_EQ(actual->MaxUserCnt, expected.MaxUserCnt);
    }

    // Stands still unless a test advances it. As a fixture member it outlives the servers and
    // clients, which hold its address and are locals of the test body.
    CManualNetClock Clock;
    int m_Marker = 0;
};

TEST_F(NetworkManagerTest, ANewAccountLoginStoresTheIdentityAndRaisesEveryNotice) {
    auto server = MakeServer();
    auto client = MakeClient();
    ConnectAndLogin(*client, *server);

    EXPECT_GE(client->Facade.PID(), 1000);
    // The scripted server derives the key from the PID: account 1000 would get "key-7919000".
    EXPECT_EQ(client->Facade.AccessKey(), "key-" + std::to_string(client->Facade.PID() * 7919));
    EXPECT_EQ(client->Facade.ServerUrl(), server->Url());
    // The whole log is compared, so an extra, missing or reordered notice fails the test.
    const std::vector<std::string> expected{"join", "LoginAck(0)", "NotifyMoneyInfo(0)", "NotifyProfileInfo"};
    EXPECT_EQ(client->Log, expected);
    EXPECT_TRUE(client->ExceptionTexts().empty());
}

TEST_F(NetworkManagerTest, ALoginOverASocketOnTheCallersLoopStartsNoThread) {
    // The test thread runs the socket's loop and the client's frames; only the server has threads.
    const auto threadCount = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        // On Linux this file has a line such as "Threads:" followed by a tab and the count. The
        // label has eight characters, so substr(8) starts at the tab, which stoi skips.
        while (std::getline(status, line))
            if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
        return -1;
    };
    auto server = MakeServer();
    boost::asio::io_context loop;
    // Without a work guard the loop would count as stopped once it ran out of handlers, and later
    // calls to poll would do nothing.
    auto work = boost::asio::make_work_guard(loop);
    auto client = std::make_unique<Client>(Clock, &loop);
    // Taken once the server is up and before Connect, so the threads that the server starts with
    // are in both counts.
    const int threads = threadCount();
    client->Facade.Connect(server->Url());
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!client->Logged("NotifyProfileInfo") && std::chrono::steady_clock::now() < end) {
        // Pump does not poll a loop, so this test runs its own frames: poll lets the socket's
        // ready handlers run without blocking, then Update delivers what they received.
        loop.poll();
        client->Facade.Update();
    }
    ASSERT_TRUE(client->Logged("NotifyProfileInfo")) << "no login on " << server->Url();
    EXPECT_EQ(threadCount(), threads) << "the client started a thread";
    EXPECT_EQ(client->Log,
              (std::vector<std::string>{"join", "LoginAck(0)", "NotifyMoneyInfo(0)", "NotifyProfileInfo"}));
    EXPECT_TRUE(client->ExceptionTexts().empty());
    client.reset();
    // Handlers left over from closing the socket get their turn here, while the loop still exists.
    loop.poll();
}

TEST_F(NetworkManagerTest, ThePingTimerOfASocketOnTheCallersLoopFiresWhenTheDrivenClockPassesIt) {
    // The loop's timers read the test's clock; the server keeps its own threads on the same clock.
    struct DrivenLoopClock {
        explicit DrivenLoopClock(const CManualNetClock& clock) {
            VRAX::Engine::NetworkCommon::DriveLoopClock(&clock);
        }
        // Resetting in a destructor also covers a failed assertion that leaves the test early.
        // Otherwise the loop timers of later tests would read a clock that no longer exists.
        ~DrivenLoopClock() { VRAX::Engine::NetworkCommon::DriveLoopClock(nullptr); }
        DrivenLoopClock(const DrivenLoopClock&) = delete;
        DrivenLoopClock& operator=(const DrivenLoopClock&) = delete;
    };
    auto server = MakeServer();
    boost::asio::io_context loop;
    auto work = boost::asio::make_work_guard(loop);
    // Declared before the client, so the client's timers are made under the driven clock. Locals
    // are destroyed in reverse order, so the client is also gone before the clock is reset, even
    // on an early return.
    const DrivenLoopClock driven(Clock);
    auto client = std::make_unique<Client>(Clock, &loop);
    const auto frames = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            loop.poll();
            client->Facade.Update();
        }
        return done();
    };
    client->Facade.Connect(server->Url());
    ASSERT_TRUE(frames([&] { return client->Logged("NotifyProfileInfo"); }))
        << "no login on " << server->Url();
    const auto& net = client->Facade.NetClient();
    // The steps of 2999 ms and 1 ms below add up to exactly this interval; a changed interval
    // should fail here and not in the later checks.
    ASSERT_EQ(net.PingIntervalSec(), 3);
    const auto before = net.LastSendPingTime();

    Clock.Advance(2999ms);
    // The clock stays 1 ms short of the interval through all these rounds, so a timer that
    // measured real time or frames would have its chance to fire and be caught.
    for (int round = 0; round < 1000; ++round) {
        loop.poll();
        client->Facade.Update();
    }
    EXPECT_EQ(net.LastSendPingTime(), before) << "a ping before its interval";
    Clock.Advance(1ms);
    // One poll is enough, as the timer is now due. No Update follows, so the ping must come from
    // the loop's timer and not from the client's frame. The clock has not moved since, which
    // allows an exact comparison of the times.
    loop.poll();
    EXPECT_EQ(net.LastSendPingTime(), Clock.UtcNow()) << "no ping when the clock passed its interval";
    EXPECT_TRUE(client->ExceptionTexts().empty());
    client.reset();
    loop.poll();
}

TEST_F(NetworkManagerTest, AFailedLoginChangesNoFacadeState) {
    auto server = MakeServer();
    auto client = MakeClient();
    client->LoginPID = 4242;  // an account that the server does not know
    client->LoginAccessKey = "forged";
    client->Facade.Connect(server->Url());
    ASSERT_TRUE(Pump(*client, [&] { return client->Logged("LoginAck(1)"); }));
    // The facade takes over an identity only from a successful login, so both values are still the
    // ones it started with.
    EXPECT_EQ(client->Facade.PID(), 0);
    EXPECT_EQ(client->Facade.AccessKey(), "");
}

// A successful room answer that names the server connected to sends one JoinRoomReq, carrying the
// answer's room and options, before the game flow sees the answer.
TEST_F(NetworkManagerTest, ARoomAnswerOnTheSameServerJoinsTheRoomBeforeItsEvent) {
    struct Case {
        const char* name;
        // The server's address is not known when the table is built, so each case holds a function
        // that makes its answer later.
        std::function<std::shared_ptr<IProtocolData>(const std::string&, const CRoomOptionsInfo&)> answer;
        std::function<void(Client&)> listen;
    };
    const std::vector<Case> cases{
        {"CreateRoomAck",
         [](auto& url, auto& o) { return RoomAnswer<GS2CProtocolData::CreateRoomAck>(71, url, o); },
         [](Client& c) { c.Facade.CreateRoomAckEvent = [&c](const auto&) { c.Log.push_back("answer"); }; }},
        {"SearchRoomAck",
         [](auto& url, auto& o) { return RoomAnswer<GS2CProtocolData::SearchRoomAck>(71, url, o); },
         [](Client& c) { c.Facade.SearchRoomAckEvent = [&c](const auto&) { c.Log.push_back("answer"); }; }},
        {"SearchRandomRoomAck",
         [](auto& url, auto& o) { return RoomAnswer<GS2CProtocolData::SearchRandomRoomAck>(71, url, o); },
         [](Client& c) {
             c.Facade.SearchRandomRoomAckEvent = [&c](const auto&) { c.Log.push_back("answer"); };
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto server = MakeServer();
        auto client = MakeClient();
        ConnectAndLogin(*client, *server);
        const CRoomOptionsInfo options = Options("eu", 3);
        server->SetRoomAnswers({test.answer(server->Url(), options)});
        test.listen(*client);
        // All three cases send this same request and the server returns the scripted answer. What
        // differs is the type of the answer, so that alone must trigger the join.
        C2GSProtocolData::SearchRandomRoomReq search;
        search.RoomOptionsInfo = options;
        client->Facade.SendProtocol(search);
        ASSERT_TRUE(Pump(*client, [&] { return client->Logged("answer"); }));
        // A second JoinRoomReq sent along with the first would reach the server before the marker,
        // so the count of one below is meaningful.
        Flush(*client, *server);
        ASSERT_TRUE(Pump(*client, [&] { return client->Logged("JoinRoomAck(71)"); }));

        const auto joins = server->Requests<C2GSProtocolData::JoinRoomReq>();
        ASSERT_EQ(joins.size(), 1u);
        EXPECT_EQ(joins[0].RoomID, 71);
        ExpectSameOptions(joins[0].RoomOptionsInfo, options);
        const auto answerAt = std::find(client->Log.begin(), client->Log.end(), "answer");
        const auto joinedAt = std::find(client->Log.begin(), client->Log.end(), "JoinRoomAck(71)");
        // The answer's entry must come before the join's result, in line with a join that is sent
        // first and answered over the network later.
        EXPECT_LT(answerAt, joinedAt);
        EXPECT_EQ(client->Facade.RoomID(), 71);
        EXPECT_FALSE(client->Facade.IsChangeServer());
    }
}

TEST_F(NetworkManagerTest, TheJoinLeavesAheadOfWhatTheAnswersEventSends) {
    auto server = MakeServer();
    auto client = MakeClient();
    ConnectAndLogin(*client, *server);
    server->SetRoomAnswers(
        {RoomAnswer<GS2CProtocolData::SearchRandomRoomAck>(9, server->Url(), Options("eu", 1))});
    // Sends from inside the event, the first moment at which the game flow can react to the
    // answer. The facade sends its join before it raises the event, so the join must still be
    // ahead.
    client->Facade.SearchRandomRoomAckEvent = [&](const GS2CProtocolData::SearchRandomRoomAck&) {
        C2GSProtocolData::NotifyWriteTenminRetention retention;
        retention.PlayMinute = 10;
        client->Facade.SendProtocol(retention);
    };
    client->Facade.SendProtocol(C2GSProtocolData::SearchRandomRoomReq{});
    Flush(*client, *server);
    // The marker may have left before the room answer came back, so Flush alone does not show that
    // the event's request has arrived.
    ASSERT_TRUE(Pump(
        *client, [&] { return !server->Requests<C2GSProtocolData::NotifyWriteTenminRetention>().empty(); }));

    const auto ids = server->RequestIds();
    const auto join = std::find(ids.begin(), ids.end(), C2GSProtocol::JoinRoomReq);
    const auto retention = std::find(ids.begin(), ids.end(), C2GSProtocol::NotifyWriteTenminRetention);
    ASSERT_NE(join, ids.end());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), C2GSProtocol::JoinRoomReq), 1);
    EXPECT_LT(join, retention);
}

TEST_F(NetworkManagerTest, ARoomOnAnotherServerMovesThereAndJoinsAfterTheNewLogin) {
    auto first = MakeServer();
    auto second = MakeServer();
    auto client = MakeClient();
    ConnectAndLogin(*client, *first);
    const std::int64_t pid = client->Facade.PID();
    // The second server has its own accounts and must know this identity, or the login after the
    // move would fail. With true as the fourth value the login brings no NotifyProfileInfo, as the
    // expected log shows; the end-of-match test passes false and waits for that notice.
    second->AddAccount({pid, client->Facade.AccessKey(), "Mover", true, 0, 0});
    const CRoomOptionsInfo options = Options("asia", 4);
    first->SetRoomAnswers({RoomAnswer<GS2CProtocolData::SearchRandomRoomAck>(55, second->Url(), options)});
    // Removes the entries of the first login, so the log compared below holds the move alone.
    client->Log.clear();

    client->Facade.SendProtocol(C2GSProtocolData::SearchRandomRoomReq{});
    ASSERT_TRUE(Pump(*client, [&] { return client->Logged("JoinRoomAck(55)"); }));

    // The old connection is left before the new one is joined, and the room is joined only after
    // the new login has succeeded.
    const std::vector<std::string> expected{"leave(change)", "join", "LoginAck(0)", "NotifyMoneyInfo(0)",
                                            "JoinRoomAck(55)"};
    EXPECT_EQ(client->Log, expected);
    EXPECT_TRUE(first->Requests<C2GSProtocolData::JoinRoomReq>().empty());
    const auto joins = second->Requests<C2GSProtocolData::JoinRoomReq>();
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].RoomID, 55);
    ExpectSameOptions(joins[0].RoomOptionsInfo, options);
    // The identity received from the first server is used again; a login with PID 0 would have
    // asked for a new account.
    EXPECT_EQ(second->Requests<C2GSProtocolData::LoginReq>().at(0).PID, pid);
    EXPECT_EQ(client->Facade.ServerUrl(), second->Url());
    EXPECT_FALSE(client->Facade.IsChangeServer());
    EXPECT_EQ(client->Facade.NetClient().State(), ENetClientState::Connected);
}

// Two answers delivered in one frame, so that the second arrives while the first one's move is
// under way: they are written into the client's receive path with the numbers the server would give.
TEST_F(NetworkManagerTest, ASecondAnswerDuringAChangeStartsNoSecondChangeButNamesTheRoom) {
    auto first = MakeServer();
    auto second = MakeServer();
    auto third = MakeServer();
    auto client = MakeClient();
    ConnectAndLogin(*client, *first);
    second->AddAccount({client->Facade.PID(), client->Facade.AccessKey(), "Mover", false, 0, 0});
    const CRoomOptionsInfo later = Options("us", 8);

    // The first answer starts the move to `second`. The later one cannot redirect it to `third`,
    // but it does replace the remembered room and options, so room 2 is joined on `second`.
    DeliverTogether(*client, *first,
                    {RoomAnswer<GS2CProtocolData::SearchRandomRoomAck>(1, second->Url(), Options("eu", 2)),
                     RoomAnswer<GS2CProtocolData::CreateRoomAck>(2, third->Url(), later)});
    // Checked straight after the single frame, while the move is still under way and before Pump
    // lets it finish.
    EXPECT_TRUE(client->Facade.IsChangeServer());
    EXPECT_EQ(client->Facade.ServerUrl(), second->Url());
    EXPECT_EQ(client->Facade.RoomID(), 2);
    ASSERT_TRUE(Pump(*client, [&] { return client->Logged("JoinRoomAck(2)"); }));

    // No connection at all may reach the server named by the second answer.
    EXPECT_EQ(third->Sessions(), 0);
    const auto joins = second->Requests<C2GSProtocolData::JoinRoomReq>();
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].RoomID, 2);
    ExpectSameOptions(joins[0].RoomOptionsInfo, later);
    EXPECT_EQ(std::count(client->Log.begin(), client->Log.end(), "leave(change)"), 1);
}

TEST_F(NetworkManagerTest, AfterTheEndOfAMatchANewLoginJoinsNoRoom) {
    auto first = MakeServer();
    auto second = MakeServer();
    auto client = MakeClient();
    ConnectAndLogin(*client, *first);
    second->AddAccount({client->Facade.PID(), client->Facade.AccessKey(), "Mover", false, 0, 0});
    bool ended = false;
    client->Facade.NotifyEndGameEvent = [&](const GS2CProtocolData::NotifyEndGame&) {
        ended = true;
        // Checked inside the event, because a handler that looks for a new room must already find
        // the old one gone.
        EXPECT_EQ(client->Facade.RoomID(), 0) << "the room is forgotten before the event";
        EXPECT_FALSE(client->Facade.RoomOptionsInfo().has_value());
    };
    client->Log.clear();
    // The answer starts a move; the end of the match arrives before the old connection closes.
    DeliverTogether(*client, *first,
                    {RoomAnswer<GS2CProtocolData::SearchRandomRoomAck>(77, second->Url(), Options("eu", 2)),
                     std::make_shared<GS2CProtocolData::NotifyEndGame>()});
    // The end of the match does not call off the move. The client still logs in on the second
    // server, but with no room remembered there is nothing to join.
    ASSERT_TRUE(Pump(*client, [&] { return client->Logged("NotifyProfileInfo"); }));
    // A join sent after the login would arrive ahead of this marker, so the empty list below shows
    // that none was sent.
    Flush(*client, *second);

    EXPECT_TRUE(ended);
    EXPECT_EQ(second->Requests<C2GSProtocolData::LoginReq>().size(), 1u);
    EXPECT_TRUE(second->Requests<C2GSProtocolData::JoinRoomReq>().empty());
    EXPECT_TRUE(first->Requests<C2GSProtocolData::JoinRoomReq>().empty());
    EXPECT_FALSE(client->Facade.IsChangeServer());
}

// Only the client's requests, 10000 to 10999, leave through SendProtocol.
TEST_F(NetworkManagerTest, SendProtocolPassesOnlyTheClientsRequests) {
    auto server = MakeServer();
    auto client = MakeClient();
    ConnectAndLogin(*client, *server);

    VRAX::Engine::NetworkCommon::C2SSystemProtocolData::CAuthReq auth;
    client->Facade.SendProtocol(auth);                                        // 100
    client->Facade.SendProtocol(GS2CProtocolData::LoginAck{});                // 11000
    client->Facade.SendProtocol(GS2CProtocolData::PlayRoomAck{});             // 11032
    client->Facade.SendProtocol(C2GSProtocolData::PlayRoomReq{});             // 10022
    client->Facade.SendProtocol(C2GSProtocolData::NotifyWriteNRUPlayStep{});  // 10024
    // A message that is held back gives no sign of it, so the test sends one that does get through
    // and looks at what arrived before it.
    Flush(*client, *server);

    const auto frames = server->FrameIds();
    const auto count = [&](VRAX::Engine::NetworkCommon::EProtocolID id) {
        return std::count(frames.begin(), frames.end(), id);
    };
    // Connecting sends one AuthReq by itself, so a count of 2 would mean that the one given to
    // SendProtocol had left too.
    EXPECT_EQ(count(VRAX::Engine::NetworkCommon::C2SSystemProtocol::AuthReq), 1)
        << "only the handshake's own";
    EXPECT_EQ(count(GS2CProtocol::LoginAck), 0);
    EXPECT_EQ(count(GS2CProtocol::PlayRoomAck), 0);
    EXPECT_EQ(count(C2GSProtocol::PlayRoomReq), 1);
    // One comes from the line above and one is the marker sent by Flush.
    EXPECT_EQ(count(C2GSProtocol::NotifyWriteNRUPlayStep), 2);
}

TEST_F(NetworkManagerTest, AnUnknownMessageIsReportedAndLaterMessagesArrive) {
    auto server = MakeServer();
    auto client = MakeClient();
    ConnectAndLogin(*client, *server);

    // Sent ahead of the money notice on the same connection. Messages are delivered in order, so
    // once the amount 321 is logged, the unknown one has been dealt with and its report is in the
    // list.
    server->SendToLoggedIn(UnknownNotice{});
    GS2CProtocolData::NotifyMoneyInfo money;
    money.Gold = 321;
    server->SendToLoggedIn(money);
    ASSERT_TRUE(Pump(*client, [&] { return client->Logged("NotifyMoneyInfo(321)"); }));
    EXPECT_EQ(client->ExceptionTexts(), std::vector<std::string>{"Invalid protocol:11500"});
}

// A failing handler of the game flow is reported, whatever it throws, and delivery goes on.
TEST_F(NetworkManagerTest, AFailingEventHandlerIsReportedAndDeliveryGoesOn) {
    struct Case {
        const char* name;
        // The second case throws an int, which a handler for std::exception would not catch. It
        // must still be reported, with a fixed text in place of a message.
        std::function<void()> fail;
        const char* report;
    };
    const std::vector<Case> cases{
        {"standard failure", [] { throw std::runtime_error("boom"); },
         "An occurred exception: boom\r\n   at CNetworkManager.OnNotifyMoneyInfo"},
        {"other failure", [] { throw 42; },
         "An occurred exception: an unknown failure\r\n   at CNetworkManager.OnNotifyMoneyInfo"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto server = MakeServer();
        auto client = MakeClient();
        ConnectAndLogin(*client, *server);
        std::vector<std::int64_t> seen;
        // Replaces the client's own handler only after the login, so the login's notice with an
        // amount of 0 does not appear in `seen`.
        client->Facade.NotifyMoneyInfoEvent = [&](const GS2CProtocolData::NotifyMoneyInfo& money) {
            seen.push_back(money.Gold);
            // The amount is recorded before the throw, so `seen` shows both that the first notice
            // was delivered and that the second followed the failure.
            if (money.Gold == 1) test.fail();
        };
        for (std::int64_t gold : {1, 2}) {
            GS2CProtocolData::NotifyMoneyInfo money;
            money.Gold = gold;
            server->SendToLoggedIn(money);
        }
        ASSERT_TRUE(Pump(*client, [&] { return seen.size() == 2; }));
        EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2}));
        // Exactly one report is expected, for the amount 1; it names the facade method in which
        // the handler failed.
        EXPECT_EQ(client->ExceptionTexts(), std::vector<std::string>{test.report});
    }
}

TEST_F(NetworkManagerTest, OnlySecureOrLocalAddressesAreAllowed) {
    // A wss address may name any host, while plain ws is accepted only for localhost, ::1 and
    // numeric addresses starting with 127. The host "127.evil.example" begins like a loopback
    // address but is a name, so comparing the first characters is not enough.
    const std::vector<std::pair<std::string, bool>> cases{
        {"ws://127.0.0.1:9000/", true},
        {"ws://127.1.2.3:9000/", true},
        {"ws://localhost:9000/", true},
        {"ws://[::1]:9000/", true},
        {"wss://game.example:443/", true},
        {"wss://10.0.0.2/", true},
        {"ws://game.example:9000/", false},
        {"ws://10.0.0.2:9000/", false},
        {"ws://127.evil.example/", false},
        {"http://127.0.0.1/", false},
        {"", false},
        {"ws://", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(CNetworkManager::IsAllowedServerUrl(url), allowed) << url;

    auto client = MakeClient();
    // The refusal comes before any connection starts: the address is not stored and the state
    // stays at None.
    client->Facade.Connect("ws://game.example:9000/");
    EXPECT_TRUE(client->HasException("Refused game-server address"));
    EXPECT_EQ(client->Facade.ServerUrl(), "");
    EXPECT_EQ(client->Facade.NetClient().State(), ENetClientState::None);
}

TEST_F(NetworkManagerTest, ARoomAnswerNamingAPlainRemoteAddressStartsNoMove) {
    auto server = MakeServer();
    auto client = MakeClient();
    ConnectAndLogin(*client, *server);
    bool answered = false;
    client->Facade.SearchRandomRoomAckEvent = [&](const auto&) { answered = true; };
    server->SetRoomAnswers(
        {RoomAnswer<GS2CProtocolData::SearchRandomRoomAck>(5, "ws://game.example:9000/", Options("eu", 1))});

    client->Facade.SendProtocol(C2GSProtocolData::SearchRandomRoomReq{});
    // The event is raised although the address is refused, so the game flow still learns of the
    // answer.
    ASSERT_TRUE(Pump(*client, [&] { return answered; }));
    Flush(*client, *server);

    EXPECT_TRUE(client->HasException("Refused game-server address \"ws://game.example:9000/\""));
    EXPECT_FALSE(client->Facade.IsChangeServer());
    // The refusal must not cost the client its present connection, so both the address and the
    // state stay as they were.
    EXPECT_EQ(client->Facade.ServerUrl(), server->Url());
    EXPECT_EQ(client->Facade.NetClient().State(), ENetClientState::Connected);
}

TEST_F(NetworkManagerTest, AMoveToAServerThatCannotBeReachedEndsAsAPlainLoss) {
    auto server = MakeServer();
    std::string deadUrl;
    {
        // Creates a server only to learn its address. It is destroyed at the end of the scope, so
        // nothing listens there when the client tries to move.
        auto gone = MakeServer();
        deadUrl = gone->Url();
    }
    auto client = MakeClient();
    ConnectAndLogin(*client, *server);
    server->SetRoomAnswers({RoomAnswer<GS2CProtocolData::SearchRandomRoomAck>(5, deadUrl, Options("eu", 1))});
    client->Log.clear();

    client->Facade.SendProtocol(C2GSProtocolData::SearchRandomRoomReq{});
    // Waits for the exact entry "leave"; the "leave(change)" that is logged first does not end the
    // wait.
    ASSERT_TRUE(Pump(*client, [&] { return client->Logged("leave"); }));
    // A further attempt to connect or a repeated notice would show up in the log during these
    // extra frames.
    PumpFor(*client, 200ms);

    // The old connection is left as part of the move. When the new one fails, the move is over, so
    // the second entry is a plain loss and the address is forgotten.
    EXPECT_EQ(client->Log, (std::vector<std::string>{"leave(change)", "leave"}));
    EXPECT_FALSE(client->Facade.IsChangeServer());
    EXPECT_EQ(client->Facade.ServerUrl(), "");
    EXPECT_EQ(client->Facade.NetClient().State(), ENetClientState::Closed);
}

TEST_F(NetworkManagerTest, ADuplicateLoginRejectsTheOlderClientWithItsReason) {
    auto server = MakeServer();
    auto older = MakeClient();
    auto newer = MakeClient();
    ConnectAndLogin(*older, *server);
    // The same account logs in from a second client, which makes the server reject the connection
    // that was there first.
    newer->LoginPID = older->Facade.PID();
    newer->LoginAccessKey = older->Facade.AccessKey();
    newer->Facade.Connect(server->Url());

    // Both clients need frames: the newer one to log in, the older one to receive its rejection
    // and then close.
    ASSERT_TRUE(Pump({older.get(), newer.get()},
                     [&] { return older->Logged("leave") && newer->Logged("NotifyProfileInfo"); }));
    const auto rejected = std::find_if(older->Log.begin(), older->Log.end(), [](const std::string& e) {
        // Compares only the beginning, because the entry goes on with a detail text that this test
        // does not fix.
        return e.rfind("reject(DuplicateLogin", 0) == 0;
    });
    ASSERT_NE(rejected, older->Log.end());
    // The reason is reported first and the loss of the connection last, so the game flow knows the
    // cause when it handles the leave.
    EXPECT_EQ(older->Log.back(), "leave");
    EXPECT_EQ(older->Facade.ServerUrl(), "") << "a plain loss forgets the address";
    EXPECT_EQ(newer->Facade.PID(), older->Facade.PID());
}

TEST_F(NetworkManagerTest, TheItemCheatSendsItsParametersAsTexts) {
    auto server = MakeServer();
    auto client = MakeClient();
    ConnectAndLogin(*client, *server);
    // Each argument travels as text: the item type by its name, the numbers in decimal and the
    // flag as "True" with a capital letter.
    client->Facade.CheatCommandReceiveItem(EItemType::Skill, 7, 3, true);
    Flush(*client, *server);

    const auto cheats = server->Requests<C2GSProtocolData::CheatCommandReq>();
    ASSERT_EQ(cheats.size(), 1u);
    EXPECT_EQ(cheats[0].Command, ECheatCommand::ReceiveItem);
    // Copying the entries into a list makes their order part of the comparison, not just their
    // keys and values.
    std::vector<std::pair<ECheatKey, std::string>> parameters(cheats[0].Parameters.begin(),
                                                              cheats[0].Parameters.end());
    const std::vector<std::pair<ECheatKey, std::string>> expected{{ECheatKey::ItemType, "Skill"},
                                                                  {ECheatKey::ItemID, "7"},
                                                                  {ECheatKey::ItemAmount, "3"},
                                                                  {ECheatKey::IsGiftBox, "True"}};
    EXPECT_EQ(parameters, expected);
}

TEST_F(NetworkManagerTest, ClearForgetsTheIdentityTheRoomAndTheAddress) {
    auto server = MakeServer();
    auto client = MakeClient();
    ConnectAndLogin(*client, *server);
    // Joins a room first so that Clear has a room, options and an address to forget, along with
    // the identity.
    server->SetRoomAnswers(
        {RoomAnswer<GS2CProtocolData::CreateRoomAck>(12, server->Url(), Options("eu", 1))});
    client->Facade.SendProtocol(C2GSProtocolData::CreateRoomReq{});
    ASSERT_TRUE(Pump(*client, [&] { return client->Logged("JoinRoomAck(12)"); }));
    // Makes sure the room was really set, so that the zero checked after Clear is not simply the
    // starting value.
    ASSERT_EQ(client->Facade.RoomID(), 12);

    client->Facade.Clear();
    EXPECT_EQ(client->Facade.PID(), 0);
    EXPECT_EQ(client->Facade.AccessKey(), "");
    EXPECT_EQ(client->Facade.RoomID(), 0);
    EXPECT_FALSE(client->Facade.RoomOptionsInfo().has_value());
    EXPECT_EQ(client->Facade.ServerUrl(), "");
}

}  // namespace
