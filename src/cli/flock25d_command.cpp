// vyre-cli flock25d: the 2.5-D flock without its window. It flies one scenario
// for a number of frames, unpaced, printing one line of counts per frame, and
// can dump every bird after each frame, render one frame to a picture and
// write the bird file the window's Save would write. A flight kept half way
// (the window's Save state, or --state-out) continues with --state-in exactly
// as it would have gone on.
//
// "vyre-cli flock25d --help" lists the options.

#include "cli/commands.h"
#include "cli/film_option.h"
#include "cli/progress_line.h"
#include "cli/series_csv.h"

#include "flock25d/dx_engine.h"
#include "flock25d/dx_files.h"
#include "flock25d/dx_state.h"
#include "flock3d/bird_file.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/file_read.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/qt/image_canvas.h"
#include "platform/random.h"
#include "platform/run_session.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

using namespace flock25d;

// The --csv rows: the birds in the pie, on the ground and in the air.
constexpr const char* Flock25dColumns[] = {"frame", "in_pie", "grounded", "flying"};

// What a state file holds: none of these goes with --state-in.
constexpr const char* StateHeldOptions[] = {"--scenario", "--bird",   "--birds", "--list", "--hunter",
                                            "--dir",      "--canvas", "--scale", "--seed"};

// Reads the /proc/self/exe link. On any error, such as a system without /proc, it returns "."
// instead.
std::string ExecutableFolder()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

// The format comes from the lowercased extension. The whole picture is encoded into memory first
// and then handed in one piece to writeFileAtomic.
void WritePicture(const std::string& path, const QImage& image)
{
    const std::string extension = flock3d::LowerExtension(path);
    const char* format = extension == ".png" ? "PNG" : extension == ".bmp" ? "BMP" : nullptr;
    // Fly refuses a wrong extension before the run; this check repeats it at write time.
    if (!format)
        throw UsageError("--render: '" + path + "' is not a .png or .bmp file");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        throw UsageError("--render: cannot encode " + path);
    std::string error;
    if (!platform::writeFileAtomic(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                   &error))
        SaveFailed("--render", path, error);
}

OptionParser Options()
{
    OptionParser parser("flock25d", "--scenario NAME | --state-in FILE [options]",
                        "Flies one 2.5-D scenario unpaced: one line a frame, \"frame in_pie grounded flying "
                        "crashed\", then \"stop frames|all-caught|crashes FRAME\".");
    // --frames takes 0, and with no output option that makes Fly return before any start-up runs.
    parser
        .Choice("--scenario", {"birdseye", "mazepole", "centersinn", "flyrenzy", "feedrenzy", "predatorenzy"},
                "the scenario to fly (or --state-in)")
        .Text("--bird", "FILE.brd", "bird parameters to start from")
        .Integer("--birds", "N", "the number of birds", 1)
        .Text("--list", "FILE.fnz", "the flock list of the frenzy scenarios")
        .Text("--hunter", "FILE.hk", "the hunter of predatorenzy")
        .Text("--dir", "PROGRAMDIR", "where the frenzy flocks and the hunter file are found (default: beside vyre-cli)")
        .Size("--canvas", "WxH", "the canvas size (default 404x400)", MinCanvasSide, 10000)
        .Integer("--scale", "S", "the bird scale (default 20)", 10, 99)
        .Integer("--frames", "N", "frames to fly at most (default 1000)", 0)
        .Text("--dump", "FILE", "write every bird after every frame")
        .Output()
        .Text("--render", "FILE.png|FILE.bmp", "draw the frames and save the last one drawn")
        .Output()
        .Integer("--render-frame", "K", "draw only frame K (with --render)", 1)
        .Text("--save-bird", "FILE.brd", "write the bird file the window's Save would write")
        .Output()
        .Text("--state-in", "FILE",
              "go on with the flight kept in FILE (the window's Save state or --state-out): its scenario, canvas, "
              "birds and random numbers; frames count from 1 again")
        .Text("--state-out", "FILE", "keep the flight after the last frame, for --state-in or the window's Load state")
        .Output();
    AddCsvOption(parser, Flock25dColumns);
    // The flock25d film is drawn on an ImageCanvas, so no display is asked for.
    AddFilmOptions(parser, {"frame", "the canvas", false});
    return parser;
}

int Fly(const ParsedOptions& options)
{
    const std::optional<std::string> stateIn = options.Text("--state-in"), stateOut = options.Text("--state-out");
    // A state file already fixes every option in StateHeldOptions, so giving any of them is a
    // UsageError.
    if (stateIn) {
        for (const char* name : StateHeldOptions)
            if (options.Has(name))
                throw UsageError(std::string("--state-in takes the flight from its file: ") + name +
                                 " does not go with it");
    } else if (!options.Has("--scenario")) {
        throw UsageError("--scenario or --state-in is needed");
    }
    // None: the state's scenario.
    const Scenario scenario =
        stateIn ? Scenario::None : ScenarioNamed(*options.Text("--scenario")).value_or(Scenario::BirdsEye);
    const std::optional<std::string> birdFile = options.Text("--bird"), listFile = options.Text("--list"),
                                     hunterFile = options.Text("--hunter"), dumpFile = options.Text("--dump"),
                                     renderFile = options.Text("--render"), saveBird = options.Text("--save-bird");
    const std::optional<int64_t> birds = options.Integer("--birds"), renderFrame = options.Integer("--render-frame");
    // value_or evaluates ExecutableFolder even when --dir is given.
    const std::string dir = options.Text("--dir").value_or(ExecutableFolder());
    const SizeValue canvasSize = options.Size("--canvas").value_or(SizeValue{404, 400});
    // Not const: a --state-in file replaces the canvas size.
    int width = canvasSize.width, height = canvasSize.height;
    const int64_t scale = options.Integer("--scale").value_or(20), frames = options.Integer("--frames").value_or(1000);
    // Built here, so film option errors are told before any file is loaded.
    CommandFilm film(options);
    if (renderFrame && !renderFile)
        throw UsageError("--render-frame needs --render");
    // The extension is checked before flying, so a bad name fails before a long run.
    if (renderFile) {
        const std::string extension = flock3d::LowerExtension(*renderFile);
        if (extension != ".png" && extension != ".bmp")
            throw UsageError("--render: '" + *renderFile + "' is not a .png or .bmp file");
    }

    std::optional<DxState> state;
    if (stateIn) {
        std::string error;
        state = LoadDxState(*stateIn, error);
        if (!state)
            throw UsageError("--state-in: " + error);
        width = state->CanvasWidth;
        height = state->CanvasHeight;
        // A state without Generator still loads; the run only gets a note that its numbers will
        // differ.
        if (!state->Generator && !options.Has("--draws"))
            Note("flock25d",
                 "the state's numbers came from a draws file: without --draws the flight goes on "
                 "with numbers from the clock");
    }

    platform::Random random = options.Random();
    DxEngine engine(random);
    engine.CanvasWidth = width;
    engine.CanvasHeight = height;
    StderrDataErrors dataErrors("flock25d");
    if (state) {
        // With a state, the parameters come only from it; --bird, --birds and --scale are refused
        // above.
        engine.Params = state->Params;
    } else {
        if (birdFile) {
            std::string error;
            const bool opened = BirdFileOpen(*birdFile, engine.Params, &dataErrors, &error);
            dataErrors.End();
            if (!opened)
                throw UsageError("--bird: " + (error.empty() ? "cannot read " + *birdFile : error));
            // What the window's panel makes of the file once it shows it.
            engine.Params = ThroughPanel(engine.Params);
        }
        // The count box takes at most 99 birds, from a file as typed.
        if (birds)
            engine.Params.BirdCount = static_cast<int32_t>(std::min<int64_t>(*birds, MaxBirdCount));
        engine.Params.BirdCount = std::min(engine.Params.BirdCount, MaxBirdCount);
        // A bird file holding 0 birds and no --birds ends here. --birds itself takes no value
        // below 1.
        if (engine.Params.BirdCount < 1)
            throw UsageError("the bird file holds no birds: give --birds");
        engine.Params.Scale = static_cast<double>(scale);
    }

    // The bird file is written before the run, so it holds the starting parameters, taken from the
    // state when one was loaded.
    if (saveBird) {
        std::string error;
        if (!SaveBirdsFile(*saveBird, engine.Params, &error))
            SaveFailed("--save-bird", *saveBird, error);
    }
    // With nothing to fly, draw or write, the command stops after --save-bird.
    if (frames == 0 && !dumpFile && !renderFile && !film.Wanted() && !options.Has("--csv") && !stateOut)
        return 0;

    // The scenario's start-up, or the flight kept in the state.
    if (state)
        RestoreDxState(*state, engine, random);
    switch (scenario) {
    case Scenario::None: break;
    case Scenario::BirdsEye: engine.BirdseyeStartup(); break;
    case Scenario::MazePole: engine.MazepoleStartup(); break;
    case Scenario::CentersInn: engine.CentersinnStartup(); break;
    // The three frenzy scenarios. Without --list, items stays empty and only dir is passed to
    // FrenzyFilesArray.
    default: {
        std::vector<std::string> items;
        if (listFile) {
            std::string error;
            if (!flock3d::ReadFlockList(*listFile, items, &error))
                throw UsageError("--list: cannot read " + *listFile + (error.empty() ? "" : ": " + error));
        }
        const FrenzyLoad load = FrenzyFilesArray(items, dir, &dataErrors);
        dataErrors.End();
        engine.SetFrenzyFlocks(load.Flocks);
        if (engine.Flocks.empty()) {
            // Messages "A" and "B" become "A; B". With no message at all, the reason is "no flock
            // has birds".
            std::string why = load.Messages.empty() ? std::string("no flock has birds") : load.Messages.front();
            for (std::size_t i = 1; i < load.Messages.size(); ++i)
                why += "; " + load.Messages[i];
            throw UsageError("--list: no flock loaded: " + why);
        }
        // Once some flock loaded, the same messages are only notes.
        for (const std::string& message : load.Messages)
            Note("flock25d", message);
        if (scenario == Scenario::FlyRenzy) {
            engine.FrilightStartup();
        } else if (scenario == Scenario::FeedRenzy) {
            engine.FeedrenzyStartup();
        } else {
            HunterSpec hunter;
            std::vector<std::string> problems;
            if (hunterFile) {
                // An unreadable --hunter file is refused outright. Without --hunter, ReadHunter
                // looks in dir and reports its problems as notes.
                if (platform::checkReadableFile(*hunterFile) != platform::ReadProblem::None)
                    throw UsageError("--hunter: cannot read " + *hunterFile);
                const flock3d::HunterFileRead read = flock3d::ReadHunterFile(*hunterFile);
                // The hunter read from the file is passed through ClampedHunter before use.
                hunter = ClampedHunter(
                    HunterSpec{read.Hunter.BodyColor, read.Hunter.WingColor, read.Hunter.Size, read.Hunter.Speed});
                problems = read.Problems;
            } else {
                hunter = ReadHunter(dir, &problems);
            }
            for (const std::string& problem : problems)
                Note("flock25d", "hunter: " + problem);
            engine.PredrenzyStartup(hunter);
        }
        break;
    }
    }

    std::unique_ptr<platform::ImageCanvas> canvas;
    // A canvas exists only when something draws, so picture below is only reached with a canvas.
    if (renderFile || film.Wanted())
        canvas = std::make_unique<platform::ImageCanvas>(width, height, White);
    // The dump goes to its file as the frames fly: memory holds one buffer.
    platform::AtomicFileWriter dumpWriter;
    std::string lines, dump, error;
    if (dumpFile && !dumpWriter.open(*dumpFile, &error))
        SaveFailed("--dump", *dumpFile, error);
    // The dump is flushed to its file whenever it reaches 1 MiB (1 << 20 bytes).
    constexpr std::size_t DumpBuffer = std::size_t{1} << 20;
    // Opened at the canvas size, unless --film-size replaces it.
    film.Open({width, height});
    const auto csv = SeriesCsv::Open(options.Text("--csv"), Flock25dColumns);
    QImage rendered; // the frame --render-frame asks for
    // Called only through film.Offer and film.Finish, which need a writer, and a writer exists
    // only when a canvas was made.
    const auto picture = [&] {
        const QImage& image = canvas->image();
        return film::Frame{image.constBits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine()),
                           film::PixelFormat::Rgb32};
    };
    int64_t frame = 0;
    // Stays "frames" unless the engine reports an end.
    const char* reason = "frames";
    ProgressLine progress("flock25d", "frame", frames);
    platform::NullPump pump;
    platform::SteadyClock clock;
    platform::RunSession session(pump, clock);
    engine.AttachSession(&session);
    session.Run([&] {
        if (frame >= frames)
            return platform::StepVerdict::Finished;
        ++frame;
        // Without --render-frame every frame is drawn, so the last one stays;
        // a film draws every frame too, as the window does.
        const bool draw = canvas && (film.Wanted() || !renderFrame || *renderFrame == frame);
        engine.AttachCanvas(draw ? canvas.get() : nullptr);
        const FrameCounts c = engine.Frame();
        if (renderFrame && *renderFrame == frame)
            rendered = canvas->image().copy();
        film.Offer(frame, picture);
        if (csv)
            csv->Row({frame, c.InPie, c.Grounded, c.Flying});
        progress.Reached(frame);
        // The last field is engine.CrashCount, the crashes counted so far.
        lines += std::to_string(frame) + ' ' + std::to_string(c.InPie) + ' ' + std::to_string(c.Grounded) + ' ' +
                 std::to_string(c.Flying) + ' ' + std::to_string(engine.CrashCount) + '\n';
        if (dumpFile) {
            dump += engine.Dump();
            if (dump.size() >= DumpBuffer) {
                if (!dumpWriter.write(dump, &error))
                    SaveFailed("--dump", *dumpFile, error);
                dump.clear();
            }
        }
        // The reason tells a flight where all were caught from one ended by crashes.
        if (engine.Ended()) {
            reason = engine.AllCaught ? "all-caught" : "crashes";
            return platform::StepVerdict::Finished;
        }
        return platform::StepVerdict::Continue;
    });
    progress.Done();
    engine.AttachCanvas(nullptr);
    engine.AttachSession(nullptr);
    // Adds the last frame unless it is in already, then closes the film.
    film.Finish(frame, picture);
    if (csv)
        csv->Close();
    // For example "stop frames 1000", or "stop all-caught 312".
    lines += std::string("stop ") + reason + ' ' + std::to_string(frame) + '\n';
    // All frame lines go to stdout in one write after the run.
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);

    // The buffered rest of the dump is written, then the file is committed.
    if (dumpFile && !(dumpWriter.write(dump, &error) && dumpWriter.commit(&error)))
        SaveFailed("--dump", *dumpFile, error);
    if (stateOut) {
        std::string error;
        // The kept frame number continues the loaded state's count: a state at 300 flown 200 more
        // frames keeps 500.
        const std::optional<DxState> kept = CaptureDxState(engine, random, (state ? state->Frame : 0) + frame);
        // A failed capture is reported through the same SaveFailed path, with the error string
        // left empty.
        if (!kept || !SaveDxState(*stateOut, *kept, error))
            SaveFailed("--state-out", *stateOut, error);
    }
    if (renderFile) {
        // With --render-frame 50 and a run that ended at frame 30, nothing was kept, so this is a
        // UsageError raised after the other outputs are written.
        if (renderFrame && *renderFrame > frame)
            throw UsageError("--render-frame: the run ended at frame " + std::to_string(frame));
        // Without --render-frame every frame was drawn, so the canvas holds the last one.
        WritePicture(*renderFile, renderFrame ? rendered : canvas->image());
    }
    return 0;
}

} // namespace

// Registers the command with its name, one-line summary, option builder and runner.
Command Flock25dCommand()
{
    return {"flock25d", "the 2.5-D flock: fly a scenario, dump its birds, render a frame, save a bird file", Options,
            Fly};
}

} // namespace cli
