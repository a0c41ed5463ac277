/*
 * Plays the outfit popup against the real server: browsing the carousel, buying, wearing and
 * taking off sets, and closing. A tap on an item moves it to the centre, the centred entry decides
 * which button is offered, and a button's request comes back as a server answer that updates
 * EquipItemManager and the popup. The tests therefore wait for the carousel to settle before they
 * tap a button, and for the answer before they check the result. In IDs, 0 stands for the own look
 * and -1 for no selection. What the server really holds is read from its account store.
 */
#include "client/screens/PanelPopupCustomize.h"

#include <cmath>

#include "client/content/RefRowsCharacters.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/NoticePopups.h"
#include "client/presentation/CharacterTemplates.h"
#include "client/presentation/LobbyManager.h"
#include "client/presentation/ObjectLobby.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RunPlayerModel.h"
#include "tests/client/screens/menus/MenuFixture.h"

namespace client::test {
namespace {

using State = UIObjectCustomizeSlot::SlotState;

// The sample sets: 1 is free, 2 costs 1500 gold, 3 costs 300 diamonds (more than the account's 100)
// and 4 names a parts group the tables lack. The carousel lists the own look first, then 1 to 4.
class PanelPopupCustomizeTest : public MenuFixture {
protected:
    // EquipItemManager has to exist before the login so that it hears which sets the account has.
    // The lobby objects give the popup a stage to hide on opening and to show again on closing.
    // The scene owns them all; the fixture keeps plain pointers.
    void BeforeLogin() override {
        equip = engine::GameObject::Create("EquipItemManager")->AddComponent<EquipItemManager>();
        lobbyManager = engine::GameObject::Create("LobbyManager")->AddComponent<LobbyManager>();
        lobbyStage = engine::GameObject::Create("Lobby");
        lobbyManager->m_objLobby = lobbyStage->AddComponent<ObjectLobby>();
    }
    // SelectedSetID stays at -1 until an item rests in the centre, and 0 is a valid result, so the
    // wait is for 0 or more. The function returns a value and cannot use ASSERT, so callers check
    // the pointer themselves.
    PanelPopupCustomize* OpenSettled() {
        auto* popup = Open<PanelPopupCustomize>();
        EXPECT_NE(popup, nullptr);
        if (popup) {
            EXPECT_TRUE(StepUntil([popup] { return popup->SelectedSetID() >= 0; }, 5))
                << "the centre settles";
        }
        return popup;
    }
    // An entry without set info is the own look and answers to ID 0. Slots that are switched off
    // are passed over, and the result is null when no active slot shows the set.
    static UIObjectCustomizeSlot* ItemOf(PanelPopupCustomize* popup, std::int32_t setID) {
        for (UIObjectCustomizeSlot* slot : popup->Slots()) {
            if (!slot->GetGameObject()->ActiveSelf()) continue;
            const auto& info = slot->Info();
            if ((info ? info->ID : 0) == setID) return slot;
        }
        return nullptr;
    }
    // Taps an item and waits until the carousel has brought it to the centre.
    void Centre(PanelPopupCustomize* popup, std::int32_t setID) {
        // The tap goes to the item's place on the screen, so the item must be in view; a distant
        // set is reached by way of one in between. A failed ASSERT leaves only this helper, and
        // the calling test runs on.
        UIObjectCustomizeSlot* item = ItemOf(popup, setID);
        ASSERT_NE(item, nullptr) << "set " << setID << " is in the carousel";
        Tap(item->root->GetGameObject());
        ASSERT_TRUE(StepUntil([popup, setID] { return popup->SelectedSetID() == setID; }, 5))
            << "set " << setID;
    }
    // Compares the buy button, the equip button and the in-use mark in one step, so a check also
    // proves that the other two are hidden.
    struct Shown {
        bool buy, equip, used;
        bool operator==(const Shown&) const = default;
    };
    static Shown ButtonsOf(PanelPopupCustomize* popup) {
        return {popup->btnBuy->ActiveSelf(), popup->btnEquip->ActiveSelf(), popup->objUsed->ActiveSelf()};
    }
    // Loads the account afresh on each call and leaves it in `stored`, where the test can read the
    // gold of that same moment. The set is returned as a copy, so a later call cannot invalidate
    // it.
    std::optional<Osvek::NetworkCommon::CCustomizeSetInfo> StoredSet(std::int32_t id) {
        stored = StoredAccount();
        if (stored)
            for (const auto& set : stored->Sets)
                if (set.SetID == id) return set;
        return std::nullopt;
    }

    EquipItemManager* equip = nullptr;
    LobbyManager* lobbyManager = nullptr;
    engine::GameObject* lobbyStage = nullptr;
    // Holds the account as of the last StoredSet call and is empty before the first.
    std::optional<servers::game::CAccount> stored;
};

TEST_F(PanelPopupCustomizeTest, WithoutASetTheOwnLookIsInUseAndTheCountAndGoldShow) {
    auto* popup = OpenSettled();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->ListData().size(), 5u);
    EXPECT_EQ(popup->ListData()[0], nullptr) << "the own look first";
    for (std::size_t i = 1; i < popup->ListData().size(); ++i)
        EXPECT_EQ(popup->ListData()[i]->ID, static_cast<int>(i));
    EXPECT_EQ(popup->SelectedSetID(), 0);
    EXPECT_EQ(popup->PrevSetID(), 0);
    EXPECT_EQ(ButtonsOf(popup), (Shown{false, false, true})) << "the own look is in use";
    // The own look counts as an owned entry, so a new account has 1 of 5. Buying one set makes it
    // 2.
    EXPECT_EQ(popup->labelCount->text(), "1[7CD4FA]/5[-]");
    EXPECT_EQ(popup->labelGold->text(), "10,000");
    EXPECT_FALSE(lobbyStage->ActiveSelf()) << "the lobby stage hides behind the popup";

    // Each entry's state and marks.
    const std::vector<std::pair<std::int32_t, State>> states{
        {0, State::Equipped}, {1, State::NotHave}, {2, State::NotHave}, {3, State::NotHave}};
    // The lock and the worn mark must follow the state: locked only for NotHave, marked only for
    // Equipped. The own look is never bought, so it starts out as worn.
    for (const auto& [id, state] : states) {
        UIObjectCustomizeSlot* item = ItemOf(popup, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->State(), state) << id;
        EXPECT_EQ(item->objLock->ActiveSelf(), state == State::NotHave) << id;
        EXPECT_EQ(item->objEquipped->ActiveSelf(), state == State::Equipped) << id;
    }
    EXPECT_EQ(ItemOf(popup, 2)->labelName->text(), LocalizeUtility::Localize("Set_Name_Knight"));
    EXPECT_EQ(ItemOf(popup, 0)->labelName->text(), "");

    // Closing takes some frames, so the object is watched until it goes inactive. The IDs then
    // return to -1 and the list is emptied, ready for the next opening.
    popup->OnBackButton();
    ASSERT_TRUE(StepUntil([popup] { return !popup->GetGameObject()->ActiveSelf(); }, 5));
    EXPECT_TRUE(lobbyStage->ActiveSelf()) << "the stage comes back";
    EXPECT_EQ(popup->PrevSetID(), -1);
    EXPECT_EQ(popup->SelectedSetID(), -1);
    EXPECT_TRUE(popup->ListData().empty());
}

TEST_F(PanelPopupCustomizeTest, BuyEquipAndTakeOffGoThroughTheServerAndTheCarouselFollows) {
    auto* popup = OpenSettled();
    ASSERT_NE(popup, nullptr);
    Centre(popup, 2);
    EXPECT_EQ(ButtonsOf(popup), (Shown{true, false, false}));
    EXPECT_EQ(popup->labelCost->text(), "1,500");
    EXPECT_EQ(popup->CostValue(), 1500);

    Tap(popup->btnBuy.Get());
    // The equip button appears in place of the buy button once the purchase is answered. Buying
    // does not put the set on, as the store check below confirms.
    ASSERT_TRUE(StepUntil([popup] { return popup->btnEquip->ActiveSelf(); }))
        << "the bought set can be equipped";
    ASSERT_TRUE(StoredSet(2)) << "the server's store holds the bought set";
    EXPECT_FALSE(StoredSet(2)->Equipped);
    // `stored` was refreshed by the StoredSet call just above: 10,000 less the price of 1,500
    // leaves 8,500.
    EXPECT_EQ(stored->Gold, kStartGold - 1500);
    EXPECT_EQ(ItemOf(popup, 2)->State(), State::Have);
    EXPECT_FALSE(ItemOf(popup, 2)->objLock->ActiveSelf());
    EXPECT_EQ(popup->labelCount->text(), "2[7CD4FA]/5[-]");
    // The new balance comes in a notice of its own, so the label may lag behind the purchase and
    // needs a separate wait.
    ASSERT_TRUE(StepUntil([popup] { return popup->labelGold->text() == "8,500"; })) << "the money notice";

    Tap(popup->btnEquip.Get());
    ASSERT_TRUE(StepUntil([popup] { return popup->objUsed->ActiveSelf(); }));
    EXPECT_EQ(equip->GetEquippedSet(), 2);
    EXPECT_TRUE(StoredSet(2)->Equipped);
    EXPECT_EQ(ItemOf(popup, 2)->State(), State::Equipped);
    EXPECT_EQ(ItemOf(popup, 0)->State(), State::Have) << "the own look is no longer worn";

    // The own look in the centre takes the set off.
    Centre(popup, 0);
    EXPECT_EQ(ButtonsOf(popup), (Shown{false, true, false}));
    // The same button that puts a set on takes it off when the own look is in the centre.
    Tap(popup->btnEquip.Get());
    ASSERT_TRUE(StepUntil([popup] { return popup->objUsed->ActiveSelf(); }));
    EXPECT_EQ(equip->GetEquippedSet(), 0);
    EXPECT_FALSE(StoredSet(2)->Equipped);
    const int requests = logic->Stats().Requests;
    // The own look is in use now and the button is hidden. The tap still lands where the button
    // was, and the counter shows that it had no effect.
    Tap(popup->btnEquip.Get());
    driver.StepFrames(5);
    EXPECT_EQ(logic->Stats().Requests, requests) << "a hidden equip button sends nothing";
}

TEST_F(PanelPopupCustomizeTest, OpeningWithASetEquippedStartsOnThatSet) {
    // Set 1 is free: bought and worn before the popup opens.
    session->SendBuyCusomizeSetReq(1);
    // IsEquipped returns whether the set is worn and reports through `have` whether it is owned.
    // It must stand on the left of && so that `have` is filled before it is read. The condition
    // holds for a set that is owned but not worn.
    ASSERT_TRUE(StepUntil([this] {
        bool have = false;
        return !equip->IsEquipped(1, have) && have;
    }));
    // Sent only after the purchase is confirmed, since the account must own the set to wear it.
    session->SendEquipCustomizeSetReq(1, true);
    ASSERT_TRUE(StepUntil([this] { return equip->GetEquippedSet() == 1; }));
    manager->CloseTouchDefence();

    // Opened without waiting for the centre, because the equip answer below has to arrive before
    // the carousel has settled.
    auto* popup = Open<PanelPopupCustomize>();
    ASSERT_NE(popup, nullptr);
    // An equip answer that comes while the carousel is still being laid out does not settle it
    // where it happens to stand.
    RunNetworkManager::Instance()->OnEquipCustomizeSetDelegate();
    ASSERT_TRUE(StepUntil([popup] { return popup->SelectedSetID() >= 0; }, 5)) << "the centre settles";
    // PrevSetID is the set worn when the popup opened: 1 here, 0 with the own look.
    EXPECT_EQ(popup->PrevSetID(), 1);
    EXPECT_EQ(popup->SelectedSetID(), 1) << "the carousel starts on the worn set";
    EXPECT_EQ(ButtonsOf(popup), (Shown{false, false, true}));
    EXPECT_EQ(ItemOf(popup, 0)->State(), State::Have);

    // Closing without a change leaves the lobby's own model alone.
    popup->OnBackButton();
    ASSERT_TRUE(StepUntil([popup] { return !popup->GetGameObject()->ActiveSelf(); }, 5));
    EXPECT_TRUE(lobbyStage->ActiveSelf());
}

// The lobby's own model is rebuilt on closing only when the worn set changed, and placed on the
// stage's anchor turned as the home shows it.
TEST_F(PanelPopupCustomizeTest, ClosingAfterAChangeRebuildsTheLobbyModelAndOtherwiseLeavesIt) {
    CharacterTemplates::Register();
    auto* players = engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    engine::GameObject* anchor = engine::GameObject::Create("PlayerPos");
    // A place away from the origin, so that a rebuilt model left at its default position would
    // fail the check at the end.
    anchor->GetTransform()->SetPosition({1, 0, 2});
    lobbyManager->m_objLobby->m_trPlayerPos = anchor->GetTransform();
    // Kept to be compared after each closing: the same pointer means that the model was left
    // alone, another one that it was rebuilt.
    RunPlayerModel* before = players->GetLobbyMyPlayerModel();
    ASSERT_NE(before, nullptr);
    const engine::Quaternion turnedBefore = before->GetTransform()->LocalRotation();

    auto* popup = OpenSettled();
    ASSERT_NE(popup, nullptr);
    UIObjectCustomizeSlot* own = ItemOf(popup, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->Model(), nullptr) << "each item previews its entry on a model";
    // The model in the centre is drawn at scale 240, twice the 120 of its neighbour.
    EXPECT_FLOAT_EQ(own->Model()->GetTransform()->LocalScale().x, 240)
        << "the centre item's model is drawn large";
    ASSERT_NE(ItemOf(popup, 1), nullptr);
    ASSERT_NE(ItemOf(popup, 1)->Model(), nullptr);
    EXPECT_FLOAT_EQ(ItemOf(popup, 1)->Model()->GetTransform()->LocalScale().x, 120);
    popup->OnBackButton();
    ASSERT_TRUE(StepUntil([popup] { return !popup->GetGameObject()->ActiveSelf(); }, 5));
    EXPECT_EQ(players->LobbyPlayerMy(), before) << "nothing changed, so the model stays";
    EXPECT_EQ(before->GetTransform()->LocalRotation(), turnedBefore);
    EXPECT_EQ(own->Model(), nullptr) << "closing destroys the previews";

    // Set 1 is free: bought, then worn from the popup.
    session->SendBuyCusomizeSetReq(1);
    ASSERT_TRUE(StepUntil([this] {
        bool have = false;
        return !equip->IsEquipped(1, have) && have;
    }));
    // The overlay is closed by hand, as in SetUp, so that the taps that follow reach the popup.
    manager->CloseTouchDefence();
    // The set is owned but not yet worn, so the popup opens on the own look again and set 1 has to
    // be brought to the centre first.
    popup = OpenSettled();
    Centre(popup, 1);
    Tap(popup->btnEquip.Get());
    ASSERT_TRUE(StepUntil([popup] { return popup->objUsed->ActiveSelf(); }));
    popup->OnBackButton();
    ASSERT_TRUE(StepUntil([popup] { return !popup->GetGameObject()->ActiveSelf(); }, 5));
    RunPlayerModel* after = players->LobbyPlayerMy();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "the model is made again with the worn set";
    EXPECT_EQ(after->GetTransform()->Position(), anchor->GetTransform()->Position());
    // Euler angles are reported from 0 to 360, so a turn of -20 degrees reads as 340.
    const engine::Vector3 turn = after->GetTransform()->LocalRotation().EulerAngles();
    EXPECT_NEAR(turn.y, 340, 0.01) << "turned by -20 degrees";
}

TEST_F(PanelPopupCustomizeTest, AnUnaffordableSetShowsTheMessageAndSendsNothing) {
    auto* popup = OpenSettled();
    ASSERT_NE(popup, nullptr);
    Centre(popup, 2);
    Centre(popup, 3);  // out of view until the carousel has moved on
    EXPECT_EQ(popup->labelCost->text(), "300");
    EXPECT_EQ(popup->CostType(), Osvek::NetworkCommon::ECostType::Diamond);
    // Counted after the carousel has settled, so that only the buy tap is measured.
    const int requests = logic->Stats().Requests;
    Tap(popup->btnBuy.Get());
    driver.StepFrames(3);
    EXPECT_EQ(logic->Stats().Requests, requests);
    // The refusal is decided on the client: 300 diamonds against the account's 100 brings up the
    // fading message, and no request goes out.
    PanelPopupCommonFadeOut* fade = manager->panelPopupCommonFadeOut();
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(StoredSet(3));
}

// Where an item stands against the centre point decides its look: within half an item (the edge
// included) it is the centre item, raised; otherwise it sits lower, to its side.
TEST_F(PanelPopupCustomizeTest, TheCentreItemIsTheOneWithinHalfAnItemOfTheCentrePoint) {
    auto* popup = OpenSettled();
    ASSERT_NE(popup, nullptr);
    UIObjectCustomizeSlot* item = ItemOf(popup, 1);
    ASSERT_NE(item, nullptr);
    // Converts half an item's width from the carousel's own units to world units, because the
    // positions compared below are world positions.
    const float half = popup->RootScale() * static_cast<float>(popup->wrapcontent->itemSize) * 0.5f;
    struct Case {
        float dx;
        bool centre;
        float rootX, rootY;
    };
    // The exact edge on both sides still counts as the centre, while one percent beyond it does
    // not. Three halves away gives the same offset of 50 as just past the edge: only the side
    // matters, not the distance.
    const std::vector<Case> cases{{0, true, 0, 60},
                                  {half, true, 0, 60},
                                  {-half, true, 0, 60},
                                  {half * 1.01f, false, 50, -60},
                                  {-half * 1.01f, false, -50, -60},
                                  {half * 3, false, 50, -60}};
    for (const Case& c : cases) {
        engine::Vector3 at = item->TransSelf()->Position();
        at.x = popup->ScrollCenter().x + c.dx;
        item->TransSelf()->SetPosition(at);
        // Called directly instead of stepping a frame, so the carousel's own movement cannot shift
        // the item between placing and checking it.
        popup->OnUpdate();
        EXPECT_EQ(item->IsCenter(), c.centre) << c.dx;
        EXPECT_FLOAT_EQ(item->root->LocalPosition().x, c.rootX) << c.dx;
        EXPECT_FLOAT_EQ(item->root->LocalPosition().y, c.rootY) << c.dx;
    }
}

TEST_F(PanelPopupCustomizeTest, AClickOnAnItemOutsideTheCentreClearsTheCentreInfoWhileItMoves) {
    auto* popup = OpenSettled();
    ASSERT_NE(popup, nullptr);
    UIObjectCustomizeSlot* item = ItemOf(popup, 2);
    ASSERT_NE(item, nullptr);
    // The tap takes two frames, fewer than the carousel needs to arrive, so the checks that follow
    // see it still moving.
    Tap(item->root->GetGameObject());
    EXPECT_EQ(popup->SelectedSetID(), -1) << "nothing is offered while the carousel moves";
    EXPECT_EQ(ButtonsOf(popup), (Shown{false, false, false}));
    ASSERT_TRUE(StepUntil([popup] { return popup->SelectedSetID() == 2; }, 5));
    EXPECT_TRUE(item->IsCenter());
}

}  // namespace
}  // namespace client::test
