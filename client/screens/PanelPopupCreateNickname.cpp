/*
 * Runs the nickname popup around m_nickName, the last name taken from the input. Each frame
 * OnUpdate compares the label with it, and a changed name goes through Validate and SetErrorText,
 * which set the message and which of two buttons is shown. A click on OK checks the name once
 * more, adds the forbidden-word filter and sends the request, leaving the popup open. The
 * session's nickname event then calls OnChangeResult, which closes it; that subscription lasts
 * from OnIn to OnOut.
 */
#include "client/screens/PanelPopupCreateNickname.h"

#include "client/content/CommonDefine.h"
#include "client/flow/AccountManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/UICustomInput.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/screens/StartupWidgets.h"
#include "client/services/BadWordFilter.h"
#include "platform/bytes/Utf8.h"
#include "platform/ui/UIBuilder.h"

namespace client {

using namespace startup;

namespace {

// Only these six ASCII characters count as blanks. Testing a single byte is sound for UTF-8, as no
// byte of a multi-byte character is below 0x80 and so none can look like a blank.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Control characters (C0, DEL, C1) or a byte sequence that is not UTF-8.
bool HasInvalidCharacter(std::string_view text) {
    // NextCodePoint moves pos past each character it reads, which is what ends the loop; on a
    // failed read the function returns at once and needs no step of its own.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::optional<char32_t> cp = bytes::Utf8::NextCodePoint(text, pos);
        // The space, 0x20, is allowed here, so "a b" passes, while a tab between two letters is
        // invalid.
        if (!cp || *cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F)) return true;
    }
    return false;
}

// Without an account manager the current name is empty, so no non-empty name can count as
// unchanged.
std::string CurrentNickName() {
    const AccountManager* account = AccountManager::Instance_noneCreate();
    return account ? account->NickName() : std::string();
}

}  // namespace

int PanelPopupCreateNickname::CodePointCount(std::string_view text) {
    int count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // An ill-formed byte is stepped over by hand and counts as one, so the loop cannot stall
        // on it. A two-byte letter followed by a digit gives 2, though it is three bytes long.
        if (!bytes::Utf8::NextCodePoint(text, pos)) ++pos;
        ++count;
    }
    return count;
}

PanelPopupCreateNickname::eErrorMsgType PanelPopupCreateNickname::Validate(std::string_view name,
                                                                           std::string_view current) {
    const int length = CodePointCount(name);
    // Too short and too long share one result. With limits of 2 and 10, lengths 1 and 11 both give
    // MinCount. The test for empty holds even if the minimum is configured as 0, and front() and
    // back() below rely on it.
    if (name.empty() || length < CommonDefine::NicknameMinCount || length > CommonDefine::NicknameMaxCount)
        return eErrorMsgType::MinCount;
    if (name == current) return eErrorMsgType::NoChange;
    // Comes before the check for control characters, so a tab at either end is reported as Space
    // and not as Invalid.
    if (IsBlank(name.front()) || IsBlank(name.back())) return eErrorMsgType::Space;
    if (HasInvalidCharacter(name)) return eErrorMsgType::Invalid;
    return eErrorMsgType::None;
}

void PanelPopupCreateNickname::Awake() {
    for (const engine::Ref<engine::GameObject>* button : {&m_BtnOK, &m_BtnClose})
        GameObjectUtility::SafeSetClickEvent(button->Get(),
                                             [this](engine::GameObject* go) { OnClickFuntion(go); });
    if (ui::UIInput* input = m_inputNickName.Get()) input->characterLimit = CommonDefine::NicknameMaxCount;
}

void PanelPopupCreateNickname::OnIn(bool) {
    m_nickName = CurrentNickName();
    if (ui::UIInput* input = m_inputNickName.Get()) {
        // Set again at each opening, so a limit that was configured after Awake still takes
        // effect.
        input->characterLimit = CommonDefine::NicknameMaxCount;
        input->defaultText.clear();
        input->value(m_nickName);
        // OnUpdate takes a label that differs from m_nickName as typing, so both start out with
        // the same text.
        GameObjectUtility::SafeText(input->label.Get(), m_nickName);
    }
    m_ErrorType = eErrorMsgType::NoChange;
    if (RunNetworkManager* session = RunNetworkManager::Instance())
        session->OnNickNameChangeEventDelegate.Add(m_onChangeResult);
}

void PanelPopupCreateNickname::OnOut(bool) {
    // The delegate is a member, so the very object added in OnIn can be removed here; left in
    // place, it would still call a popup that has been closed.
    if (RunNetworkManager* session = RunNetworkManager::Instance())
        session->OnNickNameChangeEventDelegate.Remove(m_onChangeResult);
}

void PanelPopupCreateNickname::OnBackButton() {
    OutNow(false);
}

void PanelPopupCreateNickname::OnUpdate() {
    ui::UIInput* input = m_inputNickName.Get();
    if (!input || !input->label) return;
    // The label only signals a change; the name that is kept comes from the input's value. A
    // BadWord message stays up until the text changes, because this return skips Validate, which
    // never yields BadWord itself.
    if (input->label->text() == m_nickName) return;
    m_nickName = input->value();
    SetErrorText(Validate(m_nickName, CurrentNickName()));
}

void PanelPopupCreateNickname::OnClickFuntion(engine::GameObject* go) {
    if (!go) return;
    if (go == m_BtnClose.Get()) {
        OutNow(false);
        return;
    }
    if (go != m_BtnOK.Get()) return;
    // The account's nickname is read afresh for this check, so a name that has become the current
    // one since it was typed is not sent.
    if (Validate(m_nickName, CurrentNickName()) != eErrorMsgType::None) return;
    if (BadWordFilter::hasBadwordContain(m_nickName)) {
        SetErrorText(eErrorMsgType::BadWord);
        return;
    }
    if (RunNetworkManager* session = RunNetworkManager::Instance())
        session->SendChangeNicknameReq(m_nickName);
}

// The message appears only in the Main phase, but the popup closes in whatever phase the result
// arrives.
void PanelPopupCreateNickname::OnChangeResult() {
    const PhaseManager* phases = PhaseManager::Instance();
    if (phases && phases->CurrentPhase() == PhaseManager::Phase::Main)
        if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance())
            popups->OpenFadeOutTextCommon(LocalizeUtility::Localize("Profile_NicknamePopUp_Success"),
                                          eMsgType::Success, 2.0f);
    OutNow(false);
}

void PanelPopupCreateNickname::SetErrorText(eErrorMsgType type) {
    // Skips the localizing and the widget updates while the result stays the same. A second
    // forbidden name still gets its own text: BadWord hides OK, so a None result has to come
    // between before OK can be clicked again.
    if (type == m_ErrorType) return;
    m_ErrorType = type;
    const int min = CommonDefine::NicknameMinCount;
    const int max = CommonDefine::NicknameMaxCount;
    std::string text;
    switch (type) {
        case eErrorMsgType::None:
            text = LocalizeUtility::LocalizeFormat("Profile_NicknamePopUp_Desc", min, max);
            break;
        case eErrorMsgType::MinCount:
            // This text serves names that are too long as well as too short, hence both limits.
            text = LocalizeUtility::LocalizeFormat("Profile_NicknamePopUp_Err_Long", min, max);
            break;
        case eErrorMsgType::Space:
            text = LocalizeUtility::Localize("Profile_NicknamePopUp_Err_NoCharacter");
            break;
        case eErrorMsgType::Invalid:
            text = LocalizeUtility::Localize("Profile_NicknamePopUp_Err_Invalid");
            break;
        case eErrorMsgType::NoChange:
            text = LocalizeUtility::Localize("Profile_NicknamePopUp_Err_Same");
            break;
        case eErrorMsgType::BadWord:
            text = LocalizeUtility::LocalizeFormat("Profile_NicknamePopUp_Err_BadWord",
                                                   BadWordFilter::TranslateFiltered(m_nickName));
            break;
    }
    GameObjectUtility::SafeText(m_labelError.Get(), std::move(text));
    SetChangeBtn(type == eErrorMsgType::None);
}

void PanelPopupCreateNickname::SetChangeBtn(bool isActive) {
    GameObjectUtility::SafeColor(m_labelError.Get(), isActive ? kEnabledColor : kDisabledColor);
    // The two buttons share one place and are switched in opposition, so the greyed one stands in
    // for OK while the name is not acceptable.
    GameObjectUtility::SafeSetActive(m_BtnOK, isActive);
    GameObjectUtility::SafeSetActive(m_BtnDisible, !isActive);
}

void PanelPopupCreateNickname::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 12);
    Rect(root, "Dim", {}, kScreenWidth, kScreenHeight, 0, colours::kDim);
    Rect(root, "Window", {}, 720, 420, 1, colours::kBackdrop);
    Text(root, "Title", {0, 160, 0}, 600, 50, 2, colours::kLightText, 30)
        ->text(LocalizeUtility::Localize("Profile_NicknamePopUp_Title"));
    auto* popup = root.AddComponent<PanelPopupCreateNickname>();
    ui::UISprite* box = Rect(root, "InputNickName", {0, 60, 0}, 560, 70, 2, colours::kWindow);
    ui::build::Collider(*box->GetGameObject(), 560, 70);
    auto* input = box->GetGameObject()->AddComponent<UICustomInput>();
    // The typed name is shown as typed: markup off.
    input->label = Text(*box->GetGameObject(), "Label", {}, 520, 50, 3, colours::kText, 28, false);
    input->activeTextColor = colours::kText;
    popup->m_inputNickName = input;
    // Markup is off here too, because the BadWord message carries text made from what the player
    // typed.
    popup->m_labelError = Text(root, "LabelError", {0, -30, 0}, 640, 60, 2, kDisabledColor, 22, false);
    popup->m_BtnOK =
        ColouredButton(root, "BtnOK", {-130, -140, 0}, 220, 80, 3, colours::kConfirm, colours::kLightText);
    if (ui::UILabel* label = ButtonLabel(popup->m_BtnOK.Get()))
        label->text(LocalizeUtility::Localize("Profile_NicknamePopUp_OK"));
    // Has the same position, size and caption as BtnOK, so swapping the two looks like one button
    // changing colour.
    ui::UISprite* disabled = Rect(root, "BtnDisible", {-130, -140, 0}, 220, 80, 3, colours::kDisabled);
    Text(*disabled->GetGameObject(), "Label", {}, 200, 60, 4, colours::kLightText, 24)
        ->text(LocalizeUtility::Localize("Profile_NicknamePopUp_OK"));
    popup->m_BtnDisible = disabled->GetGameObject();
    popup->m_BtnClose =
        ColouredButton(root, "BtnClose", {130, -140, 0}, 220, 80, 3, colours::kDisabled, colours::kLightText);
    if (ui::UILabel* label = ButtonLabel(popup->m_BtnClose.Get()))
        label->text(LocalizeUtility::Localize("Button_Cancel"));
}

}  // namespace client
