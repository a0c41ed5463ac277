/*
 * Reduces the content of each settings asset to one 64-bit checksum, so that two copies can be
 * compared by a single number. Each ContentChecksum overload feeds its asset's fields in a fixed
 * order to a ContentBytes, which turns them into bytes and hashes the whole run at the end. The
 * order of the calls is part of the result, so moving, adding or dropping a field changes the
 * checksum even when the data is the same.
 */
#include "simulation/AssetContent.h"

#include <type_traits>
#include <vector>

#include "platform/lockstep/Checksum64.h"
#include "simulation/AIConfigData.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/InGameItemData.h"

namespace sim {

namespace {

// The bytes of the values fed to it, each as a little-endian 64-bit word.
class ContentBytes {
public:
    // The comma fold handles the arguments strictly from left to right, so the byte order follows
    // the argument order.
    template <class... T>
    ContentBytes& Add(const T&... values) {
        (One(values), ...);
        return *this;
    }
    // The count goes in first to keep neighbouring lists apart. Without it, {1, 2} then {3} would
    // give the same words as {1} then {2, 3}; with it they are 2, 1, 2, 1, 3 and 1, 1, 2, 2, 3.
    template <class T>
    ContentBytes& List(const std::vector<T>& rows) {
        One(static_cast<int64_t>(rows.size()));
        for (const T& row : rows)
            One(row);
        return *this;
    }
    [[nodiscard]] uint64_t Checksum() const { return lockstep::Checksum64(m_bytes, 0); }

private:
    // Shifting fixes the byte order on any host: 0x0102 becomes 02, 01 and six zero bytes.
    void Word(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The type picks the branch at compile time. Signed values are widened with their sign, so -1
    // gives eight 0xFF bytes whatever its original width.
    template <class T>
    void One(const T& v) {
        // Uses the raw fixed-point number, so the smallest difference counts and no rounding
        // enters.
        if constexpr (std::is_same_v<T, FP>) {
            Word(static_cast<uint64_t>(v.RawValue));
        } else if constexpr (std::is_same_v<T, AssetId>) {
            Word(static_cast<uint64_t>(v.Id));
        } else if constexpr (std::is_enum_v<T>) {
            Word(static_cast<uint64_t>(static_cast<int64_t>(v)));
        } else if constexpr (std::is_integral_v<T>) {
            Word(static_cast<uint64_t>(static_cast<int64_t>(v)));
        } else if constexpr (std::is_same_v<T, MapInfo>) {
            // Compound rows go back through Add field by field; a field not named here has no
            // effect on the checksum.
            Add(v.RoomID, v.X, v.Y, v.LeftRoomID, v.RightRoomID, v.UpRoomID, v.DownRoomID);
        } else if constexpr (std::is_same_v<T, AITableData>) {
            Add(v.ID, v.FindType, v.DistantType, v.RunoutRate, v.ChaseRate, v.HitRate, v.HitDecisionDelay,
                v.SkillRate, v.SkillRandomExeRate, v.SkillDecisionDelay, v.ComboDecreaseRate,
                v.ComboDecreaseMax, v.IdleStateMinTime, v.IdleStateMaxTime, v.ChaseStateMinTime,
                v.ChaseStateMaxTime, v.RunoutStateMinTime, v.RunoutStateMaxTime, v.MoveRoomRateWhenRst,
                v.MoveRoomDesicionDelayWhenRst, v.MoveRoomRate, v.MoveRoomDecisionDelay, v.ItemFarmingRate,
                v.ItemFarmingDelay, v.MinRandomJumpRate, v.MaxRandomJumpRate);
        } else if constexpr (std::is_same_v<T, AIData>) {
            // The skill enters as its own hash code, the other fields directly.
            Add(v.PID, v.skillInfo.GetHashCode(), v.RoomStartIndex, v.AITypeID, v.AgentType, v.HP,
                v.DefaultDefenseRange, v.ATK);
        } else {
            // The value types of the frame (restriction phases, room groups, item records) hash their
            // own field lists.
            Word(static_cast<uint64_t>(static_cast<int64_t>(v.GetHashCode())));
        }
    }

    // Grows by eight bytes for each plain value until Checksum reads it.
    std::vector<uint8_t> m_bytes;
};

}  // namespace

// The chain works on a temporary that lives until the end of the full expression, so the
// references returned by Add and List stay valid up to Checksum.
uint64_t ContentChecksum(const GamePlaySettings& s) {
    return ContentBytes{}
        .Add(s.Id, s.IsLocalClientGame, s.GamePlayerMax, s.RoundPlayerCount, s.RespawnGhostPlayer,
             s.PlayerRoomInTime, s.PlayerRoomOutTime, s.DefenseWatingDuration, s.DefenseCoolTime,
             s.DefenseRange, s.BallRadius, s.BallBaseRotSpeed, s.BallRotAddSpeed, s.BallBaseSpeed,
             s.BallAddSpeed, s.BallTimeAddSpeed, s.BallMaxSpeed, s.BallMinSpeed, s.BallDefaultDamage,
             s.IsBallSpawnOnDeath, s.BallSpawnTimeMS)
        .List(s.ListRestrictionDatas)
        .List(s.ListRoomGroupData)
        .Add(s.DoorOpenTimeMS, s.RoomSideLength, s.PlayabelAreaSideLength, s.TestRoundCheck, s.TestTopView,
             s.DefaultConfig, s.DoubleJumpConfig)
        .List(s.ListAITables)
        .List(s.ListAI)
        .List(s.ListMapInfo)
        .Checksum();
}

uint64_t ContentChecksum(const DynamicCreateObject& o) {
    return ContentBytes{}
        .Add(o.Id, o.BallPrototype, o.ItemBoxPrototype, o.InGameItemPrototype, o.RestrictedAreaPrototype)
        .Checksum();
}

// The delay follows the rows, and the row count in front of them marks where they end.
uint64_t ContentChecksum(const InGameItemData& items) {
    return ContentBytes{}
        .Add(items.Id)
        .List(items.ListInGameItemData)
        .Add(items.ItemBoxOpenDelayTime)
        .Checksum();
}

uint64_t ContentChecksum(const AIConfigData& c) {
    return ContentBytes{}
        .Add(c.Id, c.NodePosRiskCenterValue, c.NodePosRiskSize, c.NodePosRiskDecrease,
             c.NodeSelectPosRiskCenterValue, c.NodeSelectPosRiskSize, c.NodeSelectPosRiskDecrease,
             c.DistanceNear, c.DistanceMiddle, c.DistanceFar, c.DistanceRandomMax, c.ResetTargetRate,
             c.FindTargetType, c.DistantType, c.RunoutRate, c.ChaseRate, c.HitRate, c.HitDecisionDelay,
             c.SkillRate, c.SkillRandomExeRate, c.SkillDecisionDelay, c.ComboDecreaseRate, c.ComboDecreaseMax,
             c.AIIdleStateMinTime, c.AIIdleStateMaxTime, c.AIChaseStateMinTime, c.AIChaseStateMaxTime,
             c.AIRunoutStateMinTime, c.AIRunoutStateMaxTime, c.MoveRoomRateWhenRst,
             c.MoveRoomDesicionDelayWhenRst, c.MoveRoomRate, c.MoveRoomDecisionDelay, c.ItemFarmingRate,
             c.ItemFarmingDelay)
        .Checksum();
}

}  // namespace sim
