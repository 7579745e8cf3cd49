// The 3-D viewer running a random 512^3 universe with the cell limit 1000,
// against the engine alone on the run loop as vyre-cli ca3d runs it:
// generations per second of each. Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/ca3d_window_bench
// Goal: the viewer reaches at least half of the engine's rate.

#include "app/context.h"
#include "app/settings.h"
#include "ca3d/universe.h"
#include "ca3d/windows/vyre3d_form.h"
#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/pump.h"
#include "platform/qt/qt_services.h"
#include "platform/run_loop.h"

#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using bench_support::NoDataErrors;
using bench_support::NoDialogs;

constexpr int Generations = 8;
constexpr uint64_t SoupSeed = 20261215;

// Qt's pump, and the stop button once the run has done its generations.
class StoppingPump final : public platform::Pump {
public:
    void processPendingEvents() override
    {
        QCoreApplication::processEvents();
        if (form && form->Universe().Cycle >= Generations)
            form->RequestStop();
    }
    ca3d::Tavyre3dForm* form = nullptr;
};

struct Window {
    Window()
    {
        platform::Services services{pump,    random,   qt.clock, dialogs,  dataErrors,
                                    qt.help, qt.shell, qt.sound, qt.screen};
        context = std::make_unique<app::AppContext>("/tmp/", services);
        app::SetDefaults(context->options.settings);
        context->options.settings.MaxRandomCells3D() = 1000;
        form = std::make_unique<ca3d::Tavyre3dForm>(*context, platform::FormSpec{"Vyre 3D Cells"});
        form->resize(800, 600);
        form->show();
        form->findChild<QAction*>("Size512")->trigger();
        pump.form = form.get();
    }
    platform::QtServices qt{"/tmp/"};
    StoppingPump pump;
    platform::Random random{SoupSeed};
    NoDialogs dialogs;
    NoDataErrors dataErrors;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<ca3d::Tavyre3dForm> form;
};

void BM_ViewerRandom512(benchmark::State& state)
{
    Window window;
    int64_t generations = 0;
    for (auto _ : state) {
        window.form->findChild<QToolButton*>("RunVyreBtn")->click();
        generations += window.form->Universe().Cycle;
    }
    state.counters["generations_per_second"] =
        benchmark::Counter(static_cast<double>(generations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewerRandom512)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

class StopAfter final : public ca3d::CycleListener {
public:
    StopAfter(ca3d::Universe3D& u, const ca3d::RuleTable& t) : u_(u), t_(t) {}
    void GenerationDone(int64_t cycle, ca3d::StepCounts) override
    {
        if (cycle >= Generations)
            u_.Control.RequestStop();
    }
    const ca3d::RuleTable& Rules() override { return t_; }

private:
    ca3d::Universe3D& u_;
    const ca3d::RuleTable& t_;
};

void BM_EngineRandom512(benchmark::State& state)
{
    platform::Random random{SoupSeed};
    ca3d::Universe3D universe(random);
    universe.SetMaxIndex(511);
    ca3d::RuleTable table(27);
    platform::NullPump pump;
    platform::SteadyClock clock;
    int64_t generations = 0;
    for (auto _ : state) {
        platform::RunLoop loop(pump, clock);
        StopAfter listener(universe, table);
        universe.RunCycle("Random", 1000, listener, loop);
        generations += universe.Cycle;
    }
    state.counters["generations_per_second"] =
        benchmark::Counter(static_cast<double>(generations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineRandom512)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (auto found = run.counters.find("generations_per_second"); found != run.counters.end())
                rates[run.benchmark_name()] = found->second.value;
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double viewer = 0, engine = 0;
    for (const auto& [name, rate] : reporter.rates) {
        if (name.rfind("BM_ViewerRandom512", 0) == 0)
            viewer = rate;
        if (name.rfind("BM_EngineRandom512", 0) == 0)
            engine = rate;
    }
    std::printf("\nviewer %.2f generations/s, engine alone %.2f generations/s\n", viewer, engine);
    if (engine > 0)
        std::printf("viewer / engine = %.2f  (goal >= 0.5)\n", viewer / engine);
    return 0;
}
