// The handshake, the session and the connection's states against the local server.

#include "net/engine/C2SSystemProtocolData.h"
#include "tests/servers/game/LoopbackFixture.h"

namespace link_test {
namespace {

std::unique_ptr<C2SSystemProtocolData::CAuthReq> DecodeAuthReq(const CMessage& frame) {
    auto data = CBinaryConverter::Deserialize(frame.PlainData({}),
                                              CPreparedType::Prepare<C2SSystemProtocolData::CAuthReq>());
    return std::unique_ptr<C2SSystemProtocolData::CAuthReq>(
        dynamic_cast<C2SSystemProtocolData::CAuthReq*>(data.release()));
}

TEST_F(Loopback, HandshakeAgreesAKeyInEachGroup) {
    StartServer();
    const struct {
        ECryptographicKeySize Size;
        std::size_t KeyBytes;
    } groups[] = {{ECryptographicKeySize::KS256, 24},
                  {ECryptographicKeySize::KS512, 32},
                  {ECryptographicKeySize::KS1024, 32}};
    for (const auto& group : groups) {
        MakeClient(true, true, group.Size);
        Events.clear();
        ConnectAndJoin();
        EXPECT_EQ(Events, std::vector<std::string>{"join"});
        EXPECT_NE(Client->PeerID(), EPeerID::None);
        EXPECT_FALSE(Client->SessionID().empty());
        EXPECT_EQ(Client->CryptoSharedKey().size(), group.KeyBytes);
        EXPECT_EQ(Client->PingIntervalSec(), 3);
        EXPECT_EQ(Client->TimeOutReConnectSec(), 10);
        EXPECT_EQ(Client->MaxProtocolLength(), 8 * 1024);
        EXPECT_EQ(Client->CountryCode(), "KR");
        EXPECT_EQ(Client->RemoteIP(), "127.0.0.1");
        EXPECT_EQ(Client->RemotePort(), Server->Port());
        Client->Close(true);
        Client->Update();
    }
    // A first handshake names no session.
    const auto requests = ServerFrames(C2SSystemProtocol::AuthReq);
    ASSERT_EQ(requests.size(), 3U);
    for (const auto& frame : requests) {
        auto request = DecodeAuthReq(*frame);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->PrevPeerID, EPeerID::None);
        EXPECT_TRUE(request->PrevSessionID.empty());
        EXPECT_EQ(frame->SequenceNum(), CMessage::UnsequencedNum);
    }
}

TEST_F(Loopback, ServerTimeFollowsTheHandshakeAndTheClock) {
    StartServer();
    MakeClient(false, false);
    const DateTime before = Clock.UtcNow();
    ConnectAndJoin();
    EXPECT_EQ(Client->ServerTime(), before);
    Clock.Advance(250ms);
    EXPECT_EQ(Client->ServerTime(), AddMilliseconds(before, 250));
}

}  // namespace
}  // namespace link_test
