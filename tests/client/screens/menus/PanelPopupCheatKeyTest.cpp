/*
 * Checks that the cheat popup never reaches the server, and that its lists and amount field still
 * work when driven by hand. Playing the popup closes it within the same call, so the tests switch
 * its object on directly, and those that need the type and item lists call InitUI themselves. The
 * server's request counter, read before and after, is the proof that nothing was sent.
 */
#include "client/screens/PanelPopupCheatKey.h"

#include "client/content/CReferenceManager.h"
#include "tests/client/screens/menus/MenuFixture.h"

namespace client::test {
namespace {

using Osvek::NetworkCommon::EItemType;

class PanelPopupCheatKeyTest : public MenuFixture {};

TEST_F(PanelPopupCheatKeyTest, ShowingClosesAtOnceAndNothingIsEverSent) {
    auto* panel = PrefabManager::Get<PanelPopupCheatKey>(PanelPopupCheatKey::kName);
    ASSERT_NE(panel, nullptr);
    const int before = logic->Stats().Requests;
    UIPopupPanelManager::PlayPopup(panel, true, UIPopupLevel::Bottom, true);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf()) << "closed within the call that showed it";

    // Driven by hand the panel still builds no request: a choice and OK only close it.
    panel->GetGameObject()->SetActive(true);
    // Switching the object on does not go through PlayPopup, so the type slots are set up by this
    // call.
    panel->InitUI();
    ASSERT_EQ(panel->m_listItemTypeSlots.size(), 4u);
    std::vector<std::string> labels;
    for (const auto& slot : panel->m_listItemTypeSlots)
        labels.push_back(slot->m_labelItemType->text());
    EXPECT_EQ(labels, (std::vector<std::string>{"Gold", "Diamond", "Skill", "CustomizeSet"}));
    Tap(panel->m_btnOK.Get());
    EXPECT_TRUE(panel->GetGameObject()->ActiveSelf()) << "OK without a type does nothing";
    // Index 2 is Skill, by the label order checked above.
    Tap(panel->m_listItemTypeSlots[2]->GetGameObject());
    EXPECT_EQ(panel->m_ItemType, EItemType::Skill);
    EXPECT_TRUE(panel->m_listItemTypeSlots[2]->m_objSelect->ActiveSelf());
    EXPECT_FALSE(panel->m_listItemTypeSlots[0]->m_objSelect->ActiveSelf());
    Tap(panel->m_btnPostCheck.Get());
    EXPECT_TRUE(panel->m_isPost);
    Tap(panel->m_btnOK.Get());
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
    // Gives a request sent by the last tap a few frames to reach the server before the counter is
    // compared.
    driver.StepFrames(5);
    EXPECT_EQ(logic->Stats().Requests, before) << "no request reached the server";
}

TEST_F(PanelPopupCheatKeyTest, SkillsAndOutfitSetsAreListedInTheirTableOrder) {
    auto* panel = PrefabManager::Get<PanelPopupCheatKey>(PanelPopupCheatKey::kName);
    panel->GetGameObject()->SetActive(true);
    panel->InitUI();
    panel->OnClickItemType(EItemType::Skill);
    ASSERT_FALSE(panel->m_listRefSkill.empty());
    // Equal sizes show that no skill of the table was left out, which the order check alone would
    // not reveal.
    EXPECT_EQ(panel->m_listRefSkill.size(),
              VRAX::ReferenceTable::CReferenceManager::Instance().GetRefSkills().size());
    for (std::size_t i = 1; i < panel->m_listRefSkill.size(); ++i) {
        const auto& a = *panel->m_listRefSkill[i - 1];
        const auto& b = *panel->m_listRefSkill[i];
        // ID breaks ties of Order. The comparison is strict, so a skill listed twice in a row
        // would fail too.
        EXPECT_TRUE(a.Order < b.Order || (a.Order == b.Order && a.ID < b.ID)) << a.ID << " before " << b.ID;
    }
    const auto& first = *panel->m_listRefSkill[0];
    // With a start position of 0, rfind can match only at the beginning, so this asks whether the
    // label starts with the ID and a colon.
    EXPECT_EQ(panel->m_listItemSlots[0]->m_labelItemName->text().rfind(std::to_string(first.ID) + ":", 0),
              0u);
    panel->OnClickItemSlot(first.ID);
    EXPECT_TRUE(panel->m_listItemSlots[0]->m_objSelect->ActiveSelf());
    panel->OnClickItemType(EItemType::CustomizeSet);
    // Sets that share a SortID may stand in either order. The loop starts at 1 and compares
    // against size(), so an empty list simply passes.
    for (std::size_t i = 1; i < panel->m_listRefCustomizeItem.size(); ++i)
        EXPECT_LE(panel->m_listRefCustomizeItem[i - 1]->SortID, panel->m_listRefCustomizeItem[i]->SortID);
    panel->OnClickItemType(EItemType::Gold);
    EXPECT_FALSE(panel->m_objItemSlots->ActiveSelf());
}

TEST_F(PanelPopupCheatKeyTest, AmountsLoseTheirBlanksAndUnreadableTextIsZero) {
    // Text must be readable as a whole: "12a" gives 0 and not 12. 2147483647 is the largest 32-bit
    // value; one more does not fit and becomes 0 instead of being capped.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"1 000", 1000},   {" 42 ", 42}, {"abc", 0}, {"", 0},
        {"12a", 0},        {"-5", -5},   {"+7", 7},  {"2147483647", 2147483647},
        {"2147483648", 0},
    };
    for (const auto& [text, amount] : cases)
        EXPECT_EQ(PanelPopupCheatKey::ParseAmount(text), amount) << text;
    auto* panel = PrefabManager::Get<PanelPopupCheatKey>(PanelPopupCheatKey::kName);
    panel->GetGameObject()->SetActive(true);
    panel->m_Input->value("1 000");
    // Called by hand after the value is set. It stores the parsed amount and also writes the text
    // back into the field without its blanks.
    panel->OnChangeInput();
    EXPECT_EQ(panel->m_ItemAmount, 1000);
    EXPECT_EQ(panel->m_Input->value(), "1000");
}

}  // namespace
}  // namespace client::test
