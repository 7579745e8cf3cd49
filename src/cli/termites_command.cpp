// vyre-cli termites: the termite world without its window.
//
//   vyre-cli termites [--size 148x228|540x452|135x113@4|179x143@4|WxH] [--termites N]
//                     [--termite-percent P] [--chips D] [--chip-percent Q] [--majicians]
//                     [--load FILE] --generations N [--seed N | --draws FILE]
//                     [--save-start FILE] [--save-end FILE] [--film FILE.mp4|DIR ...]
//
// One line a sweep: "sweep chips carried", carried being the chips termites
// carried in that sweep. The counts and sizes are the window's, with its
// substitutions and caps.

#include "cli/commands.h"
#include "cli/creature_command.h"
#include "cli/film_option.h"
#include "cli/progress_line.h"
#include "cli/series_csv.h"
#include "creatures/state_files.h"
#include "creatures/termites.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/run_session.h"

#include <cstdio>

namespace cli {

namespace {

// The --csv rows: the chips carried in the sweep and the chips lying in piles
// of 2 or more after it, as the window plots them.
constexpr const char* TermiteColumns[] = {"generation", "carried", "piled"};

OptionParser TermiteOptions()
{
    OptionParser parser("termites", "[--size SIZE] [--termites N] ... --generations N [options]",
                        "Runs the termites for N sweeps: one line a sweep, \"sweep chips carried\".");
    AddGridSize(parser, "148x228 (default), 540x452, 135x113@4, 179x143@4 or WxH", creatures::FarmSizes, 2)
        .Integer("--termites", "N", "number of termites (default 2001; 0 counts as 1; capped)", 0)
        .Integer("--termite-percent", "P", "percent for the termites' cap (default 20)", 0)
        .Integer("--chips", "D", "chip density in percent of the cells (default 30)", 0)
        .Integer("--chip-percent", "Q", "percent for the density's cap (default 30)", 0)
        .Flag("--majicians", "a termite turned back by a chip makes that chip vanish")
        .Text("--load", "FILE", "start from a termites state file")
        .Integer("--generations", "N", "sweeps to run", 0)
        .Required();
    parser.Text("--save-start", "FILE", "write the start as a state file")
        .Output()
        .Text("--save-end", "FILE", "write the end as a state file")
        .Output();
    AddCsvOption(parser, TermiteColumns);
    AddFilmOptions(parser);
    return parser;
}

int RunTermites(const ParsedOptions& options)
{
    RefuseWithLoad(options, {"--size", "--termites", "--termite-percent", "--chips", "--chip-percent"});
    CommandFilm film(options);
    platform::Random random = options.Random();
    int cellPixels = 1;

    std::optional<creatures::TermiteWorld> world;
    if (const auto load = options.Text("--load")) {
        std::string error;
        world = creatures::LoadTermiteState(*load, error);
        if (!world)
            throw UsageError(error);
    } else {
        const creatures::GridSize size = GridSizeOf(options, creatures::FarmSizes, creatures::FarmSizes[0].size);
        const creatures::FarmNumbers numbers = creatures::SettleFarmNumbers(
            {IntegerOr(options, "--termites", 2001), IntegerOr(options, "--termite-percent", 20),
             IntegerOr(options, "--chips", 30), IntegerOr(options, "--chip-percent", 30)},
            size);
        cellPixels = size.cellPixels;
        world.emplace(size.width, size.height);
        world->Scatter(random, numbers.count, numbers.density);
    }
    if (const auto path = options.Text("--save-start"))
        WriteState("--save-start", *path, creatures::FormatTermiteState(*world));

    const int64_t sweeps = *options.Integer("--generations");
    const bool majicians = options.Flag("--majicians");
    int64_t sweep = 0;

    const auto csv = SeriesCsv::Open(options.Text("--csv"), TermiteColumns);
    // The window's picture: chips in the first colour of the settings on white.
    film.Open({world->width() * cellPixels, world->height() * cellPixels});
    std::vector<uint32_t> cells;
    const auto draw = [&] {
        cells.resize(std::size_t(world->width()) * std::size_t(world->height()));
        world->Paint(cells.data(), CellWord(0xFFFFFF), CellWord(FilmColours().FullColor));
        return CellFrame(cells, world->width(), world->height());
    };
    film.Offer(0, draw);
    ProgressLine progress("termites", "generation", sweeps);
    platform::NullPump pump;
    platform::SteadyClock clock;
    platform::RunSession(pump, clock).Run([&] {
        if (sweep >= sweeps)
            return platform::StepVerdict::Finished;
        const auto result = world->Sweep(random, majicians);
        ++sweep;
        std::printf("%lld %lld %lld\n", static_cast<long long>(sweep), static_cast<long long>(world->chips()),
                    static_cast<long long>(result.carried));
        if (csv)
            csv->Row({sweep, result.carried, world->ChipsInPiles()});
        progress.Reached(sweep);
        film.Offer(sweep, draw);
        return platform::StepVerdict::Continue;
    });
    progress.Done();
    film.Finish(sweep, draw);
    if (csv)
        csv->Close();

    if (const auto path = options.Text("--save-end"))
        WriteState("--save-end", *path, creatures::FormatTermiteState(*world));
    return 0;
}

} // namespace

Command TermitesCommand()
{
    return {"termites", "termites gathering wood chips, one line a sweep", TermiteOptions, RunTermites};
}

} // namespace cli
