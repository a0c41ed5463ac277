/*
 * Tests write the public fields of these fakes, and the widgets read them back through the const
 * overrides, so a change shows up at the widget's next query with no simulation behind it. Widgets
 * reach the players, the area and the chests through the ScriptedMatch that HudFixture installs as
 * the current match source before it builds the HUD object. What the widgets call back, such as
 * interactions and sounds, is kept in plain lists and counters for the test to compare. The match
 * holds raw pointers only, so whatever a test hands it must outlive the widgets' queries.
 */
#pragma once
// The screen framework's test scene with a scripted match around the HUD widgets: agent views whose
// health, room, state and items the test sets, a camera target and view test, a restricted area, the
// chests of rooms, and a record of the calls the widgets make back.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/foundation/Utility.h"
#include "client/screens/HudMatchSource.h"
#include "client/screens/HudWidgets.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client::test {

class FakePlayerInfo final : public ClientPlayerInfo {
public:
    explicit FakePlayerInfo(Osvek::NetworkCommon::EPlayerType type) : m_type(type) {}
    Osvek::NetworkCommon::EPlayerType PlayerType() const override { return m_type; }

private:
    Osvek::NetworkCommon::EPlayerType m_type;
};

// An agent view with the state a test gives it.
class FakeRunPlayer final : public RunPlayerBase, public IHudPlayerView {
public:
    std::int64_t pid = 0;
    sim::QAgentState state = sim::QAgentState::Alive;
    std::uint8_t room = 1;
    lockstep::EntityRef entity{};
    // Owned here and lent out as a raw pointer by PlayerInfo(), which gives null until AddPlayer
    // or a test fills it.
    std::unique_ptr<ClientPlayerInfo> info;
    std::string nickName;
    // Three independent numbers: nothing clamps hp to maxHp or adds up totalHp, so a test must set
    // a consistent set itself.
    float hp = 0, maxHp = 0, totalHp = 0;
    // The order differs from the fields above: {30, 50, 100} means health 30, total 50 and maximum
    // 100.
    std::optional<std::array<float, 3>> verified;  // hp, total, max
    engine::Vector3 headPos{};
    engine::Ref<engine::Transform> model;
    std::map<std::int32_t, IngameItemRow> heldItems;

    lockstep::EntityRef Entity() const override { return entity; }
    std::int64_t PID() const override { return pid; }
    sim::QAgentState AgentState() const override { return state; }
    std::uint8_t RoomID() const override { return room; }
    bool IsGrounded() const override { return true; }
    // These predicates derive from the one state field, so a test changes state alone. IsActive()
    // is true for every value other than Failed and Success, not just for Alive.
    bool IsFailed() const override { return state == sim::QAgentState::Failed; }
    bool IsSuccess() const override { return state == sim::QAgentState::Success; }
    bool IsActive() const override { return !IsFailed() && !IsSuccess(); }

    ClientPlayerInfo* PlayerInfo() const override { return info.get(); }
    std::string NickName() const override { return nickName; }
    float PlayerHP() const override { return hp; }
    float PlayerMaxHP() const override { return maxHp; }
    float PlayerTotalHP() const override { return totalHp; }
    // With no verified value this returns false and leaves the three outputs untouched. It never
    // falls back to hp, so a test can make the verified and the plain health differ.
    bool GetVerifiedHP(float& h, float& total, float& max) const override {
        if (!verified) return false;
        h = (*verified)[0], total = (*verified)[1], max = (*verified)[2];
        return true;
    }
    engine::Vector3 UIHeadPos() const override { return headPos; }
    engine::Transform* PlayerModelTransform() const override { return model.Get(); }
    // A type that was never set gives a null row. The lookup uses find because operator[] would
    // insert an entry and cannot be called in a const method.
    IngameItemRow GetPlayerIngameItemRef(std::int32_t type) const override {
        auto it = heldItems.find(type);
        return it == heldItems.end() ? nullptr : it->second;
    }
};

class FakeRestrictedArea final : public IRestrictedAreaView {
public:
    engine::Vector3 position{};
    bool active = false;
    float radius = 0;
    sim::QRestrictedAreaState state = sim::QRestrictedAreaState::None;
    float timer = 0, spawnTime = 0, waitingTime = 0;
    // Empty means that no next circle is known, and GetNextCircle() then returns false without
    // writing its outputs.
    std::optional<std::pair<engine::Vector3, float>> nextCircle;
    int nextCircleCalls = 0;

    engine::Vector3 Position() const override { return position; }
    bool IsActiveRestrictedArea() const override { return active; }
    float Radius() const override { return radius; }
    sim::QRestrictedAreaState AreaState() const override { return state; }
    float AreaTimer() const override { return timer; }
    float AreaSpawnTime() const override { return spawnTime; }
    float AreaWaitingTime() const override { return waitingTime; }
    bool GetNextCircle(engine::Vector3& center, float& r, bool) const override {
        // Counts every query, also those that return false. The override has to be const, hence
        // the cast, which is valid only while the object itself is not declared const.
        ++const_cast<FakeRestrictedArea*>(this)->nextCircleCalls;
        if (!nextCircle) return false;
        center = nextCircle->first, r = nextCircle->second;
        return true;
    }
};

class FakeItemBox final : public IItemBoxView {
public:
    lockstep::EntityRef entity{};
    bool open = false;
    lockstep::EntityRef SelfEntity() const override { return entity; }
    bool IsOpenChest() const override { return open; }
};

class ScriptedMatch final : public IHudMatchSource {
public:
    RunPlayerBase* cameraTarget = nullptr;
    // Positions with x at or above this are out of the camera's view.
    float viewRight = 1000;
    // Filled by AddPlayer in call order, which is also the order ListPlayers() returns.
    std::vector<FakeRunPlayer*> players;
    // Independent of localPlayer: OwnPID() reads this field and IsLocalPlayer() compares pointers,
    // so a test that needs both answers sets both.
    std::int64_t ownPid = 0;
    FakeRunPlayer* localPlayer = nullptr;
    FakeRestrictedArea* area = nullptr;
    std::map<std::uint8_t, std::vector<IItemBoxView*>> boxes;
    bool topView = false;
    std::optional<NotifyEndGame> endGame;
    std::map<std::int16_t, Osvek::NetworkCommon::CInGameItemInfo> items;
    std::map<std::int32_t, Osvek::NetworkCommon::CIngameItemData> itemData;
    // The transparent comparator lets the string_view keys of the config getters be looked up
    // without building a std::string.
    std::map<std::string, int, std::less<>> inGameConfig, commonConfig;
    lockstep::EventDispatcher* events = nullptr;
    // Kept in call order with repeats, so a test can check both how often and in which sequence.
    std::vector<std::int16_t> interactions;
    int movesToMain = 0;
    std::vector<CommonDefine::UISoundType> sounds;

    RunPlayerBase* CameraTargetPlayer() const override { return cameraTarget; }
    // Only x decides: at the default of 1000, x = 999 is in view and x = 1000 is not, whatever y
    // and z are.
    bool IsViewIn(engine::Vector3 pos) const override { return pos.x < viewRight; }
    // Without the null check a null player would count as the target while no camera target is
    // set.
    bool IsTarget(const RunPlayerBase* player) const override { return player && player == cameraTarget; }
    // The UI point of a world point: the world x and y as they are.
    engine::Vector3 Get3DPostoWorldPoint(engine::Vector3 worldPos) const override {
        return {worldPos.x, worldPos.y, 0};
    }
    RunPlayerBase* GetRunPlayer(std::int64_t pid) const override {
        // The first match wins, so if two agents share a PID the one added later cannot be found
        // here.
        for (FakeRunPlayer* p : players)
            if (p->pid == pid) return p;
        return nullptr;
    }
    // Builds a new vector of base pointers on each call, so a caller's list does not change when a
    // test adds players.
    std::vector<RunPlayerBase*> ListPlayers() const override { return {players.begin(), players.end()}; }
    bool IsLocalPlayer(const RunPlayerBase* player) const override { return player == localPlayer; }
    std::int64_t OwnPID() const override { return ownPid; }
    IRestrictedAreaView* ObjRestrictedArea() const override { return area; }
    std::vector<IItemBoxView*> GetItemBoxObject(std::uint8_t roomID) const override {
        auto it = boxes.find(roomID);
        return it == boxes.end() ? std::vector<IItemBoxView*>{} : it->second;
    }
    bool IsTopView() const override { return topView; }
    // The pointer leads into the optional itself, so it is good only until the test resets
    // endGame.
    const NotifyEndGame* EndGamePacket() const override { return endGame ? &*endGame : nullptr; }
    const Osvek::NetworkCommon::CInGameItemInfo* GetIngameItem(std::int16_t index) const override {
        // Map entries keep their address when others are inserted, so a returned pointer lasts
        // until its own entry is erased.
        auto it = items.find(index);
        return it == items.end() ? nullptr : &it->second;
    }
    const Osvek::NetworkCommon::CIngameItemData* GetInGameItemData(std::int32_t id) const override {
        auto it = itemData.find(id);
        return it == itemData.end() ? nullptr : &it->second;
    }
    int GetInGameConfigInt(std::string_view key) const override {
        // A missing key reads as 0, the same as a stored 0, so a test must set each value its
        // widget depends on.
        auto it = inGameConfig.find(key);
        return it == inGameConfig.end() ? 0 : it->second;
    }
    int GetCommonConfigInt(std::string_view key) const override {
        auto it = commonConfig.find(key);
        return it == commonConfig.end() ? 0 : it->second;
    }
    lockstep::EventDispatcher* Events() const override { return events; }
    void Interaction(std::int16_t id) override { interactions.push_back(id); }
    void MovePhaseMain() override { ++movesToMain; }
    // Only the sound type is recorded; the flag is dropped.
    void PlaySound(CommonDefine::UISoundType type, bool) override { sounds.push_back(type); }
};

class HudFixture : public PopupFixture {
public:
    HudFixture() {
        RegisterHudWidgets();
        // Set before any widget exists, so widgets made by Instantiate() find the match from their
        // first query.
        IHudMatchSource::Set(&match);
        hud = ui::build::Child(*root, "HUD");
        ui::build::Panel(*hud, 1);
    }
    // Runs before the match member is destroyed. Otherwise the global source would point at a dead
    // object while the base fixture tears down the scene.
    ~HudFixture() { IHudMatchSource::Set(nullptr); }

    // An agent view of that PID and kind, with a roster entry.
    FakeRunPlayer* AddPlayer(std::int64_t pid,
                             Osvek::NetworkCommon::EPlayerType type = Osvek::NetworkCommon::EPlayerType::User,
                             std::string nickName = "") {
        // The component belongs to its game object, so the returned pointer must not be deleted.
        // PID 7 gives an object named "Player7".
        auto* player =
            engine::GameObject::Create("Player" + std::to_string(pid))->AddComponent<FakeRunPlayer>();
        player->pid = pid;
        player->nickName = std::move(nickName);
        player->info = std::make_unique<FakePlayerInfo>(type);
        // This makes the agent findable by PID and listed, but neither local nor the camera
        // target; a test assigns those separately.
        match.players.push_back(player);
        return player;
    }
    // An active copy of a registered widget template under the HUD.
    template <class T>
    T* Instantiate(const char* name) {
        // The name is appended to the widget folder, so callers pass the bare template name. A
        // failed instantiation comes back as null for the test to check.
        engine::GameObject* go = Utility::InstantiatePanel(std::string(kHudWidgetFolder) + name,
                                                           hud->GetTransform(), engine::Vector3::Zero());
        if (!go) return nullptr;
        go->SetActive(true);
        return go->GetComponent<T>();
    }
    // Presses and releases a touch at the object's place on the screen, a frame each.
    void Tap(engine::GameObject* target) {
        // A fatal assertion in a helper leaves only the helper, so the calling test carries on
        // after a null target.
        ASSERT_NE(target, nullptr);
        // Computed once, so the release lands on the same point even if the target moves or hides
        // in the frame after the press.
        const engine::Vector2 s =
            camera->GetComponent<ui::UICamera>()->WorldToScreenPoint(target->GetTransform()->Position());
        ui::UICamera::InjectPress({s.x, s.y});
        driver.Step();
        ui::UICamera::InjectRelease({s.x, s.y});
        driver.Step();
    }
    // Null counts as not shown, and so does an active object under an inactive parent.
    static bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->ActiveInHierarchy(); }
    template <class T>
    static bool Shown(const engine::Ref<T>& c) {
        return c && c->GetGameObject()->ActiveInHierarchy();
    }

    ScriptedMatch match;
    engine::GameObject* hud = nullptr;
};

}  // namespace client::test
