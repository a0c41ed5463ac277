#pragma once
// The templates of the lobby's screens built in code: the home with its notice panels, the two
// ready popups, and the friendly-match popups with the player slot. The client registers them
// before the game flow's bare templates, which then leave these names alone.

#include "platform/engine/Color.h"

namespace client {

void RegisterLobbyScreens();

// The colours the templates give their buttons and marks, so that a drawing can be checked.
namespace lobby_colors {
inline constexpr engine::Color kBacking{0.06f, 0.08f, 0.16f, 0.85f};
inline constexpr engine::Color kFrame{0.18f, 0.22f, 0.38f, 1};
inline constexpr engine::Color kCancel{0.55f, 0.55f, 0.55f, 1};
inline constexpr engine::Color kStart{0.10f, 0.78f, 0.22f, 1};
inline constexpr engine::Color kPlayerList{0.12f, 0.38f, 0.95f, 1};
inline constexpr engine::Color kInvite{0.98f, 0.82f, 0.08f, 1};
inline constexpr engine::Color kClose{0.88f, 0.14f, 0.14f, 1};
inline constexpr engine::Color kSlotFilled{0.88f, 0.88f, 0.94f, 1};
inline constexpr engine::Color kSlotEmpty{0.30f, 0.30f, 0.34f, 1};
inline constexpr engine::Color kMaster{1.00f, 0.62f, 0.00f, 1};
inline constexpr engine::Color kMute{0.00f, 0.80f, 0.80f, 1};
inline constexpr engine::Color kMatch{1.00f, 0.45f, 0.00f, 1};
inline constexpr engine::Color kFriendly{0.62f, 0.20f, 0.85f, 1};
inline constexpr engine::Color kMenu{0.20f, 0.55f, 0.75f, 1};
inline constexpr engine::Color kInput{0.95f, 0.95f, 0.95f, 1};
}  // namespace lobby_colors

}  // namespace client
