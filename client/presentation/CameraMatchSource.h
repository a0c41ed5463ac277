#pragma once
// What the match camera asks of the rest of the client: the phase and the round, the game-play
// state of the predicted frame, the ball the followed player is playing against, the highlighted
// layers of the roster's and the balls' views, the lobby stage's camera point and the HUD's intro
// mark. The defaults of ICameraMatchSource answer "nothing there"; FlowCameraMatchSource reads the
// game flow's managers for what they hold, and the views' owners extend it with the rest.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/engine/AnimationClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/lockstep/EntityRef.h"

namespace client {

// The last three players of a ball's exchange, from the ball's simulated fields, and where its view is.
struct CameraBallExchange {
    lockstep::EntityRef PrevEntity;
    lockstep::EntityRef TargetEntity;
    lockstep::EntityRef PrevPrevEntity;
    engine::Vector3 position;
};

// A point of the lobby stage for the main camera: where it stands, how it turns and its field of view.
struct CameraStagePoint {
    engine::Vector3 position;
    engine::Quaternion rotation;
    float fieldOfView = 0;
};

class ICameraMatchSource {
public:
    virtual ~ICameraMatchSource() = default;
    // The client is in its in-game phase (not the ready room, not the result stage).
    [[nodiscard]] virtual bool IsInGamePhase() const { return false; }
    [[nodiscard]] virtual bool IsTopView() const { return false; }
    [[nodiscard]] virtual std::shared_ptr<const engine::AnimationClip> RoundCamAni() const { return nullptr; }
    // The predicted frame's game-play state (a sim::QGameplayState value); none without a frame.
    [[nodiscard]] virtual std::optional<int> PredictedGamePlayState() const { return std::nullopt; }
    // The ball of the player's room that is in play, while there is a predicted frame.
    [[nodiscard]] virtual std::optional<CameraBallExchange> BallOfPlayer(
        lockstep::EntityRef /*player*/) const {
        return std::nullopt;
    }
    // An entity's simulated position in the predicted frame (the origin when it has none).
    [[nodiscard]] virtual engine::Vector3 EntityPosition(lockstep::EntityRef /*entity*/) const { return {}; }
    // Every player and ball view of `roomID` onto the highlighted layer, every other one back.
    virtual void ApplyTargetLayers(std::uint8_t /*roomID*/) {}
    // The same rule for one player view.
    virtual void ApplyTargetLayer(engine::Component* /*player*/, std::uint8_t /*roomID*/) {}
    [[nodiscard]] virtual std::optional<CameraStagePoint> MainLobbyCamPos() const { return std::nullopt; }
    virtual void SetVisibleCameraAni(bool /*isVisible*/) {}
};

// The answers that the game flow's managers hold: the phase, the round's view and intro clip, the
// predicted frame's game-play state and the HUD's intro mark.
class FlowCameraMatchSource : public ICameraMatchSource {
public:
    [[nodiscard]] bool IsInGamePhase() const override;
    [[nodiscard]] bool IsTopView() const override;
    [[nodiscard]] std::shared_ptr<const engine::AnimationClip> RoundCamAni() const override;
    [[nodiscard]] std::optional<int> PredictedGamePlayState() const override;
    void SetVisibleCameraAni(bool isVisible) override;
};

}  // namespace client
