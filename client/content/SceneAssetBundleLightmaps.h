#pragma once
// Applies a map scene's baked lightmap indexes when the engine creates it: the lightmaps mode, and
// for each listed renderer its static flag and lightmap index.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/LightmapSettings.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"

namespace VRAXAssets {

class SceneAssetBundleLightmaps final : public engine::Behaviour {
public:
    struct RendererInfo {
        engine::Ref<engine::Renderer> renderer;
        std::int32_t lightmapIndex = 0;
    };

    std::vector<std::shared_ptr<RendererInfo>> m_RendererInfo;
    engine::LightmapsMode m_LightingMode = engine::LightmapsMode::NonDirectional;

    void Awake() override { Activate(); }
    // Nothing for an empty list; otherwise the mode, then each entry whose renderer exists.
    void Activate();
    static void ApplyRendererInfo(const std::vector<std::shared_ptr<RendererInfo>>& infos);
};

}  // namespace VRAXAssets
