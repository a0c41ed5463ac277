/*
 * Gives tests a blocking view of the voice server: each call starts one asynchronous operation on
 * a private loop and runs that loop until it completes or the deadline passes. Requests are
 * numbered and matched to their replies, while events met on the way are queued for later calls.
 * Login has to come before SendFrame, because it stores the token that each frame carries. No
 * thread is involved, so data is taken in only during a call that reads.
 */
#pragma once
// A bare client of the voice server for tests: the control connection and the audio socket, each
// read with a deadline.

#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "platform/voice/VoiceWire.h"

namespace voice::test {

namespace asio = boost::asio;
using nlohmann::json;

inline constexpr auto kDeadline = std::chrono::seconds(5);

// One 20 ms frame of a sine tone; `phase` carries on between frames.
inline std::vector<std::int16_t> ToneFrame(double hz, double amplitude, double& phase) {
    std::vector<std::int16_t> pcm(wire::kFrameSamples);
    for (auto& s : pcm) {
        // An amplitude of 0.5 gives a peak of 0.5 * 32767 = 16383.5, rounded to 16384. Amplitudes
        // above 1 would not fit 16 bits.
        s = static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::sin(phase)));
        phase += 2 * std::numbers::pi * hz / wire::kSampleRate;
    }
    return pcm;
}

class VoiceTestPeer {
public:
    // Port 0 lets the system choose a free port for the audio socket, so several peers can run
    // side by side. The connect is synchronous and throws on failure.
    VoiceTestPeer(std::uint16_t controlPort, std::uint16_t audioPort)
        : m_control(m_io),
          m_audio(m_io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
          m_server(asio::ip::make_address("127.0.0.1"), audioPort) {
        m_control.connect({asio::ip::make_address("127.0.0.1"), controlPort});
    }

    void SendLine(const std::string& line) { asio::write(m_control, asio::buffer(line + "\n")); }

    // Sends a request and returns its reply; events read on the way are kept for NextEvent.
    json Request(json request) {
        request["id"] = ++m_nextId;
        SendLine(request.dump());
        return WaitReply(m_nextId);
    }

    // Replies with another id are discarded. The deadline applies to each line, so a steady flow
    // of events can stretch the whole wait beyond it.
    json WaitReply(int id) {
        while (auto line = ReadLine()) {
            if (line->contains("re") && (*line)["re"] == id) return *line;
            if (line->contains("ev")) m_events.push_back(*line);
        }
        return json();
    }

    // The next event named `ev`, skipping others; null at the deadline.
    json NextEvent(const std::string& ev) {
        for (;;) {
            // Kept events are searched first, oldest first, and only the match is removed. A newly
            // read event joins the queue and is found by the next pass.
            for (auto it = m_events.begin(); it != m_events.end(); ++it)
                if ((*it)["ev"] == ev) {
                    json found = *it;
                    m_events.erase(it);
                    return found;
                }
            auto line = ReadLine();
            if (!line) return json();
            if (line->contains("ev")) m_events.push_back(*line);
        }
    }

    // One control line, or none at the deadline or when the server closed the connection.
    std::optional<json> ReadLine() {
        std::optional<json> out;
        bool done = false;
        asio::async_read_until(m_control, m_input, '\n', [&](boost::system::error_code ec, std::size_t n) {
            done = true;
            if (ec) {
                // An aborted read is this class's own cancel at the deadline, not a closed
                // connection. Once set, the flag stays set.
                m_closed = m_closed || ec != asio::error::operation_aborted;
                return;
            }
            std::string text(asio::buffers_begin(m_input.data()),
                             asio::buffers_begin(m_input.data()) + static_cast<std::ptrdiff_t>(n));
            // Bytes after the newline stay in m_input for the next ReadLine.
            m_input.consume(n);
            out = json::parse(text);
        });
        Run(done);
        return out;
    }

    bool Closed() const { return m_closed; }

    std::uint32_t Login(const std::string& name) {
        const json reply = Request({{"op", "login"}, {"name", name}});
        m_token = reply.value("token", 0u);
        // An empty frame sent from the audio socket shows the server which address belongs to the
        // token; a peer that only listens sends nothing else there.
        SendDatagram(wire::EncodeAudio(m_token, 0, {}));
        return m_token;
    }

    void SendDatagram(const std::vector<std::uint8_t>& bytes) {
        m_audio.send_to(asio::buffer(bytes), m_server);
    }
    void SendFrame(std::uint32_t sequence, const std::vector<std::uint8_t>& opus) {
        SendDatagram(wire::EncodeAudio(m_token, sequence, opus));
    }

    // The next datagram, or none at the deadline.
    std::optional<std::vector<std::uint8_t>> ReceiveDatagram(std::chrono::milliseconds within = kDeadline) {
        std::optional<std::vector<std::uint8_t>> out;
        std::vector<std::uint8_t> buffer(2048);
        bool done = false;
        asio::ip::udp::endpoint from;
        m_audio.async_receive_from(
            asio::buffer(buffer), from, [&](boost::system::error_code ec, std::size_t n) {
                done = true;
                if (!ec)
                    out = std::vector<std::uint8_t>(buffer.begin(),
                                                    buffer.begin() + static_cast<std::ptrdiff_t>(n));
            });
        Run(done, within);
        return out;
    }

private:
    void Run(bool& done, std::chrono::steady_clock::duration within = kDeadline) {
        // A loop that has run out of work stays stopped and would return at once, so each run
        // starts with a restart.
        m_io.restart();
        const auto until = std::chrono::steady_clock::now() + within;
        while (!done && std::chrono::steady_clock::now() < until)
            m_io.run_one_until(until);
        if (!done) {
            // The pending handler refers to locals of the caller, so it must run before this
            // returns; cancelling makes it finish with an error.
            m_control.cancel();
            m_audio.cancel();
            m_io.restart();
            m_io.run();  // the cancelled handler runs and sets `done`
        }
    }

    // Declared before the sockets that are built on it, so it is also destroyed after them.
    asio::io_context m_io;
    asio::ip::tcp::socket m_control;
    asio::ip::udp::socket m_audio;
    asio::ip::udp::endpoint m_server;
    asio::streambuf m_input;
    std::vector<json> m_events;
    std::uint32_t m_token = 0;
    int m_nextId = 0;
    bool m_closed = false;
};

}  // namespace voice::test
