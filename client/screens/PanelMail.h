#pragma once
// The mail box: what the server sent the account and has not expired yet, one row per gift with its
// reward and time left; a row's button claims the gift.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "net/protocol/ProtocolRecords.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITexture.h"

namespace client {

class MenuGrid;

// The reward part of a mail row.
class UIMailRewardSlot : public MonoBehaviourObject {
public:
    engine::Ref<ui::UITexture> m_textureItemIcon;
    engine::Ref<ui::UILabel> m_labelCount;

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override;
    void InitSlot(const Osvek::NetworkCommon::CGiftInfo* gift);
};

// One row of the mail box.
class UIMailSlot : public MonoBehaviourObject {
public:
    engine::Ref<engine::GameObject> m_btnAccept;
    engine::Ref<ui::UILabel> m_labelDesc;
    engine::Ref<ui::UILabel> m_labelTime;
    engine::Ref<UIMailRewardSlot> m_SlotInfo;
    std::int64_t m_GiftID = 0;

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override;
    void InitSlot(const Osvek::NetworkCommon::CGiftInfo* gift);
    [[nodiscard]] bool IsCountingDown() const { return IsRoutineRunning(m_TimeCoroutine); }

private:
    void OnClick();
    engine::Routine TimeCoroutine(Osvek::NetworkCommon::DateTime expiration);

    engine::RoutineId m_TimeCoroutine{};
};

class PanelMail : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelMail";

    engine::Ref<engine::GameObject> m_BtnBack;
    engine::Ref<engine::GameObject> m_EmptyObj;
    engine::Ref<ui::UIScrollView> m_ScrollView;
    engine::Ref<MenuGrid> m_Grid;
    engine::Ref<engine::GameObject> m_ScrollContents;
    std::vector<engine::Ref<UIMailSlot>> m_SlotList;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override { OutNow(false); }
    void SetScrollContents();
    void OnReceiveGift(std::int64_t giftID);

    /// Builds the popup's widgets in code.
    static void BuildTemplate(engine::GameObject& root);

private:
    engine::Routine IntroStep();

    engine::Delegate<void(std::int64_t)> m_onReceiveGift;
};

}  // namespace client
