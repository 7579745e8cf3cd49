// Speed of the 3-D generation step against the memory-speed yardstick: one
// memcpy of a 512^3 cube. A generation copies, evaluates and marks every cell,
// so it cannot beat the traffic of its three cubes; the ratio of
// BM_StepConway/512/dense to BM_CopyCube/512 is the figure to watch.

#include "../tests/ca3d/reference_step.h"
#include "ca3d/gather.h"
#include "ca3d/rule_table.h"
#include "ca3d/universe.h"
#include "ca3d/universe_view.h"
#include "ca3d/volume_view.h"
#include "platform/random.h"
#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Every inner cell alive with probability 1/2.
void Dense(std::vector<uint8_t>& cells, int S, platform::Random& random)
{
    for (int i = 1; i < S - 1; ++i)
        for (int j = 1; j < S - 1; ++j) {
            uint8_t* row = cells.data() + (static_cast<std::size_t>(i) * S + j) * S;
            for (int k = 1; k < S - 1; k += 30) {
                const auto bits = static_cast<uint32_t>(random.next(1 << 30));
                for (int b = 0; b < 30 && k + b < S - 1; ++b)
                    row[k + b] = (bits >> b) & 1;
            }
        }
}

// 1000 random live inner cells.
void Sparse(std::vector<uint8_t>& cells, int S, platform::Random& random)
{
    for (int n = 0; n < 1000; ++n) {
        const int i = 1 + random.next(S - 2), j = 1 + random.next(S - 2), k = 1 + random.next(S - 2);
        cells[(static_cast<std::size_t>(i) * S + j) * S + k] = 1;
    }
}

// Wall-clock seconds per iteration, as the counter "wall": the volume view
// works on two threads, so its processor time on the main thread says little.
// Beside it "cpu_all", the processor seconds of all the program's threads
// per iteration: the work done, which others' load on the machine moves far
// less than the wall clock.
class WallClock {
public:
    explicit WallClock(benchmark::State& state)
        : state_(state),
          start_(std::chrono::steady_clock::now()),
          cpuStart_(ProcessSeconds())
    {}
    ~WallClock()
    {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start_;
        const double n = double(state_.iterations());
        state_.counters["wall"] = n > 0 ? spent.count() / n : 0;
        state_.counters["cpu_all"] = n > 0 ? (ProcessSeconds() - cpuStart_) / n : 0;
    }

private:
    static double ProcessSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    benchmark::State& state_;
    std::chrono::steady_clock::time_point start_;
    double cpuStart_;
};

void CopyCube(benchmark::State& state)
{
    const std::size_t bytes = std::size_t{512} * 512 * 512;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    WallClock wall(state);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

template <bool conway, bool dense>
void Step(benchmark::State& state)
{
    platform::Random random{1234};
    ca3d::Universe3D universe(random);
    universe.SetMaxIndex(511);
    platform::Random soup(99);
    if (dense)
        Dense(universe.Cells(), 512, soup);
    else
        Sparse(universe.Cells(), 512, soup);
    ca3d::RuleTable table(27); // 45/5
    table.SetRetain(4, true);
    table.SetRetain(5, true);
    table.SetCreate(5, true);
    for (auto _ : state) {
        const ca3d::StepCounts r = conway ? universe.StepConway() : universe.StepRules(table, true);
        benchmark::DoNotOptimize(r);
    }
}

void ReferenceStep(benchmark::State& state)
{
    ca3d_test::ReferenceUniverse u;
    u.S = 200;
    u.cells.assign(std::size_t{200} * 200 * 200, 0);
    platform::Random soup(99);
    Dense(u.cells, 200, soup);
    for (auto _ : state) {
        ca3d_test::ReferenceStep(u, ca3d::EdgeRule::FallOff, nullptr, false);
        benchmark::DoNotOptimize(u.changes);
    }
}

// The viewer's display pass over the whole 512^3 box: empty, 1000 live cells,
// or half the cells alive; the cell limit bounds the cubes gathered. Goal:
// empty and sparse within 1.5 x BM_CopyCube/512, dense below a generation.
template <int fill>
void GatherVisible(benchmark::State& state)
{
    const int S = 512;
    std::vector<uint8_t> cells(std::size_t{512} * 512 * 512, 0), marks(cells.size(), 123);
    platform::Random soup(99);
    if (fill == 1)
        Sparse(cells, S, soup);
    if (fill == 2)
        Dense(cells, S, soup);
    ca3d::SliceBounds all;
    for (int a = 0; a < 3; ++a)
        all.Max[a] = S - 1;
    const ca3d::GatherColours colours{0x00FF00, 0x00FFFF, 0x0000FF};
    std::vector<ca3d::VisibleCell> out;
    for (auto _ : state) {
        const auto r = ca3d::GatherVisible(cells.data(), marks.data(), S, all, ca3d::ColourScheme::TwoTone, colours,
                                           state.range(0), out);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.data());
    }
}

// A 512^3 universe, dense or sparse, with everything the volume view needs to
// draw it at 800 x 600 as vyre-cli ca3d --render --view volume frames it.
struct VolumeScene {
    static constexpr int S = 512;
    explicit VolumeScene(bool dense) : cells(std::size_t{S} * S * S, 0), marks(cells.size(), 123)
    {
        platform::Random soup(99);
        if (dense)
            Dense(cells, S, soup);
        else
            Sparse(cells, S, soup);
        for (int a = 0; a < 3; ++a)
            all.Max[a] = S - 1;
        view.FrameWholeUniverse(S);
        style.Colours = {0x00FF00, 0x00FFFF, 0x0000FF};
        style.Light = view.light1->AbsolutePosition();
    }
    void Build(int threads = 2)
    {
        volume.Build(cells.data(), marks.data(), S, all, ca3d::ColourScheme::TwoTone, threads);
    }
    void Render(int threads = 2) { volume.Render(*view.mainCam, 800, 600, style, picture.data(), threads); }

    std::vector<uint8_t> cells, marks;
    ca3d::SliceBounds all;
    ca3d::UniverseScene view;
    ca3d::VolumeStyle style;
    ca3d::VolumeView volume;
    std::vector<uint32_t> picture = std::vector<uint32_t>(800 * 600);
};

// The volume view of a new generation: the occupancy grid, then the picture.
// Goal: dense within 3 x BM_CopyCube/512, sparse within 1 x.
template <bool dense>
void VolumeRender(benchmark::State& state)
{
    VolumeScene scene(dense);
    WallClock wall(state);
    for (auto _ : state) {
        scene.Build();
        scene.Render();
        benchmark::DoNotOptimize(scene.picture.data());
    }
}

// A thread that keeps a core busy while it lives, as another program would.
class BusyNeighbour {
public:
    BusyNeighbour()
        : thread_([this] {
              uint64_t spin = 0;
              while (!stop_.load(std::memory_order_relaxed))
                  benchmark::DoNotOptimize(++spin);
          })
    {}
    ~BusyNeighbour()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// BM_VolumeRender when the machine is not all the view's: on one thread
// (the other core taken all the time), and on two with a third thread busy
// beside them (the cores shared three ways). No goal; they show how far the
// figure moves when the second core is busy. (cpu_all of /busy counts the
// busy thread too.)
template <bool busy>
void VolumeRenderCrowded(benchmark::State& state)
{
    VolumeScene scene(true);
    const int threads = busy ? 2 : 1;
    std::optional<BusyNeighbour> neighbour;
    if (busy)
        neighbour.emplace();
    WallClock wall(state);
    for (auto _ : state) {
        scene.Build(threads);
        scene.Render(threads);
        benchmark::DoNotOptimize(scene.picture.data());
    }
}

// The two halves of BM_VolumeRender apart: the occupancy grid of a new
// generation (part = 0), and the picture alone from a grid built once (1).
template <bool dense, int part>
void VolumePart(benchmark::State& state)
{
    VolumeScene scene(dense);
    scene.Build();
    WallClock wall(state);
    for (auto _ : state) {
        if (part == 0)
            scene.Build();
        else
            scene.Render();
        benchmark::DoNotOptimize(scene.picture.data());
    }
}

const bool registered = [] {
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    ms(benchmark::RegisterBenchmark("BM_CopyCube/512", CopyCube));
    ms(benchmark::RegisterBenchmark("BM_StepConway/512/dense", Step<true, true>));
    ms(benchmark::RegisterBenchmark("BM_StepConway/512/sparse", Step<true, false>));
    ms(benchmark::RegisterBenchmark("BM_StepRules/512/dense", Step<false, true>));
    ms(benchmark::RegisterBenchmark("BM_ReferenceStep/200/dense", ReferenceStep));
    for (int64_t limit : {1000, 1000000}) {
        ms(benchmark::RegisterBenchmark("BM_GatherVisible/512/empty", GatherVisible<0>)->Arg(limit));
        ms(benchmark::RegisterBenchmark("BM_GatherVisible/512/sparse", GatherVisible<1>)->Arg(limit));
        ms(benchmark::RegisterBenchmark("BM_GatherVisible/512/dense", GatherVisible<2>)->Arg(limit));
    }
    ms(benchmark::RegisterBenchmark("BM_VolumeRender/512/dense", VolumeRender<true>));
    ms(benchmark::RegisterBenchmark("BM_VolumeRender/512/sparse", VolumeRender<false>));
    ms(benchmark::RegisterBenchmark("BM_VolumeRender/512/dense/1thread", VolumeRenderCrowded<false>));
    ms(benchmark::RegisterBenchmark("BM_VolumeRender/512/dense/busy", VolumeRenderCrowded<true>));
    ms(benchmark::RegisterBenchmark("BM_VolumeBuild/512/dense", VolumePart<true, 0>));
    ms(benchmark::RegisterBenchmark("BM_VolumeBuild/512/sparse", VolumePart<false, 0>));
    ms(benchmark::RegisterBenchmark("BM_VolumePicture/512/dense", VolumePart<true, 1>));
    ms(benchmark::RegisterBenchmark("BM_VolumePicture/512/sparse", VolumePart<false, 1>));
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench_support::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    const auto wall = [&](const std::string& name) { return reporter.Figure(name, "wall"); };
    bench_support::PrintRatio("BM_VolumeRender/512/dense", wall("BM_VolumeRender/512/dense"), "BM_CopyCube/512",
                              wall("BM_CopyCube/512"), "goal <= 3");
    bench_support::PrintRatio("BM_VolumeRender/512/sparse", wall("BM_VolumeRender/512/sparse"), "BM_CopyCube/512",
                              wall("BM_CopyCube/512"), "goal <= 1");
    bench_support::PrintRatio("BM_VolumeRender/512/dense/1thread", wall("BM_VolumeRender/512/dense/1thread"),
                              "BM_CopyCube/512", wall("BM_CopyCube/512"), "(one core)");
    bench_support::PrintRatio("BM_VolumeRender/512/dense/busy", wall("BM_VolumeRender/512/dense/busy"),
                              "BM_CopyCube/512", wall("BM_CopyCube/512"), "(a third thread busy)");
    bench_support::PrintRatio("BM_StepConway/512/dense", reporter.Figure("BM_StepConway/512/dense"), "BM_CopyCube/512",
                              reporter.Figure("BM_CopyCube/512"), "");
    benchmark::Shutdown();
    return 0;
}
