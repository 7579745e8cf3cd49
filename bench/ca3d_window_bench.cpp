// The 3-D viewer running a random universe (100^3 and 512^3) with the cell
// limit 1000, against the engine alone on a run session as vyre-cli ca3d runs
// it: generations per second of each, and their ratio. Both run in the same
// universe (the window's), start from the same soup (the seed typed into the
// window's Seed box) and run the same generations; the window's runs and the
// engine's alternate, and the ratio is of the medians, so a burst of load on
// a shared machine moves one repetition, not the figure. BM_Paired* run the
// two back to back in every iteration and print the median of the pairs'
// ratios, which a machine that changes speed for seconds at a time moves
// least. Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/ca3d_window_bench
// Goals: the viewer keeps at least 0.7 of the engine's rate at 100^3 (where
// drawing is slower than the engine) and 0.85 at 512^3.

#include "app/context.h"
#include "app/settings.h"
#include "ca3d/universe.h"
#include "ca3d/windows/vyre3d_form.h"
#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/pump.h"
#include "platform/qt/qt_services.h"
#include "platform/run_session.h"

#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench_support::NoDataErrors;
using bench_support::NoDialogs;

constexpr uint64_t SoupSeed = 20261215;

// Generations a run makes before its stop button: a second or two of the
// engine's work at each size, so that a run spans many frames (and its start
// and end, a composition of the window each, weigh as in a run a user
// watches for a while, not more).
int GenerationsAt(int side) { return side >= 512 ? 80 : 1500; }

// The program's own pump (Qt's queue, looked at no more often than the
// program looks), and the stop button once the run has done its generations.
class StoppingPump final : public platform::Pump {
public:
    void processPendingEvents() override
    {
        program.processPendingEvents();
        if (form && form->Universe().Cycle >= generations)
            form->RequestStop();
    }
    platform::QtPump program;
    ca3d::Tavyre3dForm* form = nullptr;
    int64_t generations = 0;
};

struct Window {
    Window(int side, int limit)
    {
        platform::Services services{pump,    random,   qt.clock, dialogs,  dataErrors,
                                    qt.help, qt.shell, qt.sound, qt.screen};
        context = std::make_unique<app::AppContext>("/tmp/", services);
        app::SetDefaults(context->options.settings);
        context->options.settings.MaxRandomCells3D() = limit;
        form = std::make_unique<ca3d::Tavyre3dForm>(*context, platform::FormSpec{"Vyre 3D Cells"});
        form->resize(800, 600);
        form->show();
        form->findChild<QAction*>(QString("Size%1").arg(side))->trigger();
        pump.form = form.get();
        // A first, short run that is not measured: the window reaches the
        // screen and its drawing is set up before the clock starts.
        pump.generations = 2;
        Run();
        pump.generations = GenerationsAt(side);
    }
    // One run from the benchmark's soup; the generations it made.
    int64_t Run()
    {
        form->findChild<QLineEdit*>("SeedEdit")->setText(QString::number(SoupSeed));
        form->findChild<QToolButton*>("RunVyreBtn")->click();
        return form->Universe().Cycle;
    }
    platform::QtServices qt{"/tmp/"};
    StoppingPump pump;
    platform::Random random{SoupSeed};
    NoDialogs dialogs;
    NoDataErrors dataErrors;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<ca3d::Tavyre3dForm> form;
};

// One window for each size and limit, shared by the viewer's benchmark and
// the engine's: both run in the same universe (the same memory), so the two
// sides differ only in the window.
std::map<std::pair<int, int>, std::unique_ptr<Window>> windows;

Window& WindowFor(int side, int limit)
{
    std::unique_ptr<Window>& window = windows[{side, limit}];
    if (!window)
        window = std::make_unique<Window>(side, limit);
    return *window;
}

void ViewerRandom(benchmark::State& state, int side, int limit = 1000)
{
    Window& window = WindowFor(side, limit);
    int64_t generations = 0;
    for (auto _ : state)
        generations += window.Run();
    state.counters["generations_per_second"] =
        benchmark::Counter(static_cast<double>(generations), benchmark::Counter::kIsRate);
}

class StopAfter final : public ca3d::CycleListener {
public:
    StopAfter(platform::RunSession& session, const ca3d::RuleTable& t, int64_t generations)
        : session_(session),
          t_(t),
          generations_(generations)
    {}
    void GenerationDone(int64_t cycle, ca3d::StepCounts) override
    {
        if (cycle >= generations_)
            session_.RequestStop();
    }
    const ca3d::RuleTable& Rules() override { return t_; }

private:
    platform::RunSession& session_;
    const ca3d::RuleTable& t_;
    int64_t generations_;
};

// One run of the window's universe by the engine alone, as vyre-cli runs
// it (no window pumps, draws or counts); the generations it made.
int64_t EngineRun(Window& window, int side, int limit)
{
    ca3d::Universe3D& universe = window.form->Universe();
    ca3d::RuleTable table(27);
    platform::NullPump pump;
    platform::SteadyClock clock;
    platform::RunSession session(pump, clock);
    StopAfter listener(session, table, GenerationsAt(side));
    window.random.seedNextStart(SoupSeed);
    session.Begin();
    universe.RunCycle("Random", limit, listener, session);
    session.Finish();
    return universe.Cycle;
}

void EngineRandom(benchmark::State& state, int side, int limit = 1000)
{
    Window& window = WindowFor(side, limit);
    int64_t generations = 0;
    for (auto _ : state)
        generations += EngineRun(window, side, limit);
    state.counters["generations_per_second"] =
        benchmark::Counter(static_cast<double>(generations), benchmark::Counter::kIsRate);
}

// The machine this runs on may change speed for seconds at a time (other
// jobs, a shared host), which moves whole repetitions of one side. Here each
// iteration runs the engine and then the window back to back, and the figure
// is the median of the pairs' ratios (window rate / engine rate): a change
// of speed moves a pair or two, not the figure.
void PairedRandom(benchmark::State& state, int side, int limit = 1000)
{
    Window& window = WindowFor(side, limit);
    std::vector<double> ratios;
    const auto seconds = [](auto run) {
        const auto start = std::chrono::steady_clock::now();
        const int64_t generations = run();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return s > 0 ? static_cast<double>(generations) / s : 0.0;
    };
    for (auto _ : state) {
        const double engine = seconds([&] { return EngineRun(window, side, limit); });
        const double viewer = seconds([&] { return window.Run(); });
        if (engine > 0)
            ratios.push_back(viewer / engine);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        const std::size_t n = ratios.size();
        state.counters["paired_ratio"] = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    }
}

void BM_ViewerRandom100(benchmark::State& state) { ViewerRandom(state, 100); }
void BM_EngineRandom100(benchmark::State& state) { EngineRandom(state, 100); }
void BM_ViewerRandom512(benchmark::State& state) { ViewerRandom(state, 512); }
void BM_EngineRandom512(benchmark::State& state) { EngineRandom(state, 512); }
void BM_PairedRandom100(benchmark::State& state) { PairedRandom(state, 100); }
void BM_PairedRandom512(benchmark::State& state) { PairedRandom(state, 512); }
// The viewer with the cell limit at a million: the soup fills the universe
// about half full and every live cell is a cube (the figure the user sees at
// the largest limit; no goal).
void BM_ViewerDense100(benchmark::State& state) { ViewerRandom(state, 100, 1000000); }
void BM_EngineDense100(benchmark::State& state) { EngineRandom(state, 100, 1000000); }
BENCHMARK(BM_ViewerDense100)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_EngineDense100)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ViewerRandom100)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_EngineRandom100)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ViewerRandom512)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_EngineRandom512)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_PairedRandom100)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_PairedRandom512)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

// The median generations per second of the repetitions of `name`.
std::optional<double> Rate(const bench_support::RatioReporter& reporter, const std::string& name)
{
    return reporter.Median(name, "generations_per_second");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    bench_support::RatioReporter reporter;
    const bool ran = bench_support::RunInterleaved(argc, argv, reporter);
    windows.clear(); // before the application goes
    if (!ran)
        return 1;
    std::printf("\n");
    bench_support::PrintRatio("BM_ViewerRandom100", Rate(reporter, "BM_ViewerRandom100"), "BM_EngineRandom100",
                              Rate(reporter, "BM_EngineRandom100"), "(generations/s; goal >= 0.7)");
    bench_support::PrintRatio("BM_ViewerRandom512", Rate(reporter, "BM_ViewerRandom512"), "BM_EngineRandom512",
                              Rate(reporter, "BM_EngineRandom512"), "(generations/s; goal >= 0.85)");
    bench_support::PrintRatio("BM_ViewerDense100", Rate(reporter, "BM_ViewerDense100"), "BM_EngineDense100",
                              Rate(reporter, "BM_EngineDense100"), "(generations/s; limit 1 000 000)");
    for (const char* paired : {"BM_PairedRandom100", "BM_PairedRandom512"})
        if (const auto ratio = reporter.Median(paired, "paired_ratio"))
            std::printf("%-34s   window / engine, run by run     = %7.3f  (median of pairs run back to back)\n",
                        paired, *ratio);
    if (const auto rate = Rate(reporter, "BM_ViewerDense100"))
        std::printf("viewer at 100^3, limit 1 000 000: %.0f generations/s\n", *rate);
    return 0;
}
