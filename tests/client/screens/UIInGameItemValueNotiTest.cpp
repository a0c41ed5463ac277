/*
 * Checks the short notice that tells which stat an item change raised or lowered. SetData prepares
 * a change while the notice is inactive, activating it starts the display, and the notice
 * deactivates itself when its time is over. The tests keep to that order and move the clock with
 * driver to look just before and just after the 1.5 second limit.
 */
#include "client/screens/UIInGameItemValueNoti.h"

#include "tests/client/screens/HudFixture.h"

namespace client::test {
namespace {

using Type = sim::QItemTargetValueType;

class UIInGameItemValueNotiTest : public ::testing::Test, public HudFixture {
protected:
    void SetUp() override {
        localization::LocalizationManager::ImportCsv(
            "Keys,English [en],Korean [ko]\n"
            "AKTUp_Desc,Attack up,공격 증가\nAKTDown_Desc,Attack down,공격 감소\n"
            "HPUp_Desc,Health up,체력 증가\nHPDown_Desc,Health down,체력 감소\n"
            "AttackWaitDurationOn_Desc,Wait on,대기 켬\nAttackWaitDurationOff_Desc,Wait off,대기 끔\n"
            "ShockWaveOn_Desc,Shock on,충격 켬\nShockWaveOff_Desc,Shock off,충격 끔\n");
        noti = Instantiate<UIInGameItemValueNoti>(UIInGameItemValueNoti::kName);
        ASSERT_NE(noti, nullptr);
        // Activation is what starts a display, so the notice has to begin inactive for Show to
        // turn it on.
        noti->GetGameObject()->SetActive(false);
    }
    void Show(Type type, std::int32_t difference) {
        const ChangedItemData data{type, difference};
        // The data is a local that ends with Show while the display runs on, so the notice cannot
        // go on reading through this pointer.
        noti->SetData(&data);
        noti->GetGameObject()->SetActive(true);
    }
    UIInGameItemValueNoti* noti = nullptr;
};

TEST_F(UIInGameItemValueNotiTest, EachStatShowsItsGainOrLossTermForOneAndAHalfSeconds) {
    struct Case {
        Type type;
        std::int32_t difference;
        bool gain;
        const char* text;
    };
    // A difference of 0 counts as a loss. Type 9 has no term: the side still follows the sign, but
    // the text stays empty.
    const Case cases[] = {
        {Type::AttackDamage, 5, true, "Attack up"},
        {Type::AttackDamage, -5, false, "Attack down"},
        {Type::HP, 20, true, "Health up"},
        {Type::HP, 0, false, "Health down"},
        {Type::AttackWaitingDuration, 1, true, "Wait on"},
        {Type::AttackWaitingDuration, -1, false, "Wait off"},
        {Type::ShockWaveDamage, 3, true, "Shock on"},
        {Type::ShockWaveDamage, -3, false, "Shock off"},
        {static_cast<Type>(9), 3, true, ""},
        {static_cast<Type>(9), -3, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, a term left by an earlier row could pass for the new one.
        noti->m_labelAddUpInfo->text("");
        noti->m_labelAddDownInfo->text("");
        Show(c.type, c.difference);
        const auto& shown = c.gain ? noti->m_ObjAddUpValue : noti->m_ObjAddDownValue;
        const auto& other = c.gain ? noti->m_ObjAddDownValue : noti->m_ObjAddUpValue;
        EXPECT_TRUE(Shown(shown));
        EXPECT_FALSE(Shown(other));
        EXPECT_EQ((c.gain ? noti->m_labelAddUpInfo : noti->m_labelAddDownInfo)->text(), c.text);
        driver.RunFor(1.4);
        EXPECT_TRUE(Shown(shown)) << "still shown before 1.5 s";
        driver.RunFor(0.2);
        EXPECT_FALSE(shown->ActiveSelf());
        EXPECT_FALSE(noti->GetGameObject()->ActiveSelf()) << "the whole notice hides";
    }
}

TEST_F(UIInGameItemValueNotiTest, ANoticeWithNothingPreparedHidesItselfAtOnce) {
    const ChangedItemData none{Type::None, 5};
    noti->SetData(&none);
    noti->SetData(nullptr);
    noti->GetGameObject()->SetActive(true);
    EXPECT_FALSE(noti->GetGameObject()->ActiveSelf());

    Show(Type::HP, 5);
    // Stopped after 0.5 s, the notice must also forget its data, or the next activation would show
    // the old change again.
    driver.RunFor(0.5);
    noti->GetGameObject()->SetActive(false);
    EXPECT_EQ(noti->m_ItemEquipChangeCoroutine, 0) << "disabling stops the display";
    noti->GetGameObject()->SetActive(true);
    EXPECT_FALSE(noti->GetGameObject()->ActiveSelf()) << "the slot was cleared with it";
}

TEST_F(UIInGameItemValueNotiTest, ANewChangeWhileShownRestartsTheDisplay) {
    Show(Type::HP, 5);
    driver.RunFor(1.0);
    noti->GetGameObject()->SetActive(false);
    Show(Type::AttackDamage, -2);
    driver.RunFor(1.0);
    // By now 2.0 s have passed since the first showing, so a timer left over from it would already
    // have hidden the notice.
    EXPECT_TRUE(Shown(noti->m_ObjAddDownValue)) << "1.5 s count from the second showing";
    EXPECT_FALSE(Shown(noti->m_ObjAddUpValue));
    driver.RunFor(0.6);
    EXPECT_FALSE(noti->GetGameObject()->ActiveSelf());
}

}  // namespace
}  // namespace client::test
