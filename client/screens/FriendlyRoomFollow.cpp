/*
 * Follow and Unfollow pass the same two stored delegates to a round, so Bind comes first and is
 * not repeated while a round is followed.
 */
#include "client/screens/FriendlyRoomFollow.h"

#include "client/flow/RoundManager.h"

namespace client {

void FriendlyRoomFollow::Bind(std::function<void(int)> onPlayerList, std::function<void()> onRoomProperty) {
    m_listHandler = std::move(onPlayerList);
    // An empty function is not wrapped, since calling an empty std::function throws.
    if (onRoomProperty) m_propertyHandler = std::move(onRoomProperty);
}

void FriendlyRoomFollow::Follow(RoundManager* round) {
    if (!round) return;
    round->friendlyPlayerListUpdated.Add(m_listHandler);
    round->friendlyRoomPropertyChanged.Add(m_propertyHandler);
}

void FriendlyRoomFollow::Unfollow() {
    RoundManager* round = RoundManager::Instance();
    if (!round) return;
    round->friendlyPlayerListUpdated.Remove(m_listHandler);
    round->friendlyRoomPropertyChanged.Remove(m_propertyHandler);
}

}  // namespace client
