// The component base keeps the engine objects it keeps asking for: its cached reads against a fresh
// component search each time (the baseline), and one headless frame over many behaviours.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Rigidbody.h"

namespace {

class Filler : public engine::Behaviour {};
class View : public client::MonoBehaviourObject {
public:
    void Update() override { benchmark::DoNotOptimize(_position()); }
};

// An object with a few components before the one looked for, as views have.
View* MakeView() {
    engine::GameObject* go = engine::GameObject::Create("view");
    for (int i = 0; i < 6; ++i)
        go->AddComponent<Filler>();
    go->AddComponent<engine::Rigidbody>();
    return go->AddComponent<View>();
}

void BM_SearchRigidbodyEachTime(benchmark::State& state) {
    engine::HeadlessDriver driver;
    View* view = MakeView();
    for (auto _ : state)
        benchmark::DoNotOptimize(view->GetGameObject()->GetComponent<engine::Rigidbody>());
}
BENCHMARK(BM_SearchRigidbodyEachTime);

void BM_CachedRigidbody(benchmark::State& state) {
    engine::HeadlessDriver driver;
    View* view = MakeView();
    for (auto _ : state)
        benchmark::DoNotOptimize(view->_rigidbody());
}
BENCHMARK(BM_CachedRigidbody);

void BM_FrameOverBehaviours(benchmark::State& state) {
    engine::HeadlessDriver driver;
    for (int i = 0; i < state.range(0); ++i)
        MakeView();
    for (auto _ : state)
        driver.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOverBehaviours)->Arg(1000)->Arg(10000);

// Keeps each run's time per iteration, to print the cached read against its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            m_ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double search = m_ns["BM_SearchRigidbodyEachTime"], cached = m_ns["BM_CachedRigidbody"];
        if (search > 0 && cached > 0)
            std::printf("cached rigid body read: %.2fx faster than a search each time\n", search / cached);
    }

private:
    std::map<std::string, double> m_ns;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
