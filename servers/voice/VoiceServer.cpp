/*
 * Relays voice between clients that share a channel. Each client holds a TCP connection carrying
 * one JSON object per line, where it logs in, joins channels and picks the one it transmits to;
 * its Opus frames travel over UDP. The login reply gives a token, which ties each datagram to its
 * session and teaches the server the client's UDP address. A frame is decoded only to detect
 * speech, then sent on to the channel's members under the sender's source number. All sessions,
 * channels and sockets are handled on one loop, the server's own thread or the caller's, so they
 * have no locks; only the counters are atomic.
 */
#include "servers/voice/VoiceServer.h"

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "net/engine/LoopClock.h"
#include "platform/voice/AudioMeasure.h"
#include "platform/voice/OpusCodec.h"
#include "platform/voice/VoiceWire.h"

namespace voice::server {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using nlohmann::json;

namespace {

constexpr std::size_t kMaxDisplayName = 64;
constexpr std::size_t kMaxChannelsPerClient = 8;

// Accepts 1 to 64 characters from '!' to '~', so no spaces. Bytes above 127 fail whether char is
// signed (negative, below ' ') or unsigned (above '~').
bool IsValidDisplayName(const std::string& name) {
    if (name.empty() || name.size() > kMaxDisplayName) return false;
    for (const char c : name)
        if (c <= ' ' || c > '~') return false;
    return true;
}

// One control connection and, once logged in, its voice state. Pending handlers share ownership,
// so it can outlive its entry in m_sessions; Closed tells them to do nothing.
struct Session {
    std::uint64_t Id = 0;
    tcp::socket Socket;
    // One byte more than the longest line, for the newline.
    asio::streambuf Input{wire::kMaxControlLine + 1};
    // Lines waiting to be sent. The front one is being written while Writing is set and must stay
    // in place until that write ends.
    std::deque<std::string> Outgoing;
    bool Writing = false;
    bool Closed = false;

    bool LoggedIn = false;
    std::string Name;
    std::uint32_t Token = 0;
    // The number other members see on this client's frames, in place of its token.
    std::uint32_t Source = 0;
    // Unset until the first datagram with this session's token arrives; until then no audio is
    // sent to the client.
    std::optional<udp::endpoint> Endpoint;
    // Joined channels, with whether each is an echo channel.
    std::map<std::string, bool> Channels;
    // When set, it names a key of Channels: HandleTransmit checks that, and LeaveChannel clears
    // it. OnDatagram relies on this.
    std::optional<std::string> Transmit;
    bool InputMuted = false;
    std::unique_ptr<OpusFrameDecoder> Decoder;
    SpeechDetector Speech;

    explicit Session(asio::io_context& io) : Socket(io) {}
};

}  // namespace

class VoiceServer::Impl {
public:
    explicit Impl(VoiceServerSettings settings)
        : m_settings(std::move(settings)),
          m_io(m_settings.Loop != nullptr ? *m_settings.Loop : m_ownIo.emplace()),
          m_acceptor(m_io),
          m_audio(m_io),
          m_random(std::random_device{}()) {}

    // Binds both sockets and queues the first accept and receive. A failure to open or bind
    // becomes a message and false instead of an exception.
    bool Start(std::string& error) {
        try {
            const auto address = asio::ip::make_address(m_settings.Host);
            tcp::endpoint controlAt(address, m_settings.ControlPort);
            m_acceptor.open(controlAt.protocol());
            m_acceptor.set_option(tcp::acceptor::reuse_address(true));
            m_acceptor.bind(controlAt);
            m_acceptor.listen();
            m_audio.open(udp::v4());
            m_audio.bind(udp::endpoint(address, m_settings.AudioPort));
            // Lets send_to return an error at once when the socket buffer is full, instead of
            // blocking the loop.
            m_audio.non_blocking(true);
        } catch (const std::exception& e) {
            error = std::string("voice server: ") + e.what();
            return false;
        }
        // Read back from the sockets because a configured port of 0 lets the system choose one.
        m_controlPort = m_acceptor.local_endpoint().port();
        m_audioPort = m_audio.local_endpoint().port();
        Accept();
        Receive();
        m_running = true;
        // Started after Accept and Receive have queued their work; run would return at once on a
        // loop with nothing to do.
        if (m_settings.Loop == nullptr) m_thread = std::thread([this] { m_io.run(); });
        return true;
    }

    void Stop() noexcept {
        // Without a successful Start, or on a second call, there is nothing to close and no thread
        // to join.
        if (!m_running) return;
        m_running = false;
        auto close = [this] {
            boost::system::error_code ignored;
            m_acceptor.close(ignored);
            m_audio.close(ignored);
            for (auto& [id, session] : m_sessions)
                session->Socket.close(ignored);
        };
        if (m_settings.Loop != nullptr) {
            // The caller's loop goes on: what it still holds for the server must find it gone.
            m_life.reset();
            close();
        } else {
            // The sockets belong to the loop's thread, so they are closed there. After the join no
            // handler runs any more, and the sessions can be cleared from this thread.
            asio::post(m_io, [this, close] {
                close();
                m_io.stop();
            });
            m_thread.join();
        }
        m_sessions.clear();
    }

    std::uint16_t ControlPort() const noexcept { return m_controlPort; }
    std::uint16_t AudioPort() const noexcept { return m_audioPort; }
    VoiceServerStats Stats() const noexcept {
        // The counters are read one by one, so the three values may come from slightly different
        // moments.
        return {m_forwarded.load(), m_dropped.load(), m_frames.load()};
    }
    const VoiceServerSettings& Settings() const noexcept { return m_settings; }

private:
    template <class F>
    VRAX::Engine::NetworkCommon::LoopGuarded<F> Guard(F handler) const {
        // Ties a handler to m_life, which Stop lets go on a caller's loop, where handlers can
        // still be queued after the server is gone.
        return {m_life, std::move(handler)};
    }

    // --- control ---------------------------------------------------------------------------------

    void Accept() {
        // The session is made before a client exists because async_accept needs a socket to fill;
        // it gets its id and its place in m_sessions only on success.
        auto session = std::make_shared<Session>(m_io);
        m_acceptor.async_accept(session->Socket, Guard([this, session](boost::system::error_code ec) {
                                    if (ec) return;  // closed
                                    session->Id = ++m_nextSessionId;
                                    m_sessions[session->Id] = session;
                                    ReadLine(session);
                                    Accept();
                                }));
    }

    void ReadLine(const std::shared_ptr<Session>& session) {
        asio::async_read_until(session->Socket, session->Input, '\n',
                               Guard([this, session](boost::system::error_code ec, std::size_t n) {
                                   if (session->Closed) return;
                                   // An over-long line fills the bounded buffer and ends here too.
                                   if (ec) return Close(*session);
                                   // n counts up to and including the newline, so n - 1 leaves it
                                   // out: "{}\n" gives n = 3 and a line of 2 characters. The
                                   // buffer may already hold part of the next line, hence
                                   // consume(n).
                                   std::string line(asio::buffers_begin(session->Input.data()),
                                                    asio::buffers_begin(session->Input.data()) +
                                                        static_cast<std::ptrdiff_t>(n - 1));
                                   session->Input.consume(n);
                                   Handle(*session, line);
                                   // The next read starts only after this line is handled, so a
                                   // client's requests are carried out in order.
                                   if (!session->Closed) ReadLine(session);
                               }));
    }

    void Send(Session& session, const json& message) {
        if (session.Closed) return;
        // A client that does not read its replies and events fast enough is disconnected, which
        // bounds the memory it can take. The line being written counts too.
        if (session.Outgoing.size() >= m_settings.MaxQueuedLines) return Close(session);
        session.Outgoing.push_back(message.dump() + "\n");
        // While a write is running, its completion picks up the new line.
        if (!session.Writing) WriteNext(session.Id);
    }

    void WriteNext(std::uint64_t id) {
        auto it = m_sessions.find(id);
        if (it == m_sessions.end()) return;
        std::shared_ptr<Session> session = it->second;
        if (session->Outgoing.empty() || session->Closed) {
            session->Writing = false;
            return;
        }
        session->Writing = true;
        // The buffer points into the front string. Adding to the back of a deque leaves its
        // elements where they are, so Send can queue more lines during the write.
        asio::async_write(session->Socket, asio::buffer(session->Outgoing.front()),
                          Guard([this, session](boost::system::error_code ec, std::size_t) {
                              if (session->Closed) return;
                              if (ec) return Close(*session);
                              session->Outgoing.pop_front();
                              WriteNext(session->Id);
                          }));
    }

    void Close(Session& session) {
        if (session.Closed) return;
        // Leaving comes first, while the name and memberships are still there to tell the other
        // members.
        LeaveAll(session);
        Logout(session);
        session.Closed = true;
        boost::system::error_code ignored;
        session.Socket.close(ignored);
        // Erased once the handlers running now have returned; until then Closed keeps it silent.
        asio::post(m_io, Guard([this, id = session.Id] { m_sessions.erase(id); }));
    }

    static json Reply(const json& request, bool ok, std::string error = {}) {
        // Repeats the request's id so the client can match the reply, or gives null when there was
        // none.
        json reply{{"re", request.contains("id") ? request["id"] : json()}, {"ok", ok}};
        if (!ok) reply["error"] = std::move(error);
        return reply;
    }

    void Handle(Session& session, const std::string& line) {
        // Parsing with exceptions off turns bad text into a discarded value, which is answered as
        // malformed and leaves the connection open.
        json request = json::parse(line, nullptr, false);
        if (request.is_discarded() || !request.is_object() || !request.contains("op") ||
            !request["op"].is_string())
            return Send(session, json{{"re", nullptr}, {"ok", false}, {"error", "malformed request"}});
        const std::string op = request["op"];
        // The only operation allowed before login, so it is handled ahead of the check below.
        if (op == "login") return HandleLogin(session, request);
        if (!session.LoggedIn) return Send(session, Reply(request, false, "not logged in"));
        if (op == "join") return HandleJoin(session, request);
        if (op == "leave") return HandleLeave(session, request);
        if (op == "leaveAll") {
            LeaveAll(session);
            return Send(session, Reply(request, true));
        }
        if (op == "transmit") return HandleTransmit(session, request);
        if (op == "mute") return HandleMute(session, request);
        if (op == "logout") {
            LeaveAll(session);
            Logout(session);
            return Send(session, Reply(request, true));
        }
        Send(session, Reply(request, false, "unknown op"));
    }

    void HandleLogin(Session& session, const json& request) {
        if (session.LoggedIn) return Send(session, Reply(request, false, "already logged in"));
        // A missing field reads as null and fails the type check, so no separate test for its
        // presence is needed.
        const json name = request.value("name", json());
        if (!name.is_string() || !IsValidDisplayName(name.get<std::string>()))
            return Send(session, Reply(request, false, "invalid display name"));
        std::uint32_t token = 0;
        // Draws until the token is neither 0, which stands for no login, nor in use by another
        // session.
        while (token == 0 || m_tokens.contains(token))
            token = static_cast<std::uint32_t>(m_random());
        session.LoggedIn = true;
        session.Name = name.get<std::string>();
        session.Token = token;
        // Each login gets a new source number, starting at 1, also when the same connection logs
        // in again.
        session.Source = ++m_nextSource;
        // Opus decoding depends on earlier frames, so a new login starts with a new decoder.
        session.Decoder = std::make_unique<OpusFrameDecoder>();
        session.Speech = {};
        m_tokens[token] = session.Id;
        json reply = Reply(request, true);
        reply["token"] = token;
        reply["udp"] = m_audioPort;
        Send(session, reply);
    }

    static json Describe(const Session& s) {
        return json{{"name", s.Name},
                    {"source", s.Source},
                    {"muted", s.InputMuted},
                    {"speaking", s.Speech.Speaking()}};
    }

    // Members of a channel as the given member sees it: an echo channel holds only that member.
    std::vector<Session*> Members(Session& of, const std::string& channel) {
        // The raw pointers stay valid while a broadcast goes through them: if a Send closes a
        // member, its session is erased by a later handler and not on the spot.
        std::vector<Session*> out;
        const auto own = of.Channels.find(channel);
        if (own == of.Channels.end()) return out;
        // Echo channels are not in m_groups, so two clients in an echo channel of the same name do
        // not see each other.
        if (own->second) {
            out.push_back(&of);
            return out;
        }
        const auto group = m_groups.find(channel);
        if (group == m_groups.end()) return out;
        for (const std::uint64_t id : group->second)
            if (auto it = m_sessions.find(id); it != m_sessions.end()) out.push_back(it->second.get());
        return out;
    }

    void Broadcast(Session& about, const std::string& channel, const json& event, bool includeSelf) {
        for (Session* member : Members(about, channel))
            if (includeSelf || member != &about) Send(*member, event);
    }

    void HandleJoin(Session& session, const json& request) {
        const json channel = request.value("channel", json());
        const json echo = request.value("echo", json(false));
        if (!channel.is_string() || !echo.is_boolean() ||
            !wire::IsValidChannelName(channel.get<std::string>(), echo.get<bool>()))
            return Send(session, Reply(request, false, "invalid channel name"));
        const std::string name = channel;
        if (session.Channels.contains(name))
            return Send(session, Reply(request, false, "already in channel"));
        // With 7 channels an eighth is accepted; with 8 the next is refused.
        if (session.Channels.size() >= kMaxChannelsPerClient)
            return Send(session, Reply(request, false, "too many channels"));
        // Entered before the list is built, so the participants in the reply include the new
        // member. The others get the "added" event after that; in an echo channel there are no
        // others.
        session.Channels[name] = echo.get<bool>();
        if (!echo.get<bool>()) m_groups[name].insert(session.Id);
        json participants = json::array();
        for (Session* member : Members(session, name))
            participants.push_back(Describe(*member));
        json reply = Reply(request, true);
        reply["participants"] = std::move(participants);
        Send(session, reply);
        json added = Describe(session);
        added["ev"] = "added";
        added["channel"] = name;
        Broadcast(session, name, added, false);
    }

    // The name is a copy: LeaveAll passes a key of the map this erases it from.
    void LeaveChannel(Session& session, std::string name) {  // NOLINT(performance-unnecessary-value-param)
        // Must come while the session still transmits to and belongs to the channel, because the
        // end of speech is broadcast through both.
        if (session.Transmit == name) StopSpeaking(session);
        json removed = Describe(session);
        removed["ev"] = "removed";
        removed["channel"] = name;
        // Members looks the channel up in session.Channels, so the others are told before it is
        // erased below.
        Broadcast(session, name, removed, false);
        // False marks a shared channel, which HandleJoin has put in m_groups; the group goes with
        // its last member.
        if (!session.Channels[name]) {
            auto group = m_groups.find(name);
            group->second.erase(session.Id);
            if (group->second.empty()) m_groups.erase(group);
        }
        session.Channels.erase(name);
        if (session.Transmit == name) session.Transmit.reset();
    }

    void LeaveAll(Session& session) {
        // Takes the first entry each time instead of iterating, since LeaveChannel erases from
        // this map.
        while (!session.Channels.empty())
            LeaveChannel(session, session.Channels.begin()->first);
    }

    void Logout(Session& session) {
        if (!session.LoggedIn) return;
        // From here on, datagrams carrying the old token count as dropped. Both callers leave the
        // channels first.
        m_tokens.erase(session.Token);
        session.LoggedIn = false;
        session.Token = 0;
        session.Endpoint.reset();
        session.Transmit.reset();
    }

    void HandleLeave(Session& session, const json& request) {
        const json channel = request.value("channel", json());
        if (!channel.is_string() || !session.Channels.contains(channel.get<std::string>()))
            return Send(session, Reply(request, false, "not in channel"));
        LeaveChannel(session, channel);
        Send(session, Reply(request, true));
    }

    void HandleTransmit(Session& session, const json& request) {
        const json channel = request.value("channel", json());
        // A null or missing channel means to stop transmitting.
        if (channel.is_null()) {
            StopSpeaking(session);
            session.Transmit.reset();
        } else if (channel.is_string() && session.Channels.contains(channel.get<std::string>())) {
            // Runs before Transmit changes, so the end of speech goes to the channel that was
            // being spoken in.
            StopSpeaking(session);
            session.Transmit = channel.get<std::string>();
        } else {
            return Send(session, Reply(request, false, "not in channel"));
        }
        Send(session, Reply(request, true));
    }

    void HandleMute(Session& session, const json& request) {
        const json muted = request.value("muted", json());
        if (!muted.is_boolean()) return Send(session, Reply(request, false, "malformed request"));
        // Ends speech first, so members hear "speaking": false before the mute event.
        if (muted.get<bool>()) StopSpeaking(session);
        session.InputMuted = muted;
        for (const auto& [name, echo] : session.Channels)
            Broadcast(session, name,
                      json{{"ev", "muted"},
                           {"channel", name},
                           {"name", session.Name},
                           {"muted", session.InputMuted}},
                      true);
        Send(session, Reply(request, true));
    }

    // Speech ends with the transmission or the microphone.
    void StopSpeaking(Session& session) {
        if (!session.Speech.Speaking()) return;
        AnnounceSpeechEnd(session);
        // Reset after the announcement, so the next frames are judged afresh.
        session.Speech = {};
    }

    void AnnounceSpeechEnd(Session& session) {
        // Sends a fixed false because the detector still reports speaking at this point.
        if (!session.Transmit) return;
        Broadcast(session, *session.Transmit,
                  json{{"ev", "speech"},
                       {"channel", *session.Transmit},
                       {"name", session.Name},
                       {"speaking", false}},
                  true);
    }

    void AnnounceSpeech(Session& session) {
        if (!session.Transmit) return;
        Broadcast(session, *session.Transmit,
                  json{{"ev", "speech"},
                       {"channel", *session.Transmit},
                       {"name", session.Name},
                       {"speaking", session.Speech.Speaking()}},
                  true);
    }

    // --- audio -----------------------------------------------------------------------------------

    void Receive() {
        m_audio.async_receive_from(asio::buffer(m_datagram), m_from,
                                   Guard([this](boost::system::error_code ec, std::size_t n) {
                                       // Ends the loop only when the socket is closed. Other
                                       // errors are passed over, since one failed receive on a UDP
                                       // socket says nothing about the next.
                                       if (ec == asio::error::operation_aborted || !m_audio.is_open()) return;
                                       if (!ec)
                                           OnDatagram(std::span<const std::uint8_t>(m_datagram.data(), n));
                                       // Armed again only after the datagram is handled, because
                                       // m_datagram and m_from are reused for the next one.
                                       Receive();
                                   }));
    }

    void OnDatagram(std::span<const std::uint8_t> bytes) {
        const auto packet = wire::DecodeAudio(bytes);
        // In a client's packet the id is its token. Undecodable packets and unknown tokens are
        // both counted as dropped.
        const auto owner = packet ? m_tokens.find(packet->id) : m_tokens.end();
        if (owner == m_tokens.end()) {
            ++m_dropped;
            return;
        }
        // The entry is there: Close removes the token before it posts the erasure of the session.
        Session& session = *m_sessions.at(owner->second);
        // Taken from every datagram with a known token, so audio follows a client whose address or
        // port changes.
        session.Endpoint = m_from;
        if (packet->frame.empty()) return;  // the client says where it listens
        std::array<std::int16_t, wire::kFrameSamples> pcm{};
        // The decoder runs only for a session that transmits and is not muted; a frame it rejects
        // is not passed on.
        if (!session.Transmit || session.InputMuted || !session.Decoder->Decode(packet->frame, pcm)) {
            ++m_dropped;
            return;
        }
        ++m_frames;
        if (session.Speech.Feed(pcm)) AnnounceSpeech(session);
        // The Opus frame and its sequence number go on unchanged, with the source number in place
        // of the token.
        const std::vector<std::uint8_t> out =
            wire::EncodeAudio(session.Source, packet->sequence, packet->frame);
        const bool echo = session.Channels.at(*session.Transmit);
        for (Session* member : Members(session, *session.Transmit)) {
            // In a shared channel (echo false) this skips the sender; in an echo channel the
            // sender is the only member and gets its own frame back.
            if ((member == &session) != echo || !member->Endpoint) continue;
            boost::system::error_code error;
            m_audio.send_to(asio::buffer(out), *member->Endpoint, 0, error);
            // A full socket buffer drops the frame rather than holding the thread.
            if (error)
                ++m_dropped;
            else
                ++m_forwarded;
        }
    }

    VoiceServerSettings m_settings;
    // Must be declared before m_io, which refers to it when no loop is given, and before the
    // sockets, so that it is destroyed after them.
    std::optional<asio::io_context> m_ownIo;
    asio::io_context& m_io;
    bool m_running = false;
    // Its value means nothing; only its lifetime counts, as handlers are bound to it through
    // Guard.
    std::shared_ptr<void> m_life = std::make_shared<int>(0);
    tcp::acceptor m_acceptor;
    udp::socket m_audio;
    std::thread m_thread;
    std::mt19937 m_random;
    std::uint16_t m_controlPort = 0;
    std::uint16_t m_audioPort = 0;

    std::map<std::uint64_t, std::shared_ptr<Session>> m_sessions;
    // From token to session id, for logged-in sessions only.
    std::map<std::uint32_t, std::uint64_t> m_tokens;
    // The session ids in each shared channel; a channel without members has no entry.
    std::map<std::string, std::set<std::uint64_t>> m_groups;
    std::uint64_t m_nextSessionId = 0;
    std::uint32_t m_nextSource = 0;

    std::array<std::uint8_t, 2048> m_datagram{};
    udp::endpoint m_from;
    std::atomic<std::uint64_t> m_forwarded{0}, m_dropped{0}, m_frames{0};
};

VoiceServer::VoiceServer(VoiceServerSettings settings)
    : m_impl(std::make_unique<Impl>(std::move(settings))) {}
VoiceServer::~VoiceServer() {
    // A std::thread that is still joinable ends the program when destroyed, so the thread is
    // joined before m_impl goes.
    Stop();
}
bool VoiceServer::Start(std::string& error) {
    return m_impl->Start(error);
}
void VoiceServer::Stop() noexcept {
    m_impl->Stop();
}
std::uint16_t VoiceServer::ControlPort() const noexcept {
    return m_impl->ControlPort();
}
std::uint16_t VoiceServer::AudioPort() const noexcept {
    return m_impl->AudioPort();
}
VoiceServerStats VoiceServer::Stats() const noexcept {
    return m_impl->Stats();
}
std::string VoiceServer::ListeningLine() const {
    // Gives the ports really bound, so it is meaningful only after a successful Start; before that
    // both read 0.
    const std::string& host = m_impl->Settings().Host;
    return "voice listening on " + host + ":" + std::to_string(ControlPort()) + " audio udp " + host + ":" +
           std::to_string(AudioPort());
}

}  // namespace voice::server
