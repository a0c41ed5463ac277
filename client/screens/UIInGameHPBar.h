#pragma once
// The floating HP bar and name of one player: three fills (health without the item bonus, the total,
// and a trailing total that drains after a loss), separators that cut the bar into segments of a
// configured health, and a place over the player's head while the player is alive, in the followed
// player's room and in view. Also the record of a floating name label, which the HUD keeps by PID.

#include <cstdint>
#include <memory>
#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/presentation/RunPlayerBase.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

namespace client {

class IHudPlayerView;

class UI3DLabelInfo {
public:
    engine::Ref<engine::Transform> TrLabel;
    engine::Ref<ui::UILabel> Label;
    engine::Color LabelColor{1, 1, 1, 1};
};

class UIInGameHPBar : public MonoBehaviourObject {
public:
    static constexpr const char* kName = "UIInGameHPBar";
    static constexpr float kHeadOffset = 0.2f;
    static constexpr int kSeparatorCount = 9;
    static constexpr float kMaxSegments = 1e6f;

    engine::Ref<ui::UILabel> labelName;
    engine::Ref<ui::UISprite> m_HPBar;
    engine::Ref<ui::UISprite> m_EventHPBar;
    engine::Ref<ui::UISprite> m_ItemHPBar;
    engine::Ref<MenuGrid> m_HpBlockGrid;
    std::vector<engine::Ref<ui::UISprite>> m_sprHPBlock;
    engine::Ref<RunPlayerBase> m_TargetPlayer;
    bool m_IsActive = false;
    float m_prevHP = -1;
    engine::RoutineId m_HpEventCoroutine{};
    float m_MaxHP = 0;
    int m_BlcokHP = 0;
    int m_HpSize = 0;

    [[nodiscard]] std::int64_t PID() const { return m_PID; }
    [[nodiscard]] bool IsEmpty() const { return m_PID == 0 || !m_TargetPlayer; }

    void Awake() override;
    void LateUpdate() override;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<UIInGameHPBar>(); }

    void SetTargetPlayer(RunPlayerBase* targetPlayer);
    void InitData(bool is_show_name);
    void SetPlayerHP();
    void OnItemChange();
    void SetHPBarActive(bool isactive);
    void UpdateNickNameOnOff(bool is_show);

    /// Builds the bar's widgets in code under `root`.
    static void BuildTemplate(engine::GameObject& root);

private:
    engine::Routine OnHpEvent(float prevTotalHP, float TargetHP, float maxHp);
    IHudPlayerView* View() const;

    std::int64_t m_PID = 0;
    bool m_IsShowName = true;
};

}  // namespace client
