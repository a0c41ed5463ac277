/*
 * Holds the state of the current match room and loads and unloads the scene that shows its round
 * or result. Room packets fill the user, room, chest and item lists, and ReadyToStart checks the
 * start packet before it stores the match data. Scene work is spread over frames: UnLoadScene
 * makes a request, LateUpdate carries it out, and LoadSceneRoutine waits for that before it loads.
 * Phase changes, notices and sound go through hooks, which are tested before use because they may
 * be unset. Clear returns the object to its state between matches.
 */
#include "client/flow/RoundManager.h"

#include "client/flow/FlowHooks.h"

#include <algorithm>

#include "client/content/CommonDefine.h"
#include "client/content/DataManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/GamePlayManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "simulation/Frame.h"

namespace client {

RoundManager::Hooks& RoundManager::hooks() noexcept {
    return FlowHooks::Current().Round;
}

using namespace Osvek::NetworkCommon;
using namespace Osvek::NetworkCommon::GS2CProtocolData;

namespace {

// Packet lists hold optional entries; this keeps the filled ones in their order, so {a, empty, b}
// becomes {a, b}.
template <class T>
std::vector<T> Present(const std::vector<std::optional<T>>& list) {
    std::vector<T> out;
    for (const auto& e : list)
        if (e) out.push_back(*e);
    return out;
}

void AppendItems(std::vector<CInGameItemInfo>& out,
                 const std::vector<std::optional<CInGameItemInfo>>& items) {
    for (const auto& item : items)
        if (item) out.push_back(*item);
}

}  // namespace

RoundManager::RoundManager() : m_loaderMap(std::make_unique<RoundSceneLoader>()) {}

void RoundManager::OnDestroy() {
    if (m_loaderMap) m_loaderMap->Clear();
}

// --- Room state

void RoundManager::SetResultMatchMaking(int64_t roomId, const std::optional<CRoomOptionsInfo>& option) {
    m_MatchRoomID = roomId;
    // The room type is set here because SetRoomOption leaves it alone; without options it becomes
    // None.
    m_roomType = option ? option->RoomType : ERoomType::None;
    SetRoomOption(option);
}

void RoundManager::SetRoomOption(const std::optional<CRoomOptionsInfo>& option) {
    // A maximum of 0 stands for both missing options and options that name no maximum.
    m_CurrMatchMaxUserCount = option && option->MaxUserCnt ? *option->MaxUserCnt : 0;
    m_RoomOptionsInfo = option;
}

void RoundManager::OnJoinRoomAck(const JoinRoomAck& packet) {
    m_roomUserInfoList = Present(packet.RoomUserInfos);
    m_roomType = packet.RoomType;
    m_MatchRoomID = packet.RoomID;
    m_RoomMasterPID = packet.RoomMasterPID;
    // The hook behind this call moves to the ready phase, so the users, room type and IDs are
    // stored before it.
    StartInGameReady();
}

void RoundManager::StartInGameReady() {
    DeleteEntityViewUpdater();
    if (hooks().MovePhaseInGameReady) hooks().MovePhaseInGameReady();
}

void RoundManager::OnNotifyRoomPropertyChanged(std::optional<int64_t> roomMasterPid,
                                               const std::optional<CRoomOptionsInfo>& option) {
    // Both arguments are optional, and an absent one leaves the stored value as it was.
    if (roomMasterPid) m_RoomMasterPID = *roomMasterPid;
    if (option) SetRoomOption(option);
    // The stored room type decides whether the event is raised, not the type inside the new
    // options.
    if (m_roomType == ERoomType::FriendlyMatch) friendlyRoomPropertyChanged();
}

bool RoundManager::ReadyToStart(const NotifyReadyToStart& packet) {
    // Clear sets the ID to 0, so a start notice that arrives with no room held is turned down
    // here.
    if (m_MatchRoomID <= 0) return false;
    return ReadyToStart(packet, m_MatchRoomID, true);
}

// The room ID and seed are cleared before the checks, so a false return leaves no startable match
// behind. The roster and the room lists are filled after the checks have passed. Grid positions
// count from 0, so an X or Y equal to kMapGridSize already lies outside and refuses the whole
// packet.
bool RoundManager::ReadyToStart(const NotifyReadyToStart& packet, int64_t gameID, bool isUnloadPrevScene) {
    ClearStageInfo(isUnloadPrevScene);
    std::vector<CInstanceRoomInfo> rooms = Present(packet.InstanceRoomInfos);
    if (rooms.empty()) return false;
    // The server's coordinates index the map grid: a room off the grid cannot be placed.
    if (std::any_of(rooms.begin(), rooms.end(),
                    [](const CInstanceRoomInfo& r) { return r.X >= kMapGridSize || r.Y >= kMapGridSize; }))
        return false;
    DataManager& data = DataManager::Instance();
    if (!data.LoadInGameData(packet.SerializedInGameData)) return false;
    m_refMap = data.GetMapRef(packet.MapID);
    if (!m_refMap) return false;

    m_roster->AddRoomPlayers(packet.PlayerInfos, packet.AIPlayerInfos, packet.AIMonsterInfos);
    // When the roster cannot set up the own player from the PID, this client watches the match as
    // a spectator. Without a PID hook the lookup uses 0.
    if (!m_roster->SetInGameInfo(hooks().PID ? hooks().PID() : 0)) m_isSpectate = true;

    m_RoomInfos = std::move(rooms);
    m_ListInGameChestInfos = Present(packet.InGameChestInfos);
    m_QuantumSeed = packet.RandomSeed;
    m_QuantumRoomID = std::to_string(gameID);
    // The stored chest list is passed by address because SetIngameItem writes room indexes into
    // it, so it has to be filled beforehand.
    SetIngameItem(packet.PlayerInfos, packet.AIPlayerInfos, packet.AIMonsterInfos, &*m_ListInGameChestInfos);
    return true;
}

void RoundManager::SetIngameItem(const IPlayerRoster::PlayerList& players, const IPlayerRoster::BotList& bots,
                                 const IPlayerRoster::MonsterList& monsters,
                                 std::vector<CInGameChestInfo>* chests) {
    // Starts a new list, so items of an earlier match do not stay. The order is players, bots,
    // monsters, then chests.
    std::vector<CInGameItemInfo>& drops = m_ListDropItemInfos.emplace();
    for (const auto& p : players)
        if (p) AppendItems(drops, p->InGameItemInfos);
    for (const auto& b : bots)
        if (b) AppendItems(drops, b->InGameItemInfos);
    for (const auto& m : monsters)
        if (m) AppendItems(drops, m->DropItemInfos);
    if (!chests) return;
    // The chest's item takes the chest's room, in the chest list as in the drop list.
    for (CInGameChestInfo& chest : *chests) {
        if (!chest.InGameItemInfo) continue;
        chest.InGameItemInfo->RoomIndex = chest.RoomIndex;
        drops.push_back(*chest.InGameItemInfo);
    }
}

// The first item with the index wins, so on a duplicate a player's item is found before a chest's.
// The pointer leads into the list and must not be kept past the next SetIngameItem, SetLocalItem
// or Clear.
const CInGameItemInfo* RoundManager::GetIngameItem(int16_t itemIndex) const {
    if (!m_ListDropItemInfos) return nullptr;
    for (const CInGameItemInfo& item : *m_ListDropItemInfos)
        if (item.Index == itemIndex) return &item;
    return nullptr;
}

// Builds the drop and chest lists from the roster and the item table, with no start packet
// involved.
void RoundManager::SetLocalItem() {
    std::vector<CInGameItemInfo>& drops = m_ListDropItemInfos.emplace();
    std::vector<CInGameChestInfo>& chests = m_ListInGameChestInfos.emplace();
    // The right-hand item of each roster entry, as the presentation's player manager equips it.
    for (const RosterEntry& entry : m_roster->Entries())
        for (const CInGameItemInfo& item : entry.Items)
            if (const auto* row = DataManager::Instance().GetInGameItemData(item.ID);
                row && row->Type == static_cast<int32_t>(CommonDefine::IngameItemType::RHand)) {
                drops.push_back(item);
                // Stops at the first right-hand item, so a roster entry adds at most one drop.
                break;
            }
    // Chest items are numbered after the roster. With a count of 3 they start at 4, and an ID
    // without a table row uses up no index: if 2 is missing, IDs 1, 3 and 4 get 4, 5 and 6.
    auto index = static_cast<int16_t>(m_roster->PlayerInfoCount() + 1);
    for (int32_t id = 1; id <= 4; ++id) {
        if (!DataManager::Instance().GetInGameItemData(id)) continue;
        const CInGameItemInfo item{index, id, static_cast<uint8_t>(id)};
        chests.push_back({id, static_cast<uint8_t>(200 + id), static_cast<uint8_t>(id), item});
        drops.push_back(item);
        ++index;
    }
}

void RoundManager::OnNotifyJoinUserAction(const NotifyJoinUser* packet) {
    if (!packet || m_roomType != ERoomType::FriendlyMatch) return;
    auto& list = currentFriendlyPlayerListInRoom;
    // Looks at the live list on each call, so it also sees users that were added a moment ago in
    // the loop below.
    const auto held = [&list](int64_t pid) {
        return std::any_of(list.begin(), list.end(), [pid](const CRoomUserInfo& u) { return u.PID == pid; });
    };
    // The own join notice brings the join answer's users in; a user already held by PID is not
    // added again.
    if (packet->RoomUserInfo && IsMyPID(packet->RoomUserInfo->PID) && m_roomUserInfoList)
        for (const CRoomUserInfo& user : *m_roomUserInfoList)
            if (!held(user.PID)) list.push_back(user);
    // A notice for a different room goes no further: its user is not added and the event is not
    // raised.
    if (packet->RoomID != m_MatchRoomID) return;
    if (packet->RoomUserInfo && !held(packet->RoomUserInfo->PID)) list.push_back(*packet->RoomUserInfo);
    friendlyPlayerListUpdated(packet->RoomUserCnt);
}

void RoundManager::OnNotifyLeaveUserAction(const NotifyLeaveUser* packet) {
    if (!packet || m_roomType != ERoomType::FriendlyMatch) return;
    // Read once, before the kick-out branch can move the phase, so the list handling below still
    // goes by the phase in which the notice arrived.
    const bool inReady = Is(hooks().IsInGameReadyPhase);
    if (packet->Reason == ELeaveRoomReason::KickOut && IsMyPID(packet->PID) && inReady) {
        if (hooks().MovePhaseMain) hooks().MovePhaseMain();
        if (hooks().ShowNotice) hooks().ShowNotice("FriendlyMatchRoom_Alarm_KickOut");
    }
    if (packet->RoomID != m_MatchRoomID) return;
    auto& list = currentFriendlyPlayerListInRoom;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const CRoomUserInfo& u) { return u.PID == packet->PID; });
    if (it != list.end()) {
        // In the ready phase the user leaves the list. During the game the entry stays and its
        // slot is marked as out instead.
        if (inReady)
            list.erase(it);
        else if (Is(hooks().IsInGamePhase) && hooks().MarkFriendlySlotOut)
            hooks().MarkFriendlySlotOut(packet->PID);
    }
    // Raised even when the leaving user was not in the list; the count comes from the packet, not
    // from the list's size.
    friendlyPlayerListUpdated(packet->RoomUserCnt);
}

void RoundManager::SetEndGameResult(const NotifyEndGame& packet, bool isGameLeave) {
    m_EndGamePacket = packet;
    // Removing the own player is left to the other peers' view of the match; this client never does it.
    const ClientManager* client = ClientManager::Instance();
    // Without a client or a predicted frame the end command is skipped, but the SetEndGame hook
    // below still runs.
    if (const auto* frame = client ? static_cast<const sim::Frame*>(client->GetFramePredicted()) : nullptr;
        frame && frame->Global->CurrAlivePlayerCount == 1)
        if (GamePlayManager* gameplay = GamePlayManager::Instance()) gameplay->CommandEndGame();
    if (hooks().SetEndGame) hooks().SetEndGame(isGameLeave);
}

// Forgets the simulation's room ID and seed; the room, chest and item lists stay until they are
// replaced or Clear runs.
void RoundManager::ClearStageInfo(bool isUnload) {
    m_QuantumRoomID.reset();
    m_QuantumSeed = 0;
    if (isUnload) UnLoadRound();
}

void RoundManager::Clear(bool) {
    m_isSpectate = false;
    m_RoomMasterPID = 0;
    m_isGameEnd = false;
    IsTopView = false;
    IsLocalClient = false;
    m_roomType = ERoomType::None;
    m_ReadyTimeSec = 3;
    m_roomUserInfoList.reset();
    m_MatchRoomID = 0;
    m_CurrMatchMaxUserCount = 0;
    m_RoomOptionsInfo.reset();
    m_ListDropItemInfos.reset();
    m_ListInGameChestInfos.reset();
    m_RoomInfos.reset();
    m_EndGamePacket.reset();
    DeleteEntityViewUpdater();
    m_QuantumRoomID.reset();
    m_QuantumSeed = 0;
    // This may do no more than request the unload. LateUpdate finishes it in later frames, so the
    // scene can still be loaded when Clear returns.
    UnLoadRound();
    ClearFriendlyList();
    StopAllCoroutines();
    m_LoadSceneCoroutine = 0;
    if (hooks().ClearIngameAssets) hooks().ClearIngameAssets();
}

// --- Round scene

void RoundManager::InitAddScene() {
    // Back to idle: no added scene and no unload pending. Dropping the finished operation matters,
    // because UnLoadScene returns at once while one is held.
    m_szAddSceneName.clear();
    m_AddScene = nullptr;
    m_isAddScene = false;
    m_szUnloadSceneName.clear();
    m_UnloadScene = nullptr;
    m_UnloadSceneAsyncOperation.reset();
    m_isUnloadSceneStart = false;
    m_isUpdateUIDrawCall = false;
}

// Gives null when the main scene is the only one loaded; otherwise the result depends on the order
// of the loaded scenes.
engine::Scene* RoundManager::FirstSceneNotMain() {
    for (engine::Scene* scene : engine::SceneManager::LoadedScenes())
        if (scene->Name() != kMainScene) return scene;
    return nullptr;
}

void RoundManager::CreateRound(const std::string& scene_name) {
    UnLoadRound();
    LoadRound(scene_name);
}

void RoundManager::LoadRound(const std::string&) {
    // A load in progress is replaced, so two routines never write the scene fields at once. The
    // new one waits for a pending unload by itself and can be started right after UnLoadRound.
    if (m_LoadSceneCoroutine != 0) StopCoroutine(m_LoadSceneCoroutine);
    m_LoadFailed = false;
    m_LoadSceneCoroutine = StartCoroutine(LoadSceneRoutine(RoundSceneName(), false));
}

void RoundManager::CreateRoundResult() {
    UnLoadRound();
    m_LoadFailed = false;
    m_LoadSceneCoroutine = StartCoroutine(LoadSceneRoutine(kResultScene, true));
}

// The load routine is stopped first so that it cannot fill in the fields cleared here. UnLoadScene
// asks the loader whether the scene is still loading, so it runs before the loader is cleared. The
// round, stage and light references are dropped now, ahead of the actual unload.
void RoundManager::UnLoadRound() {
    if (m_LoadSceneCoroutine != 0) StopCoroutine(m_LoadSceneCoroutine);
    m_LoadSceneCoroutine = 0;
    UnLoadScene();
    m_LoadComplete = false;
    if (m_loaderMap) m_loaderMap->Clear();
    m_CurrRound = nullptr;
    m_RoundResult = nullptr;
    m_clipBGM.reset();
    m_clipAMB.reset();
    m_listDirectionalLight.clear();
    m_dicRootObjects.clear();
    if (hooks().StopFadeAMB) hooks().StopFadeAMB();
    DeleteEntityViewUpdater();
}

void RoundManager::UnLoadScene() {
    // An unload is already running; LateUpdate resets the state when it is done.
    if (m_UnloadSceneAsyncOperation) return;
    if (!m_isAddScene) {
        InitAddScene();
        return;
    }
    if (m_szUnloadSceneName.empty()) {
        // The name recorded by the load comes first; the first scene other than the main one is
        // the fallback.
        std::string name = m_szAddSceneName;
        if (name.empty())
            if (engine::Scene* first = FirstSceneNotMain()) name = first->Name();
        // A scene still loading counts as the scene to unload: it is unloaded once it is there.
        const bool loading = m_loaderMap && !name.empty() && m_loaderMap->IsSceneLoading(name);
        if (name.empty() || (!engine::SceneManager::GetSceneByName(name) && !loading)) {
            InitAddScene();
            return;
        }
        m_szUnloadSceneName = name;
    }
    m_isUnloadSceneStart = true;
}

// True also when no unload was ever asked for. The flag covers the frames between the request and
// the start of the operation.
bool RoundManager::IsUnloadScene() const {
    return (!m_UnloadSceneAsyncOperation || m_UnloadSceneAsyncOperation->IsDone()) && !m_isUnloadSceneStart;
}

// Takes one step a frame: a running operation is watched until it is done, and otherwise a waiting
// request is tried.
void RoundManager::LateUpdate() {
    if (m_UnloadSceneAsyncOperation) {
        if (m_UnloadSceneAsyncOperation->IsDone()) InitAddScene();
    } else if (m_isUnloadSceneStart) {
        UpdateUnloadWait();
    }
}

void RoundManager::UpdateUnloadWait() {
    if (!m_isAddScene) {
        InitAddScene();
        return;
    }
    if (m_szUnloadSceneName.empty()) {
        if (engine::Scene* first = FirstSceneNotMain()) m_szUnloadSceneName = first->Name();
        if (m_szUnloadSceneName.empty()) {
            InitAddScene();
            return;
        }
    }
    engine::Scene* scene = engine::SceneManager::GetSceneByName(m_szUnloadSceneName);
    // From here the operation, not the flag, shows that an unload is under way. The still-loading
    // branch sets the flag again through UnLoadRound, so the next LateUpdate tries once more.
    m_isUnloadSceneStart = false;
    if (scene) {
        m_UnloadScene = scene;
        if (!m_UnloadSceneAsyncOperation) {
            if (m_isUpdateUIDrawCall) UpdateUIDrawcallObjs(kMainScene, m_isUpdateUIDrawCall);
            m_UnloadSceneAsyncOperation = engine::SceneManager::UnloadSceneAsync(m_szUnloadSceneName);
        }
        // With no operation there is nothing for LateUpdate to watch, so the state is reset here.
        if (!m_UnloadSceneAsyncOperation) InitAddScene();
    } else if (m_loaderMap && m_loaderMap->IsSceneLoading(m_szUnloadSceneName)) {
        // Still loading: the load is carried to its end and the unload waits for it.
        UnLoadRound();
    } else {
        InitAddScene();
    }
}

// The name is taken by value because the coroutine runs on after the caller's string may be gone.
engine::Routine RoundManager::LoadSceneRoutine(std::string sceneName, bool isResult) {
    // Both tests are needed: a fresh request has the flag but no operation yet, and a running
    // unload has the operation but no flag.
    while ((m_UnloadSceneAsyncOperation && !m_UnloadSceneAsyncOperation->IsDone()) || m_isUnloadSceneStart)
        co_await engine::NextFrame();
    // The engine releases the assets no longer in use, and the collector runs, over this frame.
    co_await engine::NextFrame();
    if (sceneName.empty()) co_return;
    // Recorded before the load begins, so an unload asked for meanwhile knows which scene it has
    // to remove.
    m_isAddScene = true;
    m_szAddSceneName = sceneName;
    m_loaderMap->LoadAsync(sceneName, m_listDirectionalLight, std::string());
    while (!m_loaderMap->IsLoadComplete())
        co_await engine::NextFrame();
    if (!SceneLoaded(engine::SceneManager::GetSceneByName(sceneName), isResult)) {
        m_LoadFailed = true;
        co_return;
    }
    if (isResult) {
        SetActiveScene(true);
    } else {
        // SceneLoaded has set m_CurrRound by now, which the updater needs as its parent. A round
        // stays behind the main scene with its lights off until ReadyRound, while a result scene
        // becomes active at once.
        CreateQuantumEntityViewUpdater();
        SetActiveScene(false);
    }
    m_LoadComplete = true;
    m_LoadSceneCoroutine = 0;
}

// Clears what is left of the previous unload, then searches the scene's root objects. The first
// root with a BaseRound, or with a result stage, is taken. The active state of each root is noted
// as it was at loading.
bool RoundManager::SceneLoaded(engine::Scene* addScene, bool isResult) {
    m_isUnloadSceneStart = false;
    m_UnloadScene = nullptr;
    m_UnloadSceneAsyncOperation.reset();
    m_szUnloadSceneName.clear();
    m_AddScene = addScene;
    if (!addScene) return false;
    m_isAddScene = true;
    m_dicRootObjects.clear();
    for (engine::GameObject* root : addScene->GetRootGameObjects()) {
        if (isResult && !m_RoundResult) {
            if (auto* stage = dynamic_cast<engine::Behaviour*>(root->GetComponent<IRoundResultStage>()))
                m_RoundResult = stage;
        } else if (!isResult && !m_CurrRound) {
            if (BaseRound* round = root->GetComponent<BaseRound>()) m_CurrRound = round;
        }
        m_dicRootObjects.emplace_back(root, root->ActiveSelf());
    }
    // A result scene sets no round, so its clip is null.
    m_clipBGM = m_CurrRound ? m_CurrRound->BGM : nullptr;
    return true;
}

void RoundManager::ReadyRound(const std::shared_ptr<engine::AudioClip>& clipBGM) {
    SetActiveScene(true);
    PlayRoundBGM(true, clipBGM);
}

// Turning the round off hands the active role back to the main scene; the directional lights
// follow the same switch in both cases.
void RoundManager::SetActiveScene(bool isActive) {
    if (isActive) {
        if (m_AddScene) engine::SceneManager::SetActiveScene(m_AddScene);
        if (m_loaderMap) m_loaderMap->CreateSubMapData();
    } else if (engine::Scene* main = engine::SceneManager::GetSceneByName(kMainScene)) {
        engine::SceneManager::SetActiveScene(main);
    }
    SetLight(isActive);
}

void RoundManager::SetLight(bool isVisible) {
    for (const engine::Ref<engine::Light>& light : m_listDirectionalLight)
        if (light) light->GetGameObject()->SetActive(isVisible);
}

void RoundManager::PlayRoundBGM(bool bgmOn, const std::shared_ptr<engine::AudioClip>& clipBGM) {
    if (bgmOn) {
        // A clip from the caller takes precedence over the scene's own. With bgmOn false the music
        // is left alone and just the ambience is started.
        const std::shared_ptr<engine::AudioClip>& clip = clipBGM ? clipBGM : m_clipBGM;
        if (clip && hooks().PlayInGameBGM) hooks().PlayInGameBGM(clip);
    }
    if (m_clipAMB && hooks().PlayFadeAMB) hooks().PlayFadeAMB(m_clipAMB);
}

// No value means that no round is loaded, which keeps it apart from a camera at the origin.
std::optional<engine::Vector3> RoundManager::GetRoundCamPos() const {
    if (!m_CurrRound) return std::nullopt;
    return m_CurrRound->CameraPos;
}

std::shared_ptr<engine::AnimationClip> RoundManager::GetRoundCamAni() const {
    return m_CurrRound ? m_CurrRound->CameraAniClip : nullptr;
}

// An updater already in the world is used as it is. Otherwise a copy of the template is made and
// placed under the round object; a copy that lacks the component is destroyed again. Without a
// round no copy is made.
void RoundManager::CreateQuantumEntityViewUpdater() {
    if (m_EntityViewUpdater) return;
    engine::World& world = engine::World::Current();
    EntityViewUpdater* updater = world.FindObjectOfType<EntityViewUpdater>();
    if (!updater && m_CurrRound)
        if (const auto templ = engine::Resources::Load(kEntityViewUpdaterTemplate)) {
            engine::GameObject* copy = world.Instantiate(templ);
            updater = copy ? copy->GetComponent<EntityViewUpdater>() : nullptr;
            if (!updater && copy)
                world.Destroy(copy);
            else if (copy)
                copy->GetTransform()->SetParent(m_CurrRound->GetGameObject()->GetTransform());
        }
    m_EntityViewUpdater = updater;
}

void RoundManager::DeleteEntityViewUpdater() {
    if (!m_EntityViewUpdater) return;
    // Destroys the whole game object, including one that was found in the world rather than made
    // from the template.
    engine::World::Current().Destroy(m_EntityViewUpdater->GetGameObject());
    m_EntityViewUpdater = nullptr;
}

}  // namespace client
