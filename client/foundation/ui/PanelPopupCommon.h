#pragma once
// The common notice popup for errors, warnings and confirmations: a notice type picks its title,
// message and button texts, a button type its buttons. Opened through the popup panel manager.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/foundation/ui/UIPopupPanel.h"
#include "platform/ui/UILabel.h"

namespace client {

enum class NoticeType {
    None = 0,
    PatchFail = 1,
    ErrorCode = 2,
    NetworkUnStable = 3,
    QuantumNetworkUnStable = 4,
    CostCaughtShort = 5,
    GoldCaughtShort = 6,
    DiamondCaughtShort = 7,
    LoginOverlap = 8,
    KickOutMember = 9,
    Kicked = 10,
    AbnormalClose = 11,
    ServerReject = 12,
    WorldEventLeave = 13,
};

enum class NoticeButtonType { Ok = 0, CancelOk = 1, CenterCancel = 2, CenterBuy = 3, DiscordOk = 4 };

class PanelPopupCommon : public UIPopupPanel {
public:
    using Callback = std::function<void()>;

    engine::Ref<engine::GameObject> m_btnClose;
    engine::Ref<engine::GameObject> m_CenterOkBtn;
    engine::Ref<engine::GameObject> m_RightOkBtn;
    engine::Ref<engine::GameObject> m_LeftCancel;
    engine::Ref<engine::GameObject> m_CenterCancelBtn;
    engine::Ref<engine::GameObject> m_CenterDiscordBtn;
    engine::Ref<ui::UILabel> m_NoticeLabel;
    engine::Ref<ui::UILabel> m_TitleLabel;
    std::vector<engine::Ref<ui::UILabel>> m_ButtonText;
    std::vector<engine::Ref<ui::UILabel>> m_ButtonCancelText;

    void SetNoticePopup(NoticeType type, NoticeButtonType btnType, Callback okCallback,
                        Callback cancelCallback, const std::string& msg);
    // A message may bring its own title and OK text; empty ones keep the type's defaults, and the cancel
    // button keeps its default text either way.
    void SetNoticePopup(NoticeType type, NoticeButtonType btnType, Callback okCallback,
                        Callback cancelCallback, const std::string& msg, const std::string& title,
                        const std::string& button);
    NoticeType NotiType() const { return m_NoticeType; }
    // The localisation term of the error code this notice shows ("Error_11"), empty for other notices;
    // set after the notice, since every notice clears it.
    const std::string& ErrorTerm() const { return m_ErrorTerm; }
    void SetErrorTerm(std::string term) { m_ErrorTerm = std::move(term); }
    NoticeButtonType NotiButtonType() const { return m_NoticeBtnType; }
    bool HasOkCallback() const { return static_cast<bool>(m_OkCallbakc); }
    bool HasCancelCallback() const { return static_cast<bool>(m_CancelCallback); }

    // Empty texts become the "Common_Ok" and "Common_Cancel" translations.
    void SetOkButtonText(const std::string& button, const std::string& cancelButton);
    void SetNoticeButton(NoticeButtonType btnType);
    void OnClickFunction(engine::GameObject* go);

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override;

private:
    void SetTypeTexts(NoticeType type, bool setMessage, bool setTitle, bool setButtons);
    // Runs a callback taken out of its slot; true when the popup still shows the same notice.
    bool RunAndKeepsContent(Callback& slot);

    NoticeType m_NoticeType = NoticeType::None;
    std::string m_ErrorTerm;
    NoticeButtonType m_NoticeBtnType = NoticeButtonType::Ok;
    Callback m_OkCallbakc;
    Callback m_CancelCallback;
    // Counts the notices set, so that a callback that opens the next notice does not close it.
    std::uint64_t m_contentGeneration = 0;
};

}  // namespace client
