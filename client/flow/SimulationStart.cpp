/*
 * Builds the input of a match's simulation and drives its launch as a coroutine. Install hands the
 * entry points to the relay connection and the simulation callbacks as hooks. LoadRoundCoroutine
 * fixes the view, creates the round, polls until it is loaded and then starts the simulation.
 * FillSettings gathers roster, room and item data through the helpers and writes them into the two
 * settings assets. The view flag on the RoundManager links these steps: it must be set before the
 * round is created and before FillSettings picks an asset by it.
 */
#include "client/flow/SimulationStart.h"

#include "client/flow/FlowHooks.h"

#include <algorithm>
#include <cmath>

#include "client/content/CommonDefine.h"
#include "client/content/DataManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/CustomQunantumCallbacks.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/RoundManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace client {

SimulationStart::Hooks& SimulationStart::hooks() noexcept {
    return FlowHooks::Current().Start;
}

using Osvek::NetworkCommon::CInGameChestInfo;
using Osvek::NetworkCommon::CInGameItemInfo;
using Osvek::NetworkCommon::EPlayerType;

namespace {

// Yields 0 while no PID hook is set; GetOwnPlayer then looks up 0 in the roster.
int64_t OwnPID() {
    return SimulationStart::hooks().PID ? SimulationStart::hooks().PID() : 0;
}

sim::RestrictionData Restriction(const Osvek::NetworkCommon::CRestrictionGroupData& row) {
    sim::RestrictionData r{};
    r.DoTDamageAmount = row.DoTDamageAmount;
    r.DoTIntervalMS = row.DoTIntervalMS;
    r.RestrictionIntervalTimeMS = row.RestrictionIntervalTimeMS;
    r.RestrictionStartTimeMS = row.RestrictionStartTimeMS;
    r.SafeAreaStartRadius = row.SafeAreaStartRadius;
    return r;
}

// The bots of the roster, then its monsters, as the simulation spawns them.
std::vector<sim::AIData> Agents(const IPlayerRoster& roster, const sim::GamePlaySettings& settings) {
    // Bots go in first and monsters after them, so the list order follows the roster within each
    // kind. The settings are read here as they stand before FillSettings passes them to
    // SetGamePlaySetting.
    const DataManager& data = DataManager::Instance();
    std::vector<sim::AIData> list;
    for (const RosterEntry* bot : roster.GetPlayers(EPlayerType::AI)) {
        sim::AIData ai;
        ai.PID = bot->PID;
        // A bot without a skill passes null to the lookup. The result must be stored before HP is
        // set, because the start HP is computed from it.
        ai.skillInfo = data.GetQuantumSkillInfo(bot->Skill ? &*bot->Skill : nullptr);
        ai.RoomStartIndex = bot->RoomIndex;
        ai.AITypeID = bot->AITypeID;
        ai.HP = data.GetPlayerStartHP(ai.skillInfo);
        ai.AgentType = sim::QAgentType::AI;
        ai.DefaultDefenseRange = settings.DefenseRange;
        list.push_back(ai);
    }
    for (const RosterEntry* monster : roster.GetPlayers(EPlayerType::Monster)) {
        sim::AIData ai;
        ai.PID = monster->PID;
        ai.RoomStartIndex = monster->RoomIndex;
        ai.AgentType = sim::QAgentType::Monster;
        if (const auto* row = data.GetInGameMonsterData(monster->MonsterID)) {
            ai.DefaultDefenseRange = sim::FP::FromInt(row->DefenseRange);
            ai.HP = row->HP;
            ai.AITypeID = row->AIType;
            ai.ATK = row->ATK;
        } else {
            // A monster with no data row still joins the list: it takes the general defense range,
            // the start HP of a default skill and AI type 1, while ATK keeps the default of
            // AIData.
            ai.DefaultDefenseRange = settings.DefenseRange;
            ai.HP = data.GetPlayerStartHP(sim::SkillInfo{});
            ai.AITypeID = 1;
        }
        list.push_back(ai);
    }
    return list;
}

}  // namespace

bool SimulationStart::ChooseTopView(int64_t matchRoomId) {
    // Every peer of the match shares the room id, so they all choose the same view.
    const char* key = matchRoomId % 2 != 0 ? "PIDEndsOddView" : "PIDEndsEvenView";
    return DataManager::Instance().GetInGameConfig<int32_t>(key) == 0;
}

MatchSettingsInput SimulationStart::GatherInput(const RoundManager& round, int32_t maxPlayerCount,
                                                const sim::GamePlaySettings& settings) {
    const DataManager& data = DataManager::Instance();
    MatchSettingsInput in;
    in.MaxPlayerCount = maxPlayerCount;
    in.IsTopView = round.IsTopView;
    // Captures nothing and asks the DataManager at each call, so the input holds no reference to
    // this function's locals.
    in.InGameConfig = [](const std::string& key) {
        return DataManager::Instance().GetInGameConfig<int32_t>(key);
    };
    if (const auto* rows = data.GetInGameRestrictionGroupData(round.MapID()))
        for (const auto& row : *rows)
            in.Restrictions.push_back(Restriction(row));
    // Null rows are dropped, so a position in RoomGroups need not match the source position;
    // identify a room by its RoomIndex.
    if (const auto groups = data.GetRoomGroupRef(round.RoomGroupID()))
        for (const auto& row : *groups)
            if (row)
                in.RoomGroups.push_back({row->RoomIndex, row->X, row->Y, row->ChestSpawn, row->MonsterSpawn,
                                         row->PlayerSpawn, row->RestrictionStartPoint});
    if (const auto& rooms = round.ListRoomInfos())
        for (const auto& room : *rooms)
            in.Rooms.push_back({room.RoomIndex, room.X, room.Y});
    in.Bots = Agents(round.Roster(), settings);
    in.AITables = data.GetIngameAITypeData();
    return in;
}

std::vector<sim::InGameItemInfo> SimulationStart::SetIngameItemInfo(RoundManager& round) {
    // Must come before the lists below are read, so that anything it changes in the round's drops
    // or chests is picked up.
    if (round.IsLocalClient) round.SetLocalItem();
    std::vector<sim::InGameItemInfo> list;
    const auto& drops = round.ListDropItemInfos();
    if (!drops) return list;
    const DataManager& data = DataManager::Instance();
    // An empty list to bind to when the round has no chests. It has to outlive the reference
    // below, which avoids copying the round's own list.
    const std::vector<CInGameChestInfo> noChests;
    const std::vector<CInGameChestInfo>& chests =
        round.ListInGameChestInfos() ? *round.ListInGameChestInfos() : noChests;
    for (const CInGameItemInfo& drop : *drops) {
        const auto* row = data.GetInGameItemData(drop.ID);
        // A drop without a data row is left out, so the result can be shorter than the drop list.
        // UniqueIndex, not the position, ties a record to its drop.
        if (!row) continue;
        sim::InGameItemInfo info{};
        info.UniqueIndex = drop.Index;
        info.ItemID = drop.ID;
        info.RoomIndex = drop.RoomIndex;
        info.ItemType = static_cast<sim::QInGameItemType>(row->Type);
        info.UserPID = round.Roster().ItemOwner(drop.Index);
        // The link runs from chest to item, so each drop searches the chests for its own index and
        // takes the first match. With no match, the chest fields keep their initial values.
        const auto chest = std::find_if(chests.begin(), chests.end(), [&](const CInGameChestInfo& c) {
            return c.InGameItemInfo && c.InGameItemInfo->Index == drop.Index;
        });
        if (chest != chests.end()) {
            info.ChestIndex = chest->ChestIndex;
            info.ChestID = chest->ID;
        }
        if (const auto effects = VRAX::ReferenceTable::CReferenceManager::Instance().FindRefItemEffectGroup(
                row->ItemEffectGroupID)) {
            auto& places = info.itemEffectGroup.groupArray;
            std::size_t place = 0;
            for (const auto& effect : *effects) {
                // The group array has a fixed number of places: effects beyond it are cut off, and
                // null effects use up no place. With effects A, null, B, A lands in place 0 and B
                // in place 1.
                if (place == places.size()) break;
                if (!effect) continue;
                sim::ItemEffect& e = places[place++];
                e.id = effect->ID;
                e.type = static_cast<decltype(e.type)>(effect->Type);
                // The current values start equal to the base values, so both must be set together.
                e.Value1 = e.CurrItemValue1 = effect->Value1;
                e.Value2 = e.CurrItemValue2 = effect->Value2;
            }
        }
        list.push_back(info);
    }
    return list;
}

bool SimulationStart::FillSettings(int32_t maxPlayerCount) {
    RoundManager* round = RoundManager::Instance();
    if (!round) return false;
    sim::GamePlaySettings* settings =
        assets().GamePlaySettings ? assets().GamePlaySettings(PathGamePlayerSettings(round->IsTopView))
                                  : nullptr;
    sim::InGameItemData* items = assets().InGameItemData ? assets().InGameItemData(kInGameItemData) : nullptr;
    // Both assets are checked before either is written, so a refusal leaves their contents as they
    // were.
    if (!settings || !items) return false;

    const MatchSettingsInput input = GatherInput(*round, maxPlayerCount, *settings);
    if (hooks().SetInGameCameraType) hooks().SetInGameCameraType(MatchSettings::IsCameraLockOn(input));
    MatchSettings::SetGamePlaySetting(*settings, input);
    // Has to follow SetGamePlaySetting, since it hands on the map list from the settings just
    // filled.
    if (hooks().SetRoomMap) hooks().SetRoomMap(settings->ListMapInfo, round->IsTopView);
    // Fixed-point values carry 16 fractional bits, so a raw value of 98304 becomes 98304 / 65536 =
    // 1.5.
    CommonDefine::AttackCoolTime = static_cast<float>(settings->DefenseCoolTime.RawValue) / 65536.0f;

    const float chestOpen = DataManager::Instance().GetInGameConfig<float>("IngameChestOpenTime");
    // The reverse conversion, cut toward zero: 1.3 * 65536 is about 85196.8 and is stored as raw
    // 85196.
    items->ItemBoxOpenDelayTime = sim::FP::FromRaw(static_cast<int64_t>(std::trunc(chestOpen * 65536.0f)));
    items->ListInGameItemData = SetIngameItemInfo(*round);
    return true;
}

engine::Routine SimulationStart::LoadRoundCoroutine() {
    ClientManager* client = ClientManager::Instance();
    RoundManager* round = RoundManager::Instance();
    // Leaves without reporting anything, as there may be no client to report through. Failures
    // further down go through ExitQuantum instead. Both pointers are kept across the waits below,
    // so the managers must live as long as the routine uses them.
    if (!ClientManager::Client() || !client || !round) co_return;
    client->EventActive();
    round->IsTopView = ChooseTopView(round->MatchRoomID());
    round->CreateRound(std::string());
    co_await engine::NextFrame();

    // Real time, counted from the frame after CreateRound: started at 100, the wait ends at 130.
    // Completion is tested before the deadline, so a round found loaded on a late frame is still
    // accepted.
    const double deadline = engine::Time::PreciseRealtime() + kLoadRoundTimeLimit;
    const auto failed = [client](ClientLeaveRoomReason reason) {
        client->ExitQuantum(1, std::string(EnumName(reason)));
    };
    // Without a limit a round scene that never loads would hold the client in the ready room.
    while (!round->IsLoadComplete()) {
        if (round->IsLoadFailed() || engine::Time::PreciseRealtime() >= deadline) {
            failed(ClientLeaveRoomReason::LoadRoundFailed);
            co_return;
        }
        co_await engine::NextFrame();
    }
    const SimulationMap* map = engine::World::Current().FindObjectOfType<SimulationMap>();
    if (!map) {
        failed(ClientLeaveRoomReason::LoadRoundFailed);
        co_return;
    }
    // A refused start is reported with its own reason, apart from the load failures above.
    if (!client->StartGameQuantum(map->MapAssetId, round->Roster().PlayerInfoCount(), round->QuantumSeed())) {
        failed(ClientLeaveRoomReason::FailedReadytoStart);
        co_return;
    }
    if (hooks().SetInGameCamera) hooks().SetInGameCamera();
    while (!client->GetFramePredicted())
        co_await engine::NextFrame();
    const auto warm = [] {
        // The instance is fetched again on each poll, so a manager that does not exist yet counts
        // as not warm. Comparing with >= also lets through a match already past warm-up.
        const GamePlayManager* gameplay = GamePlayManager::Instance();
        return gameplay && gameplay->GamePlayState() >= sim::QGameplayState::Warmup;
    };
    while (!warm())
        co_await engine::NextFrame();
    if (hooks().MovePhaseInGame) hooks().MovePhaseInGame();
    co_await engine::WaitForSeconds(1);
}

void SimulationStart::Install() {
    // These are assignments, so a second Install replaces the hooks instead of adding to them. The
    // lambdas look up the RoundManager when called, which lets Install run before a round manager
    // exists.
    ClientManager::hooks().LoadRound = [] { return LoadRoundCoroutine(); };
    ClientManager::hooks().FillSettings = [](int32_t maxPlayerCount) { return FillSettings(maxPlayerCount); };
    ClientManager::hooks().IsSpectate = [] {
        const RoundManager* round = RoundManager::Instance();
        return round && round->IsSpectate();
    };
    ClientManager::hooks().QuantumRoomID = [] {
        const RoundManager* round = RoundManager::Instance();
        return round && round->QuantumRoomID() ? *round->QuantumRoomID() : std::string();
    };
    // Gives no player when there is no round or the own PID is not in the roster. As with the
    // bots, the skill data is filled first because the HP is derived from it.
    CustomQunantumCallbacks::hooks().GetOwnPlayer =
        []() -> std::optional<CustomQunantumCallbacks::OwnPlayer> {
        RoundManager* round = RoundManager::Instance();
        const RosterEntry* own = round ? round->Roster().GetPlayerInfo(OwnPID()) : nullptr;
        if (!own) return std::nullopt;
        const DataManager& data = DataManager::Instance();
        CustomQunantumCallbacks::OwnPlayer player;
        player.SkillData = data.GetQuantumSkillInfo(own->Skill ? &*own->Skill : nullptr);
        player.HP = data.GetPlayerStartHP(player.SkillData);
        player.StartRoomID = own->RoomIndex;
        return player;
    };
    CustomQunantumCallbacks::hooks().SetLocalPlayer = [](int32_t slot) {
        // Without a round manager the slot is dropped, not kept for later.
        if (RoundManager* round = RoundManager::Instance()) round->Roster().SetLocalPlayer(slot);
    };
    CustomQunantumCallbacks::hooks().PID = OwnPID;
}

}  // namespace client
