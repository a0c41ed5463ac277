#pragma once
// The network engine's own protocol declarations, which the registry reads after the game's module.

#include "net/engine/CProtocolAssembly.h"

namespace VRAX::Engine::NetworkCommon {

/// The engine's definers, message types and handler classes, in declaration order. The network client
/// (the system handler) and the system messages join this list where they are built.
[[nodiscard]] const CProtocolAssembly& NetworkEngineAssembly();

}  // namespace VRAX::Engine::NetworkCommon
