#pragma once
// The camera's answers about the world views: the ball the followed player plays against, the ball
// views' highlighted layer and the lobby stage's camera point, over the game flow's answers.

#include <functional>

#include "client/presentation/CameraMatchSource.h"

namespace client {

class WorldCameraMatchSource : public FlowCameraMatchSource {
public:
    // The player views' half of the highlighted layers. Unset: the players are left as they are.
    std::function<void(std::uint8_t roomID)> applyPlayerLayers;
    std::function<void(engine::Component* player, std::uint8_t roomID)> applyPlayerLayer;

    [[nodiscard]] std::optional<CameraBallExchange> BallOfPlayer(lockstep::EntityRef player) const override;
    [[nodiscard]] engine::Vector3 EntityPosition(lockstep::EntityRef entity) const override;
    void ApplyTargetLayers(std::uint8_t roomID) override;
    void ApplyTargetLayer(engine::Component* player, std::uint8_t roomID) override;
    [[nodiscard]] std::optional<CameraStagePoint> MainLobbyCamPos() const override;
};

}  // namespace client
