/*
 * Runs the relay on one asio loop: a name server that lists the enabled regions and, per region, a
 * TCP listener, a UDP echo socket and a set of rooms. Bytes from a socket are cut into frames,
 * held for half the region's delay, then dispatched by the state of their connection. Rooms answer
 * through a hook that finds the connection by id, and the way out holds frames again before
 * writing them one by one. A tick each millisecond releases held frames, times peers out, advances
 * rooms and erases closed connections. Connections and rooms belong to the loop's thread, the
 * server's own or the caller's.
 */
#include "servers/relay/RelayServer.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include <boost/asio.hpp>

#include "net/engine/LoopClock.h"
#include "platform/relay/Protocol.h"
#include "servers/relay/RelayRoom.h"

namespace relay::server {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using VRAX::Engine::NetworkCommon::LoopClock;
using VRAX::Engine::NetworkCommon::LoopTimer;

namespace {

// Size of a region's echo buffer, and so the longest datagram that can be echoed whole.
constexpr size_t kMaxEcho = 64;
// A peer that stops reading must not make the relay hold its frames without end.
constexpr size_t kMaxPendingBytes = size_t{8} << 20;

// Held by pointer in m_regions, so its address stays put while a pending receive writes into
// EchoBuffer and EchoFrom.
struct Region {
    // The loop reads Enabled from this copy, not from m_config; Start puts the ports really bound
    // in it.
    RegionConfig Config;
    std::unique_ptr<tcp::acceptor> Acceptor;
    std::unique_ptr<udp::socket> Echo;
    std::array<uint8_t, kMaxEcho> EchoBuffer{};
    udp::endpoint EchoFrom;
    std::map<std::string, std::unique_ptr<RelayRoom>> Rooms;
    // An entry lives as long as its room, even after the creator has left, so the room goes on
    // counting towards that connection's limit.
    std::map<std::string, uint64_t> RoomCreators;  // room name: the connection that created it
    int32_t Connections = 0;
    // Keeps the log to one line per run of refusals; the next connection let in clears it.
    bool RefusalLogged = false;
};

// One TCP peer. The map holds one reference and each pending read or write handler another, so the
// socket and the buffers outlive the erase from the map until the last handler has run.
struct Connection {
    uint64_t Id = 0;
    int RegionIndex = -1;  // -1: the name server
    tcp::socket Socket;
    FrameReader Reader;
    std::array<uint8_t, 16384> ReadBuffer{};
    bool Authenticated = false;
    std::string UserId;
    // Empty means in no room. It is set together with ActorNr after a successful join or rejoin,
    // and LeaveRoom clears both.
    std::string Room;
    int32_t ActorNr = 0;
    int64_t LastReceiveMs = 0;
    bool Counted = false;  // in its region's connection count
    asio::ip::address Address;
    // Frames held back by the region's delay, with the time they are due; and frames being written.
    std::deque<std::pair<int64_t, FrameReader::Frame>> Incoming;
    // Due times never decrease from front to back, so Tick need only look at the front.
    std::deque<std::pair<int64_t, std::vector<uint8_t>>> Outgoing;
    // The front frame is the buffer of the write in progress and must stay until its handler pops
    // it; adding to the back of a deque does not move it.
    std::deque<std::vector<uint8_t>> Writing;
    bool WriteBusy = false;
    size_t PendingBytes = 0;  // held back or being written
    bool Closing = false;     // closes once what is written has gone
    bool Closed = false;

    explicit Connection(asio::io_context& io) : Socket(io) {}
};

}  // namespace

// The whole server behind RelayServer. Without a caller's loop it runs its own io_context on its
// own thread; with one (m_driven) it starts no thread, and its public methods are to be called on
// the thread that runs that loop.
class RelayServer::Impl {
public:
    // Members are initialised in the order of their declaration, and this relies on it: m_ownIo
    // stands before m_io, which may refer to it, and m_io before m_timer, which is built on it.
    Impl(RelayConfig config, std::function<int64_t()> clock, asio::io_context* loop)
        : m_config(std::move(config)),
          m_clock(std::move(clock)),
          m_io(loop != nullptr ? *loop : m_ownIo.emplace()),
          m_driven(loop != nullptr),
          m_timer(m_io),
          m_jitter(m_config.JitterSeed) {
        // Without a clock from the caller, time is counted in milliseconds from this construction,
        // so it starts at 0.
        if (!m_clock) {
            const auto origin = LoopClock::now();
            m_clock = [origin] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(LoopClock::now() - origin)
                    .count();
            };
        }
    }

    // Binds every socket before it starts any asynchronous work. A malformed host throws in
    // make_address and is reported like a port that is taken: error is filled and the result is
    // false, with m_running still false.
    bool Start(std::string& error) {
        try {
            const auto address = asio::ip::make_address(m_config.Host);
            m_nameServer =
                std::make_unique<tcp::acceptor>(m_io, tcp::endpoint(address, m_config.NameServerPort));
            for (const RegionConfig& rc : m_config.Regions) {
                auto region = std::make_unique<Region>();
                region->Config = rc;
                region->Acceptor = std::make_unique<tcp::acceptor>(m_io, tcp::endpoint(address, rc.Port));
                region->Echo = std::make_unique<udp::socket>(m_io, udp::endpoint(address, rc.PingPort));
                // A configured port of 0 lets the system choose one. Reading the bound endpoint
                // replaces the 0 with the real port, which the name server then hands to clients.
                region->Config.Port = region->Acceptor->local_endpoint().port();
                region->Config.PingPort = region->Echo->local_endpoint().port();
                m_regions.push_back(std::move(region));
            }
        } catch (const std::exception& e) {
            error = std::string("relay: cannot bind: ") + e.what();
            return false;
        }
        m_config.NameServerPort = m_nameServer->local_endpoint().port();
        // Both lists have the same order, so the real ports go back by index; RegionPort and
        // PingPort read them from m_config.
        for (size_t i = 0; i < m_regions.size(); ++i)
            m_config.Regions[i] = m_regions[i]->Config;
        Accept(-1);
        for (size_t i = 0; i < m_regions.size(); ++i) {
            Accept(static_cast<int>(i));
            ReceiveEcho(i);
        }
        // The first tick runs here, on the calling thread, and arms the timer for the next one.
        // The thread is started last, once the accepts, the receives and the timer are pending:
        // they give run() work to wait for, and nothing above can race with it.
        Tick();
        m_running = true;
        if (!m_driven) m_thread = std::thread([this] { m_io.run(); });
        return true;
    }

    // Does nothing without a successful Start or when called again. Handlers are put out of action
    // first and the state is torn down after, so none runs on half-cleared maps. With its own loop
    // this must not be called from the loop's thread, which cannot join itself.
    void Stop() {
        if (!m_running) return;
        m_running = false;
        if (m_driven) {
            // The caller's loop goes on: what it still holds for the relay must find it gone.
            m_life.reset();
            m_timer.cancel();
        } else {
            // stop() makes run() return without working off its queue; after the join this thread
            // alone touches the maps.
            m_io.stop();
            m_thread.join();
        }
        // Handlers still queued hold their connections, so every socket is closed here, at once.
        boost::system::error_code ignored;
        for (auto& [id, c] : m_connections)
            c->Socket.close(ignored);
        for (auto& region : m_regions) {
            region->Acceptor->close(ignored);
            region->Echo->close(ignored);
        }
        m_nameServer->close(ignored);
        m_connections.clear();
        m_regions.clear();
        m_nameServer.reset();
    }

    const RelayConfig& Config() const { return m_config; }

    // A disabled region is left out of the name server's list, refuses authentication and stops
    // echoing, while connections already authenticated carry on. Two copies of the flag are kept
    // in step: the region's own, changed on the loop's thread, and the one in m_config. An unknown
    // code changes nothing.
    void SetRegionEnabled(const std::string& code, bool enabled) {
        auto apply = [this, code, enabled] {
            for (auto& region : m_regions)
                if (region->Config.Code == code) region->Config.Enabled = enabled;
        };
        // On the server's own loop the change waits its turn in the queue, so the region may still
        // be offered for a moment after this method returns.
        if (m_driven)
            apply();
        else
            asio::post(m_io, Guard(apply));
        std::lock_guard lock(m_configMutex);
        for (RegionConfig& rc : m_config.Regions)
            if (rc.Code == code) rc.Enabled = enabled;
    }

    // Reads the last confirmed tick from the room's session, on the loop's thread because the
    // rooms belong to it. The result is -1 when the region or the room is not found.
    int32_t ConfirmedTick(const std::string& regionCode, const std::string& room) {
        auto find = [this, &regionCode, &room] {
            int32_t tick = -1;
            for (auto& region : m_regions) {
                if (region->Config.Code != regionCode) continue;
                auto it = region->Rooms.find(room);
                if (it != region->Rooms.end()) tick = it->second->Session().LastConfirmed();
            }
            return tick;
        };
        // On the caller's loop, the caller is the relay's thread.
        if (m_driven || !m_running) return find();
        std::promise<int32_t> answer;
        auto result = answer.get_future();
        asio::post(m_io, [&] { answer.set_value(find()); });
        return result.wait_for(std::chrono::seconds(5)) == std::future_status::ready ? result.get() : -1;
    }

private:
    int64_t Now() const { return m_clock(); }

    // Pairs a handler with m_life, the token that Stop drops on a caller's loop, so that a handler
    // still queued there can tell that the relay is gone. A new asynchronous call whose handler
    // uses this object needs the wrapper too.
    template <class F>
    VRAX::Engine::NetworkCommon::LoopGuarded<F> Guard(F handler) const {
        return {m_life, std::move(handler)};
    }

    // Null for a name server connection. DispatchAuth and DispatchMaster may dereference the
    // result because Dispatch sends them region connections only.
    Region* RegionOf(const Connection& c) {
        return c.RegionIndex < 0 ? nullptr : m_regions[static_cast<size_t>(c.RegionIndex)].get();
    }

    // Keeps one accept pending per listener: the handler sets the connection up, starts its first
    // read and then accepts again. The index -1 stands for the name server.
    void Accept(int regionIndex) {
        tcp::acceptor& acceptor =
            regionIndex < 0 ? *m_nameServer : *m_regions[static_cast<size_t>(regionIndex)]->Acceptor;
        auto connection = std::make_shared<Connection>(m_io);
        acceptor.async_accept(
            connection->Socket, Guard([this, regionIndex, connection](boost::system::error_code ec) {
                // The acceptor was closed or its operation cancelled, so no new accept is started.
                if (ec == asio::error::operation_aborted) return;
                if (ec) return AcceptFailed(regionIndex, ec);
                // One success ends the back-off: the next failure is logged again and starts from
                // the shortest wait.
                m_acceptRetryMs[regionIndex] = 0;
                boost::system::error_code ignored;
                // Nagle's algorithm would hold small frames back to merge them, which adds
                // latency.
                connection->Socket.set_option(tcp::no_delay(true), ignored);
                connection->Id = ++m_nextConnection;
                connection->RegionIndex = regionIndex;
                connection->LastReceiveMs = Now();
                const auto peer = connection->Socket.remote_endpoint(ignored);
                connection->Address = peer.address();
                // Must come before the limits are checked: a refusal goes through Disconnect to
                // WriteNext, which takes the shared pointer from this map.
                m_connections[connection->Id] = connection;
                if (Region* region = RegionOf(*connection)) {
                    int32_t fromAddress = 0;
                    // The new connection is not Counted yet, so this finds only the others. With a
                    // limit of 4 per address, the fourth sees 3 and gets in, and the fifth sees 4
                    // and is refused.
                    for (const auto& [id, other] : m_connections)
                        fromAddress += other->Counted && other->RegionIndex == regionIndex &&
                                       other->Address == connection->Address;
                    if (region->Connections >= region->Config.MaxConnections ||
                        fromAddress >= region->Config.MaxConnectionsPerAddress) {
                        if (!region->RefusalLogged)
                            std::fprintf(stderr, "relay region %s: refusing connections above its limits\n",
                                         region->Config.Code.c_str());
                        region->RefusalLogged = true;
                        // Counted stays false for a refused connection, so Close will not lower a
                        // count that was never raised.
                        Disconnect(*connection, DisconnectCause::MaxCcuReached);
                    } else {
                        region->RefusalLogged = false;
                        ++region->Connections;
                        connection->Counted = true;
                    }
                }
                Read(connection);
                Accept(regionIndex);
            }));
    }

    // A failed accept (no free file descriptor, say) leaves the connection queued, so it would fail
    // again at once: wait, longer each time, then accept again.
    void AcceptFailed(int regionIndex, const boost::system::error_code& ec) {
        int32_t& retry = m_acceptRetryMs[regionIndex];
        if (retry == 0)
            std::fprintf(stderr, "relay: accept failed (%s); retrying with a back-off\n",
                         ec.message().c_str());
        // Gives waits of 50, 100, 200, 400 and 800 ms, then 1000 ms for each further failure.
        retry = retry == 0 ? 50 : std::min(retry * 2, 1000);
        // The handler holds the timer's only lasting reference; without it the timer would be
        // destroyed on return and its wait cancelled.
        auto timer = std::make_shared<LoopTimer>(m_io, std::chrono::milliseconds(retry));
        timer->async_wait(Guard([this, regionIndex, timer](boost::system::error_code waited) {
            if (!waited) Accept(regionIndex);
        }));
    }

    // One read at a time per connection, started again at the end of its own handler. The paths
    // that return early leave it unarmed, so a connection that has been ended takes no more input.
    void Read(const std::shared_ptr<Connection>& c) {
        c->Socket.async_read_some(asio::buffer(c->ReadBuffer),
                                  Guard([this, c](boost::system::error_code ec, size_t n) {
                                      if (c->Closed) return;
                                      if (ec) {
                                          Close(*c);
                                          return;
                                      }
                                      c->LastReceiveMs = Now();
                                      c->Reader.Append(std::span<const uint8_t>(c->ReadBuffer.data(), n));
                                      FrameReader::Frame frame;
                                      while (c->Reader.Next(frame)) {
                                          // A frame is handled at once only if it has no delay and
                                          // nothing waits ahead of it, as otherwise it would
                                          // overtake earlier frames. Tick dispatches the queued
                                          // ones.
                                          const int64_t due = Now() + HalfDelay(*c);
                                          if (due <= Now() && c->Incoming.empty())
                                              Dispatch(*c, frame);
                                          else
                                              c->Incoming.emplace_back(due, std::move(frame));
                                          // Dispatch may have ended the connection; what is left
                                          // in the reader is then dropped.
                                          if (c->Closed || c->Closing) return;
                                      }
                                      // Checked after the loop, so whole frames taken before the
                                      // error have already been handled or queued.
                                      if (c->Reader.Error()) {
                                          Disconnect(*c, DisconnectCause::DisconnectByServerLogic);
                                          return;
                                      }
                                      Read(c);
                                  }));
    }

    // Half the delay is applied on the way in and half on the way out. With a delay of 100 ms a
    // ping waits 50 and its pong 50, which adds 100 to the round trip. The division rounds down,
    // so a delay of 1 ms gives none.
    int64_t HalfDelay(const Connection& c) const {
        return c.RegionIndex < 0 ? 0 : m_regions[static_cast<size_t>(c.RegionIndex)]->Config.DelayMs / 2;
    }

    // The way out for every frame but the disconnect notice. It may close the connection, so a
    // caller cannot take it to be open afterwards. Frames for a closed or closing connection are
    // dropped silently.
    void Send(Connection& c, std::vector<uint8_t> frame) {
        if (c.Closed || c.Closing || frame.empty()) return;
        // Closes without a notice, since the notice would only join the queue that the peer is not
        // reading. Reaching the limit exactly is still allowed.
        if (c.PendingBytes + frame.size() > kMaxPendingBytes) {
            Close(c);
            return;
        }
        // With a delay of 40 and a jitter of 15, a frame sent at 1000 is due between 1020 and
        // 1035. If it draws 1024 while a frame due at 1033 is still queued, it becomes due at 1033
        // as well.
        int64_t due = Now() + HalfDelay(c);
        if (Region* region = RegionOf(c); region && region->Config.JitterMs > 0)
            due += std::uniform_int_distribution<int32_t>(0, region->Config.JitterMs)(m_jitter);
        // Later frames never overtake earlier ones.
        if (!c.Outgoing.empty()) due = std::max(due, c.Outgoing.back().first);
        // The queue must be empty too: a frame already due may still be waiting there for the next
        // tick.
        if (due <= Now() && c.Outgoing.empty()) {
            Write(c, std::move(frame));
            return;
        }
        c.PendingBytes += frame.size();
        c.Outgoing.emplace_back(due, std::move(frame));
    }

    void Write(Connection& c, std::vector<uint8_t> frame) {
        // Starts a write only when none is running, because two async_write operations on one
        // socket must not overlap. Otherwise the frame waits for WriteNext to reach it.
        c.Writing.push_back(std::move(frame));
        // The size comes from the queue because the argument has been moved from.
        c.PendingBytes += c.Writing.back().size();
        if (!c.WriteBusy) WriteNext(c);
    }

    // Writes the front frame, and the handler returns here for the next until the queue is empty.
    // That is also the moment when a closing connection can go, as its notice was the last frame
    // queued.
    void WriteNext(Connection& c) {
        if (c.Writing.empty()) {
            c.WriteBusy = false;
            if (c.Closing) Close(c);
            return;
        }
        c.WriteBusy = true;
        // Keeps the connection, and with it the buffer being written, alive until the handler
        // runs, even if Tick erases the map's entry meanwhile.
        auto keep = m_connections[c.Id];
        asio::async_write(c.Socket, asio::buffer(c.Writing.front()),
                          Guard([this, keep](boost::system::error_code ec, size_t) {
                              if (keep->Closed) return;
                              keep->PendingBytes -= keep->Writing.front().size();
                              keep->Writing.pop_front();
                              if (ec) {
                                  Close(*keep);
                                  return;
                              }
                              WriteNext(*keep);
                          }));
    }

    /// Says why, then closes once the frame has gone.
    void Disconnect(Connection& c, DisconnectCause cause) {
        if (c.Closed || c.Closing) return;
        DisconnectMsg message;
        message.Cause = cause;
        // Frames still held by the delay are dropped and their bytes given back. Those already in
        // Writing go out first, then the notice, which skips the delay by not going through Send.
        for (const auto& held : c.Outgoing)
            c.PendingBytes -= held.second.size();
        c.Outgoing.clear();
        Write(c, EncodeFrame(message));
        // From here Send and Dispatch ignore the connection, and WriteNext closes it once Writing
        // is empty.
        c.Closing = true;
    }

    // May be called repeatedly; only the first call acts. Closed is set before the room is left,
    // so a frame the room might address to this connection meanwhile is dropped by Send. The actor
    // leaves as inactive, which lets the user rejoin if the room keeps players.
    void Close(Connection& c) {
        if (c.Closed) return;
        c.Closed = true;
        LeaveRoom(c, true);
        if (Region* region = RegionOf(c); region && c.Counted) --region->Connections;
        c.Counted = false;
        boost::system::error_code ignored;
        c.Socket.shutdown(tcp::socket::shutdown_both, ignored);
        c.Socket.close(ignored);
        // Erased later, outside the handlers that may still refer to it.
        m_closed.push_back(c.Id);
    }

    // Does nothing outside a room. Clearing Room means that a Close after an explicit leave does
    // not make the room handle a second one.
    void LeaveRoom(Connection& c, bool becomeInactive) {
        Region* region = RegionOf(c);
        if (!region || c.Room.empty()) return;
        auto it = region->Rooms.find(c.Room);
        if (it != region->Rooms.end()) it->second->Leave(c.ActorNr, becomeInactive, Now());
        c.Room.clear();
        c.ActorNr = 0;
    }

    static int32_t RoomsCreatedBy(const Region& region, uint64_t connection) {
        int32_t count = 0;
        for (const auto& [name, creator] : region.RoomCreators)
            count += creator == connection;
        return count;
    }

    // Null when the connection is in no room, belongs to the name server, or names a room that no
    // longer exists.
    RelayRoom* RoomOf(Connection& c) {
        Region* region = RegionOf(c);
        if (!region || c.Room.empty()) return nullptr;
        auto it = region->Rooms.find(c.Room);
        return it == region->Rooms.end() ? nullptr : it->second.get();
    }

    // When this returns false the disconnect has already begun, so the caller should just return
    // without an answer.
    template <class M>
    bool Decode(Connection& c, const FrameReader::Frame& frame, M& out) {
        if (DecodeBody(frame.Body, out)) return true;
        Disconnect(c, DisconnectCause::DisconnectByServerLogic);
        return false;
    }

    // Reached from Read for frames without delay and from Tick for held ones. Pings are answered
    // in every state, also on the name server and before authentication; for other frames the
    // connection's state picks the handler.
    void Dispatch(Connection& c, const FrameReader::Frame& frame) {
        if (c.Closed || c.Closing) return;
        if (frame.Type == MessageType::Ping) {
            PingMsg ping;
            if (!Decode(c, frame, ping)) return;
            Send(c, EncodeFrame(PongMsg{ping.ClientTimeMs, Now()}));
            return;
        }
        if (c.RegionIndex < 0) {
            DispatchNameServer(c, frame);
        } else if (!c.Authenticated) {
            DispatchAuth(c, frame);
        } else {
            DispatchMaster(c, frame);
        }
    }

    // Accepts nothing but a hello with exactly the configured version. The list is built for each
    // hello, so it reflects regions switched on or off since the last one, and the connection
    // stays open.
    void DispatchNameServer(Connection& c, const FrameReader::Frame& frame) {
        HelloMsg hello;
        if (frame.Type != MessageType::Hello) {
            Disconnect(c, DisconnectCause::OperationNotAllowedInCurrentState);
            return;
        }
        if (!Decode(c, frame, hello)) return;
        if (hello.AppVersion != m_config.AppVersion) {
            Disconnect(c, DisconnectCause::InvalidAuthentication);
            return;
        }
        RegionListMsg list;
        for (const auto& region : m_regions)
            if (region->Config.Enabled)
                list.Regions.push_back(
                    {region->Config.Code, m_config.Host, region->Config.Port, region->Config.PingPort});
        Send(c, EncodeFrame(list));
    }

    void DispatchAuth(Connection& c, const FrameReader::Frame& frame) {
        AuthMsg auth;
        if (frame.Type != MessageType::Auth) {
            Disconnect(c, DisconnectCause::OperationNotAllowedInCurrentState);
            return;
        }
        if (!Decode(c, frame, auth)) return;
        const Region& region = *RegionOf(c);
        if (auth.AppVersion != m_config.AppVersion || auth.UserId.empty()) {
            Disconnect(c, DisconnectCause::InvalidAuthentication);
            return;
        }
        // Each region has its own port, so the region named in the message must be the one whose
        // listener took the connection.
        if (auth.Region != region.Config.Code || !region.Config.Enabled) {
            Disconnect(c, DisconnectCause::InvalidRegion);
            return;
        }
        c.Authenticated = true;
        c.UserId = auth.UserId;
        Send(c, EncodeFrame(AuthOkMsg{Now()}));
    }

    // The connection stays open, so the client may try another room.
    void JoinFailed(Connection& c, int16_t code, std::string message) {
        JoinFailedMsg failed;
        failed.Code = code;
        failed.Message = std::move(message);
        Send(c, EncodeFrame(failed));
    }

    // Rooms know connections by id, not by pointer. An id that has been erased is simply not
    // found, and the frame for it is dropped.
    RelayRoom::Send RoomSender() {
        return [this](uint64_t connection, const std::vector<uint8_t>& frame) {
            auto it = m_connections.find(connection);
            if (it != m_connections.end()) Send(*it->second, frame);
        };
    }

    // Works in two stages: the first switch handles joining and leaving rooms and returns from
    // each of its cases; any other type falls through to the second, which passes session traffic
    // to the room's session and so needs a room.
    void DispatchMaster(Connection& c, const FrameReader::Frame& frame) {
        Region& region = *RegionOf(c);
        RelayRoom* room = RoomOf(c);
        switch (frame.Type) {
            case MessageType::JoinOrCreate: {
                JoinOrCreateMsg request;
                if (!Decode(c, frame, request)) return;
                // An empty name cannot be allowed, since an empty Room is how a connection shows
                // that it is in none.
                if (room || request.Name.empty()) {
                    JoinFailed(c, ErrorCode::InvalidOperation,
                               room ? "already in a room" : "a room needs a name");
                    return;
                }
                auto it = region.Rooms.find(request.Name);
                const bool created = it == region.Rooms.end();
                // Applies only to new rooms; joining an existing one is not limited. With a limit
                // of 2, the counts 0 and 1 pass and the third room is refused at 2.
                if (created && RoomsCreatedBy(region, c.Id) >= region.Config.MaxRoomsPerConnection) {
                    JoinFailed(c, ErrorCode::InvalidOperation, "too many rooms created by this connection");
                    return;
                }
                if (created) region.RoomCreators[request.Name] = c.Id;
                if (created)
                    it = region.Rooms
                             .emplace(request.Name, std::make_unique<RelayRoom>(request, RoomSender(), Now()))
                             .first;
                const RelayRoom::Outcome outcome = it->second->Join(c.Id, c.UserId, request, created, Now());
                if (!outcome.Ok) {
                    // Undoes only what this request made. A room that existed before stays, and a
                    // refused creator is not left with a room counted against it.
                    if (created) {
                        region.Rooms.erase(it);
                        region.RoomCreators.erase(request.Name);
                    }
                    JoinFailed(c, outcome.Code, outcome.Message);
                    return;
                }
                c.Room = request.Name;
                c.ActorNr = outcome.ActorNr;
                return;
            }
            // Never creates a room. The actor is looked up by user id, because after a lost
            // connection the user comes back with a new connection id.
            case MessageType::Rejoin: {
                RejoinMsg rejoin;
                if (!Decode(c, frame, rejoin)) return;
                auto it = region.Rooms.find(rejoin.Name);
                if (room || it == region.Rooms.end()) {
                    JoinFailed(c, room ? ErrorCode::InvalidOperation : ErrorCode::GameDoesNotExist,
                               room ? "already in a room" : "no such room");
                    return;
                }
                const RelayRoom::Outcome outcome = it->second->Rejoin(c.Id, c.UserId, Now());
                if (!outcome.Ok) {
                    JoinFailed(c, outcome.Code, outcome.Message);
                    return;
                }
                c.Room = rejoin.Name;
                c.ActorNr = outcome.ActorNr;
                return;
            }
            case MessageType::Leave: {
                LeaveMsg leave;
                // The peer chooses here whether its place is kept; Close always asks for it.
                if (Decode(c, frame, leave)) LeaveRoom(c, leave.BecomeInactive);
                return;
            }
            default:
                break;
        }
        if (!room) {
            // Session traffic outside a room: the peer is out of step, not hostile; it is ignored.
            return;
        }
        LockstepSession& session = room->Session();
        switch (frame.Type) {
            case MessageType::SessionJoin: {
                SessionJoinMsg join;
                if (!Decode(c, frame, join)) return;
                std::string refusal;
                // A refusal reports its reason but leaves the connection open and the actor in the
                // room.
                if (!session.Join(c.ActorNr, join, Now(), refusal)) {
                    PluginDisconnectMsg refused;
                    refused.Reason = refusal;
                    Send(c, EncodeFrame(refused));
                }
                return;
            }
            case MessageType::Input: {
                InputMsg input;
                if (Decode(c, frame, input)) session.OnInput(c.ActorNr, input, Now());
                return;
            }
            // Both types share one body format; the flag tells the session which of them it was.
            case MessageType::Command:
            case MessageType::PlayerData: {
                PayloadMsg payload;
                if (Decode(c, frame, payload))
                    (void)session.OnPayload(c.ActorNr, payload, frame.Type == MessageType::Command);
                return;
            }
            case MessageType::Checksum: {
                ChecksumMsg checksum;
                if (Decode(c, frame, checksum)) session.OnChecksum(c.ActorNr, checksum);
                return;
            }
            case MessageType::Resync: {
                ResyncMsg resync;
                if (Decode(c, frame, resync)) session.OnResync(c.ActorNr, resync.FromTick);
                return;
            }
            default:
                // Within a room an unexpected type, a second Auth for instance, ends the
                // connection, while outside a room it was ignored above.
                Disconnect(c, DisconnectCause::OperationNotAllowedInCurrentState);
                return;
        }
    }

    // Sends each datagram back after the whole region delay, so the measured ping matches TCP
    // frames, which wait half of it each way. Only an aborted receive ends the chain; after any
    // other error it listens again.
    void ReceiveEcho(size_t index) {
        Region& region = *m_regions[index];
        region.Echo->async_receive_from(
            asio::buffer(region.EchoBuffer), region.EchoFrom,
            Guard([this, index](boost::system::error_code ec, size_t n) {
                if (ec == asio::error::operation_aborted) return;
                Region& r = *m_regions[index];
                if (!ec && r.Config.Enabled) {
                    // The bytes and the sender are copied because the next receive starts before
                    // the delay is over and overwrites both.
                    auto bytes = std::make_shared<std::vector<uint8_t>>(
                        r.EchoBuffer.begin(), r.EchoBuffer.begin() + static_cast<std::ptrdiff_t>(n));
                    auto timer =
                        std::make_shared<LoopTimer>(m_io, std::chrono::milliseconds(r.Config.DelayMs));
                    const udp::endpoint to = r.EchoFrom;
                    timer->async_wait(Guard([this, index, bytes, timer, to](boost::system::error_code wait) {
                        if (wait) return;
                        boost::system::error_code ignored;
                        // A failed send is ignored: to the client it looks like any lost datagram.
                        m_regions[index]->Echo->send_to(asio::buffer(*bytes), to, 0, ignored);
                    }));
                }
                ReceiveEcho(index);
            }));
    }

    /// Once a millisecond: frames that are due, time-outs, the rooms' clocks.
    void Tick() {
        // Read once, so that the queues, the time-outs and the rooms of this pass are all measured
        // against the same time.
        const int64_t now = Now();
        for (auto& [id, c] : m_connections) {
            if (c->Closed) continue;
            // Both flags are tested again on each turn because Dispatch may end the connection.
            // The frame is taken off the queue before it is dispatched.
            while (!c->Incoming.empty() && c->Incoming.front().first <= now && !c->Closed && !c->Closing) {
                FrameReader::Frame frame = std::move(c->Incoming.front().second);
                c->Incoming.pop_front();
                Dispatch(*c, frame);
            }
            while (!c->Outgoing.empty() && c->Outgoing.front().first <= now) {
                std::vector<uint8_t> frame = std::move(c->Outgoing.front().second);
                c->Outgoing.pop_front();
                // Taken off here because Write adds the same bytes again.
                c->PendingBytes -= frame.size();
                Write(*c, std::move(frame));
            }
            // Only a longer silence counts: with a time-out of 10000 and the last bytes at 5000,
            // the peer is kept at 15000 and disconnected at 15001. Any received bytes renew the
            // time, even part of a frame.
            if (!c->Closing && now - c->LastReceiveMs > m_config.TimeoutMs)
                Disconnect(*c, DisconnectCause::ClientTimeout);
        }
        for (auto& region : m_regions) {
            for (auto it = region->Rooms.begin(); it != region->Rooms.end();) {
                // Advance comes first, so inactive actors whose time has run out are dealt with
                // before Expired decides about the room.
                it->second->Advance(now);
                if (it->second->Expired(now)) {
                    // Must precede the erase of the room, which destroys the key that it->first
                    // refers to.
                    region->RoomCreators.erase(it->first);
                    it = region->Rooms.erase(it);
                } else
                    ++it;
            }
        }
        // Done after the loops, because erasing an entry while the first loop stands on it would
        // invalidate its iterator.
        for (uint64_t id : m_closed)
            m_connections.erase(id);
        m_closed.clear();
        // Armed after the work, so ticks lie a little over a millisecond apart. A late tick loses
        // nothing, since due times are compared with the clock.
        m_timer.expires_after(std::chrono::milliseconds(1));
        m_timer.async_wait(Guard([this](boost::system::error_code ec) {
            if (!ec) Tick();
        }));
    }

    RelayConfig m_config;
    std::mutex m_configMutex;
    std::function<int64_t()> m_clock;
    // Declared ahead of the timer and the sockets, so it is destroyed after them; they need their
    // io_context to the end.
    std::optional<asio::io_context> m_ownIo;
    asio::io_context& m_io;
    bool m_driven;
    bool m_running = false;
    // Only its existence matters, not the value it points to.
    std::shared_ptr<void> m_life = std::make_shared<int>(0);
    LoopTimer m_timer;
    std::mt19937 m_jitter;
    std::unique_ptr<tcp::acceptor> m_nameServer;
    std::map<int, int32_t> m_acceptRetryMs;  // by region index (-1: the name server); 0 while accepts succeed
    std::vector<std::unique_ptr<Region>> m_regions;
    std::map<uint64_t, std::shared_ptr<Connection>> m_connections;
    std::vector<uint64_t> m_closed;
    // Ids start at 1 and are not used again, so a room that still holds an old id cannot reach a
    // newer connection.
    uint64_t m_nextConnection = 0;
    std::thread m_thread;
};

// With a null loop the server runs its own thread. A loop passed in is kept by reference and must
// outlive the server; an empty clock is allowed.
RelayServer::RelayServer(RelayConfig config, std::function<int64_t()> clock, boost::asio::io_context* loop)
    : m_impl(std::make_unique<Impl>(std::move(config), std::move(clock), loop)) {}
// Destroying a std::thread that is still joinable ends the process, so the loop is stopped and
// joined first.
RelayServer::~RelayServer() {
    m_impl->Stop();
}
bool RelayServer::Start(std::string& error) {
    return m_impl->Start(error);
}
void RelayServer::Stop() {
    m_impl->Stop();
}
// The real port after a successful Start; before that, the configured one, which may be 0.
uint16_t RelayServer::NameServerPort() const {
    return m_impl->Config().NameServerPort;
}
// 0 for an unknown region.
uint16_t RelayServer::RegionPort(const std::string& code) const {
    for (const RegionConfig& r : m_impl->Config().Regions)
        if (r.Code == code) return r.Port;
    return 0;
}
uint16_t RelayServer::PingPort(const std::string& code) const {
    for (const RegionConfig& r : m_impl->Config().Regions)
        if (r.Code == code) return r.PingPort;
    return 0;
}
const RelayConfig& RelayServer::Config() const {
    return m_impl->Config();
}
void RelayServer::SetRegionEnabled(const std::string& code, bool enabled) {
    m_impl->SetRegionEnabled(code, enabled);
}
int32_t RelayServer::ConfirmedTick(const std::string& region, const std::string& room) const {
    return m_impl->ConfirmedTick(region, room);
}

}  // namespace relay::server
