// Speed of the grid creatures: a termite sweep and an ant sweep per creature
// step, a grass-rabbit-fox generation per cell, each on a small and a large
// world. After the runs the program prints each large / small ratio, the
// figures to read (their absolute times depend on the machine).

#include "creatures/ants.h"
#include "creatures/farm_numbers.h"
#include "creatures/grass_rabbit_fox.h"
#include "creatures/termites.h"
#include "platform/minmax_history.h"
#include "platform/random.h"

#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

// A grass-rabbit-fox run as its window runs it: every generation appends its
// three counts to the plot's history, and every PlotEvery generations (a
// display at about 8000 generations a second) the plot walks what it draws.
// The argument is how many generations the run has behind it. The window's
// bounded history walks the same number of buckets after any run; keeping
// every generation, each display walks them all.
constexpr int64_t PlotEvery = 128;
constexpr int PlotColumns = 780;

std::array<int64_t, 3> PastCounts(int64_t i) { return {2000 + i % 700, 200 + i % 90, 40 + i % 13}; }

template <class History>
void RunWithPlot(benchmark::State& state, History& history)
{
    const auto size = creatures::GrfSizes[0].size;
    const creatures::GrfRules rules;
    const creatures::GrfPopulation start = creatures::CapPopulation({}, size);
    creatures::GrfWorld world(size.width, size.height);
    platform::Random random(7);
    world.Populate(random, start.grass, start.rabbits, start.foxes, rules);
    int64_t generation = 0;
    for (auto _ : state) {
        const creatures::GrfCounts counts = world.Generation(random, rules);
        world.Reincarnate(random, rules);
        history.Append({counts.grass, counts.rabbits, counts.foxes});
        if (++generation % PlotEvery == 0)
            benchmark::DoNotOptimize(history.Walk());
    }
    state.counters["generations_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

struct BoundedPlot {
    platform::MinMaxHistory history{3};
    void Append(const std::array<int64_t, 3>& counts) { history.Append(counts); }
    int64_t Walk() const
    {
        int64_t sum = 0;
        for (std::size_t b = 0; b < history.Buckets(); ++b)
            for (std::size_t k = 0; k < 3; ++k)
                sum += history.At(b, k).low + history.At(b, k).high;
        return sum;
    }
};

struct EveryGenerationPlot {
    std::vector<std::array<int64_t, 3>> samples;
    void Append(const std::array<int64_t, 3>& counts) { samples.push_back(counts); }
    int64_t Walk() const
    {
        int64_t sum = 0;
        const std::size_t n = samples.size();
        for (int c = 0; c < PlotColumns; ++c)
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t from = static_cast<std::size_t>(c) * n / PlotColumns;
                const std::size_t to = std::max(from + 1, static_cast<std::size_t>(c + 1) * n / PlotColumns);
                int64_t low = samples[from][k], high = low;
                for (std::size_t i = from; i < to && i < n; ++i) {
                    low = std::min(low, samples[i][k]);
                    high = std::max(high, samples[i][k]);
                }
                sum += low + high;
            }
        return sum;
    }
};

void BM_GrfWithPlot(benchmark::State& state)
{
    BoundedPlot plot;
    for (int64_t i = 0; i < state.range(0); ++i)
        plot.Append(PastCounts(i));
    RunWithPlot(state, plot);
}
BENCHMARK(BM_GrfWithPlot)->Arg(1000)->Arg(2'000'000)->Unit(benchmark::kMicrosecond);

void BM_GrfWithPlotOfEveryGeneration(benchmark::State& state)
{
    EveryGenerationPlot plot;
    plot.samples.reserve(static_cast<std::size_t>(state.range(0)) + 1'000'000);
    for (int64_t i = 0; i < state.range(0); ++i)
        plot.Append(PastCounts(i));
    RunWithPlot(state, plot);
}
BENCHMARK(BM_GrfWithPlotOfEveryGeneration)->Arg(1000)->Arg(2'000'000)->Unit(benchmark::kMicrosecond);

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

    std::printf("\ngenerations per second after 2 000 000 generations / after 1 000, with the plot:\n");
    const auto rate = [&](const std::string& name) { return reporter.Figure(name, "generations_per_second"); };
    bench_support::PrintRatio("BM_GrfWithPlot/2000000", rate("BM_GrfWithPlot/2000000"), "BM_GrfWithPlot/1000",
                              rate("BM_GrfWithPlot/1000"), "goal >= 0.9 (flat)");
    bench_support::PrintRatio("BM_GrfWithPlotOfEveryGeneration/2000000",
                              rate("BM_GrfWithPlotOfEveryGeneration/2000000"), "BM_GrfWithPlotOfEveryGeneration/1000",
                              rate("BM_GrfWithPlotOfEveryGeneration/1000"), "keeping every generation, for comparison");
    return 0;
}
