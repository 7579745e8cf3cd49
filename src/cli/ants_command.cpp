// vyre-cli ants: the ant farm without its window.
//
//   vyre-cli ants [--size 148x228|540x452|135x113@4|179x143@4|WxH] [--ants N] [--ant-percent P]
//                 [--food F] [--food-percent Q] [--load FILE] --generations N
//                 [--seed N | --draws FILE] [--save-start FILE] [--save-end FILE]
//
// One line a sweep: "sweep first second", the cells holding food of the first
// and of the second kind.

#include "cli/commands.h"
#include "cli/creature_command.h"
#include "cli/film_option.h"
#include "cli/progress_line.h"
#include "cli/series_csv.h"
#include "creatures/ants.h"
#include "creatures/state_files.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/run_session.h"

#include <cstdio>

namespace cli {

namespace {

// The --csv rows: the cells holding food of each kind, as the window plots them.
constexpr const char* AntColumns[] = {"generation", "first", "second"};

OptionParser AntOptions()
{
    OptionParser parser("ants", "[--size SIZE] [--ants N] ... --generations N [options]",
                        "Runs the ants for N sweeps: one line a sweep, \"sweep first second\" (food cells of "
                        "each kind).");
    // Only the four numbers' defaults live in RunAnts (20 each). Of these options, --generations
    // is the one marked required.
    AddGridSize(parser, "148x228 (default), 540x452, 135x113@4, 179x143@4 or WxH", creatures::FarmSizes, 2)
        .Integer("--ants", "N", "number of ants (default 20; 0 counts as 1; capped)", 0)
        .Integer("--ant-percent", "P", "percent for the ants' cap (default 20)", 0)
        .Integer("--food", "F", "food density in percent of the cells (default 20)", 0)
        .Integer("--food-percent", "Q", "percent for the density's cap (default 20)", 0)
        .Text("--load", "FILE", "start from an ants state file")
        .Integer("--generations", "N", "sweeps to run", 0)
        .Required();
    parser.Text("--save-start", "FILE", "write the start as a state file")
        .Output()
        .Text("--save-end", "FILE", "write the end as a state file")
        .Output();
    AddCsvOption(parser, AntColumns);
    AddFilmOptions(parser);
    return parser;
}

int RunAnts(const ParsedOptions& options)
{
    // A state file brings its own grid, ants and food, so the size and count options are refused
    // together with --load.
    RefuseWithLoad(options, {"--size", "--ants", "--ant-percent", "--food", "--food-percent"});
    CommandFilm film(options);
    platform::Random random = options.Random();
    // A loaded farm is filmed at one pixel a cell. Only a chosen size sets the scale from
    // size.cellPixels.
    int cellPixels = 1;

    std::optional<creatures::AntFarm> farm;
    if (const auto load = options.Text("--load")) {
        std::string error;
        // A load failure becomes a UsageError carrying the loader's message.
        farm = creatures::LoadAntState(*load, error);
        if (!farm)
            throw UsageError(error);
    } else {
        const creatures::GridSize size = GridSizeOf(options, creatures::FarmSizes, creatures::FarmSizes[0].size);
        // SettleFarmNumbers turns the four values and their percent caps into the ant count and
        // food density used for this grid size.
        const creatures::FarmNumbers numbers =
            creatures::SettleFarmNumbers({IntegerOr(options, "--ants", 20), IntegerOr(options, "--ant-percent", 20),
                                          IntegerOr(options, "--food", 20), IntegerOr(options, "--food-percent", 20)},
                                         size);
        cellPixels = size.cellPixels;
        farm.emplace(size.width, size.height);
        // Scatter draws from the run's Random, so the same --seed or --draws lays out the same
        // start.
        farm->Scatter(random, numbers.count, numbers.density);
    }
    // The start state is written before any sweep, so it matches what sweep 1 begins from.
    if (const auto path = options.Text("--save-start"))
        WriteState("--save-start", *path, creatures::FormatAntState(*farm));

    // Dereferencing is valid because the parser requires --generations.
    const int64_t sweeps = *options.Integer("--generations");
    int64_t sweep = 0;

    const auto csv = SeriesCsv::Open(options.Text("--csv"), AntColumns);
    // The window's picture with its ants shown, in the colours of the settings.
    film.Open({farm->width() * cellPixels, farm->height() * cellPixels});
    std::vector<uint32_t> cells;
    // The film gets the frame through a callable, so the colours are reread from FilmColours at
    // every call.
    const auto draw = [&] {
        const app::Settings& s = FilmColours();
        creatures::AntPalette palette;
        palette.bare = CellWord(0xFFFFFF);
        palette.food = CellWord(s.FullColor);
        palette.leftFirst = CellWord(platform::makeColour(0, 0, 255));
        palette.leftSecond = CellWord(s.GrowingColor);
        palette.ant = CellWord(s.OverpopulatedColor);
        // The width times height product is taken in size_t, so a large grid does not overflow
        // int.
        cells.resize(std::size_t(farm->width()) * std::size_t(farm->height()));
        farm->Paint(cells.data(), palette, true);
        return CellFrame(cells, farm->width(), farm->height());
    };
    film.Offer(0, draw);
    ProgressLine progress("ants", "generation", sweeps);
    platform::NullPump pump;
    platform::SteadyClock clock;
    // A NullPump means no events are handled. Each call runs one sweep, and with --generations 0
    // the session finishes at once without printing any line.
    platform::RunSession(pump, clock).Run([&] {
        if (sweep >= sweeps)
            return platform::StepVerdict::Finished;
        farm->Sweep();
        ++sweep;
        // The sweep count is raised before printing, so the first line is numbered 1.
        std::printf("%lld %lld %lld\n", static_cast<long long>(sweep), static_cast<long long>(farm->firstKind()),
                    static_cast<long long>(farm->secondKind()));
        if (csv)
            csv->Row({sweep, farm->firstKind(), farm->secondKind()});
        progress.Reached(sweep);
        film.Offer(sweep, draw);
        return platform::StepVerdict::Continue;
    });
    progress.Done();
    film.Finish(sweep, draw);
    if (csv)
        csv->Close();

    // The end state is written after the session, the progress line and the film are finished.
    if (const auto path = options.Text("--save-end"))
        WriteState("--save-end", *path, creatures::FormatAntState(*farm));
    return 0;
}

} // namespace

Command AntsCommand() { return {"ants", "virtual ants on two kinds of food, one line a sweep", AntOptions, RunAnts}; }

} // namespace cli
