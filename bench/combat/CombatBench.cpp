// The combat work of a tick in a room of 16 characters: the ball step (flight, returns, retargets)
// and the restricted area's damage step, each reported as a ratio to a scan that reads every
// character's position once ("x_scan"), measured in the same run.
#include <benchmark/benchmark.h>

#include <utility>

#include "bench/support/MeasureAgainst.h"
#include "simulation/RestrictedArea.h"
#include "simulation/RoomManager.h"
#include "tests/simulation/CombatFixture.h"

using namespace sim;
using simtest::Arena;

namespace {

constexpr int kCharacters = 16;

// A room of characters who all defend, so that the ball is returned among them for ever, and an
// active restricted area whose circle leaves half of them outside.
struct CombatRoom {
    Arena a;
    EntityRef area;

    CombatRoom() {
        lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});
        a.Rules().BallTimeAddSpeed = FP::Zero;
        a.Room(1, FPVector3::Zero);
        for (int i = 0; i < kCharacters; ++i) {
            const EntityRef e =
                a.Character(1, {FP::FromInt((i % 4) * 4 - 6), FP::Zero, FP::FromInt((i / 4) * 4 - 6)});
            a.AgentOf(e).IsAutoAttackMode = true;
        }
        const EntityRef ball = a.MakeBall(1);
        a.BallOf(ball).RespawnTimer = FP::Zero;
        a.BallOf(ball).BallState = QBallState::Waiting;
        a.f.GetOrAddSingleton<RoomManager>();

        area = a.f.Create();
        a.f.Add<lockstep::Transform3D>(area);
        RestrictedArea restricted{};
        restricted.AreaState = QRestrictedAreaState::Stop;
        restricted.SafeAreaCurrRaidus = FP::_5;
        restricted.DoTIntervalTime = FP::FromInt(1000);
        restricted.CurrIndex = 255;
        a.f.Add<RestrictedArea>(area, restricted);
        RestrictedArea& r = *a.f.TryGet<RestrictedArea>(area);
        r.ListPlayerInfos() = a.f.AllocateList<RestrictedAreaPlayerInfo>(16);
        r.CreateList(a.f);
    }
};

double ScanSeconds(CombatRoom& room) {
    constexpr int kRounds = 20000;
    FP sum{};
    return benchsupport::SecondsPerRound(kRounds, [&](int) {
        room.a.f.ForEach<Agent>([&](EntityRef e, Agent&) {
            if (const auto* t = room.a.f.TryGet<lockstep::Transform3D>(e))
                sum += FPVector3::DistanceSquared(t->Position, FPVector3::Zero);
        });
        benchmark::DoNotOptimize(sum);
    });
}

template <class Body>
void Measure(benchmark::State& state, CombatRoom& room, Body&& body) {
    benchsupport::MeasureAgainst(state, ScanSeconds(room), "x_scan", std::forward<Body>(body));
}

void BM_BallStep(benchmark::State& state) {
    CombatRoom room;
    RoomManager& rooms = *room.a.f.TryGetSingleton<RoomManager>();
    Measure(state, room, [&] { rooms.Update(room.a.f); });
}
BENCHMARK(BM_BallStep);

void BM_RestrictedAreaStep(benchmark::State& state) {
    CombatRoom room;
    RestrictedArea& area = *room.a.f.TryGet<RestrictedArea>(room.area);
    Measure(state, room, [&] { area.Update(room.a.f, room.area); });
}
BENCHMARK(BM_RestrictedAreaStep);

}  // namespace

BENCHMARK_MAIN();
