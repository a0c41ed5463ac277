#pragma once
// The register of the match's ball views, in the order their entities were bound; lookups by entity
// and by a player's room; the clean-up between matches.

#include <vector>

#include "client/flow/FlowServices.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "platform/engine/Ref.h"
#include "platform/lockstep/EntityRef.h"

namespace client {

class BallObject;

class BallManager : public MonoObjectSingletonInScene<BallManager>, public IMatchViews {
public:
    [[nodiscard]] const std::vector<engine::Ref<BallObject>>& ListBalls() const { return m_listBall; }

    // Lists the view once and puts it on the highlighted layer when it plays in the camera's room.
    void AddBall(BallObject* ball);
    void RemoveBall(BallObject* ball);
    [[nodiscard]] BallObject* GetBall(lockstep::EntityRef entity) const;
    // The first view whose ball plays (state Play or later) in the room of the player's movement.
    [[nodiscard]] BallObject* GetCurrentBallWherePlayerExist(lockstep::EntityRef playerEntity) const;
    // Destroys every listed view.
    void Clear();

    void BallManagerClear() override { Clear(); }

private:
    std::vector<engine::Ref<BallObject>> m_listBall;
};

}  // namespace client
