// Numbering, packing, resends, confirmations and the receive ordering between the client and the
// local server.

#include "net/engine/BulkProtocol.h"
#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/CCryptographicKey.h"
#include "net/engine/CPData_NotifyMessages.h"
#include "net/engine/S2CSystemProtocolData.h"
#include "tests/servers/game/LoopbackFixture.h"

namespace link_test {
namespace {

// Order and repeats are kept, so comparing the result with a list checks the order of arrival and
// the absence of extra frames as well as the numbers.
std::vector<std::int64_t> Numbers(const std::vector<std::shared_ptr<CMessage>>& frames) {
    std::vector<std::int64_t> numbers;
    for (const auto& frame : frames)
        numbers.push_back(frame->SequenceNum());
    return numbers;
}

// Queues fifty echoes before a single Update, then lets Pump drain the rest. The numbers come from
// the frames as the server recorded them, the indices from the decoded echoes, so a renumbered
// frame and a swapped message would show up separately.
TEST_F(Loopback, GameFramesAreNumberedFromOneAndLeaveTwentyAFrame) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    for (int i = 1; i <= 50; ++i)
        SendEcho(i);
    // One Update is run by hand before any Pump, because Pump would go on draining the queue. Of
    // 50 waiting messages 20 leave, so 30 remain.
    Client->Update();
    EXPECT_EQ(Client->WaitingSendMessageCount(), 30U) << "without bulk packing, 20 leave per frame";
    ASSERT_TRUE(Pump([&] { return ServerIndices().size() == 50; }));
    std::vector<std::int64_t> expected;
    std::vector<std::int32_t> indices;
    for (int i = 1; i <= 50; ++i) {
        expected.push_back(i);
        indices.push_back(i);
    }
    EXPECT_EQ(Numbers(ServerFrames(LinkDefiner::Echo)), expected);
    EXPECT_EQ(ServerIndices(), indices);
    // The authentication request stands outside the numbering, which is why the first echo can be
    // number 1.
    for (const auto& frame : ServerFrames(C2SSystemProtocol::AuthReq))
        EXPECT_EQ(frame->SequenceNum(), CMessage::UnsequencedNum);
}

// Sends one mixed list through a fresh server and client, first without packing and then with it.
// Both passes must give the same indices in the same order; what differs is how many queue entries
// and numbers they use.
TEST_F(Loopback, AListOfMessagesIsQueuedInOrderAndPackedWhenPackingIsOn) {
    for (const bool packing : {false, true}) {
        SCOPED_TRACE(packing ? "packing" : "no packing");
        // The client of the previous pass goes before the server it talks to. On the first pass
        // there is no server yet, hence the null check on the next line.
        Client.reset();
        if (Server) Server->Stop();
        StartServer([packing](auto& settings) {
            settings.EnableBulkSend = packing;
            // A limit of 1 KiB is small enough for the 3000-character text of the fourth echo to
            // exceed it, while the three short echoes before it still fit together.
            settings.MaxProtocolLengthKiB = 1;
        });
        MakeClient();
        ConnectAndJoin();
        // The setting is given to the server alone, so this shows that the joined client has taken
        // it over.
        ASSERT_EQ(Client->EnableBulkSend(), packing);
        std::vector<EchoMessage> echoes(5);
        for (std::size_t i = 0; i < echoes.size(); ++i)
            echoes[i].Index = static_cast<std::int32_t>(i + 1);
        echoes[3].Text = std::string(3000, 'x');  // over the limit: a group of its own
        // The second of the six entries is null. It must be passed over without using up a number
        // or ending the list, so five echoes still arrive, numbered 1 to 5 when unpacked.
        const std::vector<const IProtocolData*> list{&echoes[0], nullptr,    &echoes[1],
                                                     &echoes[2], &echoes[3], &echoes[4]};
        // No Update runs between this call and the count below, so the count shows how the list
        // was grouped on queueing, before anything has left.
        Client->SendProtocol(list);
        // Packed: [1 2 3] as one bulk, then 4 and 5 each by itself; unpacked: one apiece.
        EXPECT_EQ(Client->WaitingSendMessageCount(), packing ? 3U : 5U);
        ASSERT_TRUE(Pump([&] { return ServerIndices().size() == 5; }));
        EXPECT_EQ(ServerIndices(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
        // Echoes inside a bulk still appear in ServerIndices, but the frame that carried them is
        // recorded under the bulk's id, so packing has to be checked on these frames.
        const auto bulks = ServerFrames(BulkProtocol::NotifyMessages);
        if (!packing) {
            EXPECT_TRUE(bulks.empty());
            EXPECT_EQ(Numbers(ServerFrames(LinkDefiner::Echo)), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
            continue;
        }
        ASSERT_FALSE(bulks.empty());
        auto data = bulks[0]->ToProtocolData(*InitializeLinkRegistry(), {});
        auto* bulk = dynamic_cast<CPData_NotifyMessages*>(data.get());
        // The cast gives null both for a failed decode and for another type. The assertion ends
        // the test before the pointer is used.
        ASSERT_NE(bulk, nullptr);
        EXPECT_EQ(bulk->Datas.size(), 3U);
        EXPECT_EQ(bulks[0]->SequenceNum(), 1);
    }
}

// Follows one connection through a lone echo, a packed group, oversized echoes and a resend.
// Numbers carry over between the steps: the lone echo takes 1, so the bulk that follows must take
// 2 although it holds three messages.
TEST_F(Loopback, BulkPackingPacksFreshMessagesOnly) {
    StartServer([](auto& settings) {
        settings.EnableBulkSend = true;
        settings.MaxProtocolLengthKiB = 1;
    });
    MakeClient();
    ConnectAndJoin();
    ASSERT_TRUE(Client->EnableBulkSend());

    // A lone message goes by itself with its own number.
    SendEcho(1);
    ASSERT_TRUE(WaitServerFrames(LinkDefiner::Echo, 1));
    EXPECT_EQ(ServerFrames(LinkDefiner::Echo)[0]->SequenceNum(), 1);

    // Three that fit go as one bulk message with one number; the frames inside carry 0.
    SendEcho(2);
    SendEcho(3);
    SendEcho(4);
    ASSERT_TRUE(Pump([&] { return ServerIndices().size() == 4; }));
    auto bulks = ServerFrames(BulkProtocol::NotifyMessages);
    ASSERT_EQ(bulks.size(), 1U);
    EXPECT_EQ(bulks[0]->SequenceNum(), 2);
    {
        auto data = bulks[0]->ToProtocolData(*InitializeLinkRegistry(), {});
        auto* bulk = dynamic_cast<CPData_NotifyMessages*>(data.get());
        ASSERT_NE(bulk, nullptr);
        ASSERT_EQ(bulk->Datas.size(), 3U);
        // The number belongs to the bulk as a whole, and one confirmation covers its contents. The
        // 0 inside marks a frame that has no place of its own in the order.
        for (const auto& inner : bulk->Datas)
            EXPECT_EQ(CMessage(std::span<const std::uint8_t>(inner)).SequenceNum(), 0);
    }

    // A frame over the limit still travels, and no bulk message is ever empty.
    SendEcho(5, std::string(3000, 'x'));
    SendEcho(6, std::string(3000, 'y'));
    SendEcho(7);
    ASSERT_TRUE(Pump([&] { return ServerIndices().size() == 7; }));
    EXPECT_EQ(ServerIndices(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
    for (const auto& frame : ServerFrames(BulkProtocol::NotifyMessages)) {
        auto data = frame->ToProtocolData(*InitializeLinkRegistry(), {});
        auto* bulk = dynamic_cast<CPData_NotifyMessages*>(data.get());
        ASSERT_NE(bulk, nullptr);
        EXPECT_FALSE(bulk->Datas.empty());
    }

    // A resend is never packed and keeps its number.
    Clock.Advance(200ms);
    ASSERT_TRUE(Pump([&] { return Client->SendingMessageCount() == 0; }));
    // With confirmations withheld, the bulk that carries 8 and 9 stays on the client's list and
    // falls due for a resend.
    Server->SetFaults({.WithholdConfirmations = true});
    SendEcho(8);
    SendEcho(9);
    ASSERT_TRUE(Pump([&] { return ServerIndices().size() == 9; }));
    // The count and the number are taken before the clock moves. No new echo is sent afterwards,
    // so one more bulk frame must be the resend, and it has to show the same number.
    const std::size_t bulkCount = ServerFrames(BulkProtocol::NotifyMessages).size();
    const std::int64_t packedNumber = ServerFrames(BulkProtocol::NotifyMessages).back()->SequenceNum();
    Clock.Advance(1s);
    ASSERT_TRUE(WaitServerFrames(BulkProtocol::NotifyMessages, bulkCount + 1));
    EXPECT_EQ(ServerFrames(BulkProtocol::NotifyMessages).back()->SequenceNum(), packedNumber);
    EXPECT_EQ(ServerIndices().size(), 9U) << "the resent copy is a duplicate";
}

// Checks the compression threshold from both sides, with two echoes in each bulk. Their data comes
// to 5 + 2 × 30 + TextLength bytes: 9934 gives 9999 and stays plain, 9935 gives 10000 and is
// compressed.
TEST_F(Loopback, BulkMessagesCompressFromTenThousandBytes) {
    StartServer([](auto& settings) {
        settings.EnableBulkSend = true;
        // The limit of 32 KiB leaves room for both echoes, about 10,000 bytes together, in one
        // bulk.
        settings.MaxProtocolLengthKiB = 32;
    });
    MakeClient();
    ConnectAndJoin();
    // The bulk's data is 5 bytes, then per frame 4 + 26 + the text's length.
    const struct {
        int TextLength;
        bool Compressed;
    } cases[] = {{9934, false}, {9935, true}};
    int index = 0;
    for (const auto& c : cases) {
        SendEcho(++index, std::string(static_cast<std::size_t>(c.TextLength / 2), 'a'));
        // The second text takes what the halving left over, so an odd total is kept: 9935 is split
        // into 4967 and 4968.
        SendEcho(++index, std::string(static_cast<std::size_t>(c.TextLength - c.TextLength / 2), 'b'));
        ASSERT_TRUE(Pump([&] { return ServerIndices().size() == static_cast<std::size_t>(index); }));
        const auto frame = ServerFrames(BulkProtocol::NotifyMessages).back();
        EXPECT_EQ(frame->Header().IsExistOption(CMessage::EOption::Compress), c.Compressed) << c.TextLength;
    }
}

// Leaves one echo unconfirmed until the client gives up and goes offline, then restores
// confirmations and checks that the same entry outlives the reconnection. The hand-moved clock
// makes the resend times exact to the second.
TEST_F(Loopback, ResendsAreByteIdenticalUntilTheLimitForcesOffline) {
    // A ping interval of 100 seconds lies far beyond the 12 seconds that the loop below can pass
    // through.
    StartServer([](auto& settings) { settings.PingIntervalSec = 100; });
    MakeClient();
    ConnectAndJoin();
    Server->SetFaults({.WithholdConfirmations = true});
    SendEcho(1, "once");
    ASSERT_TRUE(WaitServerFrames(LinkDefiner::Echo, 1));
    // The bytes of the first copy are kept as the reference. Comparing whole arrays covers the
    // number and the options as well as the data.
    const std::vector<std::uint8_t> first = ServerFrames(LinkDefiner::Echo)[0]->ToArray();

    std::vector<int> resendSeconds;
    // One event is expected so far, from the join; a second one ends the loop.
    for (int second = 1; second <= 12 && Events.size() == 1; ++second) {
        const std::size_t before = ServerFrames(LinkDefiner::Echo).size();
        Clock.Advance(1s);
        // In a second without a resend the condition stays false and Pump runs out its 300 ms.
        // That wait gives a resend at the wrong second the chance to be noticed.
        const bool resent =
            Pump([&] { return ServerFrames(LinkDefiner::Echo).size() > before || Events.size() > 1; }, 300ms);
        if (resent && ServerFrames(LinkDefiner::Echo).size() > before) resendSeconds.push_back(second);
    }
    // The gaps between the copies are 1, 1, 2, 3 and 4 seconds, so the resends fall at 1, 2, 4, 7
    // and 11.
    EXPECT_EQ(resendSeconds, (std::vector<int>{1, 2, 4, 7, 11}));
    for (const auto& frame : ServerFrames(LinkDefiner::Echo))
        EXPECT_EQ(frame->ToArray(), first);
    ASSERT_TRUE(Pump([&] { return Events.size() >= 2; }));
    EXPECT_EQ(Events[1], "offline");
    ASSERT_FALSE(Infos.empty());
    // The search starts at the closing bracket because the text in front of it is not fixed here;
    // the last check of this group looks only for the opening bracket.
    EXPECT_NE(Infos.back().find("] Forced Offline By Exceed ReSendCnt - LinkTest.Echo"), std::string::npos)
        << Infos.back();
    EXPECT_EQ(Infos.back().front(), '[');

    // The entry survives: after the resume it is resent, now confirmed, and delivered once.
    Server->SetFaults({});
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::ReConnecting; }));
    // The clock stands still during Pump, so the wait before the next connection attempt has to be
    // passed by hand.
    Clock.Advance(2s);
    ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::Connected; }));
    EXPECT_EQ(Events.back(), "online");
    // The first second makes the surviving entry due and Update sends it. The next second takes
    // the clock past the server's confirmation timer.
    Clock.Advance(1s);
    Client->Update();
    Clock.Advance(1s);
    ASSERT_TRUE(Pump([&] { return Client->SendingMessageCount() == 0; }));
    // The server has seen the echo six times before the break and again after it, yet the index is
    // listed once.
    EXPECT_EQ(ServerIndices(), std::vector<std::int32_t>{1});
}

// The server's own confirmations are switched off, so hand-made notices alone decide what leaves
// the client's list.
TEST_F(Loopback, ConfirmationsStopResendsAndUnknownNumbersChangeNothing) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    Server->SetFaults({.WithholdConfirmations = true});
    SendEcho(1);
    SendEcho(2);
    ASSERT_TRUE(Pump([&] { return ServerIndices().size() == 2; }));
    EXPECT_EQ(Client->SendingMessageCount(), 2U);

    S2CSystemProtocolData::CNotifyRecvedProtocolInfos notice;
    // Number 999 was not sent and -3 cannot be a message number. This notice goes first, so by the
    // time the second one has brought the count down to 1, it has been handled too; had it removed
    // an entry, number 2 would not be left.
    notice.RecvedSequenceNums = {999, -3};
    Server->SendRaw(Client->PeerID(), RawFrame(CMessage::UnsequencedNum, notice));
    notice.RecvedSequenceNums = {1};
    Server->SendRaw(Client->PeerID(), RawFrame(CMessage::UnsequencedNum, notice));
    ASSERT_TRUE(Pump([&] { return Client->SendingMessageCount() == 1; }));
    EXPECT_EQ(Client->SendingMessages()[0]->SequenceNum(), 2);

    Server->SetFaults({});
    Clock.Advance(200ms);
    ASSERT_TRUE(Pump([&] { return Client->SendingMessageCount() == 0; }));
}

// Confirmations are gathered and sent when a timer ticks, not as each frame arrives. The test
// first reads the count with the clock standing still, then moves it by 200 ms.
TEST_F(Loopback, TheClientConfirmsEveryNumberedFrameDuplicatesToo) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    const EPeerID peer = Client->PeerID();
    for (int i = 1; i <= 5; ++i) {
        EchoMessage echo;
        echo.Index = i;
        Server->Send(peer, echo);
    }
    ASSERT_TRUE(Pump([&] { return ClientIndices().size() == 5; }));
    EXPECT_EQ(Server->UnconfirmedFrames(peer), 5U) << "nothing is confirmed before the timer's tick";
    Clock.Advance(200ms);
    ASSERT_TRUE(Pump([&] { return Server->UnconfirmedFrames(peer) == 0; }));

    // A duplicate is dropped, yet confirmed again; the confirmations travel unnumbered.
    Server->SendRaw(peer, RawEcho(3, 3));
    // The count is taken before the clock moves on, so a further notice can be attributed to the
    // duplicate.
    const std::size_t before = ServerFrames(C2SSystemProtocol::NotifyRecvedProtocolInfos).size();
    // The duplicate has to reach the client before the timer ticks. Without this pause the tick
    // could come first and find nothing to confirm.
    PumpFor(50ms);
    Clock.Advance(200ms);
    ASSERT_TRUE(WaitServerFrames(C2SSystemProtocol::NotifyRecvedProtocolInfos, before + 1));
    const auto last = ServerFrames(C2SSystemProtocol::NotifyRecvedProtocolInfos).back();
    EXPECT_EQ(last->SequenceNum(), CMessage::UnsequencedNum);
    EXPECT_EQ(ClientIndices().size(), 5U);
}

// Feeds hand-numbered frames to the client: a gap first, then its filling mixed with repeats and
// invalid numbers. Each echo's index tells which of the frames was delivered.
TEST_F(Loopback, ReceivedFramesAreDeliveredInOrderOnce) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    const EPeerID peer = Client->PeerID();
    Server->SendRaw(peer, RawEcho(1, 1));
    ASSERT_TRUE(Pump([&] { return ClientIndices() == std::vector<std::int32_t>{1}; }));
    // Number 3 arrives while 2 is missing, so it has to be held back. The unnumbered frame sent
    // after it must overtake it.
    Server->SendRaw(peer, RawEcho(3, 3));
    QuietMessage quiet;
    quiet.Index = 77;
    Server->SendRaw(peer, RawFrame(CMessage::UnsequencedNum, quiet));
    ASSERT_TRUE(Pump([&] { return ReceivedIds.size() == 2; }));
    EXPECT_EQ(ReceivedIds.back(), LinkDefiner::Quiet) << "a never-numbered frame does not wait for the gap";
    EXPECT_EQ(ClientIndices(), std::vector<std::int32_t>{1});
    // The indices are 100 plus the number, which sets these frames apart from the others. The
    // first 2 arrives as 102, fills the gap and releases the held 3; the second 2, 0, -4 and 1
    // must vanish, so 102 appears once and 100, 96 and 101 not at all.
    for (auto seq : {std::int64_t{2}, std::int64_t{2}, std::int64_t{0}, std::int64_t{-4}, std::int64_t{1}})
        Server->SendRaw(peer, RawEcho(seq, static_cast<std::int32_t>(100 + seq)));
    Server->SendRaw(peer, RawEcho(4, 4));
    // The wait accepts more than four so that a surplus delivery ends it and fails in the
    // comparison. The pause after it gives a late surplus time to show up.
    ASSERT_TRUE(Pump([&] { return ClientIndices().size() >= 4; }));
    PumpFor(50ms);
    EXPECT_EQ(ClientIndices(), (std::vector<std::int32_t>{1, 102, 3, 4}));
}

// Numbering applies to the bulk, which takes number 1, and not to its contents. The repeated 5 and
// the falling 4 would look like a duplicate and a disorder, yet they must be delivered as 5, 5, 4.
TEST_F(Loopback, FramesInsideABulkAreDeliveredAsTheyStand) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    CPData_NotifyMessages bulk;
    for (int index : {5, 5, 4}) {
        const auto frame = RawEcho(0, index);
        bulk.Datas.emplace_back(frame.begin(), frame.end());
    }
    bulk.Datas.emplace_back();  // an empty entry is skipped
    Server->SendRaw(Client->PeerID(), RawFrame(1, bulk));
    ASSERT_TRUE(Pump([&] { return ClientIndices().size() == 3; }));
    EXPECT_EQ(ClientIndices(), (std::vector<std::int32_t>{5, 5, 4}));
    EXPECT_TRUE(ExceptionTexts().empty());
}

// Bulk messages whose list decodes short, each built from three whole echo entries: the list count
// raised above what follows, the last entry cut, and an entry length beyond the end.
class ShortBulk : public Loopback {
protected:
    // Gives three frames numbered firstNumber to firstNumber + 2, each with a name for the failure
    // messages. The caller must send them in this order and go on with firstNumber + 3, or the
    // receive order has a gap.
    static std::vector<std::pair<const char*, std::vector<std::uint8_t>>> ShortBulks(
        std::int64_t firstNumber) {
        CPData_NotifyMessages bulk;
        for (int index : {11, 12, 13}) {
            const auto frame = RawEcho(0, index);
            bulk.Datas.emplace_back(frame.begin(), frame.end());
        }
        const std::vector<std::uint8_t> whole = RawFrame(0, bulk);
        // The sizes are 8 + 4 + 1 + 4 bytes. What follows the header is the encoded list that the
        // three variants alter.
        constexpr std::size_t kHeader = 17;  // number, id, options, data length
        const std::vector<std::uint8_t> data(whole.begin() + kHeader, whole.end());
        const std::int32_t id = static_cast<std::int32_t>(BulkProtocol::NotifyMessages);
        // The header is rebuilt with the length of the altered bytes. The outer frame therefore
        // stays consistent and the fault lies in the list alone.
        auto withData = [&](std::int64_t number, const std::vector<std::uint8_t>& bytes) {
            return RawHeader(number, id, 0, static_cast<std::int32_t>(bytes.size()), bytes);
        };
        std::vector<std::uint8_t> raisedCount = data;
        EXPECT_EQ(data[1], 3) << "a present flag, then the list count";
        // This is the low byte of the count. Five entries are announced while the bytes of three
        // follow.
        raisedCount[1] = 5;
        // The last entry loses its final 3 bytes while its length prefix still states the full
        // size.
        std::vector<std::uint8_t> cutEntry(data.begin(), data.end() - 3);
        std::vector<std::uint8_t> longEntry = data;
        // Counts back from the end over the last entry and its 4-byte length prefix. With entries
        // of 26 bytes the data is 5 + 3 × 30 = 95 bytes, so the prefix starts at 95 - 26 - 4 = 65
        // and its low byte goes from 26 to 35.
        const std::size_t lastLength = data.size() - bulk.Datas.back().size() - 4;
        longEntry[lastLength] = static_cast<std::uint8_t>(longEntry[lastLength] + 9);
        return {{"count above the entries", withData(firstNumber, raisedCount)},
                {"last entry cut", withData(firstNumber + 1, cutEntry)},
                {"entry length beyond the end", withData(firstNumber + 2, longEntry)}};
    }
};

// Each short bulk starts with at least two whole entries, so delivering what could be read would
// show up as 11 and 12. The whole bulk has to be refused instead.
TEST_F(ShortBulk, IsRefusedWholeAndReportedByTheClient) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    const EPeerID peer = Client->PeerID();
    const auto bulks = ShortBulks(1);
    for (const auto& [name, bytes] : bulks) {
        const auto decoded =
            CMessage(std::span<const std::uint8_t>(bytes)).ToProtocolData(*InitializeLinkRegistry(), {});
        ASSERT_TRUE(decoded) << name;
        // Decoding returns an object even when data ran out, so a null check is not enough to
        // recognise a short bulk; this flag has to be asked as well.
        EXPECT_TRUE(decoded->IsDataMissing()) << name;
        Server->SendRaw(peer, bytes);
    }
    // The bulks used numbers 1 to 3. Number 4 can be delivered only if the refused bulks still
    // took their places in the order.
    Server->SendRaw(peer, RawEcho(4, 42));
    ASSERT_TRUE(Pump([&] {
        const auto indices = ClientIndices();
        return !indices.empty() && indices.back() == 42;
    }));
    EXPECT_EQ(ClientIndices(), (std::vector<std::int32_t>{42})) << "no entry of a short bulk is delivered";
    // An entry missing from the bytes could otherwise turn up as a frame of zeros, which would be
    // received under id 0.
    EXPECT_EQ(std::count(ReceivedIds.begin(), ReceivedIds.end(), EProtocolID{0}), 0)
        << "no zero-filled frame";
    std::size_t reports = 0;
    for (const auto& text : ExceptionTexts())
        reports += text.find("bulk message decoded short") != std::string::npos;
    EXPECT_EQ(reports, bulks.size()) << ::testing::PrintToString(ExceptionTexts());
}

TEST_F(ShortBulk, IsRefusedWholeAndCountedByTheServer) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    // The server's side of the same faults: frames as a client's socket would send them.
    servers::game::CGameServer::CHandlers handlers;
    std::vector<std::int32_t> delivered;
    std::mutex lock;
    // The lock guards the list against the reads at the end of the test. A message that is not an
    // echo is recorded as -1, so an unexpected delivery spoils the comparison instead of going
    // unnoticed.
    handlers.Message = [&](EPeerID, const CMessage& message) {
        std::lock_guard guard(lock);
        auto data = message.ToProtocolData(*InitializeLinkRegistry(), {});
        auto* echo = dynamic_cast<EchoMessage*>(data.get());
        delivered.push_back(echo ? echo->Index : -1);
    };
    Server->SetHandlers(std::move(handlers));
    C2SSystemProtocolData::CAuthReq request;
    const std::vector<std::uint8_t> publicKey = CCryptographicKey(ECryptographicKeySize::KS256).PublicKey();
    request.MyPublicKey.assign(publicKey.begin(), publicKey.end());
    // The injected frames open with an authentication request carrying a fresh public key, as a
    // client's own first message would, and the numbered frames come after it.
    std::vector<std::vector<std::uint8_t>> frames{RawFrame(CMessage::UnsequencedNum, request)};
    const auto bulks = ShortBulks(1);
    for (const auto& [name, bytes] : bulks)
        frames.push_back(bytes);
    frames.push_back(RawEcho(4, 42));
    // The counter belongs to the server and not to this test, so the difference is compared.
    const int malformedBefore = Server->Stats().MalformedFrames;
    // No Pump follows, so the checks below rely on the frames having been handled when this call
    // returns.
    Server->InjectFrames(frames);
    std::lock_guard guard(lock);
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{42}));
    EXPECT_EQ(Server->Stats().MalformedFrames - malformedBefore, static_cast<int>(bulks.size()));
}

TEST_F(Loopback, MalformedFramesAreReportedAndLaterFramesStillDelivered) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    const EPeerID peer = Client->PeerID();
    const std::int32_t echo = static_cast<std::int32_t>(LinkDefiner::Echo);
    const std::int32_t bulkId = static_cast<std::int32_t>(BulkProtocol::NotifyMessages);
    // The numbered cases run from 1 to 6 and must be sent in this order. The final echo is number
    // 7, so it gets through only if each of them gave up its place; a case added here needs the
    // next number and moves the echo on by one.
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Exception;  // null: tolerated without a report
    } cases[] = {
        {"empty message", {}, nullptr},
        {"cut header", {1, 0, 0, 0, 0}, "Invalid Protocol : 0"},
        {"unknown system id", RawHeader(CMessage::UnsequencedNum, 250, 4, 0, {}), "Invalid Protocol : 250"},
        {"negative data length", RawHeader(1, echo, 0, -5, {0, 1}), nullptr},
        {"data length beyond the end", RawHeader(2, echo, 0, 100, {0, 9, 0}), nullptr},
        {"unknown contents id", RawHeader(3, 55555, 4, 0, {}), nullptr},
        {"bulk with a bad compressed block", RawHeader(4, bulkId, 2, 3, {1, 2, 3}),
         "inputBuffer size is invalid"},
        {"bulk encrypted without a key", RawHeader(5, bulkId, 1, 16, std::vector<std::uint8_t>(16, 7)),
         "Invalid SecretKey"},
        {"bulk with a negative count", RawHeader(6, bulkId, 0, 5, {0, 0xFF, 0xFF, 0xFF, 0xFF}), nullptr},
    };
    for (const auto& c : cases)
        Server->SendRaw(peer, c.Bytes);
    Server->SendRaw(peer, RawEcho(7, 42));
    // Some of the damaged echoes may be delivered with whatever could be decoded, so the wait
    // looks at the last index and not at the whole list.
    ASSERT_TRUE(Pump([&] {
        const auto indices = ClientIndices();
        return !indices.empty() && indices.back() == 42;
    }));
    for (const auto& c : cases) {
        if (c.Exception != nullptr) {
            EXPECT_TRUE(HasException(c.Exception)) << c.Name;
        }
    }
    // The cut-off data still took its places in the order; the unknown id was handed on.
    EXPECT_NE(std::find(ReceivedIds.begin(), ReceivedIds.end(), EProtocolID{55555}), ReceivedIds.end());
    EXPECT_EQ(Client->LastHandledRecvSequenceNum(), 7);
    EXPECT_EQ(Client->State(), ENetClientState::Connected);
}

// A failure while handling one message must neither end the connection's delivery nor bring the
// message back.
TEST_F(Loopback, AFailingHandlerDoesNotStopDelivery) {
    StartServer();
    MakeClient();
    ConnectAndJoin();
    FailOnIndex = 2;
    for (int i = 1; i <= 3; ++i) {
        EchoMessage echo;
        echo.Index = i;
        Server->Send(Client->PeerID(), echo);
    }
    // Index 2 is missing from the list because its handler failed. Two entries are therefore the
    // full count, and 3 after 1 shows that delivery went on.
    ASSERT_TRUE(Pump([&] { return ClientIndices().size() == 2; }));
    EXPECT_EQ(ClientIndices(), (std::vector<std::int32_t>{1, 3}));
    EXPECT_TRUE(HasException("handler failed"));
}

TEST_F(Loopback, TheServerConfirmsOrdersAndUnpacksTheClientsFrames) {
    StartServer([](auto& settings) { settings.EnableBulkSend = true; });
    MakeClient();
    ConnectAndJoin();
    // Every frame is duplicated and about half are held back. The fixed seed keeps the random
    // choices repeatable.
    Server->SetFaults({.DuplicateRate = 1.0, .ReorderRate = 0.5, .Seed = 7});
    // Update runs after each ten echoes, so the fifty leave in several groups that the faults can
    // repeat and reorder.
    for (int round = 0; round < 5; ++round) {
        for (int i = 1; i <= 10; ++i)
            SendEcho(round * 10 + i);
        Client->Update();
    }
    // A held-back frame waits for the next one, so the clock moves on until resends bring it.
    ASSERT_TRUE(Pump([&] {
        Clock.Advance(50ms);
        return ServerIndices().size() >= 50;
    }));
    Server->SetFaults({});
    Clock.Advance(200ms);
    ASSERT_TRUE(Pump([&] { return Client->SendingMessageCount() == 0; }));
    // The extra time lets a late duplicate arrive, which would make the list longer than the fifty
    // expected indices.
    PumpFor(30ms);
    std::vector<std::int32_t> expected;
    for (int i = 1; i <= 50; ++i)
        expected.push_back(i);
    EXPECT_EQ(ServerIndices(), expected);
}

}  // namespace
}  // namespace link_test
