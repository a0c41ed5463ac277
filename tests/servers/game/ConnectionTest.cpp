// Losses, resumes, new sessions, rejections, silence and closing, against the local server.

#include <filesystem>

#include <boost/asio/ip/tcp.hpp>
#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/S2CSystemProtocolData.h"

#include "servers/resource/CTestCertificateAuthority.h"
#include "tests/servers/game/LoopbackFixture.h"

namespace link_test {
namespace {

// Runs a real client against a local server through the life of a connection and checks the events
// the owner sees, the frames the server captured and the numbers they carry. Two kinds of time are
// in play: sockets need real time, so tests pump the client until something shows, while timeouts,
// resends and pings follow Clock, which moves only when a test advances it. A test therefore waits
// for the state or frame that starts a timer before it moves the clock. The helpers at the top
// decode captured client frames, so that a test can compare the fields of a handshake request or a
// ping.
std::unique_ptr<C2SSystemProtocolData::CAuthReq> AuthReqOf(const CMessage& frame) {
    auto data = CBinaryConverter::Deserialize(frame.PlainData({}),
                                              CPreparedType::Prepare<C2SSystemProtocolData::CAuthReq>());
    return std::unique_ptr<C2SSystemProtocolData::CAuthReq>(
        dynamic_cast<C2SSystemProtocolData::CAuthReq*>(data.release()));
}

// Reads the payload only; a test that cares about the sequence number takes it from the frame
// itself.
std::unique_ptr<C2SSystemProtocolData::CNotifyPingInfo> PingOf(const CMessage& frame) {
    auto data = CBinaryConverter::Deserialize(
        frame.PlainData({}), CPreparedType::Prepare<C2SSystemProtocolData::CNotifyPingInfo>());
    return std::unique_ptr<C2SSystemProtocolData::CNotifyPingInfo>(
        dynamic_cast<C2SSystemProtocolData::CNotifyPingInfo*>(data.release()));
}

TEST_F(Loopback, AnOwnerHoldingTheInterfaceConnectsExchangesAndCloses) {
    StartServer();
    EchoBack = true;
    Client = std::make_unique<CNetClient>(InitializeLinkRegistry(), true, true, ECryptographicKeySize::KS256,
                                          Clock);
    // From here on the test uses only the interface, so whatever an owner needs has to be
    // reachable through it.
    VRAX::Engine::NetClient::INetClient& net = *Client;
    EXPECT_EQ(net.State(), ENetClientState::None);
    EXPECT_TRUE(net.EnablePingTimer());
    EXPECT_TRUE(net.CryptoSharedKey().empty());
    std::vector<std::string> events;
    std::vector<std::int32_t> echoed;
    // The handlers are in place before Connect, so the join cannot be missed.
    net.JoinServerHandler = [&] { events.emplace_back("join"); };
    net.LeaveServerHandler = [&] { events.emplace_back("leave"); };
    net.RecvMessageHandler = [&](const IMessage& message) {
        // The key is asked for at each message rather than kept, because it is empty until the
        // handshake has made one.
        auto data = message.ToProtocolData(*InitializeLinkRegistry(), net.CryptoSharedKey());
        if (auto* echo = dynamic_cast<EchoMessage*>(data.get())) echoed.push_back(echo->Index);
    };
    // Updates the client once a round, since state changes and events reach the owner through
    // Update. The limit of 10 s is real time: a connection that hangs fails the test instead of
    // blocking it.
    const auto pump = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            net.Update();
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    };

    net.Connect(Server->Url());
    ASSERT_TRUE(pump([&] { return net.State() == ENetClientState::Connected; }));
    EXPECT_NE(net.PeerID(), EPeerID::None);
    EXPECT_FALSE(net.SessionID().empty());
    // Other tests advance the clock by 3 s to bring on one ping, which rests on this interval.
    EXPECT_EQ(net.PingIntervalSec(), 3);
    EXPECT_FALSE(net.CryptoSharedKey().empty());
    EchoMessage echo;
    echo.Index = 42;
    net.SendProtocol(echo);
    ASSERT_TRUE(pump([&] { return !echoed.empty(); }));
    EXPECT_EQ(echoed, (std::vector<std::int32_t>{42}));

    net.Close(false);
    ASSERT_TRUE(pump([&] { return net.State() == ENetClientState::Closed; }));
    EXPECT_EQ(events, (std::vector<std::string>{"join", "leave"}));
}

TEST_F(Loopback, NoHandshakeAnswerClosesFiveSecondsAfterTheOpen) {
    StartServer();
    // The answer is held back for far longer than the client waits, so the client's own limit must
    // end the attempt.
    Server->SetFaults({.AuthAckDelayMs = 60'000});
    MakeClient();
    Client->Connect(Server->Url());
    // The five seconds run from the open, so the clock may not move before the client has reached
    // this state.
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::FirstConnect; }));
    Clock.Advance(4900ms);
    // Real time for a close that comes too early to show itself; 4900 ms have passed, and the next
    // 100 ms complete the 5000.
    PumpFor(30ms);
    EXPECT_EQ(Client->State(), ENetClientState::FirstConnect);
    Clock.Advance(100ms);
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::Closed; }));
    PumpFor(30ms);
    // A connection that never joined has no join or offline to report, only the leave.
    EXPECT_EQ(Events, std::vector<std::string>{"leave"});
}

TEST_F(Loopback, ALossResumesTheSessionWithItsNumbersAndResends) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    const EPeerID peer = Client->PeerID();
    const std::string session = Client->SessionID();
    // The server takes the echoes but does not confirm them, so the client has to keep both for a
    // resend.
    Server->SetFaults({.WithholdConfirmations = true});
    SendEcho(1);
    SendEcho(2);
    // Both must have arrived before the socket is killed; otherwise the later copies could be
    // first deliveries and would prove nothing about resending.
    ASSERT_TRUE(Pump([&] { return ServerIndices().size() == 2; }));

    Server->KillSocket(peer);
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::ReConnecting; }));
    EXPECT_EQ(Events, (std::vector<std::string>{"join", "offline"}));
    // Sent while the connection is down: waits, and leaves after the resume. The server's own frames
    // of that time are kept for the client too.
    SendEcho(3);
    for (int index : {10, 11}) {
        EchoMessage echo;
        echo.Index = index;
        Server->Send(peer, echo);
    }

    // 1900 ms leave the client waiting and 100 ms more reach the 2 s at which it tries again.
    Clock.Advance(1900ms);
    PumpFor(30ms);
    EXPECT_EQ(Client->State(), ENetClientState::ReConnecting) << "the attempt waits 2 s";
    Clock.Advance(100ms);
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::Connected; }));
    EXPECT_EQ(Events.back(), "online");
    // Same peer and session, and an online event instead of a second join: the old session goes
    // on.
    EXPECT_EQ(Client->PeerID(), peer);
    EXPECT_EQ(Client->SessionID(), session);
    // The last handshake request is the one of the reconnect; it names the old peer and session,
    // by which the server finds what to resume.
    auto request = AuthReqOf(*ServerFrames(C2SSystemProtocol::AuthReq).back());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->PrevPeerID, peer);
    EXPECT_EQ(request->PrevSessionID, session);

    ASSERT_TRUE(Pump([&] { return ClientIndices().size() == 2; }));
    EXPECT_EQ(ClientIndices(), (std::vector<std::int32_t>{10, 11}));
    // The unconfirmed 1 and 2 are resent (due 500 ms after the loss restarted their counts).
    auto copiesOfOne = [&] {
        const auto frames = ServerFrames(LinkDefiner::Echo);
        return std::count_if(frames.begin(), frames.end(),
                             [](const auto& f) { return f->SequenceNum() == 1; });
    };
    Clock.Advance(1s);
    ASSERT_TRUE(Pump([&] { return copiesOfOne() >= 2; }));
    // With confirmations flowing again the client can let go of what it holds.
    Server->SetFaults({});
    // The clock moves 200 ms at each check, because confirmations and resends wait for it;
    // standing still, the count of unconfirmed messages might never reach zero.
    ASSERT_TRUE(Pump([&] {
        Clock.Advance(200ms);
        return Client->SendingMessageCount() == 0 && ServerIndices().size() == 3;
    }));
    // The repeated copies of 1 and 2 were not delivered twice, and 3, sent while offline, comes
    // after them.
    EXPECT_EQ(ServerIndices(), (std::vector<std::int32_t>{1, 2, 3}));
    std::vector<std::int64_t> numbers;
    for (const auto& frame : ServerFrames(LinkDefiner::Echo))
        numbers.push_back(frame->SequenceNum());
    // Echo 3 must carry number 3. Had the resume started the numbering again, it would carry 1 and
    // the highest number would be 2.
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 3)
        << "numbering continues across the resume";
    EXPECT_GE(std::count(numbers.begin(), numbers.end(), 1), 2) << "sent, then resent after the resume";
    EXPECT_EQ(ServerEvents(), (std::vector<std::string>{"joined", "lost", "resumed"}));
}

TEST_F(Loopback, TheSpentBudgetClosesAndTheNextConnectStartsAtOne) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    SendEcho(1);
    SendEcho(2);
    ASSERT_TRUE(Pump([&] { return ServerIndices().size() == 2; }));
    // With no server left to answer, each attempt to reconnect fails until the client gives up.
    Server->Stop();
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::ReConnecting; }));
    // The clock moves in steps of a second with real time between them, so that an attempt can
    // start and fail before the next one is due. A single jump would not give the attempts their
    // turn.
    for (int second = 0; second < 10 && Client->State() != ENetClientState::Closed; ++second) {
        Clock.Advance(1s);
        PumpFor(20ms);
    }
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::Closed; }));
    EXPECT_EQ(Events, (std::vector<std::string>{"join", "offline", "leave"}));
    // Peer and session are forgotten, so the next connect cannot be taken for a resume.
    EXPECT_EQ(Client->PeerID(), EPeerID::None);
    EXPECT_TRUE(Client->SessionID().empty());

    StartServer();
    ConnectAndJoin();
    SendEcho(3);
    ASSERT_TRUE(WaitServerFrames(LinkDefiner::Echo, 1));
    // Echo 3 is the third the client sends but the first of this session, so its number is 1.
    EXPECT_EQ(ServerFrames(LinkDefiner::Echo).back()->SequenceNum(), 1);
}

TEST_F(Loopback, ANewSessionOnReconnectStartsBothNumberingsAgain) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    const EPeerID peer = Client->PeerID();
    // Numbers 1 to 3 are used up in both directions, so that a numbering that wrongly went on
    // would show as 4.
    for (int i = 1; i <= 3; ++i) {
        SendEcho(i);
        EchoMessage echo;
        echo.Index = 100 + i;
        Server->Send(peer, echo);
    }
    ASSERT_TRUE(Pump([&] { return ServerIndices().size() == 3 && ClientIndices().size() == 3; }));

    Server->KillSocket(peer);
    // With the session gone as well as the socket, the server cannot resume it and has to open a
    // new one.
    Server->DropSession(peer);
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::ReConnecting; }));
    SendEcho(99);  // a request of the old session: not replayed into the new one
    Clock.Advance(2s);
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::Connected; }));
    // The second join, where a resume would report online, tells the owner that state tied to the
    // old session is gone.
    EXPECT_EQ(Events, (std::vector<std::string>{"join", "offline", "join"}));
    EXPECT_NE(Client->PeerID(), peer);

    SendEcho(4);
    // The server has to be addressed by the new peer, which is known only after the reconnect.
    const EPeerID fresh = Client->PeerID();
    EchoMessage echo;
    echo.Index = 104;
    Server->Send(fresh, echo);
    // That 104 arrives shows that the client restarted its receiving side too: a client still
    // expecting number 4 would not accept the new session's 1 as new.
    ASSERT_TRUE(Pump([&] { return ServerIndices().size() == 4 && ClientIndices().size() == 4; }));
    EXPECT_EQ(ServerIndices(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(ServerFrames(LinkDefiner::Echo).back()->SequenceNum(), 1);
    EXPECT_EQ(ClientIndices(), (std::vector<std::int32_t>{101, 102, 103, 104}));
}

TEST_F(Loopback, ARejectionFollowedByACloseIsReportedAsARejection) {
    // Without a delay the close follows right behind the notice, so the client may find both
    // waiting in one frame and must still handle the notice first.
    StartServer([](auto& settings) { settings.RejectCloseDelayMs = 0; });
    MakeClient();
    ConnectAndJoin();
    Server->Reject(Client->PeerID(), ERejectReason::DuplicateLogin, "signed in elsewhere");
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::Closed; }));
    PumpFor(30ms);
    EXPECT_EQ(Events, (std::vector<std::string>{"join", "reject", "leave"}));
    // The reason outlives the connection, so an owner can still read it after the leave.
    EXPECT_EQ(Client->RejectReason(), ERejectReason::DuplicateLogin);
    EXPECT_EQ(Client->DetailRejectReason(), "signed in elsewhere");
}

TEST_F(Loopback, ASecondLoginOfThePlayerRejectsTheOlderSession) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    Server->BindPID(Client->PeerID(), 42);

    // The fixture's Pump drives only Client, so each wait below updates this one in its own
    // condition.
    CNetClient second(InitializeLinkRegistry(), true, true, ECryptographicKeySize::KS256, Clock);
    second.Connect(Server->Url());
    ASSERT_TRUE(Pump([&] {
        second.Update();
        return second.State() == ENetClientState::Connected;
    }));
    // Binding the same player to a second peer is what triggers the rejection of the first.
    Server->BindPID(second.PeerID(), 42);
    Clock.Advance(1s);  // the rejected socket closes a second after the notice
    ASSERT_TRUE(Pump([&] {
        second.Update();
        return Client->State() == ENetClientState::Closed;
    }));
    EXPECT_EQ(Events, (std::vector<std::string>{"join", "reject", "leave"}));
    EXPECT_EQ(Client->RejectReason(), ERejectReason::DuplicateLogin);
    // The newer login wins and must not be harmed by the older one's end.
    EXPECT_EQ(second.State(), ENetClientState::Connected);
}

TEST_F(Loopback, TwoIntervalsWithoutAPongGoOffline) {
    StartServer();
    // The pings still arrive and can be counted; only their answers are missing.
    Server->SetFaults({.WithholdPongs = true});
    MakeClient();
    ConnectAndJoin();
    const DateTime joined = Clock.UtcNow();
    for (int step = 0; step < 2; ++step) {
        // Taken before the clock moves, so that the wait below is for the ping of this step and
        // not for an earlier one.
        const std::size_t pings = ServerFrames(C2SSystemProtocol::NotifyPingInfo).size();
        Clock.Advance(3s);
        // The ping must be out before the next 3 s pass, or the two intervals could run together
        // into one tick.
        ASSERT_TRUE(WaitServerFrames(C2SSystemProtocol::NotifyPingInfo, pings + 1));
    }
    ASSERT_TRUE(Pump([&] { return Client->State() != ENetClientState::Connected; }));
    EXPECT_EQ(Events, (std::vector<std::string>{"join", "offline"}));
    ASSERT_FALSE(Infos.empty());
    // The text pins both times: the last ping left at 6000 ms, two intervals of 3 s after the
    // join, while the server time was last set at the join itself, as no pong has come since.
    const std::string expected = "Forced Offline By Ping - LastSendPingTime(" +
                                 FormatDateTime(AddMilliseconds(joined, 6000)) + ") UpdateServerTime(" +
                                 FormatDateTime(joined) + ")";
    EXPECT_NE(Infos.back().find(expected), std::string::npos) << Infos.back();
}

TEST_F(Loopback, PingsReportTheSamplerAndPongsSetTheServerTime) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    Clock.Advance(3s);
    ASSERT_TRUE(WaitServerFrames(C2SSystemProtocol::NotifyPingInfo, 1));
    auto ping = PingOf(*ServerFrames(C2SSystemProtocol::NotifyPingInfo).front());
    ASSERT_TRUE(ping);
    // The first ping leaves before there has been a pong to measure, so its figures are zero.
    EXPECT_EQ(ping->LastLatencyMs, 0);
    EXPECT_EQ(ping->AvgLatencyMs, 0);
    EXPECT_EQ(ping->LatencyStddevMs, 0);
    // Exact equality holds because the clock stands still between the advance and this check.
    EXPECT_EQ(ping->PingSendTime, Clock.UtcNow());
    // Pings stay outside the numbering, so they take no number from the messages that are
    // confirmed and resent.
    EXPECT_EQ(ServerFrames(C2SSystemProtocol::NotifyPingInfo).front()->SequenceNum(),
              CMessage::UnsequencedNum);

    // A pong 81 ms after its ping: the server time is the pong's plus half the round trip, 41 ms.
    S2CSystemProtocolData::CNotifyPongInfo pong;
    pong.ServerTime = AddMilliseconds(Clock.UtcNow(), 5000);
    // Dated 81 ms back, so the client measures a round trip of 81 ms although the clock has not
    // moved. Half of it is 40.5, which is rounded up to 41.
    pong.PingSentTime = AddMilliseconds(Clock.UtcNow(), -81);
    Server->SendRaw(Client->PeerID(), RawFrame(CMessage::UnsequencedNum, pong));
    // The server's own pong for the first ping may arrive earlier with another latency; waiting
    // for 81 makes sure this one has been handled.
    ASSERT_TRUE(Pump([&] { return Client->LastLatencyMs() == 81; }));
    EXPECT_EQ(Client->ServerTime(), AddMilliseconds(pong.ServerTime, 41));
    Clock.Advance(250ms);
    // Between pongs the server time runs on with the local clock: 41 + 250 = 291 ms past the
    // pong's time.
    EXPECT_EQ(Client->ServerTime(), AddMilliseconds(pong.ServerTime, 291));
}

// The ping timer's first tick falls in the frame that handles the handshake, before the state is
// Connected. However quickly the next frames follow, no connection pings before one interval has
// passed, and each pings once it has.
TEST_F(Loopback, TheFirstPingOfEveryConnectionLeavesOneIntervalAfterTheHandshake) {
    StartServer();
    // Repeated because the order of the handshake and the timer's first tick depends on thread
    // timing, and one good run would prove little.
    for (int connection = 0; connection < 20; ++connection) {
        MakeClient();
        // The server keeps the frames of earlier connections, so each round compares with the
        // counts at its start.
        const std::size_t pingsBefore = ServerFrames(C2SSystemProtocol::NotifyPingInfo).size();
        const std::size_t echoesBefore = ServerFrames(LinkDefiner::Echo).size();
        Client->Connect(Server->Url());
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Updates without a pause, so that the next frames follow the handshake as closely as they
        // can.
        while (Client->State() != ENetClientState::Connected && std::chrono::steady_clock::now() < deadline)
            Client->Update();
        ASSERT_EQ(Client->State(), ENetClientState::Connected) << connection;
        // The clock has not moved since the handshake, so however many frames pass, no ping is
        // due.
        for (int frame = 0; frame < 200; ++frame)
            Client->Update();
        // Frames leave in order on the one socket: once this echo is in, a ping sent before it is too.
        SendEcho(connection);
        ASSERT_TRUE(WaitServerFrames(LinkDefiner::Echo, echoesBefore + 1)) << connection;
        EXPECT_EQ(ServerFrames(C2SSystemProtocol::NotifyPingInfo).size(), pingsBefore) << connection;

        Clock.Advance(3s);
        // Exactly one interval after the handshake the ping must come; this rules out a fix of the
        // early ping that merely loses the first one.
        ASSERT_TRUE(WaitServerFrames(C2SSystemProtocol::NotifyPingInfo, pingsBefore + 1)) << connection;
        EXPECT_EQ(PingOf(*ServerFrames(C2SSystemProtocol::NotifyPingInfo).back())->PingSendTime,
                  Clock.UtcNow());
    }
}

// A connection has one thread of its own: the pings and the receipt confirmations run on the
// socket's thread, and the thread is gone once the connection is closed.
TEST_F(Loopback, AConnectionRunsItsTimersOnItsSocketThread) {
    // On Linux this directory has one entry for each thread of the process, so the count also
    // includes the server's and the test's own.
    auto threads = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
            ++count;
        return count;
    };
    StartServer();
    MakeClient();
    // Counted with server and client already in place, so that what is added later belongs to the
    // connection.
    const std::size_t before = threads();
    ConnectAndJoin();
    EchoMessage echo;
    echo.Index = 1;
    Server->Send(Client->PeerID(), echo);
    // The echo has to be received first, as its receipt is what the client then confirms.
    ASSERT_TRUE(Pump([&] { return !Received.empty(); }));
    Clock.Advance(3s);
    ASSERT_TRUE(WaitServerFrames(C2SSystemProtocol::NotifyPingInfo, 1));
    // Both timers have now done their work, so a thread of their own would be running and show in
    // the count.
    ASSERT_TRUE(WaitServerFrames(C2SSystemProtocol::NotifyRecvedProtocolInfos, 1));
    // The socket's thread, and the one Asio keeps for resolving the server's name.
    EXPECT_LE(threads(), before + 2);
    Client->Close(true);
    Client->Update();
    // Equality, not an upper limit: closing at once has to wait for the socket's thread to end,
    // and the resolver's thread must go as well.
    EXPECT_EQ(threads(), before);
}

TEST_F(Loopback, ClosingIsIdempotentAndImmediateCloseReportsLeaveAtTheNextFrame) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    Client->Close(true);
    // The connection is closed, but the owner hears of it only from Update, so no handler runs
    // inside the call to Close.
    EXPECT_EQ(Events, std::vector<std::string>{"join"});
    Client->Update();
    EXPECT_EQ(Events, (std::vector<std::string>{"join", "leave"}));
    EXPECT_EQ(Client->State(), ENetClientState::Closed);
    // Closing in either way after the end must not report a second leave.
    Client->Close(false);
    Client->Close(true);
    PumpFor(30ms);
    EXPECT_EQ(Events, (std::vector<std::string>{"join", "leave"}));

    // Close(false) goes through Closing at the next frame.
    ConnectAndJoin();
    Client->Close(false);
    // The second request comes while the first is still waiting for a frame, and the two must end
    // in one leave.
    Client->Close(false);
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::Closed; }));
    PumpFor(30ms);
    EXPECT_EQ(Events, (std::vector<std::string>{"join", "leave", "join", "leave"}));
}

TEST_F(Loopback, ASecureConnectionChecksTheCertificate) {
    servers::resource::CTestCertificateAuthority authority;
    const auto issued = authority.IssueServerCertificate({"localhost"}, {"127.0.0.1"});
    StartServer([&](auto& settings) {
        settings.CertificatePem = issued.CertificatePem;
        settings.PrivateKeyPem = issued.PrivateKeyPem;
    });
    // Makes sure the rest really runs over TLS; on a plain address the certificate would never be
    // looked at.
    ASSERT_EQ(Server->Url().rfind("wss://", 0), 0U);

    // Trusting the test authority: the handshake runs over TLS.
    CWebSocketSettings trusting;
    trusting.CaPem = authority.CertificatePem();
    Client = std::make_unique<CNetClient>(InitializeLinkRegistry(), true, true, ECryptographicKeySize::KS256,
                                          Clock, trusting);
    Client->ExceptionHandler = [this](const std::exception& e) {
        std::lock_guard lock(ExceptionLock);
        Exceptions.emplace_back(e.what());
    };
    ConnectAndJoin();
    // The first connection is ended and its leave reported before the client is replaced, so
    // nothing of it can mix with the second attempt.
    Client->Close(true);
    Client->Update();

    // Trusting only the system store: the certificate is refused and the attempt ends.
    Exceptions.clear();
    // The same server and certificate as before, but no authority passed in: only the trust
    // differs between the two attempts.
    Client = std::make_unique<CNetClient>(InitializeLinkRegistry(), true, true, ECryptographicKeySize::KS256,
                                          Clock);
    Client->ExceptionHandler = [this](const std::exception& e) {
        std::lock_guard lock(ExceptionLock);
        Exceptions.emplace_back(e.what());
    };
    Client->Connect(Server->Url());
    // Reached without moving the clock, so a refused first attempt closes at once and does not
    // wait for a reconnect.
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::Closed; }));
    EXPECT_TRUE(HasException("TLS handshake")) << ::testing::PrintToString(ExceptionTexts());
}

TEST_F(Loopback, AConnectionAttemptTimesOut) {
    // A listener that never answers the WebSocket upgrade.
    boost::asio::io_context io;
    // Port 0 lets the system pick a free one. The system completes the TCP connection for a
    // listening socket even though nothing accepts it, so the client gets as far as sending its
    // upgrade and then waits.
    boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const int port = silent.local_endpoint().port();
    CWebSocketSettings impatient;
    // Runs in real time, since the test never moves Clock; short, so that the attempt ends well
    // within the wait below.
    impatient.ConnectTimeout = 200ms;
    Client = std::make_unique<CNetClient>(InitializeLinkRegistry(), true, true, ECryptographicKeySize::KS256,
                                          Clock, impatient);
    Client->ExceptionHandler = [this](const std::exception& e) {
        std::lock_guard lock(ExceptionLock);
        Exceptions.emplace_back(e.what());
    };
    Client->Connect("ws://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::Closed; }));
    // The owner is told why the attempt ended, not just that it did.
    EXPECT_FALSE(ExceptionTexts().empty());
}

}  // namespace
}  // namespace link_test
