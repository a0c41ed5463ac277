/*
 * Passes the choice of menu audio object to the shared slot for installed sources.
 */
#include "client/screens/LobbyMenuAudio.h"

#include "client/foundation/ClientSlots.h"

namespace client {
ILobbyMenuAudio& ILobbyMenuAudio::Get() {
    return InstalledSource<ILobbyMenuAudio>::Get();
}

void ILobbyMenuAudio::Set(ILobbyMenuAudio* audio) {
    InstalledSource<ILobbyMenuAudio>::Set(audio);
}

}  // namespace client
