/*
 * Tests the skill popup from tap to server and back. A tap on a button sends a request, the answer
 * updates EquipItemManager, and the popup then redraws from it. The tests therefore wait for the
 * manager and the widgets separately and also compare the account in the server's store. Requests
 * that must not go out are shown by an unchanged request counter after a few frames.
 */
#include "client/screens/PanelPopupSkill.h"

#include "client/flow/EquipItemManager.h"
#include "client/foundation/ui/NoticePopups.h"
#include "client/screens/LobbyMenuAudio.h"
#include "tests/client/screens/menus/MenuFixture.h"

namespace client::test {
namespace {

// Overrides just the sound call, since the skill tests look at nothing else; the other audio calls
// keep the defaults of the interface.
class RecordingSkillAudio final : public ILobbyMenuAudio {
public:
    std::vector<int> sounds;
    void PlaySound(CommonDefine::UISoundType type, bool) override {
        sounds.push_back(static_cast<int>(type));
    }
};

class PanelPopupSkillTest : public MenuFixture {
protected:
    // The manager has to exist before the login, because the login's answer brings the skills that
    // SetUp waits for.
    void BeforeLogin() override {
        equip = engine::GameObject::Create("EquipItemManager")->AddComponent<EquipItemManager>();
    }
    void SetUp() override {
        MenuFixture::SetUp();
        ILobbyMenuAudio::Set(&audio);
        // Skill 1 is the one the account starts with. If it does not arrive, this fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(StepUntil([this] { return equip && equip->GetSkillInfo(1) != nullptr; }))
            << "the login's skills";
    }
    void TearDown() override {
        ILobbyMenuAudio::Set(nullptr);
        MenuFixture::TearDown();
    }
    // Returns the ids of the visible slots in list order, so position 0 is the top entry.
    std::vector<std::int32_t> Listed(PanelPopupSkill* popup) const {
        std::vector<std::int32_t> ids;
        for (const auto& slot : popup->m_SlotList)
            if (slot && slot->GetGameObject()->ActiveSelf()) ids.push_back(slot->SkillID);
        return ids;
    }
    // Unlike Listed, this also finds a slot that is switched off. It returns null for an unknown
    // id.
    UISkillPopupSlot* Item(PanelPopupSkill* popup, std::int32_t id) const {
        for (const auto& slot : popup->m_SlotList)
            if (slot && slot->SkillID == id) return slot.Get();
        return nullptr;
    }
    // Counts the level dots that are really visible; an empty reference adds nothing.
    int Dots(PanelPopupSkill* popup) const {
        int n = 0;
        for (const auto& dot : popup->m_objLevel)
            n += dot && dot->ActiveInHierarchy() ? 1 : 0;
        return n;
    }
    // Takes a fresh copy of the account on each call and returns a pointer into it, so the pointer
    // holds until the next call. Null means there is no stored account or it lacks the skill.
    const Osvek::NetworkCommon::CSkillInfo* StoredSkill(std::int32_t id) {
        stored = StoredAccount();
        if (!stored) return nullptr;
        for (const auto& skill : stored->Skills)
            if (skill.SkillID == id) return &skill;
        return nullptr;
    }

    RecordingSkillAudio audio;
    EquipItemManager* equip = nullptr;
    // The copy made by the last StoredSkill call. Gold checks read it, so they must follow such a
    // call to see the present amount.
    std::optional<servers::game::CAccount> stored;
};

TEST_F(PanelPopupSkillTest, BuyEquipAndLevelUpGoThroughTheServerAndTheListFollows) {
    auto* popup = Open<PanelPopupSkill>();
    ASSERT_NE(popup, nullptr);
    auto listed = Listed(popup);
    ASSERT_EQ(listed.size(), 13u);
    EXPECT_EQ(listed[0], 1) << "the owned, equipped skill on top";
    EXPECT_EQ(listed[1], 13) << "then the others by Order";
    EXPECT_EQ(popup->m_SelectSkillID, 1) << "the equipped skill's details show";
    EXPECT_EQ(Item(popup, 1)->GetGameObject()->Name(), "00_Slot");

    // Buy skill 5 (2500 gold).
    Tap(Item(popup, 5)->GetGameObject());
    EXPECT_EQ(popup->m_SelectSkillID, 5);
    EXPECT_TRUE(popup->m_btnBuy->ActiveSelf());
    EXPECT_EQ(popup->m_labelSkillPrize->text(), "2500");
    Tap(popup->m_btnBuy.Get());
    // The manager learns of the purchase first and the popup is redrawn from it, hence two waits.
    ASSERT_TRUE(StepUntil([this] { return equip->GetSkillInfo(5) != nullptr; }));
    ASSERT_TRUE(StepUntil([popup] { return popup->m_btnEquip->ActiveSelf(); }))
        << "the answer refreshes the popup";
    ASSERT_NE(StoredSkill(5), nullptr) << "the server's store holds the bought skill";
    EXPECT_EQ(stored->Gold, kStartGold - 2500);
    EXPECT_EQ(Listed(popup)[1], 5) << "owned skills move up";

    // Equip it.
    Tap(popup->m_btnEquip.Get());
    ASSERT_TRUE(
        StepUntil([this] { return equip->GetEquipSkillInfo() && equip->GetEquipSkillInfo()->SkillID == 5; }));
    ASSERT_TRUE(StepUntil([popup] { return popup->m_btnUsed->ActiveSelf(); }))
        << "the answer refreshes the popup";
    // Equipping moves the mark: skill 5 gains it and skill 1 loses it, so one of them stays
    // equipped.
    EXPECT_TRUE(StoredSkill(5)->Equipped);
    EXPECT_FALSE(StoredSkill(1)->Equipped);
    EXPECT_EQ(Listed(popup)[0], 5);
    EXPECT_TRUE(popup->m_btnUsed->ActiveSelf());
    const int requests = logic->Stats().Requests;
    Tap(popup->m_btnEquip.Get());
    // A request might go out a few frames after the tap, so the counter is compared after this
    // pause.
    driver.StepFrames(5);
    EXPECT_EQ(logic->Stats().Requests, requests) << "equip on the equipped skill sends nothing";

    // Level 2 costs 400 gold.
    EXPECT_EQ(popup->m_labelSkillLevel->text(), "1[76FBFD]/3[-]");
    EXPECT_EQ(popup->m_labelSkillUpgradePrize->text(), "400");
    Tap(popup->m_btnUpgrade.Get());
    ASSERT_TRUE(StepUntil([this] { return equip->GetSkillInfo(5)->Level == 2; }));
    // The level in the manager can change before the popup has finished its level-up display, so
    // both the dots and the end of that display are awaited.
    EXPECT_TRUE(StepUntil([&] { return Dots(popup) == 2 && !popup->IsLevelingUp(); }, 2))
        << "without a level-up clip the new dot shows at once";
    EXPECT_EQ(static_cast<int>(StoredSkill(5)->Level), 2) << "the server's store holds the new level";
    // Both purchases are counted from the starting gold: 2500 for the skill and 400 for level 2,
    // 2900 together.
    EXPECT_EQ(stored->Gold, kStartGold - 2500 - 400);
    // Recording began in SetUp, so this also shows that buying and equipping played nothing
    // through this interface.
    EXPECT_EQ(audio.sounds, (std::vector<int>{7})) << "the level-up sound once";

    // Level 3 costs 600 diamonds, more than the account's 100: nothing goes out.
    EXPECT_EQ(popup->m_labelSkillUpgradePrize->text(), "600");
    EXPECT_EQ(popup->m_sprSkillUpgradePrizeIcon->spriteName(), "IconDiamond");
    const int before = logic->Stats().Requests;
    Tap(popup->m_btnUpgrade.Get());
    driver.StepFrames(5);
    EXPECT_EQ(logic->Stats().Requests, before);

    // At the maximum level the level-up button gives way to the maximum mark.
    std::vector<std::optional<Osvek::NetworkCommon::CSkillInfo>> skills{
        Osvek::NetworkCommon::CSkillInfo{1, 1, false}, Osvek::NetworkCommon::CSkillInfo{5, 3, true}};
    // Puts skill 5 at level 3 of 3 in the client alone, which saves earning the diamonds. The
    // popup does not have to notice by itself, as the next line redraws it.
    equip->SetSkillInfo(skills);
    popup->SetSkillInfo(5, false);
    EXPECT_FALSE(popup->m_btnUpgrade->ActiveSelf());
    EXPECT_TRUE(popup->m_objMaxLevel->ActiveSelf());
    EXPECT_EQ(Dots(popup), 3);
}

TEST_F(PanelPopupSkillTest, AnUnaffordablePriceShowsTheMessageAndSendsNothing) {
    auto* popup = Open<PanelPopupSkill>();
    Tap(Item(popup, 2)->GetGameObject());  // 1000 diamonds; the account has 100
    const int requests = logic->Stats().Requests;
    Tap(popup->m_btnBuy.Get());
    driver.StepFrames(3);
    EXPECT_EQ(logic->Stats().Requests, requests);
    // The message is the shared fading notice of the popup manager, not a part of the skill popup.
    PanelPopupCommonFadeOut* fade = manager->panelPopupCommonFadeOut();
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->GetGameObject()->ActiveSelf());
    EXPECT_EQ(StoredSkill(2), nullptr);
}

TEST_F(PanelPopupSkillTest, DetailsOfAnUnownedSkillAndItsTypeTexts) {
    auto* popup = Open<PanelPopupSkill>();
    Tap(Item(popup, 11)->GetGameObject());  // passive, no extra text
    EXPECT_TRUE(popup->m_objLock->ActiveSelf());
    EXPECT_FALSE(popup->m_btnEquip->ActiveSelf());
    // A skill that is not owned is shown as it would be after buying: level 1 of 3 with one dot,
    // but locked and without an equip button.
    EXPECT_EQ(popup->m_labelSkillLevel->text(), "1[76FBFD]/3[-]");
    EXPECT_EQ(Dots(popup), 1);
    EXPECT_TRUE(popup->m_objPassive->ActiveSelf());
    EXPECT_FALSE(popup->m_objTypeTextPassive->ActiveSelf());
    // Selecting a second skill also checks that the details are replaced and the selection mark
    // moves from one item to the other.
    Tap(Item(popup, 4)->GetGameObject());  // active with an extra text
    EXPECT_TRUE(popup->m_objActive->ActiveSelf());
    EXPECT_TRUE(popup->m_objTypeTextActive->ActiveSelf());
    EXPECT_FALSE(Item(popup, 11)->m_objSelect->ActiveSelf()) << "the previous item lost its mark";
    EXPECT_TRUE(Item(popup, 4)->m_objSelect->ActiveSelf());
}

}  // namespace
}  // namespace client::test
