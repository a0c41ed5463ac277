#pragma once
// The game level of one game-server instance: takes the game messages of its connection level
// (CGameServer), keeps which player each session has logged in as, and answers every request of the
// catalogue through the lobby and the rooms of the shared game world. A request that cannot be read,
// comes before the login or breaks a rule is answered with its answer and an error code (requests
// without an answer are dropped); nothing a client sends stops the server.
//
// A timer on the world's clock runs the rooms' waits and time-outs (on the server's loop when the
// server runs on the caller's); tests on a hand-moved clock may call Tick themselves instead.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "net/engine/CMessage.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/NetClock.h"
#include "servers/game/CGameServer.h"
#include "servers/game/CGameWorld.h"

namespace servers::game {

struct CGameLogicSettings {
    /// The address that room answers name for this instance; the server's own URL when empty. It must
    /// be the very text the clients connect with.
    std::string PublicUrl;
    /// The period of the rooms' timer; zero runs no timer (the owner calls Tick).
    std::chrono::milliseconds TickInterval{100};
};

struct CGameLogicStats {
    int Requests = 0;
    /// Requests answered with an error because they could not be read or came out of order.
    int Refused = 0;
    /// Messages whose id the catalogue does not hold.
    int Unknown = 0;
};

class CGameLogic {
public:
    /// The game protocol as the server's process registers it (the catalogue's messages, no handlers:
    /// the game level decodes each request by its own type).
    [[nodiscard]] static const VRAX::Engine::NetworkCommon::CProtocolAssembly& ProtocolAssembly();

    /// Takes the server's handlers; call before the server starts.
    CGameLogic(CGameWorld& world, CGameServer& server, CGameLogicSettings settings = {});
    ~CGameLogic();
    CGameLogic(const CGameLogic&) = delete;
    CGameLogic& operator=(const CGameLogic&) = delete;

    /// Registers the instance as a room host (the server must be started: its URL names its port)
    /// and starts the timer.
    void Start();
    /// Stops the timer; the server is stopped by its owner.
    void Stop();
    /// Rooms that this instance opens for random matches live on `host` from now on.
    void SendMatchesTo(const CGameLogic& host);

    /// Runs the rooms' waits and time-outs that are due.
    void Tick();

    [[nodiscard]] const std::string& Url() const noexcept { return m_Url; }
    [[nodiscard]] int HostID() const noexcept { return m_HostID; }
    [[nodiscard]] CGameLogicStats Stats() const;

private:
    void OnMessage(EPeerID peer, const VRAX::Engine::NetworkCommon::CMessage& message);
    void OnExpired(EPeerID peer);
    void Handle(EPeerID peer, const VRAX::Engine::NetworkCommon::CMessage& message);
    void Reply(EPeerID peer, const CReplies& replies);
    [[nodiscard]] std::int64_t PlayerOf(EPeerID peer) const;

    CGameWorld& m_World;
    CGameServer& m_Server;
    CGameLogicSettings m_Settings;
    std::string m_Url;
    int m_HostID = 0;
    std::map<EPeerID, std::int64_t> m_Players;
    CGameLogicStats m_Stats;
    std::unique_ptr<VRAX::Engine::NetworkCommon::CNetTimer> m_Timer;
    struct CLoopTicks;
    std::shared_ptr<CLoopTicks> m_LoopTicks;
};

}  // namespace servers::game
