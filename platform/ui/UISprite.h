#pragma once
// A widget that draws one sprite of an atlas, by name; a filled sprite draws only the part given by
// its fill amount.

#include <memory>
#include <string>

#include "platform/ui/UIAtlas.h"
#include "platform/ui/UIWidget.h"

namespace ui {

class UISprite final : public UIWidget {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };

    std::shared_ptr<const UIAtlas> atlas;
    Type type = Type::Simple;
    // The part of the sprite drawn, as (x min, y min, x max, y max) fractions of its rectangle.
    engine::Vector4 drawRegion{0, 0, 1, 1};

    const std::string& spriteName() const { return m_spriteName; }
    void spriteName(std::string name) { m_spriteName = std::move(name); }
    // Whether the atlas holds the sprite of that name (false without an atlas).
    bool isValid() const { return atlas && atlas->HasSprite(m_spriteName); }

    float fillAmount() const { return m_fillAmount; }
    // Kept within [0, 1]; NaN counts as 0.
    void fillAmount(float value);

    std::unique_ptr<engine::Component> Clone() const override;

private:
    std::string m_spriteName;
    float m_fillAmount = 1;
};

}  // namespace ui
