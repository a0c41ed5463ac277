// The HUD's widgets drawn over a room of a started match: the own player's HP bar over its head with
// the health it has left, the minimap with the map's rooms right of the middle, and the attack button;
// the room shows through where no widget stands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "client/flow/GamePlayManager.h"
#include "client/flow/RoundManager.h"
#include "client/foundation/ui/FontManager.h"
#include "client/foundation/ui/FoundationTemplates.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/screens/HudMatchSource.h"
#include "client/screens/HudWidgets.h"
#include "client/screens/InGameScreens.h"
#include "client/screens/PanelInGame.h"
#include "platform/engine/Application.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISprite.h"
#include "tests/client/screens/hud/draw/MatchBackdrop.h"
#include "tests/platform/render/OffscreenFixture.h"

namespace client {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using render::testing::Describe;
using render::testing::Near;

constexpr int kScreenWidth = 1280, kScreenHeight = 720;
constexpr std::int64_t kOwnPID = 7;
constexpr Color kSky{0.15f, 0.15f, 0.35f, 1};
constexpr Color kWall{0.5f, 0.5f, 0.5f, 1};
// The colours the widgets' templates give their parts.
constexpr Color kHealth{0.2f, 0.85f, 0.25f, 1};
constexpr Color kBarBack{0.05f, 0.05f, 0.05f, 1};
constexpr Color kMinimapBack{0.1f, 0.14f, 0.2f, 1};
constexpr Color kMinimapRoom{0.85f, 0.85f, 0.9f, 1};

class UserInfo final : public ClientPlayerInfo {
public:
    Osvek::NetworkCommon::EPlayerType PlayerType() const override {
        return Osvek::NetworkCommon::EPlayerType::User;
    }
};

// The own player in room 5 of the map, with the health the test gives it.
class OwnView final : public RunPlayerBase, public IHudPlayerView {
public:
    UserInfo info;
    float hp = 100, maxHp = 100;
    Vector3 head{};

    lockstep::EntityRef Entity() const override { return {1, 1}; }
    std::int64_t PID() const override { return kOwnPID; }
    sim::QAgentState AgentState() const override { return sim::QAgentState::Alive; }
    std::uint8_t RoomID() const override { return 5; }
    bool IsGrounded() const override { return true; }
    bool IsFailed() const override { return false; }
    bool IsSuccess() const override { return false; }
    bool IsActive() const override { return true; }
    ClientPlayerInfo* PlayerInfo() const override { return const_cast<UserInfo*>(&info); }
    std::string NickName() const override { return "Own"; }
    float PlayerHP() const override { return hp; }
    float PlayerMaxHP() const override { return maxHp; }
    float PlayerTotalHP() const override { return hp; }
    bool GetVerifiedHP(float& h, float& total, float& max) const override {
        h = total = hp, max = maxHp;
        return true;
    }
    Vector3 UIHeadPos() const override { return head; }
    engine::Transform* PlayerModelTransform() const override { return GetTransform(); }
    IngameItemRow GetPlayerIngameItemRef(std::int32_t) const override { return nullptr; }
};

// Where a point of the match shows on the HUD, as a camera looking at the room would put it.
using ToHud = std::function<Vector3(Vector3)>;

// The widgets' reads: the own player is the only one and the camera follows it.
class OwnMatchSource final : public IHudMatchSource {
public:
    OwnView* own = nullptr;
    ToHud toHud;
    RunPlayerBase* CameraTargetPlayer() const override { return own; }
    bool IsViewIn(Vector3) const override { return true; }
    bool IsTarget(const RunPlayerBase* player) const override { return player == own; }
    Vector3 Get3DPostoWorldPoint(Vector3 world) const override { return toHud(world); }
    RunPlayerBase* GetRunPlayer(std::int64_t pid) const override { return pid == kOwnPID ? own : nullptr; }
    std::vector<RunPlayerBase*> ListPlayers() const override { return {own}; }
    bool IsLocalPlayer(const RunPlayerBase* player) const override { return player == own; }
    std::int64_t OwnPID() const override { return kOwnPID; }
    bool IsTopView() const override { return false; }
    int GetInGameConfigInt(std::string_view) const override { return 0; }
    int GetCommonConfigInt(std::string_view) const override { return 0; }
    lockstep::EventDispatcher* Events() const override { return nullptr; }
};

// The panel's reads: a 3 x 3 map whose rooms are 80 units apart, and the own player alive in it with
// its head where the test puts it.
class StartedMatch final : public IHudMatch {
public:
    std::optional<sim::QGameplayState> state = sim::QGameplayState::Warmup;
    Vector3 head{};
    ToHud toHud;
    Vector3 WorldToUIPoint(Vector3 world) const override { return toHud(world); }
    bool HasPredictedFrame() const override { return true; }
    std::optional<sim::QGameplayState> GamePlayState() const override { return state; }
    int CurrAlivePlayerCount() const override { return 1; }
    int RoomMaxUser() const override { return 8; }
    std::vector<HudPlayer> ListPlayers() const override { return {Own()}; }
    std::optional<HudPlayer> LocalPlayer() const override { return Own(); }
    std::optional<HudPlayer> Player(std::int64_t pid) const override {
        return pid == kOwnPID ? std::optional(Own()) : std::nullopt;
    }
    std::optional<HudMapLayout> MapLayout() const override {
        HudMapLayout layout;
        for (int row = -1; row <= 1; ++row)
            for (int column = -1; column <= 1; ++column)
                layout.Rooms.push_back({static_cast<int>(layout.Rooms.size()) + 1,
                                        80.0f * static_cast<float>(column), 80.0f * static_cast<float>(row)});
        layout.RoomSide = 80;
        return layout;
    }
    HudPlayer Own() const {
        HudPlayer p;
        p.UIHeadPos = head;
        p.PID = kOwnPID;
        p.Entity = {1, 1};
        p.NickName = "Own";
        p.RoomID = 5;
        p.agent = HudPlayer::Agent{};
        return p;
    }
};

class HudWidgetsDrawTest : public render::testing::OffscreenTest {
protected:
    HudWidgetsDrawTest() : OffscreenTest(kScreenWidth, kScreenHeight) {}

    void SetUp() override {
        OffscreenTest::SetUp();
        if (HasFatalFailure()) return;
        engine::Application::Device().screenWidth = kScreenWidth;
        engine::Application::Device().screenHeight = kScreenHeight;
        IHudMatch::Set(&match);
        IHudAudio::Set(&audio);
        IHudMatchSource::Set(&source);
        FoundationTemplates::Register();
        RegisterHudWidgets();
        RegisterInGameScreens();
        // The room's far wall fills the match camera's picture.
        hud_draw::AddMatchBackdrop(kWall, kSky);
        engine::GameObject* root = engine::GameObject::Create("UI Root");
        root->AddComponent<ui::UIRoot>();
        engine::GameObject* uiCameraObject = ui::build::Child(*root, "Camera");
        auto* uiCam = uiCameraObject->AddComponent<engine::Camera>();
        uiCamera = uiCameraObject->AddComponent<ui::UICamera>();
        uiCam->depth = 10;
        uiCam->clearFlags = engine::Camera::ClearFlags::Depth;
        uiCam->cullingMask = 1 << engine::Layers::NameToLayer("UI");
        engine::GameObject* managers = engine::GameObject::Create("Managers");
        managers->AddComponent<PrefabManager>()->UI2DCamera = uiCam;
        managers->AddComponent<FontManager>();
        managers->AddComponent<UIPopupPanelManager>()->Init();
        engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
        own = engine::GameObject::Create("Own")->AddComponent<OwnView>();
        source.own = own;
        // A unit of the match is a hundred pixels on the screen, the room's middle the screen's.
        const ToHud toHud = [this](Vector3 world) {
            return uiCamera->ScreenToWorldPoint(
                {kScreenWidth / 2.0f + world.x * 100, kScreenHeight / 2.0f + world.y * 100});
        };
        source.toHud = toHud;
        match.toHud = toHud;
    }
    void TearDown() override {
        IHudMatch::Set(nullptr);
        IHudAudio::Set(nullptr);
        IHudMatchSource::Set(nullptr);
    }

    render::Rgba At(Vector2 offset) const {
        return AtScreen(kScreenWidth / 2.0f + offset.x, kScreenHeight / 2.0f + offset.y);
    }
    render::Rgba AtWidget(const engine::GameObject* go, Vector2 offset) const {
        const Vector2 s = uiCamera->WorldToScreenPoint(go->GetTransform()->Position());
        return AtScreen(s.x + offset.x, s.y + offset.y);
    }

    // Shows the HUD, lets it lay the map out in the warm-up and starts the match.
    PanelInGame* StartedHud() {
        auto* hud = PrefabManager::Get<PanelInGame>(PanelInGame::kName);
        EXPECT_NE(hud, nullptr);
        if (!hud) return nullptr;
        UIPopupPanelManager::Play(hud, UIPopupLevel::Bottom);
        driver.Step();
        hud->SetVisibleCameraAni(false);
        driver.StepFrames(2);
        match.state = sim::QGameplayState::Active;
        driver.StepFrames(3);
        return hud;
    }

    StartedMatch match;
    IHudAudio audio;
    OwnMatchSource source;
    OwnView* own = nullptr;
    ui::UICamera* uiCamera = nullptr;
};

TEST_F(HudWidgetsDrawTest, TheHpBarTheMinimapAndTheAttackButtonShowOverTheRoomAndNothingElseCoversIt) {
    // The player's head 250 pixels left of the middle: its bar shows 20 pixels over it, the pin 50.
    own->head = {-2.5f, 0, 0};
    match.head = own->head;
    PanelInGame* hud = StartedHud();
    ASSERT_NE(hud, nullptr);
    ASSERT_FALSE(hud->m_ListPlayerHpBar.empty());
    UIInGameHPBar* bar = hud->m_ListPlayerHpBar.front().Get();
    ASSERT_TRUE(bar->GetGameObject()->ActiveInHierarchy()) << "the own player's bar shows";

    Draw();
    // Full health: the green fill across the bar.
    for (const float x : {-50.0f, 0.0f, 50.0f}) {
        const render::Rgba c = AtWidget(bar->GetGameObject(), {x, 0});
        EXPECT_TRUE(Near(c, kHealth, 12)) << "bar at " << x << ": " << Describe(c);
    }
    // The minimap's rooms and its back, right of the middle.
    const engine::GameObject* minimap = hud->scriptMinimap->GetGameObject();
    ASSERT_TRUE(hud->scriptMinimap->objRoot->ActiveInHierarchy())
        << "the map shows once the match has started";
    const render::Rgba middle = AtWidget(minimap, {15, -15});
    EXPECT_TRUE(Near(middle, kMinimapRoom, 12))
        << "the followed player's room in the middle, off the arrow: " << Describe(middle);
    const render::Rgba edge = AtWidget(minimap, {-110, 110});
    EXPECT_TRUE(Near(edge, kMinimapBack, 12) || Near(edge, kMinimapRoom, 12))
        << "the map's corner: " << Describe(edge);
    // The attack button off its middle, clear of its marks.
    const render::Rgba attack = AtWidget(hud->m_btnAttack.Get(), {50, -50});
    EXPECT_TRUE(Near(attack, hud->m_btnAttack->GetComponent<ui::UISprite>()->color, 12)) << Describe(attack);
    // The room shows through above the bar's name, in the middle and between the map and the bar.
    for (const Vector2 free : {Vector2{-250, 110}, Vector2{-250, -40}, Vector2{0, 0}, Vector2{120, 0}}) {
        const render::Rgba c = At(free);
        EXPECT_TRUE(Near(c, kWall)) << "free at " << free.x << "," << free.y << ": " << Describe(c);
    }

    // A hit to a quarter of the health: the bar's right part goes dark, its left stays green.
    own->hp = 25;
    hud->OnHPChange(static_cast<RunPlayerBase*>(own), true);
    driver.StepFrames(90);  // the trailing fill drains away
    Draw();
    const render::Rgba left = AtWidget(bar->GetGameObject(), {-50, 0});
    const render::Rgba right = AtWidget(bar->GetGameObject(), {40, 0});
    EXPECT_TRUE(Near(left, kHealth, 12)) << "the health left: " << Describe(left);
    EXPECT_TRUE(Near(right, kBarBack, 12)) << "the health lost: " << Describe(right);
}

}  // namespace
}  // namespace client
