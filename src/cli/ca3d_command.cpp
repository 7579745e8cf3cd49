// vyre-cli ca3d: the 3-D automaton without its window. It loads or seeds a
// universe, runs the generation cycle (automatic stop included), prints one
// line per generation and writes the raw cubes asked for ("vyre-cli ca3d
// --help" lists the options).

#include "cli/ca3d_render.h"
#include "cli/commands.h"
#include "cli/film_option.h"
#include "cli/progress_line.h"
#include "cli/series_csv.h"

#include "ca2d/text_pattern.h"
#include "ca3d/rule_table.h"
#include "ca3d/rules.h"
#include "ca3d/text_pattern_loader.h"
#include "ca3d/universe.h"
#include "ca3d/universe_file.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/random.h"
#include "platform/run_session.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

// The --csv rows: live cells, cells born and cells died in the generation.
constexpr const char* Ca3dColumns[] = {"generation", "live", "born", "died"};

// Keeps only the first number that failed to convert during a load, so the --load error in Run can
// quote it instead of the loader's general message; any later report is dropped.
class CollectedErrors final : public platform::DataErrorSink {
public:
    void reportDataError(const std::string& text, int position) override
    {
        if (first.empty())
            first = "'" + text + "' does not convert at position " + std::to_string(position);
    }
    std::string first;
};

// Prints one line a generation and ends the run at the generation limit.
class CliListener final : public ca3d::CycleListener {
public:
    // Holds references to the session, the rule table and the universe, so all three must outlive
    // the listener; in Run they are locals declared before it. With keepStart, the cells are
    // copied when the cycle starts.
    CliListener(platform::RunSession& session, const ca3d::RuleTable& table, bool colorAll, int64_t generations,
                bool keepStart, const ca3d::Universe3D& u)
        : session_(session),
          u_(u),
          table_(table),
          colorAll_(colorAll),
          generations_(generations),
          keepStart_(keepStart)
    {}
    // The run's cells are in place: the start of the run.
    void CycleStarted(const std::string&) override
    {
        // The copy is taken once the cycle has placed its cells (random fill or load), so
        // --save-start writes what the first generation starts from; without keepStart, `start`
        // stays empty.
        if (keepStart_)
            start = u_.Cells();
        if (cycleStarted)
            cycleStarted();
    }
    void GenerationDone(int64_t cycle, ca3d::StepCounts counts) override
    {
        // The stdout line is generation, changes, population, in that order.
        std::printf("%lld %lld %lld\n", static_cast<long long>(cycle), static_cast<long long>(counts.Changes),
                    static_cast<long long>(counts.Population));
        if (csv) {
            // Born and died from the cube against the copy the generation started from.
            const auto& now = u_.Cells();
            const auto& before = u_.PreviousCopy();
            int64_t born = 0, died = 0;
            // The loop stops at the shorter of the two vectors, so cells beyond either one count
            // neither way. A cell that is non-zero now and zero in the previous copy adds 1 to
            // born; the reverse adds 1 to died.
            for (std::size_t i = 0; i < now.size() && i < before.size(); ++i) {
                born += now[i] != 0 && before[i] == 0;
                died += now[i] == 0 && before[i] != 0;
            }
            csv->Row({cycle, counts.Population, born, died});
        }
        // generations_ is 0 when --generations is absent, so only the cycle's own automatic stop
        // ends the run; with N, a stop is requested from generation N on.
        if (generations_ > 0 && cycle >= generations_)
            session_.RequestStop();
        // The csv row and any stop request come first; the picture hooks and then the progress
        // line follow.
        if (afterGeneration)
            afterGeneration(cycle);
        if (progress)
            progress->Reached(cycle);
    }
    // The cycle asks for the rule table and the --color-all flag through these two overrides.
    const ca3d::RuleTable& Rules() override { return table_; }
    bool ClassifyCrowded() override { return colorAll_; }

    // Filled only when keepStart is set.
    std::vector<uint8_t> start;
    // Neither pointer is owned; null means no csv rows or no progress line.
    SeriesCsv* csv = nullptr;
    ProgressLine* progress = nullptr;
    // --render-dir: a picture after some generations.
    std::function<void(int64_t)> afterGeneration;
    // --film: the start.
    std::function<void()> cycleStarted;

private:
    platform::RunSession& session_;
    const ca3d::Universe3D& u_;
    const ca3d::RuleTable& table_;
    bool colorAll_;
    int64_t generations_;
    bool keepStart_;
};

// "2,3" -> counts; "" is no count at all.
std::vector<int> CountList(const std::string& option, const std::string& text)
{
    std::vector<int> counts;
    if (text.empty())
        return counts;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        // With no comma left, substr with npos takes the rest of the text as the last item.
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const auto parsed = platform::parseWholeNumber(item, false);
        if (!parsed.ok() || parsed.value < 0 || parsed.value > 26)
            throw UsageError(option + ": '" + item + "' is not a count from 0 to 26");
        counts.push_back(parsed.value);
        if (comma == std::string::npos)
            return counts;
        from = comma + 1;
    }
}

// Turns a failed cube write into SaveFailed's UsageError, which names the path once.
void WriteCube(const std::string& option, const std::string& path, const std::vector<uint8_t>& cube)
{
    std::string error;
    if (!ca3d::WriteCubeFile(path, cube, &error))
        SaveFailed(option, path, error);
}

// The rule table as a rule string, "B5/S45".
std::string RuleOfTable(const ca3d::RuleTable& table)
{
    ca2d::LifeRule rule;
    for (int k = 0; k < 27; ++k) {
        if (table.Retain(k))
            rule.Survive |= 1u << k;
        if (table.Create(k))
            rule.Born |= 1u << k;
    }
    return ca2d::FormatLifeRule(rule);
}

// The --size choices are the SizeItems captions, the same ones Run looks the edge up by.
OptionParser Options()
{
    std::vector<std::string> sizes;
    for (const ca3d::SizeItem& item : ca3d::SizeItems)
        sizes.push_back(item.Caption);
    OptionParser parser("ca3d", "--size S [options]",
                        "Runs the 3-D automaton until it settles (or N generations): one line a generation, "
                        "\"generation changes population\".");
    parser.Choice("--size", sizes, "the universe's edge (the viewer's size menu)")
        .Required()
        .Choice("--edge", {"falloff", "warp"}, "boundary cells fall off (default) or the first two axes wrap")
        .Text("--retain", "LIST", "rule table: retain counts, e.g. 4,5 (with --create; '' for none)")
        .Text("--create", "LIST", "rule table: create counts, e.g. 5 (with --retain)")
        .Integer("--random", "LIMIT", "fill the inner cells at random up to LIMIT live cells (default 1000)", 0)
        .Text("--load", "FILE",
              "start from a cube (.l01 .. .l50), a Life 1.05 file (.lif), a grid (.llf .lmf .lrf) or an RLE or "
              "plain-text pattern (.rle .cells) in the middle plane")
        .Integer("--generations", "N", "stop after N generations at the latest", 1)
        .Text("--save-start", "FILE", "write the universe as the run started, as a raw cube")
        .Output()
        .Text("--save-end", "FILE", "write the universe as the run ended, as a raw cube (FILE.rle: the middle plane)")
        .Output()
        .Text("--save-marks", "FILE", "write the marks of the last generation, as a raw cube")
        .Output()
        .Flag("--color-all", "rule table runs mark crowded cells (the viewer's \"Color All\")")
        .Text("--render", "FILE",
              "draw the last generation into a PNG picture as the viewer shows it (needs a display)")
        .Output()
        .Size("--render-size", "WxH", "the pictures' size in pixels (default 800x600)", 16, 8192)
        .Choice("--view", {"cubes", "volume"},
                "pictures show cubes as the viewer does (default), or the volume view: every live cell, ray cast")
        .Text("--render-dir", "DIR", "draw generations into DIR/frame000001.png, frame000002.png, ...")
        .OutputFolder()
        .Integer("--render-every", "N", "with --render-dir: every Nth generation (default 1)", 1);
    AddCsvOption(parser, Ca3dColumns);
    AddFilmOptions(parser, {"generation", "--render-size, else 800x600", true});
    return parser;
}

int Run(const ParsedOptions& options)
{
    // --size is a required choice among these captions, so one of them matches.
    int maxIndex = 0;
    for (const ca3d::SizeItem& item : ca3d::SizeItems)
        if (*options.Text("--size") == item.Caption)
            maxIndex = item.MaxIndex;
    // Without --edge, the empty optional does not equal "warp", so the edges fall off.
    const ca3d::EdgeRule edge = options.Text("--edge") == "warp" ? ca3d::EdgeRule::WrapAround : ca3d::EdgeRule::FallOff;
    const std::optional<std::string> retain = options.Text("--retain"), create = options.Text("--create");
    const std::optional<std::string> load = options.Text("--load"), saveStart = options.Text("--save-start"),
                                     saveEnd = options.Text("--save-end"), saveMarks = options.Text("--save-marks");
    // 0 stands for no limit; the listener then never requests a stop itself.
    const int64_t generations = options.Integer("--generations").value_or(0);
    // Run relies on this check: once --retain is given, *create is read without a test of its own.
    if (retain.has_value() != create.has_value())
        throw UsageError("--retain and --create go together");
    if (load && options.Has("--random"))
        throw UsageError("--load and --random exclude each other");

    platform::Random random = options.Random();
    ca3d::Universe3D universe(random);
    universe.SetMaxIndex(maxIndex);
    universe.Edges = edge;
    // UseRuleTable is switched on here only when the counts come from the command line;
    // ApplyLifRules below also receives it.
    ca3d::RuleTable table(27);
    if (retain) {
        for (int c : CountList("--retain", *retain))
            table.SetRetain(c, true);
        for (int c : CountList("--create", *create))
            table.SetCreate(c, true);
        universe.UseRuleTable = true;
    }

    // The run's name given to RunCycle; a load replaces it with the file's run name.
    std::string name = "Random";
    if (load) {
        ca3d::LifPattern pattern;
        CollectedErrors errors;
        // The loader fills the universe and may fill the pattern's rules; numbers that do not
        // convert are reported to `errors`.
        const ca3d::LoadResult loaded = ca3d::LoadUniverseFile(universe, *load, pattern, errors);
        if (loaded.Problem != platform::ReadProblem::None)
            throw UsageError("--load: cannot open " + *load + ": " + platform::describeReadProblem(loaded.Problem));
        // An open problem comes first, then a conversion error (the first collected one is
        // preferred over the loader's text), then a load that placed nothing. Each ends the
        // command before any run.
        if (!loaded.Error.empty() || !loaded.StartRun)
            throw UsageError("--load: " + *load + ": " + (errors.first.empty() ? loaded.Error : errors.first));
        if (!loaded.NothingPlaced.empty())
            throw UsageError("--load: " + *load + ": nothing placed: " + loaded.NothingPlaced);
        if (!loaded.RuleNote.empty())
            std::fprintf(stderr, "%s\n", loaded.RuleNote.c_str());
        // Counts given on the command line win: the pattern's rules are cleared before
        // ApplyLifRules, as the stderr line says.
        if (!loaded.RuleOffer.empty() && retain) {
            std::fprintf(stderr, "pattern rule %s: ignored, --retain and --create give the rule\n",
                         loaded.RuleOffer.c_str());
            pattern.Rules.clear();
        } else if (!loaded.RuleOffer.empty()) {
            std::fprintf(stderr, "pattern rule %s: followed\n", loaded.RuleOffer.c_str());
        }
        ca3d::ApplyLifRules(pattern, table, universe.UseRuleTable);
        name = loaded.RunName;
    }

    // Pictures: the renderer starts before the run, so a missing display is
    // reported before any work is done.
    const std::optional<std::string> render = options.Text("--render"), renderDir = options.Text("--render-dir");
    if (options.Has("--render-every") && !renderDir)
        throw UsageError("--render-every goes with --render-dir");
    CommandFilm film(options);
    std::unique_ptr<UniverseRenderer> renderer;
    if (render || renderDir || film.Wanted()) {
        // A film is drawn at its own size unless the pictures have one.
        SizeValue size = options.Size("--render-size").value_or(SizeValue{800, 600});
        if (!render && !renderDir && film.Size())
            size = {film.Size()->width, film.Size()->height};
        renderer = std::make_unique<UniverseRenderer>(size.width, size.height, options.Text("--view") == "volume");
        renderer->Start();
        // The film is opened at the renderer's actual size, so every frame it is offered matches.
        film.Open({renderer->Width(), renderer->Height()});
    } else if (options.Has("--render-size")) {
        throw UsageError("--render-size goes with --render or --render-dir");
    } else if (options.Has("--view")) {
        throw UsageError("--view goes with --render, --render-dir or a film");
    }
    // The Frame returned by `picture` points into filmed's pixels, so `filmed` lives outside the
    // lambda and stays valid until the next picture replaces it.
    QImage filmed;
    const auto picture = [&] {
        // The conversion gives the Rgb32 layout the Frame declares; bytesPerLine is passed as the
        // row stride.
        filmed = renderer->Draw(universe).convertToFormat(QImage::Format_RGB32);
        return film::Frame{filmed.constBits(), filmed.width(), filmed.height(), static_cast<int>(filmed.bytesPerLine()),
                           film::PixelFormat::Rgb32};
    };

    platform::NullPump pump;
    platform::SteadyClock clock;
    platform::RunSession session(pump, clock);
    // The listener is built after the table and the universe, which it references.
    CliListener listener(session, table, options.Flag("--color-all"), generations, saveStart.has_value(), universe);
    const auto csv = SeriesCsv::Open(options.Text("--csv"), Ca3dColumns);
    listener.csv = csv.get();
    // The progress line has a total only when --generations gives one.
    ProgressLine progress("ca3d", "generation", generations > 0 ? std::optional<int64_t>(generations) : std::nullopt);
    listener.progress = &progress;
    int64_t frames = 0;
    int64_t lastCycle = 0;
    // A film gets frame 0 when the cycle starts, then one offer each generation; lastCycle records
    // the last one for film.Finish.
    if (film.Wanted()) {
        listener.cycleStarted = [&] { film.Offer(0, picture); };
        listener.afterGeneration = [&](int64_t cycle) {
            lastCycle = cycle;
            film.Offer(cycle, picture);
        };
    }
    if (renderDir) {
        const int64_t every = options.Integer("--render-every").value_or(1);
        // The folder was made before the run (CheckOutputs).
        listener.afterGeneration = [&, every, first = listener.afterGeneration](int64_t cycle) {
            if (first)
                first(cycle);
            // --render-every is an Integer with minimum 1, so `every` is never 0 here.
            if (cycle % every != 0)
                return;
            char file[32];
            // 32 bytes hold "frame", up to 19 digits and ".png".
            std::snprintf(file, sizeof file, "frame%06lld.png", static_cast<long long>(++frames));
            renderer->Write(universe, (std::filesystem::path(*renderDir) / file).string(), "--render-dir");
        };
    }
    // Begin and Finish bracket the whole cycle; the listener can request a stop in between.
    session.Begin();
    universe.RunCycle(name, options.Integer("--random").value_or(1000), listener, session);
    session.Finish();
    progress.Done();
    film.Finish(lastCycle, picture);
    // The generation lines are flushed before the saves, which may throw.
    std::fflush(stdout);
    if (csv)
        csv->Close();

    // Drawn after the run, so the picture shows the last generation.
    if (render)
        renderer->Write(universe, *render, "--render");
    if (saveStart)
        WriteCube("--save-start", *saveStart, listener.start);
    // A --save-end path in the RLE format gets the middle plane as RLE text; any other path gets
    // the raw cube.
    if (saveEnd && ca2d::TextPatternFormatOf(*saveEnd) == ca2d::TextPatternFormat::Rle) {
        std::string error;
        // Without a rule table in use, the RLE carries "B3/S23"; with one, RuleOfTable gives, for
        // example, "B5/S45".
        const std::string rule = universe.UseRuleTable ? RuleOfTable(table) : "B3/S23";
        if (!platform::writeFileAtomic(*saveEnd, ca3d::MiddlePlaneRle(universe, rule), &error))
            throw UsageError("--save-end: cannot write " + *saveEnd + (error.empty() ? "" : ": " + error));
    } else if (saveEnd) {
        WriteCube("--save-end", *saveEnd, universe.Cells());
    }
    if (saveMarks)
        WriteCube("--save-marks", *saveMarks, universe.Marks());
    // Every failure above throws a UsageError, so a returned status is always 0.
    return 0;
}

} // namespace

// The row for the command table: name, summary, option declaration and run function.
Command Ca3dCommand()
{
    return {"ca3d", "the 3-D automaton: load or seed a universe, run it, save its cubes", Options, Run};
}

} // namespace cli
