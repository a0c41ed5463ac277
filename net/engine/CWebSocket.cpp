/*
 * Runs a WebSocket client connection over plain TCP or TLS on one Asio loop: its own, driven by a
 * thread it starts, or one the caller drives. Public calls mostly post their work to that loop,
 * where the connection state lives, and callbacks run under a lock that Dispose also takes. Open
 * leads through Start, name lookup, Connect and Handshake to Opened; from then on Read rearms
 * itself and WriteNext drains a queue. A failing step ends in Fail, which reports and closes once,
 * while Dispose also stops the timers.
 */
#include "net/engine/CWebSocket.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <variant>

#include "net/engine/LoopClock.h"
#include "net/engine/NetClock.h"

namespace VRAX::Engine::NetworkCommon {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

CWebSocketAddress CWebSocketAddress::Parse(const std::string& uri) {
    CWebSocketAddress address;
    std::string rest;
    if (uri.rfind("ws://", 0) == 0) {
        rest = uri.substr(5);
    } else if (uri.rfind("wss://", 0) == 0) {
        address.IsSecure = true;
        rest = uri.substr(6);
    } else {
        throw std::invalid_argument("Invalid WebSocket address: " + uri);
    }
    const std::size_t slash = rest.find_first_of("/?");
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        address.Target = rest.substr(slash);
        if (address.Target.front() == '?') address.Target.insert(0, "/");
    }
    std::string portText;
    // A bracketed IPv6 address contains colons itself, so the port is looked for only after the
    // closing bracket: "[::1]:9000" gives host "::1" and port 9000. The brackets are dropped,
    // which lets Start recognise the host as a literal address.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) throw std::invalid_argument("Invalid WebSocket address: " + uri);
        address.Host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') throw std::invalid_argument("Invalid WebSocket address: " + uri);
            portText = authority.substr(close + 2);
        }
    } else {
        const std::size_t colon = authority.rfind(':');
        address.Host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    // The '@' test refuses addresses with user information, such as "user@host", which would
    // otherwise be taken as part of the host name.
    if (address.Host.empty() || address.Host.find('@') != std::string::npos)
        throw std::invalid_argument("Invalid WebSocket address: " + uri);
    if (portText.empty()) {
        address.Port = address.IsSecure ? 443 : 80;
    } else {
        std::size_t used = 0;
        int port = 0;
        try {
            port = std::stoi(portText, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The text must be consumed whole: for "80x" stoi stops after 2 of 3 characters, and that
        // is refused. Text that is no number, or overflows int, leaves used at 0, which cannot
        // match as the text is not empty here.
        if (used != portText.size() || port <= 0 || port > 65535)
            throw std::invalid_argument("Invalid WebSocket address: " + uri);
        address.Port = static_cast<std::uint16_t>(port);
    }
    return address;
}

namespace {

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Ends that Fail passes on through the Closed callback alone, without an Error callback first: a
// WebSocket close, the peer's end of stream or reset, and an operation cancelled on this side.
bool IsOrdinaryEnd(const beast::error_code& error) {
    return error == websocket::error::closed || error == asio::error::eof ||
           error == asio::error::operation_aborted || error == asio::error::connection_reset;
}

}  // namespace

// The state and the asynchronous steps behind CWebSocket. Each pending operation captures a shared
// reference, so the object stays alive until the last of them has completed, even when the
// CWebSocket is gone. It must therefore be owned by a shared_ptr before Start runs, as
// shared_from_this needs one.
struct CWebSocket::CImpl : std::enable_shared_from_this<CWebSocket::CImpl> {
    CImpl(CWebSocketAddress address, CWebSocketSettings settings, CCallbacks callbacks)
        : Address(std::move(address)),
          Settings(std::move(settings)),
          Callbacks(std::move(callbacks)),
          OwnIo(Settings.Loop != nullptr ? nullptr : std::make_unique<asio::io_context>()),
          Io(Settings.Loop != nullptr ? *Settings.Loop : *OwnIo),
          Resolver(Io) {
        // Keeps run() from returning while nothing is pending, for example after a failed
        // connection, so that timers and the stop posted by Dispose still run. The caller's loop
        // gets no such guard; its lifetime is the caller's matter.
        if (OwnIo) Work.emplace(asio::make_work_guard(Io));
    }

    CWebSocketAddress Address;
    CWebSocketSettings Settings;
    CCallbacks Callbacks;
    // The socket thread's loop; none on the caller's loop.
    std::unique_ptr<asio::io_context> OwnIo;
    // Refers to OwnIo or to the caller's loop, so it must stay declared after OwnIo and Settings.
    // The resolver, timers and streams come later still and are thus destroyed before the loop
    // they use.
    asio::io_context& Io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> Work;
    tcp::resolver Resolver;
    std::optional<asio::ssl::context> Tls;
    std::variant<std::monostate, std::unique_ptr<PlainStream>, std::unique_ptr<SecureStream>> Stream;
    std::optional<LoopTimer> ConnectTimer;
    // The message being read, handed over whole once it is in, and the reads' view of it.
    std::vector<std::uint8_t> ReadBytes;
    std::optional<asio::dynamic_vector_buffer<std::uint8_t, std::allocator<std::uint8_t>>> ReadTarget;
    // A message to write: its bytes and what keeps them.
    struct CPendingWrite {
        std::shared_ptr<const void> Owner;
        std::span<const std::uint8_t> Bytes;
    };
    // The front entry stays here until its write has completed, as its Owner keeps the bytes alive
    // that the write reads.
    std::deque<CPendingWrite> WriteQueue;
    bool Writing = false;
    // Set by Fail and Stop and never cleared. Handlers test it first, so that completions arriving
    // after the end neither report nor start anything.
    bool Ended = false;  // socket thread only
    std::atomic<bool> IsOpen{false};
    std::thread Thread;
    bool Started = false;  // on the caller's loop, instead of the thread

    // Held while a callback runs; Dispose takes it to know that none runs and none will. A callback
    // on the caller's loop may dispose the socket, on the same thread.
    std::recursive_mutex CallbackLock;
    // Changes once, under CallbackLock; Notify tests it under the same lock.
    bool Disposed = false;

    [[nodiscard]] bool OnCallersLoop() const noexcept { return !OwnIo; }

    // The owner's periodic work. Socket thread only; a slot's generation changes whenever it is
    // started again or stopped, so a wait of a replaced timer ends without a call.
    struct CTimer {
        std::optional<LoopTimer> Timer;
        std::uint64_t Generation = 0;
        const INetClock* Clock = nullptr;
        DateTime Next{};
        std::chrono::milliseconds Period{0};
        std::function<void()> Callback;
    };
    std::array<CTimer, TimerSlots> Timers;
    bool TimersStopped = false;

    void StartTimer(std::size_t slot, const INetClock& clock, DateTime first,
                    std::chrono::milliseconds period, std::function<void()> callback) {
        // A start posted before Dispose may run only after the timers were stopped, and must not
        // revive one.
        if (TimersStopped) return;
        CTimer& timer = Timers[slot];
        // Cancelling cannot recall a wait that has already expired and whose handler is queued.
        // Such a handler still carries the old number, say 1 when the slot is now at 2, and
        // WaitForTimer drops it.
        const std::uint64_t generation = ++timer.Generation;
        if (!timer.Timer) timer.Timer.emplace(Io);
        timer.Timer->cancel();
        // Only the address is kept, so the clock has to outlive the timer's use of it.
        timer.Clock = &clock;
        timer.Next = first;
        timer.Period = period;
        timer.Callback = std::move(callback);
        WaitForTimer(slot, generation);
    }

    void StopTimer(std::size_t slot) {
        CTimer& timer = Timers[slot];
        ++timer.Generation;
        if (timer.Timer) timer.Timer->cancel();
        timer.Callback = nullptr;
    }

    // Waits until the timer's clock reaches the due time, then calls and schedules the next tick. On
    // the caller's loop the wait is on the loop clock, which reads that clock when it drives the
    // loop; a socket thread waits in real time for as long as the clock allows (a test clock that
    // only moves when told is looked at again every few milliseconds).
    void WaitForTimer(std::size_t slot, std::uint64_t generation) {
        CTimer& timer = Timers[slot];
        if (TimersStopped || timer.Generation != generation) return;
        if (OnCallersLoop()) {
            const DateTime now = timer.Clock->UtcNow();
            if (now < timer.Next) {
                // A tick is 100 nanoseconds, hence the factor: 10,000 ticks make 1 millisecond.
                // When the wait ends, the clock is asked again rather than the tick being taken as
                // due.
                timer.Timer->expires_at(LoopClock::now() +
                                        std::chrono::duration_cast<LoopClock::duration>(
                                            std::chrono::nanoseconds(timer.Next.Ticks - now.Ticks) * 100));
                timer.Timer->async_wait(
                    [self = shared_from_this(), slot, generation](const beast::error_code& error) {
                        if (!error) self->WaitForTimer(slot, generation);
                    });
                return;
            }
        } else if (const std::chrono::nanoseconds wait = timer.Clock->RealDelayUntil(timer.Next);
                   wait > std::chrono::nanoseconds(0)) {
            // The wait is cut into pieces of at most 50 ms, with the clock asked again after each:
            // a real delay of 120 ms takes waits of about 50, 50 and 20 ms.
            timer.Timer->expires_after(
                std::min<std::chrono::nanoseconds>(wait, std::chrono::milliseconds(50)));
            timer.Timer->async_wait(
                [self = shared_from_this(), slot, generation](const beast::error_code& error) {
                    if (!error) self->WaitForTimer(slot, generation);
                });
            return;
        }
        // Called through a copy, because a callback that disposes the socket on the caller's loop
        // runs StopTimer at once, which clears the stored function while it is still executing.
        const std::function<void()> callback = timer.Callback;
        Notify([&] {
            if (callback) callback();
        });
        // The callback may have led to a stop; the slot is then no longer this timer's to
        // schedule. A period of zero or less makes a timer that fires once.
        if (timer.Generation != generation) return;
        if (timer.Period.count() <= 0) {
            StopTimer(slot);
            return;
        }
        // A late call does not make up for the ticks it missed.
        timer.Next = AddMilliseconds(timer.Next, timer.Period.count());
        const DateTime now = timer.Clock->UtcNow();
        // With a period of 100, a tick due at 1000 and handled at 1050 is followed by one at 1100,
        // which keeps the rhythm. Handled at 1350, it is followed by one at 1450, counted from
        // now.
        if (timer.Next <= now) timer.Next = AddMilliseconds(now, timer.Period.count());
        // Posted instead of called, so that the stack unwinds and other work on the loop gets its
        // turn between ticks.
        asio::post(Io,
                   [self = shared_from_this(), slot, generation] { self->WaitForTimer(slot, generation); });
    }

    void StopTimers() {
        TimersStopped = true;
        for (std::size_t slot = 0; slot < TimerSlots; ++slot)
            StopTimer(slot);
    }

    // Ends everything the socket waits on, so that its loop has no more work of the socket's.
    void Stop() {
        Ended = true;
        Resolver.cancel();
        if (ConnectTimer) ConnectTimer->cancel();
        CloseSocket();
        StopTimers();
        Work.reset();
    }

    template <class F>
    void Notify(F&& call) {
        // The lock is held throughout the call, so a Dispose on another thread waits for the
        // callback to finish, and later calls find Disposed set and are skipped.
        std::lock_guard lock(CallbackLock);
        if (!Disposed) call();
    }

    // The single exit for errors: the first one wins, and the errors that closing the socket
    // causes in other pending operations stop at the Ended test. Error comes before Closed, in two
    // separate notifications, so a callback that disposes the socket in Error gets no Closed.
    // Timers keep running until Dispose.
    void Fail(const std::string& what, const beast::error_code& error) {
        if (Ended) return;
        Ended = true;
        IsOpen = false;
        if (ConnectTimer) ConnectTimer->cancel();
        if (!IsOrdinaryEnd(error)) {
            const std::runtime_error failure("WebSocket " + what + " failed: " + error.message());
            Notify([&] {
                if (Callbacks.Error) Callbacks.Error(failure);
            });
        }
        CloseSocket();
        Notify([&] {
            if (Callbacks.Closed) Callbacks.Closed();
        });
    }

    // Closes the TCP socket beneath the WebSocket and TLS layers, which makes pending operations
    // on it complete with an error. Does nothing while no stream has been created.
    void CloseSocket() {
        beast::error_code ignored;
        std::visit(
            [&](auto& stream) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(stream)>, std::monostate>) {
                    if (stream) beast::get_lowest_layer(*stream).socket().close(ignored);
                }
            },
            Stream);
    }

    template <class S>
    void ConfigureWebSocket(S& ws) {
        ws.binary(true);
        ws.auto_fragment(false);
        ws.read_message_max(Settings.ReadMessageMax);
        websocket::stream_base::timeout timeout{};
        // The handshake's own timer reads the steady clock; on the caller's loop the connect timer,
        // which covers the whole set-up, is the only one.
        timeout.handshake_timeout = OnCallersLoop()
                                        ? websocket::stream_base::none()
                                        : websocket::stream_base::duration(Settings.ConnectTimeout);
        timeout.idle_timeout = websocket::stream_base::none();
        timeout.keep_alive_pings = false;  // the client pings by itself
        ws.set_option(timeout);
    }

    void Start() {
        ConnectTimer.emplace(Io);
        ConnectTimer->expires_after(Settings.ConnectTimeout);
        // One deadline for lookup, TCP connect, TLS and WebSocket handshake together. The IsOpen
        // test covers a timer that expired just before Opened cancelled it: its handler then still
        // runs without an error.
        ConnectTimer->async_wait([self = shared_from_this()](const beast::error_code& error) {
            if (error || self->IsOpen) return;
            self->Fail("connect", beast::error::timeout);
        });
        if (Address.IsSecure) {
            Tls.emplace(asio::ssl::context::tls_client);
            Tls->set_verify_mode(asio::ssl::verify_peer);
            beast::error_code error;
            // Certificates given as text take precedence over a file, and the system's default
            // paths serve only when neither is set.
            if (!Settings.CaPem.empty())
                Tls->add_certificate_authority(asio::buffer(Settings.CaPem), error);
            else if (!Settings.CaFile.empty())
                Tls->load_verify_file(Settings.CaFile, error);
            else
                Tls->set_default_verify_paths(error);
            if (error) return Fail("certificate setup", error);
            Stream = std::make_unique<SecureStream>(Io, *Tls);
        } else {
            Stream = std::make_unique<PlainStream>(Io);
        }
        // An address needs no lookup (nor the lookup's thread).
        beast::error_code notLiteral;
        const asio::ip::address literal = asio::ip::make_address(Address.Host, notLiteral);
        if (!notLiteral) return Connect(std::array<tcp::endpoint, 1>{tcp::endpoint(literal, Address.Port)});
        Resolver.async_resolve(Address.Host, std::to_string(Address.Port),
                               [self = shared_from_this()](const beast::error_code& error,
                                                           const tcp::resolver::results_type& results) {
                                   if (self->Ended) return;
                                   if (error) return self->Fail("resolve", error);
                                   self->Connect(results);
                               });
    }

    template <class Endpoints>
    void Connect(const Endpoints& endpoints) {
        std::visit(
            [&](auto& stream) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(stream)>, std::monostate>) {
                    // Given several endpoints, as a lookup may return, this tries them in turn and
                    // reports an error only if none connects.
                    beast::get_lowest_layer(*stream).async_connect(
                        endpoints,
                        [self = shared_from_this()](const beast::error_code& error, const tcp::endpoint&) {
                            if (self->Ended) return;
                            if (error) return self->Fail("connect", error);
                            self->Handshake();
                        });
                }
            },
            Stream);
    }

    void Handshake() {
        const std::string host = Address.Host + ":" + std::to_string(Address.Port);
        if (auto* plain = std::get_if<std::unique_ptr<PlainStream>>(&Stream)) {
            ConfigureWebSocket(**plain);
            (*plain)->async_handshake(
                host, Address.Target,
                [self = shared_from_this()](const beast::error_code& error) { self->Opened(error); });
            return;
        }
        auto& secure = *std::get<std::unique_ptr<SecureStream>>(Stream);
        SSL* ssl = secure.next_layer().native_handle();
        // The server name travels in the first TLS message, so it has to be set before the
        // handshake starts.
        if (SSL_set_tlsext_host_name(ssl, Address.Host.c_str()) != 1)
            return Fail("TLS name", beast::error_code(static_cast<int>(::ERR_get_error()),
                                                      asio::error::get_ssl_category()));
        // Peer verification alone checks the certificate chain; this adds the check that the
        // certificate was issued for the host asked for.
        secure.next_layer().set_verify_callback(asio::ssl::host_name_verification(Address.Host));
        secure.next_layer().async_handshake(
            asio::ssl::stream_base::client,
            [self = shared_from_this(), host](const beast::error_code& error) {
                if (self->Ended) return;
                if (error) return self->Fail("TLS handshake", error);
                auto& ws = *std::get<std::unique_ptr<SecureStream>>(self->Stream);
                self->ConfigureWebSocket(ws);
                ws.async_handshake(host, self->Address.Target,
                                   [self](const beast::error_code& wsError) { self->Opened(wsError); });
            });
    }

    // Both handshake paths end here. IsOpen is set before the callback so that a Send made from
    // within Opened is accepted, not dropped.
    void Opened(const beast::error_code& error) {
        if (Ended) return;
        if (error) return Fail("handshake", error);
        ConnectTimer->cancel();
        IsOpen = true;
        Notify([&] {
            if (Callbacks.Opened) Callbacks.Opened();
        });
        // The callback may have disposed the socket on the caller's loop, which stops it at once;
        // no read may start then.
        if (Ended) return;
        Read();
        WriteNext();
    }

    template <class F>
    void WithStream(F&& use) {
        std::visit(
            [&](auto& stream) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(stream)>, std::monostate>) {
                    if (stream) use(*stream);
                }
            },
            Stream);
    }

    // Reads one whole message and starts the next read only after the Data callback has returned,
    // so messages arrive in order and one at a time. The buffer is a member because the read uses
    // it until it completes.
    void Read() {
        WithStream([&](auto& ws) {
            ReadBytes.clear();
            ReadTarget.emplace(ReadBytes, Settings.ReadMessageMax);
            ws.async_read(*ReadTarget,
                          [self = shared_from_this()](const beast::error_code& error, std::size_t) {
                              if (self->Ended) return;
                              if (error) return self->Fail("read", error);
                              // The view refers to ReadBytes, so it is dropped before the bytes
                              // are moved out to the callback.
                              self->ReadTarget.reset();
                              std::vector<std::uint8_t> message = std::move(self->ReadBytes);
                              self->Notify([&] {
                                  if (self->Callbacks.Data) self->Callbacks.Data(std::move(message));
                              });
                              if (!self->Ended) self->Read();
                          });
        });
    }

    void WriteNext() {
        // Beast allows one write in progress per stream, which Writing enforces. Calls made
        // meanwhile return at once, and the completion handler continues with the queue.
        if (Writing || Ended || !IsOpen || WriteQueue.empty()) return;
        Writing = true;
        WithStream([&](auto& ws) {
            const std::span<const std::uint8_t> bytes = WriteQueue.front().Bytes;
            ws.async_write(asio::buffer(bytes.data(), bytes.size()),
                           [self = shared_from_this()](const beast::error_code& error, std::size_t) {
                               self->Writing = false;
                               if (self->Ended) return;
                               if (error) return self->Fail("write", error);
                               self->WriteQueue.pop_front();
                               self->WriteNext();
                           });
        });
    }
};

CWebSocket::CWebSocket(CWebSocketAddress address, CWebSocketSettings settings, CCallbacks callbacks)
    : m_Impl(std::make_shared<CImpl>(std::move(address), std::move(settings), std::move(callbacks))) {}

CWebSocket::~CWebSocket() {
    Dispose();
}

// A repeated call has no effect while the first is in force. On the caller's loop the start is
// only posted, so a Dispose may come before it; the Ended test then keeps the connection from
// being set up.
void CWebSocket::Open() {
    if (m_Impl->OnCallersLoop()) {
        if (m_Impl->Started || m_Impl->Disposed) return;
        m_Impl->Started = true;
        asio::post(m_Impl->Io, [impl = m_Impl] {
            if (!impl->Ended) impl->Start();
        });
        return;
    }
    if (m_Impl->Thread.joinable()) return;
    asio::post(m_Impl->Io, [impl = m_Impl] { impl->Start(); });
    // The thread's own reference keeps the implementation alive until run() returns, which matters
    // when Dispose detaches the thread.
    m_Impl->Thread = std::thread([impl = m_Impl] { impl->Io.run(); });
}

// Without an open connection the message is dropped silently. The view is taken before the owner
// moves on; the vector itself stays in place, so the view remains valid.
void CWebSocket::Send(std::vector<std::uint8_t> message) {
    if (!m_Impl->IsOpen) return;
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(message));
    const std::span<const std::uint8_t> bytes = *owned;
    Send(std::move(owned), bytes);
}

// Writes without copying: the owner must keep the bytes alive, and they must not change until it
// is released after the write. Ended is tested again on the loop, as the connection may end after
// the IsOpen test here.
void CWebSocket::Send(std::shared_ptr<const void> owner, std::span<const std::uint8_t> message) {
    if (!m_Impl->IsOpen) return;
    asio::post(m_Impl->Io,
               [impl = m_Impl, write = CImpl::CPendingWrite{std::move(owner), message}]() mutable {
                   if (impl->Ended) return;
                   impl->WriteQueue.push_back(std::move(write));
                   impl->WriteNext();
               });
}

// Once this returns, no further callback starts. A call on another thread than the callback's
// waits for it to finish; with a caller's loop, it belongs on that loop's thread, because Stop
// runs directly.
void CWebSocket::Dispose() {
    {
        std::lock_guard lock(m_Impl->CallbackLock);
        if (m_Impl->Disposed) return;
        // The lock is released before the join below. Otherwise the socket thread could wait for
        // it in Notify while this thread waits for the socket thread.
        m_Impl->Disposed = true;
    }
    m_Impl->IsOpen = false;
    if (m_Impl->OnCallersLoop()) {
        // On the loop's thread: the cancelled waits end in the caller's loop, holding what they use.
        m_Impl->Stop();
        return;
    }
    asio::post(m_Impl->Io, [impl = m_Impl] { impl->Stop(); });
    if (m_Impl->Thread.joinable()) {
        // A callback that disposes the socket runs on the socket thread, which cannot join itself.
        // Detached, it returns to the loop, runs the posted stop and ends.
        if (m_Impl->Thread.get_id() == std::this_thread::get_id())
            m_Impl->Thread.detach();
        else
            m_Impl->Thread.join();
    } else {
        // Never opened: the posted work (the stop above, timers started early) runs out here.
        m_Impl->Io.run();
    }
}

bool CWebSocket::IsOpen() const noexcept {
    return m_Impl->IsOpen;
}

void CWebSocket::StartTimer(std::size_t slot, const INetClock& clock, std::chrono::milliseconds due,
                            std::chrono::milliseconds period, std::function<void()> callback) {
    // Checked here, on the caller's thread, because the posted work indexes the slots without a
    // check.
    if (slot >= TimerSlots) throw std::out_of_range("no such timer slot");
    // The due time is fixed at the call, so a delay before the loop takes up the posted work does
    // not push the first tick back.
    const DateTime first = AddMilliseconds(clock.UtcNow(), due.count());
    asio::post(m_Impl->Io,
               [impl = m_Impl, slot, &clock, first, period, callback = std::move(callback)]() mutable {
                   impl->StartTimer(slot, clock, first, period, std::move(callback));
               });
}

// The stop takes effect when the loop reaches it, so a tick handled before that may still call
// back after this has returned.
void CWebSocket::StopTimer(std::size_t slot) {
    if (slot >= TimerSlots) throw std::out_of_range("no such timer slot");
    asio::post(m_Impl->Io, [impl = m_Impl, slot] { impl->StopTimer(slot); });
}

}  // namespace VRAX::Engine::NetworkCommon
