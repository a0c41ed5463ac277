#pragma once
// The match's participants and their presentation: one ClientPlayerInfo per user, bot and monster of
// the ready notice, a character model per PID, the agent views once bound to their agents, which
// view plays locally, and the two lobby models. The round state reads it as its roster.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "client/flow/RoundRoster.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/presentation/ClientPlayerInfo.h"
#include "client/presentation/RunPlayerBase.h"
#include "client/presentation/RunPlayerModel.h"
#include "simulation/SkillInfo.h"

namespace client {

class PlayerManager : public MonoObjectSingletonInScene<PlayerManager>, public IPlayerRoster {
public:
    using PlayerInfoList = std::vector<std::unique_ptr<ClientPlayerInfo>>;

    // ---- Roster.
    void AddRoomPlayers(const PlayerList& players, const BotList& bots, const MonsterList& monsters) override;
    // Prepares the models for the roster and decides spectate mode for the account's own PID.
    void SetInGameInfo();
    // The same for `ownPid`; true when the PID is in the roster (the client plays, not watches).
    bool SetInGameInfo(std::int64_t ownPid) override;
    void RemoveRoomPlayer(std::int64_t pid);
    // A new list of the entries of that type; none without a roster.
    [[nodiscard]] std::optional<std::vector<ClientPlayerInfo*>> GetPlayers(
        Osvek::NetworkCommon::EPlayerType type) const;
    [[nodiscard]] ClientPlayerInfo* GetPlayerInfo(std::int64_t pid) const;
    [[nodiscard]] std::int32_t PlayerInfoCount() const {
        return m_listPlayerInfos ? static_cast<std::int32_t>(m_listPlayerInfos->size()) : 0;
    }
    [[nodiscard]] const std::optional<PlayerInfoList>& ListRoomPlayer() const { return m_listPlayerInfos; }
    [[nodiscard]] std::int32_t RoomMaxUser() const { return m_RoomMaxUser; }
    [[nodiscard]] std::int32_t RoomCurrUser() const;
    [[nodiscard]] sim::SkillInfo GetSkillInfo(std::int64_t pid) const;
    void Clear() override;

    // The roster as the round state reads it.
    [[nodiscard]] const std::vector<RosterEntry>& Entries() const override { return m_entries; }
    [[nodiscard]] std::optional<std::int32_t> LocalPlayer() const override {
        return m_LocalPlayerID >= 0 ? std::optional(m_LocalPlayerID) : std::nullopt;
    }

    // ---- Models and views.
    RunPlayerModel* GetorAddRunPlayerModel(std::int64_t pid);
    void PreLoadRunPlayerModel(std::int64_t pid) { (void)GetorAddRunPlayerModel(pid); }
    RunPlayerModel* CreateRunPlayerModel(std::int64_t pid, bool isShadow, std::int32_t bone_index,
                                         const std::vector<IngameItemRow>* ingameItems,
                                         const std::vector<std::int32_t>* equippedItems);
    RunPlayerModel* CreateMonsterModel(std::int64_t pid, bool isShadow, std::int32_t MonsterID);
    [[nodiscard]] RunPlayerModel* GetRunPlayerModel(std::int64_t pid) const;
    void HideModels();
    void RemovePlayerModel();
    void InitModelParent();
    void ClearQuantum(bool isDeleteModel);
    void AddRunPlayer(RunPlayerBase* player);
    void RemoveInGamePlayer(std::int64_t pid);
    [[nodiscard]] RunPlayerBase* GetRunPlayer(lockstep::EntityRef entity) const;
    [[nodiscard]] RunPlayerBase* GetRunPlayer(std::int64_t pid) const;
    [[nodiscard]] const std::vector<engine::Ref<RunPlayerBase>>& ListPlayers() const { return m_listPlayers; }
    [[nodiscard]] engine::Transform* TransSelf();
    [[nodiscard]] std::size_t ModelCount() const { return m_dicPlayerModels.size(); }

    // ---- Local player.
    void SetLocalPlayer(std::int32_t index) override { m_LocalPlayerID = index; }
    void SetLocalPlayer(RunPlayerBase* player);
    [[nodiscard]] std::int32_t LocalPlayerID() const { return m_LocalPlayerID; }
    [[nodiscard]] RunPlayerBase* GetLocalPlayer() const { return m_LocalPlayer.Get(); }
    // Engine equality: with no local view, an absent view is the local one.
    [[nodiscard]] bool IsLocalPlayer(const RunPlayerBase* player) const {
        return m_LocalPlayer.Get() == player;
    }
    [[nodiscard]] lockstep::EntityRef LocalPlayerEntity() const;
    [[nodiscard]] bool IsLocalPlayerFailed() const { return m_LocalPlayer && m_LocalPlayer->IsFailed(); }
    [[nodiscard]] bool IsLocalPlayerSuccess() const { return m_LocalPlayer && m_LocalPlayer->IsSuccess(); }
    [[nodiscard]] bool IsLocalPlayerActive() const { return m_LocalPlayer && m_LocalPlayer->IsActive(); }

    // ---- Lobby models.
    engine::Ref<RunPlayerModel> m_LobbyPlayerMy;
    engine::Ref<RunPlayerModel> m_LobbyPlayerTarget;
    // Destroys the own lobby model.
    void ClearLobbyPlayer();
    // The own lobby model, made on demand from the active outfit slot; none when it cannot be made.
    RunPlayerModel* GetLobbyMyPlayerModel();
    // The character-creation model, made on demand (hiding the own one); an existing one is returned
    // as it is, whatever the arguments.
    RunPlayerModel* GetLobbyTargetPlayerModel(std::int64_t pid, const std::vector<std::int32_t>* arrPartsID);
    // Destroys the character-creation model; the own model stays hidden until a stage use shows it.
    void ClearLobbyTargetPlayer();
    void SetRotationLobbyPlayer(float value);
    void SetRotationLobbyTargetPlayer(float value);
    [[nodiscard]] RunPlayerModel* LobbyPlayerMy() const { return m_LobbyPlayerMy.Get(); }

private:
    RunPlayerModel* NewModel(std::int64_t pid);
    void RebuildEntries();

    std::vector<std::pair<std::int64_t, engine::Ref<RunPlayerModel>>> m_dicPlayerModels;
    std::optional<PlayerInfoList> m_listPlayerInfos;
    std::int32_t m_RoomMaxUser = 0;
    engine::Ref<engine::Transform> m_transSelf;
    std::int32_t m_LocalPlayerID = -1;
    engine::Ref<RunPlayerBase> m_LocalPlayer;
    std::vector<engine::Ref<RunPlayerBase>> m_listPlayers;
    std::vector<RosterEntry> m_entries;
};

}  // namespace client
