// vyre-cli flock3d: the 3-D flock without its window. Flocks come from bird
// files (or the default flock) and a flock list, loaded exactly as the flock
// window loads them; the flight starts as "Fly birdy fly" starts it and runs
// a number of frames, printing one line a frame:
//
//   frame flocks birds alive dead feeding flying hungry births catches meanSpeed cx cy cz
//
// (dead, feeding and flying as the status bar counts them before the birds
// move; births and catches of that frame; mean step length and centroid of
// the birds flying after it). Same arguments and seed, same bytes.
//
//   vyre-cli flock3d [--brd FILE]... [--fnz FILE] [--dir PROGRAMDIR] [--hunter FILE.hk]
//                    [--extent X,Y,Z] [--2d] [--obstacles] [--flock-weight W]
//                    [--seed N | --draws FILE] [--frames N] [--attack FRAME]... [--attack-every K]
//                    [--status] [--state-in FILE] [--state-out FILE] [--save-brd FILE] [--report FILE]
//                    [--csv FILE] [--film FILE.mp4|DIR [--film-every N] [--film-size WxH]]
//
// --film draws the flight as the Birds 3D window shows it, with the bird and
// hunter models of --dir, off-screen through OpenGL (a display is needed:
// xvfb-run -a vyre-cli flock3d ... serves). The film holds the flight as it
// starts, every N-th frame and the last; the lines and files are the same
// with and without it.

#include "cli/commands.h"
#include "cli/film_option.h"
#include "cli/flock3d_film.h"
#include "cli/progress_line.h"
#include "cli/series_csv.h"

#include "flock3d/bird_file.h"
#include "flock3d/flight.h"
#include "flock3d/flight_state.h"
#include "flock3d/flock_files.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/file_read.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/random.h"
#include "platform/run_session.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cli {

namespace {

using namespace flock3d;

void Note(const std::string& text) { cli::Note("flock3d", text); }

// The --csv rows: the birds alive after the frame, feeding and hungry in it,
// and the mean step length of the birds flying after it.
constexpr const char* Flock3dColumns[] = {"frame", "alive", "feeding", "hungry", "mean_speed"};

OptionParser Options()
{
    OptionParser parser("flock3d", "[options]",
                        "Flies the 3-D flock unpaced: one line a frame, \"frame flocks birds alive dead feeding "
                        "flying hungry births catches meanSpeed cx cy cz\".");
    parser.Text("--brd", "FILE.brd", "a bird file to fly as a flock (repeatable; default: the default flock)")
        .Repeatable()
        .Text("--fnz", "FILE.fnz", "a flock list whose bird files join the flight, found in --dir")
        .Text("--dir", "PROGRAMDIR",
              "where the listed bird files, hunter.hk and the film's bird models are found (default: the current "
              "folder)")
        .Text("--hunter", "FILE.hk", "the hunter file (default: hunter.hk in --dir, else the hunter's defaults)")
        .Text("--extent", "X,Y,Z", "half-sizes of the flying box (default 44,44,44)")
        .Flag("--2d", "the 2D Bird box: a y half-size of 1")
        .Flag("--obstacles", "obstacles shown: birds are kicked away from them")
        .Real("--flock-weight", "W", "the pull towards the flock averages, 0 to 0.002, for every flock", 0, 0.002)
        .Integer("--frames", "N", "frames to fly (default 100)", 0)
        .Text("--attack", "FRAME", "press Attack before this frame (repeatable)")
        .Repeatable()
        .Integer("--attack-every", "K", "press Attack before every K-th frame while the hunter rests", 1)
        .Flag("--status", "add the status bar's texts to every line, and a line per attack")
        .Text("--state-in", "FILE", "set every bird, the hunter and the obstacles from FILE after the start-up")
        .Text("--state-out", "FILE", "write every bird, the hunter and the obstacles to FILE after the run")
        .Output()
        .Text("--save-brd", "FILE.brd", "save the current flock as the window's save does, after the run")
        .Output()
        .Text("--report", "FILE", "write the settings report of the current flock, after the run")
        .Output()
        .SeedDefault("1");
    AddCsvOption(parser, Flock3dColumns);
    AddFilmOptions(parser, {"frame", "the viewer's, 443x443", true});
    return parser;
}

std::string ReadText(const std::string& option, const std::string& path, std::size_t limit)
{
    const platform::FileBytes file = platform::readRegularFile(path, limit);
    if (!file.ok())
        throw UsageError(option + ": " + path + " is " + platform::describeReadProblem(file.problem));
    return {file.bytes.begin(), file.bytes.end()};
}

Extents ParseExtent(const std::string& text)
{
    Extents e;
    int32_t* fields[3] = {&e.X, &e.Y, &e.Z};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', start);
        if ((i < 2) == (comma == std::string::npos))
            throw UsageError("--extent: '" + text + "' is not X,Y,Z");
        const auto parsed = platform::parseWholeNumber(text.substr(start, comma - start), false);
        if (!parsed.ok() || parsed.value < 1 || parsed.value > 1000000)
            throw UsageError("--extent: '" + text + "' needs whole numbers from 1 to 1000000");
        *fields[i] = parsed.value;
        start = comma + 1;
    }
    return e;
}

std::string Fixed(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// What the birds look like after a frame.
struct BirdFigures {
    int birds = 0, alive = 0, flying = 0;
    double step = 0, cx = 0, cy = 0, cz = 0; // over the birds flying
};

BirdFigures CountBirds(const Flight& flight)
{
    BirdFigures f;
    for (const Flock& flock : flight.Flocks)
        for (const Bird& b : flock.Birds) {
            ++f.birds;
            if (!b.Alive)
                continue;
            ++f.alive;
            if (b.Feeding)
                continue;
            ++f.flying;
            f.step += std::sqrt(b.StepDx * b.StepDx + b.StepDy * b.StepDy + b.StepDz * b.StepDz);
            f.cx += b.X;
            f.cy += b.Y;
            f.cz += b.Z;
        }
    if (f.flying > 0) {
        f.step /= f.flying;
        f.cx /= f.flying;
        f.cy /= f.flying;
        f.cz /= f.flying;
    }
    return f;
}

std::string FrameLine(int64_t frame, const Flight& flight, const BirdFigures& f, const FrameReport& report, bool status)
{
    std::string line = std::to_string(frame) + ' ' + std::to_string(flight.Flocks.size()) + ' ' +
                       std::to_string(f.birds) + ' ' + std::to_string(f.alive) + ' ' + std::to_string(report.Dead) +
                       ' ' + std::to_string(report.Feeding) + ' ' + std::to_string(report.Flying) + ' ' +
                       std::to_string(report.Hungry) + ' ' + std::to_string(report.Births) + ' ' +
                       std::to_string(report.Caught.size()) + ' ' + Fixed(f.step) + ' ' + Fixed(f.cx) + ' ' +
                       Fixed(f.cy) + ' ' + Fixed(f.cz);
    if (status)
        line += '\t' + report.Panel1 + '\t' + report.Panel2;
    return line + '\n';
}

void WriteOut(const std::string& option, const std::string& path, const std::string& text)
{
    std::string error;
    if (!platform::writeFileAtomic(path, text, &error))
        SaveFailed(option, path, error);
}

int Fly(const ParsedOptions& options)
{
    const std::vector<std::string> brdFiles = options.Texts("--brd");
    const std::string dir = options.Text("--dir").value_or(".");
    const int64_t frames = options.Integer("--frames").value_or(100);
    std::set<int64_t> attackFrames;
    for (const std::string& text : options.Texts("--attack")) {
        const auto parsed = platform::parseWholeNumber(text, false);
        if (!parsed.ok() || parsed.value < 1)
            throw UsageError("--attack: '" + text + "' is not a frame number from 1");
        attackFrames.insert(parsed.value);
    }
    const std::optional<double> flockWeight = options.Real("--flock-weight");
    for (const char* option : {"--save-brd"})
        if (const auto path = options.Text(option); path && LowerExtension(*path) != ".brd")
            throw UsageError(std::string(option) + ": '" + *path + "' is not a .brd file");
    CommandFilm film(options);

    platform::Random random = options.Random(1);
    Flight flight(random);
    flight.Extent = options.Text("--extent") ? ParseExtent(*options.Text("--extent")) : Extents{};
    if (options.Flag("--2d"))
        flight.Extent.Y = 1;
    flight.ObstaclesShown = options.Flag("--obstacles");

    // The hunter, as the window reads it when it is created.
    const std::string hunterPath = options.Text("--hunter").value_or(InFolder(dir, HunterFileName));
    if (options.Text("--hunter") && platform::checkReadableFile(hunterPath) != platform::ReadProblem::None)
        throw UsageError("--hunter: cannot read " + hunterPath);
    const HunterFileRead hunter = ReadHunterFile(hunterPath);
    for (const std::string& problem : hunter.Problems)
        Note(problem);
    flight.TheHunter.Settings = hunter.Hunter;
    flight.PlaceObstacles();
    flight.PlaceHunter();

    StderrDataErrors dataErrors("flock3d");
    if (brdFiles.empty()) {
        flight.SetDefault();
    } else {
        for (const std::string& path : brdFiles) {
            const BirdFileOpenResult result = BirdFileOpen(flight, path, &dataErrors);
            dataErrors.End();
            if (!result.Added)
                throw UsageError("--brd: " + result.Error);
            for (const std::string& note : result.Notes)
                Note(path + ": " + note);
        }
    }
    if (const auto fnz = options.Text("--fnz")) {
        FlockList list{{}, true};
        std::string error;
        if (!ReadFlockList(*fnz, list.birdFiles, &error))
            throw UsageError("--fnz: " + error);
        const FrenzyLoadResult load = FrenzyFilesArray(flight, list, dir, &dataErrors);
        dataErrors.End();
        for (const std::string& message : load.Messages)
            Note(message);
        for (const std::string& note : load.Notes)
            Note(note);
    }
    if (flockWeight)
        for (Flock& flock : flight.Flocks)
            flock.Params.FlockWeight = *flockWeight;

    flight.BirdStartup(false);
    if (const auto stateIn = options.Text("--state-in")) {
        std::string error;
        if (!ParseFlightState(ReadText("--state-in", *stateIn, MaxFlightStateBytes), flight, error))
            throw UsageError("--state-in: " + *stateIn + ": " + error);
    }

    // The film's drawing starts before the run, so a missing display is told
    // before any frame flies.
    std::unique_ptr<FlightPictures> pictures;
    if (film.Wanted()) {
        const film::FilmSize size =
            film.Size().value_or(film::FilmSize{FlightPictures::ViewerSide, FlightPictures::ViewerSide});
        pictures = std::make_unique<FlightPictures>(dir, size.width, size.height);
        for (const std::string& note : pictures->Start(hunter.Hunter))
            Note(note);
        film.Open(size);
        pictures->Begin(flight);
    }
    const auto picture = [&] { return pictures->Draw(); };

    const bool status = options.Flag("--status");
    const std::optional<int64_t> attackEvery = options.Integer("--attack-every");
    const auto csv = SeriesCsv::Open(options.Text("--csv"), Flock3dColumns);
    std::string out;
    int64_t frame = 0;
    ProgressLine progress("flock3d", "frame", frames);
    platform::NullPump pump;
    platform::SteadyClock clock;
    platform::RunSession session(pump, clock);
    film.Offer(0, picture);
    session.Run([&] {
        if (frame >= frames || flight.Stopped)
            return platform::StepVerdict::Finished;
        ++frame;
        const bool press =
            attackFrames.count(frame) != 0 || (attackEvery && !flight.HunterActive && (frame - 1) % *attackEvery == 0);
        if (press) {
            const std::string target = flight.Attack();
            if (status)
                out += "attack " + target + '\n';
            if (pictures)
                pictures->Attacked(flight);
        }
        const FrameReport report = flight.FrameStep();
        if (pictures) {
            pictures->Follow(flight, report);
            film.Offer(frame, picture);
        }
        const BirdFigures figures = CountBirds(flight);
        out += FrameLine(frame, flight, figures, report, status);
        if (csv)
            csv->Row({frame, figures.alive, report.Feeding, report.Hungry}, {figures.step});
        progress.Reached(frame);
        if (out.size() > (std::size_t{1} << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
        return report.Ended ? platform::StepVerdict::Finished : platform::StepVerdict::Continue;
    });
    progress.Done();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    if (csv)
        csv->Close();
    film.Finish(frame, picture);

    if (const auto path = options.Text("--state-out"))
        WriteOut("--state-out", *path, FormatFlightState(flight));
    const BirdParams& current = flight.Flocks.at(static_cast<std::size_t>(flight.CurrentFlock)).Params;
    if (const auto path = options.Text("--save-brd"))
        WriteOut("--save-brd", *path, FormatBirdFile(ToBirdFileRecord(current)));
    if (const auto path = options.Text("--report"))
        WriteOut("--report", *path, FormatBirdReport(current));
    return 0;
}

} // namespace

Command Flock3dCommand()
{
    return {"flock3d", "the 3-D flock: fly bird files and flock lists, attack, save states, bird files and reports",
            Options, Fly};
}

} // namespace cli
