#pragma once
// A widget that draws a whole texture.

#include <memory>

#include "platform/engine/Texture.h"
#include "platform/ui/UIWidget.h"

namespace ui {

class UITexture final : public UIWidget {
public:
    std::shared_ptr<const engine::Texture> mainTexture;

    std::unique_ptr<engine::Component> Clone() const override;
};

}  // namespace ui
