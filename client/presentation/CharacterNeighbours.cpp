#include "client/presentation/CharacterNeighbours.h"

namespace client {

namespace {

CharacterNeighbours* installed = nullptr;

}  // namespace

CharacterNeighbours& CharacterNeighbours::Get() {
    static CharacterNeighbours defaults;
    return installed ? *installed : defaults;
}

void CharacterNeighbours::Set(CharacterNeighbours* neighbours) {
    installed = neighbours;
}

}  // namespace client
