#pragma once
// Keeps a popup told of the friendly room's player list and room properties while it is shown: the
// popup names its reactions once, when it wakes, and follows the room from its showing to its closing.

#include <cstdint>
#include <functional>

#include "platform/engine/Delegate.h"

namespace client {

class RoundManager;

class FriendlyRoomFollow {
public:
    /// Without `onRoomProperty` the room's property changes are not followed.
    void Bind(std::function<void(int)> onPlayerList, std::function<void()> onRoomProperty = {});
    /// Follows the room's changes on `round`; nothing without one.
    void Follow(RoundManager* round);
    /// Stops following the current round's changes.
    void Unfollow();

private:
    engine::Delegate<void(std::int32_t)> m_listHandler;
    engine::Delegate<void()> m_propertyHandler;
};

}  // namespace client
