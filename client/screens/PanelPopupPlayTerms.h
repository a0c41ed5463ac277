#pragma once
// The terms-consent popup: consent to the privacy policy and the terms of service (both required),
// to night-time notifications and, in GDPR mode, an under-16 declaration; a detail page shows the
// legal texts that GDPRManager fetches. A caller prepares it with Init and learns of its end through
// the callback; only the under-16 declaration leaves the popup, into GDPRManager.IsUnder16.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/foundation/ui/CustomUITable.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"

namespace client {

class PanelPopupPlayTerms : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupPlayTerms";
    enum class State { None = 0, Terms = 1, Detail = 2 };

    engine::Ref<engine::GameObject> buttonTitle;
    engine::Ref<ui::UILabel> labelTitle;
    engine::Ref<engine::GameObject> objectTerms;
    engine::Ref<engine::GameObject> buttonPersonal, objectCheckPersonal, buttonPersonalDetail;
    engine::Ref<engine::GameObject> buttonTerms, objectCheckTerms, buttonTermsDetail;
    engine::Ref<engine::GameObject> buttonNightPush, objectCheckNightPush;
    engine::Ref<engine::GameObject> buttonUnder16, objectCheckUnder16, objectUnder16Support;
    engine::Ref<engine::GameObject> buttonStart, objectNotStart, buttonAllStart;
    engine::Ref<engine::GameObject> objectDetail;
    engine::Ref<ui::UIScrollView> scrollViewDetail;
    engine::Ref<CustomUITable> tableDetail;
    engine::Ref<ui::UILabel> labelDetail;
    engine::Ref<engine::GameObject> buttonDetailOK;

    /// Prepares the popup before it is shown.
    void Init(bool isGDPR, std::function<void()> onEnd);
    /// Fills the detail page with the lines of a legal text, one label a line.
    void SettingText(const std::vector<std::string>& lines);

    [[nodiscard]] State CurrentState() const { return m_state; }
    [[nodiscard]] bool IsCheckPersonal() const { return m_isCheckPersonal; }
    [[nodiscard]] bool IsCheckTerms() const { return m_isCheckTerms; }
    [[nodiscard]] bool IsCheckNightPush() const { return m_isCheckNightPush; }
    [[nodiscard]] std::optional<bool> IsCheckUnder16() const { return m_isCheckUnder16; }
    [[nodiscard]] const std::vector<engine::Ref<ui::UILabel>>& DetailLabels() const { return m_listLabel; }

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;

    static void BuildTemplate(engine::GameObject& root);

private:
    void OnClickFunction(engine::GameObject* go);
    void SetState(State state);
    void RefreshButtons();
    void ShowDetail(bool privacyPolicy);

    State m_state = State::None;
    std::vector<engine::Ref<ui::UILabel>> m_listLabel;
    bool m_isCheckPersonal = false;
    bool m_isCheckTerms = false;
    bool m_isCheckNightPush = false;
    std::optional<bool> m_isCheckUnder16;
    std::function<void()> m_onEnd;
};

}  // namespace client
