// Speed of one 2-D generation on the largest grid, per cell.

#include "ca2d/conway.h"
#include "platform/random.h"

#include "support/bench_support.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StepTorusSoup(benchmark::State& state)
{
    ca2d::ConwayRun run(ca2d::Grid156x96);
    run.Mode = ca2d::EdgeMode::Torus;
    platform::Random random(7);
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
    state.counters["ns_per_cell"] = benchmark::Counter(cells * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells"] = cells;
}
BENCHMARK(BM_StepTorusSoup)->Unit(benchmark::kMicrosecond);

} // namespace

// --- The members of the cellular window -----------------------------------
// Ratios against baselines measured in the same run, printed at the end:
// the pixel automaton against a copy of its picture, a Conway step with its
// painting against the bare step, each alien step per cell against Conway's.

#include "ca2d/automaton_run.h"
#include "ca2d/pixel_run.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

void BM_CopyPicture(benchmark::State& state)
{
    std::vector<uint32_t> from(781 * 481, 0xFF00FF00u), to(781 * 481);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyPicture)->Unit(benchmark::kMicrosecond);

enum class PixelField { Full, Glider };

// One pixel generation: a soup over the whole field (every column and row
// active), or one glider, whose marks keep the processed area small.
void BM_PixelGeneration(benchmark::State& state, PixelField field)
{
    platform::Random random(3);
    ca2d::PixelRun run(ca2d::SpecOf(ca2d::Member::ColorGaiaFullP), {}, random);
    const ca2d::CellColours colours;
    auto reseed = [&] {
        ca2d::Picture picture(781, 481, colours.Desolate);
        if (field == PixelField::Full) {
            for (int y = 3; y <= 477; ++y)
                for (int x = 3; x <= 777; ++x)
                    if (random.next(2))
                        picture.Set(x, y, colours.Full);
        } else {
            for (auto [x, y] : {std::pair{391, 240}, {392, 241}, {390, 242}, {391, 242}, {392, 242}})
                picture.Set(x, y, colours.Full);
        }
        run.SeedFromPicture(picture);
        run.Prepare();
    };
    reseed();
    for (auto _ : state) {
        if (run.Generation() == 100) {
            state.PauseTiming();
            reseed();
            state.ResumeTiming();
        }
        run.Step();
        benchmark::DoNotOptimize(run.Image().Data());
    }
}
BENCHMARK_CAPTURE(BM_PixelGeneration, full, PixelField::Full)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PixelGeneration, glider, PixelField::Glider)->Unit(benchmark::kMicrosecond);

// A 156 x 96 soup on a torus, fresh every 200 generations.
std::vector<uint8_t> Soup(platform::Random& random, ca2d::GridShape shape)
{
    std::vector<uint8_t> bytes(static_cast<std::size_t>(shape.CellCount()));
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random.next(2));
    return bytes;
}

void BM_Step(benchmark::State& state)
{
    platform::Random random(7);
    ca2d::ConwayRun run(ca2d::Grid156x96);
    run.Mode = ca2d::EdgeMode::Torus;
    auto reseed = [&] {
        run.SeedFromBytes(Soup(random, ca2d::Grid156x96));
        run.BuildFirstGeneration();
    };
    reseed();
    for (auto _ : state) {
        if (run.Generation == 200) {
            state.PauseTiming();
            reseed();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(run.Step().Changed.data());
    }
    state.counters["cells"] = ca2d::Grid156x96.CellCount();
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond);

// A run of `member` on a random soup (every byte 0 or 1), stepped and painted.
void BM_MemberStep(benchmark::State& state, ca2d::Member member)
{
    platform::Random random(7);
    ca2d::RunSettings settings;
    settings.mode = ca2d::EdgeMode::Torus;
    auto run = ca2d::MakeRun(member, settings, random);
    const ca2d::GridShape shape = ca2d::SpecOf(member).shape;
    auto reseed = [&] {
        run->SeedFromBytes(Soup(random, shape));
        run->Prepare();
    };
    reseed();
    for (auto _ : state) {
        if (run->Generation() == 200) {
            state.PauseTiming();
            reseed();
            state.ResumeTiming();
        }
        run->Step();
        run->PaintPending();
        benchmark::DoNotOptimize(run->Image().Data());
    }
    state.counters["cells"] = shape.CellCount();
}
// Conway's step and the painting of its changed cells: the Full pixel member.
void BM_StepPaint(benchmark::State& state) { BM_MemberStep(state, ca2d::Member::GaiaP); }
BENCHMARK(BM_StepPaint)->Unit(benchmark::kMicrosecond);

#define ALIEN(name, member) BENCHMARK_CAPTURE(BM_MemberStep, name, ca2d::Member::member)->Unit(benchmark::kMicrosecond)
ALIEN(fred_off, FredkinOff);
ALIEN(fred_on, FredkinOn);
ALIEN(directed_off, DirectedOff);
ALIEN(directed_on, DirectedOn);
ALIEN(invasion_off, InvasionOff);
ALIEN(invasion_on, InvasionOn);
ALIEN(kin_off, KinOff);
ALIEN(kin_on, KinOn);
ALIEN(brain_off, BrainOff);
ALIEN(brain_on, BrainOn);
ALIEN(seeds_off, SeedsOff);
ALIEN(seeds_on, SeedsOn);
ALIEN(sporadic_off, SporadicOff);
ALIEN(sporadic_on, SporadicOn);
ALIEN(hodgepodge_off, HodgePodgeOff);
ALIEN(hodgepodge_on, HodgePodgeOn);
#undef ALIEN

// Keeps each run's time per iteration and its cell count for the ratios.

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench_support::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nRatios within this run:\n");
    const auto ratio = [&](const std::string& top, const std::string& base, const char* goal) {
        bench_support::PrintRatio(top, reporter.Figure(top), base, reporter.Figure(base), goal);
    };
    // Processor time per cell, where a run counts its cells.
    const auto perCell = [&](const std::string& name) -> std::optional<double> {
        const auto seconds = reporter.Figure(name);
        const auto cells = reporter.Figure(name, "cells");
        if (seconds && cells && *cells > 0)
            return *seconds / *cells;
        return seconds;
    };
    ratio("BM_PixelGeneration/full", "BM_CopyPicture", "(goal <= 30)");
    ratio("BM_PixelGeneration/glider", "BM_PixelGeneration/full", "(goal <= 0.05)");
    ratio("BM_StepPaint", "BM_Step", "(goal <= 2)");
    std::printf("each alien step with its painting, per cell, against Conway's step:\n");
    for (const char* name : {"fred_off", "fred_on", "directed_off", "directed_on", "invasion_off", "invasion_on",
                             "kin_off", "kin_on", "brain_off", "brain_on", "seeds_off", "seeds_on", "sporadic_off",
                             "sporadic_on", "hodgepodge_off", "hodgepodge_on"})
        bench_support::PrintRatio(std::string("BM_MemberStep/") + name, perCell(std::string("BM_MemberStep/") + name),
                                  "BM_Step", perCell("BM_Step"), "");
    return 0;
}
