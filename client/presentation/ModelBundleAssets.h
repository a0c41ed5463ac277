#pragma once
// The model assets of the asset bundles: outfit parts, in-game items and monsters are scene-object
// templates of the categories of outfit shapes, materials of outfit materials, found by their bare
// names through the asset manager's lookup table and loaded through the resource manager's bundle
// requests. Placeholder art (objects that describe a primitive shape instead of a mesh) is made
// into renderers once per template, before its first copy.
//
// A placeholder object of a template document carries, beside its name:
//   "shape": {"type": "Capsule", "size": "(0.5, 1, 0.5)", "center": "(0, 0, 0)",
//             "color": "RGBA(1, 0, 0, 1)", "root": "Bip001 Spine1", "bones": ["Bip001 Head"],
//             "particles": false}
// A shape with a root bone or bones is a skinned renderer; with "particles" a particle system.

#include <optional>
#include <string>
#include <string_view>

#include "client/presentation/ModelAssets.h"
#include "platform/content/ContentAsset.h"

namespace client {

class ModelBundleAssets final : public ModelAssets {
public:
    void GetCustomizeItem(int type, const std::string& name, const TemplateCallback& callback) override;
    void GetCustomizeItemMaterial(const std::string& name, const MaterialCallback& callback) override;
    void GetIngameItem(const std::string& name, const TemplateCallback& callback) override;
    void GetMonster(const std::string& name, const TemplateCallback& callback) override;

    // The material described by a material asset ({"shader": name, "color": "RGBA(...)"}); a shader
    // that the engine does not have becomes "Lit". None for an asset that is no material.
    [[nodiscard]] static MaterialPtr MaterialOf(const engine::AssetHandle& asset);
    // The template of a scene-object asset, its placeholder shapes made into renderers.
    [[nodiscard]] static ModelTemplatePtr TemplateOf(const engine::AssetHandle& asset);

private:
    static void LoadTemplate(const std::string& name, const TemplateCallback& callback);
};

}  // namespace client
