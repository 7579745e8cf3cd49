// Frames of the scene layer: one instanced draw of 0, 1 000, 10 000,
// 100 000 and 1 000 000 cubes, drawn off-screen at 800 x 600 and read back,
// as the 3-D viewer draws its universe (its level of detail included: small
// cubes are point sprites). Each figure is read against BM_Frame/0 (the empty
// frame) of the same run. Needs a display: xvfb-run -a build/bench/scene_bench

#include "ca3d/universe_view.h"
#include "scene/gl/offscreen.h"
#include "support/bench_support.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

scene::OffscreenRenderer* renderer = nullptr;

void Frame(benchmark::State& state)
{
    scene::Scene s;
    s.background = scene::FromBytes(192, 192, 192);
    auto& target = s.root.Add<scene::Dummy>();
    auto& camera = s.root.Add<scene::Camera>();
    auto& batch = s.root.Add<scene::CubeBatch>();
    const int n = static_cast<int>(state.range(0));
    // A cube of cubes, one a unit apart, seen whole from the diagonal.
    int side = 1;
    while (side * side * side < n)
        ++side;
    for (int c = 0; c < n; ++c)
        batch.instances.push_back(
            {float(c % side), float(c / side % side), float(c / side / side), 0x00FF00u + uint32_t(c % 200)});
    batch.pointSpritePixels = ca3d::UniverseScene::PointSpritePixels;
    batch.Changed();
    const double middle = (side - 1) / 2.0;
    target.position = {middle, middle, middle};
    camera.target = &target;
    camera.position = target.position + scene::Normalized(scene::Vec3{1, 1, 1}) * (2.0 * side + 10);
    camera.SetOrientation({0, 1, 0}, {0, 0, 1});
    camera.AimAtTarget();
    camera.depthOfView = 10 * side + 100;
    for (auto _ : state) {
        // Each frame draws the whole batch; a turn of the camera keeps it honest.
        camera.Orbit(0, 1);
        const QImage picture = renderer->Render(s, camera, 800, 600);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QGuiApplication app(argc, argv);
    scene::OffscreenRenderer offscreen;
    std::string error;
    if (!offscreen.Initialize(&error)) {
        std::fprintf(stderr, "scene_bench: %s (run it under a display, e.g. xvfb-run -a)\n", error.c_str());
        return 2;
    }
    renderer = &offscreen;
    for (int n : {0, 1000, 10000, 100000, 1000000})
        benchmark::RegisterBenchmark("BM_Frame", Frame)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime();
    bench_support::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Real time: the drawing runs in the driver's own threads as well.
    const auto real = [&](const std::string& name) -> std::optional<double> {
        const auto found = reporter.byName.find(name + "/real_time");
        if (found == reporter.byName.end())
            return std::nullopt;
        return found->second.counters.count("fps") ? std::optional<double>(1 / found->second.counters.at("fps"))
                                                   : std::nullopt;
    };
    bench_support::PrintRatio("BM_Frame/100000", real("BM_Frame/100000"), "BM_Frame/0", real("BM_Frame/0"),
                              "goal <= 50");
    bench_support::PrintRatio("BM_Frame/1000000", real("BM_Frame/1000000"), "BM_Frame/0", real("BM_Frame/0"),
                              "goal <= 300");
    benchmark::Shutdown();
    return 0;
}
