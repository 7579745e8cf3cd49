// vyre-cli grf: the grass-rabbit-fox world without its windows.
//
//   vyre-cli grf [--size 98x60|157x113|197x143|WxH] [--grass N] [--grass-energy E]
//                [--grass-max-percent R] [--growth-energy E] [--growth-min N] [--growth-max N]
//                [--rabbits N] [--rabbit-energy E] [--rabbit-max-percent R] [--rabbit-move-cost M]
//                [--foxes N] [--fox-energy E] [--fox-max-percent R] [--fox-move-cost M]
//                [--reincarnation] [--load FILE] [--generations N] [--seed N | --draws FILE]
//                [--save-start FILE] [--save-end FILE]
//
// One line a generation: "generation grass rabbits foxes", the counts the
// world window's caption shows, taken before reincarnation. Without
// --generations the run ends when a population has died out.

#include "cli/commands.h"
#include "cli/creature_command.h"
#include "cli/film_option.h"
#include "cli/progress_line.h"
#include "cli/series_csv.h"
#include "creatures/grass_rabbit_fox.h"
#include "creatures/state_files.h"
#include "platform/clock.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/run_session.h"

#include <cstdio>

namespace cli {

namespace {

// The --csv rows: the counts the world window plots.
constexpr const char* GrfColumns[] = {"generation", "grass", "rabbits", "foxes"};

// Declares the command's options in the order --help lists them. The start counts and
// --generations have a floor of 0, while the energy and growth options accept any 32-bit value,
// negatives included.
OptionParser GrfOptions()
{
    OptionParser parser("grf", "[--size SIZE] [--grass N] ... [--generations N] [options]",
                        "Runs the grass-rabbit-fox world until a population dies out (or N generations): one "
                        "line a generation, \"generation grass rabbits foxes\".");
    const int64_t low = INT32_MIN;
    AddGridSize(parser, "98x60 (default), 157x113, 197x143 or WxH", creatures::GrfSizes, 3)
        .Integer("--grass", "N", "grass cells at the start (default 5000; capped)", 0)
        .Integer("--grass-energy", "E", "energy of placed grass and food value of grass (default 15)", low)
        .Text("--grass-max-percent", "R", "maximum percent of the cells for grass at the start (default 50)")
        .Integer("--growth-energy", "E", "an empty cell with this energy grows grass (default 3)", low)
        .Integer("--growth-min", "N", "grass grows where more grass than N is around (default 3)", low)
        .Integer("--growth-max", "N", "... and less than N (default 8)", low)
        .Integer("--rabbits", "N", "rabbits at the start (default 500; capped)", 0)
        .Integer("--rabbit-energy", "E", "energy of placed rabbits, split threshold, a fox's bonus (default 15)", low)
        .Text("--rabbit-max-percent", "R", "maximum percent for rabbits at the start (default 5)")
        .Integer("--rabbit-move-cost", "M", "energy a rabbit's move costs (default 2)", low)
        .Integer("--foxes", "N", "foxes at the start (default 50; capped)", 0)
        .Integer("--fox-energy", "E", "energy of placed foxes and split threshold (default 20)", low)
        .Text("--fox-max-percent", "R", "maximum percent for foxes at the start (default 1)")
        .Integer("--fox-move-cost", "M", "energy a fox's move costs (default 10)", low)
        .Flag("--reincarnation", "sow an extinct population again (needs --generations)")
        .Text("--load", "FILE", "start from a grf state file")
        .Integer("--generations", "N", "generations to run at most", 0);
    // Marking the save options as Output lets the parser's CheckOutputs test that each path can be
    // saved before the run begins.
    parser.Text("--save-start", "FILE", "write the start as a state file")
        .Output()
        .Text("--save-end", "FILE", "write the end as a state file")
        .Output();
    // The columns given for --csv are the same ones written as rows at each generation.
    AddCsvOption(parser, GrfColumns);
    AddFilmOptions(parser);
    return parser;
}

// The percent options are declared as Text and read here, so any real the number parser accepts
// gets through. Range checks come later, in FindRefusal. An absent option gives the fallback; for
// example, no --fox-max-percent keeps the population's default.
double PercentOr(const ParsedOptions& options, const std::string& name, double fallback)
{
    const auto text = options.Text(name);
    if (!text)
        return fallback;
    const auto parsed = platform::parseReal(*text);
    if (!parsed.ok())
        throw UsageError(name + ": '" + *text + "' is not a number");
    return parsed.value;
}

// Validates the options, builds or loads the world, then runs one generation per step. Each step
// prints a line and writes a CSV row, reincarnates if asked, offers a film frame, and ends when
// --generations is reached or a population has died out.
int RunGrf(const ParsedOptions& options)
{
    // The listed options only shape a fresh world. With --load the world comes from the file
    // instead, so they would have no effect there. The rule options below still apply to a loaded
    // world.
    RefuseWithLoad(options, {"--size", "--grass", "--grass-max-percent", "--rabbits", "--rabbit-max-percent", "--foxes",
                             "--fox-max-percent"});
    CommandFilm film(options);
    const bool reincarnation = options.Flag("--reincarnation");
    const auto generations = options.Integer("--generations");
    // The stop test checks the counts after Reincarnate has sown an extinct population again. With
    // --reincarnation the run would therefore only end at a generation limit.
    if (reincarnation && !generations)
        throw UsageError("--reincarnation runs for ever: give --generations N");

    // The rules start from their defaults, and each given option overrides one field. A loaded
    // world runs under these rules as well.
    creatures::GrfRules rules;
    rules.grassEnergy = IntegerOr(options, "--grass-energy", rules.grassEnergy);
    rules.growthEnergy = IntegerOr(options, "--growth-energy", rules.growthEnergy);
    rules.growthMin = IntegerOr(options, "--growth-min", rules.growthMin);
    rules.growthMax = IntegerOr(options, "--growth-max", rules.growthMax);
    rules.rabbitEnergy = IntegerOr(options, "--rabbit-energy", rules.rabbitEnergy);
    rules.rabbitMoveCost = IntegerOr(options, "--rabbit-move-cost", rules.rabbitMoveCost);
    rules.foxEnergy = IntegerOr(options, "--fox-energy", rules.foxEnergy);
    rules.foxMoveCost = IntegerOr(options, "--fox-move-cost", rules.foxMoveCost);

    std::optional<creatures::GrfWorld> world;
    std::optional<platform::Random> random;
    // A --draws file that cannot be read throws a UsageError from options.Random, before the state
    // file is read.
    if (const auto load = options.Text("--load")) {
        random = options.Random();
        std::string error;
        world = creatures::LoadGrfState(*load, error);
        if (!world)
            throw UsageError(error);
    } else {
        const creatures::GridSize size = GridSizeOf(options, creatures::GrfSizes, creatures::GridSize{98, 60, 1});
        creatures::GrfPopulation population;
        population.grass = IntegerOr(options, "--grass", population.grass);
        population.grassMaxPercent = PercentOr(options, "--grass-max-percent", population.grassMaxPercent);
        population.rabbits = IntegerOr(options, "--rabbits", population.rabbits);
        population.rabbitMaxPercent = PercentOr(options, "--rabbit-max-percent", population.rabbitMaxPercent);
        population.foxes = IntegerOr(options, "--foxes", population.foxes);
        population.foxMaxPercent = PercentOr(options, "--fox-max-percent", population.foxMaxPercent);
        // Each percent refusal gets its own message. Any other refusal is taken to mean a negative
        // start count.
        if (const auto refusal = creatures::FindRefusal(population)) {
            switch (*refusal) {
            case creatures::GrfRefusal::GrassMaxPercent:
                throw UsageError("--grass-max-percent must be a number above 0");
            case creatures::GrfRefusal::RabbitMaxPercent:
                throw UsageError("--rabbit-max-percent must be a number above 0");
            case creatures::GrfRefusal::FoxMaxPercent: throw UsageError("--fox-max-percent must be a number above 0");
            default: throw UsageError("start counts must not be negative");
            }
        }
        // Counts are capped against the chosen size before the world exists, so Populate receives
        // counts that fit.
        population = creatures::CapPopulation(population, size);
        // The random stream is made only after every check has passed, and Populate is its first
        // consumer.
        random = options.Random();
        world.emplace(size.width, size.height);
        world->Populate(*random, population.grass, population.rabbits, population.foxes, rules);
    }
    // The start state is written before any generation runs, so it matches the world that the
    // first film frame shows.
    if (const auto path = options.Text("--save-start"))
        WriteState("--save-start", *path, creatures::FormatGrfState(*world));

    const auto csv = SeriesCsv::Open(options.Text("--csv"), GrfColumns);
    // The world window's picture: four pixels a cell in the colours of the settings.
    film.Open({4 * world->width(), 4 * world->height()});
    std::vector<uint32_t> cells;
    // Colours are read again on each call, and the cell buffer is reused. Its size is set from the
    // world's sides on every draw.
    const auto draw = [&] {
        const app::Settings& s = FilmColours();
        const creatures::GrfPalette palette{CellWord(s.DesolateColor), CellWord(s.FullColor), CellWord(s.GrowingColor),
                                            CellWord(s.OverpopulatedColor)};
        cells.resize(std::size_t(world->width()) * std::size_t(world->height()));
        world->Paint(cells.data(), palette);
        return CellFrame(cells, world->width(), world->height());
    };
    // The world's first frame is offered before any step. For a loaded world this is at its saved
    // generation, not necessarily 0.
    film.Offer(world->generation(), draw);

    ProgressLine progress("grf", "generation", generations);
    platform::NullPump pump;
    platform::SteadyClock clock;
    platform::RunSession(pump, clock).Run([&] {
        // The limit is tested before advancing. Example: with --generations 10 and a fresh world,
        // the step that finds generation 10 finishes without running another. A loaded world
        // already at or past the limit runs no generation at all.
        if (generations && world->generation() >= *generations)
            return platform::StepVerdict::Finished;
        // These counts come from Generation itself, before any reincarnation, so the printed line
        // and the CSV row show the populations as that generation left them.
        const creatures::GrfCounts& counts = world->Generation(*random, rules);
        std::printf("%lld %lld %lld %lld\n", static_cast<long long>(world->generation()),
                    static_cast<long long>(counts.grass), static_cast<long long>(counts.rabbits),
                    static_cast<long long>(counts.foxes));
        if (csv)
            csv->Row({world->generation(), counts.grass, counts.rabbits, counts.foxes});
        if (reincarnation)
            world->Reincarnate(*random, rules);
        film.Offer(world->generation(), draw);
        progress.Reached(world->generation());
        // The stop test reads the world's counts after reincarnation, unlike the printed line.
        return world->counts().allAlive() ? platform::StepVerdict::Continue : platform::StepVerdict::Finished;
    });
    progress.Done();
    // Finish receives the final generation and the same draw, so the last state can be pictured
    // even when it was already offered.
    film.Finish(world->generation(), draw);

    // The CSV is closed only after the film is finished and before the end state is written.
    if (csv)
        csv->Close();
    if (const auto path = options.Text("--save-end"))
        WriteState("--save-end", *path, creatures::FormatGrfState(*world));
    return 0;
}

} // namespace

// One row of the command table: name, summary, the option builder and the runner.
Command GrfCommand() { return {"grf", "the grass-rabbit-fox world, one line a generation", GrfOptions, RunGrf}; }

} // namespace cli
