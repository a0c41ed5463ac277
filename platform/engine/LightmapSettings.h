#pragma once
// The baked lighting of the loaded scenes: how lightmaps are sampled. The placeholder backend draws
// no lightmaps; the setting is kept for the scenes that carry them and for inspection.

namespace engine {

enum class LightmapsMode { NonDirectional = 0, CombinedDirectional = 1 };

class LightmapSettings {
public:
    static LightmapsMode lightmapsMode();
    static void lightmapsMode(LightmapsMode mode);
};

}  // namespace engine
