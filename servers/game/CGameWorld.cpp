/*
 * Builds the shared world in one constructor, wiring each part to those it depends on.
 */
#include "servers/game/CGameWorld.h"

namespace servers::game {

// Members are built in declaration order, not list order, so a part may be used here only if the
// class declares it earlier.
CGameWorld::CGameWorld(CGameWorldSettings settings)
    : m_Clock(settings.Clock != nullptr ? settings.Clock : &VRAX::Engine::NetworkCommon::INetClock::System()),
      m_Content(CGameContent::Load(settings.ContentDir)),
      m_Store(std::make_unique<CAccountStore>(settings.StorePath)),
      m_Seasons(std::make_unique<CRankingSeasons>(*m_Store, m_Content)),
      m_Lobby(std::make_unique<CLobby>(*m_Store, m_Content, *m_Seasons, *m_Clock, std::move(settings.Lobby))),
      m_Rooms(std::make_unique<CRoomManager>(m_Content, *m_Store, *m_Lobby, *m_Clock,
                                             std::move(settings.Rooms))) {}

}  // namespace servers::game
