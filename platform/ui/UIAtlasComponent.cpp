/*
 * Builds an atlas from the component's name and sprite list on the first request and keeps it, so
 * later changes to those fields don't reach it.
 */
#include "platform/ui/UIAtlasComponent.h"

namespace ui {

std::shared_ptr<const UIAtlas> UIAtlasComponent::Atlas() {
    if (!m_atlas) {
        auto built = std::make_shared<UIAtlas>(atlasName);
        for (const std::string& sprite : spriteNames)
            built->AddSprite(sprite);
        m_atlas = std::move(built);
    }
    return m_atlas;
}

std::unique_ptr<engine::Component> UIAtlasComponent::Clone() const {
    auto copy = std::make_unique<UIAtlasComponent>();
    copy->atlasName = atlasName;
    copy->spriteNames = spriteNames;
    // An atlas already built is shared; otherwise the copy builds its own.
    copy->m_atlas = m_atlas;
    return copy;
}

}  // namespace ui
