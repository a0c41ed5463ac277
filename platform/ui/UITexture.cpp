#include "platform/ui/UITexture.h"

namespace ui {

std::unique_ptr<engine::Component> UITexture::Clone() const {
    auto copy = std::make_unique<UITexture>();
    CopyWidgetTo(*copy);
    copy->mainTexture = mainTexture;
    return copy;
}

}  // namespace ui
