/*
 * Drives one TCP connection at a time through name server, region master, login and room, and
 * turns incoming frames into state changes and callbacks. Open() makes a fresh Link; Service()
 * polls it, sends the first message through OnOpened(), and hands each decoded frame to OnFrame().
 * A region list can lead straight into a second Open() towards the chosen master. Closing takes
 * two steps: the socket is closed, usually with a cause held in m_pendingDisconnect, and a later
 * check in Service() calls OnLinkClosed() to reset the state and tell the targets. Callbacks may
 * replace m_link, so Service() compares pointers before it touches the link again.
 */
#include "platform/relay/RelayClient.h"

#include <algorithm>
#include <array>
#include <deque>

#include <boost/asio.hpp>

namespace relay {

namespace asio = boost::asio;
using asio::ip::tcp;

// One TCP connection with its own I/O context, polled from Service(). Handlers only record what
// happened; the client acts on it after the poll, so a handler never destroys its own context.
class RelayClient::Link {
public:
    // Declared before Socket, which is built on it and must be destroyed first.
    asio::io_context Io;
    tcp::socket Socket{Io};
    FrameReader Reader;
    std::array<uint8_t, 16384> Buffer{};
    // The front frame is the buffer of the running async_write. Appending to a deque leaves
    // existing elements in place, so Write() can queue more while a write is under way.
    std::deque<std::vector<uint8_t>> Writing;
    // True while an async_write is outstanding. Two overlapping writes on one stream could mix the
    // bytes of their frames.
    bool WriteBusy = false;
    bool Connected = false;
    bool Broken = false;
    // Set by Service() when it runs OnOpened(), so that the hello or login goes out once per link.
    bool OpenedSeen = false;
    // Bytes read since Service() last looked; it takes the count and sets it back to zero.
    uint64_t Received = 0;
    ServerConnection Kind = ServerConnection::None;

    // A literal address is used as it is. A host name is resolved synchronously, so the caller
    // waits here, and the first result is the one tried. Failure just sets Broken, which the next
    // Service() reports as ExceptionOnConnect.
    void Connect(const std::string& host, uint16_t port) {
        boost::system::error_code ec;
        auto address = asio::ip::make_address(host, ec);
        if (ec) {
            tcp::resolver resolver(Io);
            auto results = resolver.resolve(host, std::to_string(port), ec);
            if (ec || results.empty()) {
                Broken = true;
                return;
            }
            address = results.begin()->endpoint().address();
        }
        Socket.async_connect(tcp::endpoint(address, port), [this](boost::system::error_code e) {
            if (e) {
                Broken = true;
                return;
            }
            boost::system::error_code ignored;
            Socket.set_option(tcp::no_delay(true), ignored);
            Connected = true;
            Read();
            // Sends what was queued while the connection was still being made.
            WriteNext();
        });
    }
    // Keeps one read outstanding by starting the next from the handler. Reader has to be given the
    // bytes before that, because the next read overwrites Buffer. A normal close by the peer also
    // arrives as an error and sets Broken.
    void Read() {
        Socket.async_read_some(asio::buffer(Buffer), [this](boost::system::error_code e, size_t n) {
            if (e) {
                Broken = true;
                return;
            }
            Received += n;
            Reader.Append(std::span<const uint8_t>(Buffer.data(), n));
            Read();
        });
    }
    // Before the connection is up the frame is just queued; during a write, the completion handler
    // picks it up in order.
    void Write(std::vector<uint8_t> frame) {
        Writing.push_back(std::move(frame));
        if (Connected && !WriteBusy) WriteNext();
    }
    void WriteNext() {
        if (Writing.empty() || Broken) {
            WriteBusy = false;
            return;
        }
        WriteBusy = true;
        // The frame is popped here and not earlier, since its bytes must live until the write
        // completes. After an error WriteBusy stays true, so later frames are queued but no new
        // write starts.
        asio::async_write(Socket, asio::buffer(Writing.front()), [this](boost::system::error_code e, size_t) {
            Writing.pop_front();
            if (e) {
                Broken = true;
                return;
            }
            WriteNext();
        });
    }
    // Errors are ignored, so closing twice or before connecting does no harm. Outstanding
    // operations finish with an error in the next poll, and their handlers then set Broken.
    void Close() {
        boost::system::error_code ignored;
        Socket.shutdown(tcp::socket::shutdown_both, ignored);
        Socket.close(ignored);
    }
};

RelayClient::RelayClient(std::function<int64_t()> clock)
    : m_clock(clock ? std::move(clock) : std::function<int64_t()>(SteadyMilliseconds)) {}

RelayClient::~RelayClient() {
    if (m_link) m_link->Close();
}

// A room is served over the same link as the master; GameServer is reported from the Joined state,
// not from a separate connection.
ServerConnection RelayClient::Server() const noexcept {
    if (m_state == ClientState::Disconnected) return ServerConnection::None;
    if (m_state == ClientState::Joined) return ServerConnection::GameServer;
    return m_kind;
}

void RelayClient::AddCallbackTarget(IRelayCallbacks* target) {
    if (target && std::find(m_targets.begin(), m_targets.end(), target) == m_targets.end())
        m_targets.push_back(target);
}

void RelayClient::RemoveCallbackTarget(IRelayCallbacks* target) {
    std::erase(m_targets, target);
}

template <class F>
void RelayClient::Each(F&& call) {
    // Over a snapshot, so that a target may add or remove targets from its callback.
    const std::vector<IRelayCallbacks*> targets = m_targets;
    // The second lookup skips a target that an earlier callback removed and that may be gone by
    // now. A target added during the round first hears the next event.
    for (IRelayCallbacks* target : targets)
        if (std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end()) call(*target);
}

// Replaces the current link, dropping its queued frames and partly read input. The pending cause
// is cleared too, or the old link's closing would be reported against the new one. The silence
// timer starts here, before a byte has arrived.
void RelayClient::Open(const std::string& host, uint16_t port, ServerConnection kind) {
    if (m_link) m_link->Close();
    m_link = std::make_unique<Link>();
    m_link->Kind = kind;
    m_kind = kind;
    m_state = kind == ServerConnection::NameServer ? ClientState::ConnectingToNameServer
                                                   : ClientState::ConnectingToMasterServer;
    m_openedMs = m_clock();
    m_lastReceiveMs = m_openedMs;
    m_lastPingMs = 0;  // the first keep-alive goes out at once and measures the round trip
    m_pendingDisconnect.reset();
    m_link->Connect(host, port);
}

bool RelayClient::ConnectToNameServer(const AppSettings& settings) {
    if (IsConnected()) return false;
    m_settings = settings;
    m_goToRegion = false;
    m_cause = DisconnectCause::None;
    Open(settings.Server, settings.Port, ServerConnection::NameServer);
    return true;
}

bool RelayClient::ConnectUsingSettings(const AppSettings& settings) {
    if (IsConnected()) return false;
    m_settings = settings;
    m_cause = DisconnectCause::None;
    m_rejoin = false;
    if (settings.UseNameServer || !m_regions) {
        // With no fixed region the client stays on the name server after the list has come.
        m_goToRegion = !settings.FixedRegion.empty();
        Open(settings.Server, settings.Port, ServerConnection::NameServer);
    } else if (const auto held =
                   std::find_if(m_regions->EnabledRegions.begin(), m_regions->EnabledRegions.end(),
                                [&](const Region& r) { return r.Code == settings.FixedRegion; });
               held != m_regions->EnabledRegions.end()) {
        // The held list knows the region's master.
        m_goToRegion = false;
        ConnectToRegion(*held);
    } else {
        m_goToRegion = false;
        // The settings' server is remembered as the master, so ReconnectAndRejoin() can come back
        // to it.
        m_region = settings.FixedRegion;
        m_masterHost = settings.Server;
        m_masterPort = settings.Port;
        Open(settings.Server, settings.Port, ServerConnection::MasterServer);
    }
    return true;
}

// Stores the region and its master before opening: OnOpened() puts the code in the login, and
// ReconnectAndRejoin() reuses the address.
void RelayClient::ConnectToRegion(const Region& region) {
    m_region = region.Code;
    m_masterHost = region.Host;
    m_masterPort = region.Port;
    Open(region.Host, region.Port, ServerConnection::MasterServer);
}

// True means queued on the link, not delivered. Traffic is counted at this point, even if the
// connection breaks before the bytes leave.
bool RelayClient::Send(std::vector<uint8_t> frame) {
    if (!m_link || frame.empty()) return false;
    if (TrafficStatsEnabled) m_bytesOut += frame.size();
    m_link->Write(std::move(frame));
    return true;
}

bool RelayClient::SendSession(std::vector<uint8_t> frame) {
    if (m_state != ClientState::Joined) return false;
    return Send(std::move(frame));
}

bool RelayClient::OpJoinOrCreateRoom(const EnterRoomParams& params) {
    if (m_state != ClientState::ConnectedToMasterServer || params.RoomName.empty()) return false;
    JoinOrCreateMsg request;
    request.Name = params.RoomName;
    request.IsVisible = params.IsVisible;
    request.MaxPlayers = params.MaxPlayers;
    request.Plugins = params.Plugins;
    request.PlayerTtlMs = params.PlayerTtlMs;
    request.EmptyRoomTtlMs = params.EmptyRoomTtlMs;
    request.Properties = params.CustomRoomProperties;
    std::vector<uint8_t> frame = EncodeFrame(request);
    if (frame.empty() || !Send(std::move(frame))) return false;
    // Remembered with the request, not the answer, so a connection lost while joining can still be
    // followed by a rejoin. The Joining state refuses a second request until the relay answers.
    m_lastRoom = params.RoomName;
    m_state = ClientState::Joining;
    return true;
}

// Does not wait for an answer: the room is dropped and OnLeftRoom runs before this returns. The
// room name is forgotten even with becomeInactive, so ReconnectAndRejoin() has nothing to return
// to afterwards.
bool RelayClient::OpLeaveRoom(bool becomeInactive) {
    if (m_state != ClientState::Joined) return false;
    LeaveMsg leave;
    leave.BecomeInactive = becomeInactive;
    Send(EncodeFrame(leave));
    m_state = ClientState::ConnectedToMasterServer;
    m_room.reset();
    m_actorNr = 0;
    m_lastRoom.clear();
    Each([](IRelayCallbacks& t) { t.OnLeftRoom(); });
    return true;
}

bool RelayClient::ReconnectAndRejoin() {
    // A zero port means no master has been chosen yet. The nickname is required because the login
    // sends it as the user id.
    if (IsConnected() || m_lastRoom.empty() || m_masterPort == 0 || NickName.empty()) return false;
    m_rejoin = true;
    m_rejoining = true;
    m_goToRegion = false;
    m_cause = DisconnectCause::None;
    Open(m_masterHost, m_masterPort, ServerConnection::MasterServer);
    return true;
}

// The state does not change here: IsConnected() stays true until Service() reports the cause.
void RelayClient::Disconnect() {
    if (!m_link) return;
    m_link->Close();
    m_pendingDisconnect = DisconnectCause::DisconnectByClientLogic;
}

// Leaves no pending cause, so the next Service() finds the link broken and reports ServerTimeout,
// or ExceptionOnConnect if it had not connected yet.
void RelayClient::KillSocket() {
    if (m_link) m_link->Close();
}

// The first check gives one OnDisconnected per connection. All state is reset before the targets
// are called, so one of them may reconnect from its callback. Outside a rejoin the last room's
// name is kept, which is what makes ReconnectAndRejoin() possible; the region list is kept as
// well.
void RelayClient::OnLinkClosed(DisconnectCause cause) {
    if (m_state == ClientState::Disconnected) return;
    // A rejoin gets one attempt: when it fails, there is nothing left to rejoin.
    if (m_rejoining) m_lastRoom.clear();
    m_rejoining = false;
    m_state = ClientState::Disconnected;
    m_kind = ServerConnection::None;
    m_cause = cause;
    m_room.reset();
    m_actorNr = 0;
    m_rejoin = false;
    m_pendingDisconnect.reset();
    Each([cause](IRelayCallbacks& t) { t.OnDisconnected(cause); });
}

void RelayClient::OnOpened() {
    if (m_kind == ServerConnection::NameServer) {
        HelloMsg hello;
        hello.AppVersion = m_settings.AppVersion;
        Send(EncodeFrame(hello));
    } else {
        AuthMsg auth;
        auth.AppVersion = m_settings.AppVersion;
        auth.Region = m_region;
        auth.UserId = NickName;
        Send(EncodeFrame(auth));
        m_state = ClientState::Authenticating;
    }
}

void RelayClient::Service() {
    // Closed links are moved here before OnLinkClosed() runs, so a target can open a new link into
    // the empty m_link while the old one lives until this call returns.
    std::vector<std::unique_ptr<Link>> retired;
    // A callback may open a new link; the one being polled stays alive until the loop is done.
    for (int round = 0; round < 4 && m_link; ++round) {
        Link* link = m_link.get();
        link->Io.poll();
        // A context that runs out of work stops, and later polls would then return without running
        // anything.
        link->Io.restart();
        if (link != m_link.get()) continue;
        if (TrafficStatsEnabled) m_bytesIn += link->Received;
        // Any bytes count as a sign of life, even part of a frame.
        if (link->Received > 0) m_lastReceiveMs = m_clock();
        link->Received = 0;
        if (link->Connected && !link->OpenedSeen) {
            link->OpenedSeen = true;
            OnOpened();
        }
        FrameReader::Frame frame;
        // The pointer is compared first because a callback may have replaced the link and its
        // Reader. Frames still buffered in a replaced link are dropped.
        while (m_link.get() == link && link->Reader.Next(frame))
            OnFrame(frame);
        if (m_link.get() != link) {
            continue;
        }
        // Checked before Broken: closing our own socket also fails its read, which would otherwise
        // be reported as ServerTimeout. As frames are handled first, a relay that sends its cause
        // and then hangs up is reported with that cause.
        if (m_pendingDisconnect) {
            const DisconnectCause cause = *m_pendingDisconnect;
            retired.push_back(std::move(m_link));
            OnLinkClosed(cause);
            break;
        }
        const int64_t now = m_clock();
        // Opened at 10000 and still not connected, the link fails in the first servicing at 15001
        // or later. Once connected, the same limit of 5000 applies to silence, counted from the
        // last bytes or, before any came, from the opening.
        const bool connectFailed = !link->Connected && (link->Broken || now - m_openedMs > kConnectTimeoutMs);
        if (connectFailed || link->Reader.Error() || link->Broken || now - m_lastReceiveMs > kTimeoutMs) {
            link->Close();
            retired.push_back(std::move(m_link));
            OnLinkClosed(connectFailed ? DisconnectCause::ExceptionOnConnect
                                       : DisconnectCause::ServerTimeout);
            break;
        }
        if (link->Connected && now - m_lastPingMs >= kKeepAliveMs) {
            m_lastPingMs = now;
            Send(EncodeFrame(PingMsg{now}));
            // One more round completes the keep-alive's write, so that what the caller sends after
            // this servicing leaves at once rather than behind it, and takes what arrived meanwhile.
            continue;
        }
        break;
    }
    if (!m_link && m_pendingDisconnect) {
        const DisconnectCause cause = *m_pendingDisconnect;
        OnLinkClosed(cause);
    }
    // Runs with or without a link, so region pings carry on after the name server connection has
    // ended.
    if (m_regions) m_regions->Service();
}

// A case that handled its frame returns; one that breaks, for an unreadable body or an unknown
// type, reaches the closing at the end.
void RelayClient::OnFrame(const FrameReader::Frame& frame) {
    // Records the cause and leaves the link in place, since Service() is still reading frames from
    // it.
    const auto closeWith = [this](DisconnectCause cause) {
        if (m_link) m_link->Close();
        m_pendingDisconnect = cause;
    };
    switch (frame.Type) {
        case MessageType::Pong: {
            PongMsg pong;
            if (!DecodeBody(frame.Body, pong)) break;
            // Sent at 1000 and handled at 1040, the trip is 40. A held average of 80 becomes (560
            // + 40) / 8 = 75, and a server time of 5000 gives an offset of 5000 + 20 - 1040 =
            // 3980. The offset uses this trip alone, not the average. The first answer replaces
            // the -1 outright.
            const int32_t rtt = static_cast<int32_t>(std::max<int64_t>(0, m_clock() - pong.ClientTimeMs));
            m_rttMs = m_rttMs < 0 ? rtt : (m_rttMs * 7 + rtt) / 8;
            m_serverOffsetMs = pong.ServerTimeMs + rtt / 2 - m_clock();
            return;
        }
        case MessageType::Disconnect: {
            DisconnectMsg message;
            closeWith(DecodeBody(frame.Body, message) ? message.Cause
                                                      : DisconnectCause::DisconnectByServerLogic);
            return;
        }
        case MessageType::RegionList: {
            RegionListMsg list;
            if (!DecodeBody(frame.Body, list)) break;
            std::vector<Region> regions;
            for (const RegionInfo& info : list.Regions)
                regions.push_back({info.Code, info.Host + ":" + std::to_string(info.Port), info.Host,
                                   info.Port, info.PingPort});
            // Others may still hold the old handler; its pings stop without calling their
            // completion.
            if (m_regions) m_regions->Abort();
            m_regions = std::make_shared<RegionHandler>(std::move(regions), m_clock);
            m_state = ClientState::ConnectedToNameServer;
            Each([](IRelayCallbacks& t) { t.OnConnected(); });
            // This reference keeps the handler alive even if a callback makes the client let go of
            // it.
            std::shared_ptr<RegionHandler> held = m_regions;
            if (RegionListCallback) RegionListCallback(*held);
            Each([&held](IRelayCallbacks& t) { t.OnRegionListReceived(*held); });
            // The callbacks above may have opened another link, so the step to the region is taken
            // only from a name server link. The search runs after them, so a region they removed
            // from the list ends in InvalidRegion.
            if (m_goToRegion && m_link && m_link->Kind == ServerConnection::NameServer) {
                m_goToRegion = false;
                const auto it =
                    std::find_if(held->EnabledRegions.begin(), held->EnabledRegions.end(),
                                 [&](const Region& r) { return r.Code == m_settings.FixedRegion; });
                if (it == held->EnabledRegions.end()) {
                    closeWith(DisconnectCause::InvalidRegion);
                    return;
                }
                ConnectToRegion(*it);
            }
            return;
        }
        case MessageType::AuthOk: {
            AuthOkMsg ok;
            if (!DecodeBody(frame.Body, ok)) break;
            // A first reading of the relay's clock until the keep-alives refine it.
            m_serverOffsetMs = ok.ServerTimeMs + std::max(0, m_rttMs) / 2 - m_clock();
            m_state = ClientState::ConnectedToMasterServer;
            // A rejoin skips OnConnected and OnConnectedToMaster; the targets next hear whether
            // the room took them back. m_rejoining stays set until then, so a drop in between
            // counts as the failed attempt.
            if (m_rejoin) {
                m_rejoin = false;
                RejoinMsg rejoin;
                rejoin.Name = m_lastRoom;
                Send(EncodeFrame(rejoin));
                m_state = ClientState::Joining;
                return;
            }
            Each([](IRelayCallbacks& t) { t.OnConnected(); });
            Each([](IRelayCallbacks& t) { t.OnConnectedToMaster(); });
            return;
        }
        case MessageType::Joined: {
            JoinedMsg joined;
            if (!DecodeBody(frame.Body, joined)) break;
            // The room and actor number are in place before the callbacks, which may read them.
            // The creator hears OnCreatedRoom before OnJoinedRoom.
            m_rejoining = false;
            m_state = ClientState::Joined;
            m_actorNr = joined.ActorNr;
            m_room =
                RoomInfo{joined.Name,          joined.MaxPlayers, joined.PlayerTtlMs, joined.EmptyRoomTtlMs,
                         joined.MasterActorNr, joined.Actors,     joined.Properties};
            if (joined.Created) Each([](IRelayCallbacks& t) { t.OnCreatedRoom(); });
            Each([](IRelayCallbacks& t) { t.OnJoinedRoom(); });
            return;
        }
        case MessageType::JoinFailed: {
            JoinFailedMsg failed;
            if (!DecodeBody(frame.Body, failed)) break;
            m_rejoining = false;
            m_state = ClientState::ConnectedToMasterServer;
            // Answers a failed rejoin as well as a failed join: the client stays on the master and
            // forgets the room.
            m_lastRoom.clear();
            Each([&](IRelayCallbacks& t) { t.OnJoinRoomFailed(failed.Code, failed.Message); });
            return;
        }
        case MessageType::ActorJoined: {
            ActorJoinedMsg joined;
            if (!DecodeBody(frame.Body, joined)) break;
            if (m_room) {
                // An actor coming back replaces its old, inactive entry instead of appearing
                // twice.
                std::erase_if(m_room->Actors,
                              [&](const ActorInfo& a) { return a.ActorNr == joined.Actor.ActorNr; });
                m_room->Actors.push_back(joined.Actor);
            }
            Each([&](IRelayCallbacks& t) { t.OnPlayerEnteredRoom(joined.Actor); });
            return;
        }
        case MessageType::ActorLeft: {
            ActorLeftMsg left;
            if (!DecodeBody(frame.Body, left)) break;
            if (m_room) {
                // An inactive actor stays in the list, marked, so its place is kept for a return;
                // one that left for good is removed.
                for (ActorInfo& a : m_room->Actors)
                    if (a.ActorNr == left.ActorNr) a.Inactive = true;
                if (!left.Inactive)
                    std::erase_if(m_room->Actors,
                                  [&](const ActorInfo& a) { return a.ActorNr == left.ActorNr; });
            }
            Each([&](IRelayCallbacks& t) { t.OnPlayerLeftRoom(left.ActorNr, left.Inactive); });
            return;
        }
        case MessageType::MasterChanged: {
            MasterChangedMsg changed;
            if (!DecodeBody(frame.Body, changed)) break;
            if (m_room) m_room->MasterActorNr = changed.ActorNr;
            Each([&](IRelayCallbacks& t) { t.OnMasterClientSwitched(changed.ActorNr); });
            return;
        }
        case MessageType::SessionStart: {
            SessionStartMsg start;
            if (!DecodeBody(frame.Body, start)) break;
            // Without a session handler the message is decoded and dropped, and the connection
            // goes on. The session cases below do the same.
            if (m_session) m_session->OnSessionStart(start);
            return;
        }
        case MessageType::TickConfirmed: {
            TickConfirmedMsg tick;
            if (!DecodeBody(frame.Body, tick)) break;
            // Passed as a mutable reference so the handler can move the slots out; RelayTransport
            // does, so the message must not be used afterwards.
            if (m_session) m_session->OnTickConfirmed(tick);
            return;
        }
        case MessageType::TimeHint: {
            TimeHintMsg hint;
            if (!DecodeBody(frame.Body, hint)) break;
            if (m_session) m_session->OnTimeHint(hint.LateByTicks);
            return;
        }
        case MessageType::ChecksumError: {
            ChecksumErrorMsg error;
            if (!DecodeBody(frame.Body, error)) break;
            if (m_session) m_session->OnChecksumError(error.Tick);
            return;
        }
        case MessageType::PluginDisconnect: {
            PluginDisconnectMsg message;
            if (!DecodeBody(frame.Body, message)) break;
            if (m_session) m_session->OnPluginDisconnect(message.Reason);
            return;
        }
        default:
            break;
    }
    // A frame this client cannot read: the relay speaks another protocol; the connection ends.
    closeWith(DisconnectCause::DisconnectByServerLogic);
}

}  // namespace relay
