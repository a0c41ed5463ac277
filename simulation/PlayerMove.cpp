/*
 * Drives one character's movement. GetPlayerInputData gathers a tick's input into InputData, and
 * Update turns it into jumps, a controller step, an animation state, facing and a position kept to
 * the room. ControllType decides whether that input counts, with UnableControllTimer limiting a
 * timed lock. JumpCount, JumpCheckTime and AniState carry a jump from tick to tick, and
 * ConfigState tells which collider size and controller configuration are in use. The remaining
 * methods change this shared state for spawning, death, throws, skills and teleports. Initialize
 * comes first, since it sets SelfEntity and the configurations.
 */
#include "simulation/PlayerMove.h"

#include <string>

#include "platform/lockstep/Physics3D.h"

#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/CollisionSystem.h"
#include "simulation/CommonDefine.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomInfo.h"
#include "simulation/TeleportRoom.h"

namespace sim {

using lockstep::CharacterController3D;
using lockstep::FPQuaternion;
using lockstep::Hit3D;
using lockstep::PhysicsBody3D;
using lockstep::PhysicsBodyStatus;

namespace {

// The landing-check delay: the single-precision 0.1 s truncated to fixed point.
constexpr FP kJumpCheckTime = FP::FromRaw(6553);
// Base speed when the default controller configuration is missing.
constexpr FP kFallbackMaxSpeed = FP::_5;
// A body moving faster than this counts as moving for the facing and the wake-up.
constexpr FP kBodyMovingSpeed = FP::_0_5;
// The fall speed is cut to this.
constexpr FP kMaxFallSpeed = FP::_30;
// A thrown character keeps a third of its velocity when it jumps.
constexpr FP kThrowJumpKeep = FP::FromRaw(21845);

// Scratch space of the physics queries, reused from tick to tick.
std::vector<Hit3D>& ScratchHits() {
    // Callers on the same thread get the same vector, so hits must be read before the next query
    // that uses it.
    thread_local std::vector<Hit3D> hits;
    return hits;
}

// Drops the height, so that camera directions are compared and applied in the horizontal plane
// only.
FPVector3 Flat(FPVector3 v) {
    return {v.X, FP::Zero, v.Z};
}

// Turns the transform so that it faces along the direction; a zero direction leaves it as it is.
void LookAlong(Transform3D& transform, FPVector3 direction) {
    if (direction == FPVector3::Zero) return;
    transform.Rotation = FPQuaternion::LookRotation(direction, FPVector3::Up);
}

void ZeroBody(PhysicsBody3D* body) {
    if (!body) return;
    body->Velocity = FPVector3::Zero;
    body->AngularVelocity = FPVector3::Zero;
}

// The bot's one-tick requests: each is read and cleared.
bool TakeFlag(Bool32& flag) {
    const bool value = flag;
    flag = false;
    return value;
}

}  // namespace

// True when the character is free or held by exactly the type asked for. Asking for None is
// therefore true only when it is free.
bool PlayerMove::IsControll(QPlayerControllType type) const {
    return ControllType == QPlayerControllType::None ||
           (type != QPlayerControllType::None && type == ControllType);
}

// Bondage and ForceMove take away movement but not the attack; any other lock blocks both.
bool PlayerMove::IsControllAttack() const {
    return ControllType == QPlayerControllType::None || ControllType == QPlayerControllType::Bondage ||
           ControllType == QPlayerControllType::ForceMove;
}

// InputData is cleared first, so every early return leaves a tick without input. A dash suppresses
// jump, skill, interaction and direction, while attack and camera still pass. Locks other than
// Bondage drop the direction here; a recorded jump is filtered later by Update, which accepts it
// only under None.
void PlayerMove::GetPlayerInputData(Frame& f, Agent* agent, Transform3D* transform) {
    InitInputData();
    if (!agent || SelfEntity == EntityRef{}) return;
    const bool dashing = agent->IsUseSkill(QSkillTypes::Dash);
    const bool steers =
        ControllType == QPlayerControllType::None || ControllType == QPlayerControllType::Bondage;

    if (agent->AgentType == QAgentType::Player) {
        // A slot outside the input slots (a bot row typed as a player) reads as no input.
        if (Player.Index < 0 || Player.Index >= Frame::PLAYER_COUNT) return;
        const Input& input = *f.GetPlayerInput(Player.Index);
        if (!dashing) {
            InputData.Jump = input.Jump();
            InputData.UseSkill = input.Skill();
            InputData.UseInteraction = input.Interaction();
            if (steers) InputData.MoveDirection = input.Direction3D();
        }
        InputData.Attack = input.Attack();
        InputData.CamDirection = input.CamDirection();
        return;
    }

    AIUnit* unit = f.TryGet<AIUnit>(SelfEntity);
    if (!unit) return;
    // During a dash these requests are not taken from the unit, so one that is already pending
    // stays set for a call after the dash.
    if (!dashing) {
        InputData.Jump = TakeFlag(unit->IsJump);
        InputData.UseSkill = TakeFlag(unit->IsSkill);
        InputData.UseInteraction = unit->InteractionValue;
        unit->InteractionValue = 0;
        if (steers) InputData.MoveDirection = unit->MoveDir;
    }
    // The attack is taken even during a dash, in line with the player branch above.
    InputData.Attack = TakeFlag(unit->IsAttack);
    InputData.CamDirection =
        f.Run().Common.TestTopView && transform ? transform->Rotation * FPVector3::Forward : unit->ViewDir;
}

// Does nothing without an agent or a controller. The body and the transform are optional, so each
// use of them is guarded. The order of the steps matters: later ones read the velocity, the jump
// state and the position that earlier ones leave.
void PlayerMove::Update(Frame& f, EntityRef entity, Agent* agent) {
    if (!agent) return;
    CharacterController3D* controller = f.TryGet<CharacterController3D>(entity);
    if (!controller) return;
    PhysicsBody3D* body = f.TryGet<PhysicsBody3D>(entity);
    Transform3D* transform = f.TryGet<Transform3D>(entity);
    std::vector<Hit3D>& hits = ScratchHits();

    // 2. Range check.
    if (transform && !CheckCharacterCollection(f, *transform)) {
        // Only a living character is reported, but the tick ends here in any state: no timer,
        // controller step or room clamp runs while out of range.
        if (agent->AgentState == QAgentState::Alive) agent->OutRange(f, entity, false);
        return;
    }

    // 3. Nobody steers, jumps or acts before the match is active; gravity still runs.
    if (f.Global->GamePlayState < QGameplayState::Active) InitInputData();

    // 4, 5. Landing.
    if (JumpCheckTime > FP::Zero) JumpCheckTime -= f.DeltaTime();
    bool isGround = false;
    // Grounded is the value from before this tick's Move. JumpCheckTime keeps the floor under a
    // fresh jump from being taken for a landing.
    if (controller->Grounded && JumpCheckTime <= FP::Zero) {
        // A count of zero means the character was already standing, so there is no landing to
        // confirm or announce.
        if (JumpCount == 0) {
            isGround = true;
        } else if (CheckGround(f, entity, transform, hits)) {
            // The event is chosen before SetJump, because a count of zero clears IsSuperJump. The
            // transform can be used below without a check, since CheckGround returns false when it
            // is null.
            if (IsSuperJump) {
                f.Events.SkillEffectEvent(QSkillTypes::SuperJump, entity, false, RoomID);
            } else {
                f.Events.EffectEvent(transform->Position, QEffectTypes::JumpLanding, entity, false, RoomID);
            }
            SetJump(0, false, kJumpCheckTime);
            // Both velocities are cleared so that the speed of the fall or throw does not carry on
            // along the ground.
            controller->Velocity = FPVector3::Zero;
            ZeroBody(body);
            isGround = true;
        }
    }

    // 6. Input.
    FPVector2 move{};
    bool jumpStarted = false;
    if (ControllType == QPlayerControllType::None) {
        move = InputData.MoveDirection;
        // With a limit of 2, counts 0 and 1 allow a jump and 2 refuses it. The super jump's marker
        // of 255 refuses it too, until SetActionData lowers it to 1 at the top of the flight.
        if (InputData.Jump && JumpCount < MaxJumpCount) {
            jumpStarted = true;
            if (body) {
                // A thrown body moving at 9 goes into the jump at about 3, so the throw still
                // shows; otherwise the jump starts from rest.
                if (IsThrowPlayer) {
                    body->Velocity *= kThrowJumpKeep;
                    body->AngularVelocity *= kThrowJumpKeep;
                } else {
                    controller->Velocity = FPVector3::Zero;
                    ZeroBody(body);
                }
            }
            if (JumpCount != 0) {
                // For a count of 2, SetJump restarts the landing delay only if IsSuperJump is
                // still set; after an ordinary first jump it leaves the delay as it is.
                SetJump(2, false, kJumpCheckTime);
            } else {
                JumpCount = 1;
                IsThrowPlayer = false;
                JumpCheckTime = kJumpCheckTime;
                // Only the first jump raises this effect; the second is shown by the JumpUp2
                // animation.
                f.Events.EffectEvent(transform ? transform->Position : FPVector3::Zero, QEffectTypes::Jump,
                                     entity, false, RoomID);
            }
        }
    }

    // 7, 8. Direction and the controller's step.
    FPVector3 direction = PrevDir;
    // Under ForceMove, PrevDir keeps the direction set by SetForceMove and steers the step. Under
    // any other lock move is still zero, so PrevDir becomes zero and the character neither steers
    // nor turns with it.
    if (ControllType != QPlayerControllType::ForceMove) {
        PrevDir = FPVector3{move.X, FP::Zero, move.Y};
        direction = ControllType == QPlayerControllType::None ? PrevDir : FPVector3::Zero;
    }
    // Runs before SetActionData, which picks the animation from the velocity this step leaves
    // behind.
    controller->Move(f, entity, direction, f.FindSystem<CollisionSystem>());

    // 9, 10. Animation, then the jump's launch.
    SetActionData(f, entity, controller, isGround, false, false);
    // Launched after SetActionData, so that the change to the double-jump configuration is already
    // made when a second jump starts.
    if (jumpStarted) controller->Jump(f, true);

    // 11, 12. Facing.
    CurrentCameraDir = Flat(InputData.CamDirection);
    // The controller counts as moving at any speed, the body only above its threshold, so slight
    // drift of the body does not turn or wake the character.
    const bool moving = controller->Velocity.Magnitude() > FP::Zero ||
                        (body && body->Velocity.Magnitude() > kBodyMovingSpeed);
    // PrevDir is zero when nobody steers, and LookAlong then keeps the rotation, so a character
    // falling without input does not turn.
    if (moving) {
        // Stored while moving as well, so that a character coming to rest does not swing round to
        // the camera unless the camera has turned since the last tick.
        PreviousCameraDir = CurrentCameraDir;
        if (transform) LookAlong(*transform, PrevDir);
    } else {
        // An idle, free character follows the camera only when its direction has changed. A zero
        // previous direction means there is nothing yet to compare with.
        if (transform && ControllType == QPlayerControllType::None && AniState == QAnimationState::Idle &&
            CurrentCameraDir != PreviousCameraDir && PreviousCameraDir != FPVector3::Zero)
            LookAlong(*transform, CurrentCameraDir);
        PreviousCameraDir = CurrentCameraDir;
    }

    // 13. Wake.
    if (body && body->Status == PhysicsBodyStatus::Asleep && moving) body->WakeUp();

    // 14. Fall limit, on the whole vector.
    const FPVector3 velocity = controller->Velocity;
    // Scaling the whole vector keeps the angle of the fall: (30, -40, 0) has length 50 and becomes
    // (18, -24, 0), of length 30. Upward motion is not limited here.
    if (velocity.Y < FP::Zero && velocity.Magnitude() >= kMaxFallSpeed)
        controller->Velocity = velocity.Normalized() * kMaxFallSpeed;

    // 15 to 17. Restrictions, the room clamp and the clamp's reference.
    UpdateUnableControll(f, transform);
    // The clamp follows UpdateUnableControll because a scripted move writes the position there.
    // PrevPos is stored last, so the next clamp starts from the position this tick ended on.
    if (transform) {
        UpdateRoomZone(f, *transform, agent->RoomID);
        PrevPos = transform->Position;
    }
}

// True means in range: the character's shape, placed at the controller's offset, touches no
// ground-layer collider tagged OutRange.
bool PlayerMove::CheckCharacterCollection(Frame& f, const Transform3D& transform) {
    const auto& common = f.Run().Common;
    // ConfigState is asked rather than JumpCount, because it tells which size was last applied to
    // the character.
    const bool jump2 = ConfigState == QConfigState::Jump2;
    const lockstep::Shape3D& shape = jump2 ? common.PlayerDoubleJumpShape3D : common.PlayerShape3D;
    const lockstep::CharacterController3DConfig* config =
        f.Assets.CharacterController3DConfig(jump2 ? DoubleJumpConfig : DefaultConfig);
    // Without a configuration the shape is tested at the transform's own position.
    const FPVector3 offset = config ? config->Offset : FPVector3::Zero;
    return !lockstep::Physics3D::OverlapsTagged(f, shape, transform.Position + offset, FPQuaternion::Identity,
                                                common.GroundLayerMask, lockstep::HitAll,
                                                static_cast<int16_t>(CommonDefine::EShapeUserTag::OutRange));
}

// Confirms a landing that the controller has reported through Grounded; Update calls it only after
// a jump or a throw. Without a transform the answer is no.
bool PlayerMove::CheckGround(Frame& f, EntityRef entity, const Transform3D* transform,
                             std::vector<Hit3D>& hits) {
    (void)entity;
    if (!transform) return false;
    const auto& common = f.Run().Common;
    // The ray starts 0.5 above the character's position and is 1 long, so it finds ground down to
    // 0.5 below it. Starting higher keeps a floor that the feet have slightly entered within
    // reach.
    lockstep::Physics3D::RaycastAll(f, transform->Position + FPVector3{FP::Zero, FP::_0_5, FP::Zero},
                                    FPVector3::Down, FP::_1, common.GroundLayerMask, lockstep::HitAll, hits);
    // Triggers share the layer but carry no weight, so only a solid hit counts as ground.
    for (const Hit3D& hit : hits)
        if (!hit.IsTrigger) return true;

    const bool jump2 = JumpCount == 2;
    const lockstep::Shape3D& shape = jump2 ? common.CheckPlayerDoubleJumpShape3D : common.CheckPlayerShape3D;
    const FP radius = jump2 ? common.OriDoubleJumpPlayerRadius : common.OriPlayerRadius;
    lockstep::Physics3D::OverlapShape(f, shape, transform->Position + FPVector3{FP::Zero, radius, FP::Zero},
                                      transform->Rotation, common.GroundLayerMask, lockstep::HitAll, hits);
    // Here a solid overlap answers no and none answers yes, the reverse of the ray test above.
    for (const Hit3D& hit : hits)
        if (!hit.IsTrigger) return false;
    return true;
}

// A count of 1 starts the landing delay, with a negative time raised to zero. A count of 0 ends
// the jump and ignores checkTime. Other counts, such as 2 and 255, store checkTime only during a
// super jump, so IsSuperJump must be set before the call.
void PlayerMove::SetJump(uint8_t count, bool isThrowPlayer, FP checkTime) {
    IsThrowPlayer = isThrowPlayer;
    JumpCount = count;
    if (count == 1) {
        JumpCheckTime = checkTime > FP::Zero ? checkTime : FP::Zero;
    } else if (count == 0) {
        IsSuperJump = false;
        IsIgnoreJumpGround = false;
        JumpCheckTime = FP::Zero;
    } else if (IsSuperJump) {
        JumpCheckTime = checkTime;
    }
}

// Picks the animation by the first case that fits: the delay after a jump, the ground, rising,
// then falling. It forwards only a changed state unless forced, so an unchanged one raises no
// event.
void PlayerMove::SetActionData(Frame& f, EntityRef entity, CharacterController3D* controller, bool isGround,
                               bool isJump, bool isForceEvent) {
    (void)isJump;
    if (!controller) return;
    const FP speed = controller->Velocity.Magnitude();
    // A count of 255 marks a super jump that has not yet reached its top.
    const QAnimationState rising = IsSuperJump && JumpCount == 255 ? QAnimationState::SuperJump
                                   : JumpCount == 2                ? QAnimationState::JumpUp2
                                                                   : QAnimationState::JumpUp;
    QAnimationState state;
    // Tested ahead of the velocity because Update calls this before the launch, when the
    // controller may not be rising yet.
    if (JumpCheckTime > FP::Zero) {
        state = rising;
    } else if (isGround) {
        state = ControllType == QPlayerControllType::Tired ? QAnimationState::Tired
                : PrevDir.Magnitude() > FP::Zero           ? QAnimationState::Run
                                                           : QAnimationState::Idle;
    } else if (controller->Velocity.Y > FP::Zero) {
        state = rising;
    } else if (AniState == QAnimationState::JumpUp2 || JumpCount == 2) {
        // The second jump keeps its pose on the way down as well, and with it the double-jump
        // collider, until the landing.
        state = QAnimationState::JumpUp2;
    } else {
        state = QAnimationState::JumpFall;
        if (IsSuperJump && JumpCount == 255) {
            // The top of a super jump: from here it is an ordinary first jump.
            JumpCount = 1;
            IsThrowPlayer = false;
            JumpCheckTime = kJumpCheckTime;
        }
    }
    // Stored ahead of the early return, so that later events carry the current speed even when the
    // state has not changed.
    VelocityMagnitude = speed;
    if (!isForceEvent && state == AniState) return;
    SetAnimationState(f, entity, controller, state, isForceEvent);
}

void PlayerMove::SetAnimationState(Frame& f, EntityRef entity, CharacterController3D* controller,
                                   QAnimationState state, bool isForceEvent) {
    // The configuration follows the requested state even when the held pose below stops the
    // animation itself from changing.
    SetCharacterControllConfig(f, entity, controller, state, isForceEvent);
    // The interaction pose is held while the interaction runs.
    if (AniState == QAnimationState::Interaction && ControllType == QPlayerControllType::Interaction) return;
    f.Events.PlayerAnimation(entity, state, VelocityMagnitude, isForceEvent);
    AniState = state;
}

// Only JumpUp2 uses the double-jump size; every other state shares the default. Without force,
// nothing is done when that size is already recorded, which keeps the configuration from being set
// again at each change of animation.
void PlayerMove::SetCharacterControllConfig(Frame& f, EntityRef entity, CharacterController3D* controller,
                                            QAnimationState state, bool isForce) {
    if (!controller) return;
    const bool jump2 = state == QAnimationState::JumpUp2;
    const QConfigState wanted = jump2 ? QConfigState::Jump2 : QConfigState::Default;
    if (!isForce && ConfigState == wanted) return;
    if (lockstep::PhysicsCollider3D* collider = f.TryGet<lockstep::PhysicsCollider3D>(entity)) {
        const auto& common = f.Run().Common;
        const FP radius = jump2 ? common.OriDoubleJumpPlayerRadius : common.OriPlayerRadius;
        collider->Shape.SphereRadius = radius;
        // Raising the centre by the radius keeps the sphere's lowest point at the entity's origin:
        // with radius 0.5 it spans heights 0 to 1. Changing the radius alone would shift the feet.
        collider->Shape.LocalPosition = FPVector3{FP::Zero, radius, FP::Zero};
        const AssetId configRef = jump2 ? DoubleJumpConfig : DefaultConfig;
        controller->SetConfig(f, configRef);
        const lockstep::CharacterController3DConfig* config = f.Assets.CharacterController3DConfig(configRef);
        // Called after SetConfig, so that running item and skill bonuses are added to the new base
        // speed. A missing configuration passes no value and keeps the earlier base.
        SetSpeed(controller, config ? std::optional<FP>(config->MaxSpeed) : std::nullopt);
    }
    ConfigState = wanted;
}

// Bonuses are fractions of BaseMaxSpeed, not of the current base: with BaseMaxSpeed 5, a current
// base of 4, item 0.2 and skill 0.1 the result is 4 + 1 + 0.5 = 5.5. If neither bonus is above
// zero, both are left out.
void PlayerMove::SetSpeed(CharacterController3D* controller, std::optional<FP> maxSpeed) {
    if (!controller) return;
    if (maxSpeed) CurrBaseMaxSpeed = *maxSpeed;
    if (ItemUseSpeedUpValue > FP::Zero || SkillUseSpeedUpValue > FP::Zero) {
        controller->MaxSpeed =
            CurrBaseMaxSpeed + BaseMaxSpeed * ItemUseSpeedUpValue + BaseMaxSpeed * SkillUseSpeedUpValue;
    } else {
        controller->MaxSpeed = CurrBaseMaxSpeed;
    }
}

// Leaves CurrBaseMaxSpeed alone, so the forced speed lasts only until the next SetSpeed.
void PlayerMove::SetForceSpeed(CharacterController3D* controller, FP speed) {
    if (controller) controller->MaxSpeed = speed;
}

void PlayerMove::SetSkillSpeedUp(Frame& f, FP value) {
    if (value == SkillUseSpeedUpValue) return;
    // Stored before the controller is looked up; if there is none, the next SetSpeed still applies
    // the bonus.
    SkillUseSpeedUpValue = value;
    PrevDir = PrevDir.Normalized();
    SetSpeed(f.TryGet<CharacterController3D>(SelfEntity));
}

void PlayerMove::SetItemSpeedUp(Frame& f, FP value) {
    if (value == ItemUseSpeedUpValue) return;
    ItemUseSpeedUpValue = value;
    SetSpeed(f.TryGet<CharacterController3D>(SelfEntity));
}

// Force sets any type and ends the timer. Without force a lock replaces the type but keeps the
// timer, and a release is accepted only once no time is left: with 0.5 s remaining, a request for
// None does not free the character.
void PlayerMove::SetControll(QPlayerControllType type, bool isForce) {
    if (isForce) {
        ControllType = type;
        UnableControllTimer = FP::Zero;
    } else if (type != QPlayerControllType::None) {
        ControllType = type;
    } else if (UnableControllTimer <= FP::Zero) {
        ControllType = QPlayerControllType::None;
        UnableControllTimer = FP::Zero;
    }
    if (type != QPlayerControllType::ForceMove) InitForceMove();
}

// A time of zero or less only stores the timer and leaves the type as it is. With a positive time,
// type None keeps the present type, and UpdateUnableControll still frees the character when the
// time is up.
void PlayerMove::SetUnalbeControll(FP time, QPlayerControllType type) {
    UnableControllTimer = time;
    if (time <= FP::Zero) return;
    if (type != QPlayerControllType::None) ControllType = type;
    if (type != QPlayerControllType::ForceMove) InitForceMove();
}

void PlayerMove::SetForceMove(FP time, FPVector3 start, FPVector3 dest) {
    if (time <= FP::Zero) return;
    UnableControllTimer = time;
    // Keeps the full duration while UnableControllTimer counts down; their ratio gives the
    // progress along the path.
    ForceMoveTime = time;
    ControllType = QPlayerControllType::ForceMove;
    ForceMoveStartPos = start;
    ForceMoveDestPos = dest;
    // Height is left out, so the controller's step and the facing follow the path only
    // horizontally.
    PrevDir = FPVector3{dest.X - start.X, FP::Zero, dest.Z - start.Z};
}

void PlayerMove::SetInteraction(Frame& f, FP time) {
    if (time > FP::Zero) {
        UnableControllTimer = time;
        // Set before the animation call, because SetAnimationState holds the pose only while this
        // type is in force.
        ControllType = QPlayerControllType::Interaction;
        InitForceMove();
        if (CharacterController3D* controller = f.TryGet<CharacterController3D>(SelfEntity))
            SetAnimationState(f, SelfEntity, controller, QAnimationState::Interaction, true);
    } else if (ControllType == QPlayerControllType::Interaction) {
        ControllType = QPlayerControllType::None;
        UnableControllTimer = FP::Zero;
        InitForceMove();
    }
}

void PlayerMove::InitForceMove() {
    // A zero ForceMoveTime is what tells UpdateUnableControll that no path is set; it also keeps
    // that method from dividing by zero.
    ForceMoveTime = FP::Zero;
    ForceMoveStartPos = FPVector3::Zero;
    ForceMoveDestPos = FPVector3::Zero;
}

void PlayerMove::UpdateUnableControll(Frame& f, Transform3D* transform) {
    // A lock without a running timer has no time limit; it stays until another method changes it.
    if (UnableControllTimer <= FP::Zero) return;
    UnableControllTimer -= f.DeltaTime();
    const bool scripted =
        ControllType == QPlayerControllType::ForceMove && transform && ForceMoveTime > FP::Zero;
    if (UnableControllTimer > FP::Zero) {
        // The fraction grows as the timer falls: with a duration of 2 s and 0.5 s left it is 1 -
        // 0.25 = 0.75 of the way.
        if (scripted)
            transform->Position = FPVector3::Lerp(ForceMoveStartPos, ForceMoveDestPos,
                                                  FP::_1 - UnableControllTimer / ForceMoveTime);
        return;
    }
    // The last tick places the character exactly on the destination, since the timer rarely ends
    // on exactly zero.
    if (scripted) transform->Position = ForceMoveDestPos;
    // An expired lock gives way to None whatever its type was.
    ControllType = QPlayerControllType::None;
    UnableControllTimer = FP::Zero;
    InitForceMove();
}

// The room's entity is kept between ticks and looked up again only when it is unset or the agent
// has changed rooms. Without a RoomInfo the position is not clamped.
void PlayerMove::UpdateRoomZone(Frame& f, Transform3D& transform, uint8_t agentRoomId) {
    if (RoomZoneEntity == EntityRef{} || agentRoomId != RoomID) {
        RoomID = agentRoomId;
        RoomZoneEntity = RoomCheck::GetRoomInfoEntity(f, RoomID);
    }
    if (const RoomInfo* room = f.TryGet<RoomInfo>(RoomZoneEntity))
        room->GetAbleMovePos(f, transform.Position, PrevPos);
}

void PlayerMove::Initialize(Frame& f, int32_t player, EntityRef entity) {
    Player = PlayerSlot{player};
    // The character starts locked with no timer, so it cannot move until InitState or SetControll
    // frees it.
    ControllType = QPlayerControllType::Default;
    InitForceMove();
    AniState = QAnimationState::None;
    MaxJumpCount = 2;
    InitInputData();
    SkillUseSpeedUpValue = FP::Zero;
    ItemUseSpeedUpValue = FP::Zero;
    SelfEntity = entity;
    if (const GamePlaySettings* settings = f.Assets.GamePlaySettings(f.RuntimeConfig().GamePlaySettings)) {
        DefaultConfig = settings->DefaultConfig;
        DoubleJumpConfig = settings->DoubleJumpConfig;
    }
    const lockstep::CharacterController3DConfig* config = f.Assets.CharacterController3DConfig(DefaultConfig);
    // Depends on the settings read just above: DefaultConfig has to be in place before its speed
    // can be looked up.
    BaseMaxSpeed = CurrBaseMaxSpeed = config ? config->MaxSpeed : kFallbackMaxSpeed;
    if (Transform3D* transform = f.TryGet<Transform3D>(entity)) LookAlong(*transform, FPVector3::Forward);
    if (CharacterController3D* controller = f.TryGet<CharacterController3D>(entity)) {
        SetSpeed(controller);
        // Forced, because ConfigState may already read as the default while the collider and the
        // controller have not been set up to match.
        SetCharacterControllConfig(f, entity, controller, AniState, true);
    }
}

// Common reset for respawn and death: it drops any lock, scripted move, jump and pending input.
// Speed bonuses are kept. The animation is touched only with isInitAni, which PlayerDie leaves
// off.
void PlayerMove::InitState(Frame& f, EntityRef entity, bool isControll, bool isKinematic, bool isInitAni,
                           bool isRespawn) {
    (void)isRespawn;
    ControllType = isControll ? QPlayerControllType::None : QPlayerControllType::Default;
    UnableControllTimer = FP::Zero;
    InitForceMove();
    SetJump(0, false, kJumpCheckTime);
    InitInputData();
    if (isInitAni) {
        AniState = QAnimationState::Idle;
        if (CharacterController3D* controller = f.TryGet<CharacterController3D>(entity)) {
            controller->Velocity = FPVector3::Zero;
            SetSpeed(controller);
            // Forced, so that a character reset in the middle of a double jump gets its normal
            // collider and speed back.
            SetCharacterControllConfig(f, entity, controller, QAnimationState::Idle, true);
            f.Events.PlayerAnimation(entity, QAnimationState::Idle, FP::Zero, true);
        }
    }
    if (PhysicsBody3D* body = f.TryGet<PhysicsBody3D>(entity)) {
        ZeroBody(body);
        body->IsKinematic = isKinematic;
        body->GravityScale = FP::_1;
    }
}

void PlayerMove::RespawnInit(Frame& f, EntityRef entity, FPVector3 position, FPQuaternion rotation,
                             bool isControll) {
    // The reset comes first, and the body is left non-kinematic so that physics moves it again.
    InitState(f, entity, isControll, false, true, false);
    if (Transform3D* transform = f.TryGet<Transform3D>(entity)) {
        transform->Position = position;
        transform->Rotation = rotation;
    }
    f.Events.PlayerAnimation(entity, QAnimationState::Idle, VelocityMagnitude, true);
}

void PlayerMove::PlayerDie(Frame& f, EntityRef entity) {
    if (const Transform3D* transform = f.TryGetConst<Transform3D>(entity))
        f.Events.EffectEvent(transform->Position, QEffectTypes::Die, entity, false, RoomID);
    // Locks the character and makes the body kinematic, so that it stays where it died. The
    // collider and the body are then switched off, and RespawnInit does not switch them back on.
    InitState(f, entity, false, true, false, false);
    OnColliderEnabled(f, entity, false);
}

void PlayerMove::PlayerFinish(Frame& f, EntityRef entity) {
    OnColliderEnabled(f, entity, false);
}

// Switches the collider and the body together; SetPhysicsBody3D changes the body alone.
void PlayerMove::OnColliderEnabled(Frame& f, EntityRef entity, bool enable) {
    if (lockstep::PhysicsCollider3D* collider = f.TryGet<lockstep::PhysicsCollider3D>(entity))
        collider->Disabled = !enable;
    if (PhysicsBody3D* body = f.TryGet<PhysicsBody3D>(entity))
        body->Status = enable ? PhysicsBodyStatus::Active : PhysicsBodyStatus::None;
}

// Stops the controller and restores normal gravity without changing ControllType, so a lock
// already in force remains.
void PlayerMove::SetFinsihed(Frame& f, EntityRef entity) {
    InitInputData();
    if (CharacterController3D* controller = f.TryGet<CharacterController3D>(entity)) {
        controller->Velocity = FPVector3::Zero;
        SetSpeed(controller);
    }
    if (PhysicsBody3D* body = f.TryGet<PhysicsBody3D>(entity)) body->GravityScale = FP::_1;
}

void PlayerMove::OutRange(Frame& f, EntityRef entity) {
    AniState = QAnimationState::Idle;
    f.Events.PlayerAnimation(entity, QAnimationState::Idle, VelocityMagnitude, true);
}

void PlayerMove::SetMatchStart(Frame& f, EntityRef entity) {
    const Agent* agent = f.TryGet<Agent>(entity);
    if (!agent) return;
    // Only these two skills raise an effect at this point; with any other skill the call does
    // nothing.
    const QSkillTypes type = agent->CurrSkill.CurrSkillInfo.SkillType;
    if (type == QSkillTypes::PurpleZoneResistance || type == QSkillTypes::HealthIncrease)
        f.Events.SkillEffectEvent(type, entity, true, RoomID);
}

void PlayerMove::Deinitialize(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}

void PlayerMove::PlayerSuperJump(Frame& f, EntityRef entity, std::optional<FP> impulse) {
    // Set before SetJump, which stores the landing delay for a count of 255 only when this flag is
    // on.
    IsSuperJump = true;
    SetJump(255, false, kJumpCheckTime);
    CharacterController3D* controller = f.TryGet<CharacterController3D>(entity);
    if (!controller) return;
    controller->Velocity = FPVector3::Zero;
    // Without an impulse only the state and the animation change, and the controller is left at
    // rest.
    if (impulse) controller->Jump(f, true, impulse);
    SetActionData(f, entity, controller, false, false, false);
}

// Picks the door closest to the camera's horizontal direction, not the nearest one, and sends the
// character to the room behind it. Every check comes before the first change, so a failed search
// leaves the character where it was.
void PlayerMove::TelelportPlayerToClosestRoom(Frame& f) {
    const std::vector<EntityRef>* doorList = RoomCheck::GetTeleportRoomEntity(f, RoomID);
    if (!doorList || doorList->empty()) return;
    const std::vector<EntityRef>& doors = *doorList;
    Agent* agent = f.TryGet<Agent>(SelfEntity);
    const Transform3D* self = f.TryGetConst<Transform3D>(SelfEntity);

    int best = -1;
    FP bestAngle = FP::MaxValue;
    const FPVector3 camera = Flat(InputData.CamDirection);
    for (size_t i = 0; i < doors.size(); ++i) {
        const Transform3D* door = f.TryGetConst<Transform3D>(doors[i]);
        if (!f.Has<TeleportRoom>(doors[i]) || !door || !agent || !self) continue;
        const FPVector3 toDoor = (door->Position - self->Position).Normalized();
        const FP angle = FPVector3::Angle(camera, Flat(toDoor));
        // Of doors at 30 and 10 degrees the second wins; at equal angles the earlier one in the
        // list is kept.
        if (angle < bestAngle) {
            bestAngle = angle;
            best = static_cast<int>(i);
        }
    }
    if (best < 0) return;
    const EntityRef doorEntity = doors[static_cast<size_t>(best)];
    const TeleportRoom* door = f.TryGet<TeleportRoom>(doorEntity);
    // A MoveRoomID of 0 means that the door leads nowhere.
    if (!door || !agent || door->MoveRoomID == 0) return;
    const uint8_t toRoom = door->MoveRoomID;
    const EntityRef spawn = RoomCheck::GetPlayerSpawnPointEntity(f, toRoom, door->GetNextMoveType());
    if (spawn == EntityRef{}) return;

    RoomCheck::ChangeRoomAgent(f, SelfEntity, RoomID, toRoom);
    // With RoomID 3 and toRoom 7 the action's text is "3,7".
    GamePlay::SendPlayerAction(f, SelfEntity, agent->PID,
                               std::to_string(RoomID) + "," + std::to_string(toRoom), QActionType::MoveRoom);
    // The position is not written here: the spawn point is stored first, then the agent enters
    // RespawnWait for the configured time.
    agent->SetSpawnPoint(toRoom, spawn);
    agent->SetAgentState(f, SelfEntity, QAgentState::RespawnWait, f.Run().Common.PlayerRoomOutTime);
    f.Events.SkillEffectEvent(QSkillTypes::Teleport, SelfEntity, true, RoomID);
}

// Goes by the animation, so walking off a ledge counts through JumpFall, while the rise of a super
// jump does not.
bool PlayerMove::IsJumping() const {
    return AniState == QAnimationState::JumpUp || AniState == QAnimationState::JumpUp2 ||
           AniState == QAnimationState::JumpFall;
}

void PlayerMove::SetPhysicsBody3D(Frame& f, EntityRef entity, bool enable) {
    if (PhysicsBody3D* body = f.TryGet<PhysicsBody3D>(entity))
        body->Status = enable ? PhysicsBodyStatus::Active : PhysicsBodyStatus::None;
}

// Places the character at once, unlike the timed SetForceMove. PrevPos is not changed, so the next
// room clamp still starts from the old position.
void PlayerMove::ForceMove(Frame& f, FPVector3 position, FPQuaternion rotation) {
    if (Transform3D* transform = f.TryGet<Transform3D>(SelfEntity)) {
        transform->Position = position;
        transform->Rotation = rotation;
    }
}

void PlayerMove::SetRotation(Frame& f, Transform3D& transform, FPQuaternion rotation) {
    (void)f;
    transform.Rotation = rotation;
}

// Changes only the stored state: no event is raised and the collider keeps its size.
void PlayerMove::SetAniState(QAnimationState state, bool isInit) {
    (void)isInit;
    AniState = state;
}

void PlayerMove::ResetPhysicBodyGravityScale(PhysicsBody3D& body) {
    body.GravityScale = FP::_1;
}

void PlayerMove::SetPhysicBodyGravityScale(PhysicsBody3D& body, FP scale) {
    body.GravityScale = scale;
}

void PlayerMove::JumpDecrease(bool isIgnoreJumpGround, uint8_t count) {
    (void)isIgnoreJumpGround;
    // Raising JumpCount to at least count first keeps the unsigned result from wrapping: 2 less 1
    // gives 1, and 1 less 2 gives 0.
    JumpCount = static_cast<uint8_t>((JumpCount > count ? JumpCount : count) - count);
    IsIgnoreJumpGround = true;
}

void PlayerMove::ThrowPlayer(Frame& f, EntityRef entity, FPVector3 velocity) {
    CharacterController3D* controller = f.TryGet<CharacterController3D>(entity);
    PhysicsBody3D* body = f.TryGet<PhysicsBody3D>(entity);
    // Both components are needed; if either is missing, the jump state stays unchanged as well.
    if (!controller || !body) return;
    controller->Velocity = FPVector3::Zero;
    body->Velocity = velocity;
    IsThrowPlayer = true;
    // A throw counts as the first jump, so one more is left, and the delay keeps the floor from
    // ending the throw at once.
    JumpCount = 1;
    JumpCheckTime = kJumpCheckTime;
}

// Replaces the body's velocity rather than adding to it, and leaves the jump state alone, so a
// push uses up no jump.
void PlayerMove::PushPlayer(Frame& f, EntityRef entity, FPVector3 velocity) {
    if (PhysicsBody3D* body = f.TryGet<PhysicsBody3D>(entity)) body->Velocity = velocity;
}

bool PlayerMove::CheckHeadObstacle(Frame& f, EntityRef entity) {
    const Transform3D* transform = f.TryGetConst<Transform3D>(entity);
    if (!transform) return false;
    const auto& common = f.Run().Common;
    // Places a sphere of the double-jump radius so that its top reaches normal standing height:
    // with radii 0.5 and 0.3 the centre is raised by 0.7 and the top is at 1.0, twice the normal
    // radius.
    const FP raise = common.OriPlayerRadius * 2 - common.OriDoubleJumpPlayerRadius;
    std::vector<Hit3D>& hits = ScratchHits();
    lockstep::Physics3D::OverlapShape(f, common.CheckPlayerDoubleJumpShape3D,
                                      transform->Position + FPVector3{FP::Zero, raise, FP::Zero},
                                      transform->Rotation, common.GroundLayerMask, lockstep::HitAll, hits);
    for (const Hit3D& hit : hits)
        if (!hit.IsTrigger) return true;
    return false;
}

bool PlayerMove::OnCharacterCollision3D(Frame& f, EntityRef entity, const lockstep::Hit3D& hit) {
    (void)f, (void)entity, (void)hit;
    return true;
}

void PlayerMove::OnCharacterTrigger3D(Frame& f, EntityRef entity, const lockstep::Hit3D& hit) {
    (void)f, (void)entity, (void)hit;
}

}  // namespace sim
