// Rooms and matches over real connections: a random room answered by the second instance (a server
// change and a second login), the ready notice with the whole match, ready and start, the verdicts on
// player actions, the end with rank and reward, leaving, friendly rooms by code with a kick, the
// matchmaking and ready time-outs on the game's clock, and requests that cannot be read.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/servers/game/GameClient.h"

namespace game_test {
namespace {

// Adds to the shared world the steps the room tests have in common: a named player, the way from a
// search into a room, and a player action. The helpers read the messages they cause, so a test can
// go on with the next one it expects.
class Rooms : public GameWorld {
protected:
    /// A logged-in client with a nickname.
    std::unique_ptr<CGameClient> Player(const std::string& nickname, int instance = 0) {
        auto client = NewClient(instance);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns one.
        EXPECT_EQ(client->Login().ErrorCode, EErrorCode::SUCCESS);
        C2GS::ChangeNicknameReq name;
        name.Nickname = nickname;
        client->Send(name);
        // Skips the profile notice that comes before the answer.
        EXPECT_EQ(client->SkipTo<GS2C::ChangeNicknameAck>().ErrorCode, EErrorCode::SUCCESS);
        return client;
    }

    /// A random search followed through to the room: on another server, the client moves there and
    /// logs in again before it joins, as the client's facade does.
    GS2C::JoinRoomAck SearchAndJoin(CGameClient& client) {
        C2GS::SearchRandomRoomReq search;
        search.RoomOptionsInfo = Options(ERoomType::Normal);
        client.Send(search);
        const auto found = client.Expect<GS2C::SearchRandomRoomAck>();
        EXPECT_EQ(found.ErrorCode, EErrorCode::SUCCESS);
        // The room may be hosted by the other instance, and a room can be joined only on its host.
        // When the URLs match, the connection and the login are kept.
        if (found.ServerUrl != client.Url()) {
            client.Disconnect();
            EXPECT_TRUE(client.Connect(found.ServerUrl));
            // Logs in with the kept PID and key, so the same account goes on; a login without them
            // would create another one.
            EXPECT_EQ(client.Login(client.Pid, client.Key).ErrorCode, EErrorCode::SUCCESS);
        }
        C2GS::JoinRoomReq join;
        join.RoomID = found.RoomID;
        // Hands back the options from the search answer, not the ones the search was sent with.
        join.RoomOptionsInfo = found.RoomOptionsInfo;
        client.Send(join);
        auto joined = client.Expect<GS2C::JoinRoomAck>();
        // The join notice follows a successful answer alone. After a refusal there is nothing more
        // to read, and the caller judges the code.
        if (joined.ErrorCode == EErrorCode::SUCCESS) {
            const auto own = client.Expect<GS2C::NotifyJoinUser>();
            EXPECT_EQ(own.RoomUserInfo->PID, client.Pid) << "the newcomer hears of its own join";
            // Both the list in the answer and the count in the notice already include the
            // newcomer.
            EXPECT_EQ(own.RoomUserCnt, static_cast<std::int32_t>(joined.RoomUserInfos.size()));
        }
        return joined;
    }

    // The PID names the player the action is about, which need not be the sender: the tests let a
    // client report for bots and for the other player. SeqNum comes back in the answer.
    static C2GS::PlayerActionReq Action(std::int32_t seq, std::int64_t pid, EActionType type,
                                        std::string value = "0") {
        C2GS::PlayerActionReq action;
        action.SeqNum = seq;
        action.PID = pid;
        action.Type = type;
        action.Value = std::move(value);
        return action;
    }
};

// Plays one match from the search to the ranking. The steps build on each other: 16 seats give 14
// bots for two players, the bots' deaths come before Bravo's, and that order settles ranks 1 and
// 2.
TEST_F(Rooms, RandomRoomOnTheSecondInstanceThroughToTheEndOfTheMatch) {
    // The two start on different instances, so Alpha has to change servers while Bravo is already
    // on the host.
    auto alpha = Player("Alpha");
    auto bravo = Player("Bravo", 1);

    // Found through the first instance, hosted by the second: the answer names the other server.
    C2GS::SearchRandomRoomReq search;
    search.RoomOptionsInfo = Options(ERoomType::Normal);
    alpha->Send(search);
    const auto found = alpha->Expect<GS2C::SearchRandomRoomAck>();
    ASSERT_EQ(found.ErrorCode, EErrorCode::SUCCESS);
    EXPECT_EQ(found.ServerUrl, Logic[1]->Url());
    EXPECT_NE(found.ServerUrl, Logic[0]->Url());
    ASSERT_TRUE(found.RoomOptionsInfo);
    // The seat count matters later: 16 less the two players leaves 14 for bots.
    EXPECT_EQ(found.RoomOptionsInfo->MaxUserCnt, std::optional<std::uint8_t>(16));
    // The move is written out here instead of using SearchAndJoin, so that the answers on the way
    // can be checked one by one.
    alpha->Disconnect();
    ASSERT_TRUE(alpha->Connect(found.ServerUrl));
    ASSERT_EQ(alpha->Login(alpha->Pid, alpha->Key).ErrorCode, EErrorCode::SUCCESS);
    C2GS::JoinRoomReq join;
    join.RoomID = found.RoomID;
    join.RoomOptionsInfo = found.RoomOptionsInfo;
    alpha->Send(join);
    const auto joined = alpha->Expect<GS2C::JoinRoomAck>();
    ASSERT_EQ(joined.ErrorCode, EErrorCode::SUCCESS);
    EXPECT_EQ(joined.RoomType, ERoomType::Normal);
    EXPECT_EQ(joined.RoomID, found.RoomID);
    // The first player to enter becomes the room's master.
    EXPECT_EQ(joined.RoomMasterPID, alpha->Pid);
    ASSERT_EQ(joined.RoomUserInfos.size(), 1u);
    EXPECT_EQ(alpha->Expect<GS2C::NotifyJoinUser>().RoomUserInfo->PID, alpha->Pid);
    // A second join of the same room is refused and does not take another seat; the count is 2
    // once Bravo arrives.
    alpha->Send(join);
    EXPECT_EQ(alpha->Expect<GS2C::JoinRoomAck>().ErrorCode, EErrorCode::ALREADY_EXISTS_USER_IN_ROOM);

    // The second player searches on the host itself: same URL, so no move.
    const auto second = SearchAndJoin(*bravo);
    ASSERT_EQ(second.ErrorCode, EErrorCode::SUCCESS);
    EXPECT_EQ(second.RoomID, found.RoomID);
    ASSERT_EQ(second.RoomUserInfos.size(), 2u);
    // Users are listed in order of joining, so the newcomer is last.
    EXPECT_EQ(*second.RoomUserInfos[1], (CRoomUserInfo{bravo->Pid, "Bravo"}));
    const auto arrived = alpha->Expect<GS2C::NotifyJoinUser>();
    EXPECT_EQ(arrived.RoomUserCnt, 2);
    EXPECT_EQ(*arrived.RoomUserInfo, (CRoomUserInfo{bravo->Pid, "Bravo"}));

    // The match group's wait (10 s) passes on the game's clock; bots take the free seats.
    Advance(std::chrono::milliseconds(9900));
    // Shows that the match does not start early. The 100 ms waited here do not count towards the
    // room's time, which stands at 9.9 s until the next Advance.
    EXPECT_TRUE(alpha->Quiet(100ms));
    // 9900 + 100 = 10000 ms, exactly the wait, so reaching the limit is enough.
    Advance(std::chrono::milliseconds(100));
    const auto ready = alpha->Expect<GS2C::NotifyReadyToStart>();
    const auto readyB = bravo->Expect<GS2C::NotifyReadyToStart>();
    // Both clients must get the same seed, or what they derive from it would differ.
    EXPECT_EQ(readyB.RandomSeed, ready.RandomSeed);
    EXPECT_TRUE(ready.MapID == 1 || ready.MapID == 2);
    // Map 1 has 9 instance rooms and map 2 has 25. Either map may be drawn, so the expected number
    // follows the map in the notice.
    EXPECT_EQ(ready.InstanceRoomInfos.size(), ready.MapID == 1 ? 9u : 25u);
    for (std::size_t i = 0; i < ready.InstanceRoomInfos.size(); ++i)
        EXPECT_EQ(ready.InstanceRoomInfos[i]->RoomIndex, i + 1) << "rooms in ascending order";
    ASSERT_EQ(ready.PlayerInfos.size(), 2u);
    // 16 seats - 2 players = 14 bots.
    EXPECT_EQ(ready.AIPlayerInfos.size(), 14u);
    EXPECT_FALSE(ready.AIMonsterInfos.empty());
    EXPECT_FALSE(ready.InGameChestInfos.empty());
    const CPlayerInfo& me = *ready.PlayerInfos[0];
    EXPECT_EQ(me.PID, alpha->Pid);
    EXPECT_EQ(me.Name, "Alpha");
    EXPECT_EQ(me.Type, EPlayerType::User);
    // Checked before the dereference on the next line, as the field is an optional.
    ASSERT_TRUE(me.InGameSkillInfo);
    EXPECT_EQ(*me.InGameSkillInfo, (CInGameSkillInfo{1, 1, 101}));
    ASSERT_EQ(me.InGameItemInfos.size(), 1u);
    EXPECT_EQ(me.InGameItemInfos[0]->ID, 100);  // GameStartIngameItemID
    // Items are gathered from players, bots, monsters and chests into one set while a counter runs
    // beside it. A repeated index adds to the counter but not to the set: two items with index 7
    // give a set of 1 and a count of 2.
    std::set<std::int16_t> indices;
    std::size_t items = 0;
    auto count = [&](const std::vector<std::optional<CInGameItemInfo>>& list) {
        // Entries are dereferenced without a check, so this relies on the lists holding no empty
        // optional.
        for (const auto& item : list) {
            indices.insert(item->Index);
            ++items;
        }
    };
    for (const auto& p : ready.PlayerInfos)
        count(p->InGameItemInfos);
    for (const auto& b : ready.AIPlayerInfos)
        count(b->InGameItemInfos);
    for (const auto& m : ready.AIMonsterInfos)
        count(m->DropItemInfos);
    // Unlike the lists above, a chest may have no item, so it is tested first.
    for (const auto& c : ready.InGameChestInfos)
        if (c->InGameItemInfo) {
            indices.insert(c->InGameItemInfo->Index);
            ++items;
        }
    EXPECT_EQ(indices.size(), items) << "every in-game item has its own index";
    // Players, bots and monsters share one range of PIDs, because an action names whom it concerns
    // by PID alone. A PID used twice would make the set smaller than the sum below.
    std::set<std::int64_t> pids{alpha->Pid, bravo->Pid};
    for (const auto& b : ready.AIPlayerInfos)
        pids.insert(b->PID);
    for (const auto& m : ready.AIMonsterInfos)
        pids.insert(m->PID);
    EXPECT_EQ(pids.size(), 2 + ready.AIPlayerInfos.size() + ready.AIMonsterInfos.size());
    // The per-match tables are the content set's, as stored.
    ASSERT_EQ(ready.SerializedInGameData, World->Content().InGameData());
    ASSERT_EQ(ready.SerializedInGameData.size(), 10u);
    // The first 12 characters are the table's name, 10 letters, and the two @ signs that end it.
    EXPECT_EQ(ready.SerializedInGameData[0].substr(0, 12), "AITypeData@@");
    // A table must not end with the ## mark. The check needs at least two characters in each
    // table, as substr throws when its start lies beyond the end.
    for (const std::string& table : ready.SerializedInGameData)
        EXPECT_NE(table.substr(table.size() - 2), "##");

    // Ready and start: the start notice waits for both players.
    alpha->Send(C2GS::NotifyReadyOK{});
    // One report of two is in. If a single ready player were enough, the start notice would arrive
    // during this wait.
    EXPECT_TRUE(alpha->Quiet(200ms));
    bravo->Send(C2GS::NotifyReadyOK{});
    (void)alpha->Expect<GS2C::NotifyStartGame>();
    (void)bravo->Expect<GS2C::NotifyStartGame>();

    // A pick-up is the first claimant's; a repeated report of an action gets the same verdict.
    alpha->Send(Action(10, alpha->Pid, EActionType::GainItem, "7"));
    const auto mine = alpha->Expect<GS2C::PlayerActionAck>();
    EXPECT_EQ(mine.ErrorCode, EErrorCode::SUCCESS);
    EXPECT_EQ(mine.SeqNum, 10);
    // The number 11 makes this a claim of its own, for an item Alpha already holds. The test asks
    // just for some refusal, whichever code it has.
    bravo->Send(Action(11, bravo->Pid, EActionType::GainItem, "7"));
    const auto refused = bravo->Expect<GS2C::PlayerActionAck>();
    EXPECT_NE(refused.ErrorCode, EErrorCode::SUCCESS);
    EXPECT_EQ(refused.SeqNum, 11);
    // Bravo reports Alpha's action 10 with the same values. It counts as the same pick-up and not
    // as a new claim, so it succeeds although item 7 is taken.
    bravo->Send(Action(10, alpha->Pid, EActionType::GainItem, "7"));
    EXPECT_EQ(bravo->Expect<GS2C::PlayerActionAck>().ErrorCode, EErrorCode::SUCCESS);
    alpha->Send(Action(12, alpha->Pid, EActionType::MoveRoom, "3"));
    EXPECT_EQ(alpha->Expect<GS2C::PlayerActionAck>().ErrorCode, EErrorCode::SUCCESS);
    for (const auto& bot : ready.AIPlayerInfos) {
        // Gives numbers from 100 to 1099, clear of the ones picked by hand between 10 and 22. A
        // bot whose PID ends in 015 gets 115.
        const auto seq = static_cast<std::int32_t>(100 + bot->PID % 1000);
        bravo->Send(Action(seq, bot->PID, EActionType::Died));
        EXPECT_EQ(bravo->Expect<GS2C::PlayerActionAck>().ErrorCode, EErrorCode::SUCCESS);
    }
    // No player, bot or monster of this match has this PID, so the report is refused.
    alpha->Send(Action(13, 12345, EActionType::Died));
    EXPECT_EQ(alpha->Expect<GS2C::PlayerActionAck>().ErrorCode, EErrorCode::INVALID) << "not in this match";
    // With the bots gone, Bravo's death leaves Alpha as the last one and gives Bravo rank 2.
    bravo->Send(Action(20, bravo->Pid, EActionType::Died));
    EXPECT_EQ(bravo->Expect<GS2C::PlayerActionAck>().ErrorCode, EErrorCode::SUCCESS);

    // The end: rank 1 takes the first reward band (100 diamonds, 30 points), rank 2 the second.
    alpha->Send(Action(21, alpha->Pid, EActionType::EndGame));
    EXPECT_EQ(alpha->Expect<GS2C::PlayerActionAck>().ErrorCode, EErrorCode::SUCCESS);
    // 100 from the start + 100 as the reward = 200. The money notice comes before the end notice,
    // which tells what it was for.
    EXPECT_EQ(alpha->Expect<GS2C::NotifyMoneyInfo>().Diamond, 200);
    const auto won = alpha->Expect<GS2C::NotifyEndGame>();
    EXPECT_EQ(won.Rank, 1);
    EXPECT_EQ(won.RankPoint, 30);
    // A diamond reward of 100; the middle value is 0 because a currency has no item ID to name.
    EXPECT_EQ(won.RewardInfo, (std::optional<CItemInfo>(CItemInfo{EItemType::Diamond, 0, 100})));
    // 10000 + 500 gold for the second band.
    EXPECT_EQ(bravo->Expect<GS2C::NotifyMoneyInfo>().Gold, 10500);
    const auto lost = bravo->Expect<GS2C::NotifyEndGame>();
    EXPECT_EQ(lost.Rank, 2);
    EXPECT_EQ(lost.RankPoint, 20);
    // The lookup gives null for a room that is gone. Both end notices have been read by now, so
    // the match is over on the server too.
    EXPECT_EQ(World->Rooms().Find(found.RoomID), nullptr) << "the room is forgotten";
    // The same kind of report that ended the match is refused once there is no match.
    bravo->Send(Action(22, bravo->Pid, EActionType::EndGame));
    EXPECT_EQ(bravo->Expect<GS2C::PlayerActionAck>().ErrorCode, EErrorCode::INVALID);

    // The ranking now holds both, winner first.
    C2GS::SearchRankingReq ranking;
    ranking.RankingType = ERankingType::RankPoint;
    alpha->Send(ranking);
    const auto board = alpha->Expect<GS2C::SearchRankingAck>();
    // The points from the end notices, 30 and 20, have become ranking scores and decide the order.
    ASSERT_EQ(board.RankingSeasonRecordInfos.size(), 2u);
    EXPECT_EQ(*board.RankingSeasonRecordInfos[0],
              (CRankingSeasonRecordInfo{alpha->Pid, 30, 1, "Alpha", "KR"}));
    EXPECT_EQ(board.RankingSeasonRecordInfos[1]->PID, bravo->Pid);

    // A leave after the room has gone is still answered with the leaver's own PID.
    C2GS::NotifyLeaveRoom leave;
    leave.Reason = ELeaveRoomReason::ClientClose;
    alpha->Send(leave);
    const auto gone = alpha->Expect<GS2C::NotifyLeaveUser>();
    EXPECT_EQ(gone.PID, alpha->Pid);
    EXPECT_EQ(gone.Reason, ELeaveRoomReason::ClientClose);
}

// Both players start on the second instance, which hosts the rooms, so SearchAndJoin needs no
// server change here.
TEST_F(Rooms, LeavingARoomTellsTheLeaverWithItsOwnPIDAndTheOthers) {
    auto alpha = Player("Alpha", 1);
    auto bravo = Player("Bravo", 1);
    ASSERT_EQ(SearchAndJoin(*alpha).ErrorCode, EErrorCode::SUCCESS);
    const auto joined = SearchAndJoin(*bravo);
    ASSERT_EQ(joined.ErrorCode, EErrorCode::SUCCESS);
    (void)alpha->Expect<GS2C::NotifyJoinUser>();

    C2GS::NotifyLeaveRoom leave;
    leave.Reason = ELeaveRoomReason::ClientClose;
    leave.DetailReason = "TimeOut";
    alpha->Send(leave);
    const auto own = alpha->Expect<GS2C::NotifyLeaveUser>();
    EXPECT_EQ(own.PID, alpha->Pid);
    EXPECT_EQ(own.RoomID, joined.RoomID);
    // The count is the one after the departure: two players less one.
    EXPECT_EQ(own.RoomUserCnt, 1);
    EXPECT_EQ(own.Reason, ELeaveRoomReason::ClientClose);
    // The leaver and those who stay get the same kind of notice, and the PID in it tells them
    // which case it is.
    const auto seen = bravo->SkipTo<GS2C::NotifyLeaveUser>();
    EXPECT_EQ(seen.PID, alpha->Pid);
    // The first player was the master; the next one takes over.
    const auto master = bravo->Expect<GS2C::NotifyRoomPropertyChanged>();
    EXPECT_EQ(master.RoomMasterPID, std::optional<std::int64_t>(bravo->Pid));

    // The last one out closes the room.
    Advance(std::chrono::milliseconds(9000));
    // Nine seconds are still short of the ten the room waits, so it closes here because it is
    // empty and not because a match began.
    bravo->Send(leave);
    (void)bravo->Expect<GS2C::NotifyLeaveUser>();
    // Bravo's leave notice is read first; without that the count might be taken before the server
    // has handled the request.
    EXPECT_EQ(World->Rooms().Count(), 0u);
}

// The three players share the first instance, so nobody has to change servers. The guest is kicked
// and the other two play, which fixes the counts of 2 users and 14 bots later on.
TEST_F(Rooms, FriendlyRoomByCodeWithAKickAndTheMastersStart) {
    auto master = Player("Master");
    auto guest = Player("Guest");
    auto third = Player("Third");

    C2GS::CreateRoomReq create;
    create.RoomOptionsInfo = Options(ERoomType::FriendlyMatch);
    master->Send(create);
    const auto created = master->Expect<GS2C::CreateRoomAck>();
    ASSERT_EQ(created.ErrorCode, EErrorCode::SUCCESS);
    EXPECT_EQ(created.ServerUrl, Logic[0]->Url()) << "a friendly room stays where it was made";
    ASSERT_TRUE(created.RoomOptionsInfo);
    // Find gives a pointer into the answer's own options, or null without the key. The answer must
    // stay alive as long as the code is used, which is to the end of the test.
    const std::string* code = created.RoomOptionsInfo->DictAddOption.Find(ERoomAddOptionKey::RoomCode);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->size(), 6u);
    C2GS::JoinRoomReq join;
    join.RoomID = created.RoomID;
    // Creating the room does not seat its creator. The master joins like everyone else, and the
    // count of 1 below is that join.
    master->Send(join);
    const auto masterJoin = master->Expect<GS2C::JoinRoomAck>();
    EXPECT_EQ(masterJoin.RoomType, ERoomType::FriendlyMatch);
    EXPECT_EQ(masterJoin.RoomMasterPID, master->Pid);
    EXPECT_EQ(master->Expect<GS2C::NotifyJoinUser>().RoomUserCnt, 1) << "the master's own join";

    // Returns the whole answer, as some callers need the room and its options and others just the
    // code.
    auto byCode = [&](CGameClient& client, const std::string& text) {
        C2GS::SearchRoomReq search;
        search.RoomOptionsInfo = Options(ERoomType::FriendlyMatch);
        search.RoomOptionsInfo->DictAddOption.Add(ERoomAddOptionKey::RoomCode, text);
        client.Send(search);
        return client.Expect<GS2C::SearchRoomAck>();
    };
    EXPECT_EQ(byCode(*guest, "000000").ErrorCode, EErrorCode::NOT_FOUND_ROOM);
    // The guest joins before the third player. The master therefore hears of two arrivals and the
    // guest of one, and these must be read before the kick notices can be expected.
    for (CGameClient* client : {guest.get(), third.get()}) {
        const auto found = byCode(*client, *code);
        ASSERT_EQ(found.ErrorCode, EErrorCode::SUCCESS);
        EXPECT_EQ(found.RoomID, created.RoomID);
        // The same request object is reused, now with the options found by the code; its RoomID is
        // still the created room's.
        join.RoomOptionsInfo = found.RoomOptionsInfo;
        client->Send(join);
        EXPECT_EQ(client->Expect<GS2C::JoinRoomAck>().RoomMasterPID, master->Pid);
        EXPECT_EQ(client->Expect<GS2C::NotifyJoinUser>().RoomUserInfo->PID, client->Pid);
    }
    (void)master->Expect<GS2C::NotifyJoinUser>();
    (void)master->Expect<GS2C::NotifyJoinUser>();
    (void)guest->Expect<GS2C::NotifyJoinUser>();

    // Only the master kicks; the kicked player learns it with its own PID and cannot come back.
    C2GS::NotifyKickUser kick;
    // First the guest tries to kick the master. Nothing is answered and the master hears nothing.
    kick.PID = master->Pid;
    guest->Send(kick);
    EXPECT_TRUE(master->Quiet(200ms));
    kick.PID = guest->Pid;
    master->Send(kick);
    // The kicked player gets the same notice as those who stay. The count is 2 for all three, as
    // the master and the third player are left.
    for (CGameClient* client : {guest.get(), master.get(), third.get()}) {
        const auto out = client->Expect<GS2C::NotifyLeaveUser>();
        EXPECT_EQ(out.PID, guest->Pid);
        EXPECT_EQ(out.Reason, ELeaveRoomReason::KickOut);
        EXPECT_EQ(out.RoomUserCnt, 2);
    }
    // The ban holds for the search as well as for the join, even with the right code.
    EXPECT_EQ(byCode(*guest, *code).ErrorCode, EErrorCode::KICK_OUT_USER);
    // Without options the join names the room by its ID alone, and it is refused just the same.
    join.RoomOptionsInfo.reset();
    guest->Send(join);
    EXPECT_EQ(guest->Expect<GS2C::JoinRoomAck>().ErrorCode, EErrorCode::KICK_OUT_USER);

    // A friendly room waits for its master: no time-out starts it.
    Advance(std::chrono::minutes(5));
    // Five minutes are thirty times the ten seconds after which a random room starts.
    EXPECT_TRUE(third->Quiet(100ms));
    // A player who is not the master cannot start the match; the refusal comes alone and the room
    // goes on waiting.
    third->Send(C2GS::PlayRoomReq{});
    EXPECT_EQ(third->Expect<GS2C::PlayRoomAck>().ErrorCode, EErrorCode::INVALID);
    master->Send(C2GS::PlayRoomReq{});
    // For the master the ready notice comes before the answer to its own request.
    const auto ready = master->Expect<GS2C::NotifyReadyToStart>();
    EXPECT_EQ(ready.PlayerInfos.size(), 2u);
    // 16 seats less the two who remain. The kicked guest takes up no seat.
    EXPECT_EQ(ready.AIPlayerInfos.size(), 14u);
    EXPECT_EQ(master->Expect<GS2C::PlayRoomAck>().ErrorCode, EErrorCode::SUCCESS);
    (void)third->Expect<GS2C::NotifyReadyToStart>();
    // The ban outweighs the closed room: the guest still gets KICK_OUT_USER, while a newcomer to
    // the running room gets ROOM_CLOSED below.
    EXPECT_EQ(byCode(*guest, *code).ErrorCode, EErrorCode::KICK_OUT_USER);
    // A fresh player is needed, because the others have a history with this room.
    auto late = Player("Late");
    EXPECT_EQ(byCode(*late, *code).ErrorCode, EErrorCode::ROOM_CLOSED);

    // The ready time-out starts the match with those who are ready and sends the others home.
    master->Send(C2GS::NotifyReadyOK{});
    // The third player has not reported, so the start waits.
    EXPECT_TRUE(master->Quiet(200ms));
    Advance(std::chrono::seconds(30));
    const auto expired = third->Expect<GS2C::NotifyLeaveUser>();
    EXPECT_EQ(expired.PID, third->Pid);
    EXPECT_EQ(expired.Reason, ELeaveRoomReason::ReadyTimeExpired);
    // Those who stay learn of the removal before the start notice, so the match opens with the
    // right players.
    EXPECT_EQ(master->Expect<GS2C::NotifyLeaveUser>().PID, third->Pid);
    (void)master->Expect<GS2C::NotifyStartGame>();

    // The last ones standing fall together: the end without a winner (PID 0) still ends the match,
    // and the ranks start at 1 all the same.
    master->Send(Action(30, 0, EActionType::EndGame));
    EXPECT_EQ(master->Expect<GS2C::PlayerActionAck>().ErrorCode, EErrorCode::SUCCESS);
    // SkipTo passes over whatever comes between the answer and the end notice, such as the money
    // notice for a reward.
    EXPECT_EQ(master->SkipTo<GS2C::NotifyEndGame>().Rank, 1);
}

// One client on the first instance sends requests that are well formed but break a rule, and gets
// a particular code for each.
TEST_F(Rooms, RoomRequestsThatBreakTheRulesGetTheirCodes) {
    auto client = Player("Rules");
    // The options are taken by value, so a row can be passed from the constant table and the copy
    // moved into the request.
    auto searchWith = [&](CRoomOptionsInfo options) {
        C2GS::SearchRandomRoomReq search;
        search.RoomOptionsInfo = std::move(options);
        client->Send(search);
        return client->Expect<GS2C::SearchRandomRoomAck>().ErrorCode;
    };
    CRoomOptionsInfo region = Options(ERoomType::Normal);
    region.RegionCode = "eu";
    CRoomOptionsInfo noMaps = Options(ERoomType::Normal, {4, 77});  // map 4's room group does not exist
    struct Case {
        const char* name;
        CRoomOptionsInfo options;
        EErrorCode expected;
    };
    // Each row is wrong in one respect: the room type, the region or the maps. The code can thus
    // be put down to that one fault.
    const Case cases[] = {
        {"friendly options in a random search", Options(ERoomType::FriendlyMatch),
         EErrorCode::INVALID_ROOM_OPTIONS},
        {"a relay region this server does not serve", region, EErrorCode::NOT_MATCH_REGION_CODE},
        {"no map the server can play", noMaps, EErrorCode::INVALID_ROOM_OPTIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(searchWith(c.options), c.expected);
    }
    // The options are left out altogether, which counts as invalid options.
    C2GS::SearchRandomRoomReq absent;
    client->Send(absent);
    EXPECT_EQ(client->Expect<GS2C::SearchRandomRoomAck>().ErrorCode, EErrorCode::INVALID_ROOM_OPTIONS);
    C2GS::JoinRoomReq join;
    join.RoomID = 999;
    client->Send(join);
    const auto missing = client->Expect<GS2C::JoinRoomAck>();
    EXPECT_EQ(missing.ErrorCode, EErrorCode::NOT_FOUND_ROOM);
    // The refusal repeats the ID asked for, although there is no such room.
    EXPECT_EQ(missing.RoomID, 999);
    // A room of the second instance is joined there only.
    C2GS::SearchRandomRoomReq search;
    search.RoomOptionsInfo = Options(ERoomType::Normal);
    // The search succeeds and names a room on the other server. This client stays where it is on
    // purpose, and the same ID is then unknown to the instance it asks.
    client->Send(search);
    const auto found = client->Expect<GS2C::SearchRandomRoomAck>();
    join.RoomID = found.RoomID;
    client->Send(join);
    EXPECT_EQ(client->Expect<GS2C::JoinRoomAck>().ErrorCode, EErrorCode::NOT_FOUND_ROOM);
    // The player is in no match, so the action is refused, with its number returned for matching.
    client->Send(Action(1, client->Pid, EActionType::GainItem, "1"));
    const auto outside = client->Expect<GS2C::PlayerActionAck>();
    EXPECT_EQ(outside.ErrorCode, EErrorCode::INVALID);
    EXPECT_EQ(outside.SeqNum, 1);
}

// Sends raw frames over one session, and after each of them an ordinary request. The server must
// answer or ignore every frame as its row says and keep the session usable.
TEST_F(Rooms, MalformedFramesAndRequestsDoNotStopTheServer) {
    auto client = Player("Sturdy");
    // Taken after the login and the nickname, so that the comparison at the end covers the rows
    // alone.
    const auto before = Logic[0]->Stats();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> frame;
        std::optional<NC::EProtocolID> answer;  // the id of the answer, none when nothing comes back
    };
    const auto buy = C2GSProtocol::BuySkillReq;
    // Requests with unreadable data still get the answer of their own kind, so a waiting client is
    // not left hanging. Frames without a usable request and reports that have no answer are met
    // with silence.
    const Case cases[] = {
        {"a request without data", Frame(buy, {}), GS2CProtocol::BuySkillAck},
        {"a cut-off field", Frame(buy, {0x00, 0x05}), GS2CProtocol::BuySkillAck},
        {"a null record", Frame(buy, {0x01}), GS2CProtocol::BuySkillAck},
        {"a text longer than the frame",
         Frame(C2GSProtocol::ChangeNicknameReq, {0x00, 0xFF, 0xFF, 0x00, 0x00, 'a'}),
         GS2CProtocol::ChangeNicknameAck},
        {"a list count of two billion",
         Frame(C2GSProtocol::CreateCustomizeCharacterReq, {0x00, 0xFF, 0xFF, 0xFF, 0x7F}),
         GS2CProtocol::CreateCustomizeCharacterAck},
        {"room options cut off in a text count",
         Frame(C2GSProtocol::JoinRoomReq, {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x05}),
         GS2CProtocol::JoinRoomAck},
        {"a second login on a logged-in session",
         Frame(C2GSProtocol::LoginReq, {0x00, 0, 0, 0, 0, 0, 0, 0, 0}), GS2CProtocol::LoginAck},
        {"an id the catalogue does not hold", Frame(NC::EProtocolID{10999}, {0x00, 0x01}), std::nullopt},
        {"a server message sent by a client", Frame(GS2CProtocol::LoginAck, {0x00}), std::nullopt},
        {"a ready report outside a match", Frame(C2GSProtocol::NotifyReadyOK, {}), std::nullopt},
        {"a kick outside a room", Frame(C2GSProtocol::NotifyKickUser, {0x00, 1, 0, 0, 0, 0, 0, 0, 0}),
         std::nullopt},
        {"a frame shorter than its header", {0x01, 0x02, 0x03}, std::nullopt},
        {"a data length beyond the frame",
         {0, 0, 0, 0, 0, 0, 0, 0, 0x1B, 0x27, 0, 0, 0, 0x40, 0, 0, 0, 0x00},
         GS2CProtocol::BuySkillAck},
        {"an encrypted request without a key",
         {0, 0, 0, 0, 0, 0, 0, 0, 0x1B, 0x27, 0, 0, 1, 2, 0, 0, 0, 0x00, 0x05},
         GS2CProtocol::BuySkillAck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes go out as they stand, without building a message that would repair or reject
        // them.
        client->SendFrames({c.frame});
        if (c.answer) {
            // Next returns the message without a fixed type, since the expected answer differs
            // from row to row.
            const std::optional<NC::CMessage> answer = client->Next();
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->ProtocolID(), *c.answer);
            const std::vector<std::uint8_t> data = answer->PlainData({});
            // One byte for the record and two for the error code are read below, so fewer than
            // three would index past the end.
            ASSERT_GE(data.size(), 3u);
            EXPECT_EQ(data[0], 0x00);  // the record is there, its error code first
            // The code is put together low byte first: 0x05 and 0x01 give 0x0105 = 261. The shift
            // and the or work on int, so without the cast 0xFF and 0xFF would give 65535 where a
            // code of -1 is meant.
            EXPECT_EQ(static_cast<std::int16_t>(data[1] | (data[2] << 8)),
                      static_cast<std::int16_t>(EErrorCode::INVALID));
        } else {
            EXPECT_TRUE(client->Quiet(100ms));
        }
        // The session still works after each of them.
        C2GS::EquipSkillReq equip;
        // Skill 99 does not exist. NOT_FOUND_SKILL differs from the INVALID of unreadable or
        // logged-out requests, so it proves that this one was read and the session is still logged
        // in.
        equip.SkillID = 99;
        client->Send(equip);
        EXPECT_EQ(client->Expect<GS2C::EquipSkillAck>().ErrorCode, EErrorCode::NOT_FOUND_SKILL);
    }
    const auto after = Logic[0]->Stats();
    // Nine rows expect an INVALID answer, and two carry an id that is no client request. The
    // limits are lower bounds, so further counts do not fail the test.
    EXPECT_GE(after.Refused - before.Refused, 9);
    EXPECT_GE(after.Unknown - before.Unknown, 2);
    // After the last row the first connection is still the one in use; none of the frames made the
    // server drop it.
    EXPECT_EQ(client->Net->State(), ENetClientState::Connected);
}

}  // namespace
}  // namespace game_test
