/*
 * Builds the framework's own panels as object trees and registers the builder functions by
 * resource path. Each builder adds a panel, the component that runs it, then the sprites, labels
 * and buttons, and stores in the component's fields those that it drives later. The popups' click
 * handlers compare the clicked object with these fields, so a button left unassigned would do
 * nothing. The integer after each size rises from the backing at 0 and the frame at 1 to labels at
 * 3 and buttons at 4.
 */
#include "client/foundation/ui/FoundationTemplates.h"

#include "client/foundation/ui/NoticePopups.h"
#include "client/foundation/ui/PanelPopupCommon.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "platform/engine/Resources.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

namespace build = ui::build;
using engine::GameObject;

// The size of the backing and its collider; the touch overlay uses four times each side, 5120 by
// 2880.
constexpr int kScreenW = 1280, kScreenH = 720;

// The popup's kit panel at depth 2 (its list panels would sit above it), a backing that swallows
// touches, a frame, and the label of the message.
void PopupFrame(GameObject& root, int frameW, int frameH) {
    build::Panel(root, 2);
    // The collider goes on the backing sprite's own object and has the same size, so the area that
    // takes touches is the area that is dimmed.
    build::Collider(*build::Sprite(root, "Backing", {}, kScreenW, kScreenH, 0, "Dim")->GetGameObject(),
                    kScreenW, kScreenH);
    build::Sprite(root, "Frame", {}, frameW, frameH, 1, "PopupFrame");
}

// Needs a button with a direct or findable child named Label that carries a UILabel; the chain
// dereferences each step without a check, so use it only on what build::Button returns.
ui::UILabel* ButtonLabel(GameObject* button) {
    return button->GetTransform()->Find("Label")->GetGameObject()->GetComponent<ui::UILabel>();
}

void BuildTouchDefence(GameObject& root) {
    build::Panel(root, 0);
    auto* overlay = root.AddComponent<UserTouchDefence>();
    // The collider is an object apart from the black sprite, and the overlay holds both, so
    // touches can be blocked with or without the darkening.
    GameObject* collider =
        build::Sprite(root, "Collider", {}, kScreenW * 4, kScreenH * 4, 0)->GetGameObject();
    build::Collider(*collider, kScreenW * 4, kScreenH * 4);
    ui::UISprite* black = build::Sprite(root, "BlackBack", {}, kScreenW * 4, kScreenH * 4, 1, "Black");
    // Black at 0.6 opacity, so the screen beneath still shows through.
    black->color = {0, 0, 0, 0.6f};
    overlay->m_goCollider = collider;
    overlay->m_blackBack = black->GetGameObject();
    overlay->m_loadingIcon =
        build::Sprite(root, "LoadingIcon", {}, 96, 96, 2, "LoadingIcon")->GetGameObject();
    overlay->m_labelDesc = build::Label(root, "LoadingDesc", {0, -90, 0}, 600, 40, 3);
}

void BuildCommon(GameObject& root) {
    PopupFrame(root, 720, 420);
    auto* popup = root.AddComponent<PanelPopupCommon>();
    popup->m_TitleLabel = build::Label(root, "Title", {0, 160, 0}, 600, 50, 3);
    popup->m_NoticeLabel = build::Label(root, "Notice", {0, 30, 0}, 640, 200, 3);
    popup->m_btnClose = build::Button(root, "BtnClose", {320, 170, 0}, 60, 60, 4, "BtnClose");
    // The centre OK, centre cancel and Discord buttons share one position, so at most one of them
    // should be active at a time. The right OK and left cancel form the pair: their positions are
    // 260 apart and each is 220 wide, which leaves a gap of 40.
    GameObject* centerOk = build::Button(root, "BtnCenterOk", {0, -150, 0}, 220, 70, 4, "BtnYellow");
    GameObject* rightOk = build::Button(root, "BtnRightOk", {130, -150, 0}, 220, 70, 4, "BtnYellow");
    GameObject* leftCancel = build::Button(root, "BtnLeftCancel", {-130, -150, 0}, 220, 70, 4, "BtnGrey");
    GameObject* centerCancel = build::Button(root, "BtnCenterCancel", {0, -150, 0}, 220, 70, 4, "BtnGrey");
    popup->m_CenterDiscordBtn =
        build::Button(root, "BtnCenterDiscord", {0, -150, 0}, 220, 70, 4, "BtnDiscord");
    popup->m_CenterOkBtn = centerOk;
    popup->m_RightOkBtn = rightOk;
    popup->m_LeftCancel = leftCancel;
    popup->m_CenterCancelBtn = centerCancel;
    // The order is part of the contract with the popup: OK texts are centre then right, cancel
    // texts are left then centre. Swapping two entries would put a caption on the wrong button.
    popup->m_ButtonText = {ButtonLabel(centerOk), ButtonLabel(rightOk)};
    popup->m_ButtonCancelText = {ButtonLabel(leftCancel), ButtonLabel(centerCancel)};
}

void BuildFadeOut(GameObject& root) {
    build::Panel(root, 2);
    auto* popup = root.AddComponent<PanelPopupCommonFadeOut>();
    // Order matters: SetCommonText shows element 0 for the None type and element 1 for Success.
    // Both lie at the same place, so only one should be visible.
    popup->m_objBack = {
        build::Sprite(root, "BackNone", {}, 700, 90, 0, "ToastBack")->GetGameObject(),
        build::Sprite(root, "BackSuccess", {}, 700, 90, 0, "ToastBackSuccess")->GetGameObject()};
    popup->m_LabelTextInfo = build::Label(root, "TextInfo", {}, 660, 70, 2);
    popup->m_BtnClose = build::Button(root, "BtnClose", {320, 0, 0}, 50, 50, 3, "BtnClose");
}

void BuildCheck(GameObject& root) {
    PopupFrame(root, 720, 420);
    auto* popup = root.AddComponent<PanelPopupCommonCheck>();
    // No field of the popup receives this label, so its text stays what is given here; the same
    // holds for the update popup's notice.
    build::Label(root, "Notice", {0, 30, 0}, 640, 200, 3, "Maintenance");
    popup->buttonOpenURL = build::Button(root, "BtnOpenURL", {-130, -150, 0}, 220, 70, 4, "BtnYellow");
    popup->buttonCancel = build::Button(root, "BtnCancel", {130, -150, 0}, 220, 70, 4, "BtnGrey");
}

void BuildUpdate(GameObject& root) {
    PopupFrame(root, 720, 420);
    auto* popup = root.AddComponent<PanelPopupUpdate>();
    build::Label(root, "Notice", {0, 30, 0}, 640, 200, 3, "Update");
    popup->m_btnExit = build::Button(root, "BtnExit", {-130, -150, 0}, 220, 70, 4, "BtnGrey");
    popup->m_btnMoveMarket = build::Button(root, "BtnMoveMarket", {130, -150, 0}, 220, 70, 4, "BtnYellow");
}

void BuildNoti(GameObject& root) {
    PopupFrame(root, 900, 560);
    auto* popup = root.AddComponent<PanelPopupNoti>();
    // The image is fixed by the template as well; the popup itself only drives the two buttons.
    build::Sprite(root, "NoticeImage", {0, 30, 0}, 860, 420, 2, "Notice");
    popup->m_btnClose = build::Button(root, "BtnClose", {410, 240, 0}, 60, 60, 4, "BtnClose");
    popup->m_btnDetail = build::Button(root, "BtnDetail", {0, -230, 0}, 220, 70, 4, "BtnYellow");
}

}  // namespace

void FoundationTemplates::Register() {
    // The overlay's path comes whole from its manager, while the popups' paths are the prefab
    // folder and a name joined with nothing between, so the folder constant must end with its own
    // separator. Each popup's name equals the class of the component its builder adds.
    engine::Resources::Register(UIPopupPanelManager::kOverlayPath, BuildTouchDefence);
    const std::string folder(PrefabManager::kPrefabFolder);
    engine::Resources::Register(folder + "PanelPopupCommon", BuildCommon);
    engine::Resources::Register(folder + "PanelPopupCommonFadeOut", BuildFadeOut);
    engine::Resources::Register(folder + "PanelPopupCommonCheck", BuildCheck);
    engine::Resources::Register(folder + "PanelPopupUpdate", BuildUpdate);
    engine::Resources::Register(folder + "PanelPopupNoti", BuildNoti);
}

}  // namespace client
