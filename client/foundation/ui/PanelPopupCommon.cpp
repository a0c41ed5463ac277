/*
 * Fills one reusable popup with a notice and runs at most one of its two callbacks when a button
 * or the back key is pressed. SetNoticePopup stores the type, buttons and callbacks, then writes
 * texts from the table or from the caller. Presses go through OnClickFunction or OnBackButton to
 * RunAndKeepsContent, which tells them whether the callback has meanwhile put a new notice into
 * this same popup. They close it only if not, so m_contentGeneration has to change with every
 * notice set.
 */
#include "client/foundation/ui/PanelPopupCommon.h"

#include <array>

#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/ClientSeams.h"

namespace client {
namespace {

// The terms of each notice type; null leaves the message as it is, "" is an empty title, and an
// empty button text means the default.
struct NoticeTexts {
    const char* message;
    const char* title;
    const char* ok;
    const char* cancel;
};

// Indexed by the value of NoticeType, so rows must stay in enum order and a new type needs its row
// at its own place. A row left out would be filled with null pointers, and SetTypeTexts
// dereferences ok and cancel without a check.
constexpr std::array<NoticeTexts, 14> kTexts{{
    {nullptr, "PopupCommon_Title", "", ""},                                                // None
    {"NoticeType_PatchFail", "NoticeType_PatchFailTitle", "NoticeType_BtnPatchFail", ""},  // PatchFail
    {"NoticeType_ErrorLabel", "NoticeType_ErrorTitle", "", ""},                            // ErrorCode
    {"NoticeType_NetworkUnstable", "NoticeType_NetworkUnstableTitle", "", ""},             // NetworkUnStable
    {"NoticeType_QuantumUnstable", "NoticeType_QuantumUnstableTitle", "", ""},  // QuantumNetworkUnStable
    {"NoticeType_NeedMoreCurrency", "NoticeType_ErrorTitle", "", ""},           // CostCaughtShort
    {"Error_113", "NoticeType_ErrorTitle", "", ""},                             // GoldCaughtShort
    {"Error_114", "NoticeType_ErrorTitle", "", ""},                             // DiamondCaughtShort
    {"DualDeviceLoginDesc1", "", "", ""},                                       // LoginOverlap
    {"PartyRoom_KickMemberDesc", "PartyRoom_KickMember", "PartyRoom_KickMemberBtn", ""},  // KickOutMember
    {"PartyRoom_KickedDesc", "PartyRoom_Kicked", "", ""},                                 // Kicked
    {nullptr, "PopupCommon_Title", "", ""},                                               // AbnormalClose
    {nullptr, "PopupCommon_Title", "", ""},                                               // ServerReject
    {"WorldEvent_JoinLeave", "PopupCommon_Title", "Common_Exit", "Common_Stay"},          // WorldEventLeave
}};

const NoticeTexts& TextsOf(NoticeType type) {
    const auto i = static_cast<std::size_t>(type);
    // A value outside the table, such as 14, gets the row of None; a negative one turns into a
    // huge unsigned index and ends there too.
    return i < kTexts.size() ? kTexts[i] : kTexts[0];
}

}  // namespace

void PanelPopupCommon::Awake() {
    // One handler serves all six buttons and tells them apart by the object pressed. It holds a
    // raw this, so it must not be called once the popup is gone.
    const GameObjectUtility::VoidDelegate onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    for (const auto* button :
         {&m_btnClose, &m_CenterOkBtn, &m_RightOkBtn, &m_LeftCancel, &m_CenterCancelBtn, &m_CenterDiscordBtn})
        GameObjectUtility::SafeSetClickEvent(button->Get(), onClick);
}

void PanelPopupCommon::SetNoticePopup(NoticeType type, NoticeButtonType btnType, Callback okCallback,
                                      Callback cancelCallback, const std::string& msg) {
    SetNoticePopup(type, btnType, std::move(okCallback), std::move(cancelCallback), msg, "", "");
}

void PanelPopupCommon::SetNoticePopup(NoticeType type, NoticeButtonType btnType, Callback okCallback,
                                      Callback cancelCallback, const std::string& msg,
                                      const std::string& title, const std::string& button) {
    // Marks the content as new, which is how a callback that calls this method keeps its notice
    // from being closed on return.
    ++m_contentGeneration;
    m_NoticeType = type;
    m_ErrorTerm.clear();
    m_NoticeBtnType = btnType;
    m_OkCallbakc = std::move(okCallback);
    m_CancelCallback = std::move(cancelCallback);
    SetNoticeButton(btnType);
    // Without a message the caller's title and button text are not used.
    if (msg.empty()) {
        SetTypeTexts(type, true, false, true);
        return;
    }
    SetTypeTexts(type, false, title.empty(), button.empty());
    if (!title.empty()) GameObjectUtility::SafeText(m_TitleLabel.Get(), title);
    // The empty second text selects Common_Cancel, so the cancel term of the type is not used
    // here: WorldEventLeave with its own OK text shows Common_Cancel, not Common_Stay.
    if (!button.empty()) SetOkButtonText(button, "");
    GameObjectUtility::SafeText(m_NoticeLabel.Get(), msg);
}

void PanelPopupCommon::SetTypeTexts(NoticeType type, bool setMessage, bool setTitle, bool setButtons) {
    const NoticeTexts& t = TextsOf(type);
    if (setMessage && t.message)
        GameObjectUtility::SafeText(m_NoticeLabel.Get(), LocalizeUtility::Localize(t.message));
    if (setTitle) GameObjectUtility::SafeText(m_TitleLabel.Get(), LocalizeUtility::Localize(t.title));
    if (setButtons) {
        // An empty term is passed on as empty text rather than looked up, which lets
        // SetOkButtonText put in the default.
        const std::string ok = *t.ok ? LocalizeUtility::Localize(t.ok) : "";
        const std::string cancel = *t.cancel ? LocalizeUtility::Localize(t.cancel) : "";
        SetOkButtonText(ok, cancel);
    }
}

void PanelPopupCommon::SetOkButtonText(const std::string& button, const std::string& cancelButton) {
    const std::string ok = button.empty() ? LocalizeUtility::Localize("Common_Ok") : button;
    const std::string cancel =
        cancelButton.empty() ? LocalizeUtility::Localize("Common_Cancel") : cancelButton;
    for (const auto& label : m_ButtonText)
        GameObjectUtility::SafeText(label.Get(), ok);
    for (const auto& label : m_ButtonCancelText)
        GameObjectUtility::SafeText(label.Get(), cancel);
}

void PanelPopupCommon::SetNoticeButton(NoticeButtonType btnType) {
    // Shown buttons: centre OK, right OK, left cancel, close, centre cancel, community.
    std::array<bool, 6> on{};
    switch (btnType) {
        case NoticeButtonType::Ok:
            on = {true, false, false, false, false, false};
            break;
        case NoticeButtonType::CancelOk:
            on = {false, true, true, false, false, false};
            break;
        case NoticeButtonType::CenterCancel:
            on = {false, false, false, false, true, false};
            break;
        case NoticeButtonType::CenterBuy:
            // The buttons of the previous notice stay, so what is shown depends on what was set
            // before.
            return;  // left as they are
        case NoticeButtonType::DiscordOk:
            on = {false, false, false, false, false, true};
            break;
    }
    // Same order as the flags above; the loop pairs them by index.
    const std::array<engine::GameObject*, 6> buttons{m_CenterOkBtn.Get(),     m_RightOkBtn.Get(),
                                                     m_LeftCancel.Get(),      m_btnClose.Get(),
                                                     m_CenterCancelBtn.Get(), m_CenterDiscordBtn.Get()};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        GameObjectUtility::SafeSetActive(buttons[i], on[i]);
}

// The callback is moved to a local first, so it stays alive while it runs even if it sets a new
// notice and overwrites the slot. The slot is then nulled, because a moved-from function has an
// unspecified state, and a second press finds nothing to run. If the generation was 4 and the
// callback opens another notice, it is now 5 and the result is false. The popup itself must
// outlive the call, since the counter is read afterwards.
bool PanelPopupCommon::RunAndKeepsContent(Callback& slot) {
    const std::uint64_t generation = m_contentGeneration;
    Callback callback = std::move(slot);
    slot = nullptr;
    if (callback) callback();
    return generation == m_contentGeneration;
}

void PanelPopupCommon::OnClickFunction(engine::GameObject* go) {
    // A null object would compare equal to a button reference that is not set and run its
    // callback.
    if (!go) return;
    if (go == m_CenterOkBtn.Get() || go == m_RightOkBtn.Get()) {
        if (RunAndKeepsContent(m_OkCallbakc)) OutNow(false);
    } else if (go == m_LeftCancel.Get() || go == m_btnClose.Get() || go == m_CenterCancelBtn.Get()) {
        if (RunAndKeepsContent(m_CancelCallback)) OutNow(false);
    } else if (go == m_CenterDiscordBtn.Get()) {
        // The result is ignored because this button leaves the popup open.
        RunAndKeepsContent(m_OkCallbakc);
    }
}

void PanelPopupCommon::OnIn(bool isFirstCall) {
    UIPopupPanel::OnIn(isFirstCall);
    // Applied after the base call so that this z has the last word; x and y are kept.
    engine::Vector3 p = _localPosition();
    p.z = kUIErrorPopupZValue;
    _localPosition(p);
}

void PanelPopupCommon::OnOut(bool /*isCloseAll*/) {
    m_OkCallbakc = nullptr;
    m_CancelCallback = nullptr;
    m_NoticeType = NoticeType::None;
    m_NoticeBtnType = NoticeButtonType::Ok;
}

void PanelPopupCommon::OnBackButton() {
    // Ok counts back as OK, and CancelOk counts it as cancel. The other button types run neither
    // callback and just close.
    bool keeps = true;
    if (m_NoticeBtnType == NoticeButtonType::Ok)
        keeps = RunAndKeepsContent(m_OkCallbakc);
    else if (m_NoticeBtnType == NoticeButtonType::CancelOk)
        keeps = RunAndKeepsContent(m_CancelCallback);
    // A new notice is showing: clearing the callbacks below would take away its own, and OutNow
    // would close it.
    if (!keeps) return;
    m_OkCallbakc = nullptr;
    m_CancelCallback = nullptr;
    OutNow(false);
}

}  // namespace client
