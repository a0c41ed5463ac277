#pragma once
// The simulation's rule constants, turned from the settings at the start of a run, with the physics
// layer values, the check shapes of players and balls and a few geometric helpers. They live in the
// run context rather than in process-wide statics, so that two peers whose processes played different
// matches before still compute the same frames; for the same reason the check shapes and player radii
// are rebuilt at every run from that run's settings.

#include <array>
#include <cstdint>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/FPQuaternion.h"
#include "platform/lockstep/Shape3D.h"
#include "simulation/FieldTypes.h"

namespace sim {

class Frame;
class GamePlaySettings;

struct CommonDefine {
    // The tag a collider carries in the map or an entity prototype, tested by the contact handlers.
    enum class EShapeUserTag : int32_t {
        Default = 0,
        SpawnPoint = 1,
        Ball = 2,
        Water = 4,
        OutRange = 6,
        Player = 7,
        TeleportRoom = 8,
        ItemBox = 10,
        InGameItem = 11,
    };

    // Shrink of the check spheres against the controller radius (raw 3275, 0.05).
    static constexpr FP CheckShapeShrink = FP::FromRaw(3275);
    // Radii used when a controller configuration is missing (single-precision values truncated).
    static constexpr FP FallbackCheckPlayerRadius = FP::FromRaw(54460);       // 0.831
    static constexpr FP FallbackCheckDoubleJumpRadius = FP::FromRaw(34078);   // 0.52
    static constexpr FP FallbackPlayerRadius = FP::FromRaw(61014);            // 0.931
    static constexpr FP FallbackDoubleJumpPlayerRadius = FP::FromRaw(40632);  // 0.62
    static constexpr FP ApproximateZeroSquare = FP::FromRaw(655);             // 0.01

    int32_t GroundLayerMask = -1;
    int32_t ObstacleLayerMask = 0;
    int32_t PlayerLayerMask = 0;
    int32_t Layer_OutRange = 0;
    int32_t Layer_Water = 0;
    int32_t Layer_Player = 0;
    int32_t Layer_GhostPlayer = 0;
    int32_t ReadyLayer = -1;

    lockstep::Shape3D CheckPlayerShape3D{};
    lockstep::Shape3D CheckPlayerDoubleJumpShape3D{};
    lockstep::Shape3D PlayerShape3D{};
    lockstep::Shape3D PlayerDoubleJumpShape3D{};
    FP OriPlayerRadius{};
    FP OriDoubleJumpPlayerRadius{};
    FP PlayerHitRadius{};
    FP PlayerHitRadiusSquare{};
    lockstep::Shape3D CheckBallShape3D{};

    FP PercentPerThousand = FP::FromRaw(65);
    bool IsLocalClientGame = false;
    int32_t TestRoundCheck = 0;
    bool TestTopView = false;
    FP ActiveGameGhostPlayerTime = FP::_3;
    FP RespawnGhostPlayer = FP::_3;
    FP PlayerRoomInTime = FP::_3;
    FP PlayerRoomOutTime = FP::_1;
    FP PlayerAttackWaitingDuration = FP::FromRaw(13107);
    FP PlayerAttackCoolTime = FP::_1;
    FP PlayerAttackRange = FP::_5;
    FP BallRadius = FP::_0_5;
    FP BallBaseRotSpeed = FP::FromRaw(16384);
    FP BallRotAddSpeed = FP::FromRaw(16384);
    FP BallBaseSpeed = FP::_10;
    FP BallAddSpeed = FP::_5;
    FP BallTimeAddSpeed = FP::_10;
    FP BallMaxSpeed = FP::FromInt(200);
    FP BallMinSpeed = FP::_10;
    bool IsBallSpawnOnDeath = true;
    FP BallSpawnTime = FP::_3;
    FP BallRangeDirectionSquare = FP::_5;
    int32_t BallDefaultDamage = 10;
    FP DoorOpenTime = FP::_3;
    FP RoomCalculateRate = FP::_1;
    FP RoomOneSideLenght = FP::FromInt(40);
    FP PlayabelAreaSideLength = FP::FromInt(40);
    FP RoomSideGap = FP::_3;
    std::array<FPVector3, 8> corners{};

    // Set-up at match start, in this order after Initialize: SetRule, SetCheckPlayerShape,
    // SetAttackInfo, SetBallInfo.

    // Learns the layer indices and masks from the frame's layer table.
    void Initialize(Frame& f);
    void SetRule(const GamePlaySettings* settings);
    void SetCheckPlayerShape(Frame& f, const lockstep::CharacterController3DConfig* defaultConfig,
                             const lockstep::CharacterController3DConfig* doubleJumpConfig);
    void SetAttackInfo(const GamePlaySettings* settings);
    // Relies on SetCheckPlayerShape and SetAttackInfo before it (player radius, attack range).
    void SetBallInfo(const GamePlaySettings* settings);
    void SetCheckBallShape3D(FP radius);

    // The agent of the room nearest to the line of sight from startPos along camDir, prevTarget
    // excepted; none when the room lists nobody else.
    EntityRef FindClosestPointOnLine(Frame& f, FPVector3 startPos, FPVector3 camDir, EntityRef prevTarget,
                                     uint8_t roomID) const;
    // The point of the half line from startPos along the unit vector camDir nearest to point.
    static FPVector3 ProjectPointOnLine(FPVector3 point, FPVector3 startPos, FPVector3 camDir);
    // A draw in [min, max]; with isMinusInclude a second draw (0 or 1) negates it on 0.
    static FP GetRandomDonut(Frame& f, FP min, FP max, bool isMinusInclude);
    // Half extents along the world axes of a box of the given half extents after the rotation.
    FPVector3 RotationExtents(lockstep::FPQuaternion rotation, FPVector3 extents);
    bool ContainBox(FPVector3 boxPosition, lockstep::FPQuaternion rotation, FPVector3 point, FPVector3 offset,
                    FPVector3 extents, FP checkgap);
    bool CheckOnBox(FPVector3 boxPosition, lockstep::FPQuaternion rotation, FPVector3 point, FPVector3 offset,
                    FPVector3 extents, FP checkgap);
    static bool V3ApproxiMateZero(FPVector3 a, FPVector3 b);

    // A whole number of milliseconds as the settings' rule time (ms times raw 65).
    FP MillisecondsToTime(int32_t ms) const { return FP::FromRaw(PercentPerThousand.RawValue * ms); }
};

}  // namespace sim
