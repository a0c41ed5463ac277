#pragma once
// The calls of the flow's match managers into the parts of the client that come later (the round
// scene, the presentation, the screens, the application), as one client's set: each manager's
// hooks() reads the set of the current client. A client context holds one set and makes it the
// current one; without a context a set of the process's own is current.

#include "client/flow/ClientManager.h"
#include "client/flow/CustomQunantumCallbacks.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/LocalInput.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/flow/SimulationStart.h"

namespace client {

struct FlowHooks {
    ClientManager::Hooks Relay;
    CustomQunantumCallbacks::Hooks RelayCallbacks;
    GamePlayManager::Hooks GamePlay;
    LocalInput::Hooks Input;
    RoundManager::Hooks Round;
    SimulationStart::Hooks Start;
    RunNetworkManager::RoomHooks Room;

    /// The current client's set.
    [[nodiscard]] static FlowHooks& Current() noexcept;
    /// Makes `hooks` the current set (null: the process's own).
    static void MakeCurrent(FlowHooks* hooks) noexcept;
};

}  // namespace client
