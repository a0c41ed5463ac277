/*
 * Fills the match result panel from the end-of-game packet and builds its widget tree. Awake looks
 * the widgets up by path, so the names and nesting made in BuildTemplate have to agree with those
 * paths. OnIn runs SetResult, which reads the packet afresh and keeps no copy of it in the panel.
 * Gold and diamond icons arrive through a callback, while a skill icon is set on the spot. A click
 * on the close button goes to the match source, which changes the phase; the panel does not close
 * itself.
 */
#include "client/screens/PanelInGameResult.h"

#include <string>

#include "client/content/AssetLoaderImage.h"
#include "client/content/CReferenceManager.h"
#include "client/content/ResourceManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/Utility.h"
#include "client/screens/HudMatchSource.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
using Osvek::NetworkCommon::EItemType;
using UISound = CommonDefine::UISoundType;
using VRAXAssets::AssetEnum;
using VRAXAssets::AssetLoaderImage;
using VRAXAssets::ResourceManager;

// Puts the delivered icon on the widget when both are still there; a default icon counts too.
VRAXAssets::ResourceCallback OnCompleteTexture(const engine::Ref<ui::UITexture>& target) {
    // The lambda captures the Ref and asks it again on delivery, because the widget may have gone
    // between the request and the answer; a raw pointer could dangle by then.
    return VRAXAssets::MakeCallback<bool, const std::string&, AssetEnum, engine::AssetHandle>(
        [target](bool /*isDefault*/, const std::string& /*name*/, AssetEnum /*type*/,
                 const engine::AssetHandle& obj) {
            ui::UITexture* texture = target.Get();
            if (texture && obj) texture->mainTexture = AssetLoaderImage::TextureOf(obj);
        });
}

}  // namespace

void PanelInGameResult::Awake() {
    engine::GameObject& root = *GetGameObject();
    m_btnClose = menu::FindObject(root, "BtnResultClose");
    m_labelKillCount = menu::Find<ui::UILabel>(root, "KillCount");
    m_gridReward = menu::Find<MenuGrid>(root, "Rewards");
    m_objReward_rewardInfo = menu::FindObject(root, "Rewards/Reward");
    m_objReward_rankingPointInfo = menu::FindObject(root, "Rewards/RankingPoint");
    m_labelRewardAmount = menu::Find<ui::UILabel>(root, "Rewards/Reward/Amount");
    m_textureRewardIcon = menu::Find<ui::UITexture>(root, "Rewards/Reward/Icon");
    m_labelRankingPoint = menu::Find<ui::UILabel>(root, "Rewards/RankingPoint/Amount");
    m_objRank1 = menu::FindObject(root, "Rank/Rank1");
    m_objRank2 = menu::FindObject(root, "Rank/Rank2");
    m_objRank3 = menu::FindObject(root, "Rank/Rank3");
    m_objRankNone = menu::FindObject(root, "Rank/RankNone");
    m_labelRank = menu::Find<ui::UILabel>(root, "Rank/Number");
    GOU::SafeSetClickEvent(m_btnClose.Get(), [this](engine::GameObject* button) { OnClickFunction(button); });
}

void PanelInGameResult::OnIn(bool /*isFirstCall*/) {
    SetResult();
}

// The null test matters when the close button was not found: a click without an object would
// otherwise compare equal to the empty m_btnClose and leave the result phase.
void PanelInGameResult::OnClickFunction(engine::GameObject* button) {
    if (button && button == m_btnClose.Get()) IHudMatchSource::Get().MovePhaseMain();
}

void PanelInGameResult::SetResult() {
    IHudMatchSource& match = IHudMatchSource::Get();
    const auto* packet = match.EndGamePacket();
    // Without a packet the widgets keep what they showed before, and no result sound is played.
    if (!packet) return;
    const int rank = packet->Rank;
    GOU::SafeSetActive(m_objRank1.Get(), rank == 1);
    GOU::SafeSetActive(m_objRank2.Get(), rank == 2);
    GOU::SafeSetActive(m_objRank3.Get(), rank == 3);
    // Ranks from 0 upwards light exactly one of the four marks: rank 2 lights Rank2, while ranks 0
    // and 7 both light RankNone. The number label below is written in all these cases.
    GOU::SafeSetActive(m_objRankNone.Get(), rank == 0 || rank > 3);
    GOU::SafeText(m_labelRank.Get(), std::to_string(rank));
    GOU::SafeText(m_labelRankingPoint.Get(), std::to_string(packet->RankPoint));
    GOU::SafeSetActive(m_objReward_rewardInfo.Get(), true);
    // A result of zero or fewer ranking points hides the whole box, so the text already written to
    // its label does not show.
    GOU::SafeSetActive(m_objReward_rankingPointInfo.Get(), packet->RankPoint > 0);
    if (const auto& reward = packet->RewardInfo) {
        switch (reward->ItemType) {
            case EItemType::Gold:
                ResourceManager::GetRewardIcon("IconGold", OnCompleteTexture(m_textureRewardIcon));
                break;
            case EItemType::Diamond:
                ResourceManager::GetRewardIcon("IconDiamond", OnCompleteTexture(m_textureRewardIcon));
                break;
            // A skill has no fixed icon name. Its asset name comes from the reference row for
            // ItemID, and an ID without a row leaves the texture untouched.
            case EItemType::Skill:
                if (ui::UITexture* icon = m_textureRewardIcon.Get())
                    if (const auto skill =
                            VRAX::ReferenceTable::CReferenceManager::Instance().FindRefSkill(reward->ItemID))
                        icon->mainTexture = AssetLoaderImage::TextureOf(
                            ResourceManager::GetSkillIcon(skill->IconAsset.value_or("")));
                break;
            default:
                break;
        }
        GOU::SafeText(m_labelRewardAmount.Get(), Utility::SafeStringFormat("{0}", reward->ItemAmount));
    }
    // Comes after the boxes have been switched on or off, so the grid is laid out with their final
    // states in place.
    if (MenuGrid* grid = m_gridReward.Get()) grid->Reposition();
    // Ranks 1 and 2 have a sound of their own; all others, rank 3 and rank 0 included, share the
    // third one.
    match.PlaySound(rank == 1   ? UISound::Outgame_Result_1st
                    : rank == 2 ? UISound::Outgame_Result_2nd
                                : UISound::Outgame_Result_Other,
                    false);
}

void PanelInGameResult::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 30);
    menu::Box(root, "Background", {0, 0, 0}, 1280, 720, 0, engine::Color(0.05f, 0.07f, 0.12f, 0.85f));
    engine::GameObject* rank = ui::build::Child(root, "Rank", {0, 150, 0});
    // The four marks lie on the same spot with the same size, so at most one may be active at a
    // time. They start inactive and SetResult picks the one to show.
    for (const auto& [name, color] : {std::pair{"Rank1", engine::Color(1.0f, 0.8f, 0.1f, 1)},
                                      std::pair{"Rank2", engine::Color(0.75f, 0.75f, 0.8f, 1)},
                                      std::pair{"Rank3", engine::Color(0.8f, 0.5f, 0.25f, 1)},
                                      std::pair{"RankNone", engine::Color(0.35f, 0.35f, 0.4f, 1)}})
        menu::Box(*rank, name, {0, 0, 0}, 160, 160, 1, color)->GetGameObject()->SetActive(false);
    ui::build::Label(*rank, "Number", {0, 0, 0}, 120, 60, 2);
    ui::build::Label(root, "KillCount", {0, 40, 0}, 200, 30, 2);
    engine::GameObject* rewards = ui::build::Child(root, "Rewards", {-110, -60, 0});
    auto* grid = rewards->AddComponent<MenuGrid>();
    grid->arrangement = MenuGrid::Arrangement::Horizontal;
    // The boxes are 200 wide, so a step of 220 leaves a gap of 20 between them.
    grid->cellWidth = 220;
    for (const char* name : {"Reward", "RankingPoint"}) {
        engine::GameObject* box = ui::build::Child(*rewards, name);
        menu::Box(*box, "Back", {0, 0, 0}, 200, 80, 1, engine::Color(0.15f, 0.2f, 0.3f, 1));
        auto* icon = ui::build::Child(*box, "Icon", {-60, 0, 0})->AddComponent<ui::UITexture>();
        icon->width = 56;
        icon->height = 56;
        icon->depth = 2;
        ui::build::Label(*box, "Amount", {30, 0, 0}, 110, 40, 3);
    }
    menu::Button(root, "BtnResultClose", {0, -260, 0}, 240, 70, 5, engine::Color(0.25f, 0.8f, 0.3f, 1), "OK");
    // The panel component is added last, when the children its Awake looks up already exist.
    root.AddComponent<PanelInGameResult>();
}

}  // namespace client
