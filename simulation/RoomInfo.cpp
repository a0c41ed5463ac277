/*
 * Measures a room from its physics collider and keeps positions inside the result. CalculateRoom
 * needs RoomID, OneSideLength and PlayableSideLength set; it moves the room to its grid cell and
 * stores a main box and, for a compound collider, up to four door boxes. GetAbleMovePos later
 * reads those boxes, through GetCurrBox and IsCheckBox when there are doors, so the measuring has
 * to come first.
 */
#include "simulation/RoomInfo.h"

#include "platform/lockstep/PhysicsCollider3D.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/RoomCheck.h"

namespace sim {

using lockstep::FPMath;

void RoomInfo::MoveMarker(Frame& f, EntityRef entity, FPVector3 oriRoomPos, FPVector3 moveRoomPos, FP rate) {
    Transform3D* transform = f.TryGet<Transform3D>(entity);
    if (!transform) return;
    const FPVector3 p = transform->Position;
    // With the origin's X moving from 10 to 40 and a rate of 0.5, a marker at 14 lands on 40 + 0.5
    // * 4 = 42; the height offset is not scaled.
    transform->Position = {moveRoomPos.X + rate * (p.X - oriRoomPos.X), moveRoomPos.Y + (p.Y - oriRoomPos.Y),
                           moveRoomPos.Z + rate * (p.Z - oriRoomPos.Z)};
}

void RoomInfo::Initialize(Frame& f, EntityRef entity) {
    (void)entity;
    PlayerSpawnMax = static_cast<uint8_t>(RoomCheck::GetPlayerSpanwPointCount(f, RoomID));
    StartPlayerSpawnIndex = PlayerSpawnMax > 0 ? static_cast<uint8_t>(f.RNG().Next(0, PlayerSpawnMax)) : 0;
}

void RoomInfo::Deinitialize(Frame& f, EntityRef entity) {
    (void)entity;
    RoomCheck::ClearArea(f, RoomID);
}

void RoomInfo::CalculateRoom(Frame& f, EntityRef entity, const MapInfo& row, FPVector3& oriRoomPos,
                             FPVector3& moveRoomPos, FP& roomDis, FP& rate, FP& ableSideLength) {
    // Both positions are zeroed before the early return; the other three outputs keep the caller's
    // values when the collider or transform is absent.
    oriRoomPos = FPVector3::Zero;
    moveRoomPos = FPVector3::Zero;
    const lockstep::PhysicsCollider3D* collider = f.TryGetConst<lockstep::PhysicsCollider3D>(entity);
    Transform3D* transform = f.TryGet<Transform3D>(entity);
    if (!collider || !transform) return;

    const lockstep::ColliderShape3D& shape = collider->Shape;
    const std::span<const lockstep::CompoundSubShape3D> parts = collider->Parts(f.Context().Compounds());
    IsDoorCalculate = shape.Type == lockstep::Shape3DType::Compound;
    FPVector3 mainOffset = shape.LocalPosition;
    OriExtents = shape.BoxExtents;
    if (IsDoorCalculate) {
        // Part 0 of a compound is the main floor. An empty compound gives zero extents, which
        // IsCheckBox treats as no box.
        const bool hasMain = !parts.empty();
        mainOffset = hasMain ? parts[0].LocalPosition : FPVector3::Zero;
        OriExtents = hasMain ? parts[0].BoxExtents : FPVector3::Zero;
    }

    CommonDefine& common = f.Run().Common;
    roomDis = OneSideLength;
    rate = FP::_1;
    // These constants belong to the run, so the last room calculated sets them for all rooms.
    common.PlayabelAreaSideLength = PlayableSideLength;
    common.RoomOneSideLenght = roomDis;
    common.RoomCalculateRate = rate;

    oriRoomPos = transform->Position;
    // With a pitch of 20, a row at (2, 3) puts the room at X 40, Z 60; the height stays as it was.
    moveRoomPos = {roomDis * row.X, oriRoomPos.Y, roomDis * row.Y};
    transform->Position = moveRoomPos;

    CurrPosition = moveRoomPos + mainOffset;
    CalculateExtents = OriExtents;
    if (IsDoorCalculate) {
        // Parts 1 to 4 are the doors in side order; a compound of three parts writes sides 1 and 2
        // only.
        for (int side = 1; side <= 4 && static_cast<size_t>(side) < parts.size(); ++side) {
            DoorOffset(side) = parts[static_cast<size_t>(side)].LocalPosition;
            DoorExtents(side) = parts[static_cast<size_t>(side)].BoxExtents;
        }
    }
    // Taken before the side gap is subtracted below, so the caller gets the authored side.
    ableSideLength = PlayableSideLength;

    const FP nodeSide = common.PlayerAttackRange * 2;
    RoomCheck::CreateArea(f, RoomID, CurrPosition, PlayableSideLength, PlayableSideLength, nodeSide,
                          nodeSide);

    if (!IsDoorCalculate) {
        // The walkable floor of a single-box room keeps the side gap free; the risk grid above keeps
        // the authored side.
        PlayableSideLength = PlayableSideLength - common.RoomSideGap * 2;
        CalculateExtents.X = PlayableSideLength / 2;
        CalculateExtents.Z = PlayableSideLength / 2;
    }
}

void RoomInfo::SetUnuseAlbeRoomMoveInfo(QMoveRoomType side) {
    const int s = static_cast<int>(side);
    // DoorOffset and DoorExtents map any value outside 1 to 3 to side 4, so without this check a 0
    // would close side 4.
    if (s < 1 || s > 4) return;
    DoorOffset(s) = FPVector3::Zero;
    DoorExtents(s) = FPVector3::Zero;
}

FPVector3 RoomInfo::GetAbleMovePos(Frame& f, FPVector3& pos, FPVector3 prevPos) const {
    if (!IsDoorCalculate) {
        const FP margin = f.Run().Common.OriPlayerRadius / 2;
        auto clamp = [&](FP v, FP centre, FP half) {
            // Centre 10, half extent 9 and margin 0.5 allow 1.5 to 18.5.
            const FP low = centre - half + margin, high = centre + half - margin;
            if (v < low) return low;
            if (v > high) return high;
            return v;
        };
        pos.X = clamp(pos.X, CurrPosition.X, CalculateExtents.X);
        pos.Z = clamp(pos.Z, CurrPosition.Z, CalculateExtents.Z);
        return pos;
    }
    FPVector3 zonePos{}, extents{};
    if (GetCurrBox(pos, prevPos, zonePos, extents)) return pos;
    // pos lies outside the boxes, so it is held at the edge of the box GetCurrBox chose; no player
    // margin applies here.
    pos.X = FPMath::Clamp(pos.X, zonePos.X - extents.X, zonePos.X + extents.X);
    pos.Z = FPMath::Clamp(pos.Z, zonePos.Z - extents.Z, zonePos.Z + extents.Z);
    return pos;
}

bool RoomInfo::GetCurrBox(FPVector3 pos, FPVector3 prevPos, FPVector3& zonePos, FPVector3& extents) const {
    auto find = [&](FPVector3 p) {
        if (IsCheckBox(CalculateExtents, FPVector3::Zero, p)) {
            zonePos = CurrPosition;
            extents = CalculateExtents;
            return true;
        }
        for (int side = 1; side <= 4; ++side) {
            if (IsCheckBox(DoorExtents(side), DoorOffset(side), p)) {
                zonePos = CurrPosition + DoorOffset(side);
                extents = DoorExtents(side);
                return true;
            }
        }
        return false;
    };
    if (find(pos)) return true;
    // False although a box was found: the result speaks for pos only, while the outputs hold the
    // box to clamp to.
    if (find(prevPos)) return false;
    zonePos = CurrPosition;
    extents = CalculateExtents;
    return false;
}

bool RoomInfo::IsCheckBox(FPVector3 extents, FPVector3 offset, FPVector3 pos) const {
    // The bounds below are inclusive, so a closed side with zero extents and offset would
    // otherwise still match a pos exactly at the room's centre.
    if (extents.IsZero()) return false;
    const FPVector3 centre = CurrPosition + offset;
    return centre.X - extents.X <= pos.X && pos.X <= centre.X + extents.X && centre.Z - extents.Z <= pos.Z &&
           pos.Z <= centre.Z + extents.Z;
}

uint8_t RoomInfo::GetStartSpawnIndex() {
    const uint8_t index = StartPlayerSpawnIndex;
    // With a maximum of 3 and a start of 2, successive calls give 2, 0, 1.
    StartPlayerSpawnIndex = index + 1 >= PlayerSpawnMax ? 0 : static_cast<uint8_t>(index + 1);
    return index;
}

FPVector3& RoomInfo::DoorExtents(int side) {
    switch (side) {
        case 1:
            return DoorExtents1;
        case 2:
            return DoorExtents2;
        case 3:
            return DoorExtents3;
        default:
            return DoorExtents4;
    }
}
FPVector3& RoomInfo::DoorOffset(int side) {
    switch (side) {
        case 1:
            return DoorOffset1;
        case 2:
            return DoorOffset2;
        case 3:
            return DoorOffset3;
        default:
            return DoorOffset4;
    }
}
const FPVector3& RoomInfo::DoorExtents(int side) const {
    // The mutable overload only selects a member and writes nothing; the result goes out as const.
    return const_cast<RoomInfo*>(this)->DoorExtents(side);
}
const FPVector3& RoomInfo::DoorOffset(int side) const {
    return const_cast<RoomInfo*>(this)->DoorOffset(side);
}

}  // namespace sim
