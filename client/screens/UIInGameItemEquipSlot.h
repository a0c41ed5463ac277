#pragma once
// A row of the HUD's pick-up list for an item within reach: its icon framed by rarity, an up, down or
// equal mark against what the player already carries of that kind, and a press area to take it.

#include <cstdint>
#include <memory>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UITexture.h"

namespace client {

class UIInGameItemEquipSlot : public MonoBehaviourObject {
public:
    static constexpr const char* kName = "UIInGameItemEquipSlot";
    static constexpr std::uint8_t kRare = 2;
    static constexpr std::uint8_t kEpic = 3;
    static constexpr std::uint8_t kLegendary = 4;

    engine::Ref<ui::UITexture> m_textureIcon;
    engine::Ref<engine::GameObject> m_btnPickUp;
    engine::Ref<engine::GameObject> m_objUp;
    engine::Ref<engine::GameObject> m_objDown;
    engine::Ref<engine::GameObject> m_objSame;
    engine::Ref<engine::GameObject> m_objRare;
    engine::Ref<engine::GameObject> m_objEpic;
    engine::Ref<engine::GameObject> m_objLegendary;
    std::int16_t m_ItemIndex = 0;

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override {
        return std::make_unique<UIInGameItemEquipSlot>();
    }

    void InitItem(std::int16_t itemindex);

    /// Builds the entry's widgets in code under `root`.
    static void BuildTemplate(engine::GameObject& root);

private:
    void OnPressPickUp(bool isPressed);
    void SetCompare(bool up, bool down, bool same);
};

}  // namespace client
