#pragma once
// The result phase's full-screen panel: the own player's rank, the ranking points gained and the
// match's reward, from the server's end-of-game message; its close button returns to the lobby and
// the back key does nothing here.

#include <memory>

#include "client/flow/FlowScreens.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITexture.h"

namespace client {

class MenuGrid;

class PanelInGameResult : public IPanelInGameResult {
public:
    engine::Ref<engine::GameObject> m_btnClose;
    engine::Ref<ui::UILabel> m_labelKillCount;
    engine::Ref<ui::UILabel> m_labelRewardAmount;
    engine::Ref<ui::UITexture> m_textureRewardIcon;
    engine::Ref<ui::UILabel> m_labelRankingPoint;
    engine::Ref<MenuGrid> m_gridReward;
    engine::Ref<engine::GameObject> m_objReward_rewardInfo;
    engine::Ref<engine::GameObject> m_objReward_rankingPointInfo;
    engine::Ref<engine::GameObject> m_objRank1, m_objRank2, m_objRank3, m_objRankNone;
    engine::Ref<ui::UILabel> m_labelRank;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool /*isCloseAll*/) override {}
    void OnBackButton() override {}
    std::unique_ptr<engine::Component> Clone() const override {
        return std::make_unique<PanelInGameResult>();
    }

    void SetResult();

    /// Builds the panel's widgets in code.
    static void BuildTemplate(engine::GameObject& root);

private:
    void OnClickFunction(engine::GameObject* button);
};

}  // namespace client
