#pragma once
// A widget that draws a texture, or the part of it given by its UV rectangle, with an optional
// material of its own. Setting a named texture property of that material is the kit's addition.

#include <memory>
#include <string_view>

#include "platform/engine/Material.h"
#include "platform/engine/Texture.h"
#include "platform/ui/UIWidget.h"

namespace ui {

// A rectangle in UV units: x, y of its lower-left corner, then its size.
struct UVRect {
    float x = 0, y = 0, width = 1, height = 1;
    friend constexpr bool operator==(UVRect, UVRect) = default;
};

class UITexture final : public UIWidget {
public:
    std::shared_ptr<const engine::Texture> mainTexture;
    UVRect uvRect;
    std::shared_ptr<engine::Material> textureMaterial;

    std::shared_ptr<engine::Material> material() const override { return textureMaterial; }
    // Sets the texture property `name` of the widget's material (a new material when it has none).
    void SetTextureProperty(std::string_view name, std::shared_ptr<const engine::Texture> texture);

    std::unique_ptr<engine::Component> Clone() const override;
};

}  // namespace ui
