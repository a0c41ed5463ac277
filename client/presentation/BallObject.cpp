/*
 * Draws one simulated ball by copying it from the predicted frame in LateUpdate and turning
 * changes in that copy into visible parts, trails, layers and effects. Awake sets the starting
 * look and hooks the entity link, whose callbacks enter the view in BallManager and take it out
 * again. The previous state and the spawn step are remembered between frames, so that state and
 * spawn effects start on a change and not once a frame. Effects are keyed by entity in
 * EffectManager; without that manager the other visuals still update.
 */
#include "client/presentation/BallObject.h"

#include "client/content/CommonDefine.h"
#include "client/presentation/BallManager.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/EffectManager.h"
#include "client/presentation/WorldViewSource.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Physics.h"
#include "simulation/Frame.h"

namespace client {

namespace {

using sim::QBallState;
using sim::QEffectTypes;

void Show(const engine::Ref<engine::GameObject>& object, bool visible) {
    if (object) object->SetActive(visible);
}

engine::Vector3 ToVector3(const lockstep::FPVector3& v) {
    return {v.X.AsFloat(), v.Y.AsFloat(), v.Z.AsFloat()};
}

}  // namespace

void BallObject::Awake() {
    if (!m_EntityView) m_EntityView = GetGameObject()->GetComponent<EntityViewLink>();
    GetGameObject()->SetActive(true);
    // The root stays hidden while the ball is in state None. Because the previous state also
    // starts as None, the first other state runs EndStateEffect(None), which shows the root.
    Show(m_objRoot, false);
    m_PrevBallState = QBallState::None;
    m_isVisibleTarget = false;
    Show(m_objNormal, true);
    Show(m_objTarget, false);
    // The event source is kept so that OnDestroy unsubscribes from the same one; the handler
    // captures this and must not be called after the view is gone.
    if ((m_events = WorldViewSource::Get().Events()))
        m_events->Subscribe<sim::EventBallVisible>(
            this, [this](const sim::EventBallVisible& e) { OnBallVisible(e); });
    SetTrailType(BallTrailType::None);
    m_CurrEffectType = BallEffectType::None;
    Show(m_objEffectElectricity, false);
    const WorldViewSource& source = WorldViewSource::Get();
    m_EnhanceEffectBallSpeed = source.InGameConfigFloat(
        source.IsTopView() ? "EnhanceEffectBallSpeed_TopView" : "EnhanceEffectBallSpeed_BackView");
    if (m_EntityView) {
        // The callbacks hold a Ref and test it, so a call that comes after this view is destroyed
        // does nothing.
        m_EntityView->OnEntityInstantiated.emplace_back([ref = engine::Ref<BallObject>(this)] {
            if (ref) ref->OnEntityInstantiated();
        });
        m_EntityView->OnEntityDestroyed.emplace_back([ref = engine::Ref<BallObject>(this)] {
            if (ref) ref->OnEntityDestroyed();
        });
    }
}

void BallObject::OnDestroy() {
    if (m_events) m_events->Unsubscribe(this);
    m_events = nullptr;
}

lockstep::EntityRef BallObject::SelfEntity() const {
    return m_EntityView ? m_EntityView->EntityRef : lockstep::EntityRef{};
}

// Needs the entity link, a predicted frame and the ball component; if one is missing, the last
// copy and look stay. Room 0 counts as not yet known and is filled from the ball. State None
// handles only the spawn effects and returns before targets, trails and state changes.
void BallObject::LateUpdate() {
    if (!m_EntityView) return;
    sim::Frame* frame = WorldViewSource::Get().FramePredicted();
    if (!frame) return;
    const auto* ball = frame->GetPointer<sim::Ball>(SelfEntity());
    if (!ball) return;
    m_CurrBall = *ball;
    if (m_RoomID == 0) m_RoomID = ball->RoomID;

    EffectManager* effects = EffectManager::Instance();
    if (ball->BallState == QBallState::None) {
        // Step 0 becomes 1 once the start timer's raw value is no longer negative, so the spawn
        // effects are requested once. The step advances even without an effect manager.
        if (m_SpawnStep == 0 && ball->StartTimer.RawValue >= 0) {
            m_SpawnStep = 1;
            if (effects) {
                m_SpawnEffect = effects->ShowEffect(QEffectTypes::BallSpawn, GetTransform(), SelfEntity(),
                                                    m_RoomID, true);
                engine::RaycastHit hit;
                // Casts upward from the spawn start and marks the ground-layer surface it meets,
                // 0.2 above the hit point. With no hit, only the effect on the ball is shown.
                if (engine::Physics::Raycast(ToVector3(ball->SpawnStartPos), engine::Vector3::Up(), hit,
                                             engine::Physics::kInfinity, CommonDefine::GroundLayerMask))
                    effects->ShowEffect(QEffectTypes::BallSpawnSpot, hit.point + engine::Vector3{0, 0.2f, 0},
                                        SelfEntity(), m_RoomID, true);
            }
        }
        return;
    }

    SetTarget();
    if (m_PrevBallState != ball->BallState) {
        // The old state is ended before the new one starts: going from SpeedUp to Freeze disables
        // BallSpeedUp, then shows BallFreezeOn. The previous state is stored last because both
        // calls depend on the change.
        EndStateEffect(m_PrevBallState);
        ShowStateEffect(ball->BallState);
        m_PrevBallState = ball->BallState;
    }
    // Runs once, on the first frame outside state None after the spawn effects. A view that first
    // sees its ball already in play is still at step 0 and shows no start effect.
    if (m_SpawnStep == 1) {
        if (m_SpawnEffect) m_SpawnEffect->SetActive(false);
        m_SpawnEffect = nullptr;
        if (effects)
            effects->ShowEffect(QEffectTypes::BallStart, GetTransform(), SelfEntity(), m_RoomID, true);
        m_SpawnStep = 2;
    }
}

void BallObject::EndStateEffect(QBallState state) {
    EffectManager* effects = EffectManager::Instance();
    const lockstep::EntityRef self = m_CurrBall ? m_CurrBall->SelfEntity : SelfEntity();
    switch (state) {
        // Leaving None has no effect to end; it is the moment the ball's root appears.
        case QBallState::None:
            Show(m_objRoot, true);
            break;
        case QBallState::SpeedUp:
            if (effects) effects->DisableEffect(QEffectTypes::BallSpeedUp, self);
            break;
        case QBallState::SpeedDown:
            if (effects) effects->DisableEffect(QEffectTypes::BallSpeedDown, self);
            break;
        case QBallState::Freeze:
            if (effects) {
                effects->DisableEffect(QEffectTypes::BallFreezeOn, self);
                effects->ShowEffect(QEffectTypes::BallFreeZeOff, GetTransform()->Position(), self, m_RoomID,
                                    true);
            }
            break;
        default:
            break;
    }
}

void BallObject::ShowStateEffect(QBallState state) {
    EffectManager* effects = EffectManager::Instance();
    if (!effects) return;
    const lockstep::EntityRef self = m_CurrBall ? m_CurrBall->SelfEntity : SelfEntity();
    switch (state) {
        case QBallState::SpeedUp:
            effects->ShowEffect(QEffectTypes::BallSpeedUp, GetTransform(), self, m_RoomID, true);
            break;
        case QBallState::SpeedDown:
            effects->ShowEffect(QEffectTypes::BallSpeedDown, GetTransform(), self, m_RoomID, true);
            break;
        case QBallState::Freeze:
            effects->ShowEffect(QEffectTypes::BallFreezeOn, GetTransform(), self, m_RoomID, true);
            break;
        default:
            break;
    }
}

void BallObject::SetVisibleTarget(bool isTarget) {
    m_isVisibleTarget = isTarget;
    Show(m_objTarget, isTarget);
    Show(m_objNormal, !isTarget);
}

void BallObject::SetTrailType(BallTrailType type) {
    m_CurrTrailType = type;
    Show(m_objTrailTarget1, type == BallTrailType::Target1);
    Show(m_objTrailTarget2, type == BallTrailType::Target2);
    Show(m_objTrailOther1, type == BallTrailType::Other1);
    Show(m_objTrailOther2, type == BallTrailType::Other2);
}

void BallObject::SetEffectType(BallEffectType type) {
    m_CurrEffectType = type;
    Show(m_objEffectElectricity, type == BallEffectType::Electricity);
}

void BallObject::SetTarget() {
    if (!m_CurrBall) return;
    const CameraManager* camera = CameraManager::Instance();
    // Without a camera manager the ball counts as unmarked.
    const bool marked = camera && camera->IsTarget(m_CurrBall->TargetEntity);
    if (marked != m_isVisibleTarget) SetVisibleTarget(marked);
    if (m_CurrBall->BallState != QBallState::None && camera && camera->TargetRoomID() == m_RoomID)
        SetTargetPlayLayer();
    // The threshold itself counts as fast. With a threshold of 20, a marked ball at 20 gets
    // Target2 and at 19 Target1; an unmarked one gets Other2 and Other1.
    const bool fast = m_CurrBall->CurrSpeed.AsFloat() >= m_EnhanceEffectBallSpeed;
    const BallTrailType wanted = marked ? (fast ? BallTrailType::Target2 : BallTrailType::Target1)
                                        : (fast ? BallTrailType::Other2 : BallTrailType::Other1);
    if (wanted != m_CurrTrailType) SetTrailType(wanted);
}

void BallObject::SetTargetPlayLayer() {
    SetLayer(kLayerTargetPlayer);
}

void BallObject::ResetLayer() {
    SetLayer(kLayerBall);
}

// A name that gives a negative index is ignored. The remembered layer lets SetTarget call this
// every frame at little cost, but it must match the layer the objects really have.
void BallObject::SetLayer(const char* name) {
    const int layer = engine::Layers::NameToLayer(name);
    if (layer < 0 || layer == m_CurrLayer) return;
    if (m_objNormal) m_objNormal->SetLayer(layer);
    if (m_objTarget) m_objTarget->SetLayer(layer);
    m_CurrLayer = layer;
}

void BallObject::ClearEffects(lockstep::EntityRef entity) {
    EffectManager* effects = EffectManager::Instance();
    if (!effects) return;
    effects->DisableEffect(QEffectTypes::BallSpeedUp, entity);
    effects->DisableEffect(QEffectTypes::BallSpeedDown, entity);
    effects->DisableEffect(QEffectTypes::BallFreezeOn, entity);
}

void BallObject::OnBallVisible(const sim::EventBallVisible& e) {
    if (!m_EntityView || e.Entity != SelfEntity()) return;
    Show(m_objRoot, static_cast<bool>(e.IsVisible));
    // With the previous state back at None, the next update in another state counts as a change:
    // it shows the root and starts that state's effect again. The effects cleared below would
    // otherwise stay off until the state changed.
    m_PrevBallState = QBallState::None;
    m_isVisibleTarget = false;
    Show(m_objNormal, true);
    Show(m_objTarget, false);
    ClearEffects(e.Entity);
}

void BallObject::OnEntityInstantiated() {
    // Reads the real layer first, since AddBall below sets one and SetLayer skips a layer it
    // believes is already in place.
    m_CurrLayer = m_objNormal ? m_objNormal->Layer() : 0;
    if (!m_EntityView || SelfEntity() == lockstep::EntityRef{}) return;
    if (sim::Frame* frame = WorldViewSource::Get().FramePredicted()) {
        if (const auto* ball = frame->GetPointer<sim::Ball>(SelfEntity())) {
            // The room must be known before AddBall, which compares it with the camera's room to
            // choose the layer.
            m_RoomID = ball->RoomID;
            GetGameObject()->SetActive(WorldViewSource::Get().IsRenderRoom(m_RoomID));
        }
    }
    if (BallManager* balls = BallManager::Instance()) balls->AddBall(this);
}

void BallObject::OnEntityDestroyed() {
    // State effects are cleared while the link still gives the entity they are keyed by; an empty
    // entity has none to clear.
    if (m_EntityView && SelfEntity() != lockstep::EntityRef{}) ClearEffects(SelfEntity());
    if (EffectManager* effects = EffectManager::Instance())
        effects->ShowEffect(QEffectTypes::BallDisappear, GetTransform()->Position(), engine::Vector3::One(),
                            SelfEntity(), m_RoomID, true);
    if (BallManager* balls = BallManager::Instance()) balls->RemoveBall(this);
}

}  // namespace client
