/*
 * Puts a scene's saved lightmap setup into effect: the static lightmaps mode first, then the index
 * of each listed renderer.
 */
#include "client/content/SceneAssetBundleLightmaps.h"

#include "platform/engine/GameObject.h"

namespace VRAXAssets {

void SceneAssetBundleLightmaps::Activate() {
    // An empty list leaves the mode alone, as it is set statically rather than on this component.
    if (m_RendererInfo.empty()) return;
    engine::LightmapSettings::lightmapsMode(m_LightingMode);
    ApplyRendererInfo(m_RendererInfo);
}

void SceneAssetBundleLightmaps::ApplyRendererInfo(const std::vector<std::shared_ptr<RendererInfo>>& infos) {
    for (const auto& info : infos) {
        if (!info) continue;
        engine::Renderer* renderer = info->renderer.Get();
        if (!renderer) continue;
        renderer->GetGameObject()->SetStatic(true);
        renderer->lightmapIndex = info->lightmapIndex;
    }
}

}  // namespace VRAXAssets
