// The cellular window running a Full pixel soup (156 x 96 cells of 5 pixels),
// against the engine alone on the same soup: generations per second of each.
// Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/ca2d_window_bench
// Goal: the window reaches at least 0.85 of the engine's rate: it paints the
// cells into the picture it shows and repaints at display rate only.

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

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using bench_support::NoDataErrors;
using bench_support::NoDialogs;

constexpr int Generations = 2000;
constexpr uint64_t SoupSeed = 20261215;

// The window's pump: Qt's, and a stop request once the run has made its
// generations.
class StoppingPump final : public platform::Pump {
public:
    void processPendingEvents() override
    {
        QCoreApplication::processEvents();
        if (form && form->Session().Running() && form->Session().Steps() >= Generations - 1)
            form->RequestStop();
    }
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
    }
    platform::QtServices qt{"/tmp/"};
    StoppingPump pump;
    platform::Random random{SoupSeed};
    NoDialogs dialogs;
    NoDataErrors dataErrors;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<ca2d::TVyreForm> form;
};

int64_t GenerationsShown(ca2d::TVyreForm& form)
{
    const std::string text = form.findChild<QLineEdit*>("NumberEdit")->text().toStdString();
    return text.size() > 2 ? std::stoll(text.substr(2)) : 0;
}

void BM_WindowFullPixelSoup(benchmark::State& state)
{
    Window window;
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
    double window = 0, engine = 0;
    for (const auto& [name, rate] : reporter.rates) {
        if (name.rfind("BM_WindowFullPixelSoup", 0) == 0)
            window = rate;
        if (name.rfind("BM_EngineFullPixelSoup", 0) == 0)
            engine = rate;
    }
    std::printf("\nwindow %.0f generations/s, engine alone %.0f generations/s\n", window, engine);
    if (engine > 0)
        std::printf("window / engine = %.2f  (goal >= 0.85)\n", window / engine);
    return 0;
}
