/*
 * Creates a widget's own material on first need, and clones the widget.
 */
#include "platform/ui/UITexture.h"

namespace ui {

void UITexture::SetTextureProperty(std::string_view name, std::shared_ptr<const engine::Texture> texture) {
    if (!textureMaterial) textureMaterial = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"));
    textureMaterial->SetTexture(name, std::move(texture));
}

std::unique_ptr<engine::Component> UITexture::Clone() const {
    auto copy = std::make_unique<UITexture>();
    CopyWidgetTo(*copy);
    copy->mainTexture = mainTexture;
    copy->uvRect = uvRect;
    // Both widgets now hold the same material, so a property set through one shows in the other.
    copy->textureMaterial = textureMaterial;
    return copy;
}

}  // namespace ui
