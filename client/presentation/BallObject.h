#pragma once
// The view of one homing ball: it reveals the ball once it leaves its waiting state, plays the spawn
// and start effects, marks the ball that flies at the player the camera follows, picks its trail by
// mark and speed, shows the effects of the speed-up, slow-down and freeze states, and moves its looks
// to the highlighted layer while the ball plays in the camera's room.

#include <cstdint>
#include <optional>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/presentation/EffectLifeTime.h"
#include "client/presentation/EntityViewLink.h"
#include "platform/engine/Ref.h"
#include "simulation/Ball.h"
#include "simulation/Events.h"

namespace client {

enum class BallTrailType : std::uint8_t { None = 0, Target1 = 1, Target2 = 2, Other1 = 3, Other2 = 4 };
enum class BallEffectType : std::uint8_t { None = 0, Electricity = 1 };

class BallObject : public MonoBehaviourObject {
public:
    static constexpr const char* kLayerBall = "Ball";
    static constexpr const char* kLayerTargetPlayer = "TargetPlayer";

    // Template values.
    engine::Ref<EntityViewLink> m_EntityView;
    engine::Ref<engine::GameObject> m_objRoot;
    engine::Ref<engine::GameObject> m_objNormal;
    engine::Ref<engine::GameObject> m_objTarget;
    engine::Ref<engine::GameObject> m_objTrailTarget1;
    engine::Ref<engine::GameObject> m_objTrailTarget2;
    engine::Ref<engine::GameObject> m_objTrailOther1;
    engine::Ref<engine::GameObject> m_objTrailOther2;
    engine::Ref<engine::GameObject> m_objEffectElectricity;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    [[nodiscard]] lockstep::EntityRef SelfEntity() const;
    [[nodiscard]] std::uint8_t RoomID() const { return m_RoomID; }
    [[nodiscard]] const std::optional<sim::Ball>& CurrBall() const { return m_CurrBall; }
    [[nodiscard]] bool HasTarget() const {
        return m_CurrBall && m_CurrBall->BallState != sim::QBallState::None;
    }
    [[nodiscard]] sim::QBallState PrevBallState() const { return m_PrevBallState; }
    [[nodiscard]] bool IsVisibleTarget() const { return m_isVisibleTarget; }
    [[nodiscard]] BallTrailType CurrTrailType() const { return m_CurrTrailType; }
    [[nodiscard]] BallEffectType CurrEffectType() const { return m_CurrEffectType; }
    [[nodiscard]] std::uint8_t SpawnStep() const { return m_SpawnStep; }
    [[nodiscard]] float EnhanceEffectBallSpeed() const { return m_EnhanceEffectBallSpeed; }
    [[nodiscard]] int CurrLayer() const { return m_CurrLayer; }

    void SetVisibleTarget(bool isTarget);
    void SetTrailType(BallTrailType type);
    void SetEffectType(BallEffectType type);
    void SetTarget();
    void SetTargetPlayLayer();
    void ResetLayer();
    void ClearEffects(lockstep::EntityRef entity);

    void OnBallVisible(const sim::EventBallVisible& e);
    void OnEntityInstantiated();
    void OnEntityDestroyed();

private:
    void SetLayer(const char* name);
    void ShowStateEffect(sim::QBallState state);
    void EndStateEffect(sim::QBallState state);

    sim::QBallState m_PrevBallState = sim::QBallState::None;
    bool m_isVisibleTarget = false;
    // A copy of the component as last read: the predicted frame is replaced every tick.
    std::optional<sim::Ball> m_CurrBall;
    engine::Ref<EffectLifeTime> m_SpawnEffect;
    std::uint8_t m_SpawnStep = 0;
    BallTrailType m_CurrTrailType = BallTrailType::None;
    BallEffectType m_CurrEffectType = BallEffectType::None;
    float m_EnhanceEffectBallSpeed = 100;
    std::uint8_t m_RoomID = 0;
    int m_CurrLayer = 0;
    lockstep::EventDispatcher* m_events = nullptr;
};

}  // namespace client
