#pragma once
// A game server on an ephemeral loopback port and a client, both on one hand-moved clock. The test
// thread is the client's main thread: Pump runs its per-frame step until a condition holds, with a
// deadline of real time for the sockets.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/engine/CNetClient.h"
#include "net/engine/NetClock.h"
#include "servers/game/CGameServer.h"
#include "tests/servers/game/LinkProtocol.h"

namespace link_test {

using VRAX::Engine::NetClient::CNetClient;
using VRAX::Engine::NetClient::ENetClientState;
using namespace std::chrono_literals;

/// What the server saw, guarded: its handlers run on the server's thread.
struct CServerLog {
    mutable std::mutex Lock;
    std::vector<std::pair<EPeerID, std::shared_ptr<CMessage>>> Messages;
    std::vector<std::pair<EPeerID, std::shared_ptr<CMessage>>> Frames;
    std::vector<std::string> Events;

    template <class F>
    auto With(F&& read) const {
        std::lock_guard lock(Lock);
        return read(*this);
    }
};

class Loopback : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)InitializeLinkRegistry(); }

    void TearDown() override {
        EXPECT_FALSE(OffMainThread) << "a handler ran outside the client's main thread";
        Client.reset();
        if (Server) Server->Stop();
    }

    /// Starts the server on an ephemeral port; `adjust` changes the settings first.
    void StartServer(const std::function<void(servers::game::CGameServerSettings&)>& adjust = {}) {
        servers::game::CGameServerSettings settings;
        settings.Registry = InitializeLinkRegistry();
        settings.Clock = &Clock;
        settings.TimeOutReConnectSec = 10;
        settings.PingIntervalSec = 3;
        settings.EnableBulkSend = false;
        if (adjust) adjust(settings);
        {
            std::lock_guard lock(Log.Lock);
            Log.Messages.clear();
            Log.Frames.clear();
            Log.Events.clear();
        }
        Server = std::make_unique<servers::game::CGameServer>(settings);
        servers::game::CGameServer::CHandlers handlers;
        handlers.Message = [this](EPeerID peer, const CMessage& message) {
            std::lock_guard lock(Log.Lock);
            Log.Messages.emplace_back(peer, std::make_shared<CMessage>(message));
            if (EchoBack && message.ProtocolID() == LinkDefiner::Echo) {
                auto data = message.ToProtocolData(*InitializeLinkRegistry(), {});
                if (data) Server->Send(peer, *data);
            }
        };
        handlers.FrameReceived = [this](EPeerID peer, const CMessage& message) {
            std::lock_guard lock(Log.Lock);
            Log.Frames.emplace_back(peer, std::make_shared<CMessage>(message));
        };
        handlers.SessionJoined = [this](EPeerID) { Record("joined"); };
        handlers.SessionResumed = [this](EPeerID) { Record("resumed"); };
        handlers.SessionLost = [this](EPeerID) { Record("lost"); };
        handlers.SessionExpired = [this](EPeerID) { Record("expired"); };
        Server->SetHandlers(std::move(handlers));
        Server->Start();
    }

    void MakeClient(bool pingTimer = true, bool confirmTimer = true,
                    ECryptographicKeySize keySize = ECryptographicKeySize::KS256) {
        Client =
            std::make_unique<CNetClient>(InitializeLinkRegistry(), pingTimer, confirmTimer, keySize, Clock);
        MainThread = std::this_thread::get_id();
        auto note = [this](const char* what) {
            return [this, what] {
                if (std::this_thread::get_id() != MainThread) OffMainThread = true;
                Events.emplace_back(what);
            };
        };
        Client->JoinServerHandler = note("join");
        Client->LeaveServerHandler = note("leave");
        Client->RejectServerHandler = note("reject");
        Client->OfflineServerHandler = note("offline");
        Client->OnlineServerHandler = note("online");
        Client->RecvMessageHandler = [this](const IMessage& message) {
            if (std::this_thread::get_id() != MainThread) OffMainThread = true;
            if (FailOnIndex >= 0) {
                auto data = message.ToProtocolData(*InitializeLinkRegistry(), {});
                auto* echo = dynamic_cast<EchoMessage*>(data.get());
                if (echo != nullptr && echo->Index == FailOnIndex) throw std::runtime_error("handler failed");
            }
            Received.push_back(message.ToArray());
            ReceivedIds.push_back(message.ProtocolID());
        };
        Client->ExceptionHandler = [this](const std::exception& e) {
            std::lock_guard lock(ExceptionLock);
            Exceptions.emplace_back(e.what());
        };
        Client->InformationHandler = [this](const std::string& text) { Infos.push_back(text); };
    }

    void Record(const char* event) {
        std::lock_guard lock(Log.Lock);
        Log.Events.emplace_back(event);
    }

    /// Runs the client's frames until `done` holds; false when the real-time deadline passes first.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            Client->Update();
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    /// Frames for a little while, for a test that shows that something does not happen.
    void PumpFor(std::chrono::milliseconds span) {
        (void)Pump([] { return false; }, span);
    }

    void ConnectAndJoin() {
        Client->Connect(Server->Url());
        ASSERT_TRUE(Pump([&] { return Client->State() == ENetClientState::Connected; }));
    }

    void SendEcho(std::int32_t index, std::string text = {}) {
        EchoMessage echo;
        echo.Index = index;
        echo.Text = std::move(text);
        Client->SendProtocol(echo);
    }

    /// The indices of the echo messages the server delivered, in order.
    std::vector<std::int32_t> ServerIndices() const {
        return Log.With([](const CServerLog& log) {
            std::vector<std::int32_t> indices;
            for (const auto& [peer, message] : log.Messages)
                if (auto data = message->ToProtocolData(*InitializeLinkRegistry(), {}))
                    if (auto* echo = dynamic_cast<EchoMessage*>(data.get())) indices.push_back(echo->Index);
            return indices;
        });
    }
    /// The frames of one id that reached the server, in order.
    std::vector<std::shared_ptr<CMessage>> ServerFrames(EProtocolID id) const {
        return Log.With([id](const CServerLog& log) {
            std::vector<std::shared_ptr<CMessage>> frames;
            for (const auto& [peer, message] : log.Frames)
                if (message->ProtocolID() == id) frames.push_back(message);
            return frames;
        });
    }
    std::vector<std::string> ServerEvents() const {
        return Log.With([](const CServerLog& log) { return log.Events; });
    }
    /// The indices of the echo messages the client delivered, in order.
    std::vector<std::int32_t> ClientIndices() const {
        std::vector<std::int32_t> indices;
        for (const auto& bytes : Received) {
            const CMessage message{std::span<const std::uint8_t>(bytes)};
            if (message.ProtocolID() != LinkDefiner::Echo) continue;
            try {
                if (auto data = message.ToProtocolData(*InitializeLinkRegistry(), {}))
                    if (auto* echo = dynamic_cast<EchoMessage*>(data.get())) indices.push_back(echo->Index);
            } catch (const std::exception&) {
                indices.push_back(-1);  // delivered, but its data cannot be read
            }
        }
        return indices;
    }
    std::vector<std::string> ExceptionTexts() {
        std::lock_guard lock(ExceptionLock);
        return Exceptions;
    }
    bool HasException(const std::string& text) {
        for (const auto& e : ExceptionTexts())
            if (e.find(text) != std::string::npos) return true;
        return false;
    }

    /// A frame as the server would write it: `data` encoded, then numbered as given.
    static std::vector<std::uint8_t> RawFrame(std::int64_t sequenceNum, const IProtocolData& data) {
        CMessage message;
        message.FromProtocolData(&data, {});
        message.SetSequenceNum(sequenceNum);
        return message.ToArray();
    }
    static std::vector<std::uint8_t> RawEcho(std::int64_t sequenceNum, std::int32_t index) {
        EchoMessage echo;
        echo.Index = index;
        return RawFrame(sequenceNum, echo);
    }
    /// Frame bytes by hand: header fields, then `data` as it stands.
    static std::vector<std::uint8_t> RawHeader(std::int64_t sequenceNum, std::int32_t id, std::uint8_t option,
                                               std::int32_t length, const std::vector<std::uint8_t>& data) {
        std::vector<std::uint8_t> bytes;
        auto put = [&](std::uint64_t value, int size) {
            for (int i = 0; i < size; ++i)
                bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        };
        put(static_cast<std::uint64_t>(sequenceNum), 8);
        put(static_cast<std::uint32_t>(id), 4);
        bytes.push_back(option);
        put(static_cast<std::uint32_t>(length), 4);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return bytes;
    }
    bool WaitServerFrames(EProtocolID id, std::size_t count) {
        return Pump([&] { return ServerFrames(id).size() >= count; });
    }

    CManualNetClock Clock;
    std::unique_ptr<servers::game::CGameServer> Server;
    std::unique_ptr<CNetClient> Client;
    CServerLog Log;
    bool EchoBack = false;
    std::int32_t FailOnIndex = -1;

    std::thread::id MainThread;
    bool OffMainThread = false;
    std::vector<std::string> Events;
    std::vector<std::vector<std::uint8_t>> Received;
    std::vector<EProtocolID> ReceivedIds;
    std::mutex ExceptionLock;
    std::vector<std::string> Exceptions;
    std::vector<std::string> Infos;
};

}  // namespace link_test
