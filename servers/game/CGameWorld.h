#pragma once
// What the game-server instances of one deployment share: the content set, the account store, the
// ranking seasons, the lobby rules and the rooms. Every instance handles its messages under the
// world's lock, so two instances on two ports see one set of accounts and rooms.

#include <filesystem>
#include <memory>
#include <mutex>

#include "net/engine/NetClock.h"
#include "servers/game/CAccountStore.h"
#include "servers/game/CGameContent.h"
#include "servers/game/CLobby.h"
#include "servers/game/CRankingSeasons.h"
#include "servers/game/CRoomManager.h"

namespace servers::game {

struct CGameWorldSettings {
    /// The content folder (data/content of the source tree).
    std::filesystem::path ContentDir;
    /// The account store; ":memory:" keeps accounts for the life of the world only.
    std::filesystem::path StorePath = ":memory:";
    /// The clock of matchmaking waits, time-outs, gift expiry and seasons; the machine's when null.
    /// Must outlive the world.
    const VRAX::Engine::NetworkCommon::INetClock* Clock = nullptr;
    CLobbySettings Lobby;
    CRoomSettings Rooms;
};

class CGameWorld {
public:
    /// Loads the content and opens the store; throws std::runtime_error when either fails.
    explicit CGameWorld(CGameWorldSettings settings);

    [[nodiscard]] std::mutex& Lock() noexcept { return m_Lock; }
    [[nodiscard]] const CGameContent& Content() const noexcept { return m_Content; }
    [[nodiscard]] CAccountStore& Store() noexcept { return *m_Store; }
    [[nodiscard]] CLobby& Lobby() noexcept { return *m_Lobby; }
    [[nodiscard]] CRoomManager& Rooms() noexcept { return *m_Rooms; }
    [[nodiscard]] const VRAX::Engine::NetworkCommon::INetClock& Clock() const noexcept { return *m_Clock; }

private:
    std::mutex m_Lock;
    const VRAX::Engine::NetworkCommon::INetClock* m_Clock;
    CGameContent m_Content;
    std::unique_ptr<CAccountStore> m_Store;
    std::unique_ptr<CRankingSeasons> m_Seasons;
    std::unique_ptr<CLobby> m_Lobby;
    std::unique_ptr<CRoomManager> m_Rooms;
};

}  // namespace servers::game
