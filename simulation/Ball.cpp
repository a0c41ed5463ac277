// The homing ball: rise out of the floor, choice of targets, flight, returns and hits.
#include "simulation/Ball.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/lockstep/Physics3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/Frame.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomInfo.h"
#include "simulation/RoomManager.h"

namespace sim {

namespace {

using lockstep::FPMath;
using lockstep::FPQuaternion;

// The show delay after creation (single-precision 0.1 truncated).
constexpr FP kShowDelay = FP::FromRaw(6553);
// The ball is created out of sight below the floor.
constexpr FP kHiddenHeight = FP::FromInt(-10);
// With the floor at height 0 the rise starts at -5.
constexpr FP kRiseDepth = FP::_5;
// The rise ray reaches as far as a 32-bit raw value goes.
constexpr FP kRiseRayLength = FP::FromRaw(2147483647);
// A rotation speed of at least this turns the ball at once; a step past it jumps to the top speed.
constexpr FP kInstantRotSpeed = FP::_60;
// Being above kInstantRotSpeed, this value makes Fly snap the ball to its aim on each tick.
constexpr FP kTopRotSpeed = FP::_100;
// Four thirds, the reach a bot is shown the ball with.
constexpr FP kBotReachFactor = FP::FromRaw(87381);
// Limits the speed only in GetDestPos when isHit is set; the flight itself does not use it.
constexpr FP kHitSpeedCap = FP::FromInt(50);

// Used for the log line only, so the conversion to floating point never reaches the simulated
// state.
std::string VectorText(FPVector3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", static_cast<double>(v.X.AsFloat()),
                  static_cast<double>(v.Y.AsFloat()), static_cast<double>(v.Z.AsFloat()));
    return text;
}

FPVector3 FlightStep(FPVector3 p, FPVector3 forward, FP speed, FP dt) {
    return p + forward * speed * dt;
}

}  // namespace

// SelfEntity has to be set before ResetBall and SetVisibleBall, which look up the ball's
// components through it. The negative StartTimer marks that the floor below the spawn point has
// still to be found, and RespawnTimer holds the ball back until Update shows it.
void Ball::Initialize(Frame& f, EntityRef entity, uint8_t roomID) {
    if (Transform3D* transform = f.TryGet<Transform3D>(entity)) {
        if (const Transform3D* point = f.TryGetConst<Transform3D>(RoomCheck::GetBallSpawnPoint(f, roomID)))
            SpawnStartPos = point->Position;
        transform->Position = {SpawnStartPos.X, kHiddenHeight, SpawnStartPos.Z};
    }
    EffectType = BallEffectType::None;
    StartTimer = -FP::_1;
    RoomID = roomID;
    IsActiveBall = true;
    SelfEntity = entity;
    Damage = f.Run().Common.BallDefaultDamage;
    ReservationPlayerHit = EntityRef::None;
    ResetBall(f);
    SetVisibleBall(f, false, false);
    RespawnTimer = kShowDelay;
}

void Ball::Deinitialize(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}

// The state ends as None through SetSpeed, so a caller that wants another state must set it
// afterwards. With PrevEntity cleared, the next FindTarget may choose any character in the room.
void Ball::ResetBall(Frame& f) {
    TargetEntity = EntityRef::None;
    PrevEntity = EntityRef::None;
    PrevPrevEntity = EntityRef::None;
    SetSpeed(f, true);
    if (Transform3D* transform = f.TryGet<Transform3D>(SelfEntity)) {
        transform->Position = SpawnDestPos;
        transform->Rotation = FPQuaternion::Identity;
    }
}

void Ball::Update(Frame& f) {
    Transform3D* transform = f.TryGet<Transform3D>(SelfEntity);
    // A ball that a hit removed stays readable until the end of the tick; it must not fly on and hit
    // again (a touch earlier in the tick can have removed it).
    if (!transform || !IsActiveBall) return;
    // The tick that uses up the delay resets and shows the ball but does not move it. With a delay
    // of 0.1 and ticks of 0.04 the timer runs 0.06, 0.02, -0.02, so the ball appears on the third
    // tick and starts rising on the fourth.
    if (RespawnTimer > FP::Zero) {
        RespawnTimer -= f.DeltaTime();
        if (RespawnTimer > FP::Zero) return;
        ResetBall(f);
        SetVisibleBall(f, true, true);
        return;
    }
    // The booking is cleared before it is handled, so it is used once even when SetPlayerHit
    // refuses it. It takes the place of this tick's movement.
    if (ReservationPlayerHit != EntityRef::None) {
        const EntityRef booked = ReservationPlayerHit;
        ReservationPlayerHit = EntityRef::None;
        SetPlayerHit(f, booked);
        return;
    }
    UpdateBall(f, *transform);
}

void Ball::UpdateBall(Frame& f, Transform3D& transform) {
    const CommonDefine& rules = f.Run().Common;
    switch (BallState) {
        // A frozen ball stays put while its target has an Agent. Otherwise the search below runs
        // with isSpeedUp, and SetSpeed then changes the state to Play, which ends the freeze.
        case QBallState::Freeze:
        case QBallState::TutorialFreeze:
            if (!f.Has<Agent>(TargetEntity))
                FindNextTarget(f, EntityRef::None, QSkillTypes::None, &transform, true);
            return;
        // Searches again each tick without a speed step, so the ball leaves with the base speeds
        // from ResetBall. Because SetSpeed is not called, the state has to be set to Play here.
        case QBallState::Waiting:
            FindNextTarget(f, EntityRef::None, QSkillTypes::None, &transform, false);
            if (TargetEntity != EntityRef::None) BallState = QBallState::Play;
            return;
        case QBallState::None: {
            // A negative StartTimer means the rise has no end points yet: this tick finds the
            // floor, starts the timer and puts the ball at the lower end.
            if (StartTimer < FP::Zero) {
                std::vector<lockstep::Hit3D> hits;
                lockstep::Physics3D::RaycastAll(f, SpawnStartPos, FPVector3::Down, kRiseRayLength,
                                                rules.GroundLayerMask, lockstep::HitAll, hits);
                const lockstep::Hit3D* floor = nullptr;
                // The first entry that is neither a trigger nor the ball itself counts as the
                // floor, so the result depends on the order in which RaycastAll lists its hits.
                for (const lockstep::Hit3D& hit : hits) {
                    if (hit.IsTrigger || (hit.Entity != EntityRef::None && hit.Entity == SelfEntity))
                        continue;
                    floor = &hit;
                    break;
                }
                if (floor) {
                    // For a floor at height 0 and an OriPlayerRadius of 1, the ball rises from -5
                    // to 1.
                    SpawnDestPos = floor->Point;
                    SpawnStartPos.Y = floor->Point.Y - kRiseDepth;
                    SpawnDestPos.Y = floor->Point.Y + rules.OriPlayerRadius;
                } else {
                    f.LogError("?????Initialize ; " + std::to_string(hits.size()) + "          : " +
                               VectorText(SpawnStartPos));
                    // With equal end points the ball stays in place while the spawn time runs out,
                    // then looks for a target as usual.
                    SpawnDestPos = SpawnStartPos;
                }
                StartTimer = rules.BallSpawnTime;
                transform.Position = SpawnStartPos;
                return;
            }
            StartTimer -= f.DeltaTime();
            // The share of the rise that is done. With a BallSpawnTime of 2 and 0.5 left, t is
            // 0.75, which puts a rise from -5 to 1 at -0.5.
            const FP t = FP::_1 - StartTimer / rules.BallSpawnTime;
            if (t < FP::_1) {
                UpdateMove(f, transform, FPVector3::Lerp(SpawnStartPos, SpawnDestPos, t));
                return;
            }
            // Zero rather than a negative remainder: a later return to the None state then skips
            // the floor search and picks a target on its first tick.
            StartTimer = FP::Zero;
            FindNextTarget(f, EntityRef::None, QSkillTypes::None, &transform, false);
            if (TargetEntity != EntityRef::None) {
                BallState = QBallState::Play;
            } else {
                // ResetBall leaves the state at None, so Waiting must be assigned after it.
                ResetBall(f);
                BallState = QBallState::Waiting;
            }
            // The state is no longer None here, so UpdateMove also applies its lower height limit.
            UpdateMove(f, transform, SpawnDestPos);
            return;
        }
        case QBallState::Play:
        case QBallState::SpeedUp:
        case QBallState::SpeedDown:
            // Without a target the ball flies back to its spawn point in a local client game and
            // otherwise hovers where it is.
            if (TargetEntity != EntityRef::None)
                Fly(f, transform);
            else if (rules.IsLocalClientGame)
                FlyHome(f, transform);
            return;
        default:
            return;
    }
}

// Replaces a target that was lost without a return, so no return speed step is applied. If nobody
// is left, the ball goes back to its spawn point and waits.
void Ball::Retarget(Frame& f, Transform3D& transform) {
    FindNextTarget(f, EntityRef::None, QSkillTypes::None, &transform, false);
    if (TargetEntity == EntityRef::None) {
        ResetBall(f);
        BallState = QBallState::Waiting;
    }
}

void Ball::Aim(Frame& f, Transform3D& transform, FPVector3 direction, bool atOnce) {
    const FPQuaternion look = FPQuaternion::LookRotation(direction);
    if (atOnce) {
        transform.Rotation = look;
        return;
    }
    // The weight grows from tick to tick and is applied to the rotation already reached, so the
    // turn gets faster. With CurrRotSpeed 2 and ticks of 0.05 the weights are 0.1, 0.2, 0.3.
    RotTimer += f.DeltaTime() * CurrRotSpeed;
    const FP w = FPMath::Clamp01(RotTimer);
    const FPQuaternion current = transform.Rotation;
    // A quaternion and its negative are the same rotation; flipping the sign on a negative dot
    // product makes the blend take the shorter way round.
    const FPQuaternion to = FPQuaternion::Dot(current, look) < FP::Zero ? -look : look;
    // The weighted sum of two unit quaternions is generally shorter than 1, so it must be
    // normalized to remain a rotation.
    transform.Rotation = FPQuaternion::Normalize(current * (FP::_1 - w) + to * w);
}

// Runs one tick of homing: drop a lost target, let a bot react, test for a return, then turn, step
// and test for contact. Each branch that retargets or resolves a contact ends the tick, because q
// and the agent belong to the old target.
void Ball::Fly(Frame& f, Transform3D& transform) {
    const CommonDefine& rules = f.Run().Common;
    const FP dt = f.DeltaTime();
    Agent* agent = f.TryGet<Agent>(TargetEntity);
    if (!agent) {
        Retarget(f, transform);
        return;
    }
    const Transform3D* target = f.TryGetConst<Transform3D>(TargetEntity);
    if (agent->RoomID != RoomID || !target) {
        CurrSpeed += rules.BallTimeAddSpeed * dt;
        Retarget(f, transform);
        return;
    }
    const FPVector3 q = target->Position;
    const FPVector3 p = transform.Position;
    // A bot sees the ball before CheckHitBall runs, so a change this call makes to its attack
    // timer counts in the same tick. The path tested uses the rotation before this tick's turn,
    // and an AttackRange of 3 is widened to about 4.
    if (agent->AgentType != QAgentType::Player && f.Has<AIUnit>(TargetEntity)) {
        const FPVector3 ahead = FlightStep(p, transform.Forward(), CurrSpeed, dt);
        const bool willCollide =
            DoesSegmentIntersectSphere(q, agent->AttackRange * kBotReachFactor, p, ahead);
        if (AIUnit* unit = f.TryGet<AIUnit>(TargetEntity))
            unit->CheckAttackRangeToBall(f, q, *agent, *this, p, willCollide);
    }
    if (CheckHitBall(f, q, transform, *agent)) return;
    // Tested after CheckHitBall and before any contact, so a target that is not alive is replaced
    // rather than hit.
    if (agent->AgentState != QAgentState::Alive) {
        CurrSpeed += rules.BallTimeAddSpeed * dt;
        Retarget(f, transform);
        return;
    }
    // The ball steers for a point OriPlayerRadius above the target's position, while the contact
    // tests below measure from the position itself.
    FPVector3 a = q;
    a.Y += rules.OriPlayerRadius;
    const FPVector3 d = (a - p).Normalized();
    // The turn is immediate once the blend is complete, the rotation speed is high, or the target
    // is near, where a gradual turn could carry the ball past it.
    Aim(f, transform, d,
        RotTimer > FP::_1 || CurrRotSpeed >= kInstantRotSpeed ||
            FPVector3::DistanceSquared(p, q) < rules.BallRangeDirectionSquare);
    const FPVector3 p1 = FlightStep(p, transform.Forward(), CurrSpeed, dt);
    // The end point alone would miss a fast ball: at speed 60 and a tick of 0.05 it moves 3 units
    // and can pass right through the target. The segment test covers the path between.
    if (FPVector3::DistanceSquared(p1, q) <= rules.PlayerHitRadiusSquare ||
        DoesSegmentIntersectSphere(q, rules.OriPlayerRadius, p, p1)) {
        // Places the ball PlayerHitRadius short of the aim point on the approach side instead of
        // at p1, which may lie beyond the target.
        UpdateMove(f, transform, a - d * rules.PlayerHitRadius);
        SetPlayerHit(f, TargetEntity);
        return;
    }
    UpdateMove(f, transform, p1);
    // Growth over flight time has no upper limit here; BallMaxSpeed is applied when the next
    // return goes through SetSpeed.
    CurrSpeed += rules.BallTimeAddSpeed * dt;
}

void Ball::FlyHome(Frame& f, Transform3D& transform) {
    const CommonDefine& rules = f.Run().Common;
    const FP dt = f.DeltaTime();
    const FPVector3 p = transform.Position;
    const FPVector3 d = (SpawnDestPos - p).Normalized();
    Aim(f, transform, d, RotTimer > FP::_1);
    const FPVector3 p1 = FlightStep(p, transform.Forward(), CurrSpeed, dt);
    // Arriving home counts like a return: the search runs with a speed step, and the ball does not
    // move this tick.
    if (FPVector3::DistanceSquared(p1, SpawnDestPos) <= rules.PlayerAttackRange * rules.PlayerAttackRange ||
        DoesSegmentIntersectSphere(SpawnDestPos, FP::_0_5, p, p1)) {
        FindNextTarget(f, EntityRef::None, QSkillTypes::None, &transform, true);
        return;
    }
    UpdateMove(f, transform, p1);
    CurrSpeed += rules.BallTimeAddSpeed * dt;
}

void Ball::UpdateMove(Frame& f, Transform3D& transform, FPVector3 destPos) {
    const CommonDefine& rules = f.Run().Common;
    transform.Position = destPos;
    // The room entity is looked up only while unset, so later calls keep using the stored one even
    // if RoomID changes. Without a RoomInfo the position is kept unclamped.
    if (RoomZoneEntity == EntityRef::None) SetRoomZone(f, RoomID);
    const RoomInfo* room = f.TryGet<RoomInfo>(RoomZoneEntity);
    if (!room) return;
    const FPVector3 c = room->CurrPosition;
    // For a side of 20, a gap of 1, a ball radius of 0.5 and a room centred on 0, h is 9 and X and
    // Z stay within -8.5 to 8.5.
    const FP h = rules.RoomOneSideLenght * FP::_0_5 - rules.RoomSideGap;
    FPVector3& pos = transform.Position;
    pos.X = FPMath::Clamp(pos.X, c.X - h + rules.BallRadius, c.X + h - rules.BallRadius);
    pos.Z = FPMath::Clamp(pos.Z, c.Z - h + rules.BallRadius, c.Z + h - rules.BallRadius);
    // The rise begins below the floor, so the height limit must not apply in the None state.
    if (BallState != QBallState::None) pos.Y = FPMath::Max(pos.Y, rules.OriPlayerRadius);
}

// Projects the centre onto the segment and compares the distance there with the radius. From 0 to
// 3 along X, a centre at (2, 1, 0) with radius 1.5 gives t = 2 and a squared distance of 1 against
// 2.25, so it hits. A centre whose projection lies before the start or past the end is rejected
// even if that end is inside the sphere, so Fly and FlyHome also test the end point's distance.
bool Ball::DoesSegmentIntersectSphere(FPVector3 center, FP radius, FPVector3 lineStart, FPVector3 lineEnd) {
    const FPVector3 segment = lineEnd - lineStart;
    const FPVector3 u = segment.Normalized();
    const FP t = FPVector3::Dot(center - lineStart, u);
    if (t < FP::Zero) return false;
    if (segment.SqrMagnitude() < t * t) return false;
    return FPVector3::DistanceSquared(center, lineStart + u * t) <= radius * radius;
}

void Ball::SetPlayerHit(Frame& f, EntityRef player) {
    if (player != TargetEntity || !IsActiveBall) return;
    Agent* agent = f.TryGet<Agent>(TargetEntity);
    Transform3D* transform = f.TryGet<Transform3D>(SelfEntity);
    if (agent) {
        if (agent->RoomID != RoomID || agent->AgentState != QAgentState::Alive) return;
        // An open attack window or auto attack turns the contact into a return. PlayAttack comes
        // first because its skill decides the next target and speed, and the ball then carries the
        // returner's damage.
        if (transform && (agent->AttackWatingTime > FP::Zero || agent->IsAutoAttack())) {
            const QSkillTypes skill =
                static_cast<QSkillTypes>(agent->PlayAttack(f, SelfEntity, transform->Position));
            FindNextTarget(f, agent->SelfEntity, skill, transform, true);
            SetDamage(f, agent->AttackDamage);
            return;
        }
    }
    // A frozen ball can still be returned above, but it deals no hit.
    if (BallState == QBallState::Freeze) return;
    RoomManager* rooms = f.TryGetSingleton<RoomManager>();
    if (!rooms) return;
    // True takes the ball out of play, and Update then ignores it. On false it travels on as after
    // a plain return by the character it touched.
    if (rooms->HitBall(f, RoomID, SelfEntity, TargetEntity, PrevEntity, Damage)) {
        IsActiveBall = false;
        return;
    }
    if (transform && agent) {
        FindNextTarget(f, agent->SelfEntity, QSkillTypes::None, transform, true);
        SetDamage(f, agent->AttackDamage);
    }
}

bool Ball::CheckHitBall(Frame& f, FPVector3 playerPos, Transform3D& transform, Agent& agent) {
    if (agent.SelfEntity != TargetEntity) return false;
    FPVector3 c = playerPos;
    c.Y += f.Run().Common.OriPlayerRadius;
    // Compares squares, so no root is needed: an AttackRange of 3 accepts squared distances up to
    // and including 9.
    if (FPVector3::DistanceSquared(c, transform.Position) > agent.AttackRange * agent.AttackRange)
        return false;
    if (agent.AttackWatingTime <= FP::Zero && !agent.IsAutoAttack()) return false;
    // Must run before FindNextTarget, which shifts TargetEntity and PrevEntity to the next pair.
    if (RoomManager* rooms = f.TryGetSingleton<RoomManager>())
        rooms->HitBall_Conditional(f, RoomID, SelfEntity, TargetEntity, PrevEntity);
    const QSkillTypes skill = static_cast<QSkillTypes>(agent.PlayAttack(f, SelfEntity, transform.Position));
    FindNextTarget(f, agent.SelfEntity, skill, &transform, true);
    SetDamage(f, agent.AttackDamage);
    return true;
}

void Ball::LookAt(Transform3D& transform, FPVector3 point) {
    transform.Rotation = FPQuaternion::LookRotation((point - transform.Position).Normalized());
}

// Without prevTarget it draws a random target; with one, the returner's skill, camera or AI
// decides. Every path restarts RotTimer so that the turn towards the new target begins gradually.
void Ball::FindNextTarget(Frame& f, EntityRef prevTarget, QSkillTypes skillType, Transform3D* transform,
                          bool isSpeedUp) {
    if (prevTarget == EntityRef::None) {
        FindTarget(f);
        if (transform) {
            if (const Transform3D* target = f.TryGetConst<Transform3D>(TargetEntity))
                LookAt(*transform, target->Position);
        }
        if (isSpeedUp) SetSpeed(f, false);
        RotTimer = FP::Zero;
        return;
    }
    const Agent* previous = f.TryGet<Agent>(prevTarget);
    if (skillType == QSkillTypes::RagingDeflect || skillType == QSkillTypes::CalmingDeflect) {
        // If the returner has no Agent the value is zero, which SetSpeed treats as an ordinary
        // speed step. Deflect skills change the speed whatever isSpeedUp says.
        const FP value = previous ? previous->CurrSkill.CurrSkillInfo.GetValue2toFP() : FP::Zero;
        SetSpeed(f, skillType == QSkillTypes::RagingDeflect ? QBallState::SpeedUp : QBallState::SpeedDown,
                 value);
    } else {
        if (isSpeedUp) SetSpeed(f, false);
        if (skillType == QSkillTypes::FlashCounter) {
            // Sends the ball back: with B as target and A before it, A becomes the target and B
            // the previous one.
            FixedTarget(f, PrevEntity);
            RotTimer = FP::Zero;
            return;
        }
    }
    // Looks at the new target, or home when there is none.
    auto lookAtTarget = [&]() {
        if (!transform) return;
        const Transform3D* target = f.TryGetConst<Transform3D>(TargetEntity);
        LookAt(*transform, target ? target->Position : SpawnDestPos);
    };
    if (previous && previous->AgentType == QAgentType::Player) {
        if (previous->CamDir.IsZero()) {
            FindTarget(f);
            lookAtTarget();
        } else {
            if (const Transform3D* sender = f.TryGetConst<Transform3D>(prevTarget))
                FindClosestPointOnLine(f, sender->Position, previous->CamDir, RoomID);
            else
                FindTarget(f);
            // The ball leaves along the camera direction, not straight at the target, and Aim
            // bends its path afterwards.
            if (transform) transform->Rotation = FPQuaternion::LookRotation(previous->CamDir);
        }
    } else {
        // The shift comes first because PrevEntity then names the character whose AIUnit chooses.
        // If it has no AIUnit, the ball is left without a target.
        PrevPrevEntity = PrevEntity;
        PrevEntity = TargetEntity;
        TargetEntity = EntityRef::None;
        if (AIUnit* unit = f.TryGet<AIUnit>(PrevEntity)) TargetEntity = unit->FindTarget(f, RoomID);
        lookAtTarget();
    }
    RotTimer = FP::Zero;
}

void Ball::FindTarget(Frame& f) {
    PrevPrevEntity = PrevEntity;
    PrevEntity = TargetEntity;
    TargetEntity = EntityRef::None;
    const std::span<const EntityRef> list = RoomCheck::GetRoomPlayers(f, RoomID);
    if (list.empty()) return;
    // The draw covers the whole list, the previous target included; the first other entry stands
    // in when the draw lands on that one. For A, B, C with A previous, 0 and 1 give B and 2 gives
    // C. If A is alone, there is no target.
    const int32_t k = f.RNG().Next(0, static_cast<int32_t>(list.size()));
    EntityRef fallback = EntityRef::None;
    for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
        const EntityRef entry = list[static_cast<size_t>(i)];
        if (entry == PrevEntity) continue;
        if (i == k) {
            TargetEntity = entry;
            return;
        }
        if (fallback == EntityRef::None) fallback = entry;
    }
    TargetEntity = fallback;
}

void Ball::FindClosestPointOnLine(Frame& f, FPVector3 startPos, FPVector3 camDir, uint8_t roomID) {
    PrevPrevEntity = PrevEntity;
    PrevEntity = TargetEntity;
    // After the shift, PrevEntity is the character that has just returned the ball.
    TargetEntity = f.Run().Common.FindClosestPointOnLine(f, startPos, camDir, PrevEntity, roomID);
}

// The target is taken by value, which matters because FindNextTarget passes PrevEntity, a field
// overwritten here.
void Ball::FixedTarget(Frame& f, EntityRef target) {
    PrevPrevEntity = PrevEntity;
    PrevEntity = TargetEntity;
    TargetEntity = target;
    Transform3D* self = f.TryGet<Transform3D>(SelfEntity);
    const Transform3D* other = f.TryGetConst<Transform3D>(target);
    if (self && other) LookAt(*self, other->Position);
}

void Ball::SetSpeed(Frame& f, bool isInit) {
    const CommonDefine& rules = f.Run().Common;
    if (isInit) {
        CurrSpeed = rules.BallBaseSpeed;
        CurrRotSpeed = rules.BallBaseRotSpeed;
        BallState = QBallState::None;
        return;
    }
    // The lower limit is applied last, so it wins if the two limits ever conflict.
    CurrSpeed =
        FPMath::Max(FPMath::Min(CurrSpeed + rules.BallAddSpeed, rules.BallMaxSpeed), rules.BallMinSpeed);
    CurrRotSpeed += rules.BallRotAddSpeed;
    // A step from 58 by 5 gives 63, which becomes 100; exactly 60 is kept.
    if (CurrRotSpeed > kInstantRotSpeed) CurrRotSpeed = kTopRotSpeed;
    // Overrides the step just made, so a tutorial ball keeps its base speeds after every return.
    if (f.Run().IsTutorialMatch) {
        CurrSpeed = rules.BallBaseSpeed;
        CurrRotSpeed = rules.BallBaseRotSpeed;
    }
    BallState = QBallState::Play;
}

// Multiplies the speed instead of adding to it: 20 with a value of 1.5 becomes 30, within the
// limits. A value of zero or less falls back to the ordinary step, which sets Play and not the
// given state.
void Ball::SetSpeed(Frame& f, QBallState state, FP skillValue) {
    if (skillValue <= FP::Zero) {
        SetSpeed(f, false);
        return;
    }
    const CommonDefine& rules = f.Run().Common;
    BallState = state;
    CurrSpeed = FPMath::Max(FPMath::Min(CurrSpeed * skillValue, rules.BallMaxSpeed), rules.BallMinSpeed);
    CurrRotSpeed += rules.BallRotAddSpeed;
    if (CurrRotSpeed > kInstantRotSpeed) CurrRotSpeed = kTopRotSpeed;
    if (f.Run().IsTutorialMatch) {
        CurrSpeed = rules.BallBaseSpeed;
        CurrRotSpeed = rules.BallBaseRotSpeed;
    }
}

void Ball::SetVisibleBall(Frame& f, bool isVisible, bool isEvent) {
    // A hidden ball has its collider disabled, whether or not the event is sent.
    if (auto* collider = f.TryGet<lockstep::PhysicsCollider3D>(SelfEntity)) collider->Disabled = !isVisible;
    if (isEvent) f.Events.BallVisible(SelfEntity, isVisible);
}

void Ball::SetDamage(Frame& f, int32_t damage) {
    Damage = damage > 0 ? damage : f.Run().Common.BallDefaultDamage;
}

void Ball::SetRoomZone(Frame& f, uint8_t roomID) {
    RoomZoneEntity = RoomCheck::GetRoomInfoEntity(f, roomID);
}

// Restarts the show delay, after which Update resets the ball. The delay only counts down while
// IsActiveBall is set.
void Ball::SetRespanwBall() {
    RespawnTimer = kShowDelay;
}

// Returns a displacement, not a position. At speed 80 over 0.1 it is 8 long, or 5 for a hit
// because of the cap.
FPVector3 Ball::GetDestPos(FPVector3 forward, FP delta, bool isHit) const {
    const FP speed = isHit ? FPMath::Min(CurrSpeed, kHitSpeedCap) : CurrSpeed;
    return forward * speed * delta;
}

}  // namespace sim
