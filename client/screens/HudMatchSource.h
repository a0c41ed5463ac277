#pragma once
// What the HUD's widgets (HP bars, pick-up entries, stat notices, the minimap and the result panel)
// read of the match around them: the agent views, the camera, the restricted area, the chests of a
// room, the round's stored data and the per-match tables, and the few calls they make back. The
// default source reads the scene's managers; tests install their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/content/CommonDefine.h"
#include "client/content/InGameRows.h"
#include "client/presentation/ClientPlayerInfo.h"
#include "client/presentation/RunPlayerBase.h"
#include "net/protocol/GS2CProtocolData.h"
#include "net/protocol/ProtocolRecords.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/lockstep/EventBase.h"
#include "simulation/Enums.h"

namespace client {

// What the HUD reads of an agent view beyond RunPlayerBase; the agent view implements both, so one
// member answers each name.
class IHudPlayerView {
public:
    virtual ~IHudPlayerView() = default;
    [[nodiscard]] virtual ClientPlayerInfo* PlayerInfo() const = 0;
    [[nodiscard]] virtual std::string NickName() const = 0;
    [[nodiscard]] virtual float PlayerHP() const = 0;
    [[nodiscard]] virtual float PlayerMaxHP() const = 0;
    [[nodiscard]] virtual float PlayerTotalHP() const = 0;
    // Health of the verified frame; false, outputs untouched, when it has no such agent.
    virtual bool GetVerifiedHP(float& hp, float& totalHp, float& max) const = 0;
    [[nodiscard]] virtual engine::Vector3 UIHeadPos() const = 0;
    [[nodiscard]] virtual engine::Transform* PlayerModelTransform() const = 0;
    [[nodiscard]] virtual IngameItemRow GetPlayerIngameItemRef(std::int32_t type) const = 0;
};

// An agent view as the HUD reads it, or null when the component is not one.
[[nodiscard]] IHudPlayerView* HudView(const RunPlayerBase* player);

// What the minimap reads of the restricted-area view.
class IRestrictedAreaView {
public:
    virtual ~IRestrictedAreaView() = default;
    [[nodiscard]] virtual engine::Vector3 Position() const = 0;
    [[nodiscard]] virtual bool IsActiveRestrictedArea() const = 0;
    [[nodiscard]] virtual float Radius() const = 0;
    [[nodiscard]] virtual sim::QRestrictedAreaState AreaState() const = 0;
    [[nodiscard]] virtual float AreaTimer() const = 0;
    [[nodiscard]] virtual float AreaSpawnTime() const = 0;
    [[nodiscard]] virtual float AreaWaitingTime() const = 0;
    // The next safe circle in world units; false when there is none.
    virtual bool GetNextCircle(engine::Vector3& center, float& radius, bool isCurrent) const = 0;
};

// What the minimap reads of a chest view.
class IItemBoxView {
public:
    virtual ~IItemBoxView() = default;
    [[nodiscard]] virtual lockstep::EntityRef SelfEntity() const = 0;
    [[nodiscard]] virtual bool IsOpenChest() const = 0;
};

class IHudMatchSource {
public:
    using NotifyEndGame = Osvek::NetworkCommon::GS2CProtocolData::NotifyEndGame;

    virtual ~IHudMatchSource() = default;

    // ---- Camera.
    [[nodiscard]] virtual RunPlayerBase* CameraTargetPlayer() const;
    [[nodiscard]] virtual bool IsViewIn(engine::Vector3 pos) const;
    [[nodiscard]] virtual bool IsTarget(const RunPlayerBase* player) const;
    // Where a world point shows on the UI camera (z 0).
    [[nodiscard]] virtual engine::Vector3 Get3DPostoWorldPoint(engine::Vector3 worldPos) const;

    // ---- Roster and views.
    [[nodiscard]] virtual RunPlayerBase* GetRunPlayer(std::int64_t pid) const;
    [[nodiscard]] virtual std::vector<RunPlayerBase*> ListPlayers() const;
    [[nodiscard]] virtual bool IsLocalPlayer(const RunPlayerBase* player) const;
    [[nodiscard]] virtual std::int64_t OwnPID() const;
    [[nodiscard]] virtual IRestrictedAreaView* ObjRestrictedArea() const { return nullptr; }
    [[nodiscard]] virtual std::vector<IItemBoxView*> GetItemBoxObject(std::uint8_t /*roomID*/) const {
        return {};
    }

    // ---- Round and tables.
    [[nodiscard]] virtual bool IsTopView() const;
    [[nodiscard]] virtual const NotifyEndGame* EndGamePacket() const;
    [[nodiscard]] virtual const Osvek::NetworkCommon::CInGameItemInfo* GetIngameItem(
        std::int16_t itemIndex) const;
    [[nodiscard]] virtual const Osvek::NetworkCommon::CIngameItemData* GetInGameItemData(
        std::int32_t id) const;
    [[nodiscard]] virtual int GetInGameConfigInt(std::string_view key) const;
    [[nodiscard]] virtual int GetCommonConfigInt(std::string_view key) const;

    // The running simulation's events; none without a running match.
    [[nodiscard]] virtual lockstep::EventDispatcher* Events() const;

    // ---- Calls back.
    virtual void Interaction(std::int16_t id);
    virtual void MovePhaseMain();
    virtual void PlaySound(CommonDefine::UISoundType type, bool isLoop);

    /// The installed source, or the one that reads the scene's managers.
    static IHudMatchSource& Get();
    /// The owner keeps its object alive while installed; null puts the default back.
    static void Set(IHudMatchSource* source);
};

}  // namespace client
