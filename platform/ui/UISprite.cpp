/*
 * Clamps a sprite's fill amount and clones the sprite; the clone shares the atlas through its
 * pointer instead of copying it.
 */
#include "platform/ui/UISprite.h"

namespace ui {

void UISprite::fillAmount(float value) {
    m_fillAmount = value >= 1 ? 1 : value > 0 ? value : 0;
}

std::unique_ptr<engine::Component> UISprite::Clone() const {
    auto copy = std::make_unique<UISprite>();
    CopyWidgetTo(*copy);
    copy->atlas = atlas;
    copy->type = type;
    copy->drawRegion = drawRegion;
    copy->m_spriteName = m_spriteName;
    copy->m_fillAmount = m_fillAmount;
    return copy;
}

}  // namespace ui
