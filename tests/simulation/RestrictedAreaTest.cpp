// The restricted area: phases built around the rooms, the hold and shrink timing, and the damage
// to the characters outside the circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "CombatFixture.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/RestrictedArea.h"
#include "simulation/RoomCheck.h"
#include "simulation/SimulationSetup.h"
#include "tests/simulation/RestrictionPhase.h"

using namespace sim;
using simtest::Arena;
using simtest::Phase;

namespace {

constexpr int64_t kPhasedSettingsId = 1002;

FPVector3 V(int x, int y, int z) {
    return {FP::FromInt(x), FP::FromInt(y), FP::FromInt(z)};
}

// The match's settings with these phases.
void UsePhases(Arena& a, std::vector<RestrictionData> phases) {
    auto settings = std::make_shared<GamePlaySettings>();
    settings->Id = kPhasedSettingsId;
    settings->ListRestrictionDatas = std::move(phases);
    SimulationSetup::AddAsset<GamePlaySettings>(*a.match.context, kPhasedSettingsId, settings);
    a.f.Run().Config.GamePlaySettings.Id = kPhasedSettingsId;
}

struct Area {
    EntityRef entity;
    RestrictedArea* area;
};

// Three rooms in a row, 40 apart, and the area made over a grid of 3 x 1 cells.
Area MakeArea(Arena& a, std::vector<RestrictionData> phases) {
    UsePhases(a, std::move(phases));
    a.Room(1, V(0, 0, 0));
    a.Room(2, V(40, 0, 0));
    a.Room(3, V(80, 0, 0));
    const EntityRef e = a.f.Create();
    a.f.Add<Transform3D>(e);
    a.f.Add<RestrictedArea>(e);
    RestrictedArea* area = a.f.TryGet<RestrictedArea>(e);
    area->Initialize(a.f, e, 2, 0, FP::FromInt(40));
    return {e, area};
}

int TicksUntil(Arena& a, Area& z, QRestrictedAreaState state) {
    int ticks = 0;
    while (z.area->AreaState != state && ticks < 10000) {
        z.area->Update(a.f, z.entity);
        ++ticks;
    }
    return ticks;
}

}  // namespace

TEST(RestrictedArea, OnePhaseBecomesActiveHoldsSpendsASecondAndStops) {
    Arena a;
    Area z = MakeArea(a, {Phase(1000, 2000, 10, 5, 500)});
    RestrictedArea& area = *z.area;
    EXPECT_EQ(a.f.Global->IsActiveRestrictedArea, 1);
    EXPECT_EQ(a.f.Global->RestrictedAreaEntity, z.entity);
    // The room nearest the grid's centre (40, 0, 0) is room 2.
    EXPECT_EQ(area.CurrPos, V(40, 0, 0));
    EXPECT_EQ(a.At(z.entity).Position, V(40, 0, 0));
    EXPECT_EQ(area.CurrIndex, 255);
    EXPECT_EQ(area.SpawnTime.RawValue, 65000);
    EXPECT_EQ(area.WaitingTime.RawValue, 130000);
    EXPECT_EQ(area.DurationTime, FP::_1);
    EXPECT_EQ(area.SafeAreaCurrRaidus, FP::_10);
    EXPECT_EQ(area.SafeAreaEndRadius, FP::_10);
    EXPECT_EQ(area.GetCenterPos(a.f), (FPVector3{FP::UseableMin, FP::UseableMin, FP::UseableMin}));

    EXPECT_EQ(TicksUntil(a, z, QRestrictedAreaState::Waiting), 60);  // 65000 raw in ticks of 1092
    EXPECT_EQ(TicksUntil(a, z, QRestrictedAreaState::Decrease), 120);
    EXPECT_EQ(TicksUntil(a, z, QRestrictedAreaState::Stop), 61);
    EXPECT_EQ(area.SafeAreaCurrRaidus, FP::_10);
    EXPECT_EQ(area.CurrPos, V(40, 0, 0));
    // After the last phase is loaded everyone gets the stored values, without the skill factor.
    const EntityRef resistant = a.Character(2, V(40, 0, 0));
    a.AgentOf(resistant).CurrSkill.Copy(SkillInfo{1, QSkillTypes::PurpleZoneResistance, 500, 500, {}});
    EXPECT_EQ(area.GetDoTDamageAmount(a.f, a.AgentOf(resistant)), FP::_5);
    EXPECT_EQ(area.GetDoTIntervalTime(a.f, a.AgentOf(resistant)).RawValue, 32500);
    EXPECT_EQ(area.GetCenterPos(a.f), (FPVector3{FP::UseableMin, FP::UseableMin, FP::UseableMin}));
}

TEST(RestrictedArea, PhasesShrinkAndMoveBetweenTheirCircles) {
    Arena a;
    Area z = MakeArea(
        a, {Phase(0, 1000, 100, 1, 1000), Phase(3000, 1000, 60, 2, 1000), Phase(6000, 1000, 10, 3, 1000)});
    RestrictedArea& area = *z.area;
    ASSERT_EQ(area.CurrIndex, 1);
    auto phases = a.f.List(area.ListRestrictionDatas());
    ASSERT_EQ(phases.Count(), 3);
    const FPVector3 first = phases[0].CenterPos;
    const FPVector3 middle = phases[1].CenterPos;
    const FPVector3 last = phases[2].CenterPos;
    EXPECT_EQ(first, V(40, 0, 0));
    // The middle centre is moved by at most a quarter of its radius on each axis, never in height.
    EXPECT_LE(lockstep::FPMath::Abs(middle.X - first.X), FP::FromInt(15));
    EXPECT_LE(lockstep::FPMath::Abs(middle.Z - first.Z), FP::FromInt(15));
    EXPECT_EQ(middle.Y, first.Y);
    // The last circle is a room whose circle lies inside the previous one.
    bool isRoom = false;
    for (const FPVector3& room : {V(0, 0, 0), V(40, 0, 0), V(80, 0, 0)})
        isRoom = isRoom || room == last;
    EXPECT_TRUE(isRoom);
    EXPECT_LE(FPVector3::Distance(last, middle) + FP::_10, FP::FromInt(60));

    EXPECT_EQ(area.StartPos, first);
    EXPECT_EQ(area.DestPos, middle);
    EXPECT_EQ(area.DurationTime.RawValue, 65 * 2000);  // 3000 - 1000 - 0 ms
    EXPECT_EQ(area.GetCenterPos(a.f), (FPVector3{FP::UseableMin, FP::UseableMin, FP::UseableMin}));
    TicksUntil(a, z, QRestrictedAreaState::Waiting);
    EXPECT_EQ(area.GetCenterPos(a.f), middle);
    TicksUntil(a, z, QRestrictedAreaState::Decrease);
    // Halfway through the shrink: radius and centre halfway.
    for (int i = 0; i < 60; ++i)
        area.Update(a.f, z.entity);
    // 60 ticks of 1092 raw into a shrink of 130000 raw: t = (65520 << 16) / 130000 = 33030 raw, just
    // past one half; the radius is 100 - 40 t = 5232400 raw (79.84), the centre the same share of
    // the way from the first centre to the middle one.
    EXPECT_EQ(area.CurrTime.RawValue, 65520);
    const FP t = area.CurrTime / area.DurationTime;
    EXPECT_EQ(t.RawValue, 33030);
    EXPECT_EQ(area.SafeAreaCurrRaidus.RawValue, 5232400);
    EXPECT_EQ(area.CurrPos, FPVector3::Lerp(first, middle, FP::FromRaw(33030)));
    EXPECT_EQ(area.CurrPos.Y, first.Y);
    EXPECT_EQ(a.At(z.entity).Position, area.CurrPos);
    TicksUntil(a, z, QRestrictedAreaState::Waiting);
    EXPECT_EQ(area.CurrPos, middle);
    EXPECT_EQ(area.SafeAreaCurrRaidus, FP::FromInt(60));
    EXPECT_EQ(area.CurrIndex, 2);
    TicksUntil(a, z, QRestrictedAreaState::Decrease);
    TicksUntil(a, z, QRestrictedAreaState::Waiting);
    EXPECT_EQ(area.CurrIndex, 255);
    TicksUntil(a, z, QRestrictedAreaState::Stop);
    EXPECT_EQ(area.CurrPos, last);
    EXPECT_EQ(area.SafeAreaCurrRaidus, FP::_10);
}

TEST(RestrictedArea, CentresComeFromTheFramesGeneratorAndAStartRoomCandidate) {
    const auto centres = [](int32_t seed, bool candidate) {
        Arena a;
        a.f.RNG() = lockstep::RNGSession(seed);
        if (candidate) {
            RoomGroupData group{};
            group.RoomIndex = 3;
            group.RestrictionStartPoint = true;
            RoomCheck::Registry(a.f).ListRoomGroupDatas = {group};
        }
        Area z = MakeArea(a, {Phase(0, 1000, 100, 1, 1000), Phase(3000, 1000, 80, 2, 1000),
                              Phase(6000, 1000, 60, 2, 1000), Phase(9000, 1000, 10, 3, 1000)});
        auto phases = a.f.List(z.area->ListRestrictionDatas());
        std::vector<FPVector3> result;
        for (int i = 0; i < phases.Count(); ++i)
            result.push_back(phases[i].CenterPos);
        return result;
    };
    EXPECT_EQ(centres(5, false), centres(5, false));
    EXPECT_NE(centres(5, false)[1], centres(6, false)[1]);
    EXPECT_EQ(centres(5, true)[0], V(80, 0, 0));
}

TEST(RestrictedArea, OutsideTheCircleDamageComesOnceAnIntervalWithTheRemainderCarried) {
    Arena a;
    Area z = MakeArea(a, {Phase(0, 100000, 10, 5, 500)});
    const EntityRef inside = a.Character(2, V(42, 0, 0));
    const EntityRef outside = a.Character(2, V(55, 0, 0));
    z.area->Update(a.f, z.entity);  // becomes active on the first tick and lists both
    ASSERT_EQ(z.area->AreaState, QRestrictedAreaState::Waiting);
    EXPECT_EQ(a.f.List(z.area->ListPlayerInfos()).Count(), 2);
    a.Events();
    // 500 ms is raw 32500: the 30th tick outside (30 x 1092 = 32760) deals the first damage.
    for (int i = 1; i < 29; ++i)
        z.area->Update(a.f, z.entity);
    EXPECT_EQ(a.AgentOf(outside).HP, FP::FromInt(100));
    EXPECT_FALSE(a.AgentOf(outside).IsInRestricedArea);
    z.area->Update(a.f, z.entity);
    EXPECT_EQ(a.AgentOf(outside).HP, FP::FromInt(95));
    EXPECT_TRUE(a.AgentOf(outside).IsInRestricedArea);
    EXPECT_EQ(a.AgentOf(inside).HP, FP::FromInt(100));
    const auto hits = Arena::Of<EventPlayerHitBall>(a.Events());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->HitEntity, outside);
    EXPECT_EQ(hits[0]->AttackerEntity, z.entity);
    EXPECT_TRUE(hits[0]->IsRestrictedArea);
    auto list = a.f.List(z.area->ListPlayerInfos());
    const RestrictedAreaPlayerInfo info = list[1].PlayerEntity == outside ? list[1] : list[0];
    EXPECT_EQ(info.Time.RawValue, 30 * 1092 - 32500);

    // Two intervals in one tick still deal one damage; the rest carries over.
    a.f.SetDeltaTime(FP::_1);
    z.area->Update(a.f, z.entity);
    EXPECT_EQ(a.AgentOf(outside).HP, FP::FromInt(90));
    a.f.SetDeltaTime(FP::FromRaw(1));
    z.area->Update(a.f, z.entity);
    EXPECT_EQ(a.AgentOf(outside).HP, FP::FromInt(85));

    // Back inside: the count starts again and the flag goes off.
    a.At(outside).Position = V(45, 0, 0);
    z.area->Update(a.f, z.entity);
    EXPECT_FALSE(a.AgentOf(outside).IsInRestricedArea);
    a.At(outside).Position = V(55, 0, 0);
    a.f.SetDeltaTime(FP::FromRaw(1092));
    for (int i = 0; i < 29; ++i)
        z.area->Update(a.f, z.entity);
    EXPECT_EQ(a.AgentOf(outside).HP, FP::FromInt(85));
}

TEST(RestrictedArea, HeightCountsAndEliminatedOrWaitingCharactersTakeNothing) {
    Arena a;
    Area z = MakeArea(a, {Phase(0, 100000, 10, 50, 100)});
    const EntityRef jumper = a.Character(2, V(40, 11, 0));
    const EntityRef waiting = a.Character(2, V(70, 0, 0));
    a.AgentOf(waiting).AgentState = QAgentState::RespawnWait;
    const EntityRef doomed = a.Character(2, V(70, 0, 0));
    a.AgentOf(doomed).HP = FP::FromInt(40);
    z.area->Update(a.f, z.entity);
    for (int i = 0; i < 6; ++i)
        z.area->Update(a.f, z.entity);
    EXPECT_EQ(a.AgentOf(jumper).HP, FP::FromInt(50));  // in the air above the circle is outside
    EXPECT_EQ(a.AgentOf(waiting).HP, FP::FromInt(100));
    EXPECT_TRUE(a.AgentOf(doomed).IsDied());
    z.area->Update(a.f, z.entity);
    // The eliminated character has left the list for good; the waiting one stays.
    auto list = a.f.List(z.area->ListPlayerInfos());
    ASSERT_EQ(list.Count(), 2);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_NE(list[i].PlayerEntity, doomed);
        if (list[i].PlayerEntity == waiting) {
            EXPECT_EQ(list[i].Time, FP::Zero);
        }
    }
}

TEST(RestrictedArea, PurpleZoneResistanceScalesDamageAndIntervalWhileClosing) {
    Arena a;
    Area z = MakeArea(a, {Phase(0, 1000, 100, 4, 1000), Phase(5000, 1000, 50, 10, 2000)});
    const EntityRef plain = a.Character(2, V(40, 0, 0));
    const EntityRef resistant = a.Character(2, V(40, 0, 0));
    const struct {
        int value1, value2;
        int64_t damageRaw, intervalRaw;
    } cases[] = {
        // The closing phase's 10 damage and 2000 ms (raw 130000), each times raw (v x 4292215) >> 16.
        {1000, 1000, (655360LL * 65494) >> 16, (130000LL * 65494) >> 16},
        {500, 500, (655360LL * 32747) >> 16, (130000LL * 32747) >> 16},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        a.AgentOf(resistant).CurrSkill.Copy(
            SkillInfo{1, QSkillTypes::PurpleZoneResistance, c.value1, c.value2, {}});
        EXPECT_EQ(z.area->GetDoTDamageAmount(a.f, a.AgentOf(resistant)).RawValue, c.damageRaw);
        EXPECT_EQ(z.area->GetDoTIntervalTime(a.f, a.AgentOf(resistant)).RawValue, c.intervalRaw);
    }
    EXPECT_EQ(z.area->GetDoTDamageAmount(a.f, a.AgentOf(plain)), FP::_10);
    EXPECT_EQ(z.area->GetDoTIntervalTime(a.f, a.AgentOf(plain)).RawValue, 130000);
}

TEST(RestrictedArea, WithoutPhasesOrRoomsItNeverBecomesActive) {
    {
        Arena a;
        Area z = MakeArea(a, {});
        EXPECT_EQ(a.f.Global->IsActiveRestrictedArea, 1);
        EXPECT_EQ(z.area->SpawnTime.RawValue, 2147483647);
        EXPECT_TRUE(z.area->ListRestrictionDatas().IsNone());
        for (int i = 0; i < 100; ++i)
            z.area->Update(a.f, z.entity);
        EXPECT_EQ(z.area->AreaState, QRestrictedAreaState::None);
    }
    {
        Arena a;
        UsePhases(a, {Phase(0, 1000, 10, 1, 1000)});
        const EntityRef e = a.f.Create();
        a.f.Add<RestrictedArea>(e);
        RestrictedArea& area = *a.f.TryGet<RestrictedArea>(e);
        area.Initialize(a.f, e, 1, 1, FP::FromInt(40));  // no room registry
        EXPECT_TRUE(area.ListRestrictionDatas().IsNone());
        EXPECT_EQ(area.SpawnTime.RawValue, 2147483647);
        area.Deinitialize(a.f, e);
        EXPECT_TRUE(area.ListPlayerInfos().IsNone());
    }
}

namespace {

// The centre that the last of the phases got.
FPVector3 LastCentre(Arena& a, const Area& z) {
    auto phases = a.f.List(z.area->ListRestrictionDatas());
    return phases[phases.Count() - 1].CenterPos;
}

bool Logged(const Arena& a, std::string_view line) {
    const auto& lines = a.match.log.lines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(line) != l.npos; });
}

constexpr std::string_view kNoLastRoom = "Not...Find Last RestricedArea!!";

}  // namespace

TEST(RestrictedAreaLastPhase, WithNoRoomInsideThePreviousCircleTheCentreKeepsItsRowValue) {
    Arena a;
    // A previous circle of radius 0 holds no room; the row's own centre (none given: the origin)
    // stays, and nothing is logged.
    Area z = MakeArea(a, {Phase(1000, 1000, 0, 1, 1000), Phase(3000, 1000, 5, 1, 1000)});
    EXPECT_EQ(LastCentre(a, z), V(0, 0, 0));
    EXPECT_FALSE(Logged(a, kNoLastRoom));
}

TEST(RestrictedAreaLastPhase, RoomsInsideButNoneFittingTakeTheClosestAndLogIt) {
    Arena a;
    // Previous radius 50 around room 2 at (40, 0, 0): every room is inside (distances 40, 0, 40),
    // but a circle of 60 fits around none of them; the closest, room 2, is taken.
    Area z = MakeArea(a, {Phase(1000, 1000, 50, 1, 1000), Phase(3000, 1000, 60, 1, 1000)});
    EXPECT_EQ(LastCentre(a, z), V(40, 0, 0));
    EXPECT_TRUE(Logged(a, kNoLastRoom));
}

TEST(RestrictedAreaLastPhase, SeveralFittingRoomsAreChosenByACoinFlipEach) {
    // Previous radius 50 around (40, 0, 0), last radius 5: all three rooms fit. The first fitting
    // room is taken, and each later one replaces it when a draw of 0 or 1 gives 1.
    std::set<std::pair<int64_t, int64_t>> chosen;
    for (int32_t seed = 1; seed <= 16; ++seed) {
        Arena a;
        a.f.RNG() = lockstep::RNGSession(seed);
        lockstep::RNGSession expected(seed);
        Area z = MakeArea(a, {Phase(1000, 1000, 50, 1, 1000), Phase(3000, 1000, 5, 1, 1000)});
        FPVector3 pick = V(0, 0, 0);
        for (const FPVector3& room : {V(40, 0, 0), V(80, 0, 0)})
            if (expected.NextInclusive(0, 1) == 1) pick = room;
        const FPVector3 centre = LastCentre(a, z);
        EXPECT_EQ(centre, pick) << "seed " << seed;
        EXPECT_EQ(a.f.RNG(), expected) << "one draw for each fitting room after the first, seed " << seed;
        EXPECT_FALSE(Logged(a, kNoLastRoom));
        chosen.insert({RawOf(centre.X), RawOf(centre.Z)});
    }
    EXPECT_GE(chosen.size(), 2u) << "the flips choose different rooms for different seeds";
}
