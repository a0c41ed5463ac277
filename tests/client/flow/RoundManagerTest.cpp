// The round state of a match: the ready notice read into rooms, roster, chests and the drop list,
// the settings filled from it identically on every client, the notices it refuses, the friendly
// room's list, and the round scene loaded and unloaded (also in the middle of its load), with the
// round-load routine's deadline when the scene or its map is missing.
#include <gtest/gtest.h>

#include <memory>

#include "client/content/CommonDefine.h"
#include "client/flow/ClientManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/SimulationStart.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Light.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "simulation/AssetContent.h"
#include "simulation/RuntimeConfig.h"
#include "tests/client/flow/RoundFixture.h"

namespace client {
namespace {

using namespace round_test;
using proto::ERoomType;

// Reused as plain text too: the relay room name expected from an accepted notice is this number
// written out, "4243". It is also the default room id of the refusal cases, so that only a case
// that sets 0 is refused for lacking a room.
constexpr int64_t kRoomId = 4243;  // odd: the match takes "PIDEndsOddView", the back view

proto::CRoomOptionsInfo NormalRoom() {
    proto::CRoomOptionsInfo options;
    options.RoomType = ERoomType::Normal;
    return options;
}

// FNV-1a over a byte image.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    // Hashes the object's bytes as they lie in memory. Pass single fields rather than whole
    // structs: padding bytes have unspecified values and would make equal states hash differently.
    template <class T>
    void Add(const T& v) {
        // A string or vector would hash its internal pointers and differ from run to run, so such
        // types are stopped at compile time. Strings go through the overload below.
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof(T); ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    void Add(const std::string& s) {
        // The length goes in first, so that "ab" followed by "c" and "a" followed by "bc" give
        // different digests.
        Add(s.size());
        for (char c : s)
            Add(c);
    }
};

// The round state that every client of the match shares (the own player's spectating aside).
uint64_t RoundDigest(const RoundManager& r) {
    // Call this only after a notice was accepted: the value() calls below throw when the room,
    // chest or drop lists are unset. Fields are added in list order, so two clients that hold the
    // same rows in a different order get different digests.
    Hasher h;
    h.Add(r.QuantumSeed());
    h.Add(r.QuantumRoomID().value_or("-"));
    h.Add(r.MapID());
    h.Add(r.RoomGroupID());
    h.Add(r.IsTopView);
    for (const auto& room : r.ListRoomInfos().value())
        for (uint8_t v : {room.RoomIndex, room.X, room.Y})
            h.Add(v);
    for (const auto& c : r.ListInGameChestInfos().value()) {
        h.Add(c.ID), h.Add(c.ChestIndex), h.Add(c.RoomIndex);
        if (c.InGameItemInfo)
            h.Add(c.InGameItemInfo->Index), h.Add(c.InGameItemInfo->ID), h.Add(c.InGameItemInfo->RoomIndex);
    }
    for (const auto& i : r.ListDropItemInfos().value())
        h.Add(i.Index), h.Add(i.ID), h.Add(i.RoomIndex);
    for (const RosterEntry& e : r.Roster().Entries()) {
        h.Add(e.Type), h.Add(e.PID), h.Add(e.RoomIndex), h.Add(e.AITypeID), h.Add(e.MonsterID);
        // The presence flag goes in before the fields, so an entry without a skill leaves its own
        // mark in the digest instead of nothing at all.
        h.Add(e.Skill.has_value());
        if (e.Skill) h.Add(e.Skill->SkillID), h.Add(e.Skill->Level), h.Add(e.Skill->LevelGroupID);
        for (const auto& i : e.Items)
            h.Add(i.Index), h.Add(i.ID);
    }
    return h.h;
}

// Runs one client at a time in a headless world. Static hooks and asset sources lead back to the
// members here, so a test steers the client by changing a member and reads what it did from the
// recorded ones. NewClient replaces the client within a test, but leaves the settings, item data
// and counters as they were.
class RoundFixture : public ::testing::Test {
protected:
    std::unique_ptr<engine::HeadlessDriver> driver;
    // Not owned: it is looked up through RoundManager::Instance() once the scene "Main" has
    // loaded, and is dropped before the world it lives in goes.
    RoundManager* round = nullptr;
    sim::GamePlaySettings settings;
    // Handed out for any settings path other than kGamePlayerSettings, which keeps a fill for
    // another view from writing into the settings the tests inspect.
    sim::GamePlaySettings topSettings;
    sim::InGameItemData items;
    // The PID hook reads this member at the time of the call, so a new value takes effect without
    // installing the hook again.
    int64_t pid = 4;
    // Clips in the order they were asked to play. Nothing is played.
    std::vector<std::shared_ptr<engine::AudioClip>> music;
    // Goes up each time the builder of a scene from RegisterRoundScene runs, which tells a fresh
    // load from a scene that was merely kept.
    int roundScenesBuilt = 0;

    void SetUp() override {
        // The tables come before the client, since reading a notice and filling the settings look
        // rows up in them.
        LoadTables();
        NewClient(4);
    }
    void TearDown() override {
        round = nullptr;
        driver.reset();
        // The hooks and asset sources are static and their lambdas hold this fixture's address.
        // They must be replaced before the fixture is destroyed, or a later test would call into a
        // dead object.
        RoundManager::hooks() = RoundManager::Hooks{};
        SimulationStart::assets() = SimulationStart::Assets{};
        SimulationStart::hooks() = SimulationStart::Hooks{};
        // The data manager outlives the test as well, so the per-match rows read from a notice are
        // removed here, while the design tables are left for SetUp to reload.
        DataManager::Instance().ClearInGameData();
    }
    // A client of its own: a new world with the scene "Main" holding the round state.
    void NewClient(int64_t ownPid) {
        // The old pointer refers to an object of the world that the next line replaces.
        round = nullptr;
        driver = std::make_unique<engine::HeadlessDriver>();
        pid = ownPid;
        RoundManager::hooks() = RoundManager::Hooks{};
        RoundManager::hooks().PID = [this] { return pid; };
        RoundManager::hooks().PlayInGameBGM = [this](const std::shared_ptr<engine::AudioClip>& c) {
            music.push_back(c);
        };
        // The settings and item objects are lent by address and are not emptied for a new client.
        // A second client therefore fills over what the first one left, which the three-client
        // test relies on.
        SimulationStart::assets().GamePlaySettings = [this](std::string_view path) {
            return path == SimulationStart::kGamePlayerSettings ? &settings : &topSettings;
        };
        SimulationStart::assets().InGameItemData = [this](std::string_view) { return &items; };
        // The round manager is a component of this scene, so it comes into being when the scene
        // loads below, and Instance() can find it only after that.
        engine::SceneManager::Register("Main", [](engine::Scene&) {
            engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        });
        ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
        round = RoundManager::Instance();
        ASSERT_NE(round, nullptr);
        // A ready notice is refused while the room id is 0, so each new client is given its room
        // at once.
        round->SetResultMatchMaking(kRoomId, NormalRoom());
    }
    // A round scene with its description, a directional light and the simulation map.
    void RegisterRoundScene(const std::string& name, bool withMap = true, bool withRound = true) {
        // The builder runs when the scene is loaded, not here, and writes to the fixture's
        // counter, so the fixture has to outlive the registration's use.
        engine::SceneManager::Register(name, [this, withMap, withRound](engine::Scene&) {
            ++roundScenesBuilt;
            engine::GameObject* root = engine::GameObject::Create("Round");
            if (withRound) {
                auto* info = root->AddComponent<BaseRound>();
                info->BGM = std::make_shared<engine::AudioClip>();
                info->CameraPos = engine::Vector3(1, 20, -5);
            }
            if (withMap) root->AddComponent<SimulationMap>()->MapAssetId = 3001;
            // A root object of its own, so the scene has exactly one light, which the tests find
            // as Lights()[0].
            engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
        });
    }
    // Asks before the first step, so a condition that already holds costs no frame, and once more
    // after the last step. With 10 frames the condition is tested up to 11 times.
    template <class F>
    bool StepUntil(F&& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            driver->Step();
        }
        return done();
    }
    [[nodiscard]] bool Loaded(const std::string& name) const {
        return engine::SceneManager::GetSceneByName(name) != nullptr;
    }
};

// Each client decodes the same bytes, reads them, chooses its view and fills the shared settings
// and item objects. The digests can only agree if nothing of the own PID or of earlier contents
// leaks into the result, which is why the second and third clients start from leftovers.
TEST_F(RoundFixture, ThreeClientsBuildTheSameRoundStateAndSettingsFromOneRecordedReadyNotice) {
    // Encoded once and decoded anew for each client, so the clients share bytes but no message
    // objects.
    const std::vector<uint8_t> recorded = Record(ReadyNotice());
    std::vector<uint64_t> digests;
    for (const int64_t own : {int64_t{4}, int64_t{5}, int64_t{7}}) {
        NewClient(own);
        if (own == 5) {
            // This client played another match before: other rows, another view, other settings.
            NotifyReadyToStart earlier = ReadyNotice();
            earlier.MapID = 2;
            earlier.RandomSeed = 5;
            earlier.InstanceRoomInfos.resize(2);
            ASSERT_TRUE(round->ReadyToStart(earlier));
            // Set by hand to leave a view behind that differs from the back view the recorded
            // notice leads to. The flag is part of the digest, so a leftover would show.
            round->IsTopView = true;
            ASSERT_TRUE(SimulationStart::FillSettings(3));
            round->Clear(false);
            // The room is given again after Clear, because the next notice needs a room id other
            // than 0.
            round->SetResultMatchMaking(kRoomId, NormalRoom());
        }
        // Lists of the wrong length are planted, both too short and too long: 3 restriction rows
        // where the fill gives 5, 7 AI tables where it gives 3, and 4 items where it gives 5. A
        // fill that only appends or only overwrites would leave a trace.
        if (own == 7) {
            settings.ListRestrictionDatas.assign(3, sim::RestrictionData{});
            settings.ListAITables.resize(7);
            items.ListInGameItemData.resize(4);
        }
        ASSERT_TRUE(round->ReadyToStart(Decode(recorded)));
        EXPECT_FALSE(round->IsSpectate());
        round->IsTopView = SimulationStart::ChooseTopView(round->MatchRoomID());
        ASSERT_TRUE(SimulationStart::FillSettings(round->Roster().PlayerInfoCount()));

        // One number per client covers the round state, the filled settings and the item records.
        // If the comparison at the end fails, compare the three parts separately to see which one
        // differs.
        Hasher h;
        h.Add(RoundDigest(*round));
        h.Add(sim::ContentChecksum(settings));
        h.Add(sim::ContentChecksum(items));
        digests.push_back(h.h);

        // The tied phases (start 10000) keep the game data's order: radii 60, 30, 20, 4.
        std::vector<int32_t> radii;
        for (const auto& r : settings.ListRestrictionDatas)
            radii.push_back(r.SafeAreaStartRadius);
        EXPECT_EQ(radii, (std::vector<int32_t>{60, 30, 20, 4, 120}));
        EXPECT_FALSE(round->IsTopView) << "the room id is odd and \"PIDEndsOddView\" is 1";
        EXPECT_EQ(round->RoundSceneName(), std::string(RoundManager::kBackViewScene));
    }
    EXPECT_EQ(digests[0], digests[1]);
    EXPECT_EQ(digests[0], digests[2]);
}

TEST_F(RoundFixture, TheReadyNoticeFillsTheRosterTheDropListInItsOrderAndTheItemRecords) {
    // Goes through the byte image rather than passing the notice directly, so absent entries, such
    // as the empty second player slot, are tested in their encoded form too.
    ASSERT_TRUE(round->ReadyToStart(Decode(Record(ReadyNotice()))));
    EXPECT_EQ(round->QuantumRoomID(), "4243");
    EXPECT_EQ(round->QuantumSeed(), 918273);
    EXPECT_EQ(round->MapID(), 1);
    // Three users, two bots and two monsters. The empty player slot is not counted.
    EXPECT_EQ(round->Roster().PlayerInfoCount(), 7);

    // Users' items, bots' items, monsters' drops, then chest items with the chest's room.
    std::vector<std::pair<int16_t, uint8_t>> drops;
    // Item 6 stays in this list although its ID 999 has no table row. It is left out later, when
    // the item records are made.
    for (const auto& i : *round->ListDropItemInfos())
        drops.emplace_back(i.Index, i.RoomIndex);
    EXPECT_EQ(drops,
              (std::vector<std::pair<int16_t, uint8_t>>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 5}, {6, 9}}));
    // The chest's own copy of the item takes the room as well: the notice gave it room 0, and the
    // chest stands in room 5.
    EXPECT_EQ(round->ListInGameChestInfos()->at(0).InGameItemInfo->RoomIndex, 5);
    // The lookup goes by the item's Index, not its ID: index 3 is the first bot's item, whose ID
    // is 102. An unknown index answers null.
    EXPECT_EQ(round->GetIngameItem(3)->ID, 102);
    EXPECT_EQ(round->GetIngameItem(42), nullptr);

    ASSERT_TRUE(SimulationStart::FillSettings(round->Roster().PlayerInfoCount()));
    // Item 999 is not in the item table and is left out.
    ASSERT_EQ(items.ListInGameItemData.size(), 5u);
    // The records keep the order of the drop list, so position 0 is the item of user 4, 2 the
    // bot's, 3 the monster's and 4 the first chest's.
    const sim::InGameItemInfo& own = items.ListInGameItemData[0];
    EXPECT_EQ(own.UserPID, 4);
    EXPECT_EQ(own.ItemType, sim::QInGameItemType::RHand);
    EXPECT_EQ(own.itemEffectGroup.groupArray[9].Value1, 19) << "ten of the group's twelve effects";
    EXPECT_EQ(items.ListInGameItemData[2].UserPID, 100) << "a bot's item";
    EXPECT_EQ(items.ListInGameItemData[3].UserPID, 200) << "a monster's drop";
    const sim::InGameItemInfo& chest = items.ListInGameItemData[4];
    // An item in a chest belongs to nobody yet, so its PID is 0 and the chest fields say where it
    // lies. ChestIndex 11 and ChestID 1 are two different numbers of the same chest and must not
    // be swapped.
    EXPECT_EQ(chest.UserPID, 0);
    EXPECT_EQ(chest.ChestIndex, 11);
    EXPECT_EQ(chest.ChestID, 1);
    EXPECT_EQ(chest.RoomIndex, 5);
    // Fixed-point number with 16 fractional bits: 1.5 x 65536 = 98304.
    EXPECT_EQ(items.ItemBoxOpenDelayTime.RawValue, 98304) << "1.5 s";

    // Bots come first, then monsters, each group in the order of the notice: positions 0 and 1 are
    // the bots, 2 and 3 the monsters.
    ASSERT_EQ(settings.ListAI.size(), 4u);
    EXPECT_EQ(settings.ListAI[0].AgentType, sim::QAgentType::AI);
    EXPECT_EQ(settings.ListAI[0].AITypeID, 2);
    EXPECT_EQ(settings.ListAI[0].RoomStartIndex, 5);
    EXPECT_EQ(settings.ListAI[0].HP, 100);
    EXPECT_EQ(settings.ListAI[2].AgentType, sim::QAgentType::Monster);
    EXPECT_EQ(settings.ListAI[2].HP, 100);
    // The known monster takes its defence range from its table row, whereas the unknown one below
    // falls back to the general range of the settings.
    EXPECT_EQ(settings.ListAI[2].DefaultDefenseRange, sim::FP::FromInt(4));
    EXPECT_EQ(settings.ListAI[3].AITypeID, 1) << "a monster the table lacks";
    EXPECT_EQ(settings.ListAI[3].DefaultDefenseRange, settings.DefenseRange);
    EXPECT_EQ(settings.ListMapInfo.size(), 9u);
    EXPECT_EQ(settings.ListAITables.size(), 3u);
    // The raw fixed-point value divided by 65536 gives seconds as a float, which is the form
    // CommonDefine keeps.
    EXPECT_FLOAT_EQ(CommonDefine::AttackCoolTime,
                    static_cast<float>(settings.DefenseCoolTime.RawValue) / 65536.0f);
}

TEST_F(RoundFixture, ReadyNoticesThatCannotBePreparedAreRefused) {
    // Each case spoils a good notice in one way, or leaves it alone and takes the room id away, so
    // a refusal can be traced to a single cause.
    struct Case {
        const char* name;
        std::function<void(NotifyReadyToStart&)> change;
        int64_t roomId = kRoomId;
    };
    // The grid cases change an entry in the middle and the last entry, so checking the first room
    // alone would not be enough. The text case appends a bad text after good ones, so rows that
    // were already read have to be dropped again.
    const std::vector<Case> cases = {
        {"no current room", [](NotifyReadyToStart&) {}, 0},
        {"no rooms", [](NotifyReadyToStart& n) { n.InstanceRoomInfos.clear(); }},
        {"only absent rooms", [](NotifyReadyToStart& n) { n.InstanceRoomInfos.assign(2, std::nullopt); }},
        {"a room right of the grid", [](NotifyReadyToStart& n) { n.InstanceRoomInfos[4]->X = 10; }},
        {"a room above the grid", [](NotifyReadyToStart& n) { n.InstanceRoomInfos[8]->Y = 200; }},
        {"per-match data that does not parse",
         [](NotifyReadyToStart& n) { n.SerializedInGameData.push_back("MapData@@x;1"); }},
        {"a map without a map row", [](NotifyReadyToStart& n) { n.MapID = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        round->MatchRoomID(c.roomId);
        // A marker value. A notice refused for want of a room id is turned away before anything is
        // touched and leaves 77, while the other refusals reset the seed to 0.
        round->QuantumSeed(77);
        NotifyReadyToStart notice = ReadyNotice();
        c.change(notice);
        // The same manager serves all cases in turn, so this also shows that one refusal does not
        // disturb the next.
        EXPECT_FALSE(round->ReadyToStart(Decode(Record(notice))));
        EXPECT_FALSE(round->QuantumRoomID().has_value());
        EXPECT_EQ(round->QuantumSeed(), c.roomId == 0 ? 77 : 0) << "cleared unless no room id";
        EXPECT_FALSE(round->ListRoomInfos().has_value()) << "nothing of the refused notice is kept";
    }
}

// The own PID is compared with the users of the notice, 4, 5 and 7. Bots are players of the match
// too, but finding the PID among them does not count, and Clear takes the mark back.
TEST_F(RoundFixture, AClientWhosePidIsNotAmongTheUsersOnlyWatches) {
    NewClient(100);  // a bot's PID: not a user of the match
    ASSERT_TRUE(round->ReadyToStart(ReadyNotice()));
    EXPECT_TRUE(round->IsSpectate());
    round->Clear(false);
    EXPECT_FALSE(round->IsSpectate());
}

TEST_F(RoundFixture, TheFriendlyListTakesTheJoinAnswersUsersOnceByPidAndOnlyInAFriendlyRoom) {
    using proto::GS2CProtocolData::JoinRoomAck;
    using proto::GS2CProtocolData::NotifyJoinUser;
    using proto::GS2CProtocolData::NotifyLeaveUser;
    int readyPhases = 0, mainPhases = 0;
    std::vector<int32_t> counts;
    std::vector<std::string> notices;
    bool inReady = true;
    // These hooks and the listener below write to locals of this test, so they must not be called
    // once its body has returned.
    RoundManager::hooks().MovePhaseInGameReady = [&] { ++readyPhases; };
    RoundManager::hooks().MovePhaseMain = [&] { ++mainPhases; };
    RoundManager::hooks().IsInGameReadyPhase = [&] { return inReady; };
    RoundManager::hooks().ShowNotice = [&](const std::string& term) { notices.push_back(term); };
    round->friendlyPlayerListUpdated.Add([&](int32_t n) { counts.push_back(n); });

    JoinRoomAck ack;
    // The room was set up as a normal one by the fixture. The join answer's type makes it a
    // friendly room, without which the notices below would be ignored.
    ack.RoomType = ERoomType::FriendlyMatch;
    ack.RoomID = 31;
    ack.RoomMasterPID = 9;
    ack.RoomUserInfos = {proto::CRoomUserInfo{9, "A"}, proto::CRoomUserInfo{8, "B"}};
    round->OnJoinRoomAck(ack);
    EXPECT_EQ(readyPhases, 1);

    NotifyJoinUser b;  // B's own join notice arrived first and put B in the list
    b.RoomID = 31;
    b.RoomUserCnt = 2;
    b.RoomUserInfo = proto::CRoomUserInfo{8, "B"};
    round->OnNotifyJoinUserAction(&b);
    NotifyJoinUser own;
    own.RoomID = 31;
    own.RoomUserCnt = 3;
    own.RoomUserInfo = proto::CRoomUserInfo{4, "own"};
    round->OnNotifyJoinUserAction(&own);
    std::vector<int64_t> pids;
    for (const auto& u : round->FriendlyPlayerList())
        pids.push_back(u.PID);
    // PID 8 stands first because its own notice put it there, although the answer names 9 first.
    // The answer's second mention of 8 is skipped, and the own player comes last.
    EXPECT_EQ(pids, (std::vector<int64_t>{8, 9, 4}));
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 3}));

    NotifyLeaveUser kick;
    kick.RoomID = 31;
    // The own PID. Being thrown out oneself leads back to the main phase with a notice, and the
    // listener is told the new count as well, which makes the third entry in counts.
    kick.PID = 4;
    kick.RoomUserCnt = 2;
    kick.Reason = proto::ELeaveRoomReason::KickOut;
    round->OnNotifyLeaveUserAction(&kick);
    EXPECT_EQ(mainPhases, 1);
    EXPECT_EQ(notices, std::vector<std::string>{"FriendlyMatchRoom_Alarm_KickOut"});
    EXPECT_EQ(round->CurrentFriendlyPlayerListCount(), 2);

    round->SetRoomType(ERoomType::Normal);
    // The same notice that raised the count to 3 in the friendly room is sent again, so the room
    // type is the only difference.
    round->OnNotifyJoinUserAction(&own);
    EXPECT_EQ(counts.size(), 3u) << "a normal room raises nothing";
}

// No simulation runs here, so the result has to be kept and passed to the hook without one. The
// hook receives the leave flag as it was given.
TEST_F(RoundFixture, TheEndOfGameNoticeIsStoredAndWithoutAPredictedFrameSendsNoCommand) {
    std::vector<bool> ended;
    RoundManager::hooks().SetEndGame = [&](bool leave) { ended.push_back(leave); };
    proto::GS2CProtocolData::NotifyEndGame end;
    end.Rank = 2;
    round->SetEndGameResult(end, true);
    EXPECT_TRUE(round->IsEndGameResult());
    EXPECT_EQ(round->EndGameResultPacket()->Rank, 2);
    EXPECT_EQ(ended, std::vector<bool>{true});
}

// Loading and showing are two steps. While the round loads, Main stays the active scene and the
// loaded lights are switched off so that they do not light it. ReadyRound then makes the round
// scene active, turns its lights on and starts the music.
TEST_F(RoundFixture, TheRoundSceneLoadsBehindMainAndIsShownWithItsLightsAndMusic) {
    RegisterRoundScene(RoundManager::kBackViewScene);
    round->CreateRound("");
    ASSERT_TRUE(StepUntil([&] { return round->IsLoadComplete(); }));
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->Name(), "Main");
    ASSERT_EQ(round->Lights().size(), 1u);
    EXPECT_FALSE(round->Lights()[0]->GetGameObject()->ActiveSelf());
    EXPECT_EQ(round->GetRoundCamPos(), engine::Vector3(1, 20, -5));

    // Without a clip the music comes from the scene's own description. A clip passed in, as
    // further down, takes its place.
    round->ReadyRound(nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->Name(), RoundManager::kBackViewScene);
    EXPECT_TRUE(round->Lights()[0]->GetGameObject()->ActiveSelf());
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0], round->CurrRound()->BGM);
    const auto clip = std::make_shared<engine::AudioClip>();
    round->ReadyRound(clip);
    EXPECT_EQ(music.back(), clip);

    // A second round: the first scene goes after the frame, then the next one loads.
    round->CreateRound("");
    // Both answers change at once, before any frame has run: the old round's camera values must
    // not be read while its scene is still going away.
    EXPECT_FALSE(round->IsUnloadScene());
    EXPECT_FALSE(round->GetRoundCamPos().has_value());
    ASSERT_TRUE(StepUntil([&] { return round->IsLoadComplete(); }));
    EXPECT_EQ(roundScenesBuilt, 2);
    // Main and the new round. A third scene here would mean that the first round was never
    // unloaded.
    EXPECT_EQ(engine::SceneManager::LoadedScenes().size(), 2u);

    round->UnLoadRound();
    // Waits for the flag and for the scene itself, since the flag alone would not show that the
    // scene is gone.
    ASSERT_TRUE(
        StepUntil([&] { return round->IsUnloadScene() && !Loaded(RoundManager::kBackViewScene); }, 10));
    EXPECT_EQ(engine::SceneManager::LoadedScenes().size(), 1u);
}

TEST_F(RoundFixture, UnloadingWithNoRoundAskedForOnlyResetsAndUnloadingMidLoadWaitsForTheLoad) {
    round->UnLoadRound();
    // True without a single step, because there is no scene to wait for.
    EXPECT_TRUE(round->IsUnloadScene());
    driver->Step();
    EXPECT_TRUE(Loaded("Main"));

    RegisterRoundScene(RoundManager::kBackViewScene);
    round->CreateRound("");
    // A scene name on record shows that the load has started. The next line makes sure that it has
    // not finished, so the unload below really falls in the middle of it.
    ASSERT_TRUE(StepUntil([&] { return !round->AddSceneName().empty(); }));
    ASSERT_FALSE(Loaded(RoundManager::kBackViewScene)) << "the load is under way";
    round->UnLoadRound();  // e.g. back to the lobby during the load
    ASSERT_TRUE(StepUntil([&] { return roundScenesBuilt == 1; }, 10)) << "the load is carried to its end";
    ASSERT_TRUE(
        StepUntil([&] { return round->IsUnloadScene() && !Loaded(RoundManager::kBackViewScene); }, 10));
    // The load ran to its end, but was not reported as complete, so nobody waiting for the round
    // takes up a scene that is being removed.
    EXPECT_FALSE(round->IsLoadComplete());

    // An interrupted load must leave the manager ready for another round. The second build shows
    // that the scene is really loaded again.
    round->CreateRound("");
    ASSERT_TRUE(StepUntil([&] { return round->IsLoadComplete(); }));
    EXPECT_EQ(roundScenesBuilt, 2);
}

// The round description is optional for a load. What depends on it answers empty or null, so
// callers have to check.
TEST_F(RoundFixture, ASceneWithoutARoundObjectLoadsWithoutCameraValues) {
    RegisterRoundScene(RoundManager::kBackViewScene, true, false);
    round->CreateRound("");
    ASSERT_TRUE(StepUntil([&] { return round->IsLoadComplete(); }));
    EXPECT_FALSE(round->GetRoundCamPos().has_value());
    EXPECT_EQ(round->GetRoundCamAni(), nullptr);
    EXPECT_EQ(round->GetEntityViewUpdater(), nullptr);
}

// The round-load routine under a client manager with a relay client that goes nowhere.
class RoundLoadFixture : public RoundFixture {
protected:
    ClientManager* manager = nullptr;
    // The detail text of each request to leave the room, in order.
    std::vector<std::string> leaves;
    // Counts how often the in-game camera was set up, which must not happen when the load fails.
    int starts = 0;

    void SetUp() override {
        // The base comes first because it makes the world in which the client manager object is
        // created below.
        RoundFixture::SetUp();
        ClientManager::ResetClient();
        ClientManager::hooks() = ClientManager::Hooks{};
        // Runs after the hooks were replaced, so that the replacement cannot wipe out what it
        // installs. The test's own hooks are set after it.
        SimulationStart::Install();
        ClientManager::hooks().SendNotifyLeaveRoom = [this](float, bool, const std::string& d) {
            leaves.push_back(d);
        };
        SimulationStart::hooks().PID = [this] { return pid; };
        SimulationStart::hooks().SetInGameCamera = [this] { ++starts; };
        manager = engine::GameObject::Create("ClientManager")->AddComponent<ClientManager>();
        manager->FixedRegion("kr");
        ClientManager::Settings().AppSettings.Port = 1;  // nothing listens: the client never connects
        manager->JoinOrCreateRoom();
        ASSERT_NE(ClientManager::Client(), nullptr);
        // With the notice accepted beforehand, a failure in the cases can come only from the
        // scene, its map or the settings assets.
        ASSERT_TRUE(round->ReadyToStart(ReadyNotice()));
    }
    void TearDown() override {
        // Dropped before the base destroys the world that holds the object. The relay client is
        // static and is reset last.
        manager = nullptr;
        ClientManager::hooks() = ClientManager::Hooks{};
        RoundFixture::TearDown();
        ClientManager::ResetClient();
    }
};

// Every way in which the round cannot be made ready has to end in a single request to leave, with
// no session and no camera. A load that merely hangs is ended by the time limit.
TEST_F(RoundLoadFixture, AMissingRoundSceneOrMapLeavesWithLoadRoundFailed) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        float seconds;
        const char* detail;
    };
    // Neither completes nor makes progress beyond one half, so nothing but the time limit can end
    // the wait.
    struct NeverLoads : IRoundSceneLoader {
        void LoadAsync(const std::string&, LightList&, const std::string&) override {}
        bool IsLoadComplete() override { return false; }
        void Clear() override {}
        [[nodiscard]] float GetProgress() const override { return 0.5f; }
        [[nodiscard]] bool IsSceneLoading(const std::string&) const override { return true; }
        void CreateSubMapData() override {}
    };
    // The order matters: the first case needs the scene name to be unregistered, and the later
    // ones register it within the same world.
    const std::vector<Case> cases = {
        {"no scene of that name", [] {}, 1, "LoadRoundFailed"},
        {"a scene without its map", [this] { RegisterRoundScene(RoundManager::kBackViewScene, false); }, 1,
         "LoadRoundFailed"},
        {"a load that never completes", [this] { round->SetLoader(std::make_unique<NeverLoads>()); },
         SimulationStart::kLoadRoundTimeLimit + 1, "LoadRoundFailed"},
        {"a missing settings asset",
         [this] {
             RegisterRoundScene(RoundManager::kBackViewScene);
             SimulationStart::assets().InGameItemData = nullptr;
         },
         1, "FailedReadytoStart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leaves.clear();
        // Each case starts with a real loader, so the one that never loads does not stay in place
        // for the case after it.
        round->SetLoader(std::make_unique<RoundSceneLoader>());
        c.prepare();
        manager->StartQuantumGame();
        // The case is picked by its name, so renaming it in the table means renaming it here too.
        // The routine runs to one second before the limit, then for c.seconds more, which carries
        // it well past the limit.
        if (std::string(c.name) == "a load that never completes") {
            driver->RunFor(SimulationStart::kLoadRoundTimeLimit - 1);
            EXPECT_TRUE(leaves.empty()) << "still within the limit";
        }
        driver->RunFor(c.seconds);
        ASSERT_EQ(leaves, std::vector<std::string>{c.detail});
        EXPECT_EQ(ClientManager::Session(), nullptr) << "no simulation started";
        EXPECT_EQ(starts, 0);
        // Puts back the source that the settings case removes, so the cases do not depend on each
        // other through it.
        SimulationStart::assets().InGameItemData = [this](std::string_view) { return &items; };
    }
}

// The local test's roster text: bot rooms on the first line and room:monster pairs on the second,
// comments cut, spaces trimmed, malformed entries skipped and every 0 drawn.
TEST(LocalTestRoster, TheSoloTextGivesBotRoomsAndMonsterPairs) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> bots;
        std::vector<std::pair<int, int>> monsters;
    };
    // In the first text the 0 among the bots is drawn as 9, and 0:0 is drawn twice to give 9:9.
    // 5:x is no number, 6 has no monster and 1:2:3 has one part too many, so all three are
    // skipped. Lines end with CR LF: in the last text the bare line feed does not split, which
    // leaves one malformed bot entry and no second line.
    const Case cases[] = {
        {"both lines", "2, 3 ,0 // bots\r\n4:7, 0:0 , 5:x, 6, 1:2:3\r\n", {2, 3, 9}, {{4, 7}, {9, 9}}},
        {"bots only", "\t1,x, ,2\t", {1, 2}, {}},
        {"a commented-out line", "// nothing\r\n 3 : 8 ", {}, {{3, 8}}},
        {"empty", "", {}, {}},
        {"no CRLF between the lines", "1\n2:3", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The draw is passed in, so the test can fix it at 9 instead of having to deal with random
        // rooms.
        const RoundManager::LocalTestRoster roster = RoundManager::ParseTestSoloAI(c.text, [] { return 9; });
        EXPECT_EQ(roster.BotRooms, c.bots);
        EXPECT_EQ(roster.Monsters, c.monsters);
    }
}

// Without the game server: the own player in room 1 with the three default bots, the relay room
// named after the own PID and the client's player maximum; the item hand-off then makes the local
// chests.
TEST_F(RoundFixture, TheLocalTestStartBuildsItsRosterAndRoomWithoutTheGameServer) {
    // No ready notice is read here: the map, the room name and the roster below all come from the
    // local start itself.
    ASSERT_TRUE(round->LocalStartQuantumWorld());
    EXPECT_EQ(round->QuantumRoomID(), "test_db_4");
    EXPECT_EQ(round->CurrMatchMaxUserCount(), CommonDefine::GamePlayerMax);
    EXPECT_EQ(round->MapID(), 1);
    EXPECT_FALSE(round->IsSpectate());
    const auto& entries = round->Roster().Entries();
    ASSERT_EQ(entries.size(), 4u);
    std::vector<std::pair<int64_t, int>> rooms;
    for (const RosterEntry& e : entries)
        rooms.emplace_back(e.PID, e.RoomIndex);
    // Pairs of PID and start room. Bots are numbered from 100 upwards, and two of them share room
    // 3.
    EXPECT_EQ(rooms, (std::vector<std::pair<int64_t, int>>{{4, 1}, {100, 2}, {101, 3}, {102, 3}}));
    EXPECT_EQ(entries[0].Type, Osvek::NetworkCommon::EPlayerType::User);
    EXPECT_EQ(entries[1].Type, Osvek::NetworkCommon::EPlayerType::AI);
}

// The round scene's root objects hide together and come back as each was when the scene loaded;
// the round object shows and hides alone; the effect volume reaches every audio source under the
// roots, inactive ones too; the active scene follows SetActiveRound.
TEST_F(RoundFixture, TheRoundScenesRootObjectsHideAndComeBackAsTheyWereLoaded) {
    engine::SceneManager::Register(RoundManager::kBackViewScene, [](engine::Scene&) {
        engine::GameObject* root = engine::GameObject::Create("Round");
        root->AddComponent<BaseRound>();
        engine::GameObject* speaker = engine::GameObject::Create("Speaker");
        // Makes the speaker a child of the round object, so it is not a root itself and has to be
        // reached through its parent, even though it is inactive.
        speaker->GetTransform()->SetParent(root->GetTransform());
        speaker->AddComponent<engine::AudioSource>();
        speaker->SetActive(false);
        // Inactive from the start. Showing the roots again must not switch it on.
        engine::GameObject::Create("Props")->SetActive(false);
    });
    round->CreateRound("");
    ASSERT_TRUE(StepUntil([&] { return round->IsLoadComplete(); }));
    engine::Scene* scene = engine::SceneManager::GetSceneByName(RoundManager::kBackViewScene);
    ASSERT_NE(scene, nullptr);
    // Searches the roots of this scene only and answers null when none has the name.
    const auto rootNamed = [scene](const std::string& name) -> engine::GameObject* {
        for (engine::GameObject* go : scene->GetRootGameObjects())
            if (go->Name() == name) return go;
        return nullptr;
    };
    engine::GameObject* base = rootNamed("Round");
    engine::GameObject* props = rootNamed("Props");
    ASSERT_TRUE(base && props);

    round->SetVisbleRoundObject(false);
    EXPECT_FALSE(round->IsVisibleRoundObject());
    EXPECT_FALSE(base->ActiveSelf());
    round->SetVisbleRoundObject(true);
    EXPECT_TRUE(base->ActiveSelf());
    EXPECT_FALSE(props->ActiveSelf()) << "it was inactive when the scene loaded";

    round->SetVisibleBaseRound(false);
    EXPECT_FALSE(base->ActiveSelf());
    // Preparing the scene for reuse brings the round object back after it was hidden on its own.
    round->CreateRecycleScene();
    EXPECT_TRUE(base->ActiveSelf());

    // The argument true includes inactive objects, without which the speaker would not be found.
    auto* source = base->GetComponentsInChildren<engine::AudioSource>(true).at(0);
    round->SetEffectVolume();
    EXPECT_FLOAT_EQ(source->volume(), 1) << "no audio manager, no change";
    RoundManager::hooks().EffectVolume = [] { return 0.25f; };
    round->SetEffectVolume();
    EXPECT_FLOAT_EQ(source->volume(), 0.25f);

    // The first call makes Main the active scene and the second the round scene. Both stay loaded.
    round->SetActiveRound(true, false);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->Name(), "Main");
    round->SetActiveRound(false, true);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->Name(), RoundManager::kBackViewScene);
}

// A result stage as the result scene carries it: three places, two camera poses and a left anchor.
class ResultStage final : public engine::Behaviour, public IRoundResultStage {
public:
    // A place's position in this list is its index in GetResultCell, so the order of adding
    // counts.
    std::vector<engine::Behaviour*> Cells;
    engine::Transform* Phone = nullptr;
    engine::Transform* Desktop = nullptr;
    engine::Vector3 Left{-3, 1, 0};

    // The range is checked before the cast, because a negative index would turn into a huge
    // unsigned one. With three places, -1 and 3 answer null.
    engine::Behaviour* GetResultCell(int index) const override {
        return index >= 0 && index < static_cast<int>(Cells.size()) ? Cells[static_cast<std::size_t>(index)]
                                                                    : nullptr;
    }
    // Writes all three outputs whichever pose is asked for. The angles differ, 30 and 27, so a
    // mix-up of the two poses shows in the number as well as in the pointer.
    engine::Transform* GetRoundResultCamPos(bool isMobile, float& fov, engine::Vector3& left,
                                            engine::Vector3& right) const override {
        fov = isMobile ? 30.0f : 27.0f;
        left = Left;
        right = engine::Vector3{};
        return isMobile ? Phone : Desktop;
    }
};

// A scene of `name` whose first root object is a round description and whose second carries the
// result stage, with its places as children.
void RegisterSceneWithStage(const std::string& name) {
    engine::SceneManager::Register(name, [](engine::Scene&) {
        // The camera position is set so that a result scene wrongly read as a round would give
        // one, and the test would notice.
        engine::GameObject::Create("Round")->AddComponent<BaseRound>()->CameraPos = engine::Vector3(0, 9, 0);
        engine::GameObject* root = engine::GameObject::Create("Stage");
        auto* stage = root->AddComponent<ResultStage>();
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* cell = engine::GameObject::Create("Cell" + std::to_string(i));
            cell->GetTransform()->SetParent(root->GetTransform());
            stage->Cells.push_back(cell->AddComponent<engine::Behaviour>());
        }
        stage->Phone = engine::GameObject::Create("Phone")->GetTransform();
        stage->Desktop = engine::GameObject::Create("Desktop")->GetTransform();
        engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
    });
}

// The result scene loads after the round is unloaded, becomes the active scene with its lights on,
// makes no entity view updater and takes no round description; the result-stage calls reach its
// stage, and answer none (with a zero pose) without one: before any load, after a round scene that
// carries a stage, and after the unload.
TEST_F(RoundFixture, TheResultSceneLoadsAfterTheRoundAndItsStageAnswersTheResultCalls) {
    // Both names get the same content, so any difference in the answers comes from the way the
    // scene was loaded and not from what is in it.
    RegisterSceneWithStage(RoundManager::kResultScene);
    RegisterSceneWithStage(RoundManager::kBackViewScene);
    // Without this template the round would have no updater either, and its absence in the result
    // scene would prove nothing.
    engine::Resources::Register(RoundManager::kEntityViewUpdaterTemplate,
                                [](engine::GameObject& root) { root.AddComponent<EntityViewUpdater>(); });
    const auto answersNone = [this](const char* when) {
        SCOPED_TRACE(when);
        for (const int index : {-1, 0, 2, 3})
            EXPECT_EQ(round->GetResultCell(index), nullptr) << index;
        // Filled with odd values beforehand, so the zeros expected below must have been written by
        // the call and cannot be left over from the start.
        float fov = 99;
        engine::Vector3 left{9, 9, 9}, right{9, 9, 9};
        EXPECT_EQ(round->GetRoundResultCamPos(true, fov, left, right), nullptr);
        EXPECT_FLOAT_EQ(fov, 0);
        EXPECT_EQ(left, engine::Vector3{});
        EXPECT_EQ(right, engine::Vector3{});
    };
    answersNone("before any load");

    round->CreateRound("");
    ASSERT_TRUE(StepUntil([&] { return round->IsLoadComplete(); }));
    ASSERT_NE(round->GetEntityViewUpdater(), nullptr);
    answersNone("a round scene's stage is not the result stage");

    round->CreateRoundResult();
    // The change shows before any frame runs, so a caller cannot mistake the finished round load
    // for that of the result scene.
    EXPECT_FALSE(round->IsLoadComplete());
    EXPECT_EQ(round->GetEntityViewUpdater(), nullptr) << "the round's updater goes with the round";
    ASSERT_TRUE(StepUntil([&] { return round->IsLoadComplete(); }));
    EXPECT_FALSE(Loaded(RoundManager::kBackViewScene)) << "the round was unloaded first";
    // The result scene becomes active by itself when it is loaded. No ReadyRound call is needed,
    // unlike for a round.
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->Name(), RoundManager::kResultScene);
    // One light, not two: the round's light left the list together with its scene.
    ASSERT_EQ(round->Lights().size(), 1u);
    EXPECT_TRUE(round->Lights()[0]->GetGameObject()->ActiveSelf());
    EXPECT_EQ(round->GetEntityViewUpdater(), nullptr);
    EXPECT_EQ(engine::World::Current().FindObjectOfType<EntityViewUpdater>(), nullptr);
    EXPECT_FALSE(round->GetRoundCamPos().has_value()) << "a result scene has no round description";

    // The stage is reached through its interface. The cast gives the test the stage's own places
    // and poses to compare with.
    const auto* stage = dynamic_cast<const ResultStage*>(round->RoundResult());
    ASSERT_NE(stage, nullptr);
    struct CellCase {
        int index;
        engine::Behaviour* cell;
    };
    for (const CellCase& c : {CellCase{-1, nullptr}, CellCase{0, stage->Cells[0]},
                              CellCase{2, stage->Cells[2]}, CellCase{3, nullptr}})
        EXPECT_EQ(round->GetResultCell(c.index), c.cell) << c.index;
    struct PoseCase {
        bool isMobile;
        engine::Transform* pose;
        float fov;
    };
    for (const PoseCase& c : {PoseCase{true, stage->Phone, 30}, PoseCase{false, stage->Desktop, 27}}) {
        float fov = 0;
        // The right anchor starts at 9 and must come back as zero, while the left one must be the
        // stage's own, which shows that both are passed through.
        engine::Vector3 left, right{9, 9, 9};
        EXPECT_EQ(round->GetRoundResultCamPos(c.isMobile, fov, left, right), c.pose) << c.isMobile;
        EXPECT_FLOAT_EQ(fov, c.fov);
        EXPECT_EQ(left, engine::Vector3(-3, 1, 0));
        EXPECT_EQ(right, engine::Vector3{});
    }

    round->UnLoadRound();
    // Asked before the scene is gone: the stage is let go with the unload request, so no call can
    // reach an object about to be destroyed.
    answersNone("after the unload");
    ASSERT_TRUE(StepUntil([&] { return round->IsUnloadScene() && !Loaded(RoundManager::kResultScene); }, 10));
}

// A result scene without a stage loads and answers none; one that cannot be found leaves the load
// failed.
TEST_F(RoundFixture, AResultSceneWithoutAStageAnswersNoneAndAMissingOneFailsItsLoad) {
    struct Case {
        const char* name;
        bool registered;
        bool loaded;
    };
    for (const Case& c :
         {Case{"a scene without a stage", true, true}, Case{"no scene of that name", false, false}}) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so the result scene registered in the first case is unknown
        // in the second.
        NewClient(4);
        // Registered without a simulation map. Unlike the round-load routine, the result scene
        // loads without one.
        if (c.registered) RegisterRoundScene(RoundManager::kResultScene, false);
        round->CreateRoundResult();
        // Either outcome ends the wait, so a failed load is seen at once instead of running out
        // the frames.
        ASSERT_TRUE(StepUntil([&] { return round->IsLoadComplete() || round->IsLoadFailed(); }));
        EXPECT_EQ(round->IsLoadComplete(), c.loaded);
        EXPECT_EQ(round->RoundResult(), nullptr);
        EXPECT_EQ(round->GetResultCell(0), nullptr);
        float fov = 1;
        engine::Vector3 left, right;
        EXPECT_EQ(round->GetRoundResultCamPos(false, fov, left, right), nullptr);
    }
}

// The draw-call flag is kept as given and goes with the next unload's reset.
TEST_F(RoundFixture, TheDrawCallFlagIsKeptUntilTheUnloadResetsIt) {
    RegisterRoundScene(RoundManager::kBackViewScene);
    round->CreateRound("");
    ASSERT_TRUE(StepUntil([&] { return round->IsLoadComplete(); }));
    EXPECT_FALSE(round->IsUpdateUIDrawCall());
    // The flag is set while the round is loaded, so that the unload below has something to reset.
    round->UpdateUIDrawcallObjs(RoundManager::kBackViewScene, true);
    EXPECT_TRUE(round->IsUpdateUIDrawCall());
    round->UnLoadRound();
    EXPECT_TRUE(round->IsUpdateUIDrawCall()) << "until the unload is done";
    ASSERT_TRUE(
        StepUntil([&] { return round->IsUnloadScene() && !Loaded(RoundManager::kBackViewScene); }, 10));
    EXPECT_FALSE(round->IsUpdateUIDrawCall());
    // A false flag is kept as given too. It is passed here with the main scene's name after the
    // round has gone.
    round->UpdateUIDrawcallObjs(RoundManager::kMainScene, false);
    EXPECT_FALSE(round->IsUpdateUIDrawCall());
}

}  // namespace
}  // namespace client
