/*
 * Shows the skills of the reference table in a scroll list, with a detail pane for the selected
 * one, and sends requests to buy, equip or upgrade it. Opening the popup subscribes to the network
 * delegates, then sorts the rows, fills the slots and selects the equipped skill. A click on a
 * slot leads back into the panel's SetSkillInfo, which sets the selected id and the upgrade cost
 * that the buttons use later. The buttons change nothing themselves: the view is rebuilt when a
 * refresh event arrives. An upgrade refresh also starts a coroutine that reveals the new level's
 * dot, and any later change of selection cancels it. The template builder and the two Awake
 * methods are tied together by child names and paths.
 */
#include "client/screens/PanelPopupSkill.h"

#include <algorithm>

#include "client/content/AssetLoaderImage.h"
#include "client/content/CReferenceManager.h"
#include "client/content/DataManager.h"
#include "client/content/ResourceManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/LobbyMenuAudio.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
using Osvek::NetworkCommon::CSkillInfo;
using Osvek::NetworkCommon::ECostType;
using VRAX::ReferenceTable::CRefSkill;

// Block colours for BuildTemplate, each channel from 0 to 1. kWhite is the exception: it colours
// the name of an owned skill at run time.
constexpr engine::Color kItem{0.2f, 0.3f, 0.55f, 1};
constexpr engine::Color kBuy{0.95f, 0.6f, 0.1f, 1};
constexpr engine::Color kEquip{0.25f, 0.8f, 0.3f, 1};
constexpr engine::Color kUpgrade{0.3f, 0.75f, 0.95f, 1};
constexpr engine::Color kMark{0.95f, 0.85f, 0.2f, 1};
constexpr engine::Color kDot{0.46f, 0.98f, 0.99f, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};

// A null result covers two cases, no equip manager and a skill the manager has no entry for.
// Callers read both as "not owned", so the popup still opens with everything locked when the
// manager is absent.
const CSkillInfo* Owned(std::int32_t id) {
    const EquipItemManager* equip = EquipItemManager::Instance();
    return equip ? equip->GetSkillInfo(id) : nullptr;
}

std::shared_ptr<const engine::Texture> SkillIcon(const CRefSkill& row) {
    return VRAXAssets::AssetLoaderImage::TextureOf(
        VRAXAssets::ResourceManager::GetSkillIcon(row.IconAsset.value_or("")));
}

// The table can mark an absent term with "0" as well as with an empty or missing value, so all
// three count as no text.
bool HasText(const std::optional<std::string>& term) {
    return term && !term->empty() && *term != "0";
}

}  // namespace

// ---- One item.

void UISkillPopupSlot::Awake() {
    // The paths must match the children that BuildTemplate creates under Item. The click handler
    // reads SkillID when the click happens, not when it is set up, so a slot that InitSlot has
    // rebound to another skill reports the new id without a new handler.
    engine::GameObject& go = *GetGameObject();
    m_textureSkillIcon = menu::Find<ui::UITexture>(go, "Icon");
    m_labelSkillName = menu::Find<ui::UILabel>(go, "Name");
    m_objSelect = menu::FindObject(go, "Select");
    m_objlock = menu::FindObject(go, "Lock");
    m_objUsed = menu::FindObject(go, "Used");
    m_objLeft = menu::FindObject(go, "Left");
    m_objRight = menu::FindObject(go, "Right");
    // The animation is optional, so InitSlot and OnEquipAni check for it before use.
    m_aniUsed = go.GetComponent<engine::Animation>();
    m_objTypeParent = menu::FindObject(go, "Type");
    m_objPassive = menu::FindObject(go, "Type/Passive");
    m_objActive = menu::FindObject(go, "Type/Active");
    GOU::SafeSetClickEvent(&go, [this](engine::GameObject*) {
        if (m_ClickFunction) m_ClickFunction(SkillID, false);
    });
}

// Copies no field: references taken from the source would point at the source's children. Awake
// has to find them again in the new object, and InitSlot supplies the skill and callback.
std::unique_ptr<engine::Component> UISkillPopupSlot::Clone() const {
    return std::make_unique<UISkillPopupSlot>();
}

// Can be called repeatedly on the same slot, which is how the list reuses its objects. With a null
// row the skill id and its visuals stay as they were, but the callback and the Left and Right
// marks are still updated.
void UISkillPopupSlot::InitSlot(const CRefSkill* row, std::function<void(std::int32_t, bool)> callback,
                                int index, int count) {
    m_ClickFunction = std::move(callback);
    if (row) {
        SkillID = row->ID;
        GOU::SafeMainTexture(m_textureSkillIcon.Get(), SkillIcon(*row));
        GOU::SafeText(m_labelSkillName.Get(), LocalizeUtility::Localize(row->Name.value_or("")));
        // Sorting may have given this slot a different skill, so an old selection mark must go.
        // SetSkillInfo sets it again on the slot that now holds the selected id.
        GOU::SafeSetActive(m_objSelect, false);
        const CSkillInfo* owned = Owned(row->ID);
        GOU::SafeSetActive(m_objlock, owned == nullptr);
        GOU::SafeSetActive(m_objUsed, owned && owned->Equipped);
        GOU::SafeColor(m_labelSkillName.Get(), owned ? kWhite : UIUtility::HexColor("#647E91"));
        // UseType 1 is active and 2 is passive. For any other value the whole Type object is
        // hidden.
        GOU::SafeSetActive(m_objTypeParent, row->UseType == 1 || row->UseType == 2);
        GOU::SafeSetActive(m_objActive, row->UseType == 1);
        GOU::SafeSetActive(m_objPassive, row->UseType == 2);
    }
    if (engine::Animation* ani = m_aniUsed.Get()) ani->Sample();
    // Left is hidden on the first row and Right on the last. With count 3, index 2 gives 3 < 3, so
    // Right is off; a single row shows neither.
    GOU::SafeSetActive(m_objLeft, index != 0);
    GOU::SafeSetActive(m_objRight, index + 1 < count);
}

void UISkillPopupSlot::SetSelect(bool isSelect) {
    GOU::SafeSetActive(m_objSelect, isSelect);
}

void UISkillPopupSlot::OnEquipAni() {
    if (engine::Animation* ani = m_aniUsed.Get()) ani->Play();
}

// ---- The shop.

void PanelPopupSkill::Awake() {
    // Every path here must match a name in BuildTemplate; renaming a child means changing both
    // places.
    engine::GameObject& go = *GetGameObject();
    const auto obj = [&go](std::string_view path) {
        return engine::Ref<engine::GameObject>(menu::FindObject(go, path));
    };
    m_btnClose = obj("BtnClose");
    m_labelGold = menu::Find<ui::UILabel>(go, "Gold");
    m_ScrollView = menu::Find<ui::UIScrollView>(go, "List");
    m_Grid = menu::Find<MenuGrid>(go, "List/Grid");
    m_ScrollContents = obj("List/Grid/Item");
    m_objTypeParent = obj("Detail/Type"), m_objPassive = obj("Detail/Type/Passive"),
    m_objActive = obj("Detail/Type/Active");
    m_textureSkillIcon = menu::Find<ui::UITexture>(go, "Detail/Icon");
    m_labelSkillName = menu::Find<ui::UILabel>(go, "Detail/Name");
    m_labelSkillInfo = menu::Find<ui::UILabel>(go, "Detail/Info");
    m_labelSkillPrize = menu::Find<ui::UILabel>(go, "Detail/BtnBuy/Label");
    m_sprSkillPrizeIcon = menu::Find<ui::UISprite>(go, "Detail/BtnBuy/Currency");
    m_labelSkillLevel = menu::Find<ui::UILabel>(go, "Detail/Level");
    m_sprSkillUpgradePrizeIcon = menu::Find<ui::UISprite>(go, "Detail/BtnUpgrade/Currency");
    m_labelSkillUpgradePrize = menu::Find<ui::UILabel>(go, "Detail/BtnUpgrade/Label");
    m_btnBuy = obj("Detail/BtnBuy"), m_btnEquip = obj("Detail/BtnEquip"), m_btnUsed = obj("Detail/Used");
    m_objLock = obj("Detail/Lock"), m_objMaxLevel = obj("Detail/MaxLevel"),
    m_btnUpgrade = obj("Detail/BtnUpgrade");
    // The two lists run in parallel: entry i of each is the frame and the dot for level i + 1. All
    // kMaxLevels frames are collected once, and SetSkillInfo hides those above the skill's own
    // maximum.
    for (int i = 0; i < kMaxLevels; ++i) {
        m_objLevelSlot.push_back(obj("Detail/Levels/Frame" + std::to_string(i)));
        m_objLevel.push_back(obj("Detail/Levels/Frame" + std::to_string(i) + "/Dot"));
    }
    m_objTypeTextPassive = obj("Detail/PassiveText"), m_objTypeTextActive = obj("Detail/ActiveText");
    m_labelTypeTextPassive = menu::Find<ui::UILabel>(go, "Detail/PassiveText");
    m_labelTypeTextActive = menu::Find<ui::UILabel>(go, "Detail/ActiveText");
    for (const auto& button : {m_btnBuy, m_btnEquip, m_btnUpgrade, m_btnClose})
        GOU::SafeSetClickEvent(button.Get(), [this](engine::GameObject* b) { OnClickFunction(b); });
    if (m_ScrollContents) {
        // The template item doubles as the first slot, so row 0 uses it directly and copies are
        // made only from row 1 on. It stays hidden until SetScrollContents activates it.
        if (auto* slot = m_ScrollContents->GetComponent<UISkillPopupSlot>()) m_SlotList.emplace_back(slot);
        m_ScrollContents->SetActive(false);
    }
    // Kept as members so that OnOut can pass Remove the same delegates that OnIn passed to Add.
    // Both capture this, so they must not stay registered beyond the panel's life.
    m_onRefresh = [this](int type) { OnRefresh(type); };
    m_onMoney = [this] { SetMoney(); };
}

void PanelPopupSkill::OnIn(bool /*isFirstCall*/) {
    if (RunNetworkManager* net = RunNetworkManager::Instance()) {
        net->OnSkillRefreshEventDelegate.Add(m_onRefresh);
        net->OnNotifyMoneyInfoEventDelegate.Add(m_onMoney);
    }
    // Zero means that nothing is selected, and the equip and upgrade buttons then do nothing. If
    // no skill is equipped, it stays zero until a slot is clicked.
    m_SelectSkillID = 0;
    ResetAnimation();
    SetMoney();
    SetScrollContents(false, eRefreshType::None);
}

void PanelPopupSkill::OnOut(bool /*isCloseAll*/) {
    if (RunNetworkManager* net = RunNetworkManager::Instance()) {
        net->OnSkillRefreshEventDelegate.Remove(m_onRefresh);
        net->OnNotifyMoneyInfoEventDelegate.Remove(m_onMoney);
    }
}

void PanelPopupSkill::SetMoney() {
    GOU::SafeText(m_labelGold.Get(), UIUtility::GetNumberChange(AccountManager::Instance()->Gold()));
}

// Cancels a running level-up first, because the routine would otherwise go on to light a dot for a
// skill that may no longer be shown. Then it rewinds the clips to their first frame. It also hides
// both type marks, so SetSkillInfo has to call this before setting them.
void PanelPopupSkill::ResetAnimation() {
    UtilCoroutine::ClearCoroutine(m_LevelUpCoroutine, this);
    if (engine::Animation* ani = m_aniLevelUP.Get(); ani && m_aniclipLevelUP)
        ani->SampleAt(m_aniclipLevelUP->name, 0);
    for (const auto& step : m_aniLevelSlot)
        if (engine::Animation* ani = step.Get()) {
            ani->Stop();
            if (m_aniclipLevelSlot) ani->SampleAt(m_aniclipLevelSlot->name, 0);
        }
    GOU::SafeSetActive(m_objPassive, false);
    GOU::SafeSetActive(m_objActive, false);
}

// Rebuilds the list from the table, reusing slots by position. With isRefresh the current
// selection is kept and shown again; without it the equipped skill, if there is one, becomes the
// selection.
void PanelPopupSkill::SetScrollContents(bool isRefresh, eRefreshType refreshType) {
    if (!m_Grid || !m_ScrollContents) return;
    std::vector<std::shared_ptr<const CRefSkill>> rows;
    for (const auto& [id, row] : VRAX::ReferenceTable::CReferenceManager::Instance().GetRefSkills())
        if (row) rows.push_back(row);
    // The equipped skill comes first, then the other owned ones, then the rest, each group by
    // Order. For example, A owned with Order 3, B equipped with Order 5 and C not owned with Order
    // 1 sort as B, A, C. The stable sort keeps table order between rows with equal Order, so they
    // don't swap places on a refresh.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        const CSkillInfo* ia = Owned(a->ID);
        const CSkillInfo* ib = Owned(b->ID);
        if (ia && ib) {
            if (ia->Equipped != ib->Equipped) return ia->Equipped;
            return a->Order < b->Order;
        }
        if ((ia != nullptr) != (ib != nullptr)) return ia != nullptr;
        return a->Order < b->Order;
    });
    const CSkillInfo* equipped =
        EquipItemManager::Instance() ? EquipItemManager::Instance()->GetEquipSkillInfo() : nullptr;
    const int count = static_cast<int>(rows.size());
    for (int i = 0; i < count; ++i) {
        // Slots are created only when there are more rows than before. If creation fails the loop
        // ends, and the rows already placed remain usable.
        if (i >= static_cast<int>(m_SlotList.size())) {
            auto* slot =
                UIUtility::CreateObject<UISkillPopupSlot>(m_ScrollContents.Get(), m_Grid->GetTransform());
            if (!slot) break;
            m_SlotList.emplace_back(slot);
        }
        UISkillPopupSlot* slot = m_SlotList[static_cast<std::size_t>(i)].Get();
        if (!slot) continue;
        // The zero padding makes the names sort as text in row order up to index 99: row 7 becomes
        // "07_Slot", ahead of "10_Slot".
        slot->GetGameObject()->SetName(Utility::SafeStringFormat("{0:00}_Slot", i));
        slot->GetGameObject()->SetActive(true);
        slot->InitSlot(
            rows[static_cast<std::size_t>(i)].get(),
            [this](std::int32_t id, bool isUpgrade) { SetSkillInfo(id, isUpgrade); }, i, count);
        // Plays only on the slot whose skill is now equipped, and only for an equip refresh. It
        // must follow InitSlot, which sets the SkillID compared here.
        if (refreshType == eRefreshType::Equip && equipped && slot->SkillID == equipped->SkillID)
            slot->OnEquipAni();
    }
    // Surplus slots are hidden, not destroyed, and they keep their old SkillID. That is why
    // SetSkillInfo tests ActiveSelf before it marks a slot as selected.
    for (std::size_t i = static_cast<std::size_t>(std::max(count, 0)); i < m_SlotList.size(); ++i)
        if (m_SlotList[i]) m_SlotList[i]->GetGameObject()->SetActive(false);
    if (isRefresh)
        SetSkillInfo(m_SelectSkillID, refreshType == eRefreshType::Upgrade);
    else if (equipped)
        SetSkillInfo(equipped->SkillID, false);
    // Layout comes last, once it is settled which slots are active.
    m_Grid->SetEnabled(true);
    m_Grid->Reposition();
}

// Makes skillID the selection and fills the detail pane from its table row and ownership.
// isUpgrade means the level has just risen, so the newest dot is held back for LevelUpRoutine. An
// id without a row still becomes the selection, but the pane keeps its contents.
void PanelPopupSkill::SetSkillInfo(std::int32_t skillID, bool isUpgrade) {
    ResetAnimation();
    // The old mark has to be cleared while m_SelectSkillID still holds the old id. Selecting the
    // same skill again turns its mark off and back on.
    for (const auto& slot : m_SlotList)
        if (slot && slot->SkillID == m_SelectSkillID) slot->SetSelect(false);
    m_SelectSkillID = skillID;
    for (const auto& slot : m_SlotList)
        if (slot && slot->SkillID == skillID && slot->GetGameObject()->ActiveSelf()) slot->SetSelect(true);
    const auto row = DataManager::Instance().GetSkillRef(skillID);
    if (!row) return;
    GOU::SafeMainTexture(m_textureSkillIcon.Get(), SkillIcon(*row));
    GOU::SafeText(m_labelSkillName.Get(), LocalizeUtility::Localize(row->Name.value_or("")));
    GOU::SafeText(m_labelSkillInfo.Get(), LocalizeUtility::Localize(row->Desc.value_or("")));
    // A skill that is not owned is previewed at level 1, so it shows one dot and the text "1" over
    // the maximum.
    int dots = 1;
    if (const CSkillInfo* owned = Owned(skillID)) {
        GOU::SafeColor(m_labelSkillName.Get(), kWhite);
        GOU::SafeSetActive(m_btnBuy, false);
        GOU::SafeSetActive(m_objLock, false);
        m_IsEqiup = owned->Equipped;
        GOU::SafeSetActive(m_btnEquip, !owned->Equipped);
        GOU::SafeSetActive(m_btnUsed, owned->Equipped);
        GOU::SafeText(m_labelSkillLevel.Get(),
                      Utility::SafeStringFormat("{0}[76FBFD]/{1}[-]", static_cast<int>(owned->Level),
                                                static_cast<int>(row->MaxLevel)));
        const bool canLevel = owned->Level < row->MaxLevel;
        GOU::SafeSetActive(m_btnUpgrade, canLevel);
        GOU::SafeSetActive(m_objMaxLevel, !canLevel);
        // The owned data already holds the new level here. After an upgrade from 2 to 3, dots is
        // 2, so indexes 0 and 1 are lit and LevelUpRoutine lights index 2 later.
        dots = owned->Level - (isUpgrade ? 1 : 0);
        // The price belongs to the level being bought, hence Level + 1: at level 3 the row for
        // level 4 is read. Type and value are stored because OnClickFunction checks them when the
        // upgrade button is pressed.
        if (canLevel)
            if (auto next =
                    DataManager::Instance().GetSkillLevelGroupRef(row->SkillLevelGroup, owned->Level + 1)) {
                m_UpgradeCostType = static_cast<ECostType>(next->CostType);
                m_UpgradeCostValue = next->CostValue;
                GOU::SafeText(m_labelSkillUpgradePrize.Get(), UIUtility::GetNumberChange(next->CostValue));
                if (m_UpgradeCostType == ECostType::Diamond)
                    GOU::SafeSpriteName(m_sprSkillUpgradePrizeIcon.Get(), "IconDiamond");
                if (m_UpgradeCostType == ECostType::Gold)
                    GOU::SafeSpriteName(m_sprSkillUpgradePrizeIcon.Get(), "IconCoin");
            }
    } else {
        GOU::SafeText(m_labelSkillLevel.Get(),
                      Utility::SafeStringFormat("{0}[76FBFD]/{1}[-]", 1, static_cast<int>(row->MaxLevel)));
        GOU::SafeColor(m_labelSkillName.Get(), UIUtility::HexColor("#647E91"));
        GOU::SafeText(m_labelSkillPrize.Get(), std::to_string(row->CostValue));
        if (row->CostType == static_cast<std::uint8_t>(ECostType::Gold))
            GOU::SafeSpriteName(m_sprSkillPrizeIcon.Get(), "IconCoin");
        if (row->CostType == static_cast<std::uint8_t>(ECostType::Diamond))
            GOU::SafeSpriteName(m_sprSkillPrizeIcon.Get(), "IconDiamond");
        GOU::SafeSetActive(m_btnBuy, true);
        GOU::SafeSetActive(m_objLock, true);
        for (const auto& o : {m_btnEquip, m_btnUsed, m_btnUpgrade, m_objMaxLevel})
            GOU::SafeSetActive(o, false);
    }
    // A skill with MaxLevel 3 shows frames 0 to 2. The dots sit inside the frames, so they vanish
    // with them.
    for (std::size_t i = 0; i < m_objLevelSlot.size(); ++i)
        GOU::SafeSetActive(m_objLevelSlot[i], static_cast<int>(i) < row->MaxLevel);
    for (std::size_t i = 0; i < m_objLevel.size(); ++i)
        GOU::SafeSetActive(m_objLevel[i], static_cast<int>(i) < dots);
    const bool active = row->UseType == 1, passive = row->UseType == 2;
    GOU::SafeSetActive(m_objTypeParent, active || passive);
    GOU::SafeSetActive(m_objActive, active);
    GOU::SafeSetActive(m_objPassive, passive);
    // True only when AddDesc holds a value, which is what makes the dereference below valid. It
    // also requires a known use type, so the choice between the two labels is never made for a
    // skill that is neither active nor passive.
    const bool text = (active || passive) && HasText(row->AddDesc);
    GOU::SafeSetActive(m_objTypeTextActive, active && text);
    GOU::SafeSetActive(m_objTypeTextPassive, passive && text);
    if (text)
        GOU::SafeText((active ? m_labelTypeTextActive : m_labelTypeTextPassive).Get(),
                      LocalizeUtility::Localize(*row->AddDesc));
}

void PanelPopupSkill::NeedMoreGold() {
    if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance())
        manager->OpenFadeOutTextCommon(LocalizeUtility::Localize("NeedMoreGold"), eMsgType::None, 2.0f);
}

// Tells the buttons apart by object identity. Buying, equipping and upgrading only send a request;
// ownership, level and gold on screen change when the matching network event arrives. A cost that
// the account can't meet is stopped here with a message, and no request goes out.
void PanelPopupSkill::OnClickFunction(engine::GameObject* button) {
    RunNetworkManager* net = RunNetworkManager::Instance();
    const AccountManager* account = AccountManager::Instance();
    if (button == m_btnBuy.Get()) {
        const auto row = DataManager::Instance().GetSkillRef(m_SelectSkillID);
        if (!row) return;
        if (account->CostCheck(static_cast<ECostType>(row->CostType), row->CostValue)) {
            if (net) net->SendBuySkillReq(row->ID);
        } else {
            NeedMoreGold();
        }
    } else if (button == m_btnEquip.Get()) {
        // m_IsEqiup was set by SetSkillInfo when the owned skill was shown, so a skill already
        // equipped is not requested again.
        if (m_SelectSkillID == 0 || m_IsEqiup) return;
        if (net) net->SendEquipSkillReq(m_SelectSkillID);
    } else if (button == m_btnUpgrade.Get()) {
        if (m_SelectSkillID == 0) return;
        if (account->CostCheck(m_UpgradeCostType, m_UpgradeCostValue)) {
            if (net) net->SendLevelUpSkillReq(m_SelectSkillID);
        } else {
            NeedMoreGold();
        }
    } else if (button == m_btnClose.Get()) {
        OutNow(false);
    }
}

// The list is rebuilt before the routine starts, and this order matters: the rebuild goes through
// SetSkillInfo and ResetAnimation, which would cancel a routine started earlier. Refreshes other
// than an upgrade end after the rebuild.
void PanelPopupSkill::OnRefresh(int refreshType) {
    const auto type = static_cast<eRefreshType>(refreshType);
    SetScrollContents(true, type);
    if (type != eRefreshType::Upgrade) return;
    UtilCoroutine::PlayCoroutine(m_LevelUpCoroutine, LevelUpRoutine(), this);
    ILobbyMenuAudio::Get().PlaySound(CommonDefine::UISoundType::Outgame_SkillLevelup, false);
}

// Plays the level-up clip, then reveals the dot that SetSkillInfo held back. Without the animation
// or its clip there is no wait and the dot lights at once, so the pane still ends up showing the
// right level.
engine::Routine PanelPopupSkill::LevelUpRoutine() {
    if (engine::Animation* ani = m_aniLevelUP.Get(); ani && m_aniclipLevelUP) {
        ani->Play(m_aniclipLevelUP->name);
        // Resumes a quarter of a second before the clip ends, so the dot appears during its tail:
        // a clip of 1 second waits 0.75.
        co_await engine::WaitForSeconds(m_aniclipLevelUP->length - 0.25f);
    }
    // Looked up only after the wait, since a pointer taken before it could be out of date by now.
    const CSkillInfo* owned = Owned(m_SelectSkillID);
    if (!owned) co_return;
    const int level = owned->Level;
    // Levels count from 1 and the list from 0, so level 3 lights index 2. The bounds check covers
    // a level beyond the frames that were built.
    if (level >= 1 && static_cast<int>(m_objLevel.size()) >= level)
        GOU::SafeSetActive(m_objLevel[static_cast<std::size_t>(level - 1)], true);
    // The step animations belong to the gaps between levels, so the first one goes with reaching
    // level 2: level 2 plays entry 0, level 3 entry 1, and level 1 has none.
    if (!m_aniLevelSlot.empty() && m_aniclipLevelSlot && level >= 2 &&
        level - 2 < static_cast<int>(m_aniLevelSlot.size()))
        if (engine::Animation* step = m_aniLevelSlot[static_cast<std::size_t>(level - 2)].Get())
            step->Play(m_aniclipLevelSlot->name);
}

// Builds the object tree that both Awake methods search by path. Objects that are switched at run
// time are plain parents with the drawn box as a child, so toggling the parent shows or hides the
// box.
void PanelPopupSkill::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 10);
    menu::Box(root, "Background", {0, 0, 0}, 800, 560, 0, engine::Color(0.08f, 0.08f, 0.12f, 1));
    menu::Button(root, "BtnClose", {370, 250, 0}, 50, 40, 2, engine::Color(0.85f, 0.2f, 0.2f, 1), "X");
    ui::build::Label(root, "Gold", {250, 250, 0}, 160, 30, 2);
    engine::GameObject* list = ui::build::Child(root, "List", {-250, 200, 0});
    ui::build::Panel(*list, 11);
    list->AddComponent<ui::UIScrollView>();
    engine::GameObject* grid = ui::build::Child(*list, "Grid");
    grid->AddComponent<MenuGrid>()->cellHeight = 70;
    engine::GameObject* item = ui::build::Child(*grid, "Item");
    menu::Box(*item, "Back", {0, 0, 0}, 260, 64, 1, kItem);
    ui::build::Collider(*item, 260, 64);
    auto* icon = ui::build::Child(*item, "Icon", {-100, 0, 0})->AddComponent<ui::UITexture>();
    icon->width = icon->height = 48;
    icon->depth = 2;
    ui::build::Label(*item, "Name", {20, 0, 0}, 160, 30, 3);
    menu::Box(*ui::build::Child(*item, "Select"), "Mark", {-127, 0, 0}, 6, 60, 3, kMark);
    menu::Box(*ui::build::Child(*item, "Lock"), "Mark", {110, 0, 0}, 20, 20, 3,
              engine::Color(0.4f, 0.4f, 0.4f, 1));
    menu::Box(*ui::build::Child(*item, "Used"), "Mark", {110, 0, 0}, 20, 20, 3, kEquip);
    ui::build::Child(*item, "Left");
    ui::build::Child(*item, "Right");
    engine::GameObject* itemType = ui::build::Child(*item, "Type");
    ui::build::Child(*itemType, "Passive");
    ui::build::Child(*itemType, "Active");
    // Added after the item's children, so that they exist whenever its Awake looks for them. The
    // panel component at the end follows the same rule for the whole tree.
    item->AddComponent<UISkillPopupSlot>();
    engine::GameObject* detail = ui::build::Child(root, "Detail", {150, 0, 0});
    auto* detailIcon = ui::build::Child(*detail, "Icon", {-150, 150, 0})->AddComponent<ui::UITexture>();
    detailIcon->width = detailIcon->height = 80;
    ui::build::Label(*detail, "Name", {50, 170, 0}, 260, 30, 2);
    ui::build::Label(*detail, "Info", {50, 120, 0}, 360, 60, 2);
    ui::build::Label(*detail, "Level", {-150, 70, 0}, 120, 30, 2);
    engine::GameObject* levels = ui::build::Child(*detail, "Levels", {-60, 70, 0});
    // Frames are 24 wide and 30 apart, which leaves a gap of 6; frame 4 sits at x 120.
    for (int i = 0; i < kMaxLevels; ++i) {
        engine::GameObject* frame =
            ui::build::Child(*levels, "Frame" + std::to_string(i), {static_cast<float>(i) * 30, 0, 0});
        menu::Box(*frame, "Back", {0, 0, 0}, 24, 24, 2, engine::Color(0.3f, 0.3f, 0.35f, 1));
        menu::Box(*ui::build::Child(*frame, "Dot"), "Fill", {0, 0, 0}, 16, 16, 3, kDot);
    }
    engine::GameObject* type = ui::build::Child(*detail, "Type", {150, 70, 0});
    menu::Box(*ui::build::Child(*type, "Passive"), "Mark", {0, 0, 0}, 60, 24, 2,
              engine::Color(0.6f, 0.4f, 0.9f, 1));
    menu::Box(*ui::build::Child(*type, "Active"), "Mark", {0, 0, 0}, 60, 24, 2,
              engine::Color(0.9f, 0.4f, 0.4f, 1));
    // Both texts share one position, as SetSkillInfo shows at most one of them.
    ui::build::Label(*detail, "PassiveText", {50, 20, 0}, 360, 30, 2);
    ui::build::Label(*detail, "ActiveText", {50, 20, 0}, 360, 30, 2);
    // Buy, upgrade and the MaxLevel box below occupy the same spot. SetSkillInfo shows just one:
    // buy when the skill is not owned, upgrade while a level is left, MaxLevel otherwise. Equip
    // and Used share a spot in the same way.
    for (const auto& [name, color] : {std::pair{"BtnBuy", kBuy}, std::pair{"BtnUpgrade", kUpgrade}}) {
        engine::GameObject* button = menu::Button(*detail, name, {-60, -180, 0}, 200, 56, 2, color);
        ui::build::Sprite(*button, "Currency", {-70, 0, 0}, 30, 30, 3);
    }
    menu::Button(*detail, "BtnEquip", {150, -180, 0}, 180, 56, 2, kEquip, "Equip");
    menu::Box(*ui::build::Child(*detail, "Used"), "Mark", {150, -180, 0}, 180, 56, 2,
              engine::Color(0.4f, 0.4f, 0.4f, 1));
    menu::Box(*ui::build::Child(*detail, "Lock"), "Mark", {-150, 150, 0}, 30, 30, 3,
              engine::Color(0.4f, 0.4f, 0.4f, 1));
    menu::Box(*ui::build::Child(*detail, "MaxLevel"), "Mark", {-60, -180, 0}, 200, 56, 2, kMark);
    root.AddComponent<PanelPopupSkill>();
}

}  // namespace client
