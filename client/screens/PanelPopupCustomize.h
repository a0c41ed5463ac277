#pragma once
// The outfit popup: the player's own look and then every outfit set as a carousel of character
// models, the one nearest the centre drawn large, with buying, equipping or the in-use mark below
// it. The lobby stage hides while the popup shows and its own model is rebuilt when the equipped set
// changed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/ui/CustomUIWrapContent.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "net/protocol/ProtocolEnums.h"
#include "platform/engine/Delegate.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UICenterOnChild.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"

namespace VRAX::ReferenceTable {
struct CRefCustomizeSet;
}

namespace client {

class RunPlayerModel;

// One carousel item: an outfit set (or the own look) on a preview model, with its lock and
// equipped marks.
class UIObjectCustomizeSlot : public MonoBehaviourObject {
public:
    enum class SlotState : int { None = 0, NotHave = 1, Have = 2, Equipped = 3 };
    using SetRow = std::shared_ptr<const VRAX::ReferenceTable::CRefCustomizeSet>;

    engine::Ref<engine::Transform> root;
    engine::Ref<engine::GameObject> objLock;
    engine::Ref<ui::UILabel> labelName;
    engine::Ref<engine::GameObject> objEquipped;

    // The look shared by every item, copied from the popup's fields when the popup is made.
    struct DEFAULTMODELSCALEVALUESlot {
        float Value = 120;
    };
    [[nodiscard]] static float& s_DEFAULT_MODEL_SCALE_VALUE() noexcept {
        return CurrentSlot<DEFAULTMODELSCALEVALUESlot>().Value;
    }
    struct SELECTEDMODELSCALERATESlot {
        float Value = 2;
    };
    [[nodiscard]] static float& s_SELECTED_MODEL_SCALE_RATE() noexcept {
        return CurrentSlot<SELECTEDMODELSCALERATESlot>().Value;
    }
    struct DEFAULTMODELPOSSlot {
        engine::Vector2 Value = engine::Vector2{0, -140};
    };
    [[nodiscard]] static engine::Vector2& s_DEFAULT_MODEL_POS() noexcept {
        return CurrentSlot<DEFAULTMODELPOSSlot>().Value;
    }
    struct DEFAULTMODELROTSlot {
        engine::Quaternion Value = engine::Quaternion::Euler({0, 160, 0});
    };
    [[nodiscard]] static engine::Quaternion& s_DEFAULT_MODEL_ROT() noexcept {
        return CurrentSlot<DEFAULTMODELROTSlot>().Value;
    }
    struct LATERALSPACINGSlot {
        float Value = 50;
    };
    [[nodiscard]] static float& s_LATERAL_SPACING() noexcept {
        return CurrentSlot<LATERALSPACINGSlot>().Value;
    }
    struct VERTICALSPACINGSlot {
        float Value = 60;
    };
    [[nodiscard]] static float& s_VERTICAL_SPACING() noexcept {
        return CurrentSlot<VERTICALSPACINGSlot>().Value;
    }
    struct MODELDIFFYSlot {
        float Value = 0;
    };
    [[nodiscard]] static float& s_MODEL_DIFF_Y() noexcept { return CurrentSlot<MODELDIFFYSlot>().Value; }
    struct SELECTEDMODELDIFFYSlot {
        float Value = -3;
    };
    [[nodiscard]] static float& s_SELECTED_MODEL_DIFF_Y() noexcept {
        return CurrentSlot<SELECTEDMODELDIFFYSlot>().Value;
    }
    static void SetMagicValues(float modelScale, float centerScaleRate, engine::Vector2 modelPos,
                               engine::Quaternion modelRot, float lateralSpace, float verticalSpace,
                               float modelDiffY, float selectedModelDiffY);

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override;

    void Initialize(std::function<void(UIObjectCustomizeSlot*)> callback);
    void SetData(SetRow info, const std::vector<std::int32_t>* parts, SlotState state);
    void UpdateState();
    void UpdateScale(bool isLeft, bool isCenter);
    void CenterOn(bool isForce);
    void Clear(bool clearAll);
    [[nodiscard]] bool IsCenter() const;

    [[nodiscard]] engine::GameObject* ObjSelf();
    [[nodiscard]] engine::Transform* TransSelf();
    [[nodiscard]] const SetRow& Info() const { return m_info; }
    [[nodiscard]] SlotState State() const { return m_stateSlot; }
    [[nodiscard]] RunPlayerModel* Model() const { return m_loadedModel.Get(); }

    // The state an entry has by the equipment manager (none: the own look).
    static SlotState StateOf(const SetRow& info);

private:
    void MakeModel();
    void OnClick(engine::GameObject* go);

    engine::Ref<engine::GameObject> m_objSelf;
    engine::Ref<engine::Transform> m_transSelf;
    engine::Ref<RunPlayerModel> m_loadedModel;
    SetRow m_info;
    SlotState m_stateSlot = SlotState::None;
    bool m_isScaleUpdated = false;
    bool m_isLeft = false;
    bool m_isCenterSlot = false;
    std::function<void(UIObjectCustomizeSlot*)> m_callback;
};

class PanelPopupCustomize : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupCustomize";
    using ECostType = Osvek::NetworkCommon::ECostType;
    using SlotState = UIObjectCustomizeSlot::SlotState;
    using SetRow = UIObjectCustomizeSlot::SetRow;

    engine::Ref<engine::GameObject> btnExit;
    engine::Ref<CustomUIWrapContent> wrapcontent;
    engine::Ref<ui::UICenterOnChild> centerOnChild;
    engine::Ref<ui::UIScrollView> scroll;
    engine::Ref<ui::UILabel> labelGold;
    engine::Ref<ui::UILabel> labelCount;
    engine::Ref<engine::GameObject> btnEquip, btnBuy;
    engine::Ref<ui::UILabel> labelCost;
    engine::Ref<engine::GameObject> objUsed;

    float DefaultModelScale = 120;
    float CenterModelScaleRate = 2;
    engine::Vector2 ModelPos{0, -140};
    engine::Vector3 ModelRot{0, 160, 0};
    float LateralSpace = 50;
    float VerticalSpace = 60;
    float ModelDiffY = 0;
    float SelectedModelDiffY = -3;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnUpdate() override;
    void OnBackButton() override { Out(false); }
    void OnClickFunction(engine::GameObject* button);

    [[nodiscard]] std::int32_t SelectedSetID() const { return m_nSelecctedSetID; }
    [[nodiscard]] std::int32_t PrevSetID() const { return m_nPrevSetID; }
    [[nodiscard]] const std::vector<SetRow>& ListData() const { return m_listData; }
    [[nodiscard]] std::vector<UIObjectCustomizeSlot*> Slots() const;
    [[nodiscard]] ECostType CostType() const { return m_CostType; }
    [[nodiscard]] std::int64_t CostValue() const { return m_CostValue; }
    [[nodiscard]] engine::Vector3 ScrollCenter() const { return m_scrollCenter; }
    [[nodiscard]] float RootScale() const { return m_rootscale; }

    // Run when the carousel's centring spring ends, and after an equip or a buy.
    void OnFinishedCenter();

    static void BuildTemplate(engine::GameObject& root);

private:
    // Marks the centre item and the side of the others by where they stand against the centre point.
    void UpdateCenterFlags();
    void OnSlot(UIObjectCustomizeSlot* slot);
    void OnItem(engine::GameObject* item, int realIndex);
    void OnReset();
    void OnScrollDragStart() { SetCenterInfo(SlotState::None, nullptr); }
    void SetCenterInfo(SlotState state, const SetRow& info);
    void OnSetMoney();
    void OnChangeEquip() { OnChanged(); }
    void OnBuyCustomizeSet() { OnChanged(); }
    // Both confirmations: every item's state, the centre info and the count again.
    void OnChanged();
    void SetCountLabel();
    [[nodiscard]] const std::vector<std::int32_t>* PartsOf(const SetRow& info);

    std::map<engine::GameObject*, engine::Ref<UIObjectCustomizeSlot>> m_dicObjectSlots;
    // The same items in the carousel's child order, which decides which one is "first".
    std::vector<engine::Ref<UIObjectCustomizeSlot>> m_slotOrder;
    std::vector<SetRow> m_listData;
    std::map<std::int32_t, std::vector<std::int32_t>> m_dicData;
    float m_rootscale = 0;
    engine::Vector3 m_scrollCenter;
    std::int32_t m_nSelecctedSetID = -1;
    std::int32_t m_nPrevSetID = -1;
    bool m_isLobbyActivated = false;
    // From opening until the carousel has been laid out and turned to the worn entry: the centre
    // is not taken from a carousel still on its way there.
    bool m_isResetting = false;
    ECostType m_CostType = ECostType::None;
    std::int64_t m_CostValue = 0;
    engine::Delegate<void()> m_onMoney = [this] { OnSetMoney(); };
    engine::Delegate<void()> m_onChangeEquip = [this] { OnChangeEquip(); };
    engine::Delegate<void()> m_onBuy = [this] { OnBuyCustomizeSet(); };
    engine::Delegate<void()> m_onDragStart = [this] { OnScrollDragStart(); };
};

}  // namespace client
