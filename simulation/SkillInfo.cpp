// The skill rules: use, running time, targets, shots and end of the one skill an agent carries.
#include "simulation/SkillInfo.h"

#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/Frame.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"

namespace sim {

namespace {

// The force move of the counter skill lasts 0.1 s (single-precision 0.1 truncated).
constexpr FP kCounterMoveTime = FP::FromRaw(6553);
// With 0.1 s being raw 6553, one second is raw 65536, so this is half a second.
constexpr FP kSuperJumpTime = FP::FromRaw(0x8000);

// A missing move component reads as None, the same as a character under its own control, so
// callers that need the component must test the pointer as well.
QPlayerControllType ControlOf(const PlayerMove* move) {
    return move ? move->ControllType : QPlayerControllType::None;
}

// The skills that move the character or act from where it stands want it under its own control; the
// dash also wants a direction to dash in.
bool MovingSkillFree(QSkillTypes type, const PlayerMove* move, QPlayerControllType control) {
    if (!move || control != QPlayerControllType::None) return false;
    return type != QSkillTypes::Dash || !move->PrevDir.IsZero();
}

// 2 × (a × b) with the lowest raw bit cleared, as the counter's landing point is computed.
FP TwiceProduct(FP a, FP b) {
    return FP::FromRaw(((a * b) * 2).RawValue & ~int64_t{1});
}

}  // namespace

// Durations are stored in thousandths, so a Value1 of 1500 reads as 1.5 s. The super jump's value
// is passed on unscaled, and kinds without a first value give 0.
float SkillInfo::GetValue1() const {
    switch (SkillType) {
        case QSkillTypes::Dash:
        case QSkillTypes::ShadowStep:
        case QSkillTypes::ForceField:
        case QSkillTypes::RagingDeflect:
        case QSkillTypes::CalmingDeflect:
        case QSkillTypes::Freeze:
        case QSkillTypes::Pull:
        case QSkillTypes::Swap:
        case QSkillTypes::FlashCounter:
            return static_cast<float>(Value1) / 1000.0f;
        case QSkillTypes::SuperJump:
            return static_cast<float>(Value1);
        default:
            return 0.0f;
    }
}

// The scale depends on the kind: a force field's 3 stays 3, the number of shots it lasts, while a
// dash's 1800 becomes a speed value of 1.8 and a flash counter's 2000 becomes 2 s of bondage.
float SkillInfo::GetValue2() const {
    switch (SkillType) {
        case QSkillTypes::SuperJump:
        case QSkillTypes::ForceField:
        case QSkillTypes::Freeze:
        case QSkillTypes::Pull:
        case QSkillTypes::Swap:
            return static_cast<float>(Value2);
        case QSkillTypes::Dash:
        case QSkillTypes::ShadowStep:
        case QSkillTypes::RagingDeflect:
        case QSkillTypes::CalmingDeflect:
        case QSkillTypes::FlashCounter:
            return static_cast<float>(Value2) / 1000.0f;
        default:
            return 0.0f;
    }
}

float SkillInfo::GetCoolTime() const {
    return CoolTime > FP::Zero ? CoolTime.AsFloat() / 1000.0f : 1.0f;
}

// Sends no end event and undoes no effect on the ball or the movement; a running skill that has to
// be wound up needs EndInGameSkill first, while its kind and target are still known.
void InGameSkill::InitData() {
    CurrValue = 0;
    CurrCoolTime = FP::Zero;
    DelayActiveTime = FP::Zero;
    MaintainTime = FP::Zero;
    CurrSkillInfo.InitData();
}

bool InGameSkill::IsAutoAttack() const {
    if (!IsUseSkill()) return false;
    switch (SkillType()) {
        case QSkillTypes::ForceField:
        case QSkillTypes::RagingDeflect:
        case QSkillTypes::CalmingDeflect:
        case QSkillTypes::FlashCounter:
            return true;
        default:
            return false;
    }
}

float InGameSkill::GetCoolTime() const {
    if (SkillID() != 0 && CurrSkillInfo.CoolTime > FP::Zero)
        return CurrSkillInfo.CoolTime.AsFloat() / 1000.0f;
    return 1.0f;
}

// The order matters: the cool-down is stepped first, then a press is tried, then the running time
// is stepped. A skill used in this tick therefore loses its first tick of MaintainTime at once.
// With skill id 0 the timers stand still.
void InGameSkill::UpdateInGameSkill(Frame& f, EntityRef entity, Agent& agent, PlayerMove* move,
                                    Transform3D* transform, bool isPressed) {
    if (!move || !transform || SkillID() == 0) return;
    const bool cooling = UpdateCoolTime(f);
    if (!cooling && isPressed && CheckUseSkill(f, agent, move))
        ApplyInGameSkill(f, entity, agent, move, transform);
    UpdateMaintainTime(f, entity, agent, move);
}

// The tick that brings the cool-down to zero still returns true, so a press is accepted from the
// next tick on. With 0.01 s left and a longer tick, the rest is cut to 0 rather than going
// negative.
bool InGameSkill::UpdateCoolTime(Frame& f) {
    if (CurrCoolTime <= FP::Zero) return false;
    CurrCoolTime -= f.DeltaTime();
    if (CurrCoolTime < FP::Zero) CurrCoolTime = FP::Zero;
    return true;
}

bool InGameSkill::CheckUseSkill(Frame& f, const Agent& agent, const PlayerMove* move) const {
    (void)f, (void)agent;
    const QPlayerControllType control = ControlOf(move);
    switch (SkillType()) {
        case QSkillTypes::Dash:
        case QSkillTypes::SuperJump:
        case QSkillTypes::ShadowStep:
        case QSkillTypes::Swap:
        case QSkillTypes::FlashCounter:
            return MovingSkillFree(SkillType(), move, control);
        // No control state blocks these kinds here. Whether Freeze or Pull has a ball to act on is
        // settled later, in ApplyInGameSkill.
        case QSkillTypes::ForceField:
        case QSkillTypes::RagingDeflect:
        case QSkillTypes::CalmingDeflect:
        case QSkillTypes::Freeze:
        case QSkillTypes::Pull:
            return true;
        case QSkillTypes::Teleport:
            return control != QPlayerControllType::Bondage && control != QPlayerControllType::Interaction;
        default:
            return false;
    }
}

// Looks for the target before anything is spent. A return from the switch leaves the cool-down at
// zero and sends no event, so the player can press again in the next tick; the shot count and the
// old target are cleared by then.
void InGameSkill::ApplyInGameSkill(Frame& f, EntityRef entity, Agent& agent, PlayerMove* move,
                                   Transform3D* transform) {
    CurrValue = 0;
    SkillTargetEntity = EntityRef::None;
    const uint8_t room = agent.RoomID;
    switch (SkillType()) {
        case QSkillTypes::Freeze: {
            const Ball* ball = RoomCheck::GetRoomBall(f, room);
            if (!ball) return;
            SkillTargetEntity = ball->SelfEntity;
            break;
        }
        case QSkillTypes::Pull: {
            const Ball* ball = RoomCheck::GetRoomBall(f, room, entity, false);
            if (!ball || !ball->IsStartBall()) return;
            SkillTargetEntity = ball->SelfEntity;
            break;
        }
        case QSkillTypes::Swap: {
            if (RoomCheck::GetAliveRoomAgents(f, room, false, true) <= 1 || !transform) return;
            const EntityRef other =
                f.Run().Common.FindClosestPointOnLine(f, transform->Position, agent.CamDir, entity, room);
            if (other == EntityRef::None) return;
            SkillTargetEntity = other;
            break;
        }
        // The target is the agent the ball came from, not the ball, and it must still be alive at
        // the moment of use.
        case QSkillTypes::FlashCounter: {
            const Ball* ball = RoomCheck::GetRoomBall(f, room, entity, true);
            if (!ball) return;
            const Agent* sender = f.TryGet<Agent>(ball->PrevEntity);
            if (!sender || sender->AgentState != QAgentState::Alive) return;
            SkillTargetEntity = ball->PrevEntity;
            break;
        }
        case QSkillTypes::Teleport:
            (void)RoomCheck::GetRoomBall(f, room);
            break;
        default:
            break;
    }
    // The cool-down starts with the use and runs alongside the skill: 8 s of cool-down on a skill
    // that lasts 3 s leaves about 5 s of waiting after its end.
    CurrCoolTime = CurrSkillInfo.GetCoolTimetoFP();
    DelayActiveTime = FP::Zero;
    MaintainTime = FP::Zero;
    ActiveInGameSkill(f, entity, agent, move);
}

// Sets the running time for the kind, applies the immediate effect and then reports the use. It is
// reached directly from a press or from UpdateMaintainTime when a delay runs out.
void InGameSkill::ActiveInGameSkill(Frame& f, EntityRef entity, Agent& agent, PlayerMove* move) {
    (void)agent;
    DelayActiveTime = FP::Zero;
    const FP value1 = CurrSkillInfo.GetValue1toFP();
    switch (SkillType()) {
        case QSkillTypes::Dash:
            MaintainTime = value1;
            if (move) {
                // Control is taken for the same time as the dash runs, and the speed set next is
                // taken back by EndInGameSkill.
                move->SetUnalbeControll(MaintainTime, QPlayerControllType::ForceMove);
                move->SetSkillSpeedUp(f, CurrSkillInfo.GetValue2toFP());
            }
            break;
        case QSkillTypes::SuperJump:
            MaintainTime = kSuperJumpTime;
            if (move) move->PlayerSuperJump(f, move->SelfEntity, value1);
            break;
        case QSkillTypes::ShadowStep:
            MaintainTime = value1;
            if (move) move->SetSkillSpeedUp(f, CurrSkillInfo.GetValue2toFP());
            break;
        case QSkillTypes::ForceField:
        case QSkillTypes::RagingDeflect:
        case QSkillTypes::CalmingDeflect:
        case QSkillTypes::Swap:
        case QSkillTypes::FlashCounter:
            MaintainTime = value1;
            break;
        case QSkillTypes::Freeze:
            MaintainTime = value1;
            if (Ball* ball = f.TryGet<Ball>(SkillTargetEntity)) ball->BallState = QBallState::Freeze;
            break;
        case QSkillTypes::Pull:
            // With a running time of zero, UpdateMaintainTime would neither watch the ball nor end
            // the skill, so a value of zero or less becomes 1 s.
            MaintainTime = value1 > FP::Zero ? value1 : FP::_1;
            if (Ball* ball = f.TryGet<Ball>(SkillTargetEntity)) ball->FixedTarget(f, entity);
            break;
        // MaintainTime stays at zero, so a teleport has no running phase and no end event follows
        // from UpdateMaintainTime.
        case QSkillTypes::Teleport:
            if (move) move->TelelportPlayerToClosestRoom(f);
            break;
        default:
            break;
    }
    f.Events.UseInGameSkill(entity, CurrSkillInfo, SkillTargetEntity);
}

// Steps one phase per call: a pending delay first, then the running time. The tick in which a
// delay runs out only activates the skill; its running time starts to count in the next one.
void InGameSkill::UpdateMaintainTime(Frame& f, EntityRef entity, Agent& agent, PlayerMove* move) {
    if (DelayActiveTime > FP::Zero) {
        DelayActiveTime -= f.DeltaTime();
        if (DelayActiveTime <= FP::Zero) {
            DelayActiveTime = FP::Zero;
            ActiveInGameSkill(f, entity, agent, move);
        }
        return;
    }
    if (MaintainTime <= FP::Zero) return;
    MaintainTime -= f.DeltaTime();
    if (MaintainTime > FP::Zero) {
        CheckSkillTarget(f, entity, agent);
        return;
    }
    MaintainTime = FP::Zero;
    // The end type None marks a skill that ran its full time, and Swap depends on it to exchange
    // the positions.
    EndInGameSkill(f, entity, SkillTargetEntity, QSkillEndTypes::None);
}

// Ends a running skill early once its target no longer fits. A flash counter needs its target to
// exist and stay in the caster's room; a pull needs the ball to exist and still be heading for the
// caster.
void InGameSkill::CheckSkillTarget(Frame& f, EntityRef entity, Agent& agent) {
    if (SkillTargetEntity == EntityRef::None) return;
    switch (SkillType()) {
        case QSkillTypes::FlashCounter: {
            const Agent* target = f.TryGet<Agent>(SkillTargetEntity);
            if (!target)
                EndInGameSkill(f, entity, SkillTargetEntity, QSkillEndTypes::TargetError);
            else if (target->RoomID != agent.RoomID)
                EndInGameSkill(f, entity, SkillTargetEntity, QSkillEndTypes::TargetDiffRoom);
            break;
        }
        case QSkillTypes::Pull: {
            const Ball* ball = f.TryGet<Ball>(SkillTargetEntity);
            if (!ball)
                EndInGameSkill(f, entity, EntityRef::None, QSkillEndTypes::TargetError);
            else if (ball->TargetEntity != entity)
                EndInGameSkill(f, entity, SkillTargetEntity, QSkillEndTypes::TargetChange);
            break;
        }
        default:
            break;
    }
}

// Stops the timers, winds up the effect by kind, reports the end and only then forgets the target,
// because the Freeze and FlashCounter branches may still read it. The cool-down is left running.
void InGameSkill::EndInGameSkill(Frame& f, EntityRef entity, EntityRef target, QSkillEndTypes endType) {
    DelayActiveTime = FP::Zero;
    MaintainTime = FP::Zero;
    EntityRef reported = target;
    switch (SkillType()) {
        case QSkillTypes::Dash:
        case QSkillTypes::ShadowStep:
            if (PlayerMove* move = f.TryGet<PlayerMove>(entity)) move->SetSkillSpeedUp(f, FP::Zero);
            break;
        case QSkillTypes::Freeze: {
            // An end without a named ball (the caster's elimination) still lets the held ball go.
            const EntityRef held = target != EntityRef::None ? target : SkillTargetEntity;
            if (Ball* ball = f.TryGet<Ball>(held)) ball->BallState = QBallState::Play;
            break;
        }
        case QSkillTypes::Swap: {
            // The exchange happens when the time runs out, so the running time acts as a wind-up,
            // and an end for another reason leaves both characters where they are.
            if (endType != QSkillEndTypes::None) break;
            Transform3D* other = f.TryGet<Transform3D>(target);
            Transform3D* self = f.TryGet<Transform3D>(entity);
            if (!other || !self || other == self) break;
            const FPVector3 position = self->Position;
            self->Position = other->Position;
            other->Position = position;
            break;
        }
        case QSkillTypes::FlashCounter: {
            // The counter strikes only on an end of type Action; running out of time or losing the
            // target just ends the skill. The event then names the stored target instead of the
            // one passed in.
            if (endType != QSkillEndTypes::Action || SkillTargetEntity == EntityRef::None) break;
            reported = SkillTargetEntity;
            PlayerMove* selfMove = f.TryGet<PlayerMove>(entity);
            Transform3D* self = f.TryGet<Transform3D>(entity);
            PlayerMove* targetMove = f.TryGet<PlayerMove>(SkillTargetEntity);
            Transform3D* other = f.TryGet<Transform3D>(SkillTargetEntity);
            if (!selfMove || !self || !targetMove || !other) break;
            targetMove->SetUnalbeControll(CurrSkillInfo.GetValue2toFP(), QPlayerControllType::Bondage);
            // The caster lands two radii beyond the target on the line through both. From x = 0
            // with the target at x = 5 and a radius of 0.5, the landing point is x = 6.
            const FPVector3 d = (other->Position - self->Position).Normalized();
            const FP radius = f.Run().Common.OriPlayerRadius;
            const FPVector3 past =
                other->Position +
                FPVector3{TwiceProduct(d.X, radius), TwiceProduct(d.Y, radius), TwiceProduct(d.Z, radius)};
            selfMove->SetForceMove(kCounterMoveTime, self->Position, past);
            break;
        }
        default:
            break;
    }
    f.Events.EndInGameSkill(entity, CurrSkillInfo, endType, reported);
    SkillTargetEntity = EntityRef::None;
}

// CurrValue counts shots for every kind, but only a force field reports them and is used up by
// them. With a Value2 of 3, the third shot brings the count to 3 and ends the skill, after its own
// shot event has gone out.
void InGameSkill::ShotInGameSkill(Frame& f, EntityRef entity, EntityRef target) {
    ++CurrValue;
    if (SkillType() != QSkillTypes::ForceField) return;
    f.Events.ShotInGameSkill(entity, CurrSkillInfo, target);
    if (CurrSkillInfo.GetValue2() <= static_cast<float>(CurrValue))
        EndInGameSkill(f, entity, target, QSkillEndTypes::Action);
}

// Changes nothing and leaves the cool-down to the caller.
bool InGameSkill::IsSkillAvailable(Frame& f, const Agent& agent, const PlayerMove* move) const {
    const QPlayerControllType control = ControlOf(move);
    switch (SkillType()) {
        case QSkillTypes::Dash:
        case QSkillTypes::SuperJump:
        case QSkillTypes::ShadowStep:
        case QSkillTypes::Swap:
        case QSkillTypes::FlashCounter:
            return MovingSkillFree(SkillType(), move, control);
        case QSkillTypes::ForceField:
        case QSkillTypes::RagingDeflect:
        case QSkillTypes::CalmingDeflect:
        case QSkillTypes::Pull:
            return control != QPlayerControllType::Bondage;
        // Offered only while the room's ball is heading for this agent or came from it last.
        case QSkillTypes::Freeze: {
            const Ball* ball = RoomCheck::GetRoomBall(f, agent.RoomID);
            return ball && control != QPlayerControllType::Bondage &&
                   (ball->TargetEntity == agent.SelfEntity || ball->PrevEntity == agent.SelfEntity);
        }
        case QSkillTypes::Teleport:
            return control != QPlayerControllType::Bondage && control != QPlayerControllType::Interaction;
        default:
            return true;
    }
}

}  // namespace sim
