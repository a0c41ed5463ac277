/*
 * Accepts WebSocket clients, plain or over TLS, and keeps a numbered message session for a client
 * that outlives its socket, so the client can reconnect and carry on. An incoming frame goes from
 * Read through the fault layer in Incoming to Take, which handles handshakes, confirmations and
 * pings and passes contents through OnContents to the handlers. An outgoing one goes through
 * SendTo or SendSystem to Out, then Write and WriteNext. A short repeating tick drives delayed
 * frames, confirmations, resends and expiry. Connections and sessions live on one event loop, to
 * which operations from other threads are posted, while counters and the peer list are copied out
 * under a mutex.
 */
#include "servers/game/CGameServer.h"

#include <openssl/rand.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <variant>

#include "net/engine/BulkProtocol.h"
#include "net/engine/CBinaryConverter.h"
#include "net/engine/CCryptographicKey.h"
#include "net/engine/CMessageProcessor.h"
#include "net/engine/CPData_NotifyMessages.h"
#include "net/engine/CPreparedType.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/engine/LoopClock.h"
#include "platform/bytes/Hex.h"
#include "servers/game/CGameLogic.h"

namespace servers::game {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace NC = VRAX::Engine::NetworkCommon;
using tcp = asio::ip::tcp;

namespace {

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Shortest gap between two receipt confirmations of one session. With a 5 ms tick, roughly one
// tick in 40 sends one.
constexpr std::int64_t ConfirmIntervalMs = 200;
constexpr auto TickInterval = std::chrono::milliseconds(5);

// Reads the protocol ID straight from the raw bytes, so that a frame can be classified without
// parsing it. The ID is a little-endian 32-bit value at offset 8: bytes 2C 01 00 00 are folded
// from the last to the first into 0x012C, which is 300. Fewer than 12 bytes cannot hold it and
// give None.
NC::EProtocolID PeekProtocolID(const std::vector<std::uint8_t>& frame) {
    if (frame.size() < 12) return NC::EProtocolID::None;
    std::uint32_t id = 0;
    for (int i = 3; i >= 0; --i)
        id = (id << 8) | frame[8 + static_cast<std::size_t>(i)];
    return static_cast<NC::EProtocolID>(static_cast<std::int32_t>(id));
}

// Whether the fault layer may touch this frame: numbered frames and receipt confirmations. The
// handshake and pings are left alone, as their loss ends a connection rather than testing recovery.
bool IsFaultable(const NC::CProtocolMethodManager& registry, const std::vector<std::uint8_t>& frame) {
    const NC::EProtocolID id = PeekProtocolID(frame);
    if (id == NC::C2SSystemProtocol::NotifyRecvedProtocolInfos ||
        id == NC::S2CSystemProtocol::NotifyRecvedProtocolInfos)
        return true;
    return !registry.IsUnReSendableProtocol(id);
}

// Draws 16 random bytes and writes them as hex. A failed draw throws instead of using the
// uninitialised buffer; Take catches that, and OnAuthReq has not yet registered the session by
// then.
std::string NewSessionID() {
    std::uint8_t raw[16];
    if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes for a session");
    return bytes::ToHex(std::span<const std::uint8_t>(raw, sizeof raw), '-');
}

// Decodes the payload as a T. An empty payload or an object of another type gives null, while an
// exception from the converter passes through, so callers need both a null check and a surrounding
// try.
template <class T>
std::unique_ptr<T> DecodeAs(const CMessage& message) {
    const std::vector<std::uint8_t> data = message.PlainData({});
    if (data.empty()) return nullptr;
    std::unique_ptr<NC::IProtocolData> decoded =
        NC::CBinaryConverter::Deserialize(data, NC::CPreparedType::Prepare<T>());
    // The cast comes before the release: if it fails, decoded still owns the object and frees it.
    // Once it succeeds, ownership moves to the returned pointer.
    auto* typed = dynamic_cast<T*>(decoded.get());
    if (typed == nullptr) return nullptr;
    (void)decoded.release();
    return std::unique_ptr<T>(typed);
}

// Turns protocol data into bytes without handing it to a session's processor, so a frame built
// here is not kept for resending.
std::vector<std::uint8_t> Frame(const NC::IProtocolData& data) {
    CMessage message;
    message.FromProtocolData(&data, {});
    return message.ToArray();
}

}  // namespace

// Holds the state that belongs to the event loop. Pending asynchronous handlers capture a shared
// pointer to it, so it stays alive until the last of them has run, even if the CGameServer object
// is gone.
struct CGameServer::CImpl : std::enable_shared_from_this<CGameServer::CImpl> {
    struct CConnection;

    // What survives a lost socket: the client's identity, its unconfirmed messages and its key. It
    // refers to its connection and the connection refers back, a cycle of shared pointers that
    // Ended, Forget and Shutdown break by clearing one side.
    struct CSession {
        CSession(std::shared_ptr<const NC::CProtocolMethodManager> registry, const NC::INetClock& clock)
            : Processor(std::move(registry), clock) {
            Processor.SetMaxReSendCnt(1 << 20);  // the server never gives up on a session it keeps
        }
        EPeerID PeerID = EPeerID::None;
        std::string SessionID;
        NC::CMessageProcessor Processor;
        // Null while the client is away. The tick then leaves confirmations and resends alone and
        // only watches the reconnect time.
        std::shared_ptr<CConnection> Connection;
        // Tick count at which the socket was lost; 0 means the session is attached or has not been
        // lost.
        std::int64_t LostAt = 0;
        // Starts at 0, so the first tick after joining may confirm at once.
        std::int64_t NextConfirmAt = 0;
        // Set by BindPID, which uses it to find other sessions of the same PID.
        std::int64_t PID = 0;
        // Kept for the whole session, because a resuming client is sent the same public key again.
        std::unique_ptr<NC::CCryptographicKey> Key;
    };

    // One socket with its stream and write queue. Handlers of pending operations hold it by shared
    // pointer, so it can outlive its entry in Connections.
    struct CConnection : std::enable_shared_from_this<CConnection> {
        CImpl* Server = nullptr;
        // Holds a null plain stream until Admit or InjectFrames assigns one. WithStream
        // dereferences it unchecked, so the assignment has to come first.
        std::variant<std::unique_ptr<PlainStream>, std::unique_ptr<SecureStream>> Stream;
        beast::flat_buffer Buffer;
        // The front element is the one being written and must stay in place until its write
        // completes. Appending to a deque leaves references to its elements valid, so frames can
        // be queued meanwhile.
        std::deque<std::vector<std::uint8_t>> Writes;
        // A WebSocket stream allows one outstanding write at a time; this flag keeps WriteNext to
        // that.
        bool Writing = false;
        // True from the finished WebSocket handshake until Ended. Write drops frames outside that
        // span.
        bool Open = false;
        // Makes Ended run its work once, although a failed read and a failed write may both report
        // the same broken socket.
        bool Ended = false;
        std::shared_ptr<CSession> Session;
        asio::ip::address Address;
        // On a caller's loop the server keeps the socket deadlines itself, on the driving clock.
        std::int64_t OpenedAt = 0;
        // Starts equal to OpenedAt, then moves with received messages and, on a caller's loop,
        // with control frames.
        std::int64_t LastHeardAt = 0;
        // One incoming frame set aside to simulate reordering. It is processed right after the
        // next faultable frame that gets through.
        std::optional<std::vector<std::uint8_t>> HeldIn;
        // The outgoing counterpart of HeldIn.
        std::optional<std::vector<std::uint8_t>> HeldOut;

        // Calls use with whichever stream type is in place, so the callback must compile for both
        // the plain and the TLS stream.
        template <class F>
        void WithStream(F&& use) {
            std::visit([&](auto& stream) { use(*stream); }, Stream);
        }
        // Closes the TCP socket abruptly, without a WebSocket closing handshake. It does not touch
        // the session: the pending read fails because of the close, and its handler calls Ended,
        // which does the detaching.
        void CloseSocket() {
            beast::error_code ignored;
            WithStream([&](auto& ws) { beast::get_lowest_layer(ws).socket().close(ignored); });
        }
    };

    // Work for a later tick. After takes precedence, then CloseInstead, and otherwise Bytes are
    // written. The weak pointer means that a waiting frame does not keep a finished connection
    // alive.
    struct CDelayed {
        std::weak_ptr<CConnection> Connection;
        std::vector<std::uint8_t> Bytes;
        std::function<void()> After;
        bool CloseInstead = false;
    };

    // Members are initialised in the order of their declaration, not of this list. Settings comes
    // first because the parameter has been moved from and the later initialisers read the member.
    CImpl(CGameServerSettings settings)
        : Settings(std::move(settings)),
          Clock(Settings.Clock != nullptr ? *Settings.Clock : NC::INetClock::System()),
          Registry(Settings.Registry ? Settings.Registry
                                     : NC::CProtocolMethodManager::Create(CGameLogic::ProtocolAssembly())),
          Io(Settings.Loop != nullptr ? *Settings.Loop : OwnIo.emplace()),
          Acceptor(Io),
          AcceptRetry(Io),
          Tick(Io),
          Random(1) {}

    CGameServerSettings Settings;
    const NC::INetClock& Clock;
    std::shared_ptr<const NC::CProtocolMethodManager> Registry;
    CHandlers Handlers;
    // Filled only when the caller supplies no loop. It must be declared before Io, whose
    // initialiser creates the context in here and binds to it.
    std::optional<asio::io_context> OwnIo;
    asio::io_context& Io;
    // Empty for plain connections. TLS streams are built on this context, so it is set up once in
    // Listen, before the first accept.
    std::optional<asio::ssl::context> Tls;
    tcp::acceptor Acceptor;
    NC::LoopTimer AcceptRetry;
    std::int32_t AcceptRetryMs = 0;  // 0 while accepts succeed
    bool RefusalLogged = false;
    NC::LoopTimer Tick;
    // Joinable only while a server with its own loop is running, which is what RunsHere relies on.
    std::thread Thread;
    bool Serving = false;
    // Set by Shutdown. Handlers that run afterwards check it and return without starting new
    // operations.
    bool Stopping = false;

    [[nodiscard]] bool OnCallersLoop() const noexcept { return Settings.Loop != nullptr; }
    // Where an operation runs at once rather than on the server's own thread.
    [[nodiscard]] bool RunsHere() const noexcept { return OnCallersLoop() || !Thread.joinable(); }

    // Contains connected sessions as well as lost ones that may still resume.
    std::map<EPeerID, std::shared_ptr<CSession>> SessionsByPeer;
    // The last ID given out. It is incremented before use, so the first peer gets 1.
    std::int32_t NextPeerID = 0;
    std::vector<std::shared_ptr<CConnection>> Connections;
    std::multimap<std::int64_t, CDelayed> Delayed;  // by due time; equal times keep their order
    CFaultSettings Faults;
    // Drives the fault layer alone. The fixed seed makes a series of faults repeatable, and
    // SetFaults starts it afresh.
    std::mt19937 Random;

    // Guards Counters and PeerList, the only state that Stats and Sessions read from other
    // threads. The rest of the state relies on running on the loop.
    mutable std::mutex StatsLock;
    CGameServerStats Counters;
    std::vector<EPeerID> PeerList;

    [[nodiscard]] std::int64_t NowTicks() const { return Clock.UtcNow().Ticks; }
    // Times are stored as clock ticks, so milliseconds are converted here and seconds are
    // multiplied by TicksPerSecond where they are compared.
    [[nodiscard]] std::int64_t Later(std::int64_t ms) const {
        return NC::AddMilliseconds(Clock.UtcNow(), ms).Ticks;
    }

    // Compares the chance with a draw from 0 up to 1: at 0.25 a draw of 0.1 hits and one of 0.6
    // misses. A chance of 0 or less returns before drawing, so a fault that is switched off does
    // not shift the random sequence of the others.
    bool Roll(double chance) {
        if (chance <= 0) return false;
        return std::uniform_real_distribution<double>(0, 1)(Random) < chance;
    }

    // Runs change while holding the lock. The mutex is not recursive, so change must not call
    // Count or a Publish method itself.
    template <class F>
    void Count(F&& change) {
        std::lock_guard lock(StatsLock);
        change(Counters);
    }

    // Rebuilds the copy of the session list that other threads see. A session that was added,
    // attached, lost or removed shows up there only after this has run. With three sessions, one
    // of them without a socket, Sessions is 3 and ConnectedSessions is 2.
    void PublishSessions() {
        std::lock_guard lock(StatsLock);
        PeerList.clear();
        Counters.Sessions = static_cast<int>(SessionsByPeer.size());
        Counters.ConnectedSessions = 0;
        for (const auto& [peer, session] : SessionsByPeer) {
            PeerList.push_back(peer);
            if (session->Connection) ++Counters.ConnectedSessions;
        }
    }

    // ---- start and stop ----------------------------------------------------------------------

    void Listen() {
        // TLS needs both the certificate and the key; with just one of them the server speaks
        // plain WebSocket. Url applies the same test, so the two must change together.
        if (!Settings.CertificatePem.empty() && !Settings.PrivateKeyPem.empty()) {
            Tls.emplace(asio::ssl::context::tls_server);
            Tls->use_certificate_chain(asio::buffer(Settings.CertificatePem));
            Tls->use_private_key(asio::buffer(Settings.PrivateKeyPem), asio::ssl::context::pem);
        }
        // make_address accepts a literal IP address and throws on a host name. This and the
        // throwing calls below leave Start by exception before it marks the server as serving.
        const tcp::endpoint endpoint(asio::ip::make_address(Settings.Host),
                                     static_cast<std::uint16_t>(Settings.Port));
        Acceptor.open(endpoint.protocol());
        // Has to stand between open and bind: the option needs an open socket and affects the bind
        // that follows.
        Acceptor.set_option(asio::socket_base::reuse_address(true));
        Acceptor.bind(endpoint);
        Acceptor.listen();
    }

    // Keeps a single accept pending. After a success the handler starts the next one itself; after
    // a failure the retry timer does, so the two paths never run side by side.
    void Accept() {
        if (Settings.AcceptFault)
            if (const beast::error_code fault = Settings.AcceptFault()) {
                // The injected error is posted so that it arrives as a real one would, from the
                // loop and after Accept has returned.
                asio::post(Io, [self = shared_from_this(), fault] {
                    if (!self->Stopping) self->AcceptFailed(fault);
                });
                return;
            }
        Acceptor.async_accept(
            [self = shared_from_this()](const beast::error_code& error, tcp::socket socket) {
                if (self->Stopping) return;
                if (error) return self->AcceptFailed(error);
                if (self->AcceptRetryMs != 0) std::fprintf(stderr, "game server: accepting again\n");
                self->AcceptRetryMs = 0;
                self->Admit(std::move(socket));
                self->Accept();
            });
    }

    // The pending connection stays queued while, say, no file descriptor is free, so an accept at
    // once would fail again at once: wait, longer each time, and say so once per run of failures.
    void AcceptFailed(const beast::error_code& error) {
        // Closing the acceptor in Shutdown ends the pending accept with this error, which calls
        // for no retry.
        if (error == asio::error::operation_aborted) return;
        Count([](CGameServerStats& c) { ++c.AcceptErrors; });
        if (AcceptRetryMs == 0)
            std::fprintf(stderr, "game server: accept failed (%s); retrying with a back-off\n",
                         error.message().c_str());
        // Doubles the wait up to the maximum. With a start of 100 and a maximum of 1000 the waits
        // are 100, 200, 400, 800, 1000 and then 1000 again. A successful accept sets it back to 0.
        // The lower bound of 1 keeps a setting of 0 from making the loop spin.
        AcceptRetryMs = AcceptRetryMs == 0
                            ? std::max(1, Settings.AcceptRetryMs)
                            : std::min(AcceptRetryMs * 2, std::max(1, Settings.AcceptRetryMaxMs));
        AcceptRetry.expires_after(std::chrono::milliseconds(AcceptRetryMs));
        AcceptRetry.async_wait([self = shared_from_this()](const beast::error_code& waited) {
            if (waited || self->Stopping) return;
            self->Accept();
        });
    }

    // Checks both limits before the new socket is added to Connections, hence the strict
    // comparisons: with a limit of 5 per address, the fifth socket sees 4 and passes, the sixth
    // sees 5 and is refused. Sockets still in their handshake count too. A peer that has already
    // gone gives false without counting as a refusal.
    [[nodiscard]] bool WithinLimits(const tcp::socket& socket, asio::ip::address& address) {
        beast::error_code error;
        const auto peer = socket.remote_endpoint(error);
        if (error) return false;
        address = peer.address();
        int fromAddress = 0;
        for (const auto& connection : Connections)
            fromAddress += connection->Address == peer.address();
        const bool within = static_cast<int>(Connections.size()) < Settings.MaxConnections &&
                            fromAddress < Settings.MaxConnectionsPerAddress;
        if (!within) {
            Count([](CGameServerStats& c) { ++c.RefusedConnections; });
            if (!RefusalLogged)
                std::fprintf(stderr, "game server: refusing connections above the limit (from %s)\n",
                             peer.address().to_string().c_str());
            RefusalLogged = true;
        } else {
            // Ends the run of refusals, so the next one is logged again.
            RefusalLogged = false;
        }
        return within;
    }

    void PublishConnections() {
        std::lock_guard lock(StatsLock);
        Counters.OpenConnections = static_cast<int>(Connections.size());
    }

    // Takes over an accepted socket. The connection joins Connections before any handshake, so
    // that it counts against the limits and Shutdown can close it halfway.
    void Admit(tcp::socket socket) {
        asio::ip::address address;
        if (!WithinLimits(socket, address)) {
            beast::error_code ignored;
            socket.close(ignored);
            return;
        }
        auto connection = std::make_shared<CConnection>();
        connection->Server = this;
        connection->Address = address;
        websocket::stream_base::timeout timeout =
            websocket::stream_base::timeout::suggested(beast::role_type::server);
        // The stream sends no pings of its own, so a client stays connected through its own
        // traffic and a silent one runs into the idle timeout.
        timeout.keep_alive_pings = false;
        timeout.handshake_timeout = std::chrono::seconds(std::max(1, Settings.HandshakeTimeoutSec));
        timeout.idle_timeout = std::chrono::seconds(std::max(1, Settings.IdleTimeoutSec));
        // The stream's own deadlines wait in real time; on a caller's loop the tick keeps them.
        if (OnCallersLoop())
            timeout.handshake_timeout = timeout.idle_timeout = websocket::stream_base::none();
        connection->OpenedAt = NowTicks();
        connection->LastHeardAt = connection->OpenedAt;
        if (Tls) {
            auto ws = std::make_unique<SecureStream>(std::move(socket), *Tls);
            ws->set_option(timeout);
            connection->Stream = std::move(ws);
        } else {
            auto ws = std::make_unique<PlainStream>(std::move(socket));
            ws->set_option(timeout);
            connection->Stream = std::move(ws);
        }
        Connections.push_back(connection);
        PublishConnections();
        // TLS has to be established on the layer below before the WebSocket handshake can be read
        // through it. A plain stream goes straight to the second step.
        if (auto* secure = std::get_if<std::unique_ptr<SecureStream>>(&connection->Stream)) {
            (*secure)->next_layer().async_handshake(
                asio::ssl::stream_base::server,
                [self = shared_from_this(), connection](const beast::error_code& error) {
                    if (error) return self->Ended(connection);
                    self->AcceptWebSocket(connection);
                });
        } else {
            AcceptWebSocket(connection);
        }
    }

    void AcceptWebSocket(const std::shared_ptr<CConnection>& connection) {
        connection->WithStream([&](auto& ws) {
            ws.binary(true);
            // Limits one message to 1 MiB (1048576 bytes). A larger one fails the read, which ends
            // the connection.
            ws.read_message_max(std::size_t{1} << 20);
            // Control frames do not complete a read, so they are noted here to count as signs of
            // life. The stream stores this callback and the connection owns the stream; a strong
            // pointer would keep the connection alive through itself.
            if (OnCallersLoop())
                ws.control_callback([self = shared_from_this(), weak = std::weak_ptr(connection)](
                                        websocket::frame_type, beast::string_view) {
                    if (auto heard = weak.lock()) heard->LastHeardAt = self->NowTicks();
                });
            ws.async_accept([self = shared_from_this(), connection](const beast::error_code& error) {
                if (error) return self->Ended(connection);
                // Must be set before reading starts, because the answer to the first frame goes
                // through Write, which drops frames while this is false.
                connection->Open = true;
                self->Read(connection);
            });
        });
    }

    // Reads one message, handles it and then starts the next read, so frames of one connection are
    // processed strictly one after another.
    void Read(const std::shared_ptr<CConnection>& connection) {
        connection->WithStream([&](auto& ws) {
            ws.async_read(connection->Buffer, [self = shared_from_this(), connection](
                                                  const beast::error_code& error, std::size_t) {
                if (error) return self->Ended(connection);
                connection->LastHeardAt = self->NowTicks();
                // A flat buffer is one contiguous block, so a single pointer range covers the
                // message. The bytes are copied out before consume gives up the space.
                const auto data = connection->Buffer.cdata();
                std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(data.data()),
                                                static_cast<const std::uint8_t*>(data.data()) + data.size());
                connection->Buffer.consume(connection->Buffer.size());
                self->Incoming(connection, std::move(bytes));
                // Handling the frame may have ended the connection, in which case no further read
                // is started.
                if (!connection->Ended) self->Read(connection);
            });
        });
    }

    // The common end of a connection, reached from failed handshakes, reads and writes and from
    // overdue deadlines. The session stays in SessionsByPeer and starts its reconnect time.
    void Ended(const std::shared_ptr<CConnection>& connection) {
        if (connection->Ended) return;
        connection->Ended = true;
        connection->Open = false;
        connection->CloseSocket();
        std::erase(Connections, connection);
        PublishConnections();
        // Moving the pointer out breaks the cycle between connection and session, while the local
        // copy keeps the session alive for the rest of this method.
        std::shared_ptr<CSession> session = std::move(connection->Session);
        // A session that has since moved to a newer socket must not be marked lost by the end of
        // the old one.
        if (session && session->Connection == connection) {
            session->Connection.reset();
            session->LostAt = NowTicks();
            PublishSessions();
            // Called last, so the handler finds the connection, the session and the published list
            // already up to date.
            if (Handlers.SessionLost) Handlers.SessionLost(session->PeerID);
        }
    }

    // The timer fires once and is set again after OnTick, so ticks never overlap and the real
    // period is 5 ms plus the time the work took.
    void StartTicking() {
        Tick.expires_after(TickInterval);
        Tick.async_wait([self = shared_from_this()](const beast::error_code& error) {
            if (error || self->Stopping) return;
            self->OnTick();
            self->StartTicking();
        });
    }

    // Must run on the loop. Stopping is set first, because the cancelled operations still deliver
    // their handlers.
    void Shutdown() {
        Stopping = true;
        beast::error_code ignored;
        Acceptor.close(ignored);
        AcceptRetry.cancel();
        Tick.cancel();
        for (const auto& connection : std::vector(Connections))
            connection->CloseSocket();
        Connections.clear();
        // Detaches the sessions before those handlers run. Their Ended calls then find another
        // value in session->Connection, so stopping the server does not raise SessionLost.
        for (auto& [peer, session] : SessionsByPeer)
            session->Connection.reset();
        SessionsByPeer.clear();
        // A delayed acknowledgement holds a shared pointer to this object, which in turn owns
        // Delayed. Without clearing it, the two would keep each other alive.
        Delayed.clear();
    }

    // ---- writing -----------------------------------------------------------------------------

    void Write(const std::shared_ptr<CConnection>& connection, std::vector<std::uint8_t> bytes) {
        // Frames for a socket that is gone or not yet ready are dropped silently. Numbered ones
        // are not lost by this, as the session's processor keeps them until they are confirmed.
        if (!connection || connection->Ended || !connection->Open) return;
        connection->Writes.push_back(std::move(bytes));
        WriteNext(connection);
    }

    // Starts a write if none is running. When two frames are queued back to back, the first call
    // starts writing and the second returns on Writing; the completion handler removes the first
    // frame and starts the second.
    void WriteNext(const std::shared_ptr<CConnection>& connection) {
        if (connection->Writing || connection->Ended || connection->Writes.empty()) return;
        connection->Writing = true;
        connection->WithStream([&](auto& ws) {
            ws.async_write(
                asio::buffer(connection->Writes.front()),
                [self = shared_from_this(), connection](const beast::error_code& error, std::size_t) {
                    connection->Writing = false;
                    if (error) return self->Ended(connection);
                    // Removed only now, since the write used the memory of this element.
                    connection->Writes.pop_front();
                    self->WriteNext(connection);
                });
        });
    }

    // Outgoing frames pass the fault layer.
    void Out(const std::shared_ptr<CConnection>& connection, std::vector<std::uint8_t> bytes) {
        if (!connection || !IsFaultable(*Registry, bytes)) return Write(connection, std::move(bytes));
        // The sender is not told. A numbered frame is still unconfirmed in the processor and comes
        // back through the resend check in OnTick.
        if (Roll(Faults.DropRate)) return;
        // Keeps a random part from the front, at least one byte and at least one short of the
        // whole: a 40-byte frame becomes 1 to 39 bytes.
        if (Roll(Faults.CutRate) && bytes.size() > 1)
            bytes.resize(std::uniform_int_distribution<std::size_t>(1, bytes.size() - 1)(Random));
        const int copies = Roll(Faults.DuplicateRate) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            if (Faults.MaxDelayMs > 0) {
                // The delay is drawn for each copy, so copies and neighbouring frames can overtake
                // each other. OnTick passes them to Write rather than Out, which keeps them from
                // being faulted a second time.
                const int delay = std::uniform_int_distribution<int>(0, Faults.MaxDelayMs)(Random);
                Delayed.emplace(Later(delay), CDelayed{connection, bytes, nullptr, false});
                continue;
            }
            // Frame A is held, the next frame B is written and A follows, giving B, A. Only one
            // frame is held at a time, and it waits until another faultable frame goes out.
            if (!connection->HeldOut && Roll(Faults.ReorderRate)) {
                connection->HeldOut = bytes;
                continue;
            }
            Write(connection, bytes);
            if (connection->HeldOut) {
                Write(connection, std::move(*connection->HeldOut));
                connection->HeldOut.reset();
            }
        }
    }

    // A sequence number of 0 marks a message the processor has not taken yet. It is handed over
    // before its bytes are taken, and also when no socket is attached, so that what the processor
    // keeps can go out after a resume.
    void SendTo(CSession& session, const NC::MessagePtr& message) {
        if (message->SequenceNum() == 0) session.Processor.AddSendingMessage(message);
        if (session.Connection) Out(session.Connection, message->ToArray());
    }

    void SendSystem(const std::shared_ptr<CConnection>& connection, const NC::IProtocolData& data) {
        Out(connection, Frame(data));
    }

    // ---- reading -----------------------------------------------------------------------------

    // Incoming frames pass the fault layer.
    void Incoming(const std::shared_ptr<CConnection>& connection, std::vector<std::uint8_t> bytes) {
        // Frames the fault layer may not touch skip the held frame as well and are processed at
        // once.
        if (!IsFaultable(*Registry, bytes)) return Take(connection, bytes);
        if (Roll(Faults.DropRate)) return;
        const bool twice = Roll(Faults.DuplicateRate);
        if (!connection->HeldIn && Roll(Faults.ReorderRate)) {
            connection->HeldIn = std::move(bytes);
            return;
        }
        Take(connection, bytes);
        if (twice) Take(connection, bytes);
        // The held frame is taken out and the slot cleared before it is processed: with 5 held and
        // 6 arriving, Take sees 6 and then 5.
        if (connection->HeldIn) {
            std::vector<std::uint8_t> held = std::move(*connection->HeldIn);
            connection->HeldIn.reset();
            Take(connection, held);
        }
    }

    // Parses a frame and sends it to its handler. A frame that cannot be parsed or decoded costs
    // one count in MalformedFrames, and the connection stays open.
    void Take(const std::shared_ptr<CConnection>& connection, const std::vector<std::uint8_t>& bytes) {
        if (bytes.empty() || connection->Ended) return;
        std::shared_ptr<CMessage> message;
        try {
            message = std::make_shared<CMessage>(std::span<const std::uint8_t>(bytes));
        } catch (const std::exception&) {
            Count([](CGameServerStats& c) { ++c.MalformedFrames; });
            return;
        }
        const NC::EProtocolID id = message->ProtocolID();
        // Called for each frame that parses, including those that arrive before a session exists,
        // which are reported with PeerID None.
        if (Handlers.FrameReceived)
            Handlers.FrameReceived(connection->Session ? connection->Session->PeerID : EPeerID::None,
                                   *message);
        try {
            if (id == NC::C2SSystemProtocol::AuthReq) return OnAuthReq(connection, *message);
            // A copy of the pointer, so the session stays alive for this call even if something
            // further down detaches it from the connection.
            const std::shared_ptr<CSession> session = connection->Session;
            if (!session) return;  // nothing but the handshake before a session exists
            if (id == NC::C2SSystemProtocol::NotifyRecvedProtocolInfos) {
                auto notice = DecodeAs<NC::C2SSystemProtocolData::CNotifyRecvedProtocolInfos>(*message);
                // Confirmed messages leave the processor and are no longer resent.
                if (notice) session->Processor.RemoveSendingMessages(notice->RecvedSequenceNums);
                Count([](CGameServerStats& c) { ++c.ConfirmationsReceived; });
                return;
            }
            if (id == NC::C2SSystemProtocol::NotifyPingInfo) return OnPing(connection, *message);
            // System protocols without a case above are ignored, so they never reach the game's
            // message handler.
            if (NC::IsSystemProtocolID(id)) return;
            OnContents(*session, message);
        } catch (const std::exception&) {
            Count([](CGameServerStats& c) { ++c.MalformedFrames; });
        }
    }

    // Handles a contents frame. Numbered frames pass the receive window and are noted for
    // confirmation; the processor then decides what may be handled now, and the loop copes with
    // any number of messages it releases.
    void OnContents(CSession& session, const std::shared_ptr<CMessage>& message) {
        const bool numbered = !Registry->IsUnReSendableProtocol(message->ProtocolID());
        if (numbered) {
            if (!session.Processor.IsWithinReceiveWindow(message->SequenceNum())) return;
            // OnTick reads these numbers back when it builds the next confirmation.
            session.Processor.AddRecvedProtocolSequenceNum(message->SequenceNum());
        }
        for (const NC::MessagePtr& ready : session.Processor.ProcessableRecvMessages(message)) {
            // The cast holds because this method is the only place that gives the processor
            // received messages, and they are all CMessage objects.
            const auto& frame = static_cast<const CMessage&>(*ready);
            if (frame.ProtocolID() != NC::BulkProtocol::NotifyMessages) {
                Deliver(session, frame);
                continue;
            }
            std::unique_ptr<NC::CPData_NotifyMessages> bulk;
            try {
                bulk = DecodeAs<NC::CPData_NotifyMessages>(frame);
            } catch (const std::exception&) {
                Count([](CGameServerStats& c) { ++c.MalformedFrames; });
                continue;
            }
            // A list that claims more entries than follow is refused whole, never half delivered.
            if (!bulk || bulk->IsDataMissing()) {
                Count([](CGameServerStats& c) { ++c.MalformedFrames; });
                continue;
            }
            for (const auto& inner : bulk->Datas) {
                if (inner.empty()) continue;
                try {
                    // Each inner message has its own try, so a bad one is counted and those after
                    // it are still delivered.
                    Deliver(session, CMessage(std::span<const std::uint8_t>(inner)));
                } catch (const std::exception&) {
                    Count([](CGameServerStats& c) { ++c.MalformedFrames; });
                }
            }
        }
    }

    void Deliver(CSession& session, const CMessage& message) {
        if (Handlers.Message) Handlers.Message(session.PeerID, message);
    }

    // Answers with the server's time and echoes the client's send time, from which the client can
    // work out the round trip. A ping without a payload is still answered, with the echo left at
    // its default.
    void OnPing(const std::shared_ptr<CConnection>& connection, const CMessage& message) {
        if (Faults.WithholdPongs) return;
        auto ping = DecodeAs<NC::C2SSystemProtocolData::CNotifyPingInfo>(message);
        NC::S2CSystemProtocolData::CNotifyPongInfo pong;
        pong.ServerTime = Clock.UtcNow();
        if (ping) pong.PingSentTime = ping->PingSendTime;
        SendSystem(connection, pong);
        Count([](CGameServerStats& c) { ++c.PingsAnswered; });
    }

    // Ends in one of three ways: refusal with INVALID, resumption of a known session, or a new
    // session. The settings are filled in first, so every answer carries them.
    void OnAuthReq(const std::shared_ptr<CConnection>& connection, const CMessage& message) {
        Count([](CGameServerStats& c) { ++c.AuthRequests; });
        auto request = DecodeAs<NC::C2SSystemProtocolData::CAuthReq>(message);
        NC::S2CSystemProtocolData::CAuthAck ack;
        ack.TimeOutReConnectSec = Settings.TimeOutReConnectSec;
        ack.PingIntervalSec = Settings.PingIntervalSec;
        ack.IsUtcServerTime = true;
        ack.EnableBulkSend = Settings.EnableBulkSend;
        ack.MaxProtocolLength = Settings.MaxProtocolLengthKiB;
        ack.ReSendCnt = Settings.ReSendCnt;
        ack.CountryCode = Settings.CountryCode;
        // A connection gets one session; a second request on the same socket is refused and leaves
        // the existing session as it is.
        if (!request || connection->Session) {
            ack.ErrorCode = NC::ESystemErrorCode::INVALID;
            return SendAck(connection, ack, nullptr);
        }
        std::shared_ptr<CSession> session;
        // Resuming needs a peer ID that is still known and the session ID that belongs to it. If
        // either fails to match, for instance after expiry, the client gets a new session instead
        // of an error.
        if (request->PrevPeerID != EPeerID::None) {
            auto found = SessionsByPeer.find(request->PrevPeerID);
            if (found != SessionsByPeer.end() && found->second->SessionID == request->PrevSessionID)
                session = found->second;
        }
        if (session) {
            if (session->Connection && session->Connection != connection) {
                auto old = std::move(session->Connection);
                // Cleared before the socket closes, so that the end of the old connection does not
                // report the resumed session as lost.
                old->Session.reset();
                old->CloseSocket();
            }
            session->Connection = connection;
            session->LostAt = 0;
            connection->Session = session;
            ack.IsReConnect = true;
            ack.SessionID = session->SessionID;
            ack.PeerID = session->PeerID;
            // The key agreed on joining stays in use; the key in a resuming request is not read.
            const std::vector<std::uint8_t> publicKey = session->Key->PublicKey();
            ack.OpponentPublicKey.assign(publicKey.begin(), publicKey.end());
            Count([](CGameServerStats& c) { ++c.Resumes; });
            PublishSessions();
            // Passed to SendAck as the follow-up step, so the acknowledgement is queued ahead of
            // the replayed frames.
            return SendAck(connection, ack, [self = shared_from_this(), session] {
                // Everything unconfirmed goes out again, in order, byte for byte.
                session->Processor.ResetSendingMessageResendCnt();
                for (const NC::MessagePtr& unconfirmed : session->Processor.SendingMessages())
                    if (session->Connection) self->Out(session->Connection, unconfirmed->ToArray());
                if (self->Handlers.SessionResumed) self->Handlers.SessionResumed(session->PeerID);
            });
        }
        // The key is agreed before anything is registered. If the client's key is unusable, the
        // request is refused without using up a peer ID or leaving a session behind.
        try {
            auto key = std::make_unique<NC::CCryptographicKey>(request->KeySize);
            key->GenerateSharedKey(request->MyPublicKey);
            session = std::make_shared<CSession>(Registry, Clock);
            session->Key = std::move(key);
        } catch (const std::exception&) {
            ack.ErrorCode = NC::ESystemErrorCode::INVALID;
            return SendAck(connection, ack, nullptr);
        }
        if (++NextPeerID <= 0) NextPeerID = 1;
        session->PeerID = static_cast<EPeerID>(NextPeerID);
        session->SessionID = NewSessionID();
        session->Connection = connection;
        connection->Session = session;
        SessionsByPeer[session->PeerID] = session;
        PublishSessions();
        ack.SessionID = session->SessionID;
        ack.PeerID = session->PeerID;
        const std::vector<std::uint8_t> publicKey = session->Key->PublicKey();
        ack.OpponentPublicKey.assign(publicKey.begin(), publicKey.end());
        SendAck(connection, ack, [self = shared_from_this(), peer = session->PeerID] {
            if (self->Handlers.SessionJoined) self->Handlers.SessionJoined(peer);
        });
    }

    // Sends the acknowledgement and then runs after, at once or when the configured delay is over.
    // It uses Write directly, so the answer is never dropped, cut or reordered by the fault layer.
    // The delayed closure copies ack, because the caller's object is gone by then.
    void SendAck(const std::shared_ptr<CConnection>& connection, NC::S2CSystemProtocolData::CAuthAck& ack,
                 const std::function<void()>& after) {
        if (Faults.AuthAckDelayMs > 0) {
            // The server time is read when the answer leaves.
            Delayed.emplace(Later(Faults.AuthAckDelayMs),
                            CDelayed{connection,
                                     {},
                                     [self = shared_from_this(), connection, ack, after]() mutable {
                                         ack.ServerTime = self->Clock.UtcNow();
                                         self->Write(connection, Frame(ack));
                                         if (after) after();
                                     },
                                     false});
            return;
        }
        ack.ServerTime = Clock.UtcNow();
        Write(connection, Frame(ack));
        if (after) after();
    }

    // ---- schedules ---------------------------------------------------------------------------

    void OnTick() {
        const std::int64_t now = NowTicks();
        // Due items are moved out first, as running them may add new entries to Delayed. Entries
        // are sorted by due time, so the loop can stop at the first one in the future.
        std::vector<CDelayed> due;
        while (!Delayed.empty() && Delayed.begin()->first <= now) {
            due.push_back(std::move(Delayed.begin()->second));
            Delayed.erase(Delayed.begin());
        }
        for (CDelayed& item : due) {
            auto connection = item.Connection.lock();
            if (item.After) {
                item.After();
            } else if (connection && item.CloseInstead) {
                connection->CloseSocket();
            } else if (connection) {
                Write(connection, std::move(item.Bytes));
            }
        }
        // Expired peers are collected and forgotten after the loop, since Forget erases from the
        // map being iterated.
        std::vector<EPeerID> expired;
        for (auto& [peer, session] : SessionsByPeer) {
            if (!session->Connection) {
                const std::int64_t budget = std::int64_t{Settings.TimeOutReConnectSec} * NC::TicksPerSecond;
                // The limit is strict: with 30 seconds allowed, a session lost at time T is still
                // resumable at T + 30 s and goes on the first tick after that.
                if (session->LostAt != 0 && now - session->LostAt > budget) expired.push_back(peer);
                continue;
            }
            if (now >= session->NextConfirmAt && !Faults.WithholdConfirmations) {
                // Moved on even when there is nothing to confirm, so an idle session is asked only
                // once per interval.
                session->NextConfirmAt = Later(ConfirmIntervalMs);
                NC::S2CSystemProtocolData::CNotifyRecvedProtocolInfos notice;
                notice.RecvedSequenceNums = session->Processor.GetRecvedProtocolSequenceNums();
                if (!notice.RecvedSequenceNums.empty()) SendSystem(session->Connection, notice);
            }
            std::vector<NC::MessagePtr> reSend;
            bool forced = false;
            NC::EProtocolID exceeded = NC::EProtocolID::None;
            // Fills reSend with the messages that are due again. They go through Out, so a resend
            // can be hit by the fault layer like the first attempt.
            session->Processor.CheckSendingMessages(reSend, forced, exceeded);
            for (const NC::MessagePtr& message : reSend)
                Out(session->Connection, message->ToArray());
        }
        for (EPeerID peer : expired)
            Forget(peer);
        if (OnCallersLoop()) CloseOverdueSockets(now);
    }

    // A socket that has not finished its handshakes in time, or has then gone silent for the idle
    // time, is closed as the stream's own deadlines would close it.
    void CloseOverdueSockets(std::int64_t now) {
        const std::int64_t handshake =
            std::int64_t{std::max(1, Settings.HandshakeTimeoutSec)} * NC::TicksPerSecond;
        const std::int64_t idle = std::int64_t{std::max(1, Settings.IdleTimeoutSec)} * NC::TicksPerSecond;
        // Works on a copy, because Ended erases from Connections. An open connection is measured
        // from its last sign of life, an unfinished one from its arrival.
        for (const auto& connection : std::vector(Connections)) {
            const bool overdue = connection->Open ? now - connection->LastHeardAt > idle
                                                  : now - connection->OpenedAt > handshake;
            if (overdue) Ended(connection);
        }
    }

    // Removes a session for good and reports it as expired, whether its time ran out or it was
    // rejected. The socket is only detached: it may stay open, but further contents on it find no
    // session and are ignored.
    void Forget(EPeerID peer) {
        auto found = SessionsByPeer.find(peer);
        if (found == SessionsByPeer.end()) return;
        std::shared_ptr<CSession> session = found->second;
        SessionsByPeer.erase(found);
        if (session->Connection) session->Connection->Session.reset();
        PublishSessions();
        if (Handlers.SessionExpired) Handlers.SessionExpired(peer);
    }

    // ---- operations --------------------------------------------------------------------------

    std::shared_ptr<CSession> Find(EPeerID peer) {
        auto found = SessionsByPeer.find(peer);
        return found == SessionsByPeer.end() ? nullptr : found->second;
    }

    // Tells the client why, then closes the socket after a delay so that the notice has time to
    // leave. The session is forgotten at once, so it cannot be resumed during that delay.
    void DoReject(EPeerID peer, ERejectReason reason, const std::string& detail) {
        std::shared_ptr<CSession> session = Find(peer);
        if (!session) return;
        NC::S2CSystemProtocolData::CNotifyReject notice;
        notice.RejectReason = reason;
        notice.DetailReason = detail;
        if (auto connection = session->Connection) {
            Write(connection, Frame(notice));
            Delayed.emplace(Later(Settings.RejectCloseDelayMs), CDelayed{connection, {}, nullptr, true});
        }
        Count([](CGameServerStats& c) { ++c.Rejections; });
        Forget(peer);
    }
};

CGameServer::CGameServer(CGameServerSettings settings)
    : m_Impl(std::make_shared<CImpl>(std::move(settings))) {}

CGameServer::~CGameServer() {
    Stop();
}

// Returns only after the swap, so the old handlers are not called any more. While serving, it must
// not be called from the server's own thread, which would then wait for a task only it can run.
void CGameServer::SetHandlers(CHandlers handlers) {
    if (m_Impl->RunsHere()) {
        m_Impl->Handlers = std::move(handlers);
        return;
    }
    // Serving: the handlers are read on the server's thread, so they are swapped there.
    std::promise<void> done;
    // Capturing local variables by reference works because the caller waits below until the task
    // is done.
    asio::post(m_Impl->Io, [impl = m_Impl, &handlers, &done] {
        impl->Handlers = std::move(handlers);
        done.set_value();
    });
    done.get_future().wait();
}

// A call while already serving does nothing. On a caller's loop nothing moves until the caller
// runs that loop.
void CGameServer::Start() {
    if (m_Impl->Serving) return;
    m_Impl->Listen();
    // Read back from the socket, so that a configured port of 0 yields the port the system picked.
    m_Port = m_Impl->Acceptor.local_endpoint().port();
    m_Impl->Accept();
    m_Impl->StartTicking();
    m_Impl->Serving = true;
    // The accept and the tick are armed before the thread starts, because run returns as soon as a
    // loop has no work.
    if (!m_Impl->OnCallersLoop()) m_Impl->Thread = std::thread([impl = m_Impl] { impl->Io.run(); });
}

// With its own loop, the server shuts down on its thread and this call waits for it, so it must
// come from another thread. The destructor calls it too and shares that rule.
void CGameServer::Stop() {
    if (!m_Impl->Serving) return;
    m_Impl->Serving = false;
    if (m_Impl->OnCallersLoop()) {
        // The handlers left on the loop hold the server until they have run, and find it stopping.
        m_Impl->Shutdown();
        return;
    }
    std::promise<void> done;
    asio::post(m_Impl->Io, [impl = m_Impl, &done] {
        impl->Shutdown();
        done.set_value();
    });
    done.get_future().wait();
    // Every operation was cancelled; the thread ends once their handlers have run, which also
    // releases what they hold.
    m_Impl->Thread.join();
}

asio::io_context* CGameServer::Loop() const noexcept {
    return m_Impl->Settings.Loop;
}

const NC::CProtocolMethodManager& CGameServer::Registry() const noexcept {
    return *m_Impl->Registry;
}

// The port is known only after Start has bound the socket.
std::string CGameServer::Url() const {
    const bool secure = !m_Impl->Settings.CertificatePem.empty() && !m_Impl->Settings.PrivateKeyPem.empty();
    return std::string(secure ? "wss://" : "ws://") + m_Impl->Settings.Host + ":" + std::to_string(m_Port) +
           "/";
}

// The message is serialised here, on the caller's thread, so it need not outlive the call. The
// peer is looked up later on the loop, and an unknown one is ignored.
void CGameServer::Send(EPeerID peer, const NC::IProtocolData& message) {
    auto frame = std::make_shared<CMessage>();
    frame->FromProtocolData(&message, {});
    asio::post(m_Impl->Io, [impl = m_Impl, peer, frame] {
        if (auto session = impl->Find(peer)) impl->SendTo(*session, frame);
    });
}

// Sends the bytes as they are, without numbering, resending or the fault layer. They are dropped
// if the peer has no socket at that moment.
void CGameServer::SendRaw(EPeerID peer, std::vector<std::uint8_t> bytes) {
    asio::post(m_Impl->Io, [impl = m_Impl, peer, bytes = std::move(bytes)]() mutable {
        if (auto session = impl->Find(peer); session && session->Connection)
            impl->Write(session->Connection, std::move(bytes));
    });
}

void CGameServer::Reject(EPeerID peer, ERejectReason reason, std::string detail) {
    asio::post(m_Impl->Io, [impl = m_Impl, peer, reason, detail = std::move(detail)] {
        impl->DoReject(peer, reason, detail);
    });
}

// Keeps a PID on one session. If peer 3 holds PID 900 and peer 5 is bound to it, 3 is rejected as
// a duplicate login and then 5 gets 900. The older peers are collected first because rejecting
// them changes the map.
void CGameServer::BindPID(EPeerID peer, std::int64_t pid) {
    asio::post(m_Impl->Io, [impl = m_Impl, peer, pid] {
        std::vector<EPeerID> older;
        for (const auto& [other, session] : impl->SessionsByPeer)
            if (other != peer && session->PID == pid) older.push_back(other);
        for (EPeerID other : older)
            impl->DoReject(other, ERejectReason::DuplicateLogin, "DuplicateLogin");
        if (auto session = impl->Find(peer)) session->PID = pid;
    });
}

// Breaks the socket but keeps the session, which is then marked lost and can be resumed. None
// closes every connection, including those without a session.
void CGameServer::KillSocket(EPeerID peer) {
    asio::post(m_Impl->Io, [impl = m_Impl, peer] {
        for (const auto& connection : std::vector(impl->Connections))
            if (peer == EPeerID::None || (connection->Session && connection->Session->PeerID == peer))
                connection->CloseSocket();
    });
}

void CGameServer::SetFaults(CFaultSettings faults) {
    asio::post(m_Impl->Io, [impl = m_Impl, faults] {
        impl->Faults = faults;
        // Reseeding on each call makes the same settings and traffic produce the same faults
        // again.
        impl->Random.seed(faults.Seed);
    });
}

// Removes the session silently: no notice to the client, no SessionExpired and no closed socket. A
// later attempt to resume it leads to a new session.
void CGameServer::DropSession(EPeerID peer) {
    asio::post(m_Impl->Io, [impl = m_Impl, peer] {
        auto session = impl->Find(peer);
        if (!session) return;
        impl->SessionsByPeer.erase(peer);
        if (session->Connection) session->Connection->Session.reset();
        impl->PublishSessions();
    });
}

// Feeds frames to Take as if a client had sent them, past the fault layer. The connection is not
// listed in Connections, so it does not count against the limits.
void CGameServer::InjectFrames(const std::vector<std::vector<std::uint8_t>>& frames) {
    auto inject = [impl = m_Impl, &frames] {
        auto connection = std::make_shared<CImpl::CConnection>();
        connection->Server = impl.get();
        connection->Stream = std::make_unique<PlainStream>(impl->Io);  // never opened: writes are dropped
        for (const auto& frame : frames)
            impl->Take(connection, frame);
        // Frames that included a handshake have created a session; it is removed again so that
        // nothing is left after the call.
        if (connection->Session) impl->Forget(connection->Session->PeerID);
        connection->Ended = true;
    };
    if (m_Impl->OnCallersLoop()) return inject();
    std::promise<void> done;
    asio::post(m_Impl->Io, [&] {
        inject();
        done.set_value();
    });
    if (!m_Impl->Thread.joinable()) {
        // Not started: the frames are handled on the caller's thread, after what was asked before.
        m_Impl->Io.restart();
        m_Impl->Io.poll();
    }
    done.get_future().wait();
}

// Counts on the loop, since the processor belongs to it, and waits for the answer when the server
// has its own thread. An unknown peer gives 0.
std::size_t CGameServer::UnconfirmedFrames(EPeerID peer) const {
    auto count = [impl = m_Impl, peer]() -> std::size_t {
        auto session = impl->Find(peer);
        return session ? session->Processor.SendingMessageCount() : 0;
    };
    if (m_Impl->RunsHere()) return count();
    std::promise<std::size_t> answer;
    asio::post(m_Impl->Io, [&] { answer.set_value(count()); });
    return answer.get_future().get();
}

// Returns a copy made under the lock, so it can be called from any thread and does not wait for
// the loop.
CGameServerStats CGameServer::Stats() const {
    std::lock_guard lock(m_Impl->StatsLock);
    return m_Impl->Counters;
}

std::vector<EPeerID> CGameServer::Sessions() const {
    std::lock_guard lock(m_Impl->StatsLock);
    return m_Impl->PeerList;
}

}  // namespace servers::game
