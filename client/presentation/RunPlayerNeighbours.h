#pragma once
// What an agent view asks of the managers around it: the effect pool, the audio manager, the camera,
// the in-match HUD, the game-server session, the ball views and the skill effects. The installed
// object is the one in use; the default forwards to the client's managers, and tests install a
// recorder. The ball views and the skill effects have no default: their owner installs an object
// that adds them.

#include <cstdint>
#include <optional>
#include <string>

#include "client/content/CommonDefine.h"
#include "client/presentation/EffectLifeTime.h"
#include "net/protocol/ProtocolEnums.h"
#include "net/protocol/ProtocolRecords.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/lockstep/EntityRef.h"
#include "simulation/Enums.h"
#include "simulation/Events.h"
#include "simulation/ItemEffectGroup.h"

namespace client {

class RunPlayer;

class RunPlayerNeighbours {
public:
    using EntityRef = lockstep::EntityRef;
    using Vector3 = engine::Vector3;
    using Quaternion = engine::Quaternion;
    using Effect = engine::Ref<EffectLifeTime>;
    using EActionType = Osvek::NetworkCommon::EActionType;

    virtual ~RunPlayerNeighbours() = default;

    // The installed object, or the default one.
    static RunPlayerNeighbours& Get();
    // Null puts the default back; the owner keeps its object alive while it is installed.
    static void Set(RunPlayerNeighbours* neighbours);

    // ---- Effect pool.
    virtual Effect ShowEffect(sim::QEffectTypes type, engine::Transform* parent, EntityRef entity,
                              std::uint8_t roomID, bool isSoundPlay);
    virtual Effect ShowEffect(sim::QEffectTypes type, Vector3 pos, EntityRef entity, std::uint8_t roomID,
                              bool isSoundPlay);
    virtual Effect ShowEffect(sim::QEffectTypes type, Vector3 pos, Quaternion rot, EntityRef entity,
                              std::uint8_t roomID);
    // Under `parent` at a local position, scale and rotation.
    virtual Effect ShowEffect(sim::QEffectTypes type, engine::Transform* parent, Vector3 localPos,
                              Vector3 scale, Quaternion localRot, EntityRef entity, std::uint8_t roomID);
    virtual void DisableEffect(EffectLifeTime* effect);
    // The first shown instance of the kind that belongs to `entity`.
    virtual void DisableEffect(sim::QEffectTypes type, EntityRef entity);

    // ---- Audio.
    virtual void PlaySound(CommonDefine::SoundTypes type);

    // ---- Camera.
    [[nodiscard]] virtual bool CameraIsTarget(EntityRef entity) const;
    virtual void SetCameraPause(bool isPause, bool isForcePosition);
    virtual void UpdateTargetLayerRoomID(std::uint8_t roomID);
    virtual void UpdateLayer(RunPlayer* player);
    virtual void Shake(int level);

    // ---- HUD through the popup manager's forwarders.
    virtual void AddPlayerHpBar(RunPlayer* player);
    virtual void SetPlayerHpBar(RunPlayer* player, bool isHit);
    virtual void SetRoundResult(bool isSuccess, std::uint8_t currAliveCount, bool isWatch);
    virtual void ShowResultView(std::int64_t pid, EActionType type, const std::string& value);
    virtual void CloseIngameUIPopup();
    // ---- The in-match panel itself; false or nothing while it is not there.
    [[nodiscard]] virtual bool IsInGamePanel() const;
    [[nodiscard]] virtual bool IsInGamePanelShown() const;
    virtual void OnPlayerEntityDestroyed(std::int64_t pid);
    virtual void ActivatePlayerDamageUI();
    virtual void SetUpdateCurrRoom(std::uint8_t roomID, RunPlayer* player);
    virtual void SetInteraction(bool isActive);
    virtual void ActiveInteraction(sim::QInteractionType type, EntityRef entity);
    virtual void OnItemChangeComplete(std::int16_t uniqueIndex, RunPlayer* player,
                                      const sim::ItemEffectGroup& prev, const sim::ItemEffectGroup& next,
                                      EntityRef entity);

    // ---- Game flow: the session's player actions, the simulation's commands, the round state.
    virtual void SendPlayerActionInfoReq(EntityRef entity, std::int64_t pid, std::int32_t eventNum,
                                         EActionType actionType, const std::string& value);
    virtual void CommandPlayerAction(std::int32_t eventIndex, EntityRef entity, const std::string& value,
                                     EActionType actionType);
    [[nodiscard]] virtual bool IsLocalClient() const;
    virtual void SetSpectate(bool isSpectate);
    // The match's item record of a unique index, or none.
    [[nodiscard]] virtual const Osvek::NetworkCommon::CInGameItemInfo* GetIngameItem(
        std::int16_t uniqueIndex) const;

    // ---- Ball views: where the view of a ball entity stands; none without one (and by default).
    [[nodiscard]] virtual std::optional<Vector3> BallViewPosition(EntityRef ball) const;

    // ---- Skill effects of a view (started, shot, ended; cleared on death; dropped with the view);
    // by default there are none.
    virtual void OnUseInGameSkill(RunPlayer& player, const sim::EventUseInGameSkill& e);
    virtual void OnShotInGameSkill(RunPlayer& player, const sim::EventShotInGameSkill& e);
    virtual void OnEndInGameSkill(RunPlayer& player, const sim::EventEndInGameSkill& e);
    virtual void ClearSkillEffects(RunPlayer& player);
    virtual void DestroySkill(RunPlayer& player);
};

}  // namespace client
