// Speed of one 2-D generation on the largest grid, per cell.

#include "ca2d/conway.h"
#include "platform/random.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StepTorusSoup(benchmark::State& state)
{
    ca2d::ConwayRun run(ca2d::Grid156x96);
    run.Mode = ca2d::EdgeMode::Torus;
    platform::FastRandom random(7);
    auto reseed = [&] {
        for (auto& cell : run.StartCells.Bytes())
            cell = static_cast<uint8_t>(random.next(2));
        run.BuildFirstGeneration();
    };
    reseed();
    for (auto _ : state) {
        // A soup settles into ash after a few hundred generations; start a
        // fresh one now and then so the measure stays on a busy grid.
        if (run.Generation == 200) {
            state.PauseTiming();
            reseed();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(run.Step().Changed.data());
    }
    const double cells = static_cast<double>(ca2d::Grid156x96.CellCount());
    state.counters["ns_per_cell"] = benchmark::Counter(
        cells * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells"] = cells;
}
BENCHMARK(BM_StepTorusSoup)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
