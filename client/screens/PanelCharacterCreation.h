#pragma once
// Character creation ("PanelCharacterCreation"): a random look to start from, the body, hair, face
// and beard chosen from the customisation rows (hair, face and beard in colour variants), the model
// turned by dragging, the nickname with a button to change it, and the chosen parts sent to the game
// server in the order body, hair, face, beard.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "client/content/RefRowsCharacters.h"
#include "client/flow/FlowScreens.h"
#include "client/foundation/ui/CustomUIWrapContent.h"
#include "client/foundation/ui/UIObjectToggle.h"
#include "client/screens/UIObjectCreateSlot.h"
#include "platform/engine/Delegate.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UILabel.h"

namespace client {

class PanelCreate : public IPanelCreate {
public:
    using Row = UIObjectCreateSlot::Row;
    enum class CustomizeTabType : std::uint8_t { None = 0, BaseBody = 1, Hair = 2, Face = 3, Beard = 4 };
    enum class CustomizeColorType : std::uint8_t {
        None = 0,
        Orange = 1,
        Black = 2,
        Blonde = 3,
        Brown = 4,
        Grey = 5
    };
    static constexpr float kStartTurnDegrees = -25.0f;
    static constexpr int kNRUCharacterCreate = 1;

    engine::Ref<engine::GameObject> btnCreate;
    engine::Ref<UIObjectToggleController> scriptToggleShapeType;
    engine::Ref<ui::UILabel> labelNickName;
    engine::Ref<engine::GameObject> btnChangeNickName;
    engine::Ref<engine::GameObject> objScrollRoot;
    engine::Ref<CustomUIWrapContent> wrapcontent;
    engine::Ref<engine::GameObject> objColorScrollRoot;
    engine::Ref<CustomUIWrapContent> wrapcontentPresetColor;
    engine::Ref<engine::GameObject> objSelectColor;
    engine::Ref<UIObjectToggleController> scriptToggleColorType;
    engine::Ref<engine::GameObject> objDragCharacter;

    /// Sets the current colour.
    void SetColor(CustomizeColorType type) { m_CurrColorType = type; }

    [[nodiscard]] CustomizeTabType CurrentTab() const { return m_CurrTabType; }
    [[nodiscard]] CustomizeColorType CurrentColor() const { return m_CurrColorType; }
    [[nodiscard]] const std::vector<Row>& ListData() const { return m_listData; }
    /// The choice of a tab, or none.
    [[nodiscard]] Row Choice(CustomizeTabType tab) const;
    [[nodiscard]] const std::vector<std::int32_t>& ShapeParts() const { return m_arrShapeParts; }
    /// The slots of the list of a tab (the body list on BaseBody, the colour list otherwise).
    [[nodiscard]] std::vector<UIObjectCreateSlot*> Slots(CustomizeTabType tab) const;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;

    static void BuildTemplate(engine::GameObject& root);

private:
    using SlotMap = std::map<engine::GameObject*, engine::Ref<UIObjectCreateSlot>>;

    void OnClickBtn(engine::GameObject* go);
    void OnTab(UIObjectToggle* toggle);
    void OnColor(UIObjectToggle* toggle);
    void OnSlot(UIObjectCreateSlot* slot);
    void OnItem(const SlotMap& slots, engine::GameObject* item, int realIndex);
    void OnDrag(engine::GameObject* go, engine::Vector2 delta);
    void RandomLook();
    void ReloadParts();
    void LoadItems(CustomizeTabType tab, CustomizeColorType color, bool reset, std::int32_t previousStyle);
    void OnCreateCharacter() { IsCharacterCreateSuccess = true; }
    void OnChangeNickname();
    [[nodiscard]] CustomUIWrapContent* ListOf(CustomizeTabType tab) const;
    [[nodiscard]] const SlotMap& SlotsOf(CustomizeTabType tab) const;

    CustomizeTabType m_CurrTabType = CustomizeTabType::None;
    CustomizeColorType m_CurrColorType = CustomizeColorType::None;
    SlotMap m_dicObjectSlots;
    SlotMap m_dicObjectColorSlots;
    std::vector<Row> m_listData;
    // The choices in the order they were entered (BaseBody, Hair, Face, Beard).
    std::vector<std::pair<CustomizeTabType, Row>> m_dicSelectedData;
    std::vector<std::int32_t> m_arrShapeParts;
    engine::Delegate<void()> m_onCreateCharacter = [this] { OnCreateCharacter(); };
    engine::Delegate<void()> m_onChangeNickname = [this] { OnChangeNickname(); };
};

}  // namespace client
