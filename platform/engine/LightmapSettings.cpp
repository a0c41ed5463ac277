/*
 * Reads and writes the lightmap mode held by the current world, so each world keeps its own.
 */
#include "platform/engine/LightmapSettings.h"

#include "platform/engine/World.h"

namespace engine {

LightmapsMode LightmapSettings::lightmapsMode() {
    return World::Current().GetLightmapsMode();
}

void LightmapSettings::lightmapsMode(LightmapsMode mode) {
    World::Current().GetLightmapsMode() = mode;
}

}  // namespace engine
