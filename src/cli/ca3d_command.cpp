// vyre-cli ca3d: the 3-D automaton without its window. It loads or seeds a
// universe, runs the generation cycle (automatic stop included), prints one
// line per generation and writes the raw cubes asked for.
//
//   vyre-cli ca3d --size 10|25|50|100|150|200|256|300|400|512 [--edge falloff|warp]
//                 [--retain LIST --create LIST] [--random LIMIT] [--load FILE]
//                 [--generations N] [--save-start FILE] [--save-end FILE]
//                 [--save-marks FILE] [--color-all] [--seed N]

#include "cli/commands.h"

#include "ca3d/universe_file.h"
#include "ca3d/rule_table.h"
#include "ca3d/universe.h"
#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/random.h"
#include "platform/run_loop.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

struct Failure {
    std::string message;
};

// The generator FillRandomly draws from: reseeded from the clock, unless --seed
// asked for a replayable run.
class CliRandom final : public platform::Random {
public:
    explicit CliRandom(std::optional<uint64_t> fixed) : fixed_(fixed) {}
    int32_t next(int32_t n) override { return inner_.next(n); }
    double fraction() override { return inner_.fraction(); }
    void reseedFromClock() override
    {
        if (fixed_)
            inner_.seed(*fixed_);
        else
            inner_.reseedFromClock();
    }
    void seed(uint64_t s) override { inner_.seed(s); }

private:
    std::optional<uint64_t> fixed_;
    platform::FastRandom inner_;
};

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
    CliListener(ca3d::Universe3D& u, const ca3d::RuleTable& table, bool colorAll, int64_t generations,
                bool keepStart)
        : u_(u), table_(table), colorAll_(colorAll), generations_(generations), keepStart_(keepStart)
    {
    }
    // The run's cells are in place: the start of the run.
    void CycleStarted(const std::string&) override
    {
        if (keepStart_)
            start = u_.Cells();
    }
    void GenerationDone(int64_t cycle, ca3d::StepCounts counts) override
    {
        std::printf("%lld %lld %lld\n", static_cast<long long>(cycle), static_cast<long long>(counts.Changes),
                    static_cast<long long>(counts.Population));
        if (generations_ > 0 && cycle >= generations_)
            u_.Control.RequestStop();
    }
    const ca3d::RuleTable& Rules() override { return table_; }
    bool ClassifyCrowded() override { return colorAll_; }

    std::vector<uint8_t> start;

private:
    ca3d::Universe3D& u_;
    const ca3d::RuleTable& table_;
    bool colorAll_;
    int64_t generations_;
    bool keepStart_;
};

int64_t WholeNumber(const std::string& option, const std::string& text, int64_t lowest)
{
    const auto parsed = platform::parseInteger(text);
    if (!parsed.ok() || parsed.value < lowest)
        throw Failure{option + ": '" + text + "' is not a whole number of at least " + std::to_string(lowest)};
    return parsed.value;
}

// "2,3" -> counts; "" is no count at all.
std::vector<int> CountList(const std::string& option, const std::string& text)
{
    std::vector<int> counts;
    if (text.empty())
        return counts;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const auto parsed = platform::parseInteger(item);
        if (!parsed.ok() || parsed.value < 0 || parsed.value > 26)
            throw Failure{option + ": '" + item + "' is not a count from 0 to 26"};
        counts.push_back(parsed.value);
        if (comma == std::string::npos)
            return counts;
        from = comma + 1;
    }
}

void WriteCube(const std::string& option, const std::string& path, const std::vector<uint8_t>& cube)
{
    std::string error;
    if (!ca3d::WriteCubeFile(path, cube, &error))
        throw Failure{option + ": cannot write " + path + (error.empty() ? "" : ": " + error)};
}

int Run(int argc, char** argv)
{
    std::optional<int> maxIndex;
    ca3d::EdgeRule edge = ca3d::EdgeRule::FallOff;
    std::optional<std::string> retain, create, randomLimit, load, saveStart, saveEnd, saveMarks;
    std::optional<uint64_t> seed;
    int64_t generations = 0;
    bool colorAll = false;

    for (int n = 0; n < argc; ++n) {
        const std::string option = argv[n];
        auto value = [&]() -> std::string {
            if (n + 1 >= argc)
                throw Failure{option + " needs a value"};
            return argv[++n];
        };
        if (option == "--size") {
            const std::string size = value();
            for (const ca3d::SizeItem& item : ca3d::SizeItems)
                if (size == item.Caption)
                    maxIndex = item.MaxIndex;
            if (!maxIndex)
                throw Failure{"--size: '" + size + "' is not one of 10 25 50 100 150 200 256 300 400 512"};
        } else if (option == "--edge") {
            const std::string mode = value();
            if (mode == "falloff")
                edge = ca3d::EdgeRule::FallOff;
            else if (mode == "warp")
                edge = ca3d::EdgeRule::WrapAround;
            else
                throw Failure{"--edge: '" + mode + "' is not falloff or warp"};
        } else if (option == "--retain") {
            retain = value();
        } else if (option == "--create") {
            create = value();
        } else if (option == "--random") {
            randomLimit = value();
        } else if (option == "--load") {
            load = value();
        } else if (option == "--generations") {
            generations = WholeNumber(option, value(), 1);
        } else if (option == "--save-start") {
            saveStart = value();
        } else if (option == "--save-end") {
            saveEnd = value();
        } else if (option == "--save-marks") {
            saveMarks = value();
        } else if (option == "--color-all") {
            colorAll = true;
        } else if (option == "--seed") {
            seed = static_cast<uint64_t>(WholeNumber(option, value(), 0));
        } else {
            throw Failure{"unknown option '" + option + "'"};
        }
    }
    if (!maxIndex)
        throw Failure{"--size is required (10 25 50 100 150 200 256 300 400 512)"};
    if (retain.has_value() != create.has_value())
        throw Failure{"--retain and --create go together"};
    if (load && randomLimit)
        throw Failure{"--load and --random exclude each other"};

    CliRandom random(seed);
    ca3d::Universe3D universe(random);
    universe.SetMaxIndex(*maxIndex);
    universe.Edges = edge;
    ca3d::RuleTable table(27);
    if (retain) {
        for (int c : CountList("--retain", *retain))
            table.SetRetain(c, true);
        for (int c : CountList("--create", *create))
            table.SetCreate(c, true);
        universe.UseRuleTable = true;
    }

    std::string name = "Random";
    if (load) {
        ca3d::LifPattern reading;
        CollectedErrors errors;
        const ca3d::LoadResult loaded = ca3d::LoadUniverseFile(universe, *load, reading, errors);
        if (loaded.Problem != platform::ReadProblem::None)
            throw Failure{"--load: cannot open " + *load + ": " + platform::describeReadProblem(loaded.Problem)};
        if (!loaded.Error.empty() || !loaded.StartRun) {
            std::string why = errors.first.empty() ? loaded.Error : errors.first;
            throw Failure{"--load: " + *load + ": " + why};
        }
        if (!loaded.NothingPlaced.empty())
            throw Failure{"--load: " + *load + ": nothing placed: " + loaded.NothingPlaced};
        ca3d::ApplyLifRules(reading, table, universe.UseRuleTable);
        name = loaded.RunName;
    }

    int64_t cellLimit = 1000;
    if (randomLimit) {
        const auto parsed = platform::parseInteger(*randomLimit);
        if (!parsed.ok())
            throw Failure{"--random: '" + *randomLimit + "' is not a whole number (position " +
                          std::to_string(parsed.errorPosition) + ")"};
        cellLimit = parsed.value;
    }
    CliListener listener(universe, table, colorAll, generations, saveStart.has_value());
    platform::NullPump pump;
    platform::SteadyClock clock;
    platform::RunLoop loop(pump, clock);
    universe.RunCycle(name, cellLimit, listener, loop);
    std::fflush(stdout);

    if (saveStart)
        WriteCube("--save-start", *saveStart, listener.start);
    if (saveEnd)
        WriteCube("--save-end", *saveEnd, universe.Cells());
    if (saveMarks)
        WriteCube("--save-marks", *saveMarks, universe.Marks());
    return 0;
}

} // namespace

int runCa3d(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const Failure& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "vyre-cli ca3d: %s\n", failure.message.c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vyre-cli ca3d: %s\n", e.what());
        return 2;
    }
}

} // namespace cli
