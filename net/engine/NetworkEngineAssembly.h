#pragma once
// The network engine's own protocol declarations, which the registry reads after the game's module.

#include "net/engine/CProtocolAssembly.h"

namespace VRAX::Engine::NetworkCommon {

/// The engine's definers, message types and handler classes, in declaration order: the system messages
/// with the network client as their handler, and the bulk message.
[[nodiscard]] const CProtocolAssembly& NetworkEngineAssembly();

}  // namespace VRAX::Engine::NetworkCommon
