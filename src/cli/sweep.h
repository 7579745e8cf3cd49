#pragma once

// Experiments: one vyre-cli command run over every combination of varied
// options and every seed, each run reduced to one CSV row of measures taken
// from the per-generation series the command writes with --csv.
//
//   command = "ca3d"                       # the vyre-cli command
//   generations = 60                       # every run ends here at the latest
//   seeds = 4                              # seeds 1 .. 4, or a list [7, 11]
//   [fixed]                                # options every run gets
//   "--size" = "25"
//   [vary]                                 # every combination of these
//   "--create" = ["4", "5", "4,5"]         # a list
//   "--random" = { from = 100, to = 400, step = 100 }   # a range
//   [stop]                                 # optional: the run ends at the first
//   when = "live == 0"                     #   generation this holds
//   [[measure]]
//   name = "final"                         # the column's name
//   series = "live"                        # a column of the command's --csv
//   stat = "last"                          # last, mean, min, max, first
//   from = 10                              # optional window of generations
//   to = 50
//   when = "live > 500"                    # stat "first": the generation it first holds
//
// Every run is a pure function of its options and seed; runs are numbered in
// the order of the combinations (varied options in file order, the last one
// fastest, then the seeds), which is the order of the rows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli::sweep {

struct Condition {
    enum class Op { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };
    std::string series;
    Op op = Op::Equal;
    double value = 0;
    bool Holds(double x) const;
};
// "live > 500", "rabbits<=0"; throws UsageError on anything else.
Condition ParseCondition(const std::string& text);

struct Measure {
    enum class Stat { Last, Mean, Min, Max, First };
    std::string name;
    std::string series;
    Stat stat = Stat::Last;
    int64_t from = INT64_MIN; // the window of generations, both ends included
    int64_t to = INT64_MAX;
    std::optional<Condition> when; // Stat::First
};

struct Varied {
    std::string option;              // "--create"
    std::vector<std::string> values; // as given on the command line; "" for a flag that is on
};

struct Experiment {
    std::string command;
    std::vector<std::string> fixed; // arguments, in file order
    std::vector<Varied> varied;
    std::vector<int64_t> seeds;
    std::string seedOption = "--seed";
    int64_t generations = 0;
    std::optional<Condition> stop;
    std::vector<Measure> measures;
};

// Reads the TOML file; every mistake is one UsageError naming the file.
Experiment ReadExperiment(const std::string& path);

struct RunSpec {
    int64_t index = 0;               // 0-based, the row's "run"
    std::vector<std::string> values; // one per varied option
    int64_t seed = 0;
};
std::vector<RunSpec> ExpandRuns(const Experiment& experiment);

// The command's arguments for one run, without --csv.
std::vector<std::string> RunArguments(const Experiment& experiment, const RunSpec& run);

// The columns of the table: run, the varied options (without dashes), seed,
// generations (how many the run went), then the measures.
std::vector<std::string> Header(const Experiment& experiment);

// The per-generation series as the command wrote it.
struct Series {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;
    // Adds one CSV line (the first is the header); false when it does not fit the header.
    bool AddLine(const std::string& line);
    int Column(const std::string& name) const;
};

// True when `row` meets the stop condition.
bool StopsAt(const Experiment& experiment, const Series& series, const std::vector<double>& row);
// The row of the table for a finished run (its series cut at the stop).
std::vector<std::string> MeasureRun(const Experiment& experiment, const RunSpec& run, const Series& series);

// A CSV field as written (numbers in the shortest C-locale form).
std::string FormatNumber(double value);
std::string CsvLine(const std::vector<std::string>& fields);
std::vector<std::string> SplitCsv(const std::string& line);

} // namespace cli::sweep
