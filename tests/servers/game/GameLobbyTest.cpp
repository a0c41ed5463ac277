// The lobby level of the game server over real connections: a new account's login with its notices
// in the order the title sequence waits for them, the account requests with the notice before each
// answer, gifts and rankings, refused logins and a reopened store.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/servers/game/GameClient.h"

namespace game_test {
namespace {

using Lobby = GameWorld;

// Takes the id from the message type's static ProtocolData, so an expected order can be written as
// a list of types and no message has to be built.
template <class M>
NC::EProtocolID Id() {
    return M::ProtocolData.ProtocolID;
}

// Works in two passes over one login: first the order of the ids, then the content of the same
// messages. NextIds therefore has to leave the messages queued, since the typed reads below start
// again at the LoginAck.
TEST_F(Lobby, NewAccountGetsItsIdentityAndTheNoticesInOrder) {
    auto client = NewClient();
    // PID and AccessKey stay unset, which asks the server for a new account.
    C2GS::LoginReq login;
    client->Send(login);
    // The season notice stands twice because there are two rankings, Daily and then RankPoint. No
    // parts notice is listed: it comes with a created character, and this account has none yet.
    const std::vector<NC::EProtocolID> expected{Id<GS2C::LoginAck>(),
                                                Id<GS2C::NotifySkillInfo>(),
                                                Id<GS2C::NotifyProfileInfo>(),
                                                Id<GS2C::NotifyMoneyInfo>(),
                                                Id<GS2C::NotifyCustomizeSetInfo>(),
                                                Id<GS2C::NotifyGiftBoxInfo>(),
                                                Id<GS2C::NotifyRankingSeasonInfo>(),
                                                Id<GS2C::NotifyRankingSeasonInfo>()};
    // An ASSERT, because the typed reads that follow rely on this order and would report
    // misleading errors after a mismatch.
    ASSERT_EQ(client->NextIds(expected.size()), expected);

    const auto ack = client->Expect<GS2C::LoginAck>();
    EXPECT_EQ(ack.ErrorCode, EErrorCode::SUCCESS);
    // Refused logins answer with PID 0, so a real account must lie above it.
    EXPECT_GT(ack.PID, 0);
    EXPECT_EQ(ack.AccessKey.size(), 32u);
    EXPECT_FALSE(ack.IsCustomizeCharacterCreated);
    const auto skills = client->Expect<GS2C::NotifySkillInfo>();
    ASSERT_EQ(skills.SkillInfos.size(), 1u);  // the one free skill of the sample set, equipped
    // The three values are the skill's ID, its level and whether it is equipped. List entries are
    // optionals, hence the dereference.
    EXPECT_EQ(*skills.SkillInfos[0], (CSkillInfo{1, 1, true}));
    EXPECT_EQ(client->Expect<GS2C::NotifyProfileInfo>().Nickname, "");
    const auto money = client->Expect<GS2C::NotifyMoneyInfo>();
    // The sums in the other lobby tests start from this balance: 10000 gold and 100 diamonds.
    EXPECT_EQ(money.Gold, 10000);
    EXPECT_EQ(money.Diamond, 100);
    (void)client->Expect<GS2C::NotifyCustomizeSetInfo>();
    const auto gifts = client->Expect<GS2C::NotifyGiftBoxInfo>();
    ASSERT_EQ(gifts.GiftInfos.size(), 1u);
    EXPECT_EQ(gifts.GiftInfos[0]->ItemType, EItemType::Gold);
    // The expiry must be set, since the gift test lets a gift run out by moving the clock.
    ASSERT_TRUE(gifts.GiftInfos[0]->ExpirationTime.has_value());
    const auto daily = client->Expect<GS2C::NotifyRankingSeasonInfo>();
    ASSERT_TRUE(daily.RankingSeasonInfo);
    EXPECT_EQ(daily.RankingSeasonInfo->RankingType, ERankingType::Daily);
    EXPECT_EQ(daily.RankingSeasonInfo->State, ERankingSeasonState::Running);
    // The start may equal the present moment but the end must lie after it, so a season that opens
    // exactly now counts as running.
    EXPECT_LE(daily.RankingSeasonInfo->StartTime, Clock.UtcNow());
    EXPECT_GT(daily.RankingSeasonInfo->EndTime, Clock.UtcNow());
    EXPECT_EQ(client->Expect<GS2C::NotifyRankingSeasonInfo>().RankingSeasonInfo->RankingType,
              ERankingType::RankPoint);

    // The character, then a second login: parts come before the profile now.
    C2GS::CreateCustomizeCharacterReq create;
    // The parts come back in the order given here, so 1002 is found at index 1 below.
    create.CustomizePartsIDs = {1001, 1002};
    client->Send(create);
    const auto parts = client->Expect<GS2C::NotifyCustomizePartsInfo>();
    ASSERT_EQ(parts.CustomizePartsInfos.size(), 2u);
    EXPECT_EQ(*parts.CustomizePartsInfos[1],
              (CCustomizePartsInfo{ECustomizeType::Hair, ECustomizeSlot::Character, 1002}));
    EXPECT_EQ(client->Expect<GS2C::CreateCustomizeCharacterAck>().ErrorCode, EErrorCode::SUCCESS);
    // A character can be created once. The repeated request gets the bare answer, with no parts
    // notice in front of it.
    client->Send(create);
    EXPECT_EQ(client->Expect<GS2C::CreateCustomizeCharacterAck>().ErrorCode, EErrorCode::INVALID);

    // The second client connects to the other instance. The account made through the first one is
    // known there, so both work on the same accounts.
    auto again = NewClient(1);
    C2GS::LoginReq relogin;
    relogin.PID = ack.PID;
    relogin.AccessKey = ack.AccessKey;
    again->Send(relogin);
    const auto second = again->Expect<GS2C::LoginAck>();
    EXPECT_EQ(second.ErrorCode, EErrorCode::SUCCESS);
    EXPECT_EQ(second.PID, ack.PID);
    // The flag was false at the first login; the character created in between turned it.
    EXPECT_TRUE(second.IsCustomizeCharacterCreated);
    (void)again->Expect<GS2C::NotifySkillInfo>();
    (void)again->Expect<GS2C::NotifyCustomizePartsInfo>();
}

// One account runs through the whole test, so later numbers depend on earlier steps. Gold goes
// 10000 - 2500 = 7500, then - 400 = 7100, and after the refusals - 3500 = 3600.
TEST_F(Lobby, SkillsAreBoughtLevelledAndEquippedWithTheNoticesBeforeEachAnswer) {
    auto client = NewClient();
    ASSERT_EQ(client->Login().ErrorCode, EErrorCode::SUCCESS);

    C2GS::BuySkillReq buy;
    buy.SkillID = 5;  // 2500 gold
    client->Send(buy);
    const auto skills = client->Expect<GS2C::NotifySkillInfo>();
    ASSERT_EQ(skills.SkillInfos.size(), 2u);
    // A bought skill joins the end of the list at level 1 and is not equipped by the purchase.
    EXPECT_EQ(*skills.SkillInfos[1], (CSkillInfo{5, 1, false}));
    EXPECT_EQ(client->Expect<GS2C::NotifyMoneyInfo>().Gold, 7500);
    EXPECT_EQ(client->Expect<GS2C::BuySkillAck>().ErrorCode, EErrorCode::SUCCESS);

    C2GS::LevelUpSkillReq level;
    level.SkillID = 5;  // level 2 of group 105: 400 gold
    client->Send(level);
    // The notice carries the full skill list again, so the levelled skill is still at index 1
    // behind the free one.
    EXPECT_EQ(*client->Expect<GS2C::NotifySkillInfo>().SkillInfos[1], (CSkillInfo{5, 2, false}));
    EXPECT_EQ(client->Expect<GS2C::NotifyMoneyInfo>().Gold, 7100);
    EXPECT_EQ(client->Expect<GS2C::LevelUpSkillAck>().ErrorCode, EErrorCode::SUCCESS);

    C2GS::EquipSkillReq equip;
    equip.SkillID = 5;
    client->Send(equip);
    const auto equipped = client->Expect<GS2C::NotifySkillInfo>();
    // Equipping skill 5 takes the mark from skill 1, and a single notice shows both changes. No
    // money notice follows, as equipping costs nothing.
    EXPECT_EQ(*equipped.SkillInfos[0], (CSkillInfo{1, 1, false}));
    EXPECT_EQ(*equipped.SkillInfos[1], (CSkillInfo{5, 2, true}));
    EXPECT_EQ(client->Expect<GS2C::EquipSkillAck>().ErrorCode, EErrorCode::SUCCESS);

    // Refusals come alone, with their code, and change nothing.
    struct Case {
        const char* name;
        // Request and answer types differ from row to row, so the table holds closures instead of
        // messages: one sends the request, the other reads the matching answer and returns its
        // code.
        std::function<void()> send;
        std::function<EErrorCode()> answer;
        EErrorCode expected;
    };
    // Returns the sender instead of sending at once, so that building the table sends nothing. The
    // id is captured by value because this parameter is gone by the time the inner lambda runs;
    // the client outlives the table and can be captured by reference.
    auto buySkill = [&](std::int32_t id) {
        return [&, id] {
            C2GS::BuySkillReq r;
            r.SkillID = id;
            client->Send(r);
        };
    };
    auto levelSkill = [&](std::int32_t id) {
        return [&, id] {
            C2GS::LevelUpSkillReq r;
            r.SkillID = id;
            client->Send(r);
        };
    };
    auto equipSkill = [&](std::int32_t id) {
        return [&, id] {
            C2GS::EquipSkillReq r;
            r.SkillID = id;
            client->Send(r);
        };
    };
    // These read the next message as the answer itself, so a notice sent before a refusal would
    // show up as a failure.
    auto buyAck = [&] { return client->Expect<GS2C::BuySkillAck>().ErrorCode; };
    auto levelAck = [&] { return client->Expect<GS2C::LevelUpSkillAck>().ErrorCode; };
    auto equipAck = [&] { return client->Expect<GS2C::EquipSkillAck>().ErrorCode; };
    // The rows lean on the state reached above: skill 5 owned, at level 2 and equipped, skill 7
    // not owned, 100 diamonds. As refusals change nothing, the rows do not disturb one another.
    const Case cases[] = {
        {"owned already", buySkill(5), buyAck, EErrorCode::ALREADY_HAVE_SKILL},
        {"no such skill", buySkill(99), buyAck, EErrorCode::NOT_FOUND_SKILL},
        {"not for sale", buySkill(3), buyAck, EErrorCode::INVALID},
        {"too few diamonds", buySkill(2), buyAck, EErrorCode::NOT_ENOUGH_DIAMOND},
        {"level 3 costs diamonds", levelSkill(5), levelAck, EErrorCode::NOT_ENOUGH_DIAMOND},
        {"level-up of a skill not owned", levelSkill(7), levelAck, EErrorCode::NOT_FOUND_SKILL},
        {"equipped already", equipSkill(5), equipAck, EErrorCode::ALREADY_EQUIPPED_SKILL},
        {"equip of a skill not owned", equipSkill(7), equipAck, EErrorCode::NOT_FOUND_SKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        EXPECT_EQ(c.answer(), c.expected);
    }
    // Level 3 stays out of reach, and money did not move: the next purchase sees 7100 gold.
    buy.SkillID = 7;  // 3500 gold
    // Skill 7 may be bought only after the table, where two rows need it not to be owned.
    client->Send(buy);
    (void)client->Expect<GS2C::NotifySkillInfo>();
    // 7100 - 3500 = 3600. A refused request that had still taken gold would make this smaller.
    EXPECT_EQ(client->Expect<GS2C::NotifyMoneyInfo>().Gold, 3600);
    EXPECT_EQ(client->Expect<GS2C::BuySkillAck>().ErrorCode, EErrorCode::SUCCESS);
}

// A single account carries its gold through the steps: 10000, plus 500 from the gift, minus 1500
// for the set, leaves 9000. Steps that are moved or added change the later sums.
TEST_F(Lobby, NicknameGiftAndOutfitSetFollowTheirNotices) {
    auto client = NewClient();
    // The login is sent by hand because the test needs the gift notice that follows it; after the
    // Login helper the login's notices are already read.
    C2GS::LoginReq login;
    client->Send(login);
    (void)client->SkipTo<GS2C::LoginAck>();
    // SkipTo passes over the notices in between, whose order the first test checks.
    const auto gifts = client->SkipTo<GS2C::NotifyGiftBoxInfo>();
    ASSERT_EQ(gifts.GiftInfos.size(), 1u);
    // The ID is kept from the notice, since a gift is claimed by its ID alone.
    const std::int64_t giftID = gifts.GiftInfos[0]->GiftID;
    (void)client->SkipTo<GS2C::NotifyRankingSeasonInfo>();
    (void)client->Expect<GS2C::NotifyRankingSeasonInfo>();

    C2GS::ChangeNicknameReq nickname;
    nickname.Nickname = "Alpha";
    client->Send(nickname);
    EXPECT_EQ(client->Expect<GS2C::NotifyProfileInfo>().Nickname, "Alpha");
    EXPECT_EQ(client->Expect<GS2C::ChangeNicknameAck>().ErrorCode, EErrorCode::SUCCESS);
    // One character is too short, thirteen are too many, and the last text has an acceptable
    // length but holds a tab character. The five letters of Alpha passed just before.
    for (const char* bad : {"x", "ThirteenChars", "tab\there"}) {
        SCOPED_TRACE(bad);
        nickname.Nickname = bad;
        client->Send(nickname);
        EXPECT_EQ(client->Expect<GS2C::ChangeNicknameAck>().ErrorCode, EErrorCode::INVALID);
    }
    // A second account is needed to show that a nickname belongs to one account at a time. Its
    // gift serves in the steps below as well.
    auto other = NewClient();
    ASSERT_EQ(other->Login().ErrorCode, EErrorCode::SUCCESS);
    nickname.Nickname = "Alpha";
    other->Send(nickname);
    EXPECT_EQ(other->Expect<GS2C::ChangeNicknameAck>().ErrorCode, EErrorCode::ALREADY_EXISTS_NICKNAME);

    C2GS::ReceiveGiftReq receive;
    receive.GiftID = giftID;
    client->Send(receive);
    // 10000 + 500 = 10500.
    EXPECT_EQ(client->Expect<GS2C::NotifyMoneyInfo>().Gold, 10500);
    const auto received = client->Expect<GS2C::ReceiveGiftAck>();
    EXPECT_EQ(received.ErrorCode, EErrorCode::SUCCESS);
    EXPECT_EQ(received.GiftID, giftID);
    // The same claim again pays nothing: no money notice comes, just the refusal. It still names
    // the gift, so the client can match the answer to its request.
    client->Send(receive);
    const auto twice = client->Expect<GS2C::ReceiveGiftAck>();
    EXPECT_EQ(twice.ErrorCode, EErrorCode::INVALID);
    EXPECT_EQ(twice.GiftID, giftID);

    // Another account's gift is not this account's to take.
    const std::vector<CGiftInfo> otherGifts = World->Store().Gifts(other->Pid);
    // The ID is read straight from the store, because this account's login notices have already
    // been consumed.
    ASSERT_EQ(otherGifts.size(), 1u);
    receive.GiftID = otherGifts[0].GiftID;
    client->Send(receive);
    EXPECT_EQ(client->Expect<GS2C::ReceiveGiftAck>().ErrorCode, EErrorCode::INVALID);
    // An expired gift stays where it is.
    Clock.Advance(std::chrono::hours(24 * 31));
    // The request still holds the other account's gift ID, and this time its owner sends it.
    // EXPIRED_GIFT instead of INVALID shows that the earlier attempt was refused for its sender
    // and left the gift in place. The clock has moved 24 * 31 = 744 hours, past the gift's expiry.
    other->Send(receive);
    EXPECT_EQ(other->Expect<GS2C::ReceiveGiftAck>().ErrorCode, EErrorCode::EXPIRED_GIFT);

    C2GS::BuyCustomizeSetReq buySet;
    buySet.SetID = 2;  // 1500 gold
    client->Send(buySet);
    const auto sets = client->Expect<GS2C::NotifyCustomizeSetInfo>();
    // The bought set is the last entry, and the purchase does not put it on.
    EXPECT_EQ(*sets.CustomizeSetInfos.back(), (CCustomizeSetInfo{2, false}));
    // 10500 - 1500 = 9000, so the gift was paid exactly once.
    EXPECT_EQ(client->Expect<GS2C::NotifyMoneyInfo>().Gold, 9000);
    EXPECT_EQ(client->Expect<GS2C::BuyCustomizeSetAck>().ErrorCode, EErrorCode::SUCCESS);
    C2GS::EquipCustomizeSetReq equipSet;
    equipSet.IsEquip = true;
    equipSet.SetID = 2;
    client->Send(equipSet);
    EXPECT_EQ(*client->Expect<GS2C::NotifyCustomizeSetInfo>().CustomizeSetInfos.back(),
              (CCustomizeSetInfo{2, true}));
    // Putting on a set changes two things, so two notices come before the answer: the set list
    // first, then the parts the set brings.
    const auto setParts = client->Expect<GS2C::NotifyCustomizePartsInfo>();
    ASSERT_EQ(setParts.CustomizePartsInfos.size(), 3u);  // parts group 2
    EXPECT_EQ(*setParts.CustomizePartsInfos[0],
              (CCustomizePartsInfo{ECustomizeType::Shoulder, ECustomizeSlot::Set, 1008}));
    EXPECT_EQ(client->Expect<GS2C::EquipCustomizeSetAck>().ErrorCode, EErrorCode::SUCCESS);
    // Equipping a set already worn is refused with its own code and without notices. The same code
    // is meant for both directions, as its name and the IsEquip flag show.
    client->Send(equipSet);
    EXPECT_EQ(client->Expect<GS2C::EquipCustomizeSetAck>().ErrorCode,
              EErrorCode::ALREADY_EQUIP_OR_UNEQUIP_CUSTOMIZE_SET);
    equipSet.IsEquip = false;
    client->Send(equipSet);
    (void)client->Expect<GS2C::NotifyCustomizeSetInfo>();
    // The three entries match the three parts put on before. Taking a set off reports the emptied
    // types explicitly instead of sending an empty list.
    const auto cleared = client->Expect<GS2C::NotifyCustomizePartsInfo>();
    ASSERT_EQ(cleared.CustomizePartsInfos.size(), 3u);  // each type of the set slot goes out with part 0
    for (const auto& part : cleared.CustomizePartsInfos)
        EXPECT_EQ(part->PartsID, 0);
    EXPECT_EQ(client->Expect<GS2C::EquipCustomizeSetAck>().ErrorCode, EErrorCode::SUCCESS);
    buySet.SetID = 3;  // 300 diamonds
    client->Send(buySet);
    // The account still has its first 100 diamonds, fewer than the 300 asked.
    EXPECT_EQ(client->Expect<GS2C::BuyCustomizeSetAck>().ErrorCode, EErrorCode::NOT_ENOUGH_DIAMOND);
    buySet.SetID = 77;
    client->Send(buySet);
    EXPECT_EQ(client->Expect<GS2C::BuyCustomizeSetAck>().ErrorCode, EErrorCode::NOT_FOUND_CUSTOMIZE_SET);
}

TEST_F(Lobby, RefusedLoginsAndRequestsBeforeTheLogin) {
    // This client stays connected through the test: its PID and key feed the refused rows, and the
    // last step needs a live session to push out.
    auto first = NewClient();
    ASSERT_EQ(first->Login().ErrorCode, EErrorCode::SUCCESS);

    // One connection is used for the four refusals and for the good login at the end, which shows
    // that a refused login does not close it.
    auto client = NewClient();
    struct Case {
        const char* name;
        std::int64_t pid;
        std::string key;
    };
    // In each row one half of the first account's PID and key pair is spoiled while the other half
    // is right, so neither half is enough by itself.
    const Case cases[] = {
        {"wrong key", first->Pid, std::string(32, '0')},
        {"empty key", first->Pid, ""},
        {"unknown PID", first->Pid + 1000, first->Key},
        {"negative PID", -5, first->Key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C2GS::LoginReq login;
        login.PID = c.pid;
        login.AccessKey = c.key;
        client->Send(login);
        const auto ack = client->Expect<GS2C::LoginAck>();
        EXPECT_EQ(ack.ErrorCode, EErrorCode::INVALID);
        // A refusal gives back neither the PID nor a key, even when the PID asked for exists.
        EXPECT_EQ(ack.PID, 0);
        EXPECT_TRUE(ack.AccessKey.empty());
        EXPECT_TRUE(client->Quiet(50ms)) << "no notice follows a refused login";
    }
    // Still not logged in: requests are refused with their own answers.
    C2GS::BuySkillReq buy;
    buy.SkillID = 5;
    client->Send(buy);
    EXPECT_EQ(client->Expect<GS2C::BuySkillAck>().ErrorCode, EErrorCode::INVALID);
    C2GS::ReceiveGiftReq gift;
    // The gift need not exist. The number is there to be found again in the refusal.
    gift.GiftID = 42;
    client->Send(gift);
    const auto giftAck = client->Expect<GS2C::ReceiveGiftAck>();
    EXPECT_EQ(giftAck.ErrorCode, EErrorCode::INVALID);
    EXPECT_EQ(giftAck.GiftID, 42);
    C2GS::SearchRandomRoomReq search;
    // The options are ones a logged-in player gets a room with, so the refusal can only come from
    // the missing login.
    search.RoomOptionsInfo = Options(ERoomType::Normal);
    client->Send(search);
    EXPECT_EQ(client->Expect<GS2C::SearchRandomRoomAck>().ErrorCode, EErrorCode::INVALID);

    // The right key logs in; the older session of the same account is rejected as a duplicate.
    EXPECT_EQ(client->Login(first->Pid, first->Key).ErrorCode, EErrorCode::SUCCESS);
    // The rejection reaches the older connection on its own, not as an answer to a request, so the
    // test pumps that client until the flag is set.
    EXPECT_TRUE(first->Pump([&] { return first->Rejected; }));
    EXPECT_EQ(first->Net->RejectReason(), VRAX::Engine::NetworkCommon::ERejectReason::DuplicateLogin);
}

// Scores are written straight into the store, which spares playing a match, and are then read back
// through the server.
TEST_F(Lobby, RankingSearchListsTheSeasonsScoresInOrder) {
    auto client = NewClient();
    ASSERT_EQ(client->Login().ErrorCode, EErrorCode::SUCCESS);
    C2GS::SearchRankingReq search;
    search.RankingType = ERankingType::RankPoint;
    client->Send(search);
    const auto empty = client->Expect<GS2C::SearchRankingAck>();
    // A season without scores has its own code, and the answer still names the ranking asked for.
    EXPECT_EQ(empty.ErrorCode, EErrorCode::RANKING_NO_SEARCH_RESULTS);
    EXPECT_EQ(empty.RankingType, ERankingType::RankPoint);
    EXPECT_TRUE(empty.RankingSeasonRecordInfos.empty());

    auto other = NewClient();
    ASSERT_EQ(other->Login().ErrorCode, EErrorCode::SUCCESS);
    // The season number is fetched first because a score is filed under a ranking and a season.
    // The store takes the ranking as a plain byte.
    const auto season = World->Store().RankingSeason(static_cast<std::uint8_t>(ERankingType::RankPoint));
    ASSERT_TRUE(season);
    // The 2 is the RankPoint ranking, where both scores turn up below. The lower score goes in
    // first, so an answer in order of insertion would fail the check.
    World->Store().AddScore(2, season->SeasonNum, client->Pid, 10);
    World->Store().AddScore(2, season->SeasonNum, other->Pid, 30);
    client->Send(search);
    const auto ranked = client->Expect<GS2C::SearchRankingAck>();
    EXPECT_EQ(ranked.ErrorCode, EErrorCode::SUCCESS);
    ASSERT_EQ(ranked.RankingSeasonRecordInfos.size(), 2u);
    // After the PID come the score and the rank, which counts from 1. The name is empty because
    // neither account has chosen a nickname.
    EXPECT_EQ(*ranked.RankingSeasonRecordInfos[0], (CRankingSeasonRecordInfo{other->Pid, 30, 1, "", "KR"}));
    EXPECT_EQ(*ranked.RankingSeasonRecordInfos[1], (CRankingSeasonRecordInfo{client->Pid, 10, 2, "", "KR"}));

    search.RankingType = ERankingType::None;
    client->Send(search);
    EXPECT_EQ(client->Expect<GS2C::SearchRankingAck>().ErrorCode, EErrorCode::INVALID);

    // A day later the daily season has moved on, numbered one higher.
    const auto daily = World->Store().RankingSeason(static_cast<std::uint8_t>(ERankingType::Daily));
    ASSERT_TRUE(daily);
    // 25 hours outlast a daily season, so the one read just above is over.
    Clock.Advance(std::chrono::hours(25));
    search.RankingType = ERankingType::Daily;
    client->Send(search);
    (void)client->Expect<GS2C::SearchRankingAck>();
    // The 1 stands for Daily here. The answer is read before this line, so the server has dealt
    // with the search by the time the store is asked.
    EXPECT_EQ(World->Store().RankingSeason(1)->SeasonNum, daily->SeasonNum + 1);
}

// Works on the store directly, without servers or clients: one store writes the accounts and is
// closed, a second one on the same path has to find them.
TEST(AccountStore, AReopenedStoreKeepsEveryAccount) {
    // The process ID in the name keeps test runs at the same time from sharing a database.
    const auto path =
        std::filesystem::temp_directory_path() / ("accounts-" + std::to_string(::getpid()) + ".db");
    // A file left by an aborted run with the same process ID would bring its accounts along.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(path);
    std::vector<std::pair<std::int64_t, std::string>> made;
    {
        // The inner block destroys this store before the second one opens the path, so what is
        // read later comes from disk and not from memory.
        servers::game::CAccountStore store(path);
        for (int i = 0; i < 3; ++i) {
            servers::game::CAccount account;
            // The balances 0, 100 and 200 tell the accounts apart after reopening.
            account.Gold = 100 * i;
            account.Skills = {{1, 1, true}};
            // The key is handed over beside the account and has to be kept here; the check at the
            // end expects the file not to contain it.
            auto [stored, key] = store.CreateAccount(account);
            made.emplace_back(stored.PID, key);
        }
        // One account is loaded, changed and saved again, so the test covers updates as well as
        // new accounts.
        auto first = store.Load(made[0].first);
        ASSERT_TRUE(first);
        first->Nickname = "Kept";
        ASSERT_TRUE(store.Save(*first));
    }
    servers::game::CAccountStore reopened(path);
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const auto account = reopened.Login(made[i].first, made[i].second);
        ASSERT_TRUE(account);
        EXPECT_EQ(account->Gold, static_cast<std::int64_t>(100 * i));
        ASSERT_EQ(account->Skills.size(), 1u);
        // Tries the neighbour's key: 0 with 1, 1 with 2, and 2 with 0 through the modulo. A key
        // that exists must still open its own account alone.
        EXPECT_FALSE(reopened.Login(made[i].first, made[(i + 1) % made.size()].second));
    }
    EXPECT_EQ(reopened.Load(made[0].first)->Nickname, "Kept");
    // The key itself is never stored.
    std::ifstream file(path, std::ios::binary);
    // Reads the file as raw bytes. The extra parentheses around the first iterator are needed:
    // without them the line would declare a function instead of a string.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const auto& [pid, key] : made)
        EXPECT_EQ(bytes.find(key), std::string::npos);
    std::filesystem::remove(path);
    // SQLite keeps these two files beside a database in write-ahead mode. They may be gone
    // already, which remove accepts.
    std::filesystem::remove(path.string() + "-wal");
    std::filesystem::remove(path.string() + "-shm");
}

}  // namespace
}  // namespace game_test
