// Speed of the 3-D flock's frame step. Each iteration restores the same seeded
// flight (birds that have flown 30 frames together) and steps one frame.
//
// The figures to watch are ratios within one run:
//   BM_FrameStep/1000 / BM_ReferenceFrameStep/1000   goal <= 0.25
//     (the reference is the plain scan with the flock pull's six draws per
//     scanned bird, as the step is written; the fast one scans branch-free and
//     skips the draws when the pull weighs nothing)
//   BM_FrameStep/3000 / BM_FrameStep/1000             goal <= 10 (a tight flock: every
//     bird sees every other, so the step is quadratic)
//   BM_FrameStepSparse/10000 / BM_FrameStepSparse/1000 goal <= 15 (birds spread through a
//     box that grows with their number, as thin at 10 000 birds as at 1000: the grid
//     scan visits only nearby birds; linear would be 10)
//   BM_FrameStepSparse/10000 / BM_FrameStepSparseNoGrid/10000 (what the grid saves)
//   BM_DrawFlock/10000 / BM_DrawFlock/0               goal <= 30 (the Birds 3D scene
//     drawn off-screen at 800 x 600 with 10 000 birds in one instanced draw, against
//     the same scene without birds; mirroring the flight into the scene included)
// The drawing benchmarks need a display (xvfb-run -a build/bench/flock3d_bench);
// without one only the frame step is measured.

#include "flock3d/flight.h"
#include "flock3d/flight_scene.h"
#include "platform/random.h"
#include "scene/gl/assets.h"
#include "scene/gl/offscreen.h"
#include "support/bench_support.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

enum class Way { Chosen, Reference, NoGrid };

// The half-size of a box in which n birds fly as thinly as 1000 birds in a box
// of half-size 443.
int SparseHalf(int64_t n) { return static_cast<int>(std::lround(443 * std::cbrt(static_cast<double>(n) / 1000))); }

void Run(benchmark::State& state, int half, Way way)
{
    const bool reference = way == Way::Reference;
    platform::Random random{2027};
    flock3d::Flight flight(random);
    flight.Extent = flock3d::Extents{half, half, half};
    using ScanWay = flock3d::Flight::ScanWay;
    flight.Scan = reference ? ScanWay::Plain : way == Way::NoGrid ? ScanWay::Vectorised : ScanWay::Chosen;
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

void BM_FrameStep(benchmark::State& state) { Run(state, 44, Way::Chosen); }
void BM_FrameStepSparse(benchmark::State& state) { Run(state, SparseHalf(state.range(0)), Way::Chosen); }
void BM_FrameStepSparseNoGrid(benchmark::State& state) { Run(state, SparseHalf(state.range(0)), Way::NoGrid); }
void BM_ReferenceFrameStep(benchmark::State& state) { Run(state, 44, Way::Reference); }

scene::OffscreenRenderer* renderer = nullptr;
std::shared_ptr<const scene::MeshData> birdModel;

// The window's scene of a flight of n birds (a box as wide as the window's,
// the camera where the window puts it), mirrored and drawn once an iteration
// as the window does after each frame.
void BM_DrawFlock(benchmark::State& state)
{
    platform::Random random{2027};
    flock3d::Flight flight(random);
    flight.Extent = flock3d::Extents{44, 44, 44};
    flock3d::BirdParams params;
    params.BirdCount = static_cast<int32_t>(state.range(0));
    flight.SetDefault(params);
    flight.BirdStartup(false);
    scene::Scene s;
    flock3d::FlightScene view(s);
    view.SetModels([](const std::string&) { return birdModel; });
    view.SyncFlock(flight, 0);
    view.ColourFlock(flight, 0);
    view.MakeObstacles(flight);
    const flock3d::FrameReport report;
    for (auto _ : state) {
        view.Sync(flight, report);
        const QImage picture = renderer->Render(s, view.Camera(), 800, 600);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FrameStep)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameStepSparse)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameStepSparseNoGrid)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceFrameStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<scene::OffscreenRenderer> offscreen; // made after the application, gone before it
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
        app = std::make_unique<QGuiApplication>(argc, argv);
        std::string error;
        birdModel = scene::LoadMesh(std::string(VYRE_ASSETS) + "/birds/Plumex.3ds", &error);
        if (!birdModel)
            std::fprintf(stderr, "flock3d_bench: %s: no drawing benchmarks\n", error.c_str());
        else if (offscreen = std::make_unique<scene::OffscreenRenderer>(); !offscreen->Initialize(&error))
            std::fprintf(stderr, "flock3d_bench: %s: no drawing benchmarks\n", error.c_str());
        else
            renderer = offscreen.get();
    } else {
        std::fprintf(stderr, "flock3d_bench: no display: no drawing benchmarks (run under xvfb-run -a)\n");
    }
    if (renderer)
        for (int n : {0, 1000, 10000})
            benchmark::RegisterBenchmark("BM_DrawFlock", BM_DrawFlock)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    bench_support::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    const auto cpu = [&](const char* name) { return reporter.Figure(name); };
    bench_support::PrintRatio("BM_FrameStep/1000", cpu("BM_FrameStep/1000"), "BM_ReferenceFrameStep/1000",
                              cpu("BM_ReferenceFrameStep/1000"), "goal <= 0.25");
    bench_support::PrintRatio("BM_FrameStep/3000", cpu("BM_FrameStep/3000"), "BM_FrameStep/1000",
                              cpu("BM_FrameStep/1000"), "goal <= 10");
    bench_support::PrintRatio("BM_FrameStepSparse/10000", cpu("BM_FrameStepSparse/10000"), "BM_FrameStepSparse/1000",
                              cpu("BM_FrameStepSparse/1000"), "goal <= 15");
    bench_support::PrintRatio("BM_FrameStepSparse/10000", cpu("BM_FrameStepSparse/10000"),
                              "BM_FrameStepSparseNoGrid/10000", cpu("BM_FrameStepSparseNoGrid/10000"), "");
    // Real time: the drawing runs in the driver's own threads as well.
    const auto real = [&](const std::string& name) -> std::optional<double> {
        const auto found = reporter.byName.find(name + "/real_time");
        if (found == reporter.byName.end() || !found->second.counters.count("fps"))
            return std::nullopt;
        return 1 / found->second.counters.at("fps");
    };
    bench_support::PrintRatio("BM_DrawFlock/10000", real("BM_DrawFlock/10000"), "BM_DrawFlock/0",
                              real("BM_DrawFlock/0"), "goal <= 30");
    benchmark::Shutdown();
    renderer = nullptr;
    offscreen.reset();
    birdModel.reset();
    return 0;
}
