/*
 * Requests a texture by name and puts it on a widget when it arrives. SetUIImageNoDefault first
 * withdraws the earlier request, then stores the options that OnResCallbackImg reads at delivery.
 * One callback handle is reused for every request, because cancelling needs the same handle that
 * was registered. Delivery may happen inside the request call itself, so the options are set
 * before it.
 */
#include "client/content/AssetLoaderImage.h"

#include "client/content/AssetManager.h"
#include "platform/ui/UIPanel.h"

namespace VRAXAssets {

std::shared_ptr<const engine::Texture> AssetLoaderImage::TextureOf(const engine::AssetHandle& tex) {
    if (!tex || !tex->IsAlive() || tex->Type() != engine::AssetType::Texture2D) return nullptr;
    const auto json = tex->Json();
    // A missing or non-integer size falls back to 1, so a description holding just a width of 64
    // gives a texture of 64 by 1.
    auto side = [&json](const char* key) {
        return json && json->is_object() && json->contains(key) && (*json)[key].is_number_integer()
                   ? (*json)[key].get<int>()
                   : 1;
    };
    return std::make_shared<engine::Texture>(tex->Name(), side("width"), side("height"));
}

void AssetLoaderImage::Awake() {
    if (!texTarget) texTarget = GetComponent<ui::UITexture>();
    if (ui::UITexture* target = texTarget.Get())
        if (ui::UIPanel* panel = target->GetGameObject()->GetComponentInParent<ui::UIPanel>(true))
            m_objPanel = panel->GetGameObject();
}

void AssetLoaderImage::SetUIImageNoDefault(const std::string& name, std::int32_t save_type, bool load_first,
                                           bool update_immediately, bool makepixel) {
    // Has to run before the new name is stored, because Clear cancels by the old m_filename. The
    // old picture stays up until the new one arrives.
    Clear(false);
    m_filename = name;
    m_isMakePixel = makepixel;
    m_updateImmediately = update_immediately;
    if (!m_callback) {
        // The callback captures a Ref and tests it, so a delivery after the component is gone does
        // nothing.
        engine::Ref<AssetLoaderImage> self(this);
        m_callback = MakeCallback<bool, const std::string&, engine::AssetHandle>(
            [self](bool is_default, const std::string& fullname, const engine::AssetHandle& tex) {
                if (AssetLoaderImage* loader = self.Get())
                    loader->OnResCallbackImg(is_default, fullname, tex);
            });
    }
    if (AssetManager* manager = AssetManager::Instance())
        manager->LoadImage(name, save_type, m_callback, {.LoadFirst = load_first, .UseAsyncLoad = true});
}

void AssetLoaderImage::Clear(bool clear_target) {
    if (m_filename.empty()) return;
    if (AssetManager* manager = AssetManager::Instance())
        manager->CancelReserve(LoadKind::Image, m_filename, m_callback, {});
    m_filename.clear();
    if (clear_target && texTarget) texTarget->mainTexture = nullptr;
}

void AssetLoaderImage::OnResCallbackImg(bool, const std::string&, const engine::AssetHandle& tex) {
    ui::UITexture* target = texTarget.Get();
    if (!target) return;
    const auto texture = TextureOf(tex);
    // No usable texture hides the whole widget object; a later good delivery shows it again.
    if (!texture) {
        target->GetGameObject()->SetActive(false);
        return;
    }
    target->GetGameObject()->SetActive(true);
    if (m_updateImmediately && m_objPanel) {
        m_objPanel->SendMessage("FillAllDrawCalls", {}, engine::SendMessageOptions::DontRequireReceiver);
        target->textureMaterial = nullptr;
    }
    target->mainTexture = texture;
    if (m_isMakePixel) {
        target->width = texture->Width();
        target->height = texture->Height();
    }
}

}  // namespace VRAXAssets
