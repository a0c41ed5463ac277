/*
 * Copies match settings into the rule values, builds the check spheres from controller radii and
 * answers small geometry questions with them. Later setters read what earlier ones wrote:
 * millisecond conversion needs PercentPerThousand, and the ball set-up needs the player radius and
 * the attack range. A null settings pointer keeps the values already held. The box tests share the
 * corners array as scratch space, so they change the object and must not run at the same time on
 * one instance.
 */
#include "simulation/CommonDefine.h"

#include "platform/lockstep/Physics3D.h"
#include "platform/lockstep/PhysicsLayers.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/RoomCheck.h"

namespace sim {

namespace {

using lockstep::FPQuaternion;
using lockstep::LayerBit;
using lockstep::Shape3D;

// Largest distance along the line that a projection reaches.
constexpr FP kProjectionLimit = FP::FromInt(10000);

}  // namespace

void CommonDefine::Initialize(Frame& f) {
    const lockstep::PhysicsLayers& layers = lockstep::Physics3D::Layers(f);
    Layer_OutRange = layers.GetLayerIndex("OutRange");
    Layer_Water = layers.GetLayerIndex("Water");
    Layer_Player = layers.GetLayerIndex("Player");
    Layer_GhostPlayer = layers.GetLayerIndex("GhostPlayer");
    // Both player layers go into one mask, because the masks below are its complement and must
    // leave out ghosts as well as live players.
    const int32_t players = LayerBit(Layer_Player) | LayerBit(Layer_GhostPlayer);
    PlayerLayerMask = players;
    ReadyLayer = ~players;
    // The Default bit is added after the complement, so Default counts as ground whatever the
    // player bits are.
    GroundLayerMask = ~players | LayerBit(layers.GetLayerIndex("Default"));
    ObstacleLayerMask = LayerBit(layers.GetLayerIndex("Obstacle"));
}

void CommonDefine::SetRule(const GamePlaySettings* settings) {
    // Set before the null check and before MillisecondsToTime is used, since that conversion
    // multiplies by it. Raw 65 of 65536 is just under 0.001, so 3000 ms becomes raw 195000, about
    // 2.975 rather than 3.
    PercentPerThousand = FP::FromRaw(65);
    if (!settings) return;
    IsLocalClientGame = settings->IsLocalClientGame;
    RespawnGhostPlayer = settings->RespawnGhostPlayer;
    DoorOpenTime = MillisecondsToTime(settings->DoorOpenTimeMS);
    RoomOneSideLenght = FP::FromInt(settings->RoomSideLength);
    PlayabelAreaSideLength = FP::FromInt(settings->PlayabelAreaSideLength);
}

void CommonDefine::SetCheckPlayerShape(Frame& f, const lockstep::CharacterController3DConfig* defaultConfig,
                                       const lockstep::CharacterController3DConfig* doubleJumpConfig) {
    (void)f;
    // The shrink applies to a configured radius alone. The fallback is a finished check radius, so
    // nothing is taken off it.
    CheckPlayerShape3D = Shape3D::CreateSphere(defaultConfig ? defaultConfig->Radius - CheckShapeShrink
                                                             : FallbackCheckPlayerRadius);
    CheckPlayerDoubleJumpShape3D = Shape3D::CreateSphere(
        doubleJumpConfig ? doubleJumpConfig->Radius - CheckShapeShrink : FallbackCheckDoubleJumpRadius);
    // The unshrunk radius is kept as well, because SetBallInfo and the target search read it
    // later.
    OriPlayerRadius = defaultConfig ? defaultConfig->Radius : FallbackPlayerRadius;
    PlayerShape3D = Shape3D::CreateSphere(OriPlayerRadius);
    OriDoubleJumpPlayerRadius = doubleJumpConfig ? doubleJumpConfig->Radius : FallbackDoubleJumpPlayerRadius;
    PlayerDoubleJumpShape3D = Shape3D::CreateSphere(OriDoubleJumpPlayerRadius);
}

void CommonDefine::SetAttackInfo(const GamePlaySettings* settings) {
    if (!settings) return;
    // The two room times arrive in milliseconds and are converted; the defence values below are
    // already fixed-point and are taken as they are.
    PlayerRoomInTime = MillisecondsToTime(settings->PlayerRoomInTime);
    PlayerRoomOutTime = MillisecondsToTime(settings->PlayerRoomOutTime);
    PlayerAttackWaitingDuration = settings->DefenseWatingDuration;
    PlayerAttackCoolTime = settings->DefenseCoolTime;
    PlayerAttackRange = settings->DefenseRange;
}

void CommonDefine::SetBallInfo(const GamePlaySettings* settings) {
    if (!settings) return;
    BallBaseRotSpeed = settings->BallBaseRotSpeed;
    BallRotAddSpeed = settings->BallRotAddSpeed;
    BallBaseSpeed = settings->BallBaseSpeed;
    BallAddSpeed = settings->BallAddSpeed;
    BallTimeAddSpeed = settings->BallTimeAddSpeed;
    BallMaxSpeed = settings->BallMaxSpeed;
    BallMinSpeed = settings->BallMinSpeed;
    BallDefaultDamage = settings->BallDefaultDamage;
    IsBallSpawnOnDeath = settings->IsBallSpawnOnDeath;
    BallSpawnTime = MillisecondsToTime(settings->BallSpawnTimeMS);
    // A spawn time of zero or less is replaced by one, so a setting of 0 ms gives 1 and not an
    // immediate spawn.
    if (BallSpawnTime <= FP::Zero) BallSpawnTime = FP::_1;
    // With the default attack range of 5 this gives 7.5, and the stored square is 56.25.
    const FP range = PlayerAttackRange * FP::FromRaw(98304);  // 1.5
    BallRangeDirectionSquare = range * range;
    SetCheckBallShape3D(settings->BallRadius);
    PlayerHitRadius = OriPlayerRadius;
    PlayerHitRadiusSquare = OriPlayerRadius * OriPlayerRadius;
}

void CommonDefine::SetCheckBallShape3D(FP radius) {
    // Radius and sphere are set together so that they can't drift apart; change the ball's size
    // through this method, not through the field.
    BallRadius = radius;
    CheckBallShape3D = Shape3D::CreateSphere(radius);
}

// Measures each agent's squared distance to the half line and keeps the smallest. From the origin
// along +Z, an agent at (3, 0, 4) projects to (0, 0, 4) and scores 9, while one at (1, 0, -5) is
// behind the start, is measured to the start itself and scores 26, so the first wins.
EntityRef CommonDefine::FindClosestPointOnLine(Frame& f, FPVector3 startPos, FPVector3 camDir,
                                               EntityRef prevTarget, uint8_t roomID) const {
    EntityRef result = EntityRef::None;
    startPos.Y += OriPlayerRadius;
    // The line is made level before normalising, so the pitch of the camera has no effect and the
    // projection gets a unit vector.
    camDir.Y = FP::Zero;
    camDir = camDir.Normalized();
    FP best = FP::FromRaw(2147483647);
    bool chosen = false;
    for (EntityRef agent : RoomCheck::GetRoomPlayers(f, roomID)) {
        if (agent == prevTarget) continue;
        const Transform3D* transform = f.TryGetConst<Transform3D>(agent);
        if (!transform) continue;
        FPVector3 point = transform->Position;
        point.Y += OriPlayerRadius;
        const FP distance = FPVector3::DistanceSquared(point, ProjectPointOnLine(point, startPos, camDir));
        // The chosen flag admits the first candidate even when its distance isn't below the
        // starting value of best. The strict comparison keeps the earlier agent on a tie, so the
        // room's list order decides.
        if (distance < best || !chosen) {
            chosen = true;
            best = distance;
            result = agent;
        }
    }
    return result;
}

FPVector3 CommonDefine::ProjectPointOnLine(FPVector3 point, FPVector3 startPos, FPVector3 camDir) {
    // The dot product is a distance along the line only because camDir has unit length. Clamping
    // at zero turns the line into a half line.
    const FP t =
        lockstep::FPMath::Clamp(FPVector3::Dot(point - startPos, camDir), FP::Zero, kProjectionLimit);
    return {startPos.X + camDir.X * t, startPos.Y + camDir.Y * t, startPos.Z + camDir.Z * t};
}

FP CommonDefine::GetRandomDonut(Frame& f, FP min, FP max, bool isMinusInclude) {
    FP value = f.RNG().NextInclusive(min, max);
    // The second draw happens only when the flag is set, so the flag changes how far the generator
    // advances and must be the same on all peers. With min 2 and max 5 the results lie in [2, 5]
    // or [-5, -2].
    if (isMinusInclude && f.RNG().NextInclusive(0, 1) == 0) value = -value;
    return value;
}

// Rotates all eight corners and takes the largest absolute coordinate on each axis. Extents (1, 2,
// 3) turned 90 degrees about Y become (3, 2, 1).
FPVector3 CommonDefine::RotationExtents(FPQuaternion rotation, FPVector3 extents) {
    int i = 0;
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            for (int sz : {-1, 1})
                corners[static_cast<size_t>(i++)] = {extents.X * sx, extents.Y * sy, extents.Z * sz};
    FPVector3 result{};
    for (FPVector3& corner : corners) {
        corner = rotation * corner;
        result.X =
            lockstep::FPMath::Max(result.X, lockstep::FPMath::Abs(FPVector3::Dot(corner, FPVector3::Right)));
        result.Y =
            lockstep::FPMath::Max(result.Y, lockstep::FPMath::Abs(FPVector3::Dot(corner, FPVector3::Up)));
        result.Z = lockstep::FPMath::Max(result.Z,
                                         lockstep::FPMath::Abs(FPVector3::Dot(corner, FPVector3::Forward)));
    }
    return result;
}

// Tests against the world-aligned box around the rotated one, so points near the corners can count
// as inside although the tilted box doesn't reach them. The bounds are inclusive, and checkgap
// widens all three axes.
bool CommonDefine::ContainBox(FPVector3 boxPosition, FPQuaternion rotation, FPVector3 point, FPVector3 offset,
                              FPVector3 extents, FP checkgap) {
    FPVector3 half = RotationExtents(rotation, extents);
    half += FPVector3{checkgap, checkgap, checkgap};
    // The offset is in the box's own space and has to be turned with it before it is added to the
    // position.
    const FPVector3 centre = boxPosition + rotation * offset;
    return point.X >= centre.X - half.X && point.X <= centre.X + half.X && point.Z >= centre.Z - half.Z &&
           point.Z <= centre.Z + half.Z && point.Y >= centre.Y - half.Y && point.Y <= centre.Y + half.Y;
}

bool CommonDefine::CheckOnBox(FPVector3 boxPosition, FPQuaternion rotation, FPVector3 point, FPVector3 offset,
                              FPVector3 extents, FP checkgap) {
    FPVector3 half = RotationExtents(rotation, extents);
    // Half a unit of slack lets a point slightly past the edge still count as on the box; checkgap
    // plays no part sideways.
    half.X += FP::_0_5;
    half.Z += FP::_0_5;
    const FPVector3 centre = boxPosition + rotation * offset;
    if (point.X < centre.X - half.X || point.X > centre.X + half.X) return false;
    if (point.Z < centre.Z - half.Z || point.Z > centre.Z + half.Z) return false;
    const FP top = centre.Y + half.Y;
    // The sign of checkgap is dropped. With the top at 1.5 and a gap of 0.1 the point's height
    // must lie strictly between 0.9 and 2.1.
    const FP gap = lockstep::FPMath::Abs(checkgap) + FP::_0_5;
    return point.Y > top - gap && point.Y < top + gap;
}

bool CommonDefine::V3ApproxiMateZero(FPVector3 a, FPVector3 b) {
    const FPVector3 d = a - b;
    return d.X * d.X + d.Y * d.Y + d.Z * d.Z < ApproximateZeroSquare;
}

}  // namespace sim
