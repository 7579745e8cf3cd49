// Frames of the scene layer: one instanced draw of 0, 1 000, 10 000,
// 100 000 and 1 000 000 cubes, drawn off-screen at 800 x 600 and read back,
// as the 3-D viewer draws its universe (its level of detail included: small
// cubes are point sprites). Each figure is read against BM_Frame/0 (the empty
// frame) of the same run. Needs a display: xvfb-run -a build/bench/scene_bench
//
// BM_Occlusion times the processor's part alone: which point sprites of the
// same block nearer cubes cover, fed near to far as the renderer feeds them.
// With --benchmark_repetitions the ratios are those of the medians.

#include "ca3d/universe_view.h"
#include "scene/cube_occlusion.h"
#include "scene/gl/offscreen.h"
#include "support/bench_support.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

scene::OffscreenRenderer* renderer = nullptr;
constexpr int Width = 800, Height = 600;

// A cube of n cubes, one a unit apart, seen whole from the diagonal.
struct Block {
    scene::Scene s;
    scene::Dummy& target = s.root.Add<scene::Dummy>();
    scene::Camera& camera = s.root.Add<scene::Camera>();
    scene::CubeBatch& batch = s.root.Add<scene::CubeBatch>();

    explicit Block(int n)
    {
        s.background = scene::FromBytes(192, 192, 192);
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
    }
};

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Frame(benchmark::State& state)
{
    Block block(static_cast<int>(state.range(0)));
    const double processBefore = ProcessSeconds();
    for (auto _ : state) {
        // Each frame draws the whole batch; a turn of the camera keeps it honest.
        block.camera.Orbit(0, 1);
        const QImage picture = renderer->Render(block.s, block.camera, Width, Height);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["process_ms"] =
        benchmark::Counter((ProcessSeconds() - processBefore) * 1000, benchmark::Counter::kAvgIterations);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawn"] = static_cast<double>(renderer->LastBatchCubes());
}

void Occlusion(benchmark::State& state)
{
    Block block(static_cast<int>(state.range(0)));
    block.camera.Orbit(0, 1);
    const scene::Mat4 view = block.camera.ViewMatrix();
    std::vector<scene::CubeInstance> cubes = block.batch.instances;
    const auto depth = [&](const scene::CubeInstance& c) { return -view.TransformPoint({c.x, c.y, c.z}).z; };
    std::sort(cubes.begin(), cubes.end(), [&](const auto& a, const auto& b) { return depth(a) < depth(b); });
    scene::CubeOcclusion occlusion;
    std::size_t kept = 0;
    for (auto _ : state) {
        occlusion.Begin(view, block.camera.ProjectionMatrix(Width, Height), Width, Height, block.batch.edge);
        kept = 0;
        for (const auto& cube : cubes)
            kept += !occlusion.PointHidden(cube);
    }
    state.counters["kept"] = static_cast<double>(kept);
}

// Keeps the median of each repeated run besides the runs themselves.
class Reporter : public bench_support::RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                for (const auto& [name, counter] : run.counters)
                    medians[run.run_name.str()][name] = counter.value;
    }
    // Seconds a frame: the median when the runs were repeated.
    std::optional<double> Seconds(const std::string& name) const
    {
        const auto median = medians.find(name + "/real_time");
        if (median != medians.end() && median->second.count("fps"))
            return 1 / median->second.at("fps");
        const auto found = byName.find(name + "/real_time");
        if (found == byName.end() || !found->second.counters.count("fps"))
            return std::nullopt;
        return 1 / found->second.counters.at("fps");
    }
    std::map<std::string, std::map<std::string, double>> medians;
};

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
    for (int n : {100000, 1000000})
        benchmark::RegisterBenchmark("BM_Occlusion", Occlusion)->Arg(n)->Unit(benchmark::kMillisecond);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Real time: the drawing runs in the driver's own threads as well (the
    // counter process_ms is the processor time of the whole process, those
    // threads included: steadier than the clock when others share the machine).
    const auto real = [&](const std::string& name) { return reporter.Seconds(name); };
    bench_support::PrintRatio("BM_Frame/100000", real("BM_Frame/100000"), "BM_Frame/0", real("BM_Frame/0"),
                              "goal <= 50");
    bench_support::PrintRatio("BM_Frame/1000000", real("BM_Frame/1000000"), "BM_Frame/0", real("BM_Frame/0"),
                              "goal <= 300");
    benchmark::Shutdown();
    return 0;
}
