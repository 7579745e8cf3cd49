// Speed of the grid creatures: a termite sweep and an ant sweep per creature
// step, a grass-rabbit-fox generation per cell, each on a small and a large
// world. After the runs the program prints each large / small ratio, the
// figures to read (their absolute times depend on the machine).

#include "creatures/ants.h"
#include "creatures/farm_numbers.h"
#include "creatures/grass_rabbit_fox.h"
#include "creatures/termites.h"
#include "platform/random.h"

#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int32_t Walkers = 2001;

creatures::GridSize farmSize(int64_t item) { return creatures::FarmSizes[static_cast<std::size_t>(item)].size; }

void perItem(benchmark::State& state, const char* name, double itemsPerIteration)
{
    state.counters[name] = benchmark::Counter(itemsPerIteration * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TermiteSweep(benchmark::State& state)
{
    const auto size = farmSize(state.range(0));
    creatures::TermiteWorld world(size.width, size.height);
    platform::Random random(7);
    world.Scatter(random, Walkers, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(world.Sweep(random, false).carried);
    perItem(state, "per_step", Walkers);
}
BENCHMARK(BM_TermiteSweep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AntSweep(benchmark::State& state)
{
    const auto size = farmSize(state.range(0));
    creatures::AntFarm farm(size.width, size.height);
    platform::Random random(7);
    farm.Scatter(random, Walkers, 20);
    for (auto _ : state) {
        farm.Sweep();
        benchmark::DoNotOptimize(farm.firstKind());
    }
    perItem(state, "per_step", Walkers);
}
BENCHMARK(BM_AntSweep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_GrfGeneration(benchmark::State& state)
{
    const auto size = creatures::GrfSizes[static_cast<std::size_t>(state.range(0))].size;
    const creatures::GrfRules rules;
    const creatures::GrfPopulation start = creatures::CapPopulation({}, size);
    creatures::GrfWorld world(size.width, size.height);
    platform::Random random(7);
    auto populate = [&] { world.Populate(random, start.grass, start.rabbits, start.foxes, rules); };
    populate();
    for (auto _ : state) {
        // A world whose foxes or rabbits died out starts again, off the clock.
        if (!world.counts().allAlive() && world.generation() > 0) {
            state.PauseTiming();
            populate();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(world.Generation(random, rules).grass);
    }
    perItem(state, "per_cell", static_cast<double>(size.cells()));
}
BENCHMARK(BM_GrfGeneration)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// Keeps the per-item figure of each run for the ratios.

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench_support::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nlarge / small, time per termite or ant step, per cell for the ecosystem:\n");
    // Each run reports its time per termite or ant step, or per cell.
    const auto cost = [&](const std::string& name) {
        const auto perStep = reporter.Figure(name, "per_step");
        return perStep ? perStep : reporter.Figure(name, "per_cell");
    };
    const auto ratio = [&](const std::string& large, const std::string& small, const char* goal) {
        bench_support::PrintRatio(large, cost(large), small, cost(small), goal);
    };
    ratio("BM_TermiteSweep/1", "BM_TermiteSweep/0", "goal <= 1.5");
    ratio("BM_AntSweep/1", "BM_AntSweep/0", "goal about 1");
    ratio("BM_GrfGeneration/2", "BM_GrfGeneration/0", "goal <= 1.3");
    return 0;
}
