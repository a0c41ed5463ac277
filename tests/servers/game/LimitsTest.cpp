// The game server at its limits, as a server for players on a LAN meets them: no free file
// descriptors, idle sockets, and one address holding many sockets. A well-behaved client is served
// through each, and the server recovers once the pressure ends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "tests/servers/game/LoopbackFixture.h"

namespace link_test {
namespace {

// A TCP socket from `from` (any 127/8 address) to the server, sending nothing.
int RawConnect(int port, const char* from = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server closed the socket before the deadline.
bool ClosedByServer(int fd, std::chrono::seconds within) {
    const timeval wait{static_cast<long>(within.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte = 0;
    return ::recv(fd, &byte, 1, 0) == 0;
}

class Limits : public Loopback {};

TEST_F(Limits, AcceptsBackOffWhileNoDescriptorIsFreeAndRecoverAfterwards) {
    std::atomic<bool> exhausted{true};
    std::atomic<int> asked{0};
    StartServer([&](servers::game::CGameServerSettings& s) {
        s.AcceptFault = [&]() -> boost::system::error_code {
            ++asked;
            if (!exhausted) return {};
            return make_error_code(boost::system::errc::too_many_files_open);
        };
    });
    MakeClient();
    Client->Connect(Server->Url());
    // Half a second of failing accepts, the client's connection queued meanwhile.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 500ms)
        Client->Update();
    const int failures = Server->Stats().AcceptErrors;
    EXPECT_GE(failures, 1);
    EXPECT_LE(failures, 20) << "the accept loop spins while no descriptor is free";
    EXPECT_LE(asked.load(), 21);
    EXPECT_NE(Client->State(), ENetClientState::Connected);

    exhausted = false;
    EXPECT_TRUE(Pump([&] { return Client->State() == ENetClientState::Connected; }))
        << "the queued client is served once descriptors are free";
}

TEST_F(Limits, IdleSocketsAreClosedAndOneAddressCannotTakeEveryConnection) {
    StartServer([](servers::game::CGameServerSettings& s) {
        s.HandshakeTimeoutSec = 1;
        s.IdleTimeoutSec = 2;
        s.MaxConnectionsPerAddress = 4;
    });
    std::vector<int> held;
    for (int i = 0; i < 10; ++i)
        held.push_back(RawConnect(Server->Port(), "127.0.0.2"));
    for (int fd : held)
        ASSERT_GE(fd, 0);
    // The well-behaved client comes from another address and is served meanwhile.
    MakeClient();
    ConnectAndJoin();
    EXPECT_TRUE(Pump([&] { return Server->Stats().RefusedConnections >= 6; }));
    EXPECT_LE(Server->Stats().OpenConnections, 5);
    // Sockets that never finish a handshake are closed by the server within its deadline.
    for (int fd : held)
        EXPECT_TRUE(ClosedByServer(fd, 10s));
    for (int fd : held)
        ::close(fd);
    EXPECT_TRUE(Pump([&] { return Server->Stats().OpenConnections == 1; }));
    // The address is served again once its sockets are gone.
    const int again = RawConnect(Server->Port(), "127.0.0.2");
    EXPECT_TRUE(Pump([&] { return Server->Stats().OpenConnections == 2; }));
    ::close(again);
    EXPECT_EQ(Client->State(), ENetClientState::Connected);
}

}  // namespace
}  // namespace link_test
