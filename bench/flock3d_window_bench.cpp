// The Birds 3D window flying 1000 and 10 000 birds, driven through its own
// controls (bird count, Set Birds count, Fly, Freeze), against the engine alone
// flying the same flight (same seed, same flying box) in the same process:
// frames per second of each, the pictures the window drew per second, and
// the ratio of the frame rates. Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/flock3d_window_bench
// The window runs with "Computer use" at 0 (no sleep between frames), so the
// ratio is what drawing and the event loop take from the engine.
//   BM_WindowFlight/1000 / BM_EngineFlight/1000       the default flying box
//   BM_WindowFlight/10000 / BM_EngineFlight/10000     the default box: a tight
//                                                     flock, most of a second a frame
//   BM_WindowFlightWide/10000 / BM_EngineFlightWide/10000  "Flying Area Size" 1
// Goal: the window keeps at least 0.7 of the engine's frame rate.

#include "app/context.h"
#include "app/settings.h"
#include "flock3d/flight.h"
#include "flock3d/windows/bird_form.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_services.h"

#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using bench_support::NoDataErrors;
using bench_support::NoDialogs;

constexpr uint64_t FlightSeed = 20261216;

// Frames an iteration flies: a second or two of the engine's work.
int FramesAt(int birds, int divisor)
{
    if (birds <= 1000)
        return 300;
    return divisor == 1 ? 60 : 6;
}

// A program folder with the bird model in it.
const std::string& ProgramFolder()
{
    static const std::string folder = [] {
        const fs::path dir = fs::temp_directory_path() / ("flock3d_window_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::copy_file(fs::path(VYRE_ASSETS) / "birds" / "Plumex.3ds", dir / "Plumex.3ds",
                      fs::copy_options::overwrite_existing);
        return dir.string() + "/";
    }();
    return folder;
}

struct Window {
    Window(int birds, int divisor)
    {
        platform::Services services{qt.pump, random,   qt.clock, dialogs,  dataErrors,
                                    qt.help, qt.shell, qt.sound, qt.screen};
        context = std::make_unique<app::AppContext>(ProgramFolder(), services);
        app::SetDefaults(context->options.settings);
        form = std::make_unique<flock3d::TAAABirdForm>(*context, platform::FormSpec{"Birds 3D"});
        form->show();
        QApplication::processEvents();
        form->findChild<QSlider*>("CadencerTB")->setValue(0);
        form->findChild<QSlider*>("FlyingAreaSizeTB")->setValue(divisor);
        form->findChild<QLineEdit*>("BirdsEdit")->setText(QString::number(birds));
        form->findChild<QPushButton*>("BirdsBtn")->click();
        form->findChild<QLineEdit*>("SeedEdit")->setText(QString::number(FlightSeed));
    }
    ~Window()
    {
        form.reset();
        context.reset();
    }
    platform::QtServices qt{"/tmp/"};
    platform::Random random{1};
    NoDialogs dialogs;
    NoDataErrors dataErrors;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<flock3d::TAAABirdForm> form;
};

void WindowFlight(benchmark::State& state, int divisor)
{
    const int birds = static_cast<int>(state.range(0));
    Window window(birds, divisor);
    const int frames = FramesAt(birds, divisor);
    int64_t made = 0, drawn = 0;
    for (auto _ : state) {
        const long framesBefore = window.form->FramesRun();
        const long drawnBefore = window.form->FramesDrawn();
        window.form->findChild<QPushButton*>("FlyBirdsBtn")->click();
        while (window.form->FramesRun() < framesBefore + frames && !window.form->Stopped())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window.form->findChild<QPushButton*>("CancelFlightBtn")->click();
        made += window.form->FramesRun() - framesBefore;
        drawn += window.form->FramesDrawn() - drawnBefore;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
    state.counters["drawn_per_second"] = benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kIsRate);
    state.counters["box_x"] = window.form->Engine().Extent.X;
}

void EngineFlight(benchmark::State& state, int divisor)
{
    const int birds = static_cast<int>(state.range(0));
    const int frames = FramesAt(birds, divisor);
    // The window's flock (its parameters as the panel stores them at Fly) and
    // flying box, taken once from a window that flew.
    struct Start {
        std::vector<flock3d::Flock> flocks;
        flock3d::Extents box;
    };
    static std::optional<Start> starts[11];
    if (!starts[divisor]) {
        Window window(birds, divisor);
        window.form->findChild<QPushButton*>("FlyBirdsBtn")->click();
        window.form->findChild<QPushButton*>("CancelFlightBtn")->click();
        starts[divisor] = Start{window.form->Engine().Flocks, window.form->Engine().Extent};
    }
    platform::Random random{1};
    flock3d::Flight flight(random);
    flight.Flocks = starts[divisor]->flocks;
    flight.Flocks[0].Params.BirdCount = birds;
    flight.Extent = starts[divisor]->box;
    flight.ObstaclesShown = false;
    int64_t made = 0;
    for (auto _ : state) {
        random.seedNextStart(FlightSeed);
        flight.BirdStartup(true);
        for (int f = 0; f < frames && !flight.Stopped; ++f) {
            benchmark::DoNotOptimize(flight.FrameStep());
            ++made;
        }
        flight.Stopped = true;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
}

void BM_WindowFlight(benchmark::State& state) { WindowFlight(state, 10); }
void BM_EngineFlight(benchmark::State& state) { EngineFlight(state, 10); }
void BM_WindowFlightWide(benchmark::State& state) { WindowFlight(state, 1); }
void BM_EngineFlightWide(benchmark::State& state) { EngineFlight(state, 1); }
// Every flight: one run a repetition, five repetitions, by the clock.
void Flights(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
}
BENCHMARK(BM_WindowFlight)->Arg(1000)->Arg(10000)->Apply(Flights);
BENCHMARK(BM_EngineFlight)->Arg(1000)->Arg(10000)->Apply(Flights);
BENCHMARK(BM_WindowFlightWide)->Arg(10000)->Apply(Flights);
BENCHMARK(BM_EngineFlightWide)->Arg(10000)->Apply(Flights);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Window and engine repetitions alternate unless the caller says
    // otherwise, and the ratios are of the medians.
    bench_support::RatioReporter reporter;
    if (!bench_support::RunInterleaved(argc, argv, reporter))
        return 1;
    std::error_code ec;
    fs::remove_all(ProgramFolder(), ec);
    std::printf("\nmedians of the repetitions:\n");
    for (const char* birds : {"1000", "10000"}) {
        for (const char* wide : {"", "Wide"}) {
            const std::string window = std::string("BM_WindowFlight") + wide + "/" + birds;
            const std::string engine = std::string("BM_EngineFlight") + wide + "/" + birds;
            const auto made = reporter.Median(window, "frames_per_second");
            const auto drawn = reporter.Median(window, "drawn_per_second");
            const auto alone = reporter.Median(engine, "frames_per_second");
            if (made && drawn)
                std::printf("%-28s %8.2f frames/s made, %6.2f pictures/s drawn\n", window.c_str(), *made, *drawn);
            if (alone)
                std::printf("%-28s %8.2f frames/s\n", engine.c_str(), *alone);
            bench_support::PrintRatio(window, made, engine, alone, "(frames/s; goal >= 0.7)");
        }
    }
    return 0;
}
