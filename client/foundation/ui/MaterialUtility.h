#pragma once
// Switching a material between the four blend modes of the standard shaders.

#include "platform/engine/Material.h"

namespace client {

class MaterialUtility {
public:
    enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

    // Sets the render queue, then the mode's tag, keywords and blend properties (each property
    // only when the material has it); an unknown mode zeroes the properties and leaves the rest.
    static void SetupMaterialWithBlendMode(engine::Material* material, BlendMode blendMode, int renderQueue);
};

}  // namespace client
