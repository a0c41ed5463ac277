/*
 * Draws a health bar over a player's head from three stacked fills: health in front, a trailing
 * bar that drains after a loss, and the total including item health. SetTargetPlayer binds a
 * player and marks the bar as not yet filled; LateUpdate then makes the first fill through
 * OnItemChange, and from there decides visibility and moves the bar. SetPlayerHP applies later
 * changes. They share m_prevHP, the last total shown, where a negative value means that nothing
 * has been filled yet.
 */
#include "client/screens/UIInGameHPBar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/screens/HudMatchSource.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
using Osvek::NetworkCommon::EPlayerType;

constexpr int kBarWidth = 120;
constexpr int kBarHeight = 14;

void SafeFill(ui::UISprite* sprite, float value) {
    if (sprite) sprite->fillAmount(value);
}

}  // namespace

// Finds the parts by the names BuildTemplate gives them, so a rename has to be made in both
// places.
void UIInGameHPBar::Awake() {
    engine::GameObject& root = *GetGameObject();
    labelName = menu::Find<ui::UILabel>(root, "Name");
    m_HPBar = menu::Find<ui::UISprite>(root, "HPBar");
    m_EventHPBar = menu::Find<ui::UISprite>(root, "HPBar/EventHPBar");
    m_ItemHPBar = menu::Find<ui::UISprite>(root, "HPBar/ItemHPBar");
    m_HpBlockGrid = menu::Find<MenuGrid>(root, "HpBlockGrid");
    m_sprHPBlock.clear();
    if (MenuGrid* grid = m_HpBlockGrid.Get()) {
        engine::Transform* t = grid->GetTransform();
        // Children without a sprite are skipped. The leading "Start" child has none, so index 0 of
        // the list is Block0.
        for (int i = 0; i < t->ChildCount(); ++i)
            if (auto* sprite = t->GetChild(i)->GetGameObject()->GetComponent<ui::UISprite>())
                m_sprHPBlock.emplace_back(sprite);
    }
    // The full bar width, from which OnItemChange derives the cell width; 120 with this template.
    m_HpSize = m_HPBar ? m_HPBar->width : 0;
}

// Looked up again on each call, so callers have to handle null when the target has gone.
IHudPlayerView* UIInGameHPBar::View() const {
    return HudView(m_TargetPlayer.Get());
}

void UIInGameHPBar::SetTargetPlayer(RunPlayerBase* targetPlayer) {
    m_TargetPlayer = targetPlayer;
    IHudPlayerView* view = View();
    if (view && view->PlayerInfo()) {
        m_PID = targetPlayer->PID();
        m_IsActive = false;
        // Below any real total, so LateUpdate makes a complete first fill before it shows the bar.
        m_prevHP = -1;
        const EPlayerType type = view->PlayerInfo()->PlayerType();
        // AI players and monsters carry a translation key as their nickname, while other names are
        // shown as they are.
        const bool isNamedByTerm = type == EPlayerType::AI || type == EPlayerType::Monster;
        GOU::SafeText(labelName.Get(),
                      isNamedByTerm ? LocalizeUtility::Localize(view->NickName()) : view->NickName());
    }
    // The amount of health that one segment of the bar stands for.
    m_BlcokHP = IHudMatchSource::Get().GetInGameConfigInt("HpUISliceValue");
}

// Returns the bar to its unbound state. The drain is stopped as well, since it would otherwise go
// on with the old player's numbers.
void UIInGameHPBar::InitData(bool is_show_name) {
    m_PID = 0;
    m_TargetPlayer = nullptr;
    m_IsShowName = is_show_name;
    SetHPBarActive(false);
    UpdateNickNameOnOff(is_show_name);
    UtilCoroutine::ClearCoroutine(m_HpEventCoroutine, this);
    GetGameObject()->SetActive(false);
}

// Sets the fills without a drain and rebuilds the separators if the maximum has changed. It
// divides by the maximum, so LateUpdate calls it only once that is above 0.
void UIInGameHPBar::OnItemChange() {
    IHudPlayerView* view = View();
    if (!view) return;
    const float max = view->PlayerMaxHP();
    SafeFill(m_HPBar.Get(), view->PlayerHP() / max);
    SafeFill(m_ItemHPBar.Get(), view->PlayerTotalHP() / max);
    if (max != m_MaxHP) {
        m_MaxHP = max;
        // Without a positive segment count there is no cell width to lay out (and no division by 0);
        // the count is bounded before it becomes an int.
        const float segments = m_BlcokHP != 0 ? std::floor(max / static_cast<float>(m_BlcokHP)) : 0.0f;
        // With a maximum of 1000 and 200 per segment this gives 5 segments: cells 120 / 5 = 24
        // wide and 4 separators, at 24, 48, 72 and 96 from the left edge.
        const int n = static_cast<int>(std::clamp(segments, 0.0f, kMaxSegments));
        if (MenuGrid* grid = m_HpBlockGrid.Get(); grid && n > 0) {
            grid->cellWidth = static_cast<float>(m_HpSize) / static_cast<float>(n);
            grid->SetEnabled(true);
            grid->Reposition();
        }
        // A bar of n segments needs n - 1 separators. The index is compared as a signed int
        // because n - 1 is -1 when n is 0, which then hides them all.
        for (std::size_t i = 0; i < m_sprHPBlock.size(); ++i)
            GOU::SafeSetActive(m_sprHPBlock[i].Get(), static_cast<int>(i) < n - 1);
    }
    SafeFill(m_EventHPBar.Get(), view->PlayerTotalHP() / max);
    // Stores a real total in place of the -1 marker, which ends the first-fill state.
    m_prevHP = view->PlayerTotalHP();
}

void UIInGameHPBar::SetPlayerHP() {
    IHudPlayerView* view = View();
    if (!view) return;
    float hp = 0, totalHp = 0, max = 0;
    // If no verified values are available, the bar keeps what it last showed.
    if (!view->GetVerifiedHP(hp, totalHp, max)) return;
    // Capped at the total, so the health fill cannot reach past the item fill behind it.
    SafeFill(m_HPBar.Get(), std::min(hp, totalHp) / max);
    SafeFill(m_ItemHPBar.Get(), totalHp / max);
    if (m_prevHP > totalHp) {
        // A loss leaves the trailing bar at the old total and lets it drain; a gain moves it to
        // the new total at once. From 100 down to 40, the stretch between the two is what the
        // player sees shrinking.
        UtilCoroutine::PlayCoroutine(m_HpEventCoroutine, OnHpEvent(m_prevHP, totalHp, max), this);
    } else if (m_prevHP < totalHp) {
        SafeFill(m_EventHPBar.Get(), totalHp / max);
    }
    m_prevHP = totalHp;
}

// Drains at the old total per second, so the time depends on the share lost: from 100 to 40 takes
// about 0.6 seconds, and from 100 to 0 a full second.
engine::Routine UIInGameHPBar::OnHpEvent(float prevTotalHP, float TargetHP, float maxHp) {
    if (!View() || !m_EventHPBar) co_return;
    float v = prevTotalHP;
    while (true) {
        v -= prevTotalHP * engine::Time::DeltaTime();
        // Leaves before drawing a value at or below the target; the exact target is set after the
        // loop, whatever the last frame's length.
        if (v <= TargetHP) break;
        SafeFill(m_EventHPBar.Get(), v / maxHp);
        co_await engine::NextFrame();
    }
    SafeFill(m_EventHPBar.Get(), TargetHP / maxHp);
    m_HpEventCoroutine = {};
}

// The separator grid is a sibling of the health fill and not its child, so it has to be switched
// separately. The name label is not touched and follows its own setting.
void UIInGameHPBar::SetHPBarActive(bool isactive) {
    m_IsActive = isactive;
    GOU::SafeSetActive(m_HPBar.Get(), isactive);
    GOU::SafeSetActive(m_HpBlockGrid.Get(), isactive);
}

void UIInGameHPBar::UpdateNickNameOnOff(bool is_show) {
    m_IsShowName = is_show;
    GOU::SafeSetActive(labelName.Get(), is_show);
}

void UIInGameHPBar::LateUpdate() {
    RunPlayerBase* player = m_TargetPlayer.Get();
    IHudPlayerView* view = View();
    // A null view also covers a missing player, so this return has to come before player is used
    // below.
    if (!view) {
        SetHPBarActive(false);
        return;
    }
    if (m_prevHP < 0) {
        // Waits for a positive maximum, since the fills are divided by it. The bar is left as it
        // is until a later frame.
        if (view->PlayerMaxHP() > 0) OnItemChange();
        return;
    }
    IHudMatchSource& match = IHudMatchSource::Get();
    if (RunPlayerBase* target = match.CameraTargetPlayer()) {
        // Showing needs both players alive in the same room and the position in view. If only the
        // camera's target is dead, neither branch applies and the bar keeps its present state.
        const bool playerAlive = player->AgentState() == sim::QAgentState::Alive;
        const bool targetAlive = target->AgentState() == sim::QAgentState::Alive;
        const bool sameRoom = target->RoomID() == player->RoomID();
        if (playerAlive && targetAlive && sameRoom) {
            const bool inView = match.IsViewIn(player->GetTransform()->Position());
            if (inView && !m_IsActive) {
                SetHPBarActive(true);
                // Shown again without a drain: the trailing bar starts at the current total.
                m_prevHP = view->PlayerTotalHP();
                SafeFill(m_EventHPBar.Get(), view->PlayerTotalHP() / view->PlayerMaxHP());
            } else if (!inView && m_IsActive) {
                SetHPBarActive(false);
            }
        } else if ((!playerAlive || !sameRoom) && m_IsActive) {
            SetHPBarActive(false);
        }
    }
    if (m_IsActive) {
        if (player->AgentState() == sim::QAgentState::Failed) {
            // Clears the target and deactivates the object, so nothing may follow that still
            // relies on the bound player.
            InitData(m_IsShowName);
            return;
        }
        // The head position is in the 3D match, so it is raised first and then converted into the
        // space the bar is placed in.
        engine::Vector3 head = view->UIHeadPos();
        head.y += kHeadOffset;
        GetTransform()->SetPosition(match.Get3DPostoWorldPoint(head));
    }
}

void UIInGameHPBar::BuildTemplate(engine::GameObject& root) {
    // The children are centred on the bar, so its left edge is at -60.
    const engine::Vector3 left{-kBarWidth / 2.0f, 0, 0};
    // The fills and their back hang under the health fill, so that showing it shows the whole bar.
    ui::UISprite* health =
        menu::Box(root, "HPBar", {0, 0, 0}, kBarWidth, kBarHeight, 4, engine::Color(0.2f, 0.85f, 0.25f, 1));
    // fillAmount shortens a sprite only in the Filled type, so the other two fills are given it as
    // well.
    health->type = ui::UISprite::Type::Filled;
    engine::GameObject& bar = *health->GetGameObject();
    // Four units larger each way, which leaves a border of 2 around the fills.
    menu::Box(bar, "Back", {0, 0, 0}, kBarWidth + 4, kBarHeight + 4, 1,
              engine::Color(0.05f, 0.05f, 0.05f, 1));
    // Depths run from back to front: back 1, item 2, trailing 3, health 4, separators 5, name 6.
    // Changing this order would hide the parts that show past the health fill.
    for (const auto& [name, depth, color] :
         {std::tuple{"ItemHPBar", 2, engine::Color(0.95f, 0.85f, 0.2f, 1)},
          std::tuple{"EventHPBar", 3, engine::Color(0.95f, 0.95f, 0.95f, 1)}}) {
        ui::UISprite* fill = menu::Box(bar, name, {0, 0, 0}, kBarWidth, kBarHeight, depth, color);
        fill->type = ui::UISprite::Type::Filled;
    }
    engine::GameObject* grid = ui::build::Child(root, "HpBlockGrid", left);
    auto* layout = grid->AddComponent<MenuGrid>();
    layout->arrangement = MenuGrid::Arrangement::Horizontal;
    // One cell spans the whole bar until OnItemChange works out the real width.
    layout->cellWidth = kBarWidth;
    // The grid lays out its active children a cell apart from the bar's left edge; this first one
    // stays at the edge so that separator i lands on the boundary after segment i.
    ui::build::Child(*grid, "Start");
    for (int i = 0; i < kSeparatorCount; ++i)
        menu::Box(*grid, "Block" + std::to_string(i), {0, 0, 0}, 2, kBarHeight, 5,
                  engine::Color(0.05f, 0.05f, 0.05f, 1));
    ui::UILabel* name = menu::PlainLabel(root, "Name", {0, 20, 0}, 200, 22, 6);
    name->color = engine::Color(1, 1, 1, 1);
    root.AddComponent<UIInGameHPBar>();
}

}  // namespace client
