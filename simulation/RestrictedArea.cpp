// The restricted area: the safe circle that holds, shrinks and moves through the match's phases, and
// the damage it deals to the characters outside it.
#include "simulation/RestrictedArea.h"

#include <vector>

#include "simulation/Agent.h"
#include "simulation/CommonDefine.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomRegistry.h"

namespace sim {

namespace {

using lockstep::FPMath;

constexpr int32_t kPlayerInfoCapacity = 16;
// Serves as a spawn time that is out of reach until a phase is loaded, and as the starting value
// when searching for the smallest distance.
constexpr FP kNever = FP::FromRaw(2147483647);
constexpr FP kFallbackDuration = FP::_30;

// The purple-zone factor of a skill value: about value / 1000.
FP ResistanceFactor(int32_t value) {
    // The product is taken in 64 bits because it leaves the int32 range from value 501 upwards. A
    // value of 500 gives raw 32747, just under one half.
    return FP::FromRaw((static_cast<int64_t>(value) * 4292215) >> 16);
}

FP Whole(int32_t value) {
    return FP::FromInt(value);
}

}  // namespace

// Picks the starting centre, then fixes the centres of all phases up front and loads the first
// one. With no rooms or no settings rows it returns early, leaving SpawnTime at kNever so that
// Update stays in the None state.
void RestrictedArea::Initialize(Frame& f, EntityRef entity, uint8_t x, uint8_t y, FP roomSize) {
    const GamePlaySettings* settings = f.Assets.GamePlaySettings(f.RuntimeConfig().GamePlaySettings);
    if (!settings) return;
    f.Global->IsActiveRestrictedArea = 1;
    f.Global->RestrictedAreaEntity = entity;
    AreaState = QRestrictedAreaState::None;
    CurrTime = FP::Zero;
    CurrPos = FPVector3::Zero;
    SpawnTime = kNever;
    CurrIndex = 0;
    ListPlayerInfos() = f.AllocateList<RestrictedAreaPlayerInfo>(kPlayerInfoCapacity);

    const RoomRegistry& registry = RoomCheck::Registry(f);
    if (registry.DicRoomInfos.Count() == 0) return;

    std::vector<FPVector3> roomPositions;
    // Without a transform CurrPos stays zero and roomPositions stays empty, so the last phase has
    // no rooms to choose from.
    if (Transform3D* transform = f.TryGet<Transform3D>(entity)) {
        // Halfway along each axis of the grid: x = 4 with roomSize 20 gives 40. The room nearest
        // to this point is the default start, and the strict comparison below keeps the first of
        // equally near rooms.
        const FPVector3 middle{Whole(x) * roomSize * FP::_0_5, FP::Zero, Whole(y) * roomSize * FP::_0_5};
        FP best = kNever;
        for (const auto& [id, room] : registry.DicRoomInfos) {
            const Transform3D* roomTransform = f.TryGetConst<Transform3D>(room);
            if (!roomTransform) continue;
            roomPositions.push_back(roomTransform->Position);
            const FP distance = FPVector3::DistanceSquared(roomTransform->Position, middle);
            if (distance < best) {
                best = distance;
                CurrPos = roomTransform->Position;
            }
        }
        // Rooms flagged as start points take precedence over the nearest room. If the drawn room
        // has no transform, the nearest one remains.
        std::vector<uint8_t> candidates;
        for (const RoomGroupData& group : registry.ListRoomGroupDatas)
            if (group.RestrictionStartPoint) candidates.push_back(group.RoomIndex);
        if (!candidates.empty()) {
            // Draws come from the frame's generator, so adding, dropping or reordering them
            // changes the results of later draws.
            const int32_t k = f.RNG().Next(0, static_cast<int32_t>(candidates.size()));
            const EntityRef room = RoomCheck::GetRoomInfoEntity(f, candidates[static_cast<size_t>(k)]);
            if (const Transform3D* roomTransform = f.TryGetConst<Transform3D>(room))
                CurrPos = roomTransform->Position;
        }
        transform->Position = CurrPos;
    }

    const std::vector<RestrictionData>& rows = settings->ListRestrictionDatas;
    const auto n = static_cast<int32_t>(rows.size());
    if (n == 0) return;
    ListRestrictionDatas() = f.AllocateList<RestrictionData>(n);
    auto phases = f.List(ListRestrictionDatas());
    FPVector3 centre = CurrPos;
    FP previous = FP::Zero;
    for (int32_t i = 0; i < n; ++i) {
        RestrictionData row = rows[static_cast<size_t>(i)];
        const FP radius = Whole(row.SafeAreaStartRadius);
        if (i == 0) {
            row.CenterPos = CurrPos;
        } else if (i < n - 1) {
            // Each middle phase drifts from the centre before it, so the offsets add up from phase
            // to phase. The range scales with the phase's own radius: 40 passes 10.
            const FP dx = CommonDefine::GetRandomDonut(f, FP::Zero, radius / 4, true);
            const FP dz = CommonDefine::GetRandomDonut(f, FP::Zero, radius / 4, true);
            centre = centre + FPVector3{dx, FP::Zero, dz};
            row.CenterPos = centre;
        } else {
            // The last phase is centred on a room. At this point centre and previous still
            // describe the phase before it, which the final circle should fit into.
            bool qualified = false;
            bool inside = false;
            FPVector3 chosen{};
            FPVector3 closest{};
            FP closestDistance{};
            for (const FPVector3& position : roomPositions) {
                const FP distance = FPVector3::Distance(position, centre);
                if (distance >= previous) continue;
                if (!inside || distance < closestDistance) {
                    closest = position;
                    closestDistance = distance;
                }
                inside = true;
                // The final circle fits when distance plus radius stays within the previous
                // radius. With previous 30 and radius 10, a room 18 away qualifies (28), while one
                // 25 away (35) can serve just as the closest fallback.
                if (distance + radius > previous) continue;
                if (!qualified) {
                    chosen = position;
                    qualified = true;
                } else if (f.RNG().NextInclusive(0, 1) == 1) {
                    chosen = position;
                }
            }
            if (qualified) {
                row.CenterPos = chosen;
            } else if (inside) {
                row.CenterPos = closest;
                f.LogError("Not...Find Last RestricedArea!!");
            }
        }
        phases.Add(row);
        previous = radius;
    }
    SetNextRestrictionData(f);
}

// On entry CurrIndex is the phase now in force; on success it becomes the phase being closed
// towards. With three phases, successive calls leave 1, 2 and then 255, which marks the final
// hold, and the fourth call returns false.
bool RestrictedArea::SetNextRestrictionData(Frame& f) {
    if (ListRestrictionDatas().IsNone()) return false;
    auto phases = f.List(ListRestrictionDatas());
    const int32_t i = CurrIndex;
    if (i >= phases.Count()) return false;
    const CommonDefine& rules = f.Run().Common;
    const RestrictionData current = phases[i];
    if (i == 0) SpawnTime = rules.MillisecondsToTime(current.RestrictionStartTimeMS);
    WaitingTime = rules.MillisecondsToTime(current.RestrictionIntervalTimeMS);
    DoTDamageAmount = Whole(current.DoTDamageAmount);
    DoTIntervalTime = rules.MillisecondsToTime(current.DoTIntervalMS);
    if (i + 1 < phases.Count()) {
        const RestrictionData next = phases[i + 1];
        StartPos = current.CenterPos;
        DestPos = next.CenterPos;
        // The wait and the shrink together fill the gap between two start times. Starts of 60 s
        // and 110 s with a 30 s wait leave 20 s of shrinking; a gap no longer than the wait uses
        // the fallback.
        DurationTime = rules.MillisecondsToTime(next.RestrictionStartTimeMS) - WaitingTime -
                       rules.MillisecondsToTime(current.RestrictionStartTimeMS);
        if (DurationTime <= FP::Zero) DurationTime = kFallbackDuration;
        SafeAreaStartRadius = Whole(current.SafeAreaStartRadius);
        SafeAreaCurrRaidus = SafeAreaStartRadius;
        SafeAreaEndRadius = Whole(next.SafeAreaStartRadius);
        CurrIndex = static_cast<uint8_t>(i + 1);
    } else {
        // The last phase has nothing to close towards, so start and end are equal and the circle
        // stands still for one more wait and a one-second Decrease.
        StartPos = current.CenterPos;
        DestPos = current.CenterPos;
        DurationTime = FP::_1;
        CurrIndex = 255;
        SafeAreaStartRadius = Whole(current.SafeAreaStartRadius);
        SafeAreaCurrRaidus = SafeAreaStartRadius;
        SafeAreaEndRadius = SafeAreaStartRadius;
    }
    return true;
}

// Appends without clearing, so it relies on Update calling it once, on leaving None. Agents
// created later get no entry.
void RestrictedArea::CreateList(Frame& f) {
    if (ListPlayerInfos().IsNone()) return;
    auto list = f.List(ListPlayerInfos());
    f.ForEach<Agent>([&](EntityRef e, Agent&) { list.Add(RestrictedAreaPlayerInfo{e, FP::Zero}); });
}

// Runs the states None, Waiting and Decrease, alternating the last two until no phase is left,
// then Stop. CurrTime restarts at zero for each timed state. Damage comes after the movement, so
// it is judged against this tick's circle, and it continues in Stop.
void RestrictedArea::Update(Frame& f, EntityRef entity) {
    const FP dt = f.DeltaTime();
    switch (AreaState) {
        case QRestrictedAreaState::None:
            CurrTime += dt;
            if (CurrTime >= SpawnTime) {
                AreaState = QRestrictedAreaState::Waiting;
                CurrTime = FP::Zero;
                CreateList(f);
            }
            break;
        case QRestrictedAreaState::Waiting:
            CurrTime += dt;
            if (CurrTime >= WaitingTime) {
                AreaState = QRestrictedAreaState::Decrease;
                CurrTime = FP::Zero;
            }
            break;
        case QRestrictedAreaState::Decrease: {
            CurrTime += dt;
            // Progress is capped at 1 so a long tick can't overshoot. Closing from radius 40 to 20
            // over 20 s, 5 s gives t = 0.25 and radius 35.
            const FP t = DurationTime == FP::Zero ? FP::Zero : FPMath::Min(CurrTime / DurationTime, FP::_1);
            SafeAreaCurrRaidus = SafeAreaStartRadius + (SafeAreaEndRadius - SafeAreaStartRadius) * t;
            CurrPos = FPVector3::Lerp(StartPos, DestPos, t);
            Transform3D* transform = f.TryGet<Transform3D>(entity);
            if (transform) transform->Position = CurrPos;
            if (t >= FP::_1) {
                // The exact end values must be written before SetNextRestrictionData, which
                // overwrites DestPos and the radii with those of the following phase.
                CurrPos = DestPos;
                if (transform) transform->Position = DestPos;
                SafeAreaCurrRaidus = SafeAreaEndRadius;
                if (SetNextRestrictionData(f)) {
                    AreaState = QRestrictedAreaState::Waiting;
                    CurrTime = FP::Zero;
                } else {
                    AreaState = QRestrictedAreaState::Stop;
                }
            }
            break;
        }
        default:
            break;
    }
    if (AreaState != QRestrictedAreaState::None) UpdatePlayerDamage(f, entity);
}

void RestrictedArea::UpdatePlayerDamage(Frame& f, EntityRef entity) {
    if (ListPlayerInfos().IsNone()) return;
    auto list = f.List(ListPlayerInfos());
    const FP r2 = SafeAreaCurrRaidus * SafeAreaCurrRaidus;
    const FP dt = f.DeltaTime();
    // Runs backwards so that RemoveAt shifts just the entries already handled.
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        RestrictedAreaPlayerInfo info = list[i];
        Agent* agent = f.TryGet<Agent>(info.PlayerEntity);
        if (!agent) continue;
        if (agent->AgentState == QAgentState::Die || agent->AgentState == QAgentState::Failed) {
            list.RemoveAt(i);
            continue;
        }
        const Transform3D* transform = f.TryGetConst<Transform3D>(info.PlayerEntity);
        if (!transform) continue;
        // Exposure must be continuous: being inside the circle, or in a state other than Alive,
        // resets the time to zero.
        FP time = FP::Zero;
        // Squared values are compared to avoid a square root. A character exactly on the edge
        // counts as inside.
        if (agent->AgentState == QAgentState::Alive &&
            FPVector3::DistanceSquared(transform->Position, CurrPos) > r2) {
            time = info.Time + dt;
            const FP interval = GetDoTIntervalTime(f, *agent);
            if (time >= interval) {
                agent->SetDamage(f, info.PlayerEntity, entity, GetDoTDamageAmount(f, *agent), true);
                // Set with the first hit, not on leaving the circle, and cleared once the
                // character is back inside or no longer Alive.
                agent->IsInRestricedArea = true;
                // Keeps the remainder so hits don't drift: 1.02 s against a 1 s interval carries
                // 0.02 s over. At most one hit lands per tick.
                time -= interval;
            }
        } else {
            agent->IsInRestricedArea = false;
        }
        // info is a copy, so the new time has to be written back.
        list[i] = RestrictedAreaPlayerInfo{info.PlayerEntity, time};
    }
}

// Reads the phase at CurrIndex, the one being closed towards, and falls back to the loaded
// DoTIntervalTime when the index is past the list, as with 255. A resistance skill with Value2
// 1500 stretches 1 s to about 1.5 s.
FP RestrictedArea::GetDoTIntervalTime(Frame& f, const Agent& agent) {
    if (!ListRestrictionDatas().IsNone()) {
        auto phases = f.List(ListRestrictionDatas());
        if (CurrIndex < phases.Count()) {
            FP interval = f.Run().Common.MillisecondsToTime(phases[CurrIndex].DoTIntervalMS);
            const SkillInfo& skill = agent.CurrSkill.CurrSkillInfo;
            if (skill.SkillType == QSkillTypes::PurpleZoneResistance)
                interval = FPMath::Max(interval * ResistanceFactor(skill.Value2), FP::Zero);
            return interval;
        }
    }
    return DoTIntervalTime;
}

// Follows the same lookup as the interval but scales by Value1: 700 turns 10 damage into about 7.
// Max stops a negative skill value from producing negative damage.
FP RestrictedArea::GetDoTDamageAmount(Frame& f, const Agent& agent) {
    if (!ListRestrictionDatas().IsNone()) {
        auto phases = f.List(ListRestrictionDatas());
        if (CurrIndex < phases.Count()) {
            FP damage = Whole(phases[CurrIndex].DoTDamageAmount);
            const SkillInfo& skill = agent.CurrSkill.CurrSkillInfo;
            if (skill.SkillType == QSkillTypes::PurpleZoneResistance)
                damage = FPMath::Max(damage * ResistanceFactor(skill.Value1), FP::Zero);
            return damage;
        }
    }
    return DoTDamageAmount;
}

FPVector3 RestrictedArea::GetCenterPos(Frame& f) const {
    if (AreaState != QRestrictedAreaState::None && !ListRestrictionDatasPtr.IsNone()) {
        // The member is const in this method, so a local copy supplies a modifiable handle to the
        // same list.
        ListPtr<RestrictionData> handle = ListRestrictionDatasPtr;
        auto phases = f.List(handle);
        if (CurrIndex < phases.Count()) return phases[CurrIndex].CenterPos;
    }
    return {FP::UseableMin, FP::UseableMin, FP::UseableMin};
}

// Both lists are freed before the handles are cleared, since the handles are the way to reach
// them.
void RestrictedArea::Deinitialize(Frame& f, EntityRef entity) {
    (void)entity;
    if (!ListPlayerInfos().IsNone()) f.FreeList(ListPlayerInfos());
    if (!ListRestrictionDatas().IsNone()) f.FreeList(ListRestrictionDatas());
    ClearPointers();
}

}  // namespace sim
