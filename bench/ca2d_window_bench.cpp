// The cellular window running a Full pixel soup (156 x 96 cells of 5 pixels),
// against the engine alone on the same soup: generations per second of each.
// Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/ca2d_window_bench
// Goal: the window reaches at least 0.85 of the engine's rate: it paints the
// cells into the picture it shows and redraws, at display rate only, the parts
// painted since the last display.
//
// As in the program, one window serves every run: it is created once, and the
// runs start once it is on the screen (its first appearance is no part of a
// run). Window and engine repetitions alternate and the ratio is of their
// medians; --benchmark_repetitions sets how many (9 unless given).

#include "app/context.h"
#include "app/settings.h"
#include "ca2d/automaton_run.h"
#include "ca2d/windows/vyre_form.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_services.h"

#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_support::NoDataErrors;
using bench_support::NoDialogs;

constexpr int Generations = 2000;
constexpr uint64_t SoupSeed = 20261215;

// The window's pump: the program's own, and a stop request once the run has
// made its generations.
class StoppingPump final : public platform::Pump {
public:
    void processPendingEvents() override
    {
        program->processPendingEvents();
        if (form && form->Session().Running() && form->Session().Steps() >= Generations - 1)
            form->RequestStop();
    }
    platform::Pump* program = nullptr;
    ca2d::TVyreForm* form = nullptr;
};

struct Window {
    Window()
    {
        platform::Services services{pump,    random,   qt.clock, dialogs,  dataErrors,
                                    qt.help, qt.shell, qt.sound, qt.screen};
        context = std::make_unique<app::AppContext>("/tmp/", services);
        app::SetDefaults(context->options.settings);
        form = std::make_unique<ca2d::TVyreForm>(*context, platform::FormSpec{"Cellular Vyre"});
        form->show();
        form->findChild<QAction*>("FullPixel")->trigger();
        pump.form = form.get();
        pump.program = &qt.pump;
        // On the screen and drawn, as a user sees it before pressing Leviticus.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(form->windowHandle() && form->windowHandle()->isExposed()) &&
               std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    platform::QtServices qt{"/tmp/"};
    StoppingPump pump;
    platform::Random random{SoupSeed};
    NoDialogs dialogs;
    NoDataErrors dataErrors;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<ca2d::TVyreForm> form;
};

// The one window, made on first use; it goes before the application does.
std::unique_ptr<Window> theWindow;

Window& TheWindow()
{
    if (!theWindow)
        theWindow = std::make_unique<Window>();
    return *theWindow;
}

int64_t GenerationsShown(ca2d::TVyreForm& form)
{
    const std::string text = form.findChild<QLineEdit*>("NumberEdit")->text().toStdString();
    return text.size() > 2 ? std::stoll(text.substr(2)) : 0;
}

void BM_WindowFullPixelSoup(benchmark::State& state)
{
    Window& window = TheWindow();
    int64_t generations = 0;
    for (auto _ : state) {
        window.form->findChild<QPushButton*>("POLeviBtn")->click();
        generations += GenerationsShown(*window.form);
    }
    state.counters["generations_per_second"] =
        benchmark::Counter(static_cast<double>(generations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowFullPixelSoup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_EngineFullPixelSoup(benchmark::State& state)
{
    platform::Random random{SoupSeed};
    int64_t generations = 0;
    for (auto _ : state) {
        auto run = ca2d::MakeRun(ca2d::Member::GaiaP, {}, random);
        run->SeedRandom();
        run->Prepare();
        for (int g = 0; g < Generations; ++g) {
            run->Step();
            run->PaintPending();
            ++generations;
            if (run->StopRuleFires())
                break;
        }
    }
    state.counters["generations_per_second"] =
        benchmark::Counter(static_cast<double>(generations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineFullPixelSoup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Keeps every repetition's rate, by the clock and by this process's
// processor time (the window's drawing in the display server is not in the
// latter). The window and the engine run interleaved and the ratio is of the
// medians, so a burst of load on this shared machine moves one repetition,
// not the figure.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            if (auto found = run.counters.find("generations_per_second"); found != run.counters.end()) {
                rates[run.run_name.function_name].push_back(found->second.value);
                if (run.cpu_accumulated_time > 0)
                    cpuRates[run.run_name.function_name].push_back(found->second.value * run.real_accumulated_time /
                                                                   run.cpu_accumulated_time);
            }
        }
    }
    static double Median(const std::map<std::string, std::vector<double>>& of, const std::string& name)
    {
        const auto found = of.find(name);
        if (found == of.end() || found->second.empty())
            return 0;
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    std::map<std::string, std::vector<double>> rates;
    std::map<std::string, std::vector<double>> cpuRates;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Window and engine repetitions alternate, nine of each, unless the
    // caller says otherwise (a later flag wins).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char repetitions[] = "--benchmark_repetitions=9";
    args.insert(args.begin() + 1, {interleave, repetitions});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    theWindow.reset();
    const double window = RateReporter::Median(reporter.rates, "BM_WindowFullPixelSoup");
    const double engine = RateReporter::Median(reporter.rates, "BM_EngineFullPixelSoup");
    const double windowCpu = RateReporter::Median(reporter.cpuRates, "BM_WindowFullPixelSoup");
    const double engineCpu = RateReporter::Median(reporter.cpuRates, "BM_EngineFullPixelSoup");
    std::printf("\nmedians: window %.0f generations/s, engine alone %.0f generations/s\n", window, engine);
    if (engineCpu > 0)
        std::printf("by processor time: window %.0f, engine alone %.0f generations per processor second (%.2f)\n",
                    windowCpu, engineCpu, windowCpu / engineCpu);
    if (engine > 0)
        std::printf("BM_WindowFullPixelSoup / BM_EngineFullPixelSoup = %.2f  (goal >= 0.85)\n", window / engine);
    return 0;
}
