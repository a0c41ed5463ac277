/*
 * Declares two components that work as a pair: a slot keeps one skill ID and a callback, and the
 * popup keeps the slots, the selected ID and an upgrade price. The callback takes the same
 * parameters as SetSkillInfo, a skill ID and an upgrade flag, so a slot's choice can be passed on
 * unchanged. Refresh kinds travel as plain ints, and a level-up runs as a routine whose ID the
 * popup stores.
 */
#pragma once
// The skill shop: every skill as an item of a list (owned first, the equipped one on top), the
// selected skill's details, and buying, equipping and levelling up through the game server.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "net/protocol/ProtocolEnums.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Delegate.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"

namespace VRAX::ReferenceTable {
struct CRefSkill;
}

namespace client {

// Named here only inside a Ref, so code that calls into the grid must include its full definition.
class MenuGrid;

class UISkillPopupSlot : public MonoBehaviourObject {
public:
    engine::Ref<ui::UITexture> m_textureSkillIcon;
    engine::Ref<ui::UILabel> m_labelSkillName;
    engine::Ref<engine::GameObject> m_objSelect, m_objlock, m_objUsed, m_objLeft, m_objRight;
    engine::Ref<engine::Animation> m_aniUsed;
    engine::Ref<engine::GameObject> m_objTypeParent, m_objPassive, m_objActive;
    // Stays 0 until a skill is assigned to the slot.
    std::int32_t SkillID = 0;
    // Empty by default, and calling an empty std::function throws, so it has to be set or tested
    // before use.
    std::function<void(std::int32_t skillID, bool isUpgrade)> m_ClickFunction;

    void Awake() override;
    // The caller owns the returned component through the unique_ptr.
    std::unique_ptr<engine::Component> Clone() const override;
    void InitSlot(const VRAX::ReferenceTable::CRefSkill* row,
                  std::function<void(std::int32_t, bool)> callback, int index, int count);
    void SetSelect(bool isSelect);
    void OnEquipAni();
};

class PanelPopupSkill : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupSkill";
    // The values are spelled out because OnRefresh receives the kind as an int; renumbering them
    // changes what a sender's number means.
    enum class eRefreshType : int { None = 0, Upgrade = 1, Equip = 2 };
    using ECostType = Osvek::NetworkCommon::ECostType;

    engine::Ref<engine::GameObject> m_btnClose;
    engine::Ref<ui::UILabel> m_labelGold;
    engine::Ref<ui::UIScrollView> m_ScrollView;
    engine::Ref<MenuGrid> m_Grid;
    engine::Ref<engine::GameObject> m_ScrollContents;
    engine::Ref<engine::GameObject> m_objTypeParent, m_objPassive, m_objActive;
    engine::Ref<ui::UITexture> m_textureSkillIcon;
    engine::Ref<ui::UILabel> m_labelSkillName, m_labelSkillInfo, m_labelSkillPrize;
    engine::Ref<ui::UISprite> m_sprSkillPrizeIcon;
    engine::Ref<ui::UILabel> m_labelSkillLevel;
    engine::Ref<ui::UISprite> m_sprSkillUpgradePrizeIcon;
    engine::Ref<ui::UILabel> m_labelSkillUpgradePrize;
    engine::Ref<engine::GameObject> m_btnBuy, m_btnEquip, m_btnUsed, m_objLock, m_objMaxLevel, m_btnUpgrade;
    std::vector<engine::Ref<engine::GameObject>> m_objLevelSlot;
    std::vector<engine::Ref<engine::GameObject>> m_objLevel;
    engine::Ref<engine::Animation> m_aniLevelUP;
    std::shared_ptr<const engine::AnimationClip> m_aniclipLevelUP;
    std::vector<engine::Ref<engine::Animation>> m_aniLevelSlot;
    std::shared_ptr<const engine::AnimationClip> m_aniclipLevelSlot;
    engine::Ref<engine::GameObject> m_objTypeTextPassive, m_objTypeTextActive;
    engine::Ref<ui::UILabel> m_labelTypeTextPassive, m_labelTypeTextActive;

    std::int32_t m_SelectSkillID = 0;
    std::vector<engine::Ref<UISkillPopupSlot>> m_SlotList;
    // Type and value describe one price and have to change together; None with 0 is the starting
    // state.
    ECostType m_UpgradeCostType = ECostType::None;
    std::int64_t m_UpgradeCostValue = 0;
    bool m_IsEqiup = false;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override { OutNow(false); }
    void SetSkillInfo(std::int32_t skillID, bool isUpgrade);
    void SetScrollContents(bool isRefresh, eRefreshType refreshType);
    // Takes an int rather than eRefreshType so that it fits the signature of m_onRefresh.
    void OnRefresh(int refreshType);
    void SetMoney();
    void OnClickFunction(engine::GameObject* button);
    // Asks whether the stored routine is still running instead of keeping a separate flag, so
    // there is no second state to hold in step with the routine.
    [[nodiscard]] bool IsLevelingUp() const { return IsRoutineRunning(m_LevelUpCoroutine); }

    static constexpr int kMaxLevels = 5;
    static void BuildTemplate(engine::GameObject& root);

private:
    void ResetAnimation();
    void NeedMoreGold();
    engine::Routine LevelUpRoutine();

    // IsLevelingUp depends on this ID, so whoever starts LevelUpRoutine has to store the result
    // here.
    engine::RoutineId m_LevelUpCoroutine{};
    engine::Delegate<void(int)> m_onRefresh;
    engine::Delegate<void()> m_onMoney;
};

}  // namespace client
