#pragma once
// The atlas a scene object carries, so that a template can stand for an atlas: sprites take the
// shared atlas from it. Its name and sprite list are the template's data; the atlas is built from
// them when first asked for and then kept, so that every sprite of the template shares one atlas.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/UIAtlas.h"

namespace ui {

class UIAtlasComponent final : public engine::Component {
public:
    std::string atlasName;
    std::vector<std::string> spriteNames;

    // The atlas of this component: one set with SetAtlas, else one built from the fields above.
    [[nodiscard]] std::shared_ptr<const UIAtlas> Atlas();
    void SetAtlas(std::shared_ptr<const UIAtlas> atlas) { m_atlas = std::move(atlas); }

    std::unique_ptr<engine::Component> Clone() const override;

private:
    std::shared_ptr<const UIAtlas> m_atlas;
};

}  // namespace ui
