// Speed of the 2.5-D flock: one frame of the flat model and of Centers inn by
// flock size (both scan every pair of birds), and the drawing of a Centers inn
// frame of 99 birds against a plain clear of the same canvas. The figures that
// matter are the ratios printed at the end, measured in the same run.

#include "flock25d/dx_engine.h"
#include "platform/qt/image_canvas.h"

#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace flock25d;

void BM_FlatStep(benchmark::State& state)
{
    platform::Random random{17}; // every start-up goes back to the seed: every run flies alike
    DxEngine engine(random);
    engine.Params.BirdCount = static_cast<int32_t>(state.range(0));
    engine.BirdseyeStartup();
    for (int i = 0; i < 50; ++i)
        engine.Frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Frame());
}
BENCHMARK(BM_FlatStep)->Arg(20)->Arg(99)->Arg(400);

void BM_CentersInnStep(benchmark::State& state)
{
    platform::Random random{17}; // every start-up goes back to the seed: every run flies alike
    DxEngine engine(random);
    engine.Params.BirdCount = static_cast<int32_t>(state.range(0));
    engine.CentersinnStartup();
    for (int i = 0; i < 50; ++i)
        engine.Frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Frame());
}
BENCHMARK(BM_CentersInnStep)->Arg(20)->Arg(99)->Arg(400);

void BM_ClearCanvas(benchmark::State& state)
{
    platform::ImageCanvas canvas(404, 400, White);
    for (auto _ : state)
        ClearCanvas(canvas);
}
BENCHMARK(BM_ClearCanvas);

// The canvas work of one Centers inn frame: the clear and every bird with its
// shadow, from a flock that has flown a while.
void BM_DrawFrame_CentersInn(benchmark::State& state)
{
    platform::Random random{17}; // every start-up goes back to the seed: every run flies alike
    DxEngine engine(random);
    engine.Params.BirdCount = static_cast<int32_t>(state.range(0));
    engine.CentersinnStartup();
    for (int i = 0; i < 50; ++i)
        engine.Frame();
    platform::ImageCanvas canvas(404, 400, White);
    for (auto _ : state) {
        ClearCanvas(canvas);
        for (const DxBird& b : engine.Birds)
            if (b.OnScreen)
                DrawBoid(canvas, b, engine.Params.WingColor, engine.Shades.InverseWing, engine.Shades, 404);
    }
}
BENCHMARK(BM_DrawFrame_CentersInn)->Name("BM_DrawFrame/CentersInn")->Arg(99);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench_support::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nratios of times per frame, measured in this run:\n");
    const auto ratio = [&](const std::string& top, const std::string& base, const char* goal) {
        bench_support::PrintRatio(top, reporter.Figure(top), base, reporter.Figure(base), goal);
    };
    ratio("BM_FlatStep/400", "BM_FlatStep/99", "goal <= 20: at most quadratic");
    ratio("BM_CentersInnStep/400", "BM_CentersInnStep/99", "quadratic would be 16");
    ratio("BM_DrawFrame/CentersInn/99", "BM_ClearCanvas", "goal <= 20");
    return 0;
}
