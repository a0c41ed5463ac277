#pragma once
// The match presentation of the scene "Main": the roster with its character models, the effect
// pool, the ball register, room visibility, the match camera and the lobby stage, bound to each
// other, to the round state and to the running game. The views run in every mode, with or without
// a window: the entity view updater follows the newest predicted frame each frame.
//
// It also watches the views for the log: how many agent views are bound, which player the camera
// follows, the own model's pose on the result stage, and, over a match, how far the agent views lag behind
// their entities' newest predicted transforms (in drawn frames).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/lockstep/EntityRef.h"

namespace lockstep {
class Runner;
}

namespace client {
class BallManager;
class CameraManager;
class EffectManager;
class LobbyManager;
class PlayerManager;
class RoomManager;
class WorldCameraMatchSource;
}  // namespace client

namespace client::app {

class MatchPresentation : public engine::Behaviour {
public:
    using LogLine = std::function<void(const std::string&)>;

    /// A view further behind its entity than this many drawn frames counts as this many plus one.
    static constexpr int kLagWindow = 8;

    /// Builds the presentation objects into the scene being built, after the round state, and binds
    /// them; the log gets the lines of what the views do.
    static MatchPresentation* Create(LogLine log);
    /// The one of the current world's loaded scenes; none before the scene "Main" is built.
    [[nodiscard]] static MatchPresentation* Find();

    [[nodiscard]] PlayerManager& Players() const { return *m_players.Get(); }
    [[nodiscard]] CameraManager& Camera() const { return *m_camera.Get(); }
    [[nodiscard]] RoomManager& Rooms() const { return *m_rooms.Get(); }
    [[nodiscard]] BallManager& Balls() const { return *m_balls.Get(); }
    [[nodiscard]] EffectManager& Effects() const { return *m_effects.Get(); }
    [[nodiscard]] LobbyManager& Lobby() const { return *m_lobby.Get(); }

    /// The worst lag of the match being watched (or the last one), in drawn frames, and how many
    /// drawn frames with agent views it covers.
    [[nodiscard]] int WorstLag() const { return m_worstLag; }
    [[nodiscard]] int FramesMeasured() const { return m_framesMeasured; }

    void Update() override;
    void OnDestroy() override;

private:
    struct Bindings;

    void Build();
    void Bind();
    void Unbind();
    void ListenToGame(lockstep::Runner* game);
    engine::Routine MeasureAtFrameEnd();
    void Measure();
    void EndMeasure();
    void ReportBound();
    void ReportFollow();
    // The own model's pose on the result stage, with the match's rank when the end notice came.
    void ReportLobbyPose();

    LogLine m_log;
    engine::Ref<PlayerManager> m_players;
    engine::Ref<EffectManager> m_effects;
    engine::Ref<BallManager> m_balls;
    engine::Ref<RoomManager> m_rooms;
    engine::Ref<CameraManager> m_camera;
    engine::Ref<LobbyManager> m_lobby;
    std::shared_ptr<WorldCameraMatchSource> m_cameraSource;
    std::unique_ptr<Bindings> m_bindings;

    // The game whose effect events reach the effect pool.
    lockstep::Runner* m_subscribedGame = nullptr;

    // What the log last said.
    int m_reportedBound = 0;
    std::int64_t m_reportedFollow = 0;

    // The lag of the views: per entity, its newest predicted position at each of the last drawn
    // frames, the newest first.
    lockstep::Runner* m_measuredGame = nullptr;
    std::map<lockstep::EntityRef, std::deque<engine::Vector3>> m_history;
    int m_worstLag = 0;
    int m_framesMeasured = 0;
    std::uint64_t m_rollbacks = 0;  // of the measured game so far
};

}  // namespace client::app
