// The termite window running its default world (2001 termites, 148x228)
// against the termite engine alone on the same world: sweeps per second of
// each. Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/creatures_window_bench
// Goal: window / engine >= 0.8.

#include "app/context.h"
#include "app/settings.h"
#include "creatures/farm_numbers.h"
#include "creatures/termites.h"
#include "creatures/windows/termites_form.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_services.h"

#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using bench_support::NoDataErrors;
using bench_support::NoDialogs;

// Each click's run lasts this many pump calls. The engine benchmark multiplies it by SweepsPerStep
// so that it sweeps as often as the window does.
constexpr int Steps = 400;
constexpr uint64_t WorldSeed = 20261215;

// Qt's pump, and a stop request after a fixed number of run-loop steps.
class StoppingPump final : public platform::Pump {
public:
    // Events are handled before counting. Until form is set, `++calls` is short-circuited away, so
    // pumping during construction adds nothing. From the Steps-th call on, every call repeats
    // RequestStop.
    void processPendingEvents() override
    {
        QCoreApplication::processEvents();
        if (form && ++calls >= Steps)
            form->RequestStop();
    }
    creatures::TTermitesForm* form = nullptr;
    int calls = 0;
};

// The services are declared before context and form, so they already exist when the constructor
// body builds on them. They are destroyed after form and context, which are destroyed in reverse
// order: form first.
struct Window {
    Window()
    {
        platform::Services services{pump,    random,   qt.clock, dialogs,  dataErrors,
                                    qt.help, qt.shell, qt.sound, qt.screen};
        context = std::make_unique<app::AppContext>("/tmp/", services);
        app::SetDefaults(context->options.settings);
        form = std::make_unique<creatures::TTermitesForm>(*context, platform::FormSpec{"Termites"});
        form->show();
        // Linked only after show(), so the stop count starts with the benchmark's own clicks.
        pump.form = form.get();
    }
    platform::QtServices qt{"/tmp/"};
    StoppingPump pump;
    platform::Random random{WorldSeed};
    NoDialogs dialogs;
    NoDataErrors dataErrors;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<creatures::TTermitesForm> form;
};

// "Sweep N   Chips ..." in the status line.
int64_t SweepsShown(creatures::TTermitesForm& form)
{
    const std::string text = form.findChild<QLabel*>("StatusLine")->text().toStdString();
    // Only a line beginning "Sweep " is parsed. stoll reads the digits after that six-character
    // prefix and stops at the spaces, so "Sweep 812   Chips 40" gives 812. Any other text counts
    // as 0.
    return text.rfind("Sweep ", 0) == 0 ? std::stoll(text.substr(6)) : 0;
}

void BM_WindowTermites(benchmark::State& state)
{
    Window window;
    int64_t sweeps = 0;
    for (auto _ : state) {
        // Resetting the count gives each click a fresh budget of Steps pump calls before the stop
        // request.
        window.pump.calls = 0;
        window.form->findChild<QPushButton*>("TermitesOKBtn")->click();
        sweeps += SweepsShown(*window.form);
    }
    // A rate counter is divided by the run's elapsed time, which is wall time here because of
    // UseRealTime.
    state.counters["sweeps_per_second"] = benchmark::Counter(static_cast<double>(sweeps), benchmark::Counter::kIsRate);
    // The raw total lets RateReporter divide it by wall time and by processor time itself.
    state.counters["sweeps"] = static_cast<double>(sweeps);
}
BENCHMARK(BM_WindowTermites)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_EngineTermites(benchmark::State& state)
{
    platform::Random random{WorldSeed};
    const creatures::GridSize size = creatures::FarmSizes[0].size;
    const creatures::FarmNumbers numbers = creatures::SettleFarmNumbers({2001, 20, 30, 30}, size);
    int64_t sweeps = 0;
    for (auto _ : state) {
        // Each of the five iterations scatters a different world, so the WorldSeed given at
        // construction only matters before the first reseed.
        random.reseedFromClock();
        // The world is built and scattered inside the timed loop, as the window's run includes its
        // own start.
        creatures::TermiteWorld world(size.width, size.height);
        world.Scatter(random, numbers.count, numbers.density);
        // As many sweeps as the window's run.
        const int64_t run = Steps * creatures::SweepsPerStep(world.termites().size());
        for (int64_t i = 0; i < run; ++i)
            benchmark::DoNotOptimize(world.Sweep(random, false).carried);
        sweeps += run;
    }
    state.counters["sweeps_per_second"] = benchmark::Counter(static_cast<double>(sweeps), benchmark::Counter::kIsRate);
    state.counters["sweeps"] = static_cast<double>(sweeps);
}
BENCHMARK(BM_EngineTermites)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Sweeps per second of wall time and per second of this process's processor
// time: on a loaded machine the second is the steadier figure (the X server's
// work is not in it).
class RateReporter : public benchmark::ConsoleReporter {
public:
    struct Rates {
        double wall = 0;
        double cpu = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("sweeps");
            // Runs without a "sweeps" counter are skipped, and so are runs with no measured time,
            // which keeps both divisions away from zero.
            if (found == run.counters.end() || run.real_accumulated_time <= 0 || run.cpu_accumulated_time <= 0)
                continue;
            // Keyed by the full run name, which carries suffixes such as
            // "/iterations:5/real_time". That is why main matches by prefix.
            rates[run.benchmark_name()] = {found->second.value / run.real_accumulated_time,
                                           found->second.value / run.cpu_accumulated_time};
        }
    }
    std::map<std::string, Rates> rates;
};

} // namespace

int main(int argc, char** argv)
{
    // QApplication takes argc by reference and removes Qt's own options from argv.
    // benchmark::Initialize then sees only the rest, so those options are not reported as
    // unrecognized.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Rates start at zero. A benchmark filtered out of the run prints 0 and, for the engine,
    // suppresses the ratio line.
    RateReporter::Rates window, engine;
    for (const auto& [name, rate] : reporter.rates) {
        // If several names share a prefix, the last one in the map's sorted order wins.
        if (name.rfind("BM_WindowTermites", 0) == 0)
            window = rate;
        if (name.rfind("BM_EngineTermites", 0) == 0)
            engine = rate;
    }
    std::printf("\ntermite window %.0f sweeps/s (%.0f per processor second), engine alone %.0f (%.0f)\n", window.wall,
                window.cpu, engine.wall, engine.cpu);
    if (engine.wall > 0 && engine.cpu > 0)
        std::printf("window / engine = %.2f by the clock, %.2f by processor time  (goal >= 0.8)\n",
                    window.wall / engine.wall, window.cpu / engine.cpu);
    return 0;
}
