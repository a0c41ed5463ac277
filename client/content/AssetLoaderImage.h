#pragma once
// Shows one bundle texture on a UI texture widget, placed on templates by the content pipeline.

#include <cstdint>
#include <memory>
#include <string>

#include "client/content/AssetCallbacks.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Texture.h"
#include "platform/ui/UITexture.h"

namespace VRAXAssets {

class AssetLoaderImage final : public engine::Behaviour {
public:
    engine::Ref<ui::UITexture> texTarget;
    std::string m_filename;
    bool m_isMakePixel = false;
    engine::Ref<engine::GameObject> m_objPanel;
    bool m_updateImmediately = false;

    // Takes the widget on the same object when none is set, and the panel object above it.
    void Awake() override;
    void SetUIImageNoDefault(const std::string& name, std::int32_t save_type, bool load_first,
                             bool update_immediately, bool makepixel);
    // Withdraws the pending request; with `clear_target` the widget's texture is removed too.
    void Clear(bool clear_target);
    void OnResCallbackImg(bool is_default, const std::string& fullname, const engine::AssetHandle& tex);

    // The engine texture of a texture asset (our placeholder textures: {"width", "height"}); none
    // for no asset or another type.
    [[nodiscard]] static std::shared_ptr<const engine::Texture> TextureOf(const engine::AssetHandle& tex);

private:
    delegateImageLoading m_callback;
};

}  // namespace VRAXAssets
