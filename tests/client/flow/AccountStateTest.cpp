// The account state as the server's notices build it: the merge rules of the skill, outfit-set,
// outfit-part and gift notices, the ranking order, the cost check, the identity under per-server keys
// with the access key in the credential store, and the session's replies, rejections and losses.
#include <gtest/gtest.h>

#include "client/content/ClientVersion.h"
#include "client/flow/AccountManager.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/GiftManager.h"
#include "client/flow/RankingManager.h"
#include "client/flow/RunNetworkManager.h"
#include "tests/client/flow/FlowFixture.h"

namespace client {
namespace {

namespace NC = Osvek::NetworkCommon;
using NC::ECustomizeSlot;
using NC::ECustomizeType;
using NC::EErrorCode;
using VRAX::Engine::NetworkCommon::EServerGroupType;

class AccountStateTest : public ::testing::Test, public test::FlowFixture {
protected:
    // Base classes are constructed before members, so FlowFixture is complete when this
    // initializer creates the component. Each test gets a new fixture object and therefore its own
    // component.
    EquipItemManager* equip = engine::GameObject::Create("Equip")->AddComponent<EquipItemManager>();
};

NC::CCustomizePartsInfo Part(ECustomizeSlot slot, ECustomizeType type, int id) {
    NC::CCustomizePartsInfo p;
    p.Slot = slot;
    p.Type = type;
    p.PartsID = id;
    return p;
}

// The rows run in order on one component, and each expects the parts left by the rows before it,
// so they cannot be reordered or run alone. Face 7 comes from the first row and must survive all
// the later ones, because a notice changes just the types it names.
TEST_F(AccountStateTest, PartsNoticesKeepOnePartPerTypeAndAZeroIdClearsTheType) {
    using P = std::vector<std::pair<ECustomizeType, int>>;
    struct Case {
        const char* what;
        std::vector<NC::CCustomizePartsInfo> notice;
        P characterSlot;
    };
    const auto C = ECustomizeSlot::Character;
    const Case cases[] = {
        {"first notice",
         {Part(C, ECustomizeType::Hair, 5), Part(C, ECustomizeType::Face, 7)},
         {{ECustomizeType::Hair, 5}, {ECustomizeType::Face, 7}}},
        {"a new id replaces in place",
         {Part(C, ECustomizeType::Hair, 6)},
         {{ECustomizeType::Hair, 6}, {ECustomizeType::Face, 7}}},
        {"zero removes", {Part(C, ECustomizeType::Hair, 0)}, {{ECustomizeType::Face, 7}}},
        {"zero for an absent type adds nothing",
         {Part(C, ECustomizeType::Mask, 0)},
         {{ECustomizeType::Face, 7}}},
        {"the same type twice keeps the last",
         {Part(C, ECustomizeType::Cape, 1), Part(C, ECustomizeType::Cape, 2)},
         {{ECustomizeType::Face, 7}, {ECustomizeType::Cape, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EquipItemManager::List<NC::CCustomizePartsInfo> list(c.notice.begin(), c.notice.end());
        equip->SetCustomizeParts(&list);
        P got;
        // The pairs are compared in list order, so the check covers position as well as content.
        // Hair 6 must stand before Face 7 after the replacement, and Cape must come after Face
        // because a new type is appended.
        for (const auto& p : *equip->SlotParts(static_cast<int>(C)))
            got.emplace_back(p.Type, p.PartsID);
        EXPECT_EQ(got, c.characterSlot);
        // The loop does not clear the flag, so from the second row on this checks that a notice
        // leaves it set, even the Mask row, which changes no part.
        EXPECT_TRUE(equip->IsCostomizeItemUpdated);
    }
}

TEST_F(AccountStateTest, TheValidSlotIsTheSetOnlyWhenItHoldsAPart) {
    // With no parts received the answer is a null pointer and not an empty list, so a caller has
    // to test it before reading.
    EXPECT_EQ(equip->GetActivatedCustomizeParts(0), nullptr);
    EquipItemManager::List<NC::CCustomizePartsInfo> character{
        Part(ECustomizeSlot::Character, ECustomizeType::Hair, 3)};
    equip->SetCustomizeParts(&character);
    EXPECT_EQ(equip->GetValidSlotIndex(), 1);
    // This notice names the Set slot alone and leaves the Character part in place. The valid index
    // moves from 1 to 2 because the Set slot now holds armor 9.
    EquipItemManager::List<NC::CCustomizePartsInfo> set{Part(ECustomizeSlot::Set, ECustomizeType::Armor, 9)};
    equip->SetCustomizeParts(&set);
    EXPECT_EQ(equip->GetValidSlotIndex(), 2);
    const auto* first = equip->GetActivatedCustomizeParts(1);
    const auto* second = equip->GetActivatedCustomizeParts(0);
    // Both pointers are equal although the calls had different arguments, so a caller must copy
    // the ids before it asks again. By the time of this check the ids of the first call have
    // already been overwritten.
    EXPECT_EQ(first, second);  // one buffer, holding the latest result
    EXPECT_EQ(*second, std::vector<std::int32_t>{9});
    // Id 0 takes the only armor out of the Set slot. The index then falls back to 1, where hair 3
    // from the first notice is still stored.
    EquipItemManager::List<NC::CCustomizePartsInfo> cleared{
        Part(ECustomizeSlot::Set, ECustomizeType::Armor, 0)};
    equip->SetCustomizeParts(&cleared);
    EXPECT_EQ(equip->GetValidSlotIndex(), 1);
}

TEST_F(AccountStateTest, SkillAndSetNoticesReplaceByIdInPlaceOrAppend) {
    // The records are passed as optionals, the form in which the tests hand over the entries of a
    // notice.
    auto skill = [](int id, int level, bool equipped) {
        NC::CSkillInfo s;
        s.SkillID = id;
        s.Level = static_cast<std::uint8_t>(level);
        s.Equipped = equipped;
        return std::optional(s);
    };
    equip->SetSkillInfo({skill(1, 1, true), skill(2, 1, false)});
    // The second notice lists 2 before 1, but the stored order stays that of the first arrival: 1,
    // 2, then the new 4. Skill 2 is now at level 3, and the equipped mark has moved from 1 to 2
    // because both records were replaced whole.
    equip->SetSkillInfo({skill(2, 3, true), skill(1, 1, false), skill(4, 1, false)});
    ASSERT_EQ(equip->SkillInfoList().size(), 3u);
    EXPECT_EQ(equip->SkillInfoList()[0].SkillID, 1);
    EXPECT_EQ(equip->SkillInfoList()[1].Level, 3);
    EXPECT_EQ(equip->GetEquipSkillID(), 2);
    EXPECT_TRUE(equip->IsSkill);

    auto set = [](int id, bool equipped) {
        NC::CCustomizeSetInfo s;
        s.SetID = id;
        s.Equipped = equipped;
        return std::optional(s);
    };
    EquipItemManager::List<NC::CCustomizeSetInfo> sets{set(10, true), set(11, false)};
    equip->SetCustomizeSet(&sets);
    EquipItemManager::List<NC::CCustomizeSetInfo> change{set(10, false), set(11, true)};
    equip->SetCustomizeSet(&change);
    // The out parameter tells two kinds of false apart: a set that is present but not worn, and
    // one that is absent. Set 11 returns true with have true; set 12 is in no notice, so both come
    // back false.
    bool have = false;
    EXPECT_TRUE(equip->IsEquipped(11, have));
    EXPECT_TRUE(have);
    EXPECT_FALSE(equip->IsEquipped(12, have));
    EXPECT_FALSE(have);
    EXPECT_EQ(equip->GetEquippedSet(), 11);
    // A null list empties the stored sets; it does not mean "nothing changed". The count drops
    // from 2 to 0.
    equip->SetCustomizeSet(nullptr);
    EXPECT_EQ(equip->GetCustomizeSetCount(), 0);
}

TEST_F(AccountStateTest, GiftsMergeByIdAndExpireAtTheServerTime) {
    auto gift = [](std::int64_t id, std::optional<engine::DateTime> expiry) {
        NC::CGiftInfo g;
        g.GiftID = id;
        g.GiftType = NC::EGiftType::SystemReward;
        if (expiry) g.ExpirationTime = VRAX::Engine::NetworkCommon::DateTime{expiry->Ticks()};
        return std::optional(g);
    };
    GiftManager* gifts = GiftManager::Instance();
    // An empty notice still sets IsGift, so the flag tells that a notice has arrived, not that
    // there is a gift. The lookup by type has nothing to return at this point.
    gifts->OnGiftInfo({});
    EXPECT_TRUE(gifts->IsGift);
    EXPECT_FALSE(gifts->GetGiftInfos(NC::EGiftType::SystemReward));

    const engine::DateTime now = clock.now;
    // Gift 2 expires exactly now and gift 3 one tick later. The next notice moves gift 2 to ten
    // ticks ahead and adds gift 4, so all four are listed: 1 and 4 have no expiry, and 2 and 3
    // still lie in the future.
    gifts->OnGiftInfo({gift(1, std::nullopt), gift(2, now), gift(3, engine::DateTime(now.Ticks() + 1))});
    gifts->OnGiftInfo({gift(2, engine::DateTime(now.Ticks() + 10)), gift(4, std::nullopt)});
    ASSERT_EQ(gifts->GiftInfos()->size(), 4u);
    EXPECT_EQ((*gifts->GiftInfos())[1].GiftID, 2);  // replaced in place
    const auto listed = gifts->GetGiftInfos(NC::EGiftType::SystemReward);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 4u);

    gifts->OnGiftInfo({gift(3, now)});  // expiring exactly now is expired
    EXPECT_EQ(gifts->GetGiftInfos(NC::EGiftType::SystemReward)->size(), 3u);
    // Removal goes by id and leaves no entry behind, so a later lookup of gift 1 gives null. Clear
    // then also takes back the IsGift flag set by the first notice.
    gifts->OnRemoveGift(1);
    EXPECT_EQ(gifts->GetGiftInfo(1), nullptr);
    gifts->Clear();
    EXPECT_FALSE(gifts->IsGift);
}

TEST_F(AccountStateTest, RankingRepliesAreSortedByRankAndAnEmptyReplyEmptiesTheList) {
    RankingManager* ranking = RankingManager::Instance();
    std::vector<std::int32_t> raised;
    // The handler may be given a null list, so it empties its own copy first and reads the list
    // only when there is one. An empty result therefore looks the same whether the list is null or
    // has no entries.
    ranking->OnSearchRanking.Add(
        [&](NC::ERankingType, const std::vector<NC::CRankingSeasonRecordInfo>* list) {
            raised.clear();
            if (list)
                for (const auto& r : *list)
                    raised.push_back(r.Rank);
        });
    GS::SearchRankingAck ack;
    ack.RankingType = NC::ERankingType::Daily;
    for (const int rank : {3, 1, 2}) {
        NC::CRankingSeasonRecordInfo r;
        r.Rank = rank;
        ack.RankingSeasonRecordInfos.emplace_back(r);
    }
    ranking->OnSearchRankingAckEvent(ack);
    EXPECT_EQ(raised, (std::vector<std::int32_t>{1, 2, 3}));
    // The same reply is sent again without records. It must replace the stored daily list instead
    // of leaving ranks 1 to 3 in place, and the event must be raised once more so that listeners
    // drop what they show.
    ack.RankingSeasonRecordInfos.clear();
    ranking->OnSearchRankingAckEvent(ack);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(ranking->GetRankList(NC::ERankingType::Daily)->empty());
    // The handler holds a reference to a local variable, while the manager is reached through
    // Instance() and not owned by the test. The subscription has to go before the variable does.
    ranking->OnSearchRanking.Clear();
}

TEST_F(AccountStateTest, DiamondCostsCountFreeDiamondsOnly) {
    AccountManager* account = AccountManager::Instance();
    GS::NotifyMoneyInfo money;
    money.Gold = 300;
    money.Diamond = 50;
    account->SetUserMoney(money);
    using NC::ECostType;
    // A balance equal to the cost is enough: 50 diamonds pay 50 but not 100, and 300 gold pay 300
    // but not 301. The type None is compared with no balance, so even a million passes.
    EXPECT_FALSE(account->CostCheck(ECostType::Diamond, 100));
    EXPECT_TRUE(account->CostCheck(ECostType::Diamond, 50));
    EXPECT_TRUE(account->CostCheck(ECostType::Gold, 300));
    EXPECT_FALSE(account->CostCheck(ECostType::Gold, 301));
    EXPECT_TRUE(account->CostCheck(ECostType::None, 1'000'000));
}

TEST_F(AccountStateTest, TheIdentityIsStoredPerServerWithTheKeyInTheCredentialStoreOnly) {
    AccountManager* account = AccountManager::Instance();
    // The server group becomes part of the stored names, so it has to be set before Login writes
    // them. With Review the id goes to playerprefs_pid_Review.
    ClientVersion::CurrServer = EServerGroupType::Review;
    ClientVersion::Initialize(0);
    GS::LoginAck ack;
    ack.PID = 4711;
    ack.AccessKey = "secret-key";
    // With this flag set before the login, the neighbours are expected to receive a registration
    // as well as a login for the new id.
    account->IsIDFirstCreated = true;
    account->Login(ack);
    EXPECT_TRUE(account->IsGameServerLogin());
    EXPECT_EQ(store->GetString("playerprefs_pid_Review"), "4711");
    EXPECT_EQ(credentials.Get("playerprefs_accesskey_Review"), "secret-key");
    // The key must be absent from the settings store under the name with the server group and also
    // under the plain one.
    EXPECT_FALSE(store->HasKey("playerprefs_accesskey_Review"));
    EXPECT_FALSE(store->HasKey("playerprefs_accesskey"));
    EXPECT_TRUE(neighbours.Called("registered 4711"));
    EXPECT_TRUE(neighbours.Called("login 4711"));
    EXPECT_FALSE(account->IsTutorialFinished());

    // Another server group has no account; back on the first one, the identity reads back.
    ClientVersion::CurrServer = EServerGroupType::Dev;
    // Load takes the names from the current group at the moment of the call. Dev has no entries,
    // so the id becomes 0 and the key empty; the Review values must not remain in memory.
    account->Load();
    EXPECT_EQ(account->PID, 0);
    EXPECT_EQ(account->AccessKey, "");
    ClientVersion::CurrServer = EServerGroupType::Review;
    account->Load();
    EXPECT_EQ(account->PID, 4711);
    EXPECT_EQ(account->AccessKey, "secret-key");

    // Stored text that is not a number counts as no account: Load gives id 0 and does not fail.
    store->SetString("playerprefs_pid_Review", "not a number");
    account->Load();
    EXPECT_EQ(account->PID, 0);
}

TEST_F(AccountStateTest, ANewAccountKeepsTheKeyItReplacesUnderTheOldAccountsId) {
    AccountManager* account = AccountManager::Instance();
    ClientVersion::CurrServer = EServerGroupType::Review;
    ClientVersion::Initialize(0);
    GS::LoginAck first;
    first.PID = 4711;
    first.AccessKey = "first-key";
    account->Login(first);
    first.AccessKey = "first-key-renewed";
    account->Login(first);  // the same account: its key is simply updated
    EXPECT_EQ(credentials.Get("playerprefs_accesskey_Review"), "first-key-renewed");
    // One entry in total shows that a renewed key for the same id overwrites the old one and
    // leaves no previous_ copy.
    EXPECT_EQ(credentials.Keys()->size(), 1u);

    // The settings store lost the id, so the next login makes a new account.
    store->DeleteKey("playerprefs_pid_Review");
    // After this the id is 0, while the credential store still holds the key of 4711. The next
    // login must not lose that key.
    account->Load();
    ASSERT_EQ(account->PID, 0);
    GS::LoginAck second;
    second.PID = 5000;
    second.AccessKey = "second-key";
    account->Login(second);
    EXPECT_EQ(credentials.Get("playerprefs_accesskey_Review"), "second-key");
    // The suffix is the id the client held just before the login, not the one the key belonged to.
    // It was 0 here, hence _0. At the third login the held id is 5000, so second-key goes to _5000
    // and the _0 entry stays untouched.
    EXPECT_EQ(credentials.Get("previous_playerprefs_accesskey_Review_0"), "first-key-renewed");

    GS::LoginAck third;
    third.PID = 6000;
    third.AccessKey = "third-key";
    account->Login(third);
    EXPECT_EQ(credentials.Get("previous_playerprefs_accesskey_Review_5000"), "second-key");
    EXPECT_EQ(credentials.Get("previous_playerprefs_accesskey_Review_0"), "first-key-renewed");
}

// Deriving from AccountStateTest gives these tests the equip component, constructed before
// session. GoogleTest does not run the tests of the base fixture again for this class.
class SessionTest : public AccountStateTest {
protected:
    RunNetworkManager* session = engine::GameObject::Create("Session")->AddComponent<RunNetworkManager>();
};

TEST_F(SessionTest, ALobbyReplyClosesTheOverlayAndARefusalShowsItsErrorWithoutTheCallback) {
    std::vector<int> refreshed;
    session->OnSkillRefreshEventDelegate.Add([&](int kind) { refreshed.push_back(kind); });
    // Sending the request raises the input overlay, and the reply has to take it down. A refusal
    // must do so too, or the player would stay locked out behind the error notice.
    session->SendBuySkillReq(3);
    EXPECT_TRUE(UIPopupPanelManager::IsActiveInputDefence());

    GS::BuySkillAck refused;
    refused.ErrorCode = static_cast<EErrorCode>(113);
    session->OnBuySkillAckEvent(refused);
    EXPECT_FALSE(UIPopupPanelManager::IsActiveInputDefence());
    ASSERT_NE(Notice(), nullptr);
    EXPECT_EQ(NoticeText(), "en:Error_113");
    EXPECT_TRUE(refreshed.empty());

    // Both replies carry the default error code and count as successes. The delegate gets 1 for a
    // level-up and 2 for an equip, while the refused purchase before them added nothing.
    GS::LevelUpSkillAck level;
    session->OnLevelUpSkillAckEvent(level);
    GS::EquipSkillAck equipAck;
    session->OnEquipSkillAckEvent(equipAck);
    EXPECT_EQ(refreshed, (std::vector<int>{1, 2}));
}

TEST_F(SessionTest, ARejectionShowsItsReasonAndTheFollowingLossAddsNoSecondNotice) {
    session->OnRejectServer(RunNetworkManager::ERejectReason::PingTimeOut, "detail");
    EXPECT_EQ(NoticeText(), "Error_NetworkError\nError>> ERejectReason.PingTimeOut");
    EXPECT_EQ(Notice()->NotiType(), NoticeType::ErrorCode);
    // The notice is closed first, so a notice found after OnLeaveServer could only be a second
    // one.
    Notice()->OutNow(false);
    session->OnLeaveServer(false);
    EXPECT_EQ(Notice(), nullptr);
    EXPECT_TRUE(neighbours.Called("stop all"));

    // Clear(false) keeps the mark of the rejection, which is what holds back the notice on a loss.
    // Clear(true) drops it, and the next loss shows the plain network error again.
    session->Clear(false);
    EXPECT_TRUE(session->IsReject());
    session->Clear(true);
    EXPECT_FALSE(session->IsReject());
    session->OnLeaveServer(false);
    EXPECT_EQ(NoticeText(), "Error_NetworkError");
}

TEST_F(SessionTest, ADuplicateLoginQuitsOnConfirmationAndAServerChangeShowsNothing) {
    session->OnLeaveServer(true);
    EXPECT_EQ(Notice(), nullptr);
    session->OnRejectServer(RunNetworkManager::ERejectReason::DuplicateLogin, "");
    ASSERT_NE(Notice(), nullptr);
    EXPECT_EQ(NoticeText(), "Error_DupeLogin");
    EXPECT_EQ(Notice()->NotiType(), NoticeType::None);
    EXPECT_FALSE(engine::Application::QuitRequested());
    // The quit is tied to the button of the notice: before the click nothing is requested, after
    // it the application is asked to quit.
    Notice()->OnClickFunction(Notice()->m_CenterOkBtn.Get());
    EXPECT_TRUE(engine::Application::QuitRequested());
}

TEST_F(SessionTest, AFirstStartLogsInWithPidZeroAndAnEmptyKey) {
    AccountManager* account = AccountManager::Instance();
    account->PID = 0;
    account->AccessKey.clear();
    session->OnJoinServer();
    EXPECT_TRUE(account->IsIDFirstCreated);
    EXPECT_TRUE(UIPopupPanelManager::IsActiveInputDefence());
    // The flag is worked out anew at each join. Id 0 marks a first start, and with id 9 the same
    // call takes the mark back.
    account->PID = 9;
    session->OnJoinServer();
    EXPECT_FALSE(account->IsIDFirstCreated);
}

}  // namespace
}  // namespace client
