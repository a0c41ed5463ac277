/*
 * Drives the mail popup with gifts from two sources: the one a new account holds on the game
 * server, and lists the tests put into GiftManager themselves. The list has to be in place before
 * the popup opens, because the rows are built from it on opening or by a direct call of
 * SetScrollContents. The tests then read the rows back through ActiveRows and Text. Remaining
 * times are measured against the fixture's clock, which a test moves by hand, so the expected
 * texts can be exact.
 */
#include "client/screens/PanelMail.h"

#include "tests/client/screens/menus/MenuFixture.h"

namespace client::test {
namespace {

namespace NC = Osvek::NetworkCommon;
using NC::CGiftInfo;
using NC::EGiftType;
using NC::EItemType;

class PanelMailTest : public MenuFixture {
protected:
    // A gift that expires `seconds` after the fixed server clock; none: it never expires.
    CGiftInfo Gift(std::int64_t id, std::optional<double> seconds, EItemType type = EItemType::Gold,
                   int amount = 1) {
        CGiftInfo gift;
        gift.GiftID = id;
        gift.GiftType = EGiftType::SystemReward;
        gift.ItemType = type;
        gift.ItemAmount = amount;
        // Ticks are 100 ns, hence the factor 1e7: 59 seconds add 590,000,000 ticks to the clock. A
        // negative offset gives a gift that has already expired, and 0 one that expires exactly
        // now.
        if (seconds)
            gift.ExpirationTime = NC::DateTime{clock.now.Ticks() + static_cast<std::int64_t>(*seconds * 1e7)};
        return gift;
    }
    // Replaces the whole list, the gift received at login included. Only the client's manager
    // changes; the server's store knows nothing of these gifts.
    void SetGifts(const std::vector<CGiftInfo>& gifts) {
        GiftManager::Instance()->Clear();
        std::vector<std::optional<CGiftInfo>> list(gifts.begin(), gifts.end());
        GiftManager::Instance()->OnGiftInfo(list);
    }
    // m_SlotList can also hold rows that are switched off, so its size does not tell how many
    // gifts are shown.
    std::vector<UIMailSlot*> ActiveRows(PanelMail* mail) {
        std::vector<UIMailSlot*> rows;
        for (const auto& slot : mail->m_SlotList)
            if (slot && slot->GetGameObject()->ActiveSelf()) rows.push_back(slot.Get());
        return rows;
    }
    static std::string Text(const engine::Ref<ui::UILabel>& label) {
        return label ? label->text() : "<none>";
    }
};

TEST_F(PanelMailTest, AcceptingTheGiftCreditsItOnTheServerAndEmptiesTheList) {
    PanelMail* mail = Open<PanelMail>();
    ASSERT_NE(mail, nullptr);
    auto rows = ActiveRows(mail);
    ASSERT_EQ(rows.size(), 1u) << "a new account has one gift";
    EXPECT_EQ(rows[0]->GetGameObject()->Name(), "00_Slot");
    EXPECT_FALSE(mail->m_EmptyObj->ActiveSelf());
    const std::int64_t giftID = rows[0]->m_GiftID;
    const auto stored = world->Store().Gifts(AccountManager::Instance()->PID);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].GiftID, giftID);
    // Read before the tap, because accepting removes the gift from the store and the amount is
    // needed for the gold check at the end.
    const std::int64_t amount = stored[0].ItemAmount;

    Tap(rows[0]->m_btnAccept.Get());
    // The list empties only once the server's answer is in, so the checks below must wait for it.
    // The first half of the condition guards the dereference in the second.
    ASSERT_TRUE(StepUntil([] {
        return GiftManager::Instance()->GiftInfos() && GiftManager::Instance()->GiftInfos()->empty();
    }));
    EXPECT_TRUE(ActiveRows(mail).empty());
    EXPECT_TRUE(mail->m_EmptyObj->ActiveSelf());
    EXPECT_TRUE(world->Store().Gifts(AccountManager::Instance()->PID).empty())
        << "the server's store no longer holds it";
    EXPECT_EQ(StoredAccount()->Gold, kStartGold + amount);
}

TEST_F(PanelMailTest, ExpiredGiftsAreSkippedAndRowsAreReusedInOrder) {
    // Gifts 1 and 2 are past or exactly at their expiry. Gift 5 has 93,600 seconds left, which is
    // 1 day and 2 hours and shows as "PublicTimeDH 1 2".
    SetGifts({Gift(1, -10), Gift(2, 0), Gift(3, 86400, EItemType::Gold, 1),
              Gift(4, 59, EItemType::Diamond, 2), Gift(5, 86400 + 7200, EItemType::Gold, 1500)});
    PanelMail* mail = Open<PanelMail>();
    auto rows = ActiveRows(mail);
    ASSERT_EQ(rows.size(), 3u) << "expired at or before the server's time: not listed";
    struct Row {
        const char* name;
        std::int64_t gift;
        const char* count;
        const char* time;
    };
    // Row names follow the row's place and not the gift's ID: the skipped gifts use up no number,
    // so gift 3 gets 00_Slot. An amount of 1 shows no count.
    const Row expected[] = {{"00_Slot", 3, "", "PublicTimeD 1"},
                            {"01_Slot", 4, "x2", "PublicTimeS 59"},
                            {"02_Slot", 5, "x1500", "PublicTimeDH 1 2"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i]->GetGameObject()->Name(), expected[i].name);
        EXPECT_EQ(rows[i]->m_GiftID, expected[i].gift);
        EXPECT_EQ(Text(rows[i]->m_SlotInfo->m_labelCount), expected[i].count);
        EXPECT_EQ(Text(rows[i]->m_labelTime), expected[i].time);
    }
    // Rows are stacked down the grid in list order.
    EXPECT_GT(rows[0]->GetTransform()->Position().y, rows[1]->GetTransform()->Position().y);

    // A reopening after a sixth gift arrived keeps the three rows and adds a fourth.
    mail->OutNow(false);
    driver.Step();
    // A copy of the list, which must outlive the Clear inside SetGifts.
    auto gifts = *GiftManager::Instance()->GiftInfos();
    gifts.push_back(Gift(6, 3600));
    SetGifts(gifts);
    Open<PanelMail>();
    auto again = ActiveRows(mail);
    ASSERT_EQ(again.size(), 4u);
    // Compares pointers, so a row destroyed and built anew with the same content would fail.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(again[i], rows[i]) << "row " << i << " reused";
    EXPECT_EQ(again[3]->GetGameObject()->Name(), "03_Slot");
}

TEST_F(PanelMailTest, AReusedRowShowsNothingOfItsPreviousGift) {
    SetGifts({Gift(1, 59, EItemType::Gold, 5)});
    PanelMail* mail = Open<PanelMail>();
    UIMailSlot* row = ActiveRows(mail).at(0);
    EXPECT_TRUE(row->IsCountingDown());
    mail->OutNow(false);
    driver.Step();
    // The second gift differs in each thing the row shows: no expiry, another type and an amount
    // of 1, so a time, count or icon left from the first one would be noticed.
    SetGifts({Gift(2, std::nullopt, EItemType::CustomizeSet, 1)});
    Open<PanelMail>();
    ASSERT_EQ(ActiveRows(mail).at(0), row);
    EXPECT_EQ(row->m_GiftID, 2);
    EXPECT_FALSE(row->IsCountingDown()) << "no countdown to the other gift's expiry";
    EXPECT_EQ(Text(row->m_labelTime), "");
    EXPECT_EQ(Text(row->m_SlotInfo->m_labelCount), "");
    EXPECT_EQ(row->m_SlotInfo->m_textureItemIcon->mainTexture, nullptr);
}

TEST_F(PanelMailTest, TheCountdownEndsAtExpiryAndTheRowStaysUntilTheNextRebuild) {
    SetGifts({Gift(1, 2)});
    PanelMail* mail = Open<PanelMail>();
    UIMailSlot* row = ActiveRows(mail).at(0);
    EXPECT_EQ(Text(row->m_labelTime), "PublicTimeS 2");
    // Moves the clock to 3 seconds after the start, one past the gift's expiry, without any real
    // waiting. The row notices it in the next frame.
    clock.now = engine::DateTime(clock.now.Ticks() + 3 * engine::TimeSpan::TicksPerSecond);
    driver.Step();
    EXPECT_FALSE(row->IsCountingDown());
    EXPECT_TRUE(row->GetGameObject()->ActiveSelf());
    mail->SetScrollContents();
    EXPECT_TRUE(ActiveRows(mail).empty());
    EXPECT_TRUE(mail->m_EmptyObj->ActiveSelf());
}

TEST_F(PanelMailTest, TheBackKeyAndTheBackButtonCloseAtOnceAndDetachTheHandler) {
    PanelMail* mail = Open<PanelMail>();
    ui::UICamera::InjectBackKey();
    driver.Step();
    EXPECT_FALSE(mail->GetGameObject()->ActiveSelf());
    // Closed, an accepted gift no longer rebuilds the rows.
    const auto before = mail->m_SlotList.size();
    // Raises the accept notice by hand, without a request. A handler still attached would react to
    // it while the popup is closed.
    session->OnReceiveGiftAckEventDelegate(1);
    EXPECT_EQ(mail->m_SlotList.size(), before);
    Open<PanelMail>();
    Tap(mail->m_BtnBack.Get());
    EXPECT_FALSE(mail->GetGameObject()->ActiveSelf());
}

}  // namespace
}  // namespace client::test
