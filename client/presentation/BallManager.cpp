/*
 * Keeps an ordered list of ball views, which BallObject joins once its entity is bound and leaves
 * when the entity goes, and answers lookups by scanning that list.
 */
#include "client/presentation/BallManager.h"

#include <algorithm>

#include "client/presentation/BallObject.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/WorldViewSource.h"
#include "simulation/Frame.h"

namespace client {

void BallManager::AddBall(BallObject* ball) {
    if (!ball) return;
    if (std::any_of(m_listBall.begin(), m_listBall.end(), [&](const auto& b) { return b.Get() == ball; }))
        return;
    m_listBall.emplace_back(ball);
    const CameraManager* camera = CameraManager::Instance();
    // Both outcomes set a layer, so a ball in another room or without a target gets the normal
    // one; a repeated add has returned by now and changes nothing.
    if (camera && camera->TargetRoomID() == ball->RoomID() && ball->HasTarget())
        ball->SetTargetPlayLayer();
    else
        ball->ResetLayer();
}

void BallManager::RemoveBall(BallObject* ball) {
    std::erase_if(m_listBall, [&](const auto& b) { return b.Get() == ball; });
}

BallObject* BallManager::GetBall(lockstep::EntityRef entity) const {
    for (const auto& ball : m_listBall)
        if (ball && ball->SelfEntity() == entity) return ball.Get();
    return nullptr;
}

// Matches the player's room in the predicted frame against the copy each view took in its last
// LateUpdate; a view without a copy is skipped. The state test relies on the order of QBallState.
BallObject* BallManager::GetCurrentBallWherePlayerExist(lockstep::EntityRef playerEntity) const {
    sim::Frame* frame = WorldViewSource::Get().FramePredicted();
    if (!frame) return nullptr;
    const auto* move = frame->GetPointer<sim::PlayerMove>(playerEntity);
    if (!move) return nullptr;
    for (const auto& ball : m_listBall) {
        if (!ball || !ball->CurrBall()) continue;
        const sim::Ball& b = *ball->CurrBall();
        if (b.RoomID == move->RoomID && b.BallState >= sim::QBallState::Play) return ball.Get();
    }
    return nullptr;
}

void BallManager::Clear() {
    for (const auto& ball : m_listBall)
        if (ball) engine::Object::Destroy(ball->GetGameObject());
    m_listBall.clear();
}

}  // namespace client
