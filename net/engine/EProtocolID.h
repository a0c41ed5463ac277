#pragma once
// The identifier of every message of the game-server connection: ids below 999 are the engine's own
// system messages, ids from 999 up the contents messages of the game and the bulk message.

#include <cstdint>
#include <string>

namespace VRAX::Engine::NetworkCommon {

enum class EProtocolID : int32_t {
    None = 0,
    MaxSystemProtocolID = 999,
    Max = 2147483647,
};

/// The id as its enumeration text: the member name for 0, 999 and 2147483647, else the decimal number.
[[nodiscard]] std::string ToString(EProtocolID id);

[[nodiscard]] constexpr int32_t ToInt(EProtocolID id) noexcept {
    return static_cast<int32_t>(id);
}

/// Whether the id is one of the engine's own system messages (below MaxSystemProtocolID).
[[nodiscard]] constexpr bool IsSystemProtocolID(EProtocolID id) noexcept {
    return ToInt(id) < ToInt(EProtocolID::MaxSystemProtocolID);
}

}  // namespace VRAX::Engine::NetworkCommon
