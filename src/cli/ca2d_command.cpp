// vyre-cli ca2d: every 2-D member without its window, through the same engine
// calls the cellular window makes.
//
//   vyre-cli ca2d --size large|medium|fullsmall|fullpixel|pixels --edge open|walled|torus|none
//                 [--color] (--load FILE | --random) [--seed N | --draws FILE] [--generations N]
//                 [--save-start F] [--save-end F] [--save-picture F.bmp|F.png] [--colors F.clr]
//   vyre-cli ca2d --alien fred|directed|invasion|kin|brain|seeds|sporadic|hodgepodge --member off|on
//                 --edge open|walled|torus|none (--load FILE | --random) [--seed N | --draws FILE] [--color]
//                 [--generations N] [--save-start F] [--save-end F] [--save-picture F] [--colors F.clr]
//
// One line per generation: "generation hamming live". Members that settle stop
// there (or after N generations); members that run until stopped need
// --generations.

#include "ca2d/automaton_run.h"
#include "ca2d/colour_file.h"
#include "ca2d/members.h"
#include "ca2d/pattern_file.h"
#include "ca2d/text_pattern.h"
#include "cli/commands.h"
#include "cli/film_option.h"
#include "cli/progress_line.h"
#include "cli/series_csv.h"
#include "platform/clock.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/random.h"
#include "platform/run_session.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace cli {

namespace {

// The --csv rows: live cells and cells changed by the generation.
constexpr const char* Ca2dColumns[] = {"generation", "live", "changed"};

// These are the raw option values. PickMember, PickEdge and Run check how they combine.
struct Ca2dOptions {
    std::optional<std::string> size, alien, member, edge, load, saveStart, saveEnd, savePicture, colours, csv;
    bool colour = false;
    bool random = false;
    std::optional<int64_t> generations;
};

OptionParser Options()
{
    OptionParser parser("ca2d",
                        "(--size SIZE | --alien RULE --member off|on) --edge EDGE (--load FILE | --random) [options]",
                        "Runs a 2-D member until it settles (or N generations): one line a generation, "
                        "\"generation hamming live\".");
    parser.Choice("--size", {"large", "medium", "fullsmall", "fullpixel", "pixels"}, "a Conway run of this size")
        .Choice("--alien", {"fred", "directed", "invasion", "kin", "brain", "seeds", "sporadic", "hodgepodge"},
                "an alien rule run")
        .Choice("--member", {"off", "on"}, "the alien entry's member: off (Full Screen off, .lmf) or on (.lrf)")
        .Choice("--edge", {"open", "walled", "torus", "none"}, "the border of the grid")
        .Required()
        .Flag("--color", "the colouring member of a --size run (or of --alien invasion)")
        .Text("--load", "FILE",
              "start from a pattern file (.llf .lmf .lrf, .rle or .cells centred in the grid, or a picture for "
              "pixels)")
        .Flag("--random", "start from a random field")
        .Integer("--generations", "N", "stop after N generations at the latest", 0)
        .Text("--save-start", "FILE", "write the start values (as RLE when FILE ends in .rle)")
        .Output()
        .Text("--save-end", "FILE", "write the end values (as RLE when FILE ends in .rle; a picture for pixels)")
        .Output()
        .Text("--save-picture", "FILE", "write the last picture (.bmp or .png)")
        .Output()
        .Text("--colors", "FILE.clr", "the four colours of a colouring run");
    AddCsvOption(parser, Ca2dColumns);
    AddFilmOptions(parser);
    return parser;
}

// Text and Integer options left absent stay nullopt, and flags left absent stay false.
Ca2dOptions Read(const ParsedOptions& options)
{
    Ca2dOptions o;
    o.size = options.Text("--size");
    o.alien = options.Text("--alien");
    o.member = options.Text("--member");
    o.edge = options.Text("--edge");
    o.load = options.Text("--load");
    o.saveStart = options.Text("--save-start");
    o.saveEnd = options.Text("--save-end");
    o.savePicture = options.Text("--save-picture");
    o.colours = options.Text("--colors");
    o.csv = options.Text("--csv");
    o.colour = options.Flag("--color");
    o.random = options.Flag("--random");
    o.generations = options.Integer("--generations");
    return o;
}

// Exactly one of --size or --alien must be given. Each size maps to a plain member and a colour
// member; for example, "--size medium --color" gives ColorGaiaM. For "pixels" both are
// ColorGaiaFullP, so --color changes nothing there.
ca2d::Member PickMember(const Ca2dOptions& o)
{
    using ca2d::Choice;
    using ca2d::Member;
    if (o.size && o.alien)
        throw UsageError("give --size or --alien, not both");
    if (o.size) {
        if (o.member)
            throw UsageError("--member goes with --alien");
        static const std::map<std::string, std::pair<Member, Member>> sizes{
            {"large", {Member::Gaia, Member::ColorGaia}},
            {"medium", {Member::GaiaM, Member::ColorGaiaM}},
            {"fullsmall", {Member::GaiaS, Member::ColorGaiaS}},
            {"fullpixel", {Member::GaiaP, Member::ColorGaiaP}},
            {"pixels", {Member::ColorGaiaFullP, Member::ColorGaiaFullP}}};
        const auto found = sizes.find(*o.size);
        if (found == sizes.end())
            throw UsageError("--size must be large, medium, fullsmall, fullpixel or pixels");
        return o.colour ? found->second.second : found->second.first;
    }
    if (!o.alien)
        throw UsageError("give --size or --alien");
    static const std::map<std::string, Choice> aliens{
        {"fred", Choice::Fredkin},      {"directed", Choice::Directed},    {"invasion", Choice::Invasion},
        {"kin", Choice::Kin},           {"brain", Choice::BriansBrain},    {"seeds", Choice::StepOMatic},
        {"sporadic", Choice::Sporadic}, {"hodgepodge", Choice::HodgePodge}};
    const auto found = aliens.find(*o.alien);
    if (found == aliens.end())
        throw UsageError("--alien must be fred, directed, invasion, kin, brain, seeds, sporadic or hodgepodge");
    // This also catches an --alien run that has no --member at all.
    if (!o.member || (*o.member != "off" && *o.member != "on"))
        throw UsageError("--alien needs --member off or --member on");
    // Among the alien rules, only invasion has a colouring member.
    if (o.colour && found->second != Choice::Invasion)
        throw UsageError("--color goes with --size runs and --alien invasion only");
    return ca2d::AlienMember(found->second, *o.member == "on");
}

ca2d::EdgeMode PickEdge(const Ca2dOptions& o)
{
    static const std::map<std::string, ca2d::EdgeMode> edges{{"open", ca2d::EdgeMode::Open},
                                                             {"walled", ca2d::EdgeMode::Walled},
                                                             {"torus", ca2d::EdgeMode::Torus},
                                                             {"none", ca2d::EdgeMode::None}};
    // The check repeats the parser's, so PickEdge is correct on its own and edges.at cannot throw.
    if (!o.edge || !edges.count(*o.edge))
        throw UsageError("--edge must be open, walled, torus or none");
    return edges.at(*o.edge);
}

// Says on stderr what the run makes of a loaded pattern's rule.
void NoteRule(const std::string& rule, ca2d::Member member)
{
    // Patterns without a rule line produce no note.
    if (rule.empty())
        return;
    const auto parsed = ca2d::ParseLifeRule(rule);
    const char* name = nullptr;
    if (parsed)
        if (const auto match = ca2d::MatchCa2dRule(*parsed))
            name = match->name;
    const std::string own = ca2d::RuleStringOf(member);
    // A member with no rule string is named by its spec name instead.
    const std::string running = own.empty() ? std::string(ca2d::SpecOf(member).name) : own;
    std::string line = "pattern rule " + rule;
    // There are three outcomes. A rule none of the 2-D rules match is ignored. A rule equal to the
    // member's own only gets named. A known rule of another member is named along with the rule
    // the run follows instead.
    if (!name)
        line += ": none of the 2-D rules; ignored, the run follows " + running;
    else if (!own.empty() && ca2d::ParseLifeRule(own) == parsed)
        line += std::string(": ") + name;
    else
        line += std::string(" is ") + name + "; this run follows " + running;
    std::fprintf(stderr, "%s\n", line.c_str());
}

int Run(const ParsedOptions& options)
{
    const Ca2dOptions o = Read(options);
    const ca2d::Member member = PickMember(o);
    const ca2d::MemberSpec& spec = ca2d::SpecOf(member);
    const bool pixels = spec.rule == ca2d::Rule::Pixels;
    ca2d::RunSettings settings;
    settings.mode = PickEdge(o);
    settings.colouring = o.colour;
    // has_value() equals the flag both when both sources are given and when neither is, so exactly
    // one is required.
    if (o.load.has_value() == o.random)
        throw UsageError("give --load FILE or --random");
    // Members that only stop on request would run forever without a generation limit.
    if (spec.stop == ca2d::StopKind::Request && !o.generations)
        throw UsageError(std::string(spec.name) + " runs until it is stopped: give --generations N");
    // A pixels run has no start grid to write.
    if (pixels && o.saveStart)
        throw UsageError("--save-start has no grid to write for --size pixels");
    if (o.colours) {
        const auto colours = ca2d::ReadColourFile(*o.colours);
        if (!colours)
            throw UsageError("cannot read four colours (16 bytes) from '" + *o.colours + "'");
        settings.colours = *colours;
    }

    CommandFilm film(options);
    platform::Random random = options.Random();
    auto run = ca2d::MakeRun(member, settings, random);
    // SeedFromFile reports failure as a non-empty problem text. Text formats are read a second
    // time, only to note their rule.
    if (o.random) {
        run->SeedRandom();
    } else if (const std::string problem = run->SeedFromFile(*o.load); !problem.empty()) {
        throw UsageError("'" + *o.load + "': " + problem);
    } else if (ca2d::TextPatternFormatOf(*o.load)) {
        NoteRule(ca2d::ReadTextPattern(*o.load).Rule, member);
    }
    // Prepare runs after seeding and before the first frame and the first step.
    run->Prepare();

    // The picture the window shows, as the run paints it.
    const auto draw = [&] {
        const ca2d::Picture& picture = run->Image();
        return film::Frame{reinterpret_cast<const uint8_t*>(picture.Data()), picture.Width(), picture.Height(),
                           picture.BytesPerLine(), film::PixelFormat::Rgb32};
    };
    film.Open({run->Image().Width(), run->Image().Height()});
    // The start generation is offered before any step.
    film.Offer(run->Generation(), draw);

    const auto csv = SeriesCsv::Open(o.csv, Ca2dColumns);
    platform::NullPump pump;
    platform::SteadyClock clock;
    platform::RunSession session(pump, clock);
    const bool settles = spec.stop == ca2d::StopKind::Settled;
    ProgressLine progress("ca2d", "generation", o.generations);
    session.Run([&] {
        if (o.generations && run->Generation() >= *o.generations)
            return platform::StepVerdict::Finished;
        run->Step();
        // The picture is painted after each step, so the frame offered below shows this
        // generation.
        run->PaintPending();
        // stdout prints "generation hamming live", while the CSV row is generation, live, then
        // Hamming as "changed". The two orders differ.
        std::printf("%lld %lld %lld\n", static_cast<long long>(run->Generation()),
                    static_cast<long long>(run->Hamming()), static_cast<long long>(run->LiveCount()));
        film.Offer(run->Generation(), draw);
        if (csv)
            csv->Row({run->Generation(), run->LiveCount(), run->Hamming()});
        progress.Reached(run->Generation());
        // Only members whose stop kind is Settled end on their stop rule. The others run until the
        // generation limit.
        return settles && run->StopRuleFires() ? platform::StepVerdict::Settled : platform::StepVerdict::Continue;
    });
    progress.Done();
    film.Finish(run->Generation(), draw);
    // A failed write to stdout, such as a closed pipe or a full disk, becomes an error instead of
    // exit code 0.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw UsageError("cannot write the generation lines");
    if (csv)
        csv->Close();

    std::string error;
    // An absent path skips the save. When the writer returns false, SaveFailed reports the error
    // text the writer filled in.
    auto save = [&](const char* option, const std::optional<std::string>& path, auto write) {
        if (path && !write(*path))
            SaveFailed(option, *path, error);
    };
    const ca2d::GridShape shape = spec.shape;
    // A path ending in .rle is written as RLE with the spec's width and height and the member's
    // rule string. Any other name goes to WritePatternFile.
    auto writeGrid = [&](const std::string& path, const std::vector<uint8_t>& cells) {
        if (ca2d::TextPatternFormatOf(path) == ca2d::TextPatternFormat::Rle)
            return ca2d::WriteRleFile(path, cells, shape.Width, shape.Height, ca2d::RuleStringOf(member), &error);
        return ca2d::WritePatternFile(path, cells, &error);
    };
    save("--save-start", o.saveStart,
         [&](const std::string& path) { return writeGrid(path, run->StartGrid()->Bytes()); });
    // A pixels run has no grid, so its end values are saved as the picture.
    save("--save-end", o.saveEnd, [&](const std::string& path) {
        return pixels ? ca2d::SavePicture(path, run->Image(), &error) : writeGrid(path, run->CurrentGrid()->Bytes());
    });
    save("--save-picture", o.savePicture,
         [&](const std::string& path) { return ca2d::SavePicture(path, run->Image(), &error); });
    return 0;
}

} // namespace

// This pairs the command's name and summary with its option parser and its runner.
Command Ca2dCommand()
{
    return {"ca2d", "the 2-D automata: a Conway, colouring or alien-rule run from a file or at random", Options, Run};
}

} // namespace cli
