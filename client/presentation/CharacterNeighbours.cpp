/*
 * Sends both static calls to the same InstalledSource specialisation, so Get answers with what Set
 * last installed.
 */
#include "client/presentation/CharacterNeighbours.h"

#include "client/foundation/ClientSlots.h"

namespace client {

CharacterNeighbours& CharacterNeighbours::Get() {
    return InstalledSource<CharacterNeighbours>::Get();
}

void CharacterNeighbours::Set(CharacterNeighbours* neighbours) {
    InstalledSource<CharacterNeighbours>::Set(neighbours);
}

}  // namespace client
