#pragma once
// Test support for the game level: a world of two game-server instances on ephemeral loopback ports
// sharing one store and one hand-moved clock for the game's waits, and a game client on the engine's
// CNetClient that records every message it gets, in order, and decodes them by type.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/engine/CBinaryConverter.h"
#include "net/engine/CMessage.h"
#include "net/engine/CNetClient.h"
#include "net/engine/CPData_NotifyMessages.h"
#include "net/engine/CPreparedType.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/engine/NetClock.h"
#include "net/protocol/C2GSProtocolData.h"
#include "net/protocol/GS2CProtocolData.h"
#include "servers/game/CGameLogic.h"
#include "servers/game/CGameServer.h"
#include "servers/game/CGameWorld.h"

namespace game_test {

using namespace std::chrono_literals;
using namespace Osvek::NetworkCommon;
namespace C2GS = Osvek::NetworkCommon::C2GSProtocolData;
namespace GS2C = Osvek::NetworkCommon::GS2CProtocolData;
namespace NC = VRAX::Engine::NetworkCommon;
using VRAX::Engine::NetClient::CNetClient;
using VRAX::Engine::NetClient::ENetClientState;

inline std::filesystem::path ContentDir() {
    const char* root = std::getenv("GAME_SOURCE_DIR");
    return std::filesystem::path(root != nullptr ? root : ".") / "data" / "content";
}

/// The game server's registry, built once.
inline const NC::CProtocolMethodManager::Ptr& InitializeGameRegistry() {
    static const NC::CProtocolMethodManager::Ptr registry =
        NC::CProtocolMethodManager::Create(servers::game::CGameLogic::ProtocolAssembly());
    return registry;
}

/// A frame as the client would send it inside a bulk message: header (seq 0) and the given data.
inline std::vector<std::uint8_t> Frame(NC::EProtocolID id, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes(17 + data.size(), 0);
    const auto raw = static_cast<std::int32_t>(id);
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(raw) >> (8 * i));
    bytes[12] = data.empty() ? 4 : 0;  // NoData
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i)
        bytes[13 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    std::copy(data.begin(), data.end(), bytes.begin() + 17);
    return bytes;
}

class CGameClient {
public:
    explicit CGameClient(std::string url) : m_Url(std::move(url)) {
        Make();
        Live().push_back(this);
    }
    ~CGameClient() { std::erase(Live(), this); }
    CGameClient(const CGameClient&) = delete;
    CGameClient& operator=(const CGameClient&) = delete;

    /// Connects (to another URL when given) and runs frames until the handshake is done.
    bool Connect(const std::string& url = {}) {
        if (!url.empty()) m_Url = url;
        Net->Connect(m_Url);
        return Pump([&] { return Net->State() == ENetClientState::Connected; });
    }
    /// Closes the connection and waits until it is down; the recorded messages stay.
    void Disconnect() {
        Net->Close(false);
        (void)Pump([&] { return Net->State() == ENetClientState::Closed; });
        Make();
    }

    [[nodiscard]] const std::string& Url() const noexcept { return m_Url; }

    void Send(const NC::IProtocolData& request) { Net->SendProtocol(request); }
    void SendEmpty(NC::EProtocolID id) { Net->SendProtocol(id); }
    /// Hands these raw frames to the server in one bulk message.
    void SendFrames(const std::vector<std::vector<std::uint8_t>>& frames) {
        NC::CPData_NotifyMessages bulk;
        for (const auto& frame : frames)
            bulk.Datas.emplace_back(frame);
        Net->SendProtocol(bulk);
    }

    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            // Every client runs its frames, as each would in its own process.
            for (CGameClient* client : Live())
                client->Net->Update();
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    /// The next message not taken yet, waiting for one; none at the deadline.
    std::optional<NC::CMessage> Next(std::chrono::milliseconds deadline = 10s) {
        if (!Pump([&] { return m_Taken < Received.size(); }, deadline)) return std::nullopt;
        return Received[m_Taken++];
    }
    /// The next message, which must be of type M.
    template <class M>
    M Expect() {
        std::optional<NC::CMessage> message = Next();
        if (!message) throw std::runtime_error("no message arrived; expected " + std::string(M::FullName));
        if (message->ProtocolID() != M::ProtocolData.ProtocolID)
            throw std::runtime_error("expected " + std::string(M::FullName) + ", got id " +
                                     std::to_string(static_cast<int>(message->ProtocolID())));
        return Decode<M>(*message);
    }
    /// Skips messages up to the next one of type M.
    template <class M>
    M SkipTo() {
        for (;;) {
            std::optional<NC::CMessage> message = Next();
            if (!message) throw std::runtime_error("no " + std::string(M::FullName) + " arrived");
            if (message->ProtocolID() == M::ProtocolData.ProtocolID) return Decode<M>(*message);
        }
    }
    /// True when nothing more arrives for a little while.
    bool Quiet(std::chrono::milliseconds span = 300ms) { return !Next(span).has_value(); }
    /// The ids of the messages not taken yet, after waiting until there are `count` of them.
    std::vector<NC::EProtocolID> NextIds(std::size_t count) {
        (void)Pump([&] { return Received.size() - m_Taken >= count; });
        std::vector<NC::EProtocolID> ids;
        for (std::size_t i = m_Taken; i < Received.size(); ++i)
            ids.push_back(Received[i].ProtocolID());
        return ids;
    }

    template <class M>
    static M Decode(const NC::CMessage& message) {
        const std::vector<std::uint8_t> data = message.PlainData({});
        if (data.empty()) return M{};
        auto decoded = NC::CBinaryConverter::Deserialize(data, NC::CPreparedType::Prepare<M>());
        auto* typed = dynamic_cast<M*>(decoded.get());
        if (typed == nullptr) throw std::runtime_error("undecodable " + std::string(M::FullName));
        return *typed;
    }

    /// Logs in and takes the login's messages up to the ranking seasons; the login answer.
    GS2C::LoginAck Login(std::int64_t pid = 0, const std::string& key = {}) {
        C2GS::LoginReq login;
        login.PID = pid;
        login.AccessKey = key;
        login.BuildVersion = "1.02.03.000004";
        login.StoreType = NC::EStoreType::AOS;
        login.QuantumVersion = "3-2";
        Send(login);
        GS2C::LoginAck ack = Expect<GS2C::LoginAck>();
        if (ack.ErrorCode == EErrorCode::SUCCESS) {
            (void)SkipTo<GS2C::NotifyRankingSeasonInfo>();
            (void)Expect<GS2C::NotifyRankingSeasonInfo>();
            Pid = ack.PID;
            Key = ack.AccessKey;
        }
        return ack;
    }

    std::unique_ptr<CNetClient> Net;
    std::vector<NC::CMessage> Received;
    std::int64_t Pid = 0;
    std::string Key;
    bool Rejected = false;

private:
    static std::vector<CGameClient*>& Live() {
        static std::vector<CGameClient*> clients;
        return clients;
    }

    void Make() {
        Net = std::make_unique<CNetClient>(InitializeGameRegistry(), true, true,
                                           NC::ECryptographicKeySize::KS256);
        Net->RecvMessageHandler = [this](const NC::IMessage& message) {
            Received.emplace_back(message.ToArray());
        };
        Net->RejectServerHandler = [this] { Rejected = true; };
    }

    std::string m_Url;
    std::size_t m_Taken = 0;
};

/// Room options as the client fills them.
inline CRoomOptionsInfo Options(ERoomType type, std::vector<std::int32_t> maps = {1, 2}) {
    CRoomOptionsInfo options;
    options.RoomType = type;
    options.RegionCode = "kr";
    options.PhotonVersion = "3-2";
    options.UsableMapIDList = std::move(maps);
    return options;
}

/// Two instances sharing one world: rooms found through the first are hosted by the second.
class GameWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)InitializeGameRegistry(); }

    void SetUp() override { Start(); }
    void TearDown() override { StopAll(); }

    void Start(const std::filesystem::path& store = ":memory:") {
        servers::game::CGameWorldSettings settings;
        settings.ContentDir = ContentDir();
        settings.StorePath = store;
        settings.Clock = &Clock;
        settings.Lobby.StartGold = 10000;
        settings.Rooms.RelayRegions = {"kr"};
        settings.Rooms.Seed = 7;
        World = std::make_unique<servers::game::CGameWorld>(settings);
        for (int i = 0; i < 2; ++i) {
            servers::game::CGameServerSettings serverSettings;
            serverSettings.RejectCloseDelayMs = 100;
            Servers[i] = std::make_unique<servers::game::CGameServer>(serverSettings);
            servers::game::CGameLogicSettings logicSettings;
            logicSettings.TickInterval = 0ms;
            Logic[i] = std::make_unique<servers::game::CGameLogic>(*World, *Servers[i], logicSettings);
            Servers[i]->Start();
            Logic[i]->Start();
        }
        Logic[0]->SendMatchesTo(*Logic[1]);
    }
    void StopAll() {
        for (int i = 0; i < 2; ++i) {
            if (Logic[i]) Logic[i]->Stop();
            if (Servers[i]) Servers[i]->Stop();
        }
        for (int i = 0; i < 2; ++i) {
            Logic[i].reset();
            Servers[i].reset();
        }
        World.reset();
    }

    /// Moves the game's clock and runs the rooms' timers of both instances.
    void Advance(std::chrono::milliseconds step) {
        Clock.Advance(step);
        Logic[0]->Tick();
        Logic[1]->Tick();
    }

    std::unique_ptr<CGameClient> NewClient(int instance = 0) {
        auto client = std::make_unique<CGameClient>(Logic[instance]->Url());
        EXPECT_TRUE(client->Connect());
        return client;
    }

    NC::CManualNetClock Clock;
    std::unique_ptr<servers::game::CGameWorld> World;
    std::unique_ptr<servers::game::CGameServer> Servers[2];
    std::unique_ptr<servers::game::CGameLogic> Logic[2];
};

}  // namespace game_test
