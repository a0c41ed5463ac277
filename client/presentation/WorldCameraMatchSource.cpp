/*
 * Each answer is looked up afresh from a manager or the predicted frame when the camera asks, and
 * this code caches nothing between calls. A missing manager, ball or lobby point comes back as an
 * empty optional, while a missing frame or transform comes back as a default vector. Layer changes
 * reach the ball views directly and the player views through the two callbacks.
 */
#include "client/presentation/WorldCameraMatchSource.h"

#include "client/presentation/BallManager.h"
#include "client/presentation/BallObject.h"
#include "client/presentation/LobbyManager.h"
#include "client/presentation/WorldViewSource.h"
#include "platform/lockstep/Transform3D.h"
#include "simulation/Frame.h"

namespace client {

std::optional<CameraBallExchange> WorldCameraMatchSource::BallOfPlayer(lockstep::EntityRef player) const {
    const BallManager* balls = BallManager::Instance();
    const BallObject* ball = balls ? balls->GetCurrentBallWherePlayerExist(player) : nullptr;
    // The view must also carry its simulation ball, because the three entities come from that ball
    // and the position from the view's transform.
    if (!ball || !ball->CurrBall()) return std::nullopt;
    const sim::Ball& b = *ball->CurrBall();
    return CameraBallExchange{b.PrevEntity, b.TargetEntity, b.PrevPrevEntity,
                              ball->GetTransform()->Position()};
}

engine::Vector3 WorldCameraMatchSource::EntityPosition(lockstep::EntityRef entity) const {
    sim::Frame* frame = WorldViewSource::Get().FramePredicted();
    const auto* t = frame ? frame->GetPointer<lockstep::Transform3D>(entity) : nullptr;
    if (!t) return {};
    return {t->Position.X.AsFloat(), t->Position.Y.AsFloat(), t->Position.Z.AsFloat()};
}

void WorldCameraMatchSource::ApplyTargetLayers(std::uint8_t roomID) {
    if (applyPlayerLayers) applyPlayerLayers(roomID);
    const BallManager* balls = BallManager::Instance();
    if (!balls) return;
    for (const auto& ball : balls->ListBalls()) {
        if (!ball) continue;
        // Balls that don't match are reset in the same pass, so moving from room 2 to room 3 also
        // clears room 2's highlight.
        if (ball->RoomID() == roomID && ball->HasTarget())
            ball->SetTargetPlayLayer();
        else
            ball->ResetLayer();
    }
}

void WorldCameraMatchSource::ApplyTargetLayer(engine::Component* player, std::uint8_t roomID) {
    if (applyPlayerLayer) applyPlayerLayer(player, roomID);
}

std::optional<CameraStagePoint> WorldCameraMatchSource::MainLobbyCamPos() const {
    const LobbyManager* lobby = LobbyManager::Instance();
    if (!lobby) return std::nullopt;
    // The lookup fills left and right too, but only the point and the field of view are passed on.
    engine::Vector3 left, right;
    float fov = 0;
    const engine::Transform* point = lobby->GetMainLobbyCamPos(left, right, fov);
    if (!point) return std::nullopt;
    return CameraStagePoint{point->Position(), point->Rotation(), fov};
}

}  // namespace client
