#pragma once
// The screens that the popup panel manager forwards calls to, as it sees them: the screens
// subsystem derives the real screens from these (PanelInGame from IPanelInGame, and so on) and
// registers their templates under the names below. The bodies do nothing, so a template without
// the real screen is harmless.

#include <cstdint>
#include <functional>
#include <string>

#include "client/foundation/ui/ClientSeams.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "platform/lockstep/EntityRef.h"

namespace sim {
enum class QInteractionType : std::uint8_t;
struct ItemEffectGroup;
}  // namespace sim

namespace client {

class RunPlayer;  // the match presentation's view of one agent, passed through unchanged

// "PanelInGame": the in-match HUD.
class IPanelInGame : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelInGame";
    virtual void SetRonudResult(bool /*isSuccess*/, bool /*isWatch*/, std::uint8_t /*currAliveCount*/) {}
    virtual void SetRoundEnd(bool /*isEnd*/) {}
    virtual void SetEndGame(bool /*isGameLeave*/) {}
    virtual void ShowRestrictedArea() {}
    virtual void SetVisibleCameraAni(bool /*isVisible*/) {}
    virtual void ShowResult(std::int64_t /*pid*/, EActionType /*type*/, const std::string& /*value*/) {}
    virtual void OnAddPlayerHPBar(RunPlayer* /*runplayer*/) {}
    virtual void OnHPChange(RunPlayer* /*runplayer*/, bool /*isHit*/) {}
    virtual bool IsActiveInteraction() const { return false; }
    virtual bool IsActiveIteractionObj() const { return false; }
    virtual bool IsActiveInteractionDropItem() const { return false; }
    // The agent views' calls: a player's entity went, the own player was hit, the own player came
    // out in a room, an interaction ended or started, an item changed the own player's values.
    virtual void OnPlayerEntityDestroyed(std::int64_t /*pid*/) {}
    virtual void ActivatePlayerDamageUI() {}
    virtual void SetUpdateCurrRoom(std::uint8_t /*roomID*/, RunPlayer* /*runplayer*/) {}
    virtual void SetInteraction(bool /*isActive*/) {}
    virtual void ActiveInteraction(sim::QInteractionType /*type*/, lockstep::EntityRef /*entity*/) {}
    virtual void OnItemChangeComplete(std::int16_t /*uniqueIndex*/, RunPlayer* /*runplayer*/,
                                      const sim::ItemEffectGroup& /*prev*/,
                                      const sim::ItemEffectGroup& /*next*/, lockstep::EntityRef /*entity*/) {}
};

// "PanelPopupInGameReady_Normal": the matchmaking wait popup.
class IPanelPopupInGameReady_Normal : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupInGameReady_Normal";
    virtual void SetPlayerCount(int /*count*/, int /*maxCount*/) {}
};

// "PanelHome": the lobby.
class IPanelHome : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelHome";
    virtual void StartCheckBestRegion() {}
};

// "PanelEffectDirection": the currency fly-to-target effect; `type` is the client CommonDefine's
// EffectDirectionType (None 0, Gold 1, Diamond 2, Trophy 3, Crown 4), passed through.
class IPanelEffectDirection : public MonoBehaviourObject {
public:
    static constexpr const char* kName = "PanelEffectDirection";
    using Callback = std::function<void(int)>;
    virtual void ShowEffectDirection(int /*type*/, engine::Transform* /*target*/,
                                     engine::Vector3 /*startPos*/, engine::Vector3 /*destPos*/,
                                     const Callback& /*onComplete*/, float /*time*/,
                                     const Callback& /*onMoveEnd*/, int /*effectCount*/) {}
};

}  // namespace client
