/*
 * Turns the start, shot and end events of a skill into effects and sounds for the agent view
 * behind m_user, after dropping events of other entities. A start clears the previous skill's
 * effects, shows the new ones and records in m_CurrSkillEffect those that must stop with the
 * skill; one-off effects are shown without being recorded. An end shows its closing effects first
 * and then clears the recorded ones, at once or after a delay. ShadowStep also hides the view at
 * its start, and its end shows the view again if the agent is alive.
 */
#include "client/presentation/SkillEffectHandler.h"

#include "client/content/DataManager.h"
#include "client/presentation/AudioManager.h"
#include "client/presentation/BallManager.h"
#include "client/presentation/BallObject.h"
#include "client/presentation/EffectManager.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/SkillLineObject.h"
#include "client/presentation/WorldViewSource.h"
#include "simulation/Frame.h"
#include "simulation/PlayerMove.h"

namespace client {

namespace {

using engine::Quaternion;
using engine::Vector3;
using sim::QSkillTypes;

// One unit along y. Added to a view at (2, 0, 5), it places the effect at (2, 1, 5).
constexpr Vector3 kRaised{0, 1, 0};

BallObject* BallView(lockstep::EntityRef entity) {
    const BallManager* balls = BallManager::Instance();
    return balls ? balls->GetBall(entity) : nullptr;
}

RunPlayerBase* PlayerView(lockstep::EntityRef entity) {
    const PlayerManager* players = PlayerManager::Instance();
    return players ? players->GetRunPlayer(entity) : nullptr;
}

// Goes from entity to view and from the view's PID to the model, since models are looked up by
// PID. A missing step gives null. The second use of `players` needs no test, because `view` can
// only be set when the manager exists.
engine::Transform* PlayerModel(lockstep::EntityRef entity) {
    const PlayerManager* players = PlayerManager::Instance();
    RunPlayerBase* view = players ? players->GetRunPlayer(entity) : nullptr;
    RunPlayerModel* model = view ? players->GetRunPlayerModel(view->PID()) : nullptr;
    return model ? model->GetTransform() : nullptr;
}

// The entity's stun time in seconds, when its movement is known and the time is above 0.
std::optional<float> StunTime(lockstep::EntityRef entity) {
    sim::Frame* frame = WorldViewSource::Get().FramePredicted();
    const auto* move = frame ? frame->GetPointer<sim::PlayerMove>(entity) : nullptr;
    // The raw fixed-point value is enough to tell a positive time from zero or less. Returning
    // nullopt lets each caller put in its own default with value_or.
    if (!move || move->UnableControllTimer.RawValue <= 0) return std::nullopt;
    return move->UnableControllTimer.AsFloat();
}

}  // namespace

// A null view transform rejects the event, whatever its entity. OnEventEndInGameSkill relies on
// this when it uses `view` without testing it again.
bool SkillEffectHandler::IsMine(lockstep::EntityRef entity) const {
    return m_user.SkillUserTransform() != nullptr && entity == m_user.SkillUserEntity();
}

// Reads the user's level at each call, so a level that changes between a skill's start and its end
// affects the later names.
std::string SkillEffectHandler::EffectName(const std::string& base, std::string_view sub) const {
    return DataManager::GetSkillEffectName(base, m_user.SkillUserLevel(), sub);
}

void SkillEffectHandler::OnEventUseInGameSkill(const sim::EventUseInGameSkill& e) {
    if (!IsMine(e.Entity)) return;
    StartSkillEffect(e);
}

// Does not check whose event it is; a caller that skips OnEventUseInGameSkill must pass an event
// of this view's own entity.
void SkillEffectHandler::StartSkillEffect(const sim::EventUseInGameSkill& e) {
    // Created at the first start and then reused, so the pointer from CurrSkillEffect stays the
    // same for the handler's lifetime once it is set.
    if (!m_CurrSkillEffect) m_CurrSkillEffect = std::make_unique<SkillEffectInfo>();
    // Clearing comes before the ID test, so a start with SkillID 0 also ends the previous skill's
    // effects.
    m_CurrSkillEffect->Clear(0);
    if (e.Info.SkillID == 0) return;
    const std::optional<std::string> base = WorldViewSource::Get().SkillEffectName(e.Info.SkillID);
    if (!base) return;
    const QSkillTypes type = e.Info.SkillType;
    // Set before the manager and the view are tested, so the record names the skill and its target
    // even when nothing can be shown.
    m_CurrSkillEffect->SetTarget(type, e.Entity, e.TargetEntity);

    EffectManager* effects = EffectManager::Instance();
    engine::Transform* view = m_user.SkillUserTransform();
    if (!effects || !view) return;
    engine::Transform* model = m_user.SkillUserModel();
    const int level = m_user.SkillUserLevel();
    const std::uint8_t room = m_user.SkillUserRoomID();
    const lockstep::EntityRef user = e.Entity;
    const Quaternion rotation = view->Rotation();
    const std::string main = EffectName(*base, "");
    SkillEffectInfo& info = *m_CurrSkillEffect;

    switch (type) {
        case QSkillTypes::Dash:
        case QSkillTypes::SuperJump:
            // Not recorded, so the end of the skill does not cut this effect short.
            if (model) effects->ShowEffect(type, level, main, model, kRaised, rotation, user, room);
            break;
        case QSkillTypes::ShadowStep: {
            EffectManager::Effect effect =
                effects->ShowEffect(type, level, main, view, Vector3{}, rotation, user, room);
            if (effect) effect->SetLifeTime(-1, false, false);
            info.AddEffect(effect);
            // This effect is given a position and not a parent, and it is not recorded, so a later
            // Clear leaves it alone.
            effects->ShowEffect(type, level, EffectName(*base, "Once"), view->Position(), user, room, true);
            // The matching call that shows the view again is the last step of
            // OnEventEndInGameSkill.
            m_user.SetSkillUserShow(false);
            break;
        }
        case QSkillTypes::ForceField:
            if (model)
                info.AddEffect(effects->ShowEffect(type, level, main, model, Vector3{}, Vector3::One(),
                                                   Quaternion::Identity(), user, room));
            break;
        // Unlike Dash, these three are not raised and their effect is recorded, so it ends with
        // the skill.
        case QSkillTypes::RagingDeflect:
        case QSkillTypes::CalmingDeflect:
        case QSkillTypes::FlashCounter:
            if (model)
                info.AddEffect(
                    effects->ShowEffect(type, level, main, model, Vector3{}, rotation, user, room));
            break;
        // Both skills share the line and the point effect on the user. They differ at the far end:
        // a ball for Pull, another agent's model for Swap.
        case QSkillTypes::Pull:
        case QSkillTypes::Swap: {
            EffectManager::Effect effect =
                effects->ShowEffect(type, level, main, view->Position(), user, room, true);
            // The line gets entities and not transforms; SetSkillInfo looks up both ends itself
            // and may switch its object off when one is missing.
            if (effect)
                if (auto* line = effect->GetGameObject()->GetComponentInChildren<SkillLineObject>(true))
                    line->SetSkillInfo(type, user, e.TargetEntity);
            info.AddEffect(effect);
            const std::string point = EffectName(*base, "Point");
            if (model)
                info.AddEffect(effects->ShowEffect(type, level, point, model, kRaised, rotation, user, room));
            if (type == QSkillTypes::Pull) {
                // The effect belongs to the target entity but is recorded with the user's skill,
                // so it ends together with the rest.
                if (BallObject* ball = BallView(e.TargetEntity))
                    info.AddEffect(effects->ShowEffect(type, level, point, ball->GetTransform(), Vector3{},
                                                       rotation, e.TargetEntity, room));
            } else if (engine::Transform* other = PlayerModel(e.TargetEntity)) {
                info.AddEffect(
                    effects->ShowEffect(type, level, point, other, kRaised, rotation, e.TargetEntity, room));
            }
            break;
        }
        default:
            break;
    }
}

void SkillEffectHandler::OnEventShotInGameSkill(const sim::EventShotInGameSkill& e) {
    if (!IsMine(e.Entity)) return;
    const std::optional<std::string> base = WorldViewSource::Get().SkillEffectName(e.Info.SkillID);
    // Returns before the switch, so a skill without an effect name plays no swing sound either.
    if (!base) return;
    AudioManager* audio = AudioManager::Instance();
    switch (e.Info.SkillType) {
        case QSkillTypes::RagingDeflect:
            if (audio) audio->PlaySound(CommonDefine::SoundTypes::RagingDeflectSwing, false, 1);
            break;
        case QSkillTypes::CalmingDeflect:
            if (audio) audio->PlaySound(CommonDefine::SoundTypes::DecellballSwing, false, 1);
            break;
        case QSkillTypes::ForceField:
            if (EffectManager* effects = EffectManager::Instance(); effects && m_user.SkillUserModel())
                effects->ShowEffect(e.Info.SkillType, m_user.SkillUserLevel(), EffectName(*base, "Hit"),
                                    m_user.SkillUserModel(), Vector3{}, Vector3::One(),
                                    Quaternion::Identity(), e.Entity, m_user.SkillUserRoomID());
            break;
        default:
            break;
    }
}

// Goes on without an effect name or effect manager, because the attack trigger, the clearing and
// the visibility do not need them. Each branch tests what it uses.
void SkillEffectHandler::OnEventEndInGameSkill(const sim::EventEndInGameSkill& e) {
    if (!IsMine(e.Entity)) return;
    const std::optional<std::string> base = WorldViewSource::Get().SkillEffectName(e.Info.SkillID);
    EffectManager* effects = EffectManager::Instance();
    engine::Transform* view = m_user.SkillUserTransform();
    const QSkillTypes type = e.Info.SkillType;
    const int level = m_user.SkillUserLevel();
    const std::uint8_t room = m_user.SkillUserRoomID();
    // Action matters to the deflects and FlashCounter, None to ShadowStep and Swap. With another
    // end type the branch only leaves the switch, so the clearing below still runs.
    const bool action = e.EndType == sim::QSkillEndTypes::Action;
    const bool none = e.EndType == sim::QSkillEndTypes::None;
    float delay = 0;

    switch (type) {
        case QSkillTypes::ShadowStep:
            if (none && base && effects)
                effects->ShowEffect(type, level, EffectName(*base, "Once"), view->Position(), e.Entity, room,
                                    true);
            break;
        case QSkillTypes::RagingDeflect:
        case QSkillTypes::CalmingDeflect:
            if (!action) break;
            m_user.SkillUserAttackTrigger();
            if (base && effects)
                effects->ShowEffect(type, level, EffectName(*base, "Swing"), view, Vector3{},
                                    Quaternion::Identity(), e.Entity, room);
            // This hit effect is chosen by type and not by name, so it needs no `base`.
            if (BallObject* ball = BallView(e.TargetEntity); ball && effects)
                effects->ShowEffect(type == QSkillTypes::RagingDeflect
                                        ? sim::QEffectTypes::RagingDeflectBallHit
                                        : sim::QEffectTypes::DecelballBallHit,
                                    ball->GetTransform()->Position(), e.TargetEntity, room, true);
            break;
        case QSkillTypes::Swap:
            if (!none || !base || !effects) break;
            effects->ShowEffect(type, level, EffectName(*base, "End"), view->Position() + kRaised, e.Entity,
                                room, true);
            // The other agent may have no view; then only the user's End effect is shown.
            if (RunPlayerBase* other = PlayerView(e.TargetEntity))
                effects->ShowEffect(type, level, EffectName(*base, "End"),
                                    other->GetTransform()->Position() + kRaised, e.TargetEntity, room, true);
            break;
        case QSkillTypes::FlashCounter:
            if (!action) break;
            m_user.SkillUserAttackTrigger();
            // The recorded effects last as long as the user's stun: 1.5 s of stun gives a delay of
            // 1.5, no stun gives 0.2. Set before the test below, so it holds even if no effect can
            // be shown.
            delay = StunTime(e.Entity).value_or(kFlashCounterEndDelay);
            if (!base || !effects) break;
            effects->ShowEffect(type, level, EffectName(*base, "Attack"), view, Vector3{}, view->Rotation(),
                                e.Entity, room);
            if (RunPlayerBase* other = PlayerView(e.TargetEntity)) {
                EffectManager::Effect seal =
                    effects->ShowEffect(type, level, EffectName(*base, "Seal"), other->GetTransform(),
                                        Vector3{}, Quaternion::Identity(), e.TargetEntity, room);
                // The seal is not recorded, because its life follows the target's stun time (or
                // 0.3) and not the user's delay.
                if (seal)
                    seal->SetLifeTime(StunTime(e.TargetEntity).value_or(kFlashCounterSealLife), false, false);
            }
            break;
        default:
            break;
    }
    // Null when no start came before this end. Only a FlashCounter that ended with Action brings a
    // delay other than 0.
    if (m_CurrSkillEffect) m_CurrSkillEffect->Clear(delay);
    // Undoes the hiding done in StartSkillEffect, whatever the end type; an agent that is not
    // alive is not shown again here.
    if (type == QSkillTypes::ShadowStep && m_user.SkillUserIsAlive()) m_user.SetSkillUserShow(true);
}

}  // namespace client
