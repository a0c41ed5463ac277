#pragma once
// Where the player picks a new nickname. The typed name is checked as it changes, forbidden words
// only when the player confirms; an accepted name goes to the game server, and the lobby shows a
// short thank-you once the server agrees.
//
// A name is measured in code points. It must be 2 to 10 long (the common configuration may change
// both), differ from the current nickname, have no blank at either end and hold no control
// character and no ill-formed UTF-8 (which is how an unpaired surrogate arrives); the server stays
// the authority on what it accepts.

#include <string>
#include <string_view>

#include "client/foundation/ui/UIPopupPanel.h"
#include "platform/engine/Delegate.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"

namespace client {

class PanelPopupCreateNickname : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupCreateNickname";
    enum class eErrorMsgType { None = 0, MinCount = 1, Space = 2, Invalid = 3, NoChange = 4, BadWord = 5 };

    static constexpr engine::Color kEnabledColor{0.6666667f, 0.8156863f, 0.99215686f, 1};
    static constexpr engine::Color kDisabledColor{0.99215686f, 0.6666667f, 0.6666667f, 1};

    engine::Ref<engine::GameObject> m_BtnOK;
    engine::Ref<engine::GameObject> m_BtnDisible;
    engine::Ref<engine::GameObject> m_BtnClose;
    engine::Ref<ui::UIInput> m_inputNickName;
    engine::Ref<ui::UILabel> m_labelError;

    /// The rule a name breaks first, in the order the popup checks them (None: acceptable).
    [[nodiscard]] static eErrorMsgType Validate(std::string_view name, std::string_view current);
    [[nodiscard]] static int CodePointCount(std::string_view text);

    void SetErrorText(eErrorMsgType type);
    void SetChangeBtn(bool isActive);
    void OnClickFuntion(engine::GameObject* go);

    [[nodiscard]] const std::string& NickName() const { return m_nickName; }
    [[nodiscard]] eErrorMsgType ErrorType() const { return m_ErrorType; }

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override;
    void OnUpdate() override;

    static void BuildTemplate(engine::GameObject& root);

private:
    void OnChangeResult();

    std::string m_nickName;
    eErrorMsgType m_ErrorType = eErrorMsgType::None;
    engine::Delegate<void()> m_onChangeResult = [this] { OnChangeResult(); };
};

}  // namespace client
