// Speed of the 3-D flock's frame step. Each iteration restores the same seeded
// flight (birds that have flown 30 frames together) and steps one frame.
//
// The figures to watch are ratios within one run:
//   BM_FrameStep/1000 / BM_ReferenceFrameStep/1000   goal <= 0.25
//     (the reference is the plain scan with the flock pull's six draws per
//     scanned bird, as the step is written; the fast one scans branch-free and
//     skips the draws when the pull weighs nothing)
//   BM_FrameStep/3000 / BM_FrameStep/1000             goal <= 10 (the step is quadratic)

#include "flock3d/flight.h"
#include "platform/random.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void Run(benchmark::State& state, int half, bool reference)
{
    platform::Random random{2027};
    flock3d::Flight flight(random);
    flight.Extent = flock3d::Extents{half, half, half};
    flight.PlainScan = reference;
    flight.SkipWeightlessPull = !reference;
    flock3d::BirdParams params;
    params.BirdCount = static_cast<int32_t>(state.range(0));
    flight.SetDefault(params);
    flight.BirdStartup(false);
    for (int frame = 0; frame < 30; ++frame)
        flight.FrameStep();
    const std::vector<flock3d::Flock> start = flight.Flocks;
    for (auto _ : state) {
        flight.Flocks = start;
        flight.Stopped = false;
        benchmark::DoNotOptimize(flight.FrameStep());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FrameStep(benchmark::State& state) { Run(state, 44, false); }
void BM_FrameStepSparse(benchmark::State& state) { Run(state, 443, false); }
void BM_ReferenceFrameStep(benchmark::State& state) { Run(state, 44, true); }

} // namespace

BENCHMARK(BM_FrameStep)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameStepSparse)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceFrameStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
