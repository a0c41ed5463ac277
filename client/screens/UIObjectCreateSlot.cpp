/*
 * Shows a customisation row's icon and selection mark and passes clicks on to the shared callback.
 * SetData drops the former request, stores the row and asks for its icon by name; the reply
 * returns through the callback built in Awake, and OnIcon matches it against the pending name.
 * Awake therefore has to run before the first SetData.
 */
#include "client/screens/UIObjectCreateSlot.h"

#include <functional>

#include "client/foundation/GameObjectUtility.h"
#include "platform/engine/Texture.h"

namespace client {
namespace {

// The client draws no art: an icon shows as a small texture of a colour of its name.
std::shared_ptr<const engine::Texture> IconTexture(const std::string& name) {
    auto texture = std::make_shared<engine::Texture>(name, 2, 2);
    const std::size_t h = std::hash<std::string>{}(name);
    // Seven hash bits on a base of 96 keep each channel between 96 and 223: bits of 0 give 96,
    // bits of 0x7F give 223.
    const auto c = [h](int shift) { return static_cast<std::uint8_t>(96 + ((h >> shift) & 0x7F)); };
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 4; ++i)
        pixels.insert(pixels.end(), {c(0), c(8), c(16), 255});
    (void)texture->SetPixels(pixels);
    return texture;
}

}  // namespace

engine::GameObject* UIObjectCreateSlot::ObjSelf() {
    if (!m_objSelf) m_objSelf = GetGameObject();
    return m_objSelf.Get();
}

void UIObjectCreateSlot::Awake() {
    m_iconCallback =
        VRAXAssets::MakeCallback<bool, const std::string&, VRAXAssets::AssetEnum, engine::AssetHandle>(
            [self = engine::Ref<UIObjectCreateSlot>(this)](bool isDefault, const std::string& name,
                                                           VRAXAssets::AssetEnum kind,
                                                           const engine::AssetHandle& asset) {
                // The reply can come after the slot is gone, so the callback holds a Ref and drops
                // the reply when it resolves to null.
                if (UIObjectCreateSlot* slot = self.Get()) slot->OnIcon(isDefault, name, kind, asset);
            });
    GameObjectUtility::SafeSetClickEvent(ObjSelf(), [this](engine::GameObject* go) { OnClick(go); });
}

void UIObjectCreateSlot::OnClick(engine::GameObject* go) {
    if (go == ObjSelf() && s_callbackClick()) s_callbackClick()(this);
}

void UIObjectCreateSlot::SetData(Row row, bool isSelected) {
    // Must come before the name is replaced, because it cancels the old request by that name.
    Clear();
    m_info = std::move(row);
    if (m_info && m_info->IconName && !m_info->IconName->empty()) {
        m_assetName = *m_info->IconName;
        VRAXAssets::ResourceManager::GetItemIcon(m_assetName, m_iconCallback);
    }
    m_isSelected = isSelected;
    GameObjectUtility::SafeSetActive(objSelected, isSelected);
}

void UIObjectCreateSlot::OnIcon(bool, const std::string& name, VRAXAssets::AssetEnum,
                                const engine::AssetHandle& asset) {
    // After a change from row A to row B, a late reply for A no longer matches the pending name
    // and is dropped.
    if (!texIcon || !asset || name != m_assetName) return;
    GameObjectUtility::SafeMainTexture(texIcon.Get(), IconTexture(asset->Name()));
    m_assetName.clear();
}

void UIObjectCreateSlot::Clear() {
    m_isSelected = false;
    m_info = nullptr;
    if (!m_assetName.empty()) {
        VRAXAssets::ResourceManager::CancelGetItemIcon(m_assetName, m_iconCallback);
        m_assetName.clear();
    }
}

void UIObjectCreateSlot::SetSelect(bool isSelected, bool update) {
    // Without update only the flag changes; the mark follows at the next UpdateSlotState.
    m_isSelected = isSelected;
    if (update) UpdateSlotState();
}

void UIObjectCreateSlot::UpdateSlotState() {
    GameObjectUtility::SafeSetActive(objSelected, m_isSelected);
}

}  // namespace client
