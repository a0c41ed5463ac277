/*
 * Connects a voice client to its server, with JSON lines over TCP for requests, replies and
 * events, and Opus frames over UDP. Operations that need the server are posted to one loop, where
 * a request gets an id, is queued and later matched to its reply; the reply changes the owner's
 * state and then runs the completion. The connection has to stand before a login or join,
 * otherwise the request is refused. On the same loop a 20 ms tick sends one microphone frame and
 * plays one frame mixed from the per-speaker queues that the receive handler fills. State that
 * other threads read is guarded by the owner's lock.
 */
#include "platform/voice/NetworkVoiceService.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "net/engine/LoopClock.h"
#include "platform/voice/OpusCodec.h"
#include "platform/voice/VoiceWire.h"

namespace voice {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using nlohmann::json;
using VRAX::Engine::NetworkCommon::LoopClock;
using VRAX::Engine::NetworkCommon::LoopTimer;

namespace {

constexpr auto kFramePeriod = std::chrono::milliseconds(20);
// A speaker starts to play once two frames wait, so 40 ms of delay absorbs uneven arrival.
constexpr std::size_t kPrebufferFrames = 2;
// 50 ticks of 20 ms make one hello a second.
constexpr std::uint64_t kHelloEveryTicks = 50;

// Turns decibels into an amplitude factor after clamping: 0 dB gives 1, and -20 dB would give 0.1.
float Gain(int dB) {
    return std::pow(10.0f, static_cast<float>(ClampVolume(dB)) / 20.0f);
}

// One speaker's frames on their way to the mixer.
struct Stream {
    std::deque<std::vector<std::uint8_t>> frames;
    // Set once enough frames have gathered and cleared when the queue runs dry, so a speaker who
    // pauses is buffered afresh.
    bool primed = false;
    // One decoder per speaker, because Opus carries state from each frame to the next and mixed
    // streams would corrupt it.
    OpusFrameDecoder decoder;
};

}  // namespace

// The service's state lives as long as a handler of it waits in the loop: on the caller's loop that
// may be after the service is gone, so every handler holds the state and does nothing once closed.
class NetworkVoiceService::Impl : public std::enable_shared_from_this<NetworkVoiceService::Impl> {
public:
    Impl(NetworkVoiceService& owner, NetworkVoiceSettings settings)
        : m_owner(owner),
          m_settings(std::move(settings)),
          m_ownIo(m_settings.loop != nullptr ? nullptr : std::make_unique<asio::io_context>()),
          m_io(m_settings.loop != nullptr ? *m_settings.loop : *m_ownIo),
          m_control(m_io),
          m_audio(m_io),
          m_clock(m_io),
          m_lock(owner.m_lock) {
        if (!m_settings.input) m_settings.input = std::make_unique<SilenceInput>();
        if (!m_settings.output) m_settings.output = std::make_unique<NullOutput>();
        if (m_ownIo) {
            // The work guard has to exist before the thread starts; without it run() would find
            // nothing to do and return at once. The thread may use the bare pointer because Close
            // joins it before the service lets go of this object.
            m_work.emplace(asio::make_work_guard(m_io));
            m_thread = std::thread([this] { m_io.run(); });
        }
    }

    // A handler of the service's loop that holds the service's state and does nothing once closed.
    template <class Handler>
    auto Guard(Handler handler) {
        // Needs an existing shared_ptr to this object, so it cannot be used in the constructor.
        // The closed check comes before the handler because the handler may touch m_owner, which
        // can be gone by then.
        return [self = shared_from_this(), handler = std::move(handler)](auto&&... args) mutable {
            if (self->m_closed) return;
            handler(std::forward<decltype(args)>(args)...);
        };
    }

    // Ends the connection and the audio clock; no completion or event comes afterwards. The service's
    // thread ends once the cancelled waits have run out.
    void Close() {
        // On the caller's loop the close happens right here, as the caller is already on the
        // loop's thread. With an own thread it is posted and then joined, so the service must not
        // be destroyed from a completion or event, which would make that thread join itself.
        if (!m_ownIo) return CloseNow();
        asio::post(m_io, [self = shared_from_this()] { self->CloseNow(); });
        m_thread.join();
    }

    // --- session ---------------------------------------------------------------------------------

    void Connect(VoiceCompletion done) {
        asio::post(m_io, Guard([this, done = std::move(done)] {
                       if (m_connected) return done(VoiceResult::Ok());
                       boost::system::error_code ec;
                       // The host has to be a literal IP address: make_address only parses and
                       // looks no name up, so "localhost" ends in the failure below.
                       const auto address = asio::ip::make_address(m_settings.host, ec);
                       if (ec) return done(VoiceResult::Fail("bad voice host " + m_settings.host));
                       m_serverAddress = address;
                       m_control.async_connect(tcp::endpoint(address, m_settings.controlPort),
                                               Guard([this, done](boost::system::error_code error) {
                                                   if (error)
                                                       return done(VoiceResult::Fail(
                                                           "voice server unreachable: " + error.message()));
                                                   boost::system::error_code ignored;
                                                   m_audio.open(udp::v4(), ignored);
                                                   m_audio.bind(udp::endpoint(m_serverAddress, 0), ignored);
                                                   m_connected = true;
                                                   ReadLine();
                                                   Receive();
                                                   // Tick waits for the time in m_next, so the first
                                                   // due time is set before it is called.
                                                   m_next = LoopClock::now() + kFramePeriod;
                                                   Tick();
                                                   done(VoiceResult::Ok());
                                               }));
                   }));
    }

    void Login(const std::string& name, VoiceCompletion done) {
        Request({{"op", "login"}, {"name", name}}, [this, done = std::move(done)](const json& reply) {
            if (!reply.value("ok", false))
                return done(VoiceResult::Fail(reply.value("error", "login refused")));
            {
                // The token, the audio endpoint and the flag change under one lock, so a thread
                // holding it never sees a login without its token. The lock is released before the
                // hello and the completion.
                std::lock_guard lock(m_lock);
                m_token = reply.value("token", 0u);
                m_audioServer = udp::endpoint(m_serverAddress, reply.value("udp", std::uint16_t{0}));
                m_owner.m_loggedIn = true;
            }
            SendHello();
            done(VoiceResult::Ok());
        });
    }

    void Logout(VoiceCompletion done) {
        Request({{"op", "logout"}}, [this, done = std::move(done)](const json& reply) {
            if (!reply.value("ok", false))
                return done(VoiceResult::Fail(reply.value("error", "logout refused")));
            DropSession();
            done(VoiceResult::Ok());
        });
    }

    void Join(std::string name, bool echo, VoiceCompletion done) {
        // A bad name is refused at once on the calling thread, and nothing is sent.
        if (!wire::IsValidChannelName(name, echo)) return done(VoiceResult::Fail("invalid channel name"));
        Request({{"op", "join"}, {"channel", name}, {"echo", echo}},
                [this, name, done = std::move(done)](const json& reply) {
                    if (!reply.value("ok", false))
                        return done(VoiceResult::Fail(reply.value("error", "join refused")));
                    std::vector<ParticipantPtr> joined;
                    if (reply.contains("participants") && reply["participants"].is_array())
                        for (const json& p : reply["participants"])
                            if (auto participant = MakeParticipant(p)) joined.push_back(participant);
                    {
                        std::lock_guard lock(m_lock);
                        // The list is stored before the events are raised, so a listener that
                        // looks the channel up finds everyone. From here on "added" and "removed"
                        // messages for the channel take effect; they are ignored while it has no
                        // entry.
                        m_owner.m_channels[name] = joined;
                    }
                    for (const auto& p : joined)
                        m_owner.ParticipantAddedToChannel(name, p);
                    done(VoiceResult::Ok());
                });
    }

    void Leave(std::string name, VoiceCompletion done) {
        Request({{"op", "leave"}, {"channel", name}},
                [this, name, done = std::move(done)](const json& reply) {
                    if (!reply.value("ok", false))
                        return done(VoiceResult::Fail(reply.value("error", "leave refused")));
                    // The channel is dropped only after the server agreed; after a refusal its
                    // participants stay as they were.
                    m_owner.DropChannel(name);
                    done(VoiceResult::Ok());
                });
    }

    void LeaveAll(VoiceCompletion done) {
        Request({{"op", "leaveAll"}}, [this, done = std::move(done)](const json& reply) {
            if (!reply.value("ok", false))
                return done(VoiceResult::Fail(reply.value("error", "leave refused")));
            m_owner.DropChannels();
            done(VoiceResult::Ok());
        });
    }

    // A request whose reply changes nothing.
    void Tell(json request) {
        // The request still takes an id and waits in m_pending until its reply or the loss of the
        // connection; a refusal goes unnoticed.
        Request(std::move(request), [](const json&) {});
    }

    // Counted on the loop and read from other threads without the lock, hence atomic.
    std::atomic<std::uint64_t> m_sent{0}, m_received{0};

private:
    using ReplyHandler = std::function<void(const json&)>;

    void CloseNow() {
        // Set before anything is cancelled, so the cancelled handlers find it and do nothing.
        // Releasing the work guard at the end lets run() return once they have drained.
        m_closed = true;
        boost::system::error_code ignored;
        m_clock.cancel();
        m_control.close(ignored);
        m_audio.close(ignored);
        m_work.reset();
    }

    // Sends a request on the service's thread; the handler gets the reply, or a refusal when the
    // connection is not there or breaks first.
    void Request(json request, ReplyHandler onReply) {
        // Posting keeps the id counter, the pending map and the outgoing queue on one thread, so
        // they need no lock.
        asio::post(m_io, Guard([this, request = std::move(request), onReply = std::move(onReply)]() mutable {
                       if (!m_connected) return onReply(json{{"ok", false}, {"error", "not connected"}});
                       const int id = ++m_nextId;
                       request["id"] = id;
                       // Registered before the write starts, so the reply cannot arrive ahead of
                       // its handler.
                       m_pending[id] = std::move(onReply);
                       m_outgoing.push_back(request.dump() + "\n");
                       // Only one write may be under way. A queue of exactly one means none was
                       // running; a second request makes it two and is left for the completion of
                       // the first write to send.
                       if (m_outgoing.size() == 1) WriteNext();
                   }));
    }

    void WriteNext() {
        // A write that completes after its connection was dropped must not touch the queue that the drop
        // cleared (or that a new connection refilled).
        asio::async_write(m_control, asio::buffer(m_outgoing.front()),
                          Guard([this, link = m_link](boost::system::error_code ec, std::size_t) {
                              if (link != m_link) return;
                              if (ec) return Disconnected();
                              // The write reads straight from the string at the front, so it is
                              // removed only when the write is done.
                              m_outgoing.pop_front();
                              if (!m_outgoing.empty()) WriteNext();
                          }));
    }

    void ReadLine() {
        // A completion run by OnMessage may have destroyed the service on the caller's loop;
        // reading must not go on then.
        if (m_closed) return;
        asio::async_read_until(m_control, m_input, '\n',
                               Guard([this, link = m_link](boost::system::error_code ec, std::size_t n) {
                                   if (link != m_link) return;
                                   if (ec) return Disconnected();
                                   // n counts the newline, so "{}" and its newline give n = 3, a
                                   // line of two characters and three consumed. Bytes read beyond
                                   // the newline stay in m_input for the next call. A line that
                                   // fills the buffer without a newline comes back as an error and
                                   // ends the connection.
                                   const std::string line(asio::buffers_begin(m_input.data()),
                                                          asio::buffers_begin(m_input.data()) +
                                                              static_cast<std::ptrdiff_t>(n - 1));
                                   m_input.consume(n);
                                   // Parsing without exceptions gives a discarded value for
                                   // malformed text, which is no object, so the line is skipped
                                   // and the connection stays.
                                   const json message = json::parse(line, nullptr, false);
                                   if (message.is_object()) OnMessage(message);
                                   ReadLine();
                               }));
    }

    void Disconnected() {
        if (!m_connected) return;
        m_connected = false;
        // Makes the completions of the old connection stale before anything else is reset.
        ++m_link;
        boost::system::error_code ignored;
        m_control.close(ignored);
        DropSession();
        // The handlers are taken out and the queues emptied first, so each completion sees a
        // finished disconnect. Each waiting request is answered with a refusal, so none is left
        // hanging.
        auto pending = std::move(m_pending);
        m_pending.clear();
        m_outgoing.clear();
        for (auto& [id, handler] : pending)
            handler(json{{"ok", false}, {"error", "connection lost"}});
    }

    void DropSession() {
        // Used after a logout and after a lost connection. The lock is recursive, so DropChannels
        // can take it again on this thread.
        std::lock_guard lock(m_lock);
        m_owner.m_loggedIn = false;
        m_token = 0;
        m_owner.DropChannels();
    }

    void OnMessage(const json& message) {
        // A message with "re" answers the request of that id; any other is an event and needs a
        // channel. Replies to unknown ids are ignored.
        if (message.contains("re")) {
            const json& re = message["re"];
            if (!re.is_number_integer()) return;
            auto it = m_pending.find(re.get<int>());
            if (it == m_pending.end()) return;
            // Moved out and erased before it runs, so it runs at most once and the map may change
            // meanwhile.
            ReplyHandler handler = std::move(it->second);
            m_pending.erase(it);
            return handler(message);
        }
        const std::string ev = message.value("ev", "");
        const json channelValue = message.value("channel", json());
        if (!channelValue.is_string()) return;
        const std::string channel = channelValue;
        if (ev == "added") {
            ParticipantPtr p = MakeParticipant(message);
            if (!p) return;
            {
                std::lock_guard lock(m_lock);
                auto it = m_owner.m_channels.find(channel);
                if (it == m_owner.m_channels.end()) return;
                it->second.push_back(p);
            }
            m_owner.ParticipantAddedToChannel(channel, p);
        } else if (ev == "removed") {
            // Keeps the participant alive after it leaves the list, so the event can be raised
            // once the lock is released.
            ParticipantPtr gone;
            {
                std::lock_guard lock(m_lock);
                auto it = m_owner.m_channels.find(channel);
                if (it == m_owner.m_channels.end()) return;
                const std::uint32_t source = message.value("source", 0u);
                for (auto p = it->second.begin(); p != it->second.end(); ++p)
                    if ((*p)->Source() == source) {
                        gone = *p;
                        it->second.erase(p);
                        break;
                    }
                // Unplayed frames and the decoder state go too. If the source is still listed in
                // another channel, its next frame starts a new stream.
                m_streams.erase(source);
            }
            if (gone) m_owner.ParticipantRemovedFromChannel(channel, gone);
        } else if (ev == "speech" || ev == "muted") {
            const ParticipantPtr p = m_owner.FindParticipant(channel, message.value("name", ""));
            if (!p) return;
            if (ev == "speech")
                p->ReportSpeech(message.value("speaking", false));
            else
                p->ReportMuted(message.value("muted", false));
        }
    }

    static ParticipantPtr MakeParticipant(const json& p) {
        // The source has to be a non-negative integer: 5 passes, while -1, 5.0 and "5" give null,
        // which callers skip.
        if (!p.is_object() || !p.value("name", json()).is_string() ||
            !p.value("source", json()).is_number_unsigned())
            return nullptr;
        auto participant = std::make_shared<VoiceParticipant>(p["name"].get<std::string>(),
                                                              p["source"].get<std::uint32_t>());
        participant->ReportMuted(p.value("muted", false));
        if (p.value("speaking", false)) participant->ReportSpeech(true);
        return participant;
    }

    // --- audio -----------------------------------------------------------------------------------

    void SendHello() {
        asio::post(m_io, Guard([this] {
                       std::lock_guard lock(m_lock);
                       // Checked when the posted handler runs, since a logout may have come in
                       // between.
                       if (!m_owner.m_loggedIn) return;
                       // An empty frame with sequence 0; microphone frames count from 1.
                       const auto hello = wire::EncodeAudio(m_token, 0, {});
                       boost::system::error_code ignored;
                       m_audio.send_to(asio::buffer(hello), m_audioServer, 0, ignored);
                   }));
    }

    void Receive() {
        m_audio.async_receive_from(
            asio::buffer(m_datagram), m_from, Guard([this](boost::system::error_code ec, std::size_t n) {
                // Only a cancelled or closed socket ends the loop. Other errors are passed over,
                // as a UDP socket may report a failed earlier send here and still work.
                if (ec == asio::error::operation_aborted || !m_audio.is_open()) return;
                // Datagrams from any other endpoint than the one given at login are dropped.
                if (!ec && m_from == m_audioServer) {
                    if (auto packet = wire::DecodeAudio(std::span<const std::uint8_t>(m_datagram.data(), n));
                        packet && !packet->frame.empty()) {
                        std::lock_guard lock(m_lock);
                        // Frames from sources in no channel are dropped, so unknown ids cannot add
                        // streams.
                        if (SourceKnown(packet->id)) {
                            Stream& stream = m_streams[packet->id];
                            stream.frames.emplace_back(packet->frame.begin(), packet->frame.end());
                            // With the default limit of 8 a ninth frame pushes out the oldest,
                            // which bounds the delay at 160 ms.
                            while (stream.frames.size() > m_settings.maxBufferedFrames)
                                stream.frames.pop_front();
                            ++m_received;
                        }
                    }
                }
                Receive();
            }));
    }

    // The caller holds m_lock, here and in BySource, as both walk the owner's channels.
    bool SourceKnown(std::uint32_t source) const {
        for (const auto& [name, list] : m_owner.m_channels)
            for (const auto& p : list)
                if (p->Source() == source) return true;
        return false;
    }

    ParticipantPtr BySource(std::uint32_t source) const {
        for (const auto& [name, list] : m_owner.m_channels)
            for (const auto& p : list)
                if (p->Source() == source) return p;
        return nullptr;
    }

    void Tick() {
        if (m_closed) return;
        m_clock.expires_at(m_next);
        m_clock.async_wait(Guard([this](boost::system::error_code ec) {
            if (ec) return;
            const auto now = LoopClock::now();
            // Due times advance from the last due time, not from now, so lateness does not add up:
            // due at 100 ms and run at 103, the next is due at 120. Run at 300, it lags by 180 and
            // catches up with quick ticks; run at 330, it lags by 210 and restarts at 350.
            m_next += kFramePeriod;
            // After a stall the clock starts again from now instead of catching up in a burst.
            if (now - m_next > 10 * kFramePeriod) m_next = now + kFramePeriod;
            // A listener that sends nothing still tells the server now and then where it listens.
            if (++m_ticks % kHelloEveryTicks == 0) SendHello();
            CaptureAndSend();
            MixAndPlay();
            Tick();
        }));
    }

    void CaptureAndSend() {
        std::array<std::int16_t, wire::kFrameSamples> pcm{};
        // Read on every tick, even when nothing will be sent, so an input that queues samples does
        // not deliver old ones after an unmute. It is done before the lock is taken, so a slow
        // input holds nobody up.
        m_settings.input->Read(pcm);
        std::lock_guard lock(m_lock);
        if (!m_owner.m_loggedIn || !m_owner.m_transmission || m_owner.m_inputMuted) return;
        const float gain = Gain(m_owner.m_inputVolume);
        // Clamped because a gain above 1 can leave the 16-bit range: 20000 doubled is 40000 and
        // becomes 32767 instead of wrapping to a negative value.
        for (auto& s : pcm)
            s = static_cast<std::int16_t>(std::clamp(std::lround(s * gain), -32768L, 32767L));
        const std::vector<std::uint8_t> frame = m_encoder.Encode(pcm);
        if (frame.empty()) return;
        const auto datagram = wire::EncodeAudio(m_token, ++m_sequence, frame);
        boost::system::error_code error;
        m_audio.send_to(asio::buffer(datagram), m_audioServer, 0, error);
        if (!error) ++m_sent;
    }

    void MixAndPlay() {
        // Summed in 32 bits and clamped only after the output gain: two samples of 30000 make
        // 60000, which a gain of 0.5 brings back to 30000 without clipping.
        std::array<std::int32_t, wire::kFrameSamples> mix{};
        bool outputMuted = false;
        float outputGain = 1;
        {
            std::lock_guard lock(m_lock);
            outputMuted = m_owner.m_outputMuted;
            outputGain = Gain(m_owner.m_outputVolume);
            std::array<std::int16_t, wire::kFrameSamples> pcm{};
            for (auto& [source, stream] : m_streams) {
                // With one frame waiting a new speaker is skipped; with two, one is played now and
                // one on the next tick. The tick after that finds the queue empty, clears primed,
                // and two frames are needed again.
                if (!stream.primed && stream.frames.size() < kPrebufferFrames) continue;
                stream.primed = true;
                if (stream.frames.empty()) {
                    stream.primed = false;
                    continue;
                }
                const std::vector<std::uint8_t> frame = std::move(stream.frames.front());
                stream.frames.pop_front();
                // Decoded before the mute check, so a locally muted speaker's queue and decoder
                // keep up and unmuting resumes at the current speech.
                if (!stream.decoder.Decode(frame, pcm)) continue;
                const ParticipantPtr p = BySource(source);
                if (!p || p->IsLocallyMuted()) continue;
                const float gain = Gain(p->LocalVolume());
                for (std::size_t i = 0; i < pcm.size(); ++i)
                    mix[i] += static_cast<std::int32_t>(std::lround(pcm[i] * gain));
            }
        }
        std::array<std::int16_t, wire::kFrameSamples> out{};
        // When muted, the zeros are still written, so the output gets one frame per tick and the
        // queues keep draining.
        if (!outputMuted) {
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = static_cast<std::int16_t>(
                    std::clamp(std::lround(static_cast<float>(mix[i]) * outputGain), -32768L, 32767L));
        }
        m_settings.output->Write(out);
    }

    NetworkVoiceService& m_owner;
    NetworkVoiceSettings m_settings;
    // The service's own loop; none on the caller's loop.
    std::unique_ptr<asio::io_context> m_ownIo;
    // Declared after m_ownIo, which it may refer to, and before the sockets and timer built on it;
    // members are initialised in this order.
    asio::io_context& m_io;
    tcp::socket m_control;
    udp::socket m_audio;
    LoopTimer m_clock;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> m_work;
    std::thread m_thread;

    // The service's thread (or the caller's loop) only.
    bool m_closed = false;
    bool m_connected = false;
    asio::ip::address m_serverAddress;
    asio::streambuf m_input{wire::kMaxControlLine + 1};
    std::deque<std::string> m_outgoing;
    // Counts the control connections dropped, so that a late write completion knows it is stale.
    std::uint64_t m_link = 0;
    std::map<int, ReplyHandler> m_pending;
    int m_nextId = 0;
    LoopClock::time_point m_next;
    std::array<std::uint8_t, 2048> m_datagram{};
    udp::endpoint m_from;
    OpusFrameEncoder m_encoder;
    std::uint32_t m_sequence = 0;
    std::uint64_t m_ticks = 0;

    // Read from other threads, under the owner's lock, as the state the owner keeps is.
    std::recursive_mutex& m_lock;
    std::uint32_t m_token = 0;
    udp::endpoint m_audioServer;
    // Keyed by the participant's source, which is also the id in an audio packet.
    std::map<std::uint32_t, Stream> m_streams;
};

NetworkVoiceService::NetworkVoiceService(NetworkVoiceSettings settings)
    : m_impl(std::make_shared<Impl>(*this, std::move(settings))) {}
NetworkVoiceService::~NetworkVoiceService() {
    // Done while the base class is still whole: its lock and channels are used by handlers until
    // the close takes effect. On the caller's loop the state may outlive this object, held by
    // handlers still waiting.
    m_impl->Close();
}

std::uint64_t NetworkVoiceService::FramesSent() const noexcept {
    return m_impl->m_sent;
}
std::uint64_t NetworkVoiceService::FramesReceived() const noexcept {
    return m_impl->m_received;
}

void NetworkVoiceService::InitializeVoice(VoiceCompletion done) {
    m_impl->Connect(std::move(done));
}
void NetworkVoiceService::Login(LoginOptions options, VoiceCompletion done) {
    // Only the display name is sent; the other options are not used here.
    m_impl->Login(options.displayName, std::move(done));
}
void NetworkVoiceService::Logout(VoiceCompletion done) {
    m_impl->Logout(std::move(done));
}
void NetworkVoiceService::Join(std::string name, bool echo, VoiceCompletion done) {
    m_impl->Join(std::move(name), echo, std::move(done));
}
void NetworkVoiceService::LeaveChannel(std::string name, VoiceCompletion done) {
    m_impl->Leave(std::move(name), std::move(done));
}
void NetworkVoiceService::LeaveAllChannels(VoiceCompletion done) {
    m_impl->LeaveAll(std::move(done));
}

VoiceResult NetworkVoiceService::Allow(DeviceSetting setting, const std::string&) {
    // Volumes and mutes may be set before a login; only choosing where to transmit needs a
    // session.
    if (setting == DeviceSetting::Transmission && !m_loggedIn) return VoiceResult::Fail("not logged in");
    return VoiceResult::Ok();
}

// The server learns where the microphone goes and whether it is muted; volumes stay local, and both
// ends of our service are headsets or files, so there is no echo to take out.
void NetworkVoiceService::Changed(DeviceSetting setting) {
    // No transmission is sent as a null channel.
    if (setting == DeviceSetting::Transmission)
        m_impl->Tell({{"op", "transmit"}, {"channel", m_transmission ? json(*m_transmission) : json()}});
    else if (setting == DeviceSetting::MuteInput && m_loggedIn)
        m_impl->Tell({{"op", "mute"}, {"muted", m_inputMuted}});
}

}  // namespace voice
