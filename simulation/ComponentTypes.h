#pragma once
// The component types of a frame in registration order: the framework's first, then the game's 18 in
// ordinal order of their names. Registration order gives each type its id; ids reach the serialised
// state and its checksum, so every peer registers the same list in the same order.

#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/BallSpawnPoint.h"
#include "simulation/DropInGameItem.h"
#include "simulation/GamePlay.h"
#include "simulation/InGameItemInfo.h"
#include "simulation/ItemBox.h"
#include "simulation/ItemBoxPoint.h"
#include "simulation/ItemManager.h"
#include "simulation/PlayerData.h"
#include "simulation/PlayerMove.h"
#include "simulation/PlayerSpawnPoint.h"
#include "simulation/RestrictedArea.h"
#include "simulation/RoomInfo.h"
#include "simulation/RoomManager.h"
#include "simulation/TeleportRoom.h"
#include "simulation/TutorialManager.h"

namespace sim {

template <class... Ts>
struct TypeList {
    static constexpr int32_t Count = sizeof...(Ts);
};

// The game's component types; the framework's come before them (Physics3D::RegisterComponents).
using ComponentList = TypeList<AIUnit, Agent, Ball, BallSpawnPoint, DropInGameItem, GamePlay, InGameItemInfo,
                               ItemBox, ItemBoxPoint, ItemManager, PlayerData, PlayerMove, PlayerSpawnPoint,
                               RestrictedArea, RoomInfo, RoomManager, TeleportRoom, TutorialManager>;

inline constexpr int32_t GAME_COMPONENT_COUNT = 18;

// The type's name as the dump prints it.
template <class T>
constexpr std::string_view ComponentName();
#define SIM_COMPONENT_NAME(T)                       \
    template <>                                     \
    constexpr std::string_view ComponentName<T>() { \
        return #T;                                  \
    }
SIM_COMPONENT_NAME(AIUnit)
SIM_COMPONENT_NAME(Agent)
SIM_COMPONENT_NAME(Ball)
SIM_COMPONENT_NAME(BallSpawnPoint)
SIM_COMPONENT_NAME(DropInGameItem)
SIM_COMPONENT_NAME(GamePlay)
SIM_COMPONENT_NAME(InGameItemInfo)
SIM_COMPONENT_NAME(ItemBox)
SIM_COMPONENT_NAME(ItemBoxPoint)
SIM_COMPONENT_NAME(ItemManager)
SIM_COMPONENT_NAME(PlayerData)
SIM_COMPONENT_NAME(PlayerMove)
SIM_COMPONENT_NAME(PlayerSpawnPoint)
SIM_COMPONENT_NAME(RestrictedArea)
SIM_COMPONENT_NAME(RoomInfo)
SIM_COMPONENT_NAME(RoomManager)
SIM_COMPONENT_NAME(TeleportRoom)
SIM_COMPONENT_NAME(TutorialManager)
#undef SIM_COMPONENT_NAME

// Whether the type exists at most once per frame.
template <class T>
inline constexpr bool IsSingleton = std::is_same_v<T, GamePlay> || std::is_same_v<T, ItemManager> ||
                                    std::is_same_v<T, RoomManager> || std::is_same_v<T, TutorialManager>;

// The generated removal hook clears the frame-heap references the component holds.
template <class T>
inline constexpr bool HasRemovalHook =
    std::is_same_v<T, Agent> || std::is_same_v<T, ItemManager> || std::is_same_v<T, RestrictedArea>;

}  // namespace sim
