/*
 * Declares a slot that shares ownership of its read-only row, so the row stays valid for as long
 * as the slot holds it. SetData replaces row, icon request and selection together, while SetSelect
 * changes the selection alone.
 */
#pragma once
// One item of the character-creation lists: a customisation row with its icon and selection mark.
// All slots share one click callback, set while the creation screen is shown.

#include <functional>
#include <memory>
#include <string>

#include "client/content/RefRowsCharacters.h"
#include "client/content/ResourceManager.h"
#include "client/foundation/ClientSlots.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UITexture.h"

namespace client {

class UIObjectCreateSlot : public engine::Behaviour {
public:
    using Row = std::shared_ptr<const VRAX::ReferenceTable::CRefCustomizeCharacter>;
    using ClickCallback = std::function<void(UIObjectCreateSlot*)>;

    engine::Ref<engine::GameObject> objSelected;
    engine::Ref<ui::UITexture> texIcon;

    // An empty callback makes clicks do nothing, since OnClick tests it before calling.
    static void SetCallback(ClickCallback callback) { s_callbackClick() = std::move(callback); }
    [[nodiscard]] static bool HasCallback() { return static_cast<bool>(s_callbackClick()); }

    void SetData(Row row, bool isSelected);
    void SetSelect(bool isSelected, bool update);
    void UpdateSlotState();
    void Clear();

    [[nodiscard]] const Row& Item() const { return m_info; }
    [[nodiscard]] bool IsSelected() const { return m_isSelected; }
    [[nodiscard]] const std::string& PendingIcon() const { return m_assetName; }
    [[nodiscard]] engine::GameObject* ObjSelf();

    void Awake() override;

private:
    void OnClick(engine::GameObject* go);
    void OnIcon(bool isDefault, const std::string& name, VRAXAssets::AssetEnum kind,
                const engine::AssetHandle& asset);

    engine::Ref<engine::GameObject> m_objSelf;
    bool m_isSelected = false;
    // Name of the icon still being waited for; empty when no request is pending or its reply has
    // been applied.
    std::string m_assetName;
    Row m_info;
    // Kept as a member because the request and its cancel are given the same callback.
    VRAXAssets::ResourceCallback m_iconCallback;
    // A type of its own, by which CurrentSlot finds this callback.
    struct CallbackClickSlot {
        ClickCallback Value{};
    };
    [[nodiscard]] static ClickCallback& s_callbackClick() noexcept {
        return CurrentSlot<CallbackClickSlot>().Value;
    }
};

}  // namespace client
