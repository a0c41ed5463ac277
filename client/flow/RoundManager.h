#pragma once
// The client's view of the current match: the game-server room it is in, what the server sent when
// the match was about to start (the map's rooms, the roster, the chests, the items and the seed),
// the server's end-of-game notice, the friendly room's player list, and the round scene that the
// match is played in (loaded on top of "Main", unloaded after the frame).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/content/CReferenceManager.h"
#include "client/flow/FlowServices.h"
#include "client/flow/RoundRoster.h"
#include "client/flow/RoundSceneLoader.h"
#include "client/flow/RoundSceneParts.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "net/protocol/GS2CProtocolData.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"

namespace client {

class RoundManager : public MonoObjectSingletonInScene<RoundManager> {
public:
    using NotifyReadyToStart = Osvek::NetworkCommon::GS2CProtocolData::NotifyReadyToStart;
    using NotifyEndGame = Osvek::NetworkCommon::GS2CProtocolData::NotifyEndGame;
    using CRoomUserInfo = Osvek::NetworkCommon::CRoomUserInfo;
    using CRoomOptionsInfo = Osvek::NetworkCommon::CRoomOptionsInfo;
    using CInGameItemInfo = Osvek::NetworkCommon::CInGameItemInfo;
    using CInGameChestInfo = Osvek::NetworkCommon::CInGameChestInfo;
    using CInstanceRoomInfo = Osvek::NetworkCommon::CInstanceRoomInfo;
    using ERoomType = Osvek::NetworkCommon::ERoomType;

    static constexpr const char* kTopViewScene = "InGame_TopView";
    static constexpr const char* kBackViewScene = "InGame_BackView";
    static constexpr const char* kResultScene = "RoundResult";
    static constexpr const char* kMainScene = "Main";
    static constexpr const char* kEntityViewUpdaterTemplate = "EntityViewUpdater";
    /// Cells per side of the map grid that the server's room coordinates index.
    static constexpr int32_t kMapGridSize = 10;

    /// What the round state calls in other parts of the client; unset hooks do nothing or read as no.
    struct Hooks {
        std::function<int64_t()> PID;
        std::function<void()> MovePhaseInGameReady;
        std::function<void()> MovePhaseMain;
        std::function<bool()> IsInGameReadyPhase;
        std::function<bool()> IsInGamePhase;
        /// The common notice with a localised term (type None, button Ok, level Top).
        std::function<void(const std::string& term)> ShowNotice;
        /// The friendly player list popup marks the slot of this PID as gone.
        std::function<void(int64_t pid)> MarkFriendlySlotOut;
        /// The popup manager is told that the game ended.
        std::function<void(bool isGameLeave)> SetEndGame;
        std::function<void(const std::shared_ptr<engine::AudioClip>&)> PlayInGameBGM;
        std::function<void(const std::shared_ptr<engine::AudioClip>&)> PlayFadeAMB;
        std::function<void()> StopFadeAMB;
        std::function<void()> ClearIngameAssets;
        /// The audio manager's effect volume.
        std::function<float()> EffectVolume;
    };
    /// The current client's hooks (FlowHooks).
    [[nodiscard]] static Hooks& hooks() noexcept;

    RoundManager();

    // Room state.
    [[nodiscard]] const std::optional<CRoomOptionsInfo>& RoomOptionsInfo() const noexcept {
        return m_RoomOptionsInfo;
    }
    [[nodiscard]] bool IsSpectate() const noexcept { return m_isSpectate; }
    void IsSpectate(bool value) noexcept { m_isSpectate = value; }
    [[nodiscard]] bool IsEndGameResult() const noexcept { return m_EndGamePacket.has_value(); }
    [[nodiscard]] const std::optional<NotifyEndGame>& EndGameResultPacket() const noexcept {
        return m_EndGamePacket;
    }
    [[nodiscard]] int32_t QuantumSeed() const noexcept { return m_QuantumSeed; }
    void QuantumSeed(int32_t seed) noexcept { m_QuantumSeed = seed; }
    [[nodiscard]] int64_t RoomMasterPID() const noexcept { return m_RoomMasterPID; }
    [[nodiscard]] bool IsRoomMaster() const { return hooks().PID && hooks().PID() == m_RoomMasterPID; }
    [[nodiscard]] bool IsGameEnd() const noexcept { return m_isGameEnd; }
    [[nodiscard]] const std::optional<std::string>& QuantumRoomID() const noexcept { return m_QuantumRoomID; }
    [[nodiscard]] ERoomType MatchRoomType() const noexcept { return m_roomType; }
    [[nodiscard]] int64_t MatchRoomID() const noexcept { return m_MatchRoomID; }
    void MatchRoomID(int64_t id) noexcept { m_MatchRoomID = id; }
    [[nodiscard]] uint8_t CurrMatchMaxUserCount() const noexcept { return m_CurrMatchMaxUserCount; }
    [[nodiscard]] int32_t ReadyTimeSec() const noexcept { return m_ReadyTimeSec; }
    [[nodiscard]] const std::optional<std::vector<CInGameChestInfo>>& ListInGameChestInfos() const noexcept {
        return m_ListInGameChestInfos;
    }
    [[nodiscard]] const std::optional<std::vector<CInGameItemInfo>>& ListDropItemInfos() const noexcept {
        return m_ListDropItemInfos;
    }
    [[nodiscard]] const std::optional<std::vector<CInstanceRoomInfo>>& ListRoomInfos() const noexcept {
        return m_RoomInfos;
    }
    [[nodiscard]] const VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefMap>& RefMap() const noexcept {
        return m_refMap;
    }
    [[nodiscard]] int32_t MapID() const noexcept { return m_refMap ? m_refMap->ID : 0; }
    [[nodiscard]] int32_t RoomGroupID() const noexcept { return m_refMap ? m_refMap->RoomGroupID : 0; }
    [[nodiscard]] const std::vector<CRoomUserInfo>& FriendlyPlayerList() const noexcept {
        return currentFriendlyPlayerListInRoom;
    }
    [[nodiscard]] int32_t CurrentFriendlyPlayerListCount() const noexcept {
        return static_cast<int32_t>(currentFriendlyPlayerListInRoom.size());
    }
    bool IsTopView = false;
    bool IsLocalClient = false;

    /// The match's roster (the round state's own until another one is set).
    [[nodiscard]] IPlayerRoster& Roster() noexcept { return *m_roster; }
    [[nodiscard]] const IPlayerRoster& Roster() const noexcept { return *m_roster; }
    void SetRoster(IPlayerRoster* roster) noexcept { m_roster = roster ? roster : &m_ownRoster; }

    engine::Event<int32_t> friendlyPlayerListUpdated;
    engine::Event<> friendlyRoomPropertyChanged;

    void SetResultMatchMaking(int64_t roomId, const std::optional<CRoomOptionsInfo>& option);
    void SetRoomOption(const std::optional<CRoomOptionsInfo>& option);
    void SetRoomID(int64_t roomId) noexcept { m_MatchRoomID = roomId; }
    void SetRoomUserInfos(std::optional<std::vector<CRoomUserInfo>> list) {
        m_roomUserInfoList = std::move(list);
    }
    void SetRoomType(ERoomType type) noexcept { m_roomType = type; }
    void SetRoomMaster(int64_t pid) noexcept { m_RoomMasterPID = pid; }
    void OnJoinRoomAck(const Osvek::NetworkCommon::GS2CProtocolData::JoinRoomAck& packet);
    void StartInGameReady();
    void OnNotifyRoomPropertyChanged(std::optional<int64_t> roomMasterPid,
                                     const std::optional<CRoomOptionsInfo>& option);
    /// Prepares the match from the ready notice; false for no current room, no rooms, a room off
    /// the map grid, per-match data that does not load or a map without a map row.
    bool ReadyToStart(const NotifyReadyToStart& packet);
    bool ReadyToStart(const NotifyReadyToStart& packet, int64_t gameID, bool isUnloadPrevScene);
    void SetIngameItem(const IPlayerRoster::PlayerList& players, const IPlayerRoster::BotList& bots,
                       const IPlayerRoster::MonsterList& monsters, std::vector<CInGameChestInfo>* chests);
    [[nodiscard]] const CInGameItemInfo* GetIngameItem(int16_t itemIndex) const;
    void SetLocalItem();
    /// The local test start: the own player with bots and monsters joins the relay room
    /// "test_db_<PID>" without the game server. False while a relay join, a round load or a
    /// simulation is under way. Bots and monsters come from the built-in text "TestSoloAI" when
    /// `IsLocalClient` is set; without it the bots start in rooms 2, 3 and 3.
    bool LocalStartQuantumWorld();
    /// The start rooms of the local test's bots, and its monsters as (room, monster id).
    struct LocalTestRoster {
        std::vector<int> BotRooms;
        std::vector<std::pair<int, int>> Monsters;
    };
    /// Reads the text of "TestSoloAI": bot rooms on the first line, "room:monster" pairs on the
    /// second, "//" comments; `draw` gives the value of each 0 (a random 1 to 3).
    static LocalTestRoster ParseTestSoloAI(std::string_view text, const std::function<int()>& draw);
    void OnNotifyJoinUserAction(const Osvek::NetworkCommon::GS2CProtocolData::NotifyJoinUser* packet);
    void OnNotifyLeaveUserAction(const Osvek::NetworkCommon::GS2CProtocolData::NotifyLeaveUser* packet);
    void ClearFriendlyList() { currentFriendlyPlayerListInRoom.clear(); }
    void SetEndGameResult(const NotifyEndGame& packet, bool isGameLeave);
    void ClearStageInfo(bool isUnload);
    void Clear(bool isAllClear);
    void EndGame() {}
    void ClearEvent() {}
    void InitEvent() {}

    // Round scene.
    void CreateRound(const std::string& scene_name);
    void LoadRound(const std::string& scene_name);
    void UnLoadRound();
    void ReadyRound(const std::shared_ptr<engine::AudioClip>& clipBGM);
    void SetActiveScene(bool isActive);
    void SetLight(bool isVisible);
    void PlayRoundBGM(bool bgmOn, const std::shared_ptr<engine::AudioClip>& clipBGM);
    [[nodiscard]] std::optional<engine::Vector3> GetRoundCamPos() const;
    [[nodiscard]] std::shared_ptr<engine::AnimationClip> GetRoundCamAni() const;
    [[nodiscard]] bool IsLoadComplete() const noexcept { return m_LoadComplete; }
    /// The last load found no round scene after the map loader completed.
    [[nodiscard]] bool IsLoadFailed() const noexcept { return m_LoadFailed; }
    [[nodiscard]] bool IsUnloadScene() const;
    [[nodiscard]] float GetProgress() const { return m_loaderMap ? m_loaderMap->GetProgress() : 0; }
    void CreateQuantumEntityViewUpdater();
    void DeleteEntityViewUpdater();
    [[nodiscard]] EntityViewUpdater* GetEntityViewUpdater() const { return m_EntityViewUpdater.Get(); }
    /// The map loader (the engine's scene loader until another one is set).
    void SetLoader(std::unique_ptr<IRoundSceneLoader> loader) { m_loaderMap = std::move(loader); }
    /// The round scene's name: the top view's or the back view's.
    [[nodiscard]] const char* RoundSceneName() const noexcept {
        return IsTopView ? kTopViewScene : kBackViewScene;
    }
    [[nodiscard]] const std::string& AddSceneName() const noexcept { return m_szAddSceneName; }
    [[nodiscard]] const LightList& Lights() const noexcept { return m_listDirectionalLight; }
    [[nodiscard]] BaseRound* CurrRound() const { return m_CurrRound.Get(); }

    /// Unloads the round, then loads the result scene "RoundResult" the way the round scene loads; once
    /// loaded it is the active scene and its result stage is the one the result-stage calls reach.
    void CreateRoundResult();
    /// The result stage's place at `index`; none without a result stage or outside its list.
    [[nodiscard]] engine::Behaviour* GetResultCell(int index) const;
    /// The result stage's camera pose, field of view and anchors; none (with a zero field of view
    /// and zero anchors) without a result stage.
    engine::Transform* GetRoundResultCamPos(bool isMobile, float& fov, engine::Vector3& left,
                                            engine::Vector3& right) const;
    [[nodiscard]] IRoundResultStage* RoundResult() const;

    /// Makes the round scene the active one when `isActiveScene` is set.
    void SetActiveRound(bool isActive, bool isActiveScene);
    /// The round object's active state.
    void SetVisibleBaseRound(bool isVisible);
    /// Shows the round object again and binds the entity views.
    void CreateRecycleScene();
    void ClearRecycleScene() { DeleteEntityViewUpdater(); }
    /// Every audio source under the round scene's root objects plays at the effect volume.
    void SetEffectVolume();
    /// Hidden, every root object of the round scene is deactivated; shown, each takes back the active
    /// state it had when the scene was loaded.
    void SetVisbleRoundObject(bool isVisible);
    [[nodiscard]] bool IsVisibleRoundObject() const noexcept { return m_isVisibleRoundObject; }
    /// Moves the widget kit's draw-call objects into `target_scene` and keeps `isUpdateDrawCall`,
    /// which makes the unload move them back to "Main" before the round scene goes. Our widget kit
    /// draws from data and keeps no scene object per draw call, so there is nothing to move.
    void UpdateUIDrawcallObjs(const std::string& target_scene, bool isUpdateDrawCall);
    [[nodiscard]] bool IsUpdateUIDrawCall() const noexcept { return m_isUpdateUIDrawCall; }

    void LateUpdate() override;
    void OnDestroy() override;

private:
    void InitAddScene();
    void UnLoadScene();
    void UpdateUnloadWait();
    engine::Routine LoadSceneRoutine(std::string sceneName, bool isResult);
    bool SceneLoaded(engine::Scene* addScene, bool isResult);
    [[nodiscard]] static engine::Scene* FirstSceneNotMain();
    [[nodiscard]] bool IsMyPID(int64_t pid) const { return hooks().PID && hooks().PID() == pid; }
    [[nodiscard]] static bool Is(const std::function<bool()>& f) { return f && f(); }

    VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefMap> m_refMap;
    std::optional<NotifyEndGame> m_EndGamePacket;
    bool m_isGameEnd = false;
    std::optional<std::string> m_QuantumRoomID;
    int64_t m_RoomMasterPID = 0;
    ERoomType m_roomType = ERoomType::None;
    std::optional<std::vector<CRoomUserInfo>> m_roomUserInfoList;
    int64_t m_MatchRoomID = 0;
    uint8_t m_CurrMatchMaxUserCount = 0;
    std::optional<CRoomOptionsInfo> m_RoomOptionsInfo;
    int32_t m_QuantumSeed = 0;
    int32_t m_ReadyTimeSec = 3;
    bool m_isSpectate = false;
    std::optional<std::vector<CInGameChestInfo>> m_ListInGameChestInfos;
    std::optional<std::vector<CInGameItemInfo>> m_ListDropItemInfos;
    std::optional<std::vector<CInstanceRoomInfo>> m_RoomInfos;
    std::vector<CRoomUserInfo> currentFriendlyPlayerListInRoom;

    bool m_isAddScene = false;
    std::string m_szAddSceneName;
    engine::Scene* m_AddScene = nullptr;
    bool m_LoadComplete = false;
    bool m_LoadFailed = false;
    std::shared_ptr<engine::AsyncOperation> m_UnloadSceneAsyncOperation;
    engine::Scene* m_UnloadScene = nullptr;
    bool m_isUnloadSceneStart = false;
    std::string m_szUnloadSceneName;
    bool m_isUpdateUIDrawCall = false;
    LightList m_listDirectionalLight;
    std::vector<std::pair<engine::Ref<engine::GameObject>, bool>> m_dicRootObjects;
    std::unique_ptr<IRoundSceneLoader> m_loaderMap;
    engine::Ref<BaseRound> m_CurrRound;
    engine::Ref<engine::Behaviour> m_RoundResult;  // the component that is the result stage
    std::shared_ptr<engine::AudioClip> m_clipBGM;
    std::shared_ptr<engine::AudioClip> m_clipAMB;
    engine::RoutineId m_LoadSceneCoroutine = 0;
    engine::Ref<EntityViewUpdater> m_EntityViewUpdater;
    bool m_isVisibleRoundObject = true;

    RoundRoster m_ownRoster;
    IPlayerRoster* m_roster = &m_ownRoster;
};

}  // namespace client
