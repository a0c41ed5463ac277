#pragma once
// The popups a player reaches during a match: the in-match settings (sound switches, nickname
// display, close and leave), its variant without the nickname switch, and the confirmation that
// leaves the match, worded for a player or a spectator.

#include "client/foundation/ui/UIPopupPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace client {

class PanelPopupIngameSetting : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupIngameSetting";

    engine::Ref<engine::GameObject> btnSFX, objSFXOn, objSFXOff;
    engine::Ref<engine::GameObject> btnBGM, objBGMOn, objBGMOff;
    engine::Ref<engine::GameObject> btnPlayerNick, objNickOn, objNickOff;
    engine::Ref<engine::GameObject> m_btnClose, m_btnExit;
    // Developer buttons of the template: always hidden, and pressing one does nothing.
    engine::Ref<engine::GameObject> btnCheat_AutoAttack, btnCheat_SelfKill, btnCheat_KillOther_All;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override;
    void OnClickFunction(engine::GameObject* button);
    void OnClickCheatBtn(engine::GameObject* /*button*/) {}

    static void BuildTemplate(engine::GameObject& root);
};

// The in-match settings without the nickname switch; nothing in the client opens it.
class PanelPopupIngameCustomSetting : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupIngameCustomSetting";

    engine::Ref<engine::GameObject> btnSFX, objSFXOn, objSFXOff;
    engine::Ref<engine::GameObject> btnBGM, objBGMOn, objBGMOff;
    engine::Ref<engine::GameObject> m_btnClose, m_btnExit;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override;
    void OnClickFunction(engine::GameObject* button);

    static void BuildTemplate(engine::GameObject& root);
};

class PanelPopupExit : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupExit";

    engine::Ref<engine::GameObject> m_btnExit, m_btnStay;
    engine::Ref<engine::GameObject> m_objSpectateExit, m_objPlayGameExit;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnBackButton() override;
    void SetVisiblePlayGame(bool isPlayGame);
    void OnClickFuntion(engine::GameObject* button);

    static void BuildTemplate(engine::GameObject& root);
};

}  // namespace client
