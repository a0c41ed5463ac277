// The HUD's widgets as parts of the panel: the pick-up list grows and shrinks with the items in
// reach and a touch on an entry sends its item, the HP bars are made per player and shared per PID,
// the minimap is laid out once in the warm-up and shows at the start, and the stat-change notices
// follow an item change.
#include <memory>

#include "client/screens/HudMatchSource.h"
#include "tests/client/screens/hud/HudFixture.h"

namespace client::test {
namespace {

// Checks the HUD's widgets against data the tests fill in by hand. ViewSource is installed as the
// global match source for each test and answers from its lists of views, items and rows, while the
// fixture's match supplies the state of the round. A test changes one of these, steps the driver
// or calls the panel directly, and then compares the widgets' own lists. The source is removed
// before the base fixture is torn down, so the global never points at a finished test.
class UserInfo final : public ClientPlayerInfo {
public:
    Osvek::NetworkCommon::EPlayerType PlayerType() const override {
        return Osvek::NetworkCommon::EPlayerType::User;
    }
};

// A player as the HP bars and the minimap read it: alive at full health in its room.
class BarView final : public RunPlayerBase, public IHudPlayerView {
public:
    std::int64_t pid = 0;
    std::uint8_t room = 1;
    UserInfo info;
    // The entity index is the PID cut to 32 bits, so views with different small PIDs get different
    // entities.
    lockstep::EntityRef Entity() const override { return {static_cast<std::int32_t>(pid), 1}; }
    std::int64_t PID() const override { return pid; }
    sim::QAgentState AgentState() const override { return sim::QAgentState::Alive; }
    std::uint8_t RoomID() const override { return room; }
    bool IsGrounded() const override { return true; }
    bool IsFailed() const override { return false; }
    bool IsSuccess() const override { return false; }
    bool IsActive() const override { return true; }
    // The info lives inside the view, so the pointer holds as long as the view does; the cast is
    // needed because this const getter must return a mutable pointer.
    ClientPlayerInfo* PlayerInfo() const override { return const_cast<UserInfo*>(&info); }
    std::string NickName() const override { return "P" + std::to_string(pid); }
    float PlayerHP() const override { return 100; }
    float PlayerMaxHP() const override { return 100; }
    float PlayerTotalHP() const override { return 100; }
    // The chained assignment fills all three values with 100, the same figures the plain getters
    // give, so a bar reads full by either way.
    bool GetVerifiedHP(float& h, float& total, float& max) const override {
        h = total = max = 100;
        return true;
    }
    engine::Vector3 UIHeadPos() const override { return {}; }
    engine::Transform* PlayerModelTransform() const override { return GetTransform(); }
    IngameItemRow GetPlayerIngameItemRef(std::int32_t) const override { return nullptr; }
};

// The widgets' reads: the views the test made, and the round's items and their rows.
class ViewSource final : public IHudMatchSource {
public:
    std::vector<BarView*> views;
    std::map<std::int16_t, Osvek::NetworkCommon::CInGameItemInfo> items;
    std::map<std::int32_t, Osvek::NetworkCommon::CIngameItemData> rows;
    // The first view added is the camera target, so the order of AddView calls matters, and
    // erasing the front view moves the target to the next one. With no views it is null.
    RunPlayerBase* CameraTargetPlayer() const override { return views.empty() ? nullptr : views.front(); }
    bool IsViewIn(engine::Vector3) const override { return true; }
    // The null check matters when there are no views: the target is null then too, and a null
    // player would otherwise compare equal to it.
    bool IsTarget(const RunPlayerBase* player) const override {
        return player && player == CameraTargetPlayer();
    }
    // Compares PIDs, not pointers, so a view counts as local by its number alone, wherever it
    // stands in the list.
    bool IsLocalPlayer(const RunPlayerBase* player) const override {
        return player && player->PID() == OwnPID();
    }
    RunPlayerBase* GetRunPlayer(std::int64_t pid) const override {
        for (BarView* v : views)
            if (v->pid == pid) return v;
        return nullptr;
    }
    // Keeps the order in which views were added; the bar test compares its PIDs in this order.
    std::vector<RunPlayerBase*> ListPlayers() const override { return {views.begin(), views.end()}; }
    // The bar test adds PID 10 first, which makes that view the local player and the camera target
    // at once.
    std::int64_t OwnPID() const override { return 10; }
    int GetInGameConfigInt(std::string_view) const override { return 0; }
    int GetCommonConfigInt(std::string_view) const override { return 0; }
    // An unknown index gives null, which the notice test uses with index 99. A found pointer leads
    // into the map and stays valid until that entry is erased.
    const Osvek::NetworkCommon::CInGameItemInfo* GetIngameItem(std::int16_t index) const override {
        auto it = items.find(index);
        return it == items.end() ? nullptr : &it->second;
    }
    const Osvek::NetworkCommon::CIngameItemData* GetInGameItemData(std::int32_t id) const override {
        auto it = rows.find(id);
        return it == rows.end() ? nullptr : &it->second;
    }
    lockstep::EventDispatcher* Events() const override { return nullptr; }
};

class PanelInGameWidgetsTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        IHudMatchSource::Set(&source);
    }
    void TearDown() override {
        IHudMatchSource::Set(nullptr);
        HudFixture::TearDown();
    }
    // The game object holds the component and the source keeps only a raw pointer. The view is in
    // room 1 unless the test changes it through the returned pointer.
    BarView* AddView(std::int64_t pid) {
        auto* view = engine::GameObject::Create("View " + std::to_string(pid))->AddComponent<BarView>();
        view->pid = pid;
        source.views.push_back(view);
        return view;
    }
    // Lists the visible slots in list order. Slots that were made but are hidden are left out,
    // which is why the tests check the size of m_SlotList separately.
    std::vector<std::string> ShownSlots() const {
        std::vector<std::string> names;
        for (const auto& slot : hud->m_SlotList)
            if (slot && slot->GetGameObject()->ActiveInHierarchy())
                names.push_back(slot->GetGameObject()->Name());
        return names;
    }

    ViewSource source;
};

TEST_F(PanelInGameWidgetsTest, ThePickUpListFollowsTheItemsInReachAndATouchOnAnEntrySendsItsItem) {
    ShowHud();
    StartMatch();
    HudPlayer::Agent& agent = *match.Get(kOwnPID).agent;
    // The steps run in order on one panel, so each builds on the last. The made count is a
    // high-water mark: 2, then 5, and still 5 once only two slots show. A missing item list is not
    // the same as a closed one: it leaves the two slots of the step before on screen.
    struct Step {
        const char* name;
        bool listOpen;
        std::optional<std::vector<std::int16_t>> items;
        std::vector<std::string> shown;
        std::size_t made;
    } steps[] = {
        {"two items", true, std::vector<std::int16_t>{31, 32}, {"00_Slot", "01_Slot"}, 2},
        {"grown to five",
         true,
         std::vector<std::int16_t>{31, 32, 33, 34, 35},
         {"00_Slot", "01_Slot", "02_Slot", "03_Slot", "04_Slot"},
         5},
        {"shrunk to two, the others kept",
         true,
         std::vector<std::int16_t>{35, 31},
         {"00_Slot", "01_Slot"},
         5},
        {"a list the frame cannot resolve changes nothing", true, std::nullopt, {"00_Slot", "01_Slot"}, 5},
        {"the list closed", false, std::vector<std::int16_t>{35, 31}, {}, 5},
    };
    for (const Step& step : steps) {
        agent.ViewInteractionItemList = step.listOpen;
        agent.InteractionItems = step.items;
        driver.Step();
        EXPECT_EQ(ShownSlots(), step.shown) << step.name;
        EXPECT_EQ(hud->m_SlotList.size(), step.made) << step.name;
        // The popup must show exactly when at least one slot is expected, so it goes away with the
        // closed list.
        EXPECT_EQ(Shown(hud->m_objItemPopup), !step.shown.empty()) << step.name;
    }
    EXPECT_FALSE(Shown(hud->m_ScrollContents)) << "the template stays hidden";

    // The last step closed the list, so it is opened again before the tap. With the items in the
    // order 35, 31 the second slot holds 31, so the tap shows that the item's index is sent and
    // not the slot's position, 1.
    agent.ViewInteractionItemList = true;
    agent.InteractionItems = std::vector<std::int16_t>{35, 31};
    driver.Step();
    ASSERT_EQ(hud->m_SlotList[1]->m_ItemIndex, 31);
    Tap(hud->m_SlotList[1]->m_btnPickUp);
    EXPECT_EQ(Poll().UseInGameInteraction, 31) << "the entry's item goes out with the next tick";

    // Out of the match, the own player's list goes away.
    match.Get(kOwnPID).IsActive = false;
    // The list is still open and still has its items, so only the cleared IsActive can have hidden
    // the slots.
    driver.Step();
    EXPECT_TRUE(ShownSlots().empty());
    EXPECT_FALSE(Shown(hud->m_objItemPopup));
}

TEST_F(PanelInGameWidgetsTest, EveryPlayerGetsAnHpBarUnderTheFirstAndOnePidSharesOne) {
    // The views are added before the HUD is shown, because the showing itself makes the bars from
    // the players listed.
    for (std::int64_t pid : {10, 21, 22})
        AddView(pid);
    ShowHud();
    ASSERT_EQ(hud->m_ListPlayerHpBar.size(), 3u);
    EXPECT_EQ(hud->m_ListPlayerHpBar.front().Get(), hud->m_PlayerHP.Get())
        << "the template's bar is the first";
    for (const auto& bar : hud->m_ListPlayerHpBar) {
        EXPECT_EQ(bar->GetTransform()->Parent(), hud->m_PlayerHP->GetTransform()->Parent());
        EXPECT_TRUE(bar->GetGameObject()->ActiveSelf());
    }
    std::vector<std::int64_t> pids;
    for (const auto& bar : hud->m_ListPlayerHpBar)
        pids.push_back(bar->PID());
    EXPECT_EQ(pids, (std::vector<std::int64_t>{10, 21, 22}));

    // The second view has PID 21, which already has a bar, so the count stays at 3; PID 23 is new
    // and brings it to 4.
    hud->OnAddPlayerHPBar(static_cast<RunPlayerBase*>(source.views[1]));
    EXPECT_EQ(hud->m_ListPlayerHpBar.size(), 3u) << "a PID that has a bar keeps it";
    hud->OnAddPlayerHPBar(static_cast<RunPlayerBase*>(AddView(23)));
    EXPECT_EQ(hud->m_ListPlayerHpBar.size(), 4u) << "a fourth player gets a fourth bar";

    // A new showing frees every bar and gives them out again in the roster's order.
    UIPopupPanelManager::Instance()->CloseAll();
    driver.Step();
    // Dropping PID 10 leaves 21, 22 and 23 for four bars. The first bar therefore moves on to 21
    // and the fourth has no player left, so it must be empty.
    source.views.erase(source.views.begin());
    ShowHud();
    ASSERT_EQ(hud->m_ListPlayerHpBar.size(), 4u) << "bars are reused, never made anew";
    EXPECT_EQ(hud->m_ListPlayerHpBar[0]->PID(), 21);
    EXPECT_TRUE(hud->m_ListPlayerHpBar[3]->IsEmpty());
}

TEST_F(PanelInGameWidgetsTest, TheMinimapIsLaidOutOnceInTheWarmUpAndShowsAtTheStart) {
    AddView(kOwnPID)->room = 2;
    ShowHud();
    ASSERT_NE(hud->scriptMinimap.Get(), nullptr);
    EXPECT_TRUE(hud->scriptMinimap->m_listRooms.empty()) << "no layout before the frame has its rooms";
    EXPECT_FALSE(Shown(hud->scriptMinimap->objRoot));
    // The layout arrives only after the HUD is up, so the minimap has to pick it up while frames
    // run, not when it is shown.
    match.layout = HudMapLayout{{{1, -40, 0}, {2, 40, 0}, {3, 0, 40}}, 40, 1};
    match.Get(kOwnPID).RoomID = 2;
    driver.StepFrames(3);
    EXPECT_EQ(hud->scriptMinimap->m_listRooms.size(), 3u);
    // The source now has four rooms while the minimap must keep its three, which shows that a
    // later change does not cause a second layout.
    match.layout->Rooms.push_back({4, 0, -40});
    driver.StepFrames(2);
    EXPECT_EQ(hud->scriptMinimap->m_listRooms.size(), 3u) << "laid out once";
    ASSERT_NE(hud->scriptMinimap->m_ActivatedRoom.Get(), nullptr) << "the own player's room is found";
    EXPECT_EQ(hud->scriptMinimap->m_ActivatedRoom->m_roomID, 2);
    EXPECT_FALSE(Shown(hud->scriptMinimap->objRoot)) << "hidden until the start";
    StartMatch();
    EXPECT_TRUE(Shown(hud->scriptMinimap->objRoot));
    EXPECT_FALSE(Shown(hud->scriptMinimap->objNotIntialized));
}

TEST_F(PanelInGameWidgetsTest, AnItemChangeShowsOneNoticePerChangedStat) {
    // An item takes two lookups: index 7 gives ID 700, and ID 700 gives the row. The row can stay
    // at its defaults, since the notices expected here come from the effect groups passed in.
    source.items[7].ID = 700;
    source.rows[700] = {};
    ShowHud();
    StartMatch();
    using Type = sim::QItemTargetValueType;
    // Both value fields get the same number, so the result does not depend on which of them the
    // panel reads.
    const auto effect = [](Type type, std::int32_t value) {
        sim::ItemEffect e;
        e.type = type;
        e.CurrItemValue1 = e.Value1 = value;
        return e;
    };
    sim::ItemEffectGroup before, after;
    // Attack damage goes from 5 to 8, and HP 20 fills a place that was empty before. That makes
    // two changed stats and so two notices.
    before.groupArray[0] = effect(Type::AttackDamage, 5);
    after.groupArray[0] = effect(Type::AttackDamage, 8);
    after.groupArray[1] = effect(Type::HP, 20);
    hud->OnItemChangeComplete(99, nullptr, before, after, {});
    EXPECT_TRUE(hud->m_notiSlotList.empty()) << "an item the round does not know shows nothing";
    hud->OnItemChangeComplete(7, nullptr, before, before, {});
    EXPECT_TRUE(hud->m_notiSlotList.empty()) << "no change, no notice";
    hud->OnItemChangeComplete(7, nullptr, before, after, {});
    ASSERT_EQ(hud->m_notiSlotList.size(), 2u);
    for (const auto& noti : hud->m_notiSlotList)
        EXPECT_TRUE(noti->GetGameObject()->ActiveInHierarchy());
    EXPECT_FALSE(hud->m_ItemValueNotiBase->GetGameObject()->ActiveSelf()) << "the template stays hidden";
    // At 60 frames a second this is two seconds, which leaves half a second beyond the 1.5 s a
    // notice stays.
    driver.StepFrames(60 * 2);
    for (const auto& noti : hud->m_notiSlotList)
        EXPECT_FALSE(noti->GetGameObject()->ActiveSelf()) << "gone after 1.5 s";
    // The reverse change, 8 back to 5 and HP 20 gone, again touches two stats, so the two hidden
    // notices are enough and the list must not grow.
    hud->OnItemChangeComplete(7, nullptr, after, before, {});
    EXPECT_EQ(hud->m_notiSlotList.size(), 2u) << "hidden notices are reused";
}

}  // namespace
}  // namespace client::test
