// The roster from a ready notice that the local game server's match builder made and that crossed
// the wire's byte image: counts, names, skill levels and item slots as a table of cases; one hidden
// model per participant; spectating; the own view; removals in the ready and in-game phases; and a
// second preparation that reuses the models.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "client/content/DataManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "net/engine/CBinaryConverter.h"
#include "net/engine/CPreparedType.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/protocol/GameProtocolAssembly.h"
#include "servers/game/CGameContent.h"
#include "servers/game/CMatchBuilder.h"
#include "tests/client/presentation/ModelFixture.h"

namespace client::model_test {
namespace {

namespace proto = Osvek::NetworkCommon;
using proto::EPlayerType;
using proto::GS2CProtocolData::NotifyReadyToStart;

// Checks the player manager's roster, models and views against a match the game server's own
// builder produced. The notice is built from fixed accounts and a fixed seed, serialised and
// decoded again, so the manager sees what a client would receive. The fixture loads the tables,
// installs recording fakes for assets and neighbours, creates the managers and logs in as ana.
// Each test may then alter the notice or the own PID before calling Build(), which fills the
// roster and prepares the models. Most of the state involved is process-wide, so teardown puts it
// back.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The registry is made once per process by the static initialiser, however many tests call this.
// The assembly is static as well, so it lives as long as the registry. A failed assertion leaves
// only this function, not its caller.
void InitializeProtocolRegistry() {
    static const auto registry = [] {
        using namespace VRAX::Engine::NetworkCommon;
        static const CProtocolAssembly game{"Osvek.NetworkCommon", proto::GameProtocolClasses(), {}};
        return CProtocolMethodManager::Create(game);
    }();
    ASSERT_TRUE(registry);
}

constexpr std::int64_t kAna = 100001, kNoName = 100002, kCid = 100003;

// The notice of map 2 (a 5 x 5 grid with four monster rooms) for three accounts and two bots, built by the
// game server's own code, as it arrives: its byte image decoded.
NotifyReadyToStart RecordedReadyNotice() {
    // The converter works on registered protocol types, so the registry has to be ready before the
    // round trip below.
    InitializeProtocolRegistry();
    // Loaded on first use and shared by all tests; the builder made on each call works from this
    // one copy.
    static const servers::game::CGameContent content =
        servers::game::CGameContent::Load(std::filesystem::path(GAME_SOURCE_DIR) / "data/content");
    // A fixed seed makes the builder's random choices the same on every run.
    lockstep::RNGSession random(20260101);
    servers::game::CMatchBuilder builder(content, random);
    servers::game::CMatchRequest request;
    // With a single usable map the builder has nothing to choose, which fixes the number of
    // monsters the tests expect.
    request.UsableMapIDs = {2};
    request.MatchGroup = content.MatchGroupFor(0);
    // Fills in only PID and nickname. An account left like this has no skill, parts or items,
    // which is how the fallbacks get tested.
    const auto account = [](std::int64_t pid, std::string name) {
        servers::game::CAccount a;
        a.PID = pid;
        a.Nickname = std::move(name);
        return a;
    };
    servers::game::CAccount ana = account(kAna, "ana");
    // The level 2 given here is what the roster must later report as ana's skill level.
    ana.Skills.push_back({3, 2, true});
    ana.Parts.push_back({proto::ECustomizeType::Hair, proto::ECustomizeSlot::Character, 1002});
    request.Players = {ana, account(kNoName, ""), account(kCid, "cid")};
    request.BotCount = 2;
    request.NpcPIDBase = servers::game::CMatchBuilder::NpcPIDStart;
    const NotifyReadyToStart built = builder.Build(request, 2);
    const std::vector<std::uint8_t> bytes = VRAX::Engine::NetworkCommon::CBinaryConverter::Serialize(built);
    auto decoded = VRAX::Engine::NetworkCommon::CBinaryConverter::Deserialize(
        bytes, VRAX::Engine::NetworkCommon::CPreparedType::Prepare<NotifyReadyToStart>());
    // The cast relies on the type prepared just above. The notice is returned as a copy because
    // the decoded object is released when the function ends.
    return *static_cast<NotifyReadyToStart*>(decoded.get());
}

class PlayerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataManager& data = DataManager::Instance();
        data.Clear();
        data.SetLocalClientSource(nullptr);
        data.SetLoadDataHook(nullptr);
        // A missing archive arrives here as empty bytes inside a filled optional, not as an empty
        // optional.
        data.SetTableBytesSource([] { return std::optional(ReadFile(GAME_REFS_ARCHIVE)); });
        ASSERT_TRUE(data.Load());
        CharacterTemplates::Register();
        // Both fakes are members handed over by address, so TearDown withdraws them before they
        // are destroyed.
        ModelAssets::Set(&assets);
        CharacterNeighbours::Set(&neighbours);
        round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        phases = engine::GameObject::Create("PhaseManager")->AddComponent<PhaseManager>();
        game = engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
        manager = engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
        // This PID decides which participant is the local player; a test that wants another one
        // must change it before Build().
        AccountManager::Instance()->PID = kAna;
        // Built afresh for each test, so changes a test makes to it do not reach the next.
        notice = RecordedReadyNotice();
    }
    void TearDown() override {
        ModelAssets::Set(nullptr);
        CharacterNeighbours::Set(nullptr);
        // The hooks are static, and one test installs a callback that refers to a local variable
        // of its own; it must not stay behind after that test.
        GamePlayManager::hooks() = {};
        AccountManager::Instance()->PID = 0;
    }
    // The order matters: the roster has to be filled before the preparation, which makes models
    // for the participants it finds there.
    void Build() {
        manager->AddRoomPlayers(notice.PlayerInfos, notice.AIPlayerInfos, notice.AIMonsterInfos);
        manager->SetInGameInfo();
    }
    // Lists the item id in each slot type from 1 to 6, with 0 for an empty slot. A sword 100 in
    // slot 1 and nothing else gives {100, 0, 0, 0, 0, 0}.
    static std::vector<int> Slots(const ClientPlayerInfo& info) {
        std::vector<int> ids;
        for (int type = 1; type <= 6; ++type) {
            const IngameItemRow row = info.GetIngameItemRef(type);
            ids.push_back(row ? row->ID : 0);
        }
        return ids;
    }

    // Declared first and so destroyed last of the members, after TearDown has already withdrawn
    // the pointers to the fakes.
    engine::HeadlessDriver driver;
    FakeModelAssets assets;
    RecordingNeighbours neighbours;
    RoundManager* round = nullptr;
    PhaseManager* phases = nullptr;
    GamePlayManager* game = nullptr;
    PlayerManager* manager = nullptr;
    NotifyReadyToStart notice;
};

TEST_F(PlayerManagerTest, RosterCountsAndOneHiddenModelPerParticipant) {
    // The notice is checked before the roster, so a change in the builder is not mistaken for a
    // fault in the manager.
    ASSERT_EQ(notice.PlayerInfos.size(), 3u);
    ASSERT_EQ(notice.AIPlayerInfos.size(), 2u);
    ASSERT_EQ(notice.AIMonsterInfos.size(), 4u);
    Build();
    // Monsters do not count towards the room's users: 3 users and 2 bots make 5, and the 4
    // monsters bring the participants to 9.
    EXPECT_EQ(manager->RoomMaxUser(), 5);
    EXPECT_EQ(manager->PlayerInfoCount(), 9);
    EXPECT_EQ(manager->GetPlayers(EPlayerType::User)->size(), 3u);
    EXPECT_EQ(manager->GetPlayers(EPlayerType::AI)->size(), 2u);
    EXPECT_EQ(manager->GetPlayers(EPlayerType::Monster)->size(), 4u);
    // The round state reads the same roster.
    const IPlayerRoster& roster = *manager;
    EXPECT_EQ(roster.PlayerInfoCount(), 9);
    EXPECT_EQ(roster.GetPlayers(EPlayerType::Monster).size(), 4u);
    // The roster entry and the player info must agree on the starting room.
    EXPECT_EQ(roster.GetPlayerInfo(kCid)->RoomIndex, manager->GetPlayerInfo(kCid)->StartRoomID());
    EXPECT_EQ(manager->ModelCount(), 9u);
    for (const auto& info : *manager->ListRoomPlayer()) {
        RunPlayerModel* model = manager->GetRunPlayerModel(info->PID());
        ASSERT_NE(model, nullptr) << info->PID();
        EXPECT_FALSE(model->_activeSelf());
        // Models stay parented to the manager until they are given a view to follow.
        EXPECT_EQ(model->_transform()->Parent(), manager->TransSelf());
        EXPECT_EQ(model->GetGameObject()->Name(), "PlayerModel");
        EXPECT_EQ(model->PID(), info->PID());
    }
    EXPECT_FALSE(round->IsSpectate());
    // Users and bots without parts wear the start part (1001, "BaseBody_01"); ana wears her hair.
    const auto& ana = dynamic_cast<const ClientUserPlayerInfo&>(*manager->GetPlayerInfo(kAna));
    EXPECT_EQ(ana.arrCustomizePartsID, (std::vector<std::int32_t>{1002}));
    int wearingBody = 0;
    // Tells whether a participant should ask for the base body: with no parts at all the start
    // part is used, otherwise part 1001 must be among them. Entries may be empty, hence the check
    // before reading.
    const auto wears = [&](const auto& parts) {
        if (parts.empty()) return true;
        return std::any_of(parts.begin(), parts.end(), [](const auto& p) { return p && p->PartsID == 1001; });
    };
    for (const auto& p : notice.PlayerInfos)
        wearingBody += wears(p->InGameCustomizePartsInfos) ? 1 : 0;
    for (const auto& b : notice.AIPlayerInfos)
        wearingBody += wears(b->InGameCustomizePartsInfos) ? 1 : 0;
    // Two users were given no parts, so two is the least possible; the bots add to it according to
    // what the builder gave them. This keeps the next comparison from passing at zero.
    EXPECT_GE(wearingBody, 2);
    EXPECT_EQ(assets.RequestCount("T:BaseBody_01"), wearingBody);
}

TEST_F(PlayerManagerTest, NamesSkillLevelsAndItemSlots) {
    // Items as the server may send them: a later item of a type replaces the earlier, rows of type
    // 0 fill nothing, and a record without items gets the start item.
    notice.PlayerInfos[1]->InGameItemInfos = {proto::CInGameItemInfo{50, 101, 1},
                                              proto::CInGameItemInfo{51, 106, 1},
                                              proto::CInGameItemInfo{52, 105, 1}, std::nullopt};
    // An emptied list must lead to the start item 100, so this user ends with {100, 0, 0, 0, 0,
    // 0}.
    notice.PlayerInfos[2]->InGameItemInfos.clear();
    Build();
    // PIDs of bots and monsters are assigned by the builder, so they are read from the notice and
    // not written as constants.
    const std::int64_t bot = notice.AIPlayerInfos[0]->PID;
    const std::int64_t monster = notice.AIMonsterInfos[0]->PID;
    struct Case {
        std::int64_t pid;
        std::string name;
        int skillLevel;
        bool hasSkill;
        std::vector<int> slots;
        EPlayerType type;
    };
    // An empty name falls back to the PID as text, "100002" for the second user. Users without a
    // skill still report level 1, while a monster reports 0.
    const std::vector<Case> cases{
        {kAna, "ana", 2, true, {100, 0, 0, 0, 0, 0}, EPlayerType::User},
        {kNoName, std::to_string(kNoName), 1, false, {106, 101, 0, 0, 0, 0}, EPlayerType::User},
        {kCid, "cid", 1, false, {100, 0, 0, 0, 0, 0}, EPlayerType::User},
        {bot,
         notice.AIPlayerInfos[0]->Name.empty() ? std::to_string(bot) : notice.AIPlayerInfos[0]->Name,
         1,
         true,
         {100, 0, 0, 0, 0, 0},
         EPlayerType::AI},
        {monster, notice.AIMonsterInfos[0]->Name, 0, false, {0, 0, 0, 0, 0, 0}, EPlayerType::Monster},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        const ClientPlayerInfo* info = manager->GetPlayerInfo(c.pid);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->NickName(), c.name);
        EXPECT_EQ(info->SkillLevel(), c.skillLevel);
        EXPECT_EQ(info->SkillInfo().has_value(), c.hasSkill);
        EXPECT_EQ(Slots(*info), c.slots);
        EXPECT_EQ(info->PlayerType(), c.type);
        EXPECT_TRUE(info->IsValid());
    }
    EXPECT_EQ(manager->GetPlayerInfo(kAna)->GetInGameItemByID(100)->Type, 1);
    // Slot types run from 1 to 6, so 0 and 7 are the nearest values outside; both answer null.
    EXPECT_EQ(manager->GetPlayerInfo(kAna)->GetIngameItemRef(0), nullptr);
    EXPECT_EQ(manager->GetPlayerInfo(kAna)->GetIngameItemRef(7), nullptr);
    // The value 50 is the first field of the record for item 101 above, so the equipped entry
    // still refers to the record the server sent.
    EXPECT_EQ(
        manager->GetPlayerInfo(kNoName)->GetEquipIngameItemInfo(CommonDefine::IngameItemType::LHand)->Index,
        50);
    // A monster's slots are all empty, yet the items it will drop are kept in its item list.
    EXPECT_EQ(manager->GetPlayerInfo(monster)->GetPlayerItemInfo()->size(),
              notice.AIMonsterInfos[0]->DropItemInfos.size());
    // A user without a skill gets a record with id 0, whereas an unknown PID on the next line
    // gives null.
    EXPECT_EQ(manager->GetSkillInfo(kCid).SkillID, 0);
    EXPECT_EQ(manager->GetPlayerInfo(424242), nullptr);
    // The base kind answers with its defaults.
    const ClientPlayerInfo base;
    EXPECT_EQ(base.PID(), 0);
    EXPECT_EQ(base.SkillLevel(), 0);
    EXPECT_FALSE(base.IsValid());
}

TEST_F(PlayerManagerTest, SpectatorFollowsTheFirstViewThatRegisters) {
    AccountManager::Instance()->PID = 5;  // not in the match
    Build();
    EXPECT_TRUE(round->IsSpectate());
    FakeView* first = engine::GameObject::Create("A")->AddComponent<FakeView>();
    FakeView* second = engine::GameObject::Create("B")->AddComponent<FakeView>();
    manager->AddRunPlayer(first);
    manager->AddRunPlayer(second);
    // Registering the same view again must neither add it to the list nor move the camera, so one
    // target and two views remain.
    manager->AddRunPlayer(first);
    EXPECT_EQ(neighbours.cameraTargets, (std::vector<RunPlayerBase*>{first}));
    EXPECT_EQ(manager->ListPlayers().size(), 2u);
}

TEST_F(PlayerManagerTest, OwnViewIsNoneUntilTheLocalPlayerIsSet) {
    Build();
    FakeView* own = engine::GameObject::Create("Own")->AddComponent<FakeView>();
    own->pid = kAna;
    own->entity = {4, 1};
    FakeView* other = engine::GameObject::Create("Other")->AddComponent<FakeView>();
    other->pid = kCid;
    other->entity = {5, 1};
    manager->AddRunPlayer(own);
    manager->AddRunPlayer(other);
    // The own view is already registered here, but lookup by PID holds it back until
    // SetLocalPlayer(); other players are found at once.
    EXPECT_EQ(manager->GetRunPlayer(kAna), nullptr);
    EXPECT_EQ(manager->GetRunPlayer(kCid), other);
    EXPECT_EQ(manager->GetRunPlayer(lockstep::EntityRef{5, 1}), other);
    EXPECT_EQ(manager->GetRunPlayer(lockstep::EntityRef::None), nullptr);
    EXPECT_EQ(manager->LocalPlayerEntity(), lockstep::EntityRef::None);
    manager->SetLocalPlayer(own);
    EXPECT_EQ(manager->GetRunPlayer(kAna), own);
    EXPECT_EQ(manager->LocalPlayerEntity(), (lockstep::EntityRef{4, 1}));
    EXPECT_TRUE(manager->IsLocalPlayerActive());
    // Counts the registered views still in play, so it drops from 2 to 1 when the other one fails.
    EXPECT_EQ(manager->RoomCurrUser(), 2);
    other->state = sim::QAgentState::Failed;
    EXPECT_EQ(manager->RoomCurrUser(), 1);
    // The overload taking a number stores the player index and is separate from the view set
    // above.
    manager->SetLocalPlayer(2);
    EXPECT_EQ(manager->LocalPlayer(), 2);
    // A destroyed entity takes its view and model along.
    manager->RemoveInGamePlayer(kAna);
    // Removing the own player must also clear the local view, or the manager would keep pointing
    // at it.
    EXPECT_EQ(manager->GetLocalPlayer(), nullptr);
    EXPECT_EQ(manager->GetRunPlayerModel(kAna), nullptr);
    EXPECT_EQ(manager->ListPlayers().size(), 1u);
}

TEST_F(PlayerManagerTest, RemoveRoomPlayerSendsTheCommandOnlyInGame) {
    std::vector<std::int64_t> removed;
    // The manager asks for the own PID once per remove command it builds.
    GamePlayManager::hooks().PID = [&removed] {
        // The value pushed does not matter; the length of the list counts the commands.
        removed.push_back(0);
        return kAna;
    };
    Build();
    phases->ChangePhase(PhaseManager::Phase::InGameReady, false, false, false, 0);
    manager->RemoveRoomPlayer(kCid);
    EXPECT_EQ(manager->PlayerInfoCount(), 8);
    EXPECT_EQ(manager->GetPlayerInfo(kCid), nullptr);
    // The hook was installed before Build(), so this also shows that building the roster sends no
    // command.
    EXPECT_TRUE(removed.empty());
    phases->ChangePhase(PhaseManager::Phase::InGame, false, false, false, 0);
    manager->RemoveRoomPlayer(kNoName);
    EXPECT_EQ(manager->PlayerInfoCount(), 7);
    // The roster shrinks in both phases, 9 to 8 to 7, but only the second removal produces a
    // command.
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(manager->Entries().size(), 7u);
}

TEST_F(PlayerManagerTest, SecondPreparationReusesTheModels) {
    Build();
    RunPlayerModel* before = manager->GetRunPlayerModel(kCid);
    FakeView* view = engine::GameObject::Create("View")->AddComponent<FakeView>();
    // The model gets a target and is made visible first, so that the preparation below has
    // something to undo.
    before->SetPlayerInfo(kCid, view->_transform(), {9, 1});
    before->SetActive(true);
    manager->AddRunPlayer(view);
    // Taken after the first preparation; an equal count later proves that no asset was asked for a
    // second time.
    const std::size_t requests = assets.requests.size();
    // Removes the own player, so the second preparation runs without ana and has to switch to
    // spectating.
    manager->RemoveRoomPlayer(kAna);
    manager->SetInGameInfo();
    EXPECT_EQ(assets.requests.size(), requests);  // nothing made again
    EXPECT_EQ(manager->GetRunPlayerModel(kCid), before);
    EXPECT_FALSE(before->_activeSelf());
    EXPECT_EQ(before->Target(), nullptr);
    EXPECT_TRUE(manager->ListPlayers().empty());
    // A PID that left the roster keeps its model.
    EXPECT_NE(manager->GetRunPlayerModel(kAna), nullptr);
    EXPECT_TRUE(round->IsSpectate());
    manager->Clear();
    EXPECT_EQ(manager->ModelCount(), 0u);
    EXPECT_EQ(manager->PlayerInfoCount(), 0);
    // After Clear() there is no list at all for a type, which differs from an empty list.
    EXPECT_FALSE(manager->GetPlayers(EPlayerType::User).has_value());
}

TEST_F(PlayerManagerTest, ParticipantWithoutRosterEntryGetsNoModel) {
    Build();
    // Despite its name the call adds nothing for a PID missing from the roster: it returns null
    // and the model count stays at 9.
    EXPECT_EQ(manager->GetorAddRunPlayerModel(777), nullptr);
    EXPECT_EQ(manager->ModelCount(), 9u);
}

}  // namespace
}  // namespace client::model_test
