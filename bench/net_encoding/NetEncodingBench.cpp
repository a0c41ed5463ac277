// Encode and decode throughput of a typical lobby message (a room join answer with eight members) and
// of a large match-data message (the match start notice of a full room), each beside a plain memcpy of
// the same bytes, with the heap allocations of one encode and one decode beside those of a copy of the
// message (which allocates exactly its own strings and lists). The last lines print each codec's time
// as a multiple of the memcpy baseline, the lobby decode in nanoseconds and the match decode in GB/s.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "net/engine/CBinaryConverter.h"
#include "net/engine/CPreparedType.h"
#include "tests/net/protocol/CatalogueSupport.h"

// Every heap allocation of the process is counted, so that a benchmark can tell how many one call
// makes.
std::atomic<std::int64_t> g_Allocations{0};

// Counts before it allocates, so a failed attempt is counted too. Relaxed order is enough because
// only the number matters and no other data is published through it. A size of 0 asks for 1 byte,
// since malloc(0) may return null, which would be taken here for lack of memory.
void* CountedAllocation(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// Replaces the global operator for the whole program, so allocations inside the codec and the
// standard containers are counted as well. The memory comes from malloc, so the matching deletes
// below must stay replaced with it and hand it to free.
void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The size is ignored, because free needs only the pointer.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace catalogue_test;

// The heap allocations that `call` makes.
template <class Call>
std::int64_t AllocationsOf(Call&& call) {
    // The result is the growth of a process-wide counter around a single run of `call`, so
    // allocations of another thread in that time would be included. Frees do not lower it.
    const std::int64_t before = g_Allocations.load(std::memory_order_relaxed);
    call();
    return g_Allocations.load(std::memory_order_relaxed) - before;
}

// What a copy of the message allocates: its own strings and lists, nothing else.
template <class M>
std::int64_t OwnAllocations(const M& message) {
    return AllocationsOf([&] {
        // The copy also dies inside the counted call, which changes nothing as only allocations
        // count. DoNotOptimize keeps the compiler from dropping a copy that nobody reads.
        M copy = message;
        benchmark::DoNotOptimize(&copy);
    });
}
namespace Ack = GS2CProtocolData;

Ack::JoinRoomAck LobbyMessage() {
    Ack::JoinRoomAck m;
    m.RoomType = ERoomType::FriendlyMatch;
    m.RoomID = 123456789;
    m.RoomMasterPID = 1001;
    for (int i = 0; i < 8; ++i)
        m.RoomUserInfos.push_back(CRoomUserInfo{1000 + i, "Player" + std::to_string(i)});
    return m;
}

Ack::NotifyReadyToStart MatchMessage() {
    Ack::NotifyReadyToStart m;
    m.RandomSeed = 987654321;
    m.MapID = 3;
    // The last two values run through each pair of 0 to 4 once: i = 13 gives 3 and 2.
    for (uint8_t i = 0; i < 25; ++i)
        m.InstanceRoomInfos.push_back(CInstanceRoomInfo{i, uint8_t(i % 5), uint8_t(i / 5)});
    // There are more entries than the 25 infos above, so the index wraps: i = 30 gives 5.
    for (int i = 0; i < 40; ++i)
        m.InGameChestInfos.push_back(CInGameChestInfo{i, uint8_t(i), uint8_t(i % 25),
                                                      CInGameItemInfo{int16_t(i), 100 + i, uint8_t(i % 25)}});
    // Builds everything from the index alone. The users take 0 to 7 and the AI players 8 to 15, so
    // PIDs run from 5000 to 5015 and no name occurs twice.
    auto player = [](int i) {
        CPlayerInfo p;
        p.Type = EPlayerType::User;
        p.PID = 5000 + i;
        p.Name = "Player" + std::to_string(i);
        p.RoomIndex = uint8_t(i);
        p.InGameSkillInfo = CInGameSkillInfo{10 + i, 3, 7};
        for (int k = 0; k < 3; ++k)
            p.InGameItemInfos.push_back(CInGameItemInfo{int16_t(k), 200 + k, uint8_t(i)});
        // k + 1 gives the enum the values 1 to 8, leaving out 0.
        for (int k = 0; k < 8; ++k)
            p.InGameCustomizePartsInfos.push_back(CInGameCustomizePartsInfo{ECustomizeType(k + 1), 300 + k});
        return p;
    };
    for (int i = 0; i < 8; ++i)
        m.PlayerInfos.push_back(player(i));
    for (int i = 0; i < 8; ++i) {
        // For i = 0 this is player(8), with PID 5008, name "Player8" and room index 8. Its Type is
        // not taken over; the entry below sets AI itself.
        CPlayerInfo p = player(i + 8);
        m.AIPlayerInfos.push_back(CAIPlayerInfo{EPlayerType::AI, p.PID, p.Name, 4, p.RoomIndex,
                                                p.InGameSkillInfo, p.InGameItemInfos,
                                                p.InGameCustomizePartsInfos});
    }
    for (int i = 0; i < 12; ++i)
        m.AIMonsterInfos.push_back(CAIMonsterInfo{EPlayerType::Monster,
                                                  9000 + i,
                                                  "Monster",
                                                  20 + i,
                                                  uint8_t(i),
                                                  {CInGameItemInfo{1, 2, uint8_t(i)}}});
    // Twelve strings of 1500 equal letters, 'a' to 'l', add 18,000 characters and make this the
    // large message.
    for (int i = 0; i < 12; ++i)
        m.SerializedInGameData.push_back(std::string(1500, char('a' + i)));
    return m;
}

template <class M>
void Encode(benchmark::State& state, const M& message) {
    // Made once, outside both the allocation count and the timed loop, so neither includes its
    // construction.
    CBinaryWriter writer(64 * 1024);
    std::size_t size = 0;
    // Counted on one separate encode before the loop, so the counting adds nothing to the measured
    // time.
    state.counters["allocs"] = static_cast<double>(AllocationsOf([&] {
        writer.Clear();
        CBinaryConverter::Serialize(message, writer);
    }));
    state.counters["own_allocs"] = static_cast<double>(OwnAllocations(message));
    for (auto _ : state) {
        writer.Clear();
        CBinaryConverter::Serialize(message, writer);
        // Each pass encodes the same message from a cleared writer, so the last size holds for all
        // iterations.
        size = writer.Size();
        benchmark::DoNotOptimize(writer.Bytes().data());
    }
    // The library turns this total into the bytes_per_second counter that RatioReporter picks up.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["bytes"] = static_cast<double>(size);
}

template <class M>
void Decode(benchmark::State& state, const M& message) {
    const std::vector<uint8_t> bytes = CBinaryConverter::Serialize(message);
    // Prepared ahead of the count and the loop, so that both see the decoding alone.
    const CPreparedType* type = CPreparedType::Prepare<M>();
    // The decoded object itself is one allocation more than a copy of the message makes.
    state.counters["allocs"] = static_cast<double>(AllocationsOf([&] {
        auto decoded = CBinaryConverter::Deserialize(bytes, type);
        benchmark::DoNotOptimize(decoded.get());
    }));
    state.counters["own_allocs"] = static_cast<double>(OwnAllocations(message) + 1);
    for (auto _ : state) {
        // The object is destroyed at the end of each pass, so the measured time includes freeing
        // the message as well as building it.
        auto decoded = CBinaryConverter::Deserialize(bytes, type);
        benchmark::DoNotOptimize(decoded.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

template <class M>
void Memcpy(benchmark::State& state, const M& message) {
    const std::vector<uint8_t> bytes = CBinaryConverter::Serialize(message);
    // Sized beforehand, so the loop does nothing but copy.
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, so that it cannot drop the repeated
        // identical copies.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

/// Keeps each run's time per iteration so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // All three maps are keyed by the registered name, such as "lobby/decode", which main uses to
    // look the results up. A later run of the same name replaces the earlier one.
    std::map<std::string, double> Times;
    std::map<std::string, double> BytesPerSecond;
    std::map<std::string, std::pair<double, double>> Allocations;  // made, own
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Skips aggregates such as mean and median; with repetitions the last single run is
            // what stays.
            if (run.run_type != Run::RT_Iteration) continue;
            // Given in the run's time unit, nanoseconds by default, which is how main prints it.
            Times[run.benchmark_name()] = run.GetAdjustedRealTime();
            if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end())
                BytesPerSecond[run.benchmark_name()] = it->second;
            // The memcpy benchmarks set neither counter and so get no allocation line.
            auto made = run.counters.find("allocs"), own = run.counters.find("own_allocs");
            if (made != run.counters.end() && own != run.counters.end())
                Allocations[run.benchmark_name()] = {made->second, own->second};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    (void)InitializeCatalogueRegistry();
    const auto lobby = LobbyMessage();
    const auto match = MatchMessage();
    // The lambdas hold references to `lobby` and `match`, which must therefore live until the
    // benchmarks have run. The part before the slash and the part after it are put together again
    // for the lookups below.
    benchmark::RegisterBenchmark("lobby/memcpy", [&](benchmark::State& s) { Memcpy(s, lobby); });
    benchmark::RegisterBenchmark("lobby/encode", [&](benchmark::State& s) { Encode(s, lobby); });
    benchmark::RegisterBenchmark("lobby/decode", [&](benchmark::State& s) { Decode(s, lobby); });
    benchmark::RegisterBenchmark("match/memcpy", [&](benchmark::State& s) { Memcpy(s, match); });
    benchmark::RegisterBenchmark("match/encode", [&](benchmark::State& s) { Encode(s, match); });
    benchmark::RegisterBenchmark("match/decode", [&](benchmark::State& s) { Decode(s, match); });

    // A filter on the command line can leave benchmarks out, which is why each lookup below allows
    // for a missing name.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* message : {"lobby", "match"}) {
        auto baseline = reporter.Times.find(std::string(message) + "/memcpy");
        // Without a positive baseline there is nothing to divide by. With one of 100 ns, an encode
        // of 300 ns prints as 3.0.
        if (baseline == reporter.Times.end() || baseline->second <= 0) continue;
        for (const char* codec : {"encode", "decode"}) {
            auto it = reporter.Times.find(std::string(message) + "/" + codec);
            if (it != reporter.Times.end())
                std::printf("%s %s: %.1f x memcpy of the same bytes\n", message, codec,
                            it->second / baseline->second);
        }
    }
    // The goal is checked on the unrounded time: 150.4 ns prints as 150 but is not met.
    if (auto it = reporter.Times.find("lobby/decode"); it != reporter.Times.end())
        std::printf("lobby decode: %.0f ns (goal 150 ns: %s)\n", it->second,
                    it->second <= 150 ? "met" : "NOT met");
    if (auto it = reporter.BytesPerSecond.find("match/decode"); it != reporter.BytesPerSecond.end())
        std::printf("match decode: %.2f GB/s (goal 3.70 GB/s: %s)\n", it->second / 1e9,
                    it->second >= 3.7e9 ? "met" : "NOT met");
    // For a decode the second number already includes the decoded object itself, so an equal count
    // meets the goal.
    for (const auto& [name, counts] : reporter.Allocations)
        std::printf("%s: %.0f allocations, the message's own %.0f (%s)\n", name.c_str(), counts.first,
                    counts.second, counts.first <= counts.second ? "met" : "NOT met");
    benchmark::Shutdown();
    return 0;
}
